// Per-object light selection for 1,000 objects, each touched by all of 8, 32 or 128 lights (two
// directional, the rest point lights scattered among the objects), with a budget of four pixel
// lights: ours appends each object's block of main, additive, vertex and harmonics lights
// (FindForwardLightsForObject); the baseline only sorts each object's lights by importance.
// Read each pair of the same light count as a ratio: the selection's cost over the sort it
// cannot do without.
#include "Runtime/Camera/ForwardLightSelection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "Runtime/Math/Quaternion.h"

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
public:
    explicit LightWorld(int lightCount)
    {
        EnsureLightWorld();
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

LightWorld& World(int lightCount)
{
    static LightWorld few(8), some(32), many(128);
    return lightCount <= 8 ? few : lightCount <= 32 ? some : many;
}

void ForwardLights_Select(benchmark::State& state)
{
    const LightWorld& world = World((int)state.range(0));
    LightBuffer buffer(kMemTempAlloc);
    const ColorRGBAf ambient(0.2f, 0.2f, 0.2f, 1.0f);
    for (auto _ : state)
    {
        buffer.clear();
        for (const VisibleNode& node : world.nodes)
            GetLightManager().FindForwardLightsForObject(buffer, world.indices.data(), (uint32_t)world.indices.size(), world.activeLights, node, false, false,
                false, kPixelLightCount, false, ambient);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

// The same importance as the selection's: luminance times intensity, times the falloff at the
// object's centre for local lights.
void ForwardLights_BaselineSortAll(benchmark::State& state)
{
    const LightWorld& world = World((int)state.range(0));
    std::vector<CulledLight> sorted(world.indices.size());
    for (auto _ : state)
    {
        for (const VisibleNode& node : world.nodes)
        {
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
            std::sort(sorted.begin(), sorted.end(), [](const CulledLight& a, const CulledLight& b) { return a.importance > b.importance; });
            benchmark::DoNotOptimize(sorted.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
}

BENCHMARK(ForwardLights_Select)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(ForwardLights_BaselineSortAll)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);
