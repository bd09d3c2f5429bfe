// The per-frame detail pass over a 1024-resolution detail layer with a camera moving across it:
// the renderer with its cached patch meshes against building every visible patch's mesh again
// each frame (the baseline), in the same run. Neither draws; both queue or build only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainBenchmarkCamera.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/BenchmarkIsolation.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
const float kDistance = 60.0f;

struct DetailBenchScene
{
    BenchmarkIsolation::Scope isolation;
    TerrainData* data = nullptr;
    DetailRenderer* renderer = nullptr;
    Camera* camera = nullptr;
    Transform* eye = nullptr;
    Texture2D* texture = nullptr;
    int frame = 0;

    template<class T>
    static T* Produce(int classID)
    {
        return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    }

    DetailBenchScene()
    {
        StartEngineClassesOnce();
        isolation.Begin();
        data = Produce<TerrainData>(kTerrainDataClassID);
        data->GetHeightmap().SetResolution(129);
        data->GetHeightmap().SetSize(Vector3f(1024, 50, 1024));
        texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        texture->InitTexture(16, 16, kTexFormatRGBA32, 0);
        DetailDatabase& db = data->GetDetailDatabase();
        std::vector<DetailPrototype> prototypes(1);
        prototypes[0].prototypeTexture = texture;
        prototypes[0].renderMode = kDetailRenderWaving;
        db.SetDetailPrototypes(prototypes);
        // 128 x 128 patches of 8 x 8 cells, a metre each; three objects a cell.
        db.SetDetailResolution(1024, 8);
        std::vector<int> counts(1024 * 1024, 3);
        db.SetLayer(0, 0, 1024, 1024, 0, counts.data());

        camera = MakeTerrainBenchmarkCamera(eye);
        // No detail shaders are registered here; the renderer says so once and draws the mesh
        // modes without a material, which costs the same to queue.
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        renderer = new DetailRenderer(PPtr<TerrainData>(data), Vector3f(0, 0, 0), -1);
        SetLogEntryHandler(nullptr);
    }

    // Walks across the terrain at a metre a frame, looking ahead.
    void MoveCamera()
    {
        eye->SetPosition(Vector3f(100.0f + (float)(frame++ % 800), 2.0f, 300.0f));
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
    }
};

void DetailPass1024_Cached(benchmark::State& state)
{
    DetailBenchScene scene;
    size_t queued = 0;
    for (auto _ : state)
    {
        scene.MoveCamera();
        scene.renderer->Render(scene.camera, kDistance, 0, 1.0f);
        queued = scene.camera->GetIntermediateRenderers().GetRendererCount();
        scene.camera->GetIntermediateRenderers().Clear();
    }
    state.counters["patches"] = (double)queued;
}
benchmark::internal::Benchmark* const kDetailPass1024_CachedRegistration = BenchmarkIsolation::RegisterInChildProcess("DetailPass1024_Cached", &DetailPass1024_Cached)->Unit(benchmark::kMillisecond);

// Every patch the renderer would visit, its mesh built and thrown away each frame.
void DetailPass1024_RegenerateBaseline(benchmark::State& state)
{
    DetailBenchScene scene;
    DetailDatabase& db = scene.data->GetDetailDatabase();
    const Vector3f size = scene.data->GetHeightmap().GetSize();
    size_t built = 0;
    for (auto _ : state)
    {
        scene.MoveCamera();
        const DetailRenderer::PatchRange range = DetailRenderer::ComputePatchRange(scene.eye->GetPosition(), size, db.GetPatchCount(), kDistance);
        built = 0;
        for (int z = range.zBegin; z <= range.zEnd; ++z)
            for (int x = range.xBegin; x <= range.xEnd; ++x)
                if (Mesh* mesh = db.BuildMesh(x, z, size, kDetailRenderWaving, 1.0f))
                {
                    ++built;
                    DestroySingleObject(mesh);
                }
    }
    state.counters["patches"] = (double)built;
}
benchmark::internal::Benchmark* const kDetailPass1024_RegenerateBaselineRegistration = BenchmarkIsolation::RegisterInChildProcess("DetailPass1024_RegenerateBaseline", &DetailPass1024_RegenerateBaseline)->Unit(benchmark::kMillisecond);
} // namespace
