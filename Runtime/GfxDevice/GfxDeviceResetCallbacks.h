// The steps of a device reset and of a resource reload that belong to the areas above the
// device: shaders, text meshes, meshes, skins, cloth, fonts, compute data, textures and render
// textures. Each area registers its steps from a static instance, so they are in place before any
// reset in every program that links the area, whether or not its classes were initialised; a
// reset or reload runs the stages in the order below, whatever order they registered in.
// Main thread only.
#pragma once

#include "Runtime/Core/Callbacks/CallbackArray.h"

enum GfxDeviceResetStage
{
    // CleanupAllGfxDeviceResources: the text meshes' cached meshes go before the device finishes
    // rendering; then the parsed shaders and the default runtime shader (they hold device objects
    // and are parsed again on the new device), meshes, skins and cloth; the compute data and the
    // device itself go after them.
    kGfxResetFlushTextMeshes,
    kGfxResetUnloadShaders,
    kGfxResetUnloadMeshes,
    kGfxResetUnloadSkins,
    kGfxResetUnloadCloth,
    kGfxResetUnloadComputeShaders,
    kGfxResetUnloadComputeBuffers,
    // RecreateAllGfxDeviceResources, on the new device: the default runtime shader and every
    // loaded shader are parsed again first, before the compute data comes back.
    kGfxResetReloadShaders,
    kGfxResetRestartFontAtlases,
    kGfxResetReloadMeshes,
    kGfxResetReloadSkins,
    kGfxResetReloadCloth,
    // Compute buffers come back empty under new IDs, compute shaders with zeroed parameters.
    kGfxResetReloadComputeBuffers,
    kGfxResetReloadComputeShaders,
    // The built-in textures are not made again: the new device's built-in parameters get them.
    kGfxResetRebindBuiltinTextures,
    // Last: text meshes lay their text out into the new atlases.
    kGfxResetAwakeTextMeshes,
    kGfxResetStageCount
};

// GfxDevice::CommonReloadResources: the stage of each flag it is given, in this order.
enum GfxDeviceReloadStage
{
    kGfxReloadTextures,
    kGfxReloadShaders,
    kGfxReleaseRenderTextures,
    kGfxReloadStageCount
};

// The callbacks of one stage, called in slot order.
CallbackArray& GetGfxDeviceResetCallbacks(GfxDeviceResetStage stage);
void InvokeGfxDeviceResetStage(GfxDeviceResetStage stage);
CallbackArray& GetGfxDeviceReloadCallbacks(GfxDeviceReloadStage stage);
void InvokeGfxDeviceReloadStage(GfxDeviceReloadStage stage);

// A static instance registers one callback for a stage when the program starts.
struct RegisterGfxDeviceResetCallback
{
    RegisterGfxDeviceResetCallback(GfxDeviceResetStage stage, CallbackArray::FunctionType callback);
    RegisterGfxDeviceResetCallback(GfxDeviceReloadStage stage, CallbackArray::FunctionType callback);
};
