// The per-object light blocks of the forward loop and the device set-up of the lights a pass
// draws with. So far a block holds the ambient term alone: the choice of main, additive and
// vertex lights among the culled ones fills it once light culling lists them.
#include "Runtime/Camera/ForwardLights.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// 2 * sqrt(pi): the ambient colour as the constant spherical-harmonics coefficient.
const float kAmbientToSH0 = 3.5449078f;

// Gives the world-space vector pointing towards the light, the opposite of the way it shines:
// lights shine along their local +z, so local -z is transformed. Without an owner or a transform
// the untransformed (0, 0, -1) is returned, so callers need no null test.
Vector3f LightDirection(const Light& light)
{
    Korva::GameObject* owner = light.GetGameObjectPtr();
    const Transform* transform = owner != nullptr ? owner->GetComponentT<Transform>() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f)) : Vector3f(0.0f, 0.0f, -1.0f);
}

// Per-light state that the base pass and the additive passes share. The w of position tells the
// two kinds apart: 0 for a direction, 1 for a point in the world. Both callers follow it with
// SetPropsToTintcraft, which takes the fade.
void SetLightMatrixAndPosition(Light& light, const Vector4f& position)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecWorldSpaceLightPos0, position);
    Matrix4x4f lightMatrix;
    light.GetMatrix(&light.GetWorldToLocalMatrix(), &lightMatrix);
    values.SetMatrixParam(kShaderMatLightMatrix, lightMatrix);
    light.SetLightKeyword();
}
}

void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& values)
{
    for (int ch = 0; ch < 3; ++ch)
    {
        // The ch offset relies on the red, green and blue vectors being consecutive in the enum.
        // The xyz parts scale the linear terms and w is the constant. Coefficient 6 stands for
        // 3z*z - 1, so its -1 share is taken off here: 0.07884789 is a third of the 0.23654369
        // used for z*z below.
        values.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecSHAr + ch),
            Vector4f(-0.32573497f * sh[3][ch], -0.32573497f * sh[1][ch], 0.32573497f * sh[2][ch], 0.28209478f * sh[0][ch] - 0.07884789f * sh[6][ch]));
        // The quadratic vectors follow the three linear ones directly in the enum, hence + 3.
        values.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecSHAr + 3 + ch),
            Vector4f(0.2731371f * sh[4][ch], -0.2731371f * sh[5][ch], 0.23654369f * sh[6][ch], -0.2731371f * sh[7][ch]));
    }
    values.SetVectorParam(kShaderVecSHC, Vector4f(0.13656855f * sh[8][0], 0.13656855f * sh[8][1], 0.13656855f * sh[8][2], 1.0f));
}

void LightManager::FindForwardLightsForObject(LightBlockBuffer& lightData, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights,
    const VisibleNode& node, bool lightmapped, bool dualLightmaps, bool vertexLitFallback, int pixelLightCount, bool disableAddLights, const ColorRGBAf& ambient)
{
    (void)lightIndices;
    (void)lightCount;
    (void)activeLights;
    (void)node;
    (void)lightmapped;
    (void)dualLightmaps;
    (void)pixelLightCount;
    (void)disableAddLights;
    // The block is appended at the old end of the buffer. Resizing may move the storage, so the
    // block's address is taken only afterwards, and references to earlier blocks must not be kept
    // across this call.
    const size_t offset = lightData.size();
    lightData.resize_uninitialized(offset + sizeof(ForwardLightsBlock));
    ForwardLightsBlock& block = *reinterpret_cast<ForwardLightsBlock*>(lightData.data() + offset);
    // The new bytes are uninitialized, so every field has to be written before the early return
    // below. With both counts at 0 no light pointers follow, and the next block can start right
    // after this one.
    std::memset(block.sh, 0, sizeof(block.sh));
    block.mainLight = nullptr;
    block.addLightCount = 0;
    block.vertexLightCount = 0;
    block.lastAddLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    // A vertex-lit fallback is lit by its vertex lights and the fixed-function ambient alone.
    if (vertexLitFallback)
        return;
    // Cancels against the 0.28209478 in SetSHConstants: an ambient red of 0.2 is stored as about
    // 0.709 and comes out as 0.2 in the constant term, the same for every normal.
    block.sh[0][0] = ambient.r * kAmbientToSH0;
    block.sh[0][1] = ambient.g * kAmbientToSH0;
    block.sh[0][2] = ambient.b * kAmbientToSH0;
}

