// The device test of shadow support.
#include "Runtime/Camera/Shadows.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The keyword table reserves these numbers: "SHADOWS_OFF", then "SHADOWS_DEPTH", "SHADOWS_SCREEN",
// "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES" and "SHADOWS_NATIVE".
const ShaderKeyword kKeywordShadowsOff = 5;
const ShaderKeyword kKeywordLastShadow = 11;
}

bool CheckPlatformSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderToTexture && caps.shaderLevel >= 20 && caps.supportsRenderTextureFormat[kRTFormatDepth] && caps.hasRenderToCubemap
        && caps.npot > 0;
}

void SetNoShadowsKeywords()
{
    g_ShaderKeywords.Enable(kKeywordShadowsOff);
    for (ShaderKeyword keyword = kKeywordShadowsOff + 1; keyword <= kKeywordLastShadow; ++keyword)
        g_ShaderKeywords.Disable(keyword);
}
