// Per-object light selection: the importance order of an object's lights, the choice of its main,
// additive, vertex and spherical-harmonics lights with the fades at the pixel and vertex budgets,
// the projection of lights into spherical harmonics, and the shader values each pass sets.
#include "Runtime/Camera/ForwardLightSelection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The keyword table gives "VERTEXLIGHT_ON" the fixed number 16.
const ShaderKeyword kVertexLightOnKeyword = 16;
const int kMaxForwardVertexLights = 4;
const int kMaxVertexLitLights = 8;
// Render modes move a light this far up or down the importance order: past any real light.
const float kImportantLightBias = 1000.0f;
// 2√π: the ambient colour as the constant coefficient.
const float kAmbientToSH = 3.5449078f;
// 16π/17: a light projected with it reads back its colour twice in its own direction, the
// brightness the per-pixel lights have.
const float kLightToSH = 2.956793f;

void EvaluateSHBasis(const Vector3f& d, float basis[kSHCoefficientCount])
{
    basis[0] = 0.2820948f;
    basis[1] = -0.48860252f * d.y;
    basis[2] = 0.48860252f * d.z;
    basis[3] = -0.48860252f * d.x;
    basis[4] = 1.0925485f * d.x * d.y;
    basis[5] = -1.0925485f * d.y * d.z;
    // z² - 1/3 for a unit direction, written so that a zero direction (a light at the object's
    // centre) adds to the constant term only.
    basis[6] = 0.9461747f * (d.z * d.z - (d.x * d.x + d.y * d.y + d.z * d.z) / 3.0f);
    basis[7] = -1.0925485f * d.x * d.z;
    basis[8] = 0.54627424f * (d.x * d.x - d.y * d.y);
}

float Luminance(const ColorRGBAf& color)
{
    return 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
}

// Importances that are not NaN or -0, for which a float's bits, turned into an integer key that
// orders like the float, sort as the floats with their == and > do.
bool IsOrdinaryImportance(float importance)
{
    uint32_t bits;
    memcpy(&bits, &importance, sizeof(bits));
    return importance == importance && bits != 0x80000000u;
}

// Larger importances give smaller keys.
uint32_t DescendingKey(float importance)
{
    uint32_t bits;
    memcpy(&bits, &importance, sizeof(bits));
    const uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return ~ascending;
}

float ImportanceOfKey(uint32_t key)
{
    const uint32_t ascending = ~key;
    const uint32_t bits = (ascending & 0x80000000u) != 0 ? ascending & 0x7FFFFFFFu : ~ascending;
    float importance;
    memcpy(&importance, &bits, sizeof(importance));
    return importance;
}

// Up to this many lights the sort is a few insertions, which the keys would only slow down.
const uint32_t kKeyedSortMinimum = 16;
const uint32_t kKeyedSortStackLights = 128;

// The light's share of the budget fade between its neighbours in importance order; 1 when the
// neighbours are too far apart for the light to be near the edge of the budget.
bool BudgetFade(const CulledLight* sorted, int count, int position, float& outFade)
{
    if (!(position > 0 && position < count - 1))
        return false;
    const float before = sorted[position - 1].importance;
    const float after = sorted[position + 1].importance;
    if (!(before - after < kImportantLightBias))
        return false;
    const float fade = (sorted[position].importance - after) / (before - after + 0.001f);
    outFade = std::min(std::max(fade, 0.0f), 1.0f);
    return true;
}

// The renderer that reads light probes, when the object is lit by them.
Renderer* LightProbeRenderer(const VisibleNode& node, const LightProbes* probes)
{
    if (node.renderer == nullptr || node.renderer->GetRendererType() == kRendererIntermediate)
        return nullptr;
    if (probes == nullptr || probes->GetTetrahedraCount() < 1)
        return nullptr;
    Renderer* renderer = dynamic_cast<Renderer*>(node.renderer);
    return renderer != nullptr && renderer->GetUseLightProbes() ? renderer : nullptr;
}

// What the projection into spherical harmonics needs of the object, worked out once for all of
// its lights: its centre, its squared size, and whether colours go to linear space.
struct SHObject
{
    explicit SHObject(const VisibleNode& node)
        : center(node.worldAABB.m_Center)
        , linearColors(GetActiveColorSpace() == kLinearColorSpace)
    {
        const Vector3f size = node.invScale != 0.0f ? node.localAABB.m_Extent / node.invScale : node.localAABB.m_Extent;
        sizeSqr = SqrMagnitude(size);
    }

    Vector3f center;
    float sizeSqr;
    bool linearColors;
};

