// One directional shadow map's casters: 1,000 renderers with one or two of eight caster materials
// on a device that discards its calls. Ours culls the casters against the light's caster volume,
// makes their parts and draws them through RenderCasters (packed-key sort, a pass change only
// when the key changes, the batch renderer); the baseline draws the same casters in list order,
// setting each part's caster pass and drawing it on its own. Read the pair as a ratio.
#include "Runtime/Camera/Shadows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/DiscardingDeviceBenchmarkWorld.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Framework/DiscardingGfxDevice.h"

namespace
{
const int kCasterCount = 1000;
const int kMaterialCount = 8;

// A renderer with no Transform behind it: the constructor writes the transform info by hand, and
// culling, sorting and drawing read that. The second AABB argument is the half size, so a caster
// at z = 10 spans 9 to 11.
class CasterRenderer : public MaterialListRenderer
{
public:
    explicit CasterRenderer(const Vector3f& position)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.worldAABB = AABB(position, Vector3f(1.0f, 1.0f, 1.0f));
        m_TransformInfo.localAABB = AABB(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f));
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = kScaleIdentity;
    }
};

// The cast is unchecked, so classID must be the id of T.
template<class T>
T* Produce(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    object->Reset();
    return object;
}

// Casters in a 120-unit box in front of a camera at the origin looking down +z, under a light
// shining down and forward.
struct CasterWorld
{
    // Declared first so that it is destroyed last: members go in reverse order, and the renderers
    // are gone before the device is.
    DiscardingDevice device;
    Camera* camera = nullptr;
    Light* light = nullptr;
    std::vector<std::unique_ptr<CasterRenderer> > renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters sceneParameters;
    ShadowCameraData cameraData;
    // Set at the very end of the constructor. A shader the device does not support returns early
    // and leaves it false.
    bool ready = false;

    // The order matters: engine and class registration come first, then the quality level, then
    // the objects, and last the culling data taken from the finished camera and caster lists.
    CasterWorld()
    {
        StartEngineOnDiscardingDevice(device);
        ManagerContextInitializeClasses();
        if (GetQualitySettingsPtr() == nullptr)
            SetManagerPtrInContext(ManagerContext::kQualitySettings, CreateGameManager(kQualitySettingsClassID));
        QualitySetting& level = const_cast<QualitySetting&>(GetQualitySettingsPtr()->GetCurrent());
        level.shadows = 1;
        level.shadowDistance = 150.0f;
        level.shadowProjection = 1;

        std::vector<Korva::Material*> materials;
        for (int i = 0; i < kMaterialCount; ++i)
        {
            // Each material gets a shader of its own, so no two materials share a caster pass. For
            // i = 3 the name is Bench/Caster3 and the caster colour is (0, 0, 3, 1).
            const std::string text = "Shader \"Bench/Caster" + std::to_string(i) + "\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) }"
                " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, " + std::to_string(i) + ", 1) } } }";
            Shader* shader = MakeBenchmarkShader(text.c_str());
            if (!shader->IsSupported())
                return;
            materials.push_back(Korva::Material::CreateMaterial(*shader, 0));
        }

        Korva::GameObject* eye = Produce<Korva::GameObject>(kGameObjectClassID);
        eye->AddComponentInternal(Produce<Transform>(kTransformClassID));
        camera = Produce<Camera>(kCameraClassID);
        camera->SetFar(200.0f);
        eye->AddComponentInternal(camera);

        Korva::GameObject* lamp = Produce<Korva::GameObject>(kGameObjectClassID);
        Transform* lampTransform = Produce<Transform>(kTransformClassID);
        lamp->AddComponentInternal(lampTransform);
        light = Produce<Light>(kLightClassID);
        light->SetType(kLightDirectional);
        light->SetShadows(kShadowHard);
        lamp->AddComponentInternal(light);
        Quaternionf rotation;
        // +z serves as the up hint because it is farther from parallel to the light than +y: its
        // dot product with the direction is about 0.5, against about -0.83 for +y.
        LookRotationToQuaternion(Normalize(Vector3f(0.3f, -1.0f, 0.6f)), Vector3f(0.0f, 0.0f, 1.0f), &rotation);
        lampTransform->SetLocalRotation(rotation);
        eye->Activate();
        lamp->Activate();

        // A fixed seed gives the same casters on every run of a build, so results can be compared
        // between runs.
        std::mt19937 random(17);
        std::uniform_real_distribution<float> across(-60.0f, 60.0f);
        std::uniform_real_distribution<float> depth(2.0f, 120.0f);
        std::uniform_int_distribution<int> slots(1, 2);
        std::uniform_int_distribution<int> pick(0, kMaterialCount - 1);
        for (int i = 0; i < kCasterCount; ++i)
        {
            const Vector3f position(across(random), across(random) * 0.2f, depth(random));
            // Held by pointer because the nodes below store the renderer's address, which must not
            // change when the vector grows.
            renderers.push_back(std::make_unique<CasterRenderer>(position));
            CasterRenderer& renderer = *renderers.back();
            // With two slots the same material can be picked twice; both parts are still kept.
            const int count = slots(random);
            for (int s = 0; s < count; ++s)
                renderer.materials.push_back(PPtr<Korva::Material>(materials[(size_t)pick(random)]));
            nodes.push_back(SceneNode(&renderer, 0));
            bounds.push_back(renderer.GetTransformInfo().worldAABB);
        }
        camera->CalculateCullingParameters(sceneParameters);
        // The group holds raw pointers into bounds and nodes, so it is filled after the loop and
        // neither vector may grow afterwards.
        sceneParameters.nodeGroups[kDynamicRenderers] = RendererCullData{ bounds.data(), nodes.data(), nodes.size() };
        // cameraData is set up with the address of sceneParameters, so the world has to stay where
        // it was built; World keeps it in a static.
        SetupShadowCullData(*camera, camera->GetPosition(), ShaderReplaceData(), &sceneParameters, cameraData);
        // One directional split with a perspective camera, so the casters are drawn as cascade 0
        // alone.
        CalculateShadowSplits(cameraData, true, false, 1);
        ready = true;
    }

