// The device test of shadow support.
#include "Runtime/Camera/Shadows.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

bool CheckPlatformSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.shaderLevel >= 20 && caps.supportsRenderTextureFormat[kRTFormatDepth] && caps.hasRenderToCubemap
        && caps.npot > 0;
}
