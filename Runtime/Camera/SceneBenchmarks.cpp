// A frame's renderer upkeep over 10,000 registered renderers with 1% and 10% of them moving:
// ours closes the frame's visibility (NotifyInvisible), drains the renderers queued for an
// update and refreshes only the queued world boxes (RecalculateDirtyBounds). The baseline is a
// plain loop that recomputes every renderer's world box from its transform each frame. The
// moves themselves are not timed. Read each pair of the same share as a ratio.
#include "Runtime/Camera/Scene.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/BoxRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Framework/BenchmarkIsolation.h"

namespace
{
const int kRendererCount = 10000;

// Renderers on active game objects scattered over a 100-unit cube, registered and drained once;
// made for one run and gone with it, scene registrations and all.
class RendererWorld
{
    BenchmarkIsolation::Scope m_Isolation;

public:
    RendererWorld()
    {
        EnsureBoxRendererClass();
        m_Isolation.Begin();
        std::mt19937 random(11);
        std::uniform_real_distribution<float> inside(-50.0f, 50.0f);
        for (int i = 0; i < kRendererCount; ++i)
        {
            Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            gameObject->Reset();
            Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            transform->Reset();
            transform->SetLocalPosition(Vector3f(inside(random), inside(random), inside(random)));
            gameObject->AddComponentInternal(transform);
            BoxRenderer* renderer = static_cast<BoxRenderer*>(Object::Produce(BoxRenderer::kTestClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            gameObject->AddComponentInternal(renderer);
            gameObject->Activate();
            transforms.push_back(transform);
            renderers.push_back(renderer);
        }
        RenderManager::UpdateAllRenderers();
        Korva::GetScene().RecalculateDirtyBounds();
    }

    // Moves every step-th renderer a little, as a frame of game code would.
    void Move(int step)
    {
        ++m_Frame;
        const float offset = (m_Frame & 1) != 0 ? 0.01f : -0.01f;
        for (size_t i = 0; i < transforms.size(); i += (size_t)step)
            transforms[i]->SetLocalPosition(transforms[i]->GetLocalPosition() + Vector3f(offset, 0.0f, 0.0f));
    }

    std::vector<Transform*> transforms;
    std::vector<BoxRenderer*> renderers;

private:
    int m_Frame = 0;
};

// The argument is the share moving, in percent.
int StepOf(const benchmark::State& state) { return 100 / (int)state.range(0); }

void RendererUpkeep_QueuedRefresh(benchmark::State& state)
{
    RendererWorld world;
    const int step = StepOf(state);
    Korva::Scene& scene = Korva::GetScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Move(step);
        state.ResumeTiming();
        scene.NotifyInvisible();
        RenderManager::UpdateAllRenderers();
        scene.RecalculateDirtyBounds();
        benchmark::DoNotOptimize(scene.GetDynamicBoundingBoxes());
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void RendererUpkeep_BaselineRecomputeAll(benchmark::State& state)
{
    RendererWorld world;
    const int step = StepOf(state);
    std::vector<AABB> worldBoxes((size_t)kRendererCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Move(step);
        // The moves queued our renderers; the baseline does not use the queue.
        RenderManager::UpdateAllRenderers();
        Korva::GetScene().RecalculateDirtyBounds();
        state.ResumeTiming();
        for (size_t i = 0; i < world.transforms.size(); ++i)
        {
            Matrix4x4f matrix;
            world.transforms[i]->CalculateTransformMatrix(matrix);
            TransformAABB(world.renderers[i]->localBounds, matrix, worldBoxes[i]);
        }
        benchmark::DoNotOptimize(worldBoxes.data());
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}
}

BENCHMARK(RendererUpkeep_QueuedRefresh)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(RendererUpkeep_BaselineRecomputeAll)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
