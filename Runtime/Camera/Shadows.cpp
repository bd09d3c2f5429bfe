// The decisions of a shadow map before anything is drawn: device support, the shadow keywords,
// the cascade splits, the map's size, format, memory budget and filtering, and the shader
// values of the cascades.
#include "Runtime/Camera/Shadows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The keyword table reserves these numbers: "SHADOWS_OFF", then "SHADOWS_DEPTH", "SHADOWS_SCREEN",
// "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES" and "SHADOWS_NATIVE".
const ShaderKeyword kShadowsOffKeyword = 5;
// SetNoShadowsKeywords walks from "SHADOWS_OFF" to "SHADOWS_NATIVE" by number, so these values
// must stay consecutive with the native one last.
const ShaderKeyword kShadowsDepthKeyword = 6;
const ShaderKeyword kShadowsScreenKeyword = 7;
const ShaderKeyword kShadowsCubeKeyword = 8;
const ShaderKeyword kShadowsSoftKeyword = 9;
const ShaderKeyword kShadowsSplitSpheresKeyword = 10;
const ShaderKeyword kShadowsNativeKeyword = 11;

void SetKeyword(ShaderKeyword keyword, bool on)
{
    if (on)
        g_ShaderKeywords.Enable(keyword);
    else
        g_ShaderKeywords.Disable(keyword);
}

// Rounds up, so 2052 gives 4096 and an exact power stays as it is; zero and negative values give
// 1. The bound of 1 << 30 stops the shift before it overflows an int.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}
}

uint32_t QuantizeShadowSortDepth(float clipDepth)
{
    // NaN (a centre on the eye plane) sorts as the nearest.
    const float depth = clipDepth > 0.0f ? clipDepth : 0.0f;
    // Also keeps infinity away from the integer cast below, which is undefined for values out of
    // range. Depth 1 itself reaches 16383 through the product, so the order has no jump here.
    if (depth > 1.0f)
        return (uint32_t)kShadowSortDepthMask;
    return (uint32_t)(depth * 16383.0f);
}

uint64_t MakeShadowSortKey(uint32_t passHash, uint32_t meshIDSmall, int transformType, uint32_t depthBits)
{
    // The hash takes bits 32 to 63, the mesh 16 to 31, the type 14 and 15, the depth 0 to 13. Hash
    // 1, mesh 2, type 1 and depth 5 give 0x100024005. Each field below the hash is masked so that
    // a large value can't spill into its neighbour and break the grouping.
    return ((uint64_t)passHash << 32) | ((uint64_t)(meshIDSmall & 0xFFFFu) << 16) | ((uint64_t)((uint32_t)transformType & 3u) << 14)
        | ((uint64_t)depthBits & kShadowSortDepthMask);
}

bool CheckPlatformSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // One answer for every light type: without cube map rendering, directional and spot shadows
    // are refused too.
    return caps.hasRenderToTexture && caps.shaderLevel >= 20 && caps.supportsRenderTextureFormat[kRTFormatDepth] && caps.hasRenderToCubemap
        && caps.npot > 0;
}

bool GetSoftShadowsEnabled()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (GetGraphicsCaps().disableSoftShadows || quality == nullptr)
        return false;
    return quality->GetCurrent().shadows == 2 && quality->GetShadowDistanceForRendering() > 0.0f;
}

void SetShadowsKeywords(LightType type, ShadowType shadowType, bool screenSpace, bool soft)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    g_ShaderKeywords.Disable(kShadowsOffKeyword);
    // Cleared up front because the point light branch below never sets it; a value left by the
    // previous light would otherwise survive.
    g_ShaderKeywords.Disable(kShadowsNativeKeyword);
    SetKeyword(kShadowsSoftKeyword, shadowType == kShadowSoft && soft);
    SetKeyword(kShadowsSplitSpheresKeyword, type == kLightDirectional && shadowType != kShadowNone && CurrentShadowProjection() == 1);
    // Each branch turns on one of the screen, cube and depth keywords and turns the other two off,
    // so nothing depends on the state before the call.
    if (screenSpace)
    {
        g_ShaderKeywords.Enable(kShadowsScreenKeyword);
        g_ShaderKeywords.Disable(kShadowsDepthKeyword);
        g_ShaderKeywords.Disable(kShadowsCubeKeyword);
        // Without the collection the screen-space path samples the native map directly.
        SetKeyword(kShadowsNativeKeyword, caps.hasNativeShadowMap && !caps.hasShadowCollectorPass);
    }
    else if (type == kLightPoint)
    {
        g_ShaderKeywords.Enable(kShadowsCubeKeyword);
        g_ShaderKeywords.Disable(kShadowsDepthKeyword);
        g_ShaderKeywords.Disable(kShadowsScreenKeyword);
    }
    else
    {
        g_ShaderKeywords.Enable(kShadowsDepthKeyword);
        g_ShaderKeywords.Disable(kShadowsCubeKeyword);
        g_ShaderKeywords.Disable(kShadowsScreenKeyword);
        // The same condition by which ShadowMapFormat picks the native format. Change both
        // together, or the shader variant and the texture it samples no longer agree.
        SetKeyword(kShadowsNativeKeyword, caps.hasNativeShadowMap && !(type == kLightSpot && caps.noSpotNativeShadowMap));
    }
}

