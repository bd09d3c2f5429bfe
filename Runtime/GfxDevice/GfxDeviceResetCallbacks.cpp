// The callback lists of the device reset's and the reload's stages, zeroed at static
// initialisation so that the areas' static instances may register in any order.
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"

namespace
{
constinit CallbackArray gGfxDeviceResetCallbacks[kGfxResetStageCount];
constinit CallbackArray gGfxDeviceReloadCallbacks[kGfxReloadStageCount];
}

CallbackArray& GetGfxDeviceResetCallbacks(GfxDeviceResetStage stage)
{
    return gGfxDeviceResetCallbacks[stage];
}

void InvokeGfxDeviceResetStage(GfxDeviceResetStage stage)
{
    gGfxDeviceResetCallbacks[stage].Invoke();
}

CallbackArray& GetGfxDeviceReloadCallbacks(GfxDeviceReloadStage stage)
{
    return gGfxDeviceReloadCallbacks[stage];
}

void InvokeGfxDeviceReloadStage(GfxDeviceReloadStage stage)
{
    gGfxDeviceReloadCallbacks[stage].Invoke();
}

RegisterGfxDeviceResetCallback::RegisterGfxDeviceResetCallback(GfxDeviceResetStage stage, CallbackArray::FunctionType callback)
{
    gGfxDeviceResetCallbacks[stage].Register(callback);
}

RegisterGfxDeviceResetCallback::RegisterGfxDeviceResetCallback(GfxDeviceReloadStage stage, CallbackArray::FunctionType callback)
{
    gGfxDeviceReloadCallbacks[stage].Register(callback);
}