void AddLightToSH(const SHObject& object, const Light& light, ForwardLightsBlock& block, float weight)
{
    Vector3f direction;
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
    {
        direction = -GetLightForward(light);
    }
    else
    {
        const Vector3f towards = light.GetWorldPosition() - object.center;
        const float length = Magnitude(towards);
        direction = length >= 1e-5f ? towards / length : Vector3f::zero;
        // An object larger than the light's reach takes the light as spread over its size.
        const float rangeSqr = light.GetRange() * light.GetRange();
        if (object.sizeSqr > rangeSqr)
            intensity *= rangeSqr / object.sizeSqr;
        intensity *= light.AttenuateApprox(std::max(object.sizeSqr, SqrMagnitude(object.center - light.GetWorldPosition())));
    }

    const ColorRGBAf& gamma = light.GetColor();
    const ColorRGBAf linear = object.linearColors ? ColorRGBAf(GammaToLinearSpace(gamma.r), GammaToLinearSpace(gamma.g), GammaToLinearSpace(gamma.b), gamma.a) : gamma;
    float basis[kSHCoefficientCount];
    EvaluateSHBasis(direction, basis);
    const float scale = intensity * 2.0f * weight * kLightToSH;
    const float color[3] = { linear.r * scale, linear.g * scale, linear.b * scale };
    for (int i = 0; i < kSHCoefficientCount; ++i)
        for (int channel = 0; channel < 3; ++channel)
            block.sh[i][channel] += basis[i] * color[channel];
}

// The listed lights up to the first that is not an active light (reported once per list) and,
// when off-screen lights are left out, up to the first off-screen one: off-screen lights come
// last in a list.
uint32_t CountUsableLightIndices(const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights, bool leaveOutOffscreen)
{
    const size_t total = activeLights.lights.size();
    uint32_t usable = lightCount;
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        if (lightIndices[i] >= total)
        {
            ErrorString("An object's light list names a light that is not active; the lights from there on are ignored");
            return std::min(usable, i);
        }
        if (leaveOutOffscreen && usable == lightCount && activeLights.lights[lightIndices[i]].isOffscreen)
            usable = i;
    }
    return usable;
}

// An object's lights in importance order: on the stack for the usual few, in temporary memory
// for more, so that most objects allocate nothing.
class SortedLights
{
public:
    explicit SortedLights(uint32_t count)
    {
        m_Lights = count > kStackLights ? static_cast<CulledLight*>(KORVA_MALLOC(kMemTempAlloc, sizeof(CulledLight) * count)) : m_Stack;
    }
    ~SortedLights()
    {
        if (m_Lights != m_Stack)
            KORVA_FREE(kMemTempAlloc, m_Lights);
    }
    SortedLights(const SortedLights&) = delete;
    SortedLights& operator=(const SortedLights&) = delete;

    CulledLight* data() { return m_Lights; }
    const CulledLight& operator[](size_t i) const { return m_Lights[i]; }

private:
    static const uint32_t kStackLights = 32;
    CulledLight m_Stack[kStackLights];
    CulledLight* m_Lights;
};

ForwardLightsBlock* AppendBlock(LightBuffer& dest, size_t pointerRoom, size_t& outOffset)
{
    outOffset = dest.size();
    dest.resize_uninitialized(outOffset + sizeof(ForwardLightsBlock) + pointerRoom * sizeof(const ActiveLight*));
    ForwardLightsBlock* block = reinterpret_cast<ForwardLightsBlock*>(dest.data() + outOffset);
    memset(block->sh, 0, sizeof(block->sh));
    block->mainLight = nullptr;
    block->addLightCount = 0;
    block->vertexLightCount = 0;
    block->lastAddLightFade = 1.0f;
    block->lastVertexLightFade = 1.0f;
    return block;
}
}

