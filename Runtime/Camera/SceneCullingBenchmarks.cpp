// A camera's cull over 10,000, 40,000 and 160,000 boxes scattered around it: ours is CullScene with a
// fresh cull result as a camera makes one (the plane pass, the per-node rules, the visible nodes
// with their placements); the baseline is a plain loop of IntersectAABBFrustumFull over the same
// boxes collecting the indices inside. The nodes go in as the terrain group, which the renderer
// registry does not track, so no other benchmark's registry is touched. Read each pair of the
// same count as a ratio.
#include "Runtime/Camera/SceneCulling.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
class PlacedRenderer : public BaseRenderer
{
public:
    explicit PlacedRenderer(const AABB& bounds) : BaseRenderer(kRendererMesh)
    {
        m_TransformInfo.worldMatrix.SetTranslate(bounds.m_Center);
        m_TransformInfo.worldAABB = bounds;
        m_TransformInfo.localAABB = AABB(Vector3f::zero, bounds.m_Extent);
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = kScaleIdentity;
        SetTransformInfoCurrent();
    }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Korva::Material> GetMaterial(int) const override { return PPtr<Korva::Material>(); }
};

// Boxes of half size 0.5 to 2 in a 200-unit cube around a 60 degree, 16:9 camera at the origin
// looking down +z with a far plane of 1000; about a tenth of them are in view.
class CullWorld
{
public:
    explicit CullWorld(int count)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> inside(-100.0f, 100.0f);
        std::uniform_real_distribution<float> halfSize(0.5f, 2.0f);
        for (int i = 0; i < count; ++i)
        {
            const float half = halfSize(random);
            const AABB bounds(Vector3f(inside(random), inside(random), inside(random)), Vector3f(half, half, half));
            boxes.push_back(bounds);
            renderers.push_back(std::make_unique<PlacedRenderer>(bounds));
            nodes.push_back(SceneNode(renderers.back().get(), 0));
        }
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f);
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        MultiplyMatrices4x4(&projection, &view, &worldToClip);
        ExtractProjectionPlanes(worldToClip, planes);
    }

    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes;
    std::vector<std::unique_ptr<PlacedRenderer>> renderers;
    Matrix4x4f worldToClip;
    Plane planes[6];
};

// One world per count, made on first use and kept for the other benchmark of that count.
CullWorld& WorldOf(int count)
{
    static std::map<int, std::unique_ptr<CullWorld>> worlds;
    std::unique_ptr<CullWorld>& world = worlds[count];
    if (world == nullptr)
        world = std::make_unique<CullWorld>(count);
    return *world;
}

void CullScene_Camera(benchmark::State& state)
{
    const CullWorld& world = WorldOf((int)state.range(0));
    RendererCullData groups[kVisibleListCount];
    groups[kTreeRenderers] = RendererCullData{ world.boxes.data(), world.nodes.data(), world.nodes.size() };
    size_t visible = 0;
    for (auto _ : state)
    {
        CullResults results;
        results.Init(UmbraTomeData(), groups);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        for (int g = 0; g < kVisibleListCount; ++g)
            parameters.nodeGroups[g] = groups[g];
        for (int p = 0; p < 6; ++p)
            parameters.cullingPlanes[p] = world.planes[p];
        parameters.cullingPlaneCount = 6;
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.worldToClipMatrix = world.worldToClip;
        parameters.cullResults = &results;
        CullScene(parameters, results);
        visible = results.nodes.size();
        benchmark::DoNotOptimize(results.nodes.data());
    }
    state.counters["visible"] = (double)visible;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CullScene_BaselineFrustumLoop(benchmark::State& state)
{
    const CullWorld& world = WorldOf((int)state.range(0));
    std::vector<int> inside;
    inside.reserve(world.boxes.size());
    for (auto _ : state)
    {
        inside.clear();
        for (size_t i = 0; i < world.boxes.size(); ++i)
            if (IntersectAABBFrustumFull(world.boxes[i], world.planes))
                inside.push_back((int)i);
        benchmark::DoNotOptimize(inside.data());
    }
    state.counters["visible"] = (double)inside.size();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
}

BENCHMARK(CullScene_Camera)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CullScene_BaselineFrustumLoop)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMicrosecond);