void SetNoShadowsKeywords()
{
    g_ShaderKeywords.Enable(kShadowsOffKeyword);
    for (ShaderKeyword keyword = kShadowsOffKeyword + 1; keyword <= kShadowsNativeKeyword; ++keyword)
        g_ShaderKeywords.Disable(keyword);
}

void CalculatePSSMDistances(float nearPlane, float farPlane, int splitCount, float* outDistances, float* outPercentages)
{
    // A count out of range leaves both arrays untouched. Otherwise they need splitCount + 1
    // entries, as both ends of the range are written.
    if (splitCount < 1 || splitCount > kMaxShadowCascades)
        return;
    outDistances[0] = nearPlane;
    outDistances[splitCount] = farPlane;
    outPercentages[0] = 0.0f;
    outPercentages[splitCount] = 1.0f;
    if (splitCount == 4)
    {
        // The cascades cover 1, 2, 4 and 8 fifteenths of the range, each twice as long as the one
        // before; the split for two follows the same ratio.
        outPercentages[1] = 1.0f / 15.0f;
        outPercentages[2] = 3.0f / 15.0f;
        outPercentages[3] = 7.0f / 15.0f;
    }
    else if (splitCount == 2)
        outPercentages[1] = 1.0f / 3.0f;
    else
        return;
    // With two cascades from 0.3 to 20 the inner split lies at 0.3 + 19.7 / 3, about 6.87.
    for (int i = 1; i < splitCount; ++i)
        outDistances[i] = nearPlane + outPercentages[i] * (farPlane - nearPlane);
}

void CalculateShadowSplits(ShadowCameraData& cameraData, bool directional, bool orthographic, int cascades)
{
    const float nearPlane = cameraData.projectionNear;
    const float farPlane = cameraData.shadowDistance;
    if (!directional || orthographic)
    {
        cameraData.splitCount = 1;
        cameraData.splitDistances[0] = nearPlane;
        cameraData.splitDistances[1] = farPlane;
        cameraData.splitPercentages[0] = 0.0f;
        cameraData.splitPercentages[1] = 1.0f;
    }
    else
    {
        // Stored quality levels hold 1, 2 or 4; anything else is taken as one cascade.
        cameraData.splitCount = cascades == 2 || cascades == 4 ? cascades : 1;
        CalculatePSSMDistances(nearPlane, farPlane, cameraData.splitCount, cameraData.splitDistances, cameraData.splitPercentages);
    }
    // SetCascadedShadowShaderParams uploads all five distances whatever the count, so the rest are
    // filled in ascending order. One cascade ending at 20 continues with 22, 24.2 and 26.62.
    for (int i = cameraData.splitCount + 1; i <= kMaxShadowCascades; ++i)
    {
        cameraData.splitDistances[i] = cameraData.splitDistances[i - 1] * 1.1f;
        cameraData.splitPercentages[i] = cameraData.splitPercentages[i - 1] * 1.1f;
    }
    // No squared distance is below minus infinity, so a cascade whose sphere is never filled in
    // can't contain a point.
    for (Vector4f& sphere : cameraData.splitSphereCentersAndSquaredRadii)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
}

