// The per-object set-up of the render loops.
#include "Runtime/Filters/ObjectRenderSetup.h"

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TexEnv.h"

namespace
{
// The keyword table always gives the lightmap keywords these numbers.
enum LightmapKeyword
{
    // On and off are separate keywords, not two states of one, so whoever enables one of a pair
    // must disable its partner or both stay set.
    kKeywordLightmapOff = 12,
    kKeywordLightmapOn = 13,
    kKeywordDirLightmapOff = 14,
    kKeywordDirLightmapOn = 15
};

// Passes keep the options they require in the low half of their option word.
const uint32_t kPassRequiredOptionsMask = 0xFFFF;

// Writes into the device's own builtin parameter values, so the texture stays bound for later
// draws until another object replaces it.
void BindLightmapTexture(BuiltinShaderParamValues& values, BuiltinShaderTexEnvParam param, TextureID texture)
{
    values.GetWritableTexEnvParam(param).SetTextureInfo(texture, kTexDim2D, nullptr, nullptr);
}
}

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    // The int is cast without a range check, so callers must pass a value of TransformType.
    GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), (TransformType)transformType);
}

bool SetupObjectLightmaps(const LightmapSettings& settings, unsigned int lightmapIndex, const Vector4f& lightmapST, bool setMatrix)
{
    // The size test comes first, so an index such as 255 with three lightmaps never reaches
    // GetLightmapTextures.
    const LightmapTextureIDs* textures = lightmapIndex < settings.GetLightmaps().size() ? settings.GetLightmapTextures((int)lightmapIndex) : nullptr;
    // The main texture decides: an entry that has only an indirect texture counts as not
    // lightmapped.
    if (textures == nullptr || textures->color == 0)
    {
        // Textures and vectors are left as they were: no pass of this variant reads them.
        g_ShaderKeywords.Enable(kKeywordLightmapOff);
        g_ShaderKeywords.Disable(kKeywordLightmapOn);
        g_ShaderKeywords.Enable(kKeywordDirLightmapOff);
        g_ShaderKeywords.Disable(kKeywordDirLightmapOn);
        return false;
    }

    // The keyword set is global and still holds the previous object's choice, so both halves of
    // each pair are written every time.
    g_ShaderKeywords.Enable(kKeywordLightmapOn);
    g_ShaderKeywords.Disable(kKeywordLightmapOff);
    const bool directional = settings.GetLightmapsMode() == LightmapSettings::kDirectionalLightmapsMode;
    g_ShaderKeywords.Enable(directional ? kKeywordDirLightmapOn : kKeywordDirLightmapOff);
    g_ShaderKeywords.Disable(directional ? kKeywordDirLightmapOff : kKeywordDirLightmapOn);

    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    BindLightmapTexture(values, kShaderTexEnvLightmap, textures->color);
    // Black replaces a missing texture so that the slot does not keep the one an earlier object
    // bound.
    BindLightmapTexture(values, kShaderTexEnvLightmapInd, textures->indirect != 0 ? textures->indirect : builtintex::GetBlackTextureID());
    BindLightmapTexture(values, kShaderTexEnvLightmapThird, textures->third != 0 ? textures->third : builtintex::GetBlackTextureID());
    values.SetVectorParam(kShaderVecLightmapST, lightmapST);
    // Elements 0 and 5 are the scale and 12 and 13 the translation of a column-major matrix. With
    // (0.5, 0.25, 0.125, 0.75) the coordinate (1, 1) maps to (0.625, 1). Without setMatrix the
    // previous matrix stays.
    if (setMatrix)
    {
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.m_Data[0] = lightmapST.x;
        matrix.m_Data[5] = lightmapST.y;
        matrix.m_Data[12] = lightmapST.z;
        matrix.m_Data[13] = lightmapST.w;
        values.SetMatrixParam(kShaderMatLightmapMatrix, matrix);
    }
    return true;
}

int GetCurrentRenderOptions()
{
    // With no quality settings no option is offered, so only passes that require nothing draw.
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettingsCount() == 0)
        return 0;
    return quality->GetCurrent().softVegetation ? kRenderOptionSoftVegetation : 0;
}

bool CheckShouldRenderPass(int passIndex, Shader& shader)
{
    // The subshader count is checked before the active subshader is fetched.
    Tintcraft::IntShader* runtimeShader = shader.GetShader();
    if (runtimeShader == nullptr || runtimeShader->GetSubShaderCount() == 0)
        return false;
    const Tintcraft::SubShader& subShader = runtimeShader->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= subShader.GetTotalPassCount())
        return false;
    const uint32_t required = subShader.GetPass(passIndex)->GetPassOptions() & kPassRequiredOptionsMask;
    // Keeps the required bits that are not offered. Requiring 1 when 0 is offered leaves 1 and
    // skips the pass; offering 1 leaves 0 and draws it.
    return (required & ~(uint32_t)GetCurrentRenderOptions()) == 0;
}
