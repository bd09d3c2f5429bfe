// 500 small mesh renderers per frame through the batch collector on the OpenGL device: drawn as
// dynamic batches against the same renderers drawn one by one (dynamic batching turned off in
// the build settings), on the same context in the same run, glFinish included.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkIsolation.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Fills the 25 by 20 grid laid out in the scene's constructor.
const int kRendererCount = 500;

template<class T>
T* ProduceForBench(int classID)
{
    // The cast is unchecked: classID must be the class ID of T.
    return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

struct MeshRendererBenchScene
{
    // Declared first and therefore destroyed last, after the vectors and channels below.
    BenchmarkIsolation::Scope isolation;
    // Stays false when the constructor leaves early for want of a device. Callers must test it
    // before using the other members.
    bool ready = false;
    std::vector<MeshRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    ChannelAssigns channels;
    BuildSettings* buildSettings = nullptr;

    MeshRendererBenchScene()
    {
        StartEngineClassesOnce();
        if (!BenchmarkGL::StartDevice())
            return;
        // An existing settings object is reused. Otherwise one is created and registered, because
        // RenderMultiple finds the setting through the same global pointer and treats null as
        // dynamic batching off.
        buildSettings = GetBuildSettingsPtr();
        if (buildSettings == nullptr)
        {
            buildSettings = static_cast<BuildSettings*>(CreateGameManager(kBuildSettingsClassID));
            SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
        }
        isolation.Begin();
        const Vector3f corners[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        for (int i = 0; i < kRendererCount; ++i)
        {
            // Each renderer gets its own mesh. All 500 together have 2,000 vertices and 3,000
            // indices, well inside the limits of one dynamic batch.
            Mesh* mesh = ProduceForBench<Mesh>(kMeshClassID);
            mesh->SetVertices(corners, 4);
            // The remainder keeps the green value within a byte; from renderer 256 on the colours
            // repeat.
            const ColorRGBA32 color(255, (uint8_t)(i % 256), 0, 255);
            const ColorRGBA32 colors[4] = { color, color, color, color };
            mesh->SetColors(colors, 4);
            mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
            Korva::GameObject* gameObject = ProduceForBench<Korva::GameObject>(kGameObjectClassID);
            gameObject->Reset();
            Transform* transform = ProduceForBench<Transform>(kTransformClassID);
            transform->Reset();
            gameObject->AddComponentInternal(transform);
            MeshFilter* filter = ProduceForBench<MeshFilter>(kMeshFilterClassID);
            gameObject->AddComponentInternal(filter);
            filter->SetSharedMesh(mesh);
            MeshRenderer* renderer = ProduceForBench<MeshRenderer>(kMeshRendererClassID);
            gameObject->AddComponentInternal(renderer);
            gameObject->Activate();
            renderers.push_back(renderer);

            Matrix4x4f matrix = Matrix4x4f::identity;
            // Shrinks the unit quad to 0.05, less than the grid's steps of 0.08 and 0.1, so
            // neighbours don't overlap.
            matrix.Get(0, 0) = matrix.Get(1, 1) = 0.05f;
            // Column i % 25, row i / 25: renderer 26 lands in column 1, row 1, at (-0.92, -0.9).
            // The last column ends at 0.97 and the last row at 0.95, so every quad stays between
            // -1 and 1.
            matrix.Get(0, 3) = -1.0f + 0.08f * (float)(i % 25);
            matrix.Get(1, 3) = -1.0f + 0.1f * (float)(i / 25);
            matrices.push_back(matrix);
        }
        // Two channels are bound, so a quad counts 4 * 2 = 8 vertex channels against the limit of
        // 900.
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        ready = true;
    }

    void DrawFrame()
    {
        // The collector gets a pointer to the scene's channels, the same for every renderer, along
        // with one transform type, so neither splits a run.
        BatchRenderer batch;
        for (size_t i = 0; i < renderers.size(); ++i)
            batch.Add(renderers[i], 0, &channels, matrices[i], 0);
        // Flushed explicitly, so the draws have been issued by the time the caller reaches
        // glFinish.
        batch.Flush();
    }
};

void RunMeshRendererBench(benchmark::State& state, bool dynamicBatching)
{
    MeshRendererBenchScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GfxDevice& device = BenchmarkGL::UseView();
    // The settings object may have existed before this scene, so its value is put back after the
    // loop.
    const bool saved = scene.buildSettings->enableDynamicBatching;
    scene.buildSettings->enableDynamicBatching = dynamicBatching;
    for (auto _ : state)
    {
        scene.DrawFrame();
        // Waits until the frame is finished; without it the loop would mostly time the issuing of
        // commands.
        glFinish();
    }
    scene.buildSettings->enableDynamicBatching = saved;
    // Counts renderers rather than frames, so the rate reads as renderers per second.
    state.SetItemsProcessed(state.iterations() * kRendererCount);
    device.InvalidateState();
}

void MeshRenderers500_DynamicBatching(benchmark::State& state)
{
    RunMeshRendererBench(state, true);
}
// Initialising this constant is what registers the benchmark, before main runs.
benchmark::internal::Benchmark* const kMeshRenderers500_DynamicBatchingRegistration = BenchmarkIsolation::RegisterInChildProcess("MeshRenderers500_DynamicBatching", &MeshRenderers500_DynamicBatching);

void MeshRenderers500_OneByOne(benchmark::State& state)
{
    RunMeshRendererBench(state, false);
}
benchmark::internal::Benchmark* const kMeshRenderers500_OneByOneRegistration = BenchmarkIsolation::RegisterInChildProcess("MeshRenderers500_OneByOne", &MeshRenderers500_OneByOne);
}