int CalculateShadowMapSize(int lightType, const Rectf& screenRect, const ShadowCameraData& cameraData, const GraphicsCaps& caps)
{
    const bool bigMemory = caps.videoMemoryMB >= 480.0f;
    // Keeps the shifts below defined; a negative count or one of 32 and more would not be.
    const int shift = std::clamp(cameraData.shadowMapSizeShift, 0, 30);
    const float viewWidth = cameraData.viewWidth;
    const float viewHeight = cameraData.viewHeight;
    int size;
    switch (lightType)
    {
        case kLightDirectional:
        {
            const int pixels = (int)((float)(int)std::max(viewWidth, viewHeight) * 3.8f);
            size = NextPowerOfTwo(pixels) >> shift;
            if (size <= 31)
                size = 32;
            // The cap comes after the resolution shift, so a large view can lose the difference
            // between levels: 1280 pixels round up to 8192, and shifts of 0 and 1 both end at 4096
            // with the larger memory cap. It also comes after the minimum, so the device limit
            // wins.
            size = std::min(size, std::min(bigMemory ? 4096 : 2048, caps.maxRenderTextureSize));
            break;
        }
        case kLightSpot:
        {
            // screenRect holds fractions of the view. A light covering half of an 800 pixel width
            // asks for 800 texels, rounded up to 1024, and a shift of 1 leaves 512.
            const int pixels = (int)(2.0f * std::max(screenRect.width * viewWidth, screenRect.height * viewHeight));
            size = NextPowerOfTwo(pixels) >> shift;
            if (size < 16)
                size = 16;
            size = std::min(size, std::min(bigMemory ? 2048 : 1024, caps.maxRenderTextureSize));
            break;
        }
        case kLightPoint:
        {
            // This is the edge of one cube face, without the spot light's factor of two, and it is
            // bounded by the cube map limit instead of the render texture limit.
            const int pixels = (int)std::max(screenRect.width * viewWidth, screenRect.height * viewHeight);
            size = NextPowerOfTwo(pixels) >> shift;
            if (size <= 15)
                size = 16;
            size = std::min(size, std::min(bigMemory ? 1024 : 512, caps.maxCubeMapSize));
            break;
        }
        default: size = 128; break;
    }
    return size;
}

RenderTextureFormat ShadowMapFormat(int lightType, const GraphicsCaps& caps)
{
    if (lightType == kLightPoint)
        return kRTFormatARGB32;
    if (caps.hasNativeShadowMap && !(lightType == kLightSpot && caps.noSpotNativeShadowMap))
        return kRTFormatShadowMap;
    return kRTFormatDepth;
}

bool FitShadowMapToMemory(int& width, int& height, RenderTextureFormat format, bool cube, float videoMemoryMB, int64_t usedKB)
{
    // With 512 MB of which 112 MB are used, the map may take about 120 MB. If more is used than
    // the card reports, the budget is negative and no size fits.
    const int64_t budgetKB = (int64_t)(0.3 * (double)((int64_t)(videoMemoryMB * 1024.0f) - usedKB));
    for (;;)
    {
        const int bytes = RenderTexture::EstimateRenderTextureSize(width, height, 1, format, kDepthFormat16, cube ? kTexDimCUBE : kTexDim2D, false);
        if (bytes / 1024 < budgetKB)
            break;
        // Taken before the halving: a side of 9 or less drops to at most 4, so leaving through
        // this flag always ends in false. The caller's width and height are changed even then.
        const bool last = width < 10 || height < 10;
        width /= 2;
        height /= 2;
        if (last)
            break;
    }
    return width >= 5 && height >= 5;
}

TextureFilterMode ShadowMapFilterMode(RenderTextureFormat format, ShadowType shadowType, const GraphicsCaps& caps)
{
    // Only a native map is filtered, because the sampler then blends comparison results; blending
    // plain depths would give a depth that belongs to no surface.
    const bool bilinear = format == kRTFormatShadowMap && (shadowType == kShadowSoft || caps.hasShadowCollectorPass) && !caps.noShadowMapBilinearFilter;
    return bilinear ? kTexFilterBilinear : kTexFilterNearest;
}

float CalculateShadowBlurScale(float windowWidth, float windowHeight)
{
    // A ratio of areas, not of edges: 800 × 600 gives about 1.56, and 1280 × 960 gives 4, which is
    // cut to 2.
    const float scale = (windowWidth / 640.0f) * (windowHeight / 480.0f);
    return std::clamp(scale, 1.0f, 2.0f);
}

void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float* splitDistances, const Vector4f* splitSpheres)
{
    // Reads four matrices, five distances and four spheres regardless of the cascade count, so the
    // entries of unused cascades must be filled too.
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < kMaxShadowCascades; ++i)
        params.SetMatrixParam((BuiltinShaderMatrixParam)(kShaderMatWorldToShadow + i), matrices[i]);
    // Cascade i runs from distance i to distance i + 1, so the near and far vectors are the same
    // array shifted by one.
    params.SetVectorParam(kShaderVecLightSplitsNear, Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    params.SetVectorParam(kShaderVecLightSplitsFar, Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    for (int i = 0; i < kMaxShadowCascades; ++i)
        params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecShadowSplitSpheres0 + i), splitSpheres[i]);
    // Repeats the w of the four spheres in one vector, so a shader can compare four squared
    // distances at once.
    params.SetVectorParam(kShaderVecShadowSplitSqRadii, Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
}
