// The client device's records whose addresses travel in commands: the worker stores the real
// object it created into the record and reads it back in later commands, so it needs no table
// of its own. Only the fields the worker touches are here; the client adds the rest.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxTimerQuery;
class VBO;

namespace Tintcraft
{
struct TextureBinding;
}

// The description comes first: the worker passes the record itself to the create operation.
struct ClientDeviceBlendState : GfxBlendState
{
    DeviceBlendState* internalState = nullptr;
};

struct ClientDeviceDepthState : GfxDepthState
{
    DeviceDepthState* internalState = nullptr;
};

struct ClientDeviceStencilState : GfxStencilState
{
    DeviceStencilState* internalState = nullptr;
};

struct ClientDeviceRasterState : GfxRasterState
{
    DeviceRasterState* internalState = nullptr;
};

struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    RenderSurfaceHandle internalHandle;
};

struct ClientDeviceVBO
{
    VBO* internalVBO = nullptr;
};

struct ClientDeviceTextureCombiners
{
    TextureCombinersHandle internalHandle;
    // A copy the client made, freed by the worker with the record (label kMemGfxThread).
    Tintcraft::TextureBinding* bindings = nullptr;
    int32_t count = 0;
};

struct ClientDeviceComputeProgram
{
    ComputeProgramHandle internalHandle;
};

struct ClientDeviceConstBuffer
{
    ConstantBufferHandle internalHandle;
    uint32_t size = 0;
};

struct ClientDeviceTimerQuery
{
    GfxTimerQuery* internalQuery = nullptr;
    uint64_t elapsed = 0;
    bool pending = false;
};

// Records the worker frees when it destroys their object; made and freed only through these,
// under kMemGfxThread.
ClientDeviceTextureCombiners* CreateClientDeviceTextureCombiners(int count, const Tintcraft::TextureBinding* bindings);
void DestroyClientDeviceTextureCombiners(ClientDeviceTextureCombiners* record);