void SortLights(CulledLight* outLights, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights, const Vector3f& objectCenter)
{
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        const ActiveLight& active = activeLights.lights[lightIndices[i]];
        const Light& light = *active.light;
        float importance = Luminance(light.GetColor()) * light.GetIntensity();
        if (light.GetType() != kLightDirectional)
            importance *= light.AttenuateApprox(SqrMagnitude(light.GetWorldPosition() - objectCenter));
        else if (light.GetShadows() != kShadowNone)
            importance *= 16.0f;
        if (active.lightRenderMode == kLightRenderModeImportant)
            importance += kImportantLightBias;
        else if (active.lightRenderMode == kLightRenderModeNotImportant)
            importance -= kImportantLightBias;
        outLights[i].lightIndex = lightIndices[i];
        outLights[i].importance = importance;
    }
    // Equal importances go by light index, so that a frame's choice does not depend on the sort.
    bool ordinaryImportances = lightCount > kKeyedSortMinimum;
    for (uint32_t i = 0; i < lightCount && ordinaryImportances; ++i)
        ordinaryImportances = IsOrdinaryImportance(outLights[i].importance);
    if (!ordinaryImportances)
    {
        std::sort(outLights, outLights + lightCount, [](const CulledLight& a, const CulledLight& b) {
            return a.importance != b.importance ? a.importance > b.importance : a.lightIndex < b.lightIndex;
        });
        return;
    }
    // Many lights sort faster as one integer each, compared in one step: importance descending,
    // then light index.
    uint64_t stackKeys[kKeyedSortStackLights];
    uint64_t* keys = lightCount > kKeyedSortStackLights ? static_cast<uint64_t*>(KORVA_MALLOC(kMemTempAlloc, sizeof(uint64_t) * lightCount)) : stackKeys;
    for (uint32_t i = 0; i < lightCount; ++i)
        keys[i] = (uint64_t)DescendingKey(outLights[i].importance) << 32 | outLights[i].lightIndex;
    std::sort(keys, keys + lightCount);
    for (uint32_t i = 0; i < lightCount; ++i)
    {
        outLights[i].lightIndex = (uint32_t)keys[i];
        outLights[i].importance = ImportanceOfKey((uint32_t)(keys[i] >> 32));
    }
    if (keys != stackKeys)
        KORVA_FREE(kMemTempAlloc, keys);
}

void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight)
{
    AddLightToSH(SHObject(node), light, block, weight);
}

void SetSHConstants(const float sh[kSHCoefficientCount][3], BuiltinShaderParamValues& params)
{
    // The clamped-cosine convolution of each band (π, 2π/3, π/4) over π, times the basis
    // constants, so that shaders evaluate irradiance with a few products.
    for (int channel = 0; channel < 3; ++channel)
    {
        params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecSHAr + channel),
            Vector4f(-0.32573497f * sh[3][channel], -0.32573497f * sh[1][channel], 0.32573497f * sh[2][channel],
                0.28209478f * sh[0][channel] - 0.07884789f * sh[6][channel]));
        params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecSHAr + 3 + channel),
            Vector4f(0.2731371f * sh[4][channel], -0.2731371f * sh[5][channel], 0.23654369f * sh[6][channel], -0.2731371f * sh[7][channel]));
    }
    params.SetVectorParam(kShaderVecSHC, Vector4f(0.13656855f * sh[8][0], 0.13656855f * sh[8][1], 0.13656855f * sh[8][2], 1.0f));
}

