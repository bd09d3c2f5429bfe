// Per-object light selection for 1,000 objects, each touched by all of 8, 32 or 128 lights (two
// directional, the rest point lights scattered among the objects), with a budget of four pixel
// lights: ours appends each object's block of main, additive, vertex and harmonics lights
// (FindForwardLightsForObject); the baseline makes the same choice written plainly: it sorts all
// of an object's lights by importance, takes the main light, the next four per pixel and four
// per vertex, adds the rest to the spherical harmonics and fades the lights at both budgets.
// Before timing, every object's choice is checked to be ours. Read each pair of the same light
// count as a ratio.
#include "Runtime/Camera/ForwardLightSelection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Framework/BenchmarkIsolation.h"

namespace
{
const int kObjectCount = 1000;
const int kPixelLightCount = 4;

void EnsureLightWorld()
{
    if (Object::ClassIDToRTTI(kGameObjectClassID) != nullptr && Object::ClassIDToRTTI(kLightClassID) != nullptr)
        return;
    StartEngineClasses();
}

Light* MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& color, float intensity)
{
    Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    gameObject->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    transform->Reset();
    transform->SetLocalPosition(position);
    transform->SetLocalRotation(rotation);
    gameObject->AddComponentInternal(transform);
    Light* light = static_cast<Light*>(Object::Produce(kLightClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    light->Reset();
    gameObject->AddComponentInternal(light);
    light->SetType(type);
    light->SetColor(color);
    light->SetIntensity(intensity);
    gameObject->Activate();
    return light;
}

// The lights as the camera's light culling lists them, and the objects among them, each with the
// list of every light.
class LightWorld
{
    BenchmarkIsolation::Scope m_Isolation;

public:
    explicit LightWorld(int lightCount)
    {
        EnsureLightWorld();
        m_Isolation.Begin();
        std::mt19937 random(23);
        std::uniform_real_distribution<float> inside(-10.0f, 10.0f);
        std::uniform_real_distribution<float> unit(0.2f, 1.0f);
        for (int i = 0; i < lightCount; ++i)
        {
            const bool directional = i < 2;
            Quaternionf rotation = Quaternionf::identity;
            if (directional)
                LookRotationToQuaternion(Vector3f(inside(random), -10.0f, inside(random)), Vector3f(0.0f, 0.0f, 1.0f), &rotation);
            ActiveLight active;
            active.light = MakeLight(directional ? kLightDirectional : kLightPoint, Vector3f(inside(random), inside(random), inside(random)), rotation,
                ColorRGBAf(unit(random), unit(random), unit(random), 1.0f), unit(random));
            active.lightType = active.light->GetType();
            active.lightRenderMode = kLightRenderModeAuto;
            active.lightmappingMode = kLightmappingRealtimeOnly;
            active.cullingMask = 0xFFFFFFFFu;
            activeLights.lights.push_back(active);
            indices.push_back((uint32_t)i);
        }
        activeLights.hasMainLight = true;
        activeLights.numDirLights = 2;
        activeLights.numPointLights = (size_t)lightCount - 2;
        for (int i = 0; i < kObjectCount; ++i)
        {
            VisibleNode node;
            node.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
            node.worldMatrix.SetTranslate(Vector3f(inside(random), inside(random), inside(random)));
            node.worldAABB = AABB(node.worldMatrix.GetPosition(), node.localAABB.m_Extent);
            node.invScale = 1.0f;
            node.transformType = kScaleIdentity;
            node.renderer = nullptr;
            nodes.push_back(node);
        }
    }

    ActiveLights activeLights;
    std::vector<uint32_t> indices;
    std::vector<VisibleNode> nodes;
};

const ColorRGBAf kAmbient(0.2f, 0.2f, 0.2f, 1.0f);
const int kVertexLightCount = 4;

// One object's lights as the plain selection chooses them.
struct PlainChoice
{
    const ActiveLight* mainLight = nullptr;
    const ActiveLight* addLights[kPixelLightCount] = {};
    const ActiveLight* vertexLights[kVertexLightCount] = {};
    int addCount = 0;
    int vertexCount = 0;
    float sh[9][3] = {};
    float addFade = 1.0f;
    float vertexFade = 1.0f;
};

// The light's colour, towards the light, times its intensity and falloff for the object's size,
// times 2 × weight × 16π/17, into each of the nine real harmonics of that direction.
void PlainAddToHarmonics(const VisibleNode& node, const Light& light, float weight, float sh[9][3])
{
    const Vector3f& center = node.worldAABB.m_Center;
    Vector3f d;
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
    {
        d = -GetLightForward(light);
    }
    else
    {
        const Vector3f towards = light.GetWorldPosition() - center;
        const float length = Magnitude(towards);
        d = length >= 1e-5f ? towards / length : Vector3f::zero;
        const Vector3f size = node.localAABB.m_Extent / node.invScale;
        const float sizeSqr = SqrMagnitude(size);
        const float rangeSqr = light.GetRange() * light.GetRange();
        if (sizeSqr > rangeSqr)
            intensity *= rangeSqr / sizeSqr;
        intensity *= light.AttenuateApprox(std::max(sizeSqr, SqrMagnitude(center - light.GetWorldPosition())));
    }
    const ColorRGBAf color = GammaToActiveColorSpace(light.GetColor());
    const float basis[9] = { 0.2820948f, -0.48860252f * d.y, 0.48860252f * d.z, -0.48860252f * d.x, 1.0925485f * d.x * d.y, -1.0925485f * d.y * d.z,
        0.9461747f * (d.z * d.z - (d.x * d.x + d.y * d.y + d.z * d.z) / 3.0f), -1.0925485f * d.x * d.z, 0.54627424f * (d.x * d.x - d.y * d.y) };
    const float channels[3] = { color.r, color.g, color.b };
    for (int i = 0; i < 9; ++i)
        for (int c = 0; c < 3; ++c)
            sh[i][c] += basis[i] * channels[c] * intensity * 2.0f * weight * 2.956793f;
}

// The light's weight between its neighbours in importance, when they are near enough for it to fade.
bool PlainFade(const std::vector<CulledLight>& sorted, int position, float& fade)
{
    if (!(position > 0 && position < (int)sorted.size() - 1))
        return false;
    const float before = sorted[position - 1].importance, after = sorted[position + 1].importance;
    if (!(before - after < 1000.0f))
        return false;
    fade = std::min(std::max((sorted[position].importance - after) / (before - after + 0.001f), 0.0f), 1.0f);
    return true;
}

// Written for this world: automatic render modes, no shadows, cookies, lightmaps or probes, and
// the first active light the main one.
void PlainSelect(const LightWorld& world, const VisibleNode& node, std::vector<CulledLight>& sorted, PlainChoice& choice)
{
    choice = PlainChoice();
    const Vector3f& center = node.worldAABB.m_Center;
    for (size_t i = 0; i < world.indices.size(); ++i)
    {
        const Light& light = *world.activeLights.lights[world.indices[i]].light;
        const ColorRGBAf& color = light.GetColor();
        float importance = (0.3f * color.r + 0.59f * color.g + 0.11f * color.b) * light.GetIntensity();
        if (light.GetType() != kLightDirectional)
            importance *= light.AttenuateApprox(SqrMagnitude(light.GetWorldPosition() - center));
        sorted[i].lightIndex = world.indices[i];
        sorted[i].importance = importance;
    }
    std::sort(sorted.begin(), sorted.end(), [](const CulledLight& a, const CulledLight& b) {
        return a.importance != b.importance ? a.importance > b.importance : a.lightIndex < b.lightIndex;
    });

    choice.mainLight = &world.activeLights.lights[0];
    for (int c = 0; c < 3; ++c)
        choice.sh[0][c] = (c == 0 ? kAmbient.r : c == 1 ? kAmbient.g : kAmbient.b) * 3.5449078f;
    int budget = -1;
    for (size_t k = 0; k < sorted.size(); ++k)
    {
        const ActiveLight& light = world.activeLights.lights[sorted[k].lightIndex];
        if (sorted[k].lightIndex == 0)
            continue;
        if (choice.addCount < kPixelLightCount)
        {
            choice.addLights[choice.addCount++] = &light;
            if (choice.addCount == kPixelLightCount)
                budget = (int)k;
        }
        else if (light.lightType == kLightDirectional || choice.vertexCount == kVertexLightCount)
            PlainAddToHarmonics(node, *light.light, 1.0f, choice.sh);
        else
            choice.vertexLights[choice.vertexCount++] = &light;
    }

    bool dropped = false;
    if (PlainFade(sorted, budget, choice.addFade))
    {
        // The last pixel light also lights the object the cheaper way, at the rest of its weight.
        const ActiveLight& faded = world.activeLights.lights[sorted[budget].lightIndex];
        if (faded.lightType == kLightDirectional)
            PlainAddToHarmonics(node, *faded.light, 1.0f - choice.addFade, choice.sh);
        else
        {
            dropped = choice.vertexCount == kVertexLightCount;
            const int kept = std::min(choice.vertexCount, kVertexLightCount - 1);
            for (int i = kept; i > 0; --i)
                choice.vertexLights[i] = choice.vertexLights[i - 1];
            choice.vertexLights[0] = &faded;
            choice.vertexCount = kept + 1;
        }
    }
    if (choice.vertexCount > 0)
        PlainFade(sorted, dropped ? choice.addCount + 2 : choice.addCount + choice.vertexCount - 1, choice.vertexFade);
}

void SelectOurs(const LightWorld& world, LightBuffer& buffer)
{
    buffer.clear();
    for (const VisibleNode& node : world.nodes)
        GetLightManager().FindForwardLightsForObject(buffer, world.indices.data(), (uint32_t)world.indices.size(), world.activeLights, node, false, false,
            false, kPixelLightCount, false, kAmbient);
}

// Whether the plain selection chose as ours did for every object: the same lights in the same
// places, the same fades, harmonics equal up to rounding.
bool SameChoices(const LightWorld& world)
{
    LightBuffer buffer(kMemTempAlloc);
    SelectOurs(world, buffer);
    std::vector<CulledLight> sorted(world.indices.size());
    PlainChoice choice;
    size_t offset = 0;
    for (const VisibleNode& node : world.nodes)
    {
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
        offset += block.GetTotalSize();
        PlainSelect(world, node, sorted, choice);
        if (block.mainLight != choice.mainLight || block.addLightCount != choice.addCount || block.vertexLightCount != choice.vertexCount
            || block.lastAddLightFade != choice.addFade || block.lastVertexLightFade != choice.vertexFade)
            return false;
        for (int i = 0; i < choice.addCount; ++i)
            if (block.GetAddLights()[i] != choice.addLights[i])
                return false;
        for (int i = 0; i < choice.vertexCount; ++i)
            if (block.GetVertexLights()[i] != choice.vertexLights[i])
                return false;
        for (int i = 0; i < 9; ++i)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(block.sh[i][c] - choice.sh[i][c]) > 1e-4f * (1.0f + std::fabs(choice.sh[i][c])))
                    return false;
    }
    return true;
}

void ForwardLights_Select(benchmark::State& state)
{
    const LightWorld world((int)state.range(0));
    if (!SameChoices(world))
    {
        state.SkipWithError("the plain selection chooses other lights than ours");
        return;
    }
    LightBuffer buffer(kMemTempAlloc);
    for (auto _ : state)
    {
        SelectOurs(world, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void ForwardLights_BaselineSortAll(benchmark::State& state)
{
    const LightWorld world((int)state.range(0));
    std::vector<CulledLight> sorted(world.indices.size());
    std::vector<PlainChoice> choices(world.nodes.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < world.nodes.size(); ++i)
            PlainSelect(world, world.nodes[i], sorted, choices[i]);
        benchmark::DoNotOptimize(choices.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
}

BENCHMARK(ForwardLights_Select)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(ForwardLights_BaselineSortAll)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
