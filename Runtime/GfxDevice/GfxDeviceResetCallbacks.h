// The steps of a device reset that belong to the areas above the device: text meshes, meshes,
// skins, cloth and fonts. Each area registers its steps from a static instance, so they are in
// place before any reset in every program that links the area, whether or not its classes were
// initialised; a reset runs the stages in the order below, whatever order they registered in.
// Main thread only.
#pragma once

#include "Runtime/Core/Callbacks/CallbackArray.h"

enum GfxDeviceResetStage
{
    // CleanupAllGfxDeviceResources: the text meshes' cached meshes go before the device finishes
    // rendering; the other three stages follow the shaders' device data, and the compute data and
    // the device itself go after them.
    kGfxResetFlushTextMeshes,
    kGfxResetUnloadMeshes,
    kGfxResetUnloadSkins,
    kGfxResetUnloadCloth,
    // RecreateAllGfxDeviceResources: once the new device has parsed the shaders again, before the
    // compute data comes back.
    kGfxResetRestartFontAtlases,
    kGfxResetReloadMeshes,
    kGfxResetReloadSkins,
    kGfxResetReloadCloth,
    // Last, after the built-in textures: text meshes lay their text out into the new atlases.
    kGfxResetAwakeTextMeshes,
    kGfxResetStageCount
};

// The callbacks of one stage, called in slot order.
CallbackArray& GetGfxDeviceResetCallbacks(GfxDeviceResetStage stage);
void InvokeGfxDeviceResetStage(GfxDeviceResetStage stage);

// A static instance registers one callback for a stage when the program starts.
struct RegisterGfxDeviceResetCallback
{
    RegisterGfxDeviceResetCallback(GfxDeviceResetStage stage, CallbackArray::FunctionType callback);
};
