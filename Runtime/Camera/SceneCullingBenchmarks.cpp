// A camera's cull over 10,000, 40,000 and 160,000 renderers scattered around it, each a box
// renderer with a transform on an active game object, registered in the renderer registry as a
// game's are: ours is CullScene over the registry's groups with a fresh cull result as a camera
// makes one (the plane pass, the per-node rules, the registry's visibility, the visible nodes
// with their placements); the baseline is a plain loop of IntersectAABBFrustumFull over the same
// boxes collecting the indices inside. Read each pair of the same count as a ratio.
#include "Runtime/Camera/SceneCulling.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RegistryCullSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/BoxRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Framework/BenchmarkIsolation.h"

namespace
{
// Boxes of half size 0.5 to 2 in a 200-unit cube around the origin; the same boxes for the same
// count.
std::vector<AABB> ScatteredBoxes(int count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> inside(-100.0f, 100.0f);
    std::uniform_real_distribution<float> halfSize(0.5f, 2.0f);
    std::vector<AABB> boxes;
    boxes.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const float half = halfSize(random);
        boxes.push_back(AABB(Vector3f(inside(random), inside(random), inside(random)), Vector3f(half, half, half)));
    }
    return boxes;
}

// A 60 degree, 16:9 camera at the origin looking down +z with a far plane of 1000: about a tenth
// of the boxes are in view.
struct CullView
{
    CullView()
    {
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        MultiplyMatrices4x4(&projection, &view, &worldToClip);
        ExtractProjectionPlanes(worldToClip, planes);
    }

    Matrix4x4f worldToClip;
    Plane planes[6];
};

// A renderer at each box, made, registered and seen by one cull; gone with the run, scene
// registrations and all.
class RegisteredBoxes
{
    BenchmarkIsolation::Scope m_Isolation;

public:
    explicit RegisteredBoxes(const std::vector<AABB>& boxes)
    {
        EnsureBoxRendererClass();
        m_Isolation.Begin();
        for (const AABB& box : boxes)
        {
            Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            gameObject->Reset();
            Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            transform->Reset();
            transform->SetLocalPosition(box.m_Center);
            gameObject->AddComponentInternal(transform);
            BoxRenderer* renderer = static_cast<BoxRenderer*>(Object::Produce(BoxRenderer::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            renderer->localBounds = AABB(Vector3f::zero, box.m_Extent);
            gameObject->AddComponentInternal(renderer);
            gameObject->Activate();
        }
        RenderManager::UpdateAllRenderers();
    }
};

size_t Cull(const CullView& view)
{
    RendererCullData groups[kVisibleListCount];
    CullResults results;
    PrepareRegistryCull(groups, UmbraTomeData(), view.worldToClip, results);
    CullScene(results.sceneCullParameters, results);
    benchmark::DoNotOptimize(results.nodes.data());
    return results.nodes.size();
}

void CullScene_Camera(benchmark::State& state)
{
    const RegisteredBoxes world(ScatteredBoxes((int)state.range(0)));
    const CullView view;
    // The first cull tells the renderers in view that they became visible.
    size_t visible = Cull(view);
    for (auto _ : state)
        visible = Cull(view);
    state.counters["visible"] = (double)visible;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CullScene_BaselineFrustumLoop(benchmark::State& state)
{
    const std::vector<AABB> boxes = ScatteredBoxes((int)state.range(0));
    const CullView view;
    std::vector<int> inside;
    inside.reserve(boxes.size());
    for (auto _ : state)
    {
        inside.clear();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (IntersectAABBFrustumFull(boxes[i], view.planes))
                inside.push_back((int)i);
        benchmark::DoNotOptimize(inside.data());
    }
    state.counters["visible"] = (double)inside.size();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}

BENCHMARK(CullScene_Camera)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CullScene_BaselineFrustumLoop)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMicrosecond);