void LightManager::FindForwardLightsForObject(LightBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights,
    const VisibleNode& node, bool lightmappedObject, bool dualLightmapsMode, bool useVertexLightsOnly, int maxAutoAddLights, bool disableAddLights,
    const ColorRGBAf& ambient) const
{
    const int layerMask = node.renderer != nullptr ? 1 << (node.renderer->GetLayer() & 31) : 1;
    const LightProbes* probes = GetLightProbes();
    Renderer* probeRenderer = LightProbeRenderer(node, probes);
    const bool probeSingleMode = probeRenderer != nullptr && !dualLightmapsMode;

    // Only vertex-lit objects light with off-screen lights.
    const uint32_t count = lightIndices != nullptr ? CountUsableLightIndices(lightIndices, lightCount, activeLights, !useVertexLightsOnly) : 0;

    SortedLights sorted(count);
    SortLights(sorted.data(), lightIndices, count, activeLights, node.worldAABB.m_Center);

    size_t offset = 0;
    if (useVertexLightsOnly)
    {
        const int vertexCount = std::min(std::min(kMaxVertexLitLights, GetGraphicsCaps().maxLights), (int)count);
        ForwardLightsBlock* block = AppendBlock(dest, (size_t)std::max(vertexCount, 0), offset);
        const ActiveLight** lights = const_cast<const ActiveLight**>(block->GetLights());
        for (int i = 0; i < vertexCount; ++i)
            lights[i] = &activeLights.lights[sorted[(size_t)i].lightIndex];
        block->vertexLightCount = std::max(vertexCount, 0);
        return;
    }

    // Room for every light as an additive one and the vertex lights besides.
    ForwardLightsBlock* block = AppendBlock(dest, count + kMaxForwardVertexLights, offset);
    const ActiveLight** addLights = const_cast<const ActiveLight**>(block->GetLights());
    const ActiveLight* vertexLights[kMaxForwardVertexLights];
    int vertexCount = 0;

    if (activeLights.hasMainLight && !activeLights.lights.empty())
    {
        const ActiveLight& candidate = activeLights.lights[0];
        if ((candidate.cullingMask & (uint32_t)layerMask) != 0 && !candidate.hasCookie && !(probeSingleMode && candidate.lightmappingMode == kLightmappingAuto))
            block->mainLight = &candidate;
    }

    // Made with the first light that goes into the harmonics.
    std::optional<SHObject> shObject;
    auto AddToSH = [&](const Light& light, float weight) {
        if (!shObject)
            shObject.emplace(node);
        AddLightToSH(*shObject, light, *block, weight);
    };

    block->sh[0][0] = ambient.r * kAmbientToSH;
    block->sh[0][1] = ambient.g * kAmbientToSH;
    block->sh[0][2] = ambient.b * kAmbientToSH;

    int budgetPosition = -1;
    for (uint32_t k = 0; k < count; ++k)
    {
        const uint32_t index = sorted[k].lightIndex;
        const ActiveLight& light = activeLights.lights[index];
        const int mode = light.lightRenderMode;
        const bool realtimeOnLightmapped = lightmappedObject && light.lightmappingMode == kLightmappingRealtimeOnly;
        if (block->mainLight != nullptr && index == 0 && !realtimeOnLightmapped)
            continue;
        if (block->mainLight == nullptr && mode != kLightRenderModeNotImportant && light.lightType == kLightDirectional && !light.hasCookie && !realtimeOnLightmapped)
        {
            block->mainLight = &light;
        }
        else if ((mode == kLightRenderModeImportant || (mode != kLightRenderModeNotImportant && block->addLightCount < maxAutoAddLights)) && !disableAddLights)
        {
            addLights[block->addLightCount++] = &light;
            if (block->addLightCount == maxAutoAddLights && mode != kLightRenderModeImportant)
                budgetPosition = (int)k;
        }
        else if (!lightmappedObject)
        {
            if (light.lightType == kLightDirectional || vertexCount == kMaxForwardVertexLights)
                AddToSH(*light.light, 1.0f);
            else
                vertexLights[vertexCount++] = &light;
        }
    }

    // The last light within the pixel budget fades out as it nears the next one, and is lit the
    // cheaper way by the rest of its weight, so that lights do not pop between the two.
    bool droppedVertexLight = false;
    float addFade = 1.0f;
    if (BudgetFade(sorted.data(), (int)count, budgetPosition, addFade))
    {
        block->lastAddLightFade = addFade;
        if (!lightmappedObject)
        {
            const ActiveLight& faded = activeLights.lights[sorted[(size_t)budgetPosition].lightIndex];
            if (faded.lightType == kLightDirectional)
            {
                AddToSH(*faded.light, 1.0f - addFade);
            }
            else
            {
                droppedVertexLight = vertexCount == kMaxForwardVertexLights;
                const int kept = std::min(vertexCount, kMaxForwardVertexLights - 1);
                for (int i = kept; i > 0; --i)
                    vertexLights[i] = vertexLights[i - 1];
                vertexLights[0] = &faded;
                vertexCount = kept + 1;
            }
        }
    }

    if (vertexCount > 0)
    {
        block->lastVertexLightFade = 1.0f;
        const int last = droppedVertexLight ? block->addLightCount + 2 : block->addLightCount + vertexCount - 1;
        float vertexFade = 1.0f;
        if (BudgetFade(sorted.data(), (int)count, last, vertexFade))
            block->lastVertexLightFade = vertexFade;
    }

    if (probeRenderer != nullptr)
    {
        float coefficients[kLightProbeCoefficientCount] = {};
        int tetIndex = -1;
        Vector4f weights;
        float t = 0.0f;
        probes->GetInterpolatedLightProbe(probeRenderer->GetLightProbeInterpolationPosition(node.worldAABB), probeRenderer, coefficients, tetIndex, weights, t);
        for (int i = 0; i < kSHCoefficientCount; ++i)
            for (int channel = 0; channel < 3; ++channel)
                block->sh[i][channel] += coefficients[i * 3 + channel];
    }

    for (int i = 0; i < vertexCount; ++i)
        addLights[block->addLightCount + i] = vertexLights[i];
    block->vertexLightCount = vertexCount;
    dest.resize_uninitialized(offset + block->GetTotalSize());
}

