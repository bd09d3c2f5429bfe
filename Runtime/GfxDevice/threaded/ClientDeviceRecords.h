// The client device's records whose addresses travel in commands: the worker stores the real
// object it created into the record and reads it back in later commands, so it needs no table
// of its own. Only the fields the worker touches are here; the client adds the rest.
#pragma once

#include <atomic>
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
    // What the main thread last did with the surface, for the warning about render textures
    // drawn into again without a clear or discard (costly on tiled GPUs).
    enum TrackingState
    {
        kTrackNone = 0,
        kTrackCleared = 1,
        kTrackRenderedTo = 2,
        kTrackSwitchedAwayUnresolved = 3
    };

    RenderSurfaceHandle internalHandle;
    DepthBufferFormat depthFormat = kDepthFormatNone;
    int trackingState = kTrackNone;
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

// The render thread stores the result, then clears pending; the main thread reads pending, then
// the result. A query never measured answers all ones (not ready), as a real query does.
struct ClientDeviceTimerQuery
{
    static constexpr uint64_t kNotReady = ~(uint64_t)0;

    GfxTimerQuery* internalQuery = nullptr;
    std::atomic<uint64_t> elapsed { kNotReady };
    std::atomic<bool> pending { false };
};

// Records the worker frees when it destroys their object; made and freed only through these,
// under kMemGfxThread.
ClientDeviceTextureCombiners* CreateClientDeviceTextureCombiners(int count, const Tintcraft::TextureBinding* bindings);
void DestroyClientDeviceTextureCombiners(ClientDeviceTextureCombiners* record);