    // What ours culls and draws: the light's casters with their parts.
    void Cull(ShadowCasters& casters, ShadowCasterParts& parts) const
    {
        CullingOutput output;
        CreateCullingOutput(sceneParameters.nodeGroups, output);
        CullShadowCasters(*light, cameraData, false, output);
        MinMaxAABB casterBounds;
        // The benchmark reuses both lists over its iterations, so each cull starts with them
        // empty.
        casters.clear();
        parts.clear();
        GenerateShadowCasterParts(*light, cameraData, output, casterBounds, casters, parts);
        DestroyCullingOutput(output);
    }
};

// Built on the first call and shared by both benchmarks, so they see identical casters. Both call
// it before their timed loop, which keeps the setup out of the results.
CasterWorld& World()
{
    static CasterWorld world;
    return world;
}

// The timed body includes culling and part generation as well as drawing, while the baseline times
// drawing alone.
void Shadows_CullSortAndBatchCasters(benchmark::State& state)
{
    CasterWorld& world = World();
    if (!UseReadyWorld(state, world))
        return;
    ShadowCasters casters;
    ShadowCasterParts parts;
    for (auto _ : state)
    {
        world.Cull(casters, parts);
        RenderCasters(0, *world.light, Vector3f::zero, Vector3f::zero, casters, parts, world.cameraData);
        // Emptied each iteration so that it cannot grow with the iteration count. The baseline
        // does the same, so the cost is on both sides.
        world.device.trace.clear();
    }
    state.counters["casters"] = (double)casters.size();
    state.counters["parts"] = (double)parts.size();
}
BENCHMARK(Shadows_CullSortAndBatchCasters)->Unit(benchmark::kMicrosecond);

void Shadows_UnsortedUnbatchedBaseline(benchmark::State& state)
{
    CasterWorld& world = World();
    if (!UseReadyWorld(state, world))
        return;
    // The same casters, culled once outside the timing.
    ShadowCasters casters;
    ShadowCasterParts parts;
    world.Cull(casters, parts);
    for (auto _ : state)
    {
        for (const ShadowCasterData& caster : casters)
        {
            BaseRenderer& renderer = *caster.node->renderer;
            for (size_t p = caster.partsStartIndex; p < caster.partsEndIndex; ++p)
            {
                const ShadowCasterPartData& part = parts[p];
                // Set for every part, even when the previous part used the same material; this is
                // the work that sorting by key saves.
                const ChannelAssigns* channels = part.material->SetShadowCasterPassWithShader(*part.shader, part.subShaderIndex);
                if (channels == nullptr)
                    continue;
                const TransformInfo& info = renderer.GetTransformInfo();
                // No batch renderer stands in between, so the object's matrix has to be set before
                // each draw.
                SetupObjectMatrix(info.worldMatrix, info.transformType);
                renderer.Render(part.subsetIndex, *channels);
            }
        }
        world.device.trace.clear();
    }
    state.counters["casters"] = (double)casters.size();
    state.counters["parts"] = (double)parts.size();
}
BENCHMARK(Shadows_UnsortedUnbatchedBaseline)->Unit(benchmark::kMicrosecond);
}
