// A forward frame of 10,000 visible nodes with one to three of eight materials (two shaders, one
// transparent) on a device that discards its calls: ours is DoRenderLoop (gather, light blocks,
// pass entries, sort, the state-cached drawing); the baseline is a plain loop that sets each
// slot's pass and draws it, in list order, without sorting or state caching. Read the pair as a
// ratio. The "regrown" counter is the number of frames after the first whose kept arrays moved:
// 0 means the frames allocate nothing of their own after warm-up.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DiscardingDeviceBenchmarkWorld.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Framework/DiscardingGfxDevice.h"

namespace
{
const int kNodeCount = 10000;
const int kMaterialCount = 8;

// Nodes in a 200-unit box in front of a camera at the origin looking down +z.
struct LoopWorld
{
    DiscardingDevice device;
    Camera* camera = nullptr;
    // The visible nodes of every frame. A run culls into a CullResults of its own: culling
    // results are temporary memory, which must not outlive the run that made it.
    dynamic_array<VisibleNode> nodes { kMemRenderer };
    std::vector<std::unique_ptr<MaterialListRenderer> > renderers;
    bool ready = false;

    LoopWorld()
    {
        StartEngineOnDiscardingDevice(device);

        Shader* opaque = MakeBenchmarkShader("Shader \"Bench/Opaque\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 0, 0, 1) } } }");
        Shader* transparent = MakeBenchmarkShader("Shader \"Bench/Transparent\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Color (0, 1, 0, 0.5) } } }");
        if (!opaque->IsSupported() || !transparent->IsSupported())
            return;
        std::vector<Korva::Material*> materials;
        for (int i = 0; i < kMaterialCount; ++i)
            materials.push_back(Korva::Material::CreateMaterial(i % 4 == 3 ? *transparent : *opaque, 0));

        Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        gameObject->Reset();
        Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        camera = static_cast<Camera*>(Object::Produce(kCameraClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        camera->Reset();
        camera->SetClearFlags(Camera::kSolidColor);
        gameObject->AddComponentInternal(camera);

        std::mt19937 random(11);
        std::uniform_real_distribution<float> inside(-100.0f, 100.0f);
        std::uniform_real_distribution<float> depth(1.0f, 200.0f);
        std::uniform_int_distribution<int> slots(1, 3);
        std::uniform_int_distribution<int> pick(0, kMaterialCount - 1);
        nodes.reserve(kNodeCount);
        for (int i = 0; i < kNodeCount; ++i)
        {
            renderers.push_back(std::make_unique<MaterialListRenderer>());
            MaterialListRenderer& renderer = *renderers.back();
            const int count = slots(random);
            for (int s = 0; s < count; ++s)
                renderer.materials.push_back(PPtr<Korva::Material>(materials[(size_t)pick(random)]));
            const Vector3f position(inside(random), inside(random), depth(random));
            VisibleNode& node = nodes.emplace_back();
            node.renderer = &renderer;
            node.worldMatrix.SetTranslate(position);
            node.worldAABB = AABB(position, Vector3f(1.0f, 1.0f, 1.0f));
            node.localAABB = AABB(Vector3f::zero, Vector3f(1.0f, 1.0f, 1.0f));
            node.invScale = 1.0f;
            node.transformType = kScaleIdentity;
            node.lodFade = 0.0f;
        }
        ready = true;
    }
};

LoopWorld& World()
{
    static LoopWorld world;
    return world;
}

void RenderLoop_ForwardFrame(benchmark::State& state)
{
    LoopWorld& world = World();
    if (!UseReadyWorld(state, world))
        return;
    CullResults cull;
    cull.nodes.assign(world.nodes.begin(), world.nodes.end());
    RenderLoop& loop = *world.camera->GetRenderLoop();
    DoRenderLoop(loop, kRenderPathForward, cull);
    const void* kept[5] = { loop.opaqueObjects.data(), loop.transparentObjects.data(), loop.forwardLoop->coldData.data(), loop.forwardLoop->lightData.data(),
        loop.forwardLoop->passes.data() };
    int regrown = 0;
    for (auto _ : state)
    {
        DoRenderLoop(loop, kRenderPathForward, cull);
        const void* now[5] = { loop.opaqueObjects.data(), loop.transparentObjects.data(), loop.forwardLoop->coldData.data(), loop.forwardLoop->lightData.data(),
            loop.forwardLoop->passes.data() };
        for (int i = 0; i < 5; ++i)
        {
            regrown += now[i] != kept[i] ? 1 : 0;
            kept[i] = now[i];
        }
        world.device.trace.clear();
    }
    state.counters["records"] = (double)(loop.opaqueObjects.size() + loop.transparentObjects.size());
    state.counters["regrown"] = (double)regrown;
}
BENCHMARK(RenderLoop_ForwardFrame)->Unit(benchmark::kMillisecond);

void RenderLoop_PlainLoopBaseline(benchmark::State& state)
{
    LoopWorld& world = World();
    if (!UseReadyWorld(state, world))
        return;
    for (auto _ : state)
    {
        for (const VisibleNode& node : world.nodes)
        {
            BaseRenderer& renderer = *node.renderer;
            for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
            {
                Korva::Material* material = renderer.GetMaterial(slot);
                Shader* shader = material->GetShader();
                const ChannelAssigns* channels = material->SetPassWithShader(0, *shader, shader->GetActiveSubShaderIndex());
                if (channels == nullptr)
                    continue;
                SetupObjectMatrix(node.worldMatrix, node.transformType);
                renderer.Render(renderer.GetSubsetIndex(slot), *channels);
            }
        }
        world.device.trace.clear();
    }
}
BENCHMARK(RenderLoop_PlainLoopBaseline)->Unit(benchmark::kMillisecond);
}