void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    SetSHConstants(block.sh, values);

    // There are four vertex light slots; further vertex lights in the block are ignored here.
    const int vertexCount = std::min<int>(block.vertexLightCount, 4);
    // The pointers behind the block list the additive lights first, so the vertex lights start
    // addLightCount entries in.
    const ActiveLight* const* vertexLights = block.GetLights() + block.addLightCount;
    if (vertexCount > 0)
    {
        // One vector per coordinate, with component i belonging to light i, so that a shader can
        // work on four lights at once.
        Vector4f posX(0.0f, 0.0f, 0.0f, 0.0f), posY(0.0f, 0.0f, 0.0f, 0.0f), posZ(0.0f, 0.0f, 0.0f, 0.0f), atten(1.0f, 1.0f, 1.0f, 1.0f);
        // Runs over all four slots even for fewer lights: the unused ones get a black colour,
        // which replaces what an earlier object left there.
        for (int i = 0; i < 4; ++i)
        {
            Vector4f colour(0.0f, 0.0f, 0.0f, 0.0f);
            if (i < vertexCount)
            {
                const Light& light = *vertexLights[i]->light;
                float weight = 2.0f * light.GetIntensity();
                // The first vertex light gets the complement of the last additive light's fade:
                // with intensity 1 and a fade of 0.25 its weight is 2 * 0.75 = 1.5. A fade of
                // exactly 1 means there is nothing to blend, and the light is then weighted like
                // the others.
                if (i == 0 && block.lastAddLightFade != 1.0f)
                    weight *= 1.0f - block.lastAddLightFade;
                else if (i == vertexCount - 1)
                    weight *= block.lastVertexLightFade;
                const Vector3f position = light.GetWorldPosition();
                posX[i] = position.x;
                posY[i] = position.y;
                posZ[i] = position.z;
                atten[i] = Light::CalcQuadFac(light.GetRange());
                // Converted before weighting, so the fades scale the colour in the space the
                // shader computes in.
                const ColorRGBAf c = GammaToActiveColorSpace(light.GetColor());
                colour = Vector4f(c.r * weight, c.g * weight, c.b * weight, c.a * weight);
            }
            values.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + i), colour);
        }
        values.SetVectorParam(kShaderVec4LightPosX0, posX);
        values.SetVectorParam(kShaderVec4LightPosY0, posY);
        values.SetVectorParam(kShaderVec4LightPosZ0, posZ);
        values.SetVectorParam(kShaderVec4LightAtten0, atten);
    }
    // The keyword set is global and outlives this object, so it is switched in both directions.
    // When it is off, the vertex light vectors keep their old values.
    const ShaderKeyword vertexLightOn = keywords::Create("VERTEXLIGHT_ON");
    if (vertexCount > 0)
        g_ShaderKeywords.Enable(vertexLightOn);
    else
        g_ShaderKeywords.Disable(vertexLightOn);

    if (block.mainLight == nullptr || block.mainLight->light == nullptr)
    {
        // A black colour takes the place of the main light; its position and matrix keep whatever
        // was set before.
        values.SetVectorParam(kShaderVecLightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    Light& main = *block.mainLight->light;
    const Vector3f direction = LightDirection(main);
    // The w of 0 is used without looking at the type, so the main light has to be a directional
    // one.
    SetLightMatrixAndPosition(main, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    main.SetPropsToTintcraft(1.0f);
}

void LightManager::SetupForwardAddLight(Light* light, float fade)
{
    // Without a light the device state stays as it was.
    if (light == nullptr)
        return;
    Vector4f position;
    if (light->GetType() == kLightDirectional)
    {
        const Vector3f direction = LightDirection(*light);
        position = Vector4f(direction.x, direction.y, direction.z, 0.0f);
    }
    else
    {
        const Vector3f world = light->GetWorldPosition();
        position = Vector4f(world.x, world.y, world.z, 1.0f);
    }
    SetLightMatrixAndPosition(*light, position);
    light->SetPropsToTintcraft(fade);
}

void LightManager::SetupVertexLights(int lightCount, const ActiveLight* const* lights)
{
    GfxDevice& device = GetGfxDevice();
    // Limits the count to what the device supports and to no less than 0: with maxLights 8, a
    // count of 12 gives 8 and -1 gives 0.
    const int count = std::max(0, std::min(lightCount, GetGraphicsCaps().maxLights));
    for (int i = 0; i < count; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->visibilityFade);
    // Runs even for a count of 0, so that lights set for an earlier draw do not stay on.
    device.DisableLights(count);
}
