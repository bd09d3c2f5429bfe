// The texture subsystem's image conversions, as it installed them.
#include "Runtime/GfxDevice/ImageConversionHooks.h"

namespace
{
// Constant-initialised: the texture code's static install may run at any point of start-up.
constinit const ImageConversionHooks* gImageConversionHooks = nullptr;
}

void SetImageConversionHooks(const ImageConversionHooks* hooks)
{
    gImageConversionHooks = hooks;
}

const ImageConversionHooks* GetImageConversionHooks()
{
    return gImageConversionHooks;
}
