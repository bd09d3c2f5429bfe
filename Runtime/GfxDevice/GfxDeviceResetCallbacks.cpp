// The callback lists of the device reset's stages, zeroed at static initialisation so that the
// areas' static instances may register in any order.
#include "Runtime/GfxDevice/GfxDeviceResetCallbacks.h"

namespace
{
constinit CallbackArray gGfxDeviceResetCallbacks[kGfxResetStageCount];
}

CallbackArray& GetGfxDeviceResetCallbacks(GfxDeviceResetStage stage)
{
    return gGfxDeviceResetCallbacks[stage];
}

void InvokeGfxDeviceResetStage(GfxDeviceResetStage stage)
{
    gGfxDeviceResetCallbacks[stage].Invoke();
}

RegisterGfxDeviceResetCallback::RegisterGfxDeviceResetCallback(GfxDeviceResetStage stage, CallbackArray::FunctionType callback)
{
    gGfxDeviceResetCallbacks[stage].Register(callback);
}