void LightManager::FindVertexLightsForObject(LightBuffer& dest, const uint32_t* lightIndices, uint32_t lightCount, const ActiveLights& activeLights,
    const VisibleNode& node) const
{
    const uint32_t count = lightIndices != nullptr ? CountUsableLightIndices(lightIndices, lightCount, activeLights, false) : 0;
    SortedLights sorted(count);
    SortLights(sorted.data(), lightIndices, count, activeLights, node.worldAABB.m_Center);

    const int lit = std::max(std::min(std::min(kMaxVertexLitLights, GetGraphicsCaps().maxLights), (int)count), 0);
    const size_t offset = dest.size();
    dest.resize_uninitialized(offset + sizeof(VertexLightsBlock) + sizeof(const ActiveLight*) * (size_t)lit);
    VertexLightsBlock* block = reinterpret_cast<VertexLightsBlock*>(dest.data() + offset);
    block->lightCount = lit;
    block->padding = 0;
    const ActiveLight** lights = const_cast<const ActiveLight**>(block->GetLights());
    for (int i = 0; i < lit; ++i)
        lights[i] = &activeLights.lights[sorted[(size_t)i].lightIndex];
}

void LightManager::SetupForwardBaseLights(const ForwardLightsBlock& block)
{
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    SetSHConstants(block.sh, params);

    const int vertexCount = std::min(block.vertexLightCount, kMaxForwardVertexLights);
    const ActiveLight* const* vertexLights = block.GetVertexLights();
    if (vertexCount > 0)
    {
        float positionX[4] = {}, positionY[4] = {}, positionZ[4] = {};
        float attenuation[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        for (int i = 0; i < 4; ++i)
        {
            Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
            if (i < vertexCount)
            {
                const Light& light = *vertexLights[i]->light;
                float weight = 2.0f * light.GetIntensity();
                // The first vertex light is the faded additive light's remainder.
                if (i == 0 && block.lastAddLightFade != 1.0f)
                    weight *= 1.0f - block.lastAddLightFade;
                else if (i == vertexCount - 1)
                    weight *= block.lastVertexLightFade;
                const Vector3f& position = light.GetWorldPosition();
                positionX[i] = position.x;
                positionY[i] = position.y;
                positionZ[i] = position.z;
                attenuation[i] = Light::CalcQuadFac(light.GetRange());
                const ColorRGBAf linear = GammaToActiveColorSpace(light.GetColor());
                color = Vector4f(linear.r * weight, linear.g * weight, linear.b * weight, linear.a * weight);
            }
            params.SetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + i), color);
        }
        params.SetVectorParam(kShaderVec4LightPosX0, Vector4f(positionX));
        params.SetVectorParam(kShaderVec4LightPosY0, Vector4f(positionY));
        params.SetVectorParam(kShaderVec4LightPosZ0, Vector4f(positionZ));
        params.SetVectorParam(kShaderVec4LightAtten0, Vector4f(attenuation));
        g_ShaderKeywords.Enable(kVertexLightOnKeyword);
    }
    else
    {
        g_ShaderKeywords.Disable(kVertexLightOnKeyword);
    }

    if (block.mainLight == nullptr || block.mainLight->light == nullptr)
    {
        params.SetVectorParam(kShaderVecLightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    Light& mainLight = *block.mainLight->light;
    params.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(-GetLightForward(mainLight), 0.0f));
    mainLight.GetMatrix(&mainLight.GetWorldToLocalMatrix(), &params.GetWritableMatrixParam(kShaderMatLightMatrix));
    mainLight.SetLightKeyword();
    mainLight.SetPropsToTintcraft(1.0f);
}

void LightManager::SetupForwardAddLight(Light* light, float blend)
{
    if (light == nullptr)
        return;
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    if (light->GetType() == kLightDirectional)
        params.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(-GetLightForward(*light), 0.0f));
    else
        params.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(light->GetWorldPosition(), 1.0f));
    light->GetMatrix(&light->GetWorldToLocalMatrix(), &params.GetWritableMatrixParam(kShaderMatLightMatrix));
    light->SetLightKeyword();
    light->SetPropsToTintcraft(blend);
}

void LightManager::SetupVertexLights(int lightCount, const ActiveLight* const* lights)
{
    GfxDevice& device = GetGfxDevice();
    const int lit = std::max(std::min(lightCount, GetGraphicsCaps().maxLights), 0);
    for (int i = 0; i < lit; ++i)
        lights[i]->light->SetupVertexLight(i, lights[i]->visibilityFade);
    device.DisableLights(lit);
}
