// Frame time of a 2049 x 2049 terrain drawn through the level-of-detail renderer (pixel error 5,
// a camera flying over it, the patches' buffers filled as they change) against the same grid at
// full resolution drawn as one mesh with plain GL on the same context, glFinish included.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainBenchmarkCamera.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// Two benchmarks share one scene, built at its first use: a heightmap filled from a formula, a
// level-of-detail renderer over it, and plain GL buffers holding the same samples. Each iteration
// moves the camera one degree, sets the view, draws and waits for the GPU. One side runs the
// renderer's three steps in order and draws the patches they queue on the camera; the other issues
// a single indexed draw. Both check the scene's ready flag before they touch GL.
const int kResolution = 2049;
const float kCell = 1.0f;

const char kVertexProgram[] = "#version 120\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
const char kFragmentProgram[] = "#version 120\nvoid main() { gl_FragColor = vec4(0.5, 0.7, 0.3, 1.0); }\n";

float Hills(int x, int z)
{
    // The waves add at most 0.3 and 0.1 either way, so heights stay within 0.1 to 0.9. With the
    // height scale of 200 that is 20 to 180 units, below the camera's 260.
    return 0.5f + 0.3f * std::sin((float)x * 0.011f) * std::cos((float)z * 0.007f) + 0.1f * std::sin((float)(x + 2 * z) * 0.05f);
}

struct TerrainBenchScene
{
    // Stays false when the device does not start or the program is 0. After a failed device start
    // the pointers below are still null, so callers must test this first.
    bool ready = false;
    TerrainData* data = nullptr;
    TerrainRenderer* renderer = nullptr;
    Camera* camera = nullptr;
    Transform* eye = nullptr;
    GLuint program = 0;
    GLuint gridVertices = 0, gridIndices = 0;
    GLsizei gridIndexCount = 0;
    int frame = 0;

    template<class T>
    static T* Produce(int classID)
    {
        // The cast is unchecked: classID must be the ID of T.
        return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    }

    TerrainBenchScene()
    {
        StartEngineClassesOnce();
        if (!BenchmarkGL::StartDevice())
            return;
        program = BenchmarkGL::MakeProgram(kVertexProgram, kFragmentProgram);
        data = Produce<TerrainData>(kTerrainDataClassID);
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(kResolution);
        map.SetScale(Vector3f(kCell, 200.0f, kCell));
        std::vector<float> heights((size_t)kResolution * kResolution);
        for (int z = 0; z < kResolution; ++z)
            for (int x = 0; x < kResolution; ++x)
                heights[(size_t)z * kResolution + x] = Hills(x, z);
        // The last argument is false so that the patch errors are not left pending. Pending errors
        // are infinite, which would split those patches at any distance and refill their buffers
        // every frame.
        map.SetHeights(0, 0, kResolution, kResolution, heights.data(), false);

        // The level of detail is chosen for a 1024 x 768 view; both sides draw into the shared 64 x 64 one.
        camera = MakeTerrainBenchmarkCamera(eye);
        camera->SetFar(5000.0f);
        // Placed at the origin, so the patches cover the same ground as the baseline grid, which
        // starts at 0, 0.
        renderer = new TerrainRenderer(PPtr<TerrainData>(data), Vector3f(0.0f, 0.0f, 0.0f), -1);

        // The baseline: every sample, two triangles a cell, one draw.
        std::vector<float> positions;
        positions.reserve((size_t)kResolution * kResolution * 3);
        for (int z = 0; z < kResolution; ++z)
        {
            for (int x = 0; x < kResolution; ++x)
            {
                positions.push_back((float)x * kCell);
                // Read back from the heightmap rather than from Hills, so the baseline has the
                // heights the map really holds.
                positions.push_back(map.GetHeight(x, z));
                positions.push_back((float)z * kCell);
            }
        }
        std::vector<uint32_t> indices;
        indices.reserve((size_t)(kResolution - 1) * (kResolution - 1) * 6);
        for (int z = 0; z + 1 < kResolution; ++z)
        {
            for (int x = 0; x + 1 < kResolution; ++x)
            {
                // 2049 x 2049 is 4,198,401 vertices, far beyond 16-bit indices, hence uint32_t
                // here and GL_UNSIGNED_INT in the draw.
                const uint32_t i = (uint32_t)(z * kResolution + x);
                // For cell 0 this gives triangles 0, 2049, 1 and 1, 2049, 2050: they share the
                // diagonal and wind the same way.
                for (uint32_t index : { i, i + kResolution, i + 1, i + 1, i + kResolution, i + kResolution + 1 })
                    indices.push_back(index);
            }
        }
        glGenBuffers(1, &gridVertices);
        glBindBuffer(GL_ARRAY_BUFFER, gridVertices);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(positions.size() * sizeof(float)), positions.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &gridIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gridIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gridIndexCount = (GLsizei)indices.size();
        ready = program != 0;
    }

    // Flies in a circle over the terrain, 60 units up, looking ahead and down.
    void MoveCamera()
    {
        // The counter lives in the scene, so a repeated run in the same process continues along
        // the circle. The centre is 1024 and the radius 600, so x and z stay within 424 to 1624,
        // over the terrain.
        const float angle = (float)(frame++ % 360) * 3.14159265f / 180.0f;
        const float middle = (float)(kResolution - 1) * kCell * 0.5f;
        eye->SetPosition(Vector3f(middle + 600.0f * std::cos(angle), 260.0f, middle + 600.0f * std::sin(angle)));
    }

    // The same view for both: the camera's projection and view.
    void SetCameraView(GfxDevice& device)
    {
        device.SetProjectionMatrix(camera->GetProjectionMatrix());
        device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    }
};

TerrainBenchScene& GetTerrainBenchScene()
{
    // Built once, on the first call and before the timed loop, so setup is not measured.
    static TerrainBenchScene scene;
    return scene;
}

void TerrainFrame2049_LevelOfDetail(benchmark::State& state)
{
    TerrainBenchScene& scene = GetTerrainBenchScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GfxDevice& device = BenchmarkGL::UseView();
    ChannelAssigns channels;
    size_t patches = 0;
    for (auto _ : state)
    {
        scene.MoveCamera();
        scene.SetCameraView(device);
        glUseProgram(scene.program);
        // Maximum LOD 0 allows the finest patches; base-map distance 0 draws every patch with the
        // base map.
        scene.renderer->RenderStep1(scene.camera, 0, 5.0f, 0.0f);
        scene.renderer->RenderStep2();
        scene.renderer->RenderStep3(scene.camera, 0, false, nullptr);
        IntermediateRenderers& queued = scene.camera->GetIntermediateRenderers();
        patches = queued.GetRendererCount();
        // The cast relies on this camera's list holding only what step 3 queued.
        for (size_t i = 0; i < patches; ++i)
            static_cast<QuadTreeNodeRenderer*>(queued.GetSceneNodes()[i].renderer)->Render(0, channels);
        // Without this, the next frame would draw and count the old patches again.
        queued.Clear();
        // GL may return before the drawing is done; waiting here keeps that work inside the
        // measured iteration.
        glFinish();
    }
    // The count from the last frame, not an average over the run.
    state.counters["patches"] = (double)patches;
    glUseProgram(0);
    device.InvalidateState();
}
benchmark::internal::Benchmark* const kTerrainFrame2049_LevelOfDetailRegistration = BenchmarkIsolation::RegisterInChildProcess("TerrainFrame2049_LevelOfDetail", &TerrainFrame2049_LevelOfDetail)->Unit(benchmark::kMillisecond);

void TerrainFrame2049_FullGridBaseline(benchmark::State& state)
{
    TerrainBenchScene& scene = GetTerrainBenchScene();
    if (!scene.ready)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GfxDevice& device = BenchmarkGL::UseView();
    for (auto _ : state)
    {
        scene.MoveCamera();
        scene.SetCameraView(device);
        glUseProgram(scene.program);
        glBindBuffer(GL_ARRAY_BUFFER, scene.gridVertices);
        glEnableClientState(GL_VERTEX_ARRAY);
        // With a buffer bound, the null pointer means offset 0 into it, so the bind must come
        // first. Stride 0 means tightly packed positions.
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene.gridIndices);
        glDrawElements(GL_TRIANGLES, scene.gridIndexCount, GL_UNSIGNED_INT, nullptr);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glFinish();
    }
    glUseProgram(0);
    device.InvalidateState();
}
benchmark::internal::Benchmark* const kTerrainFrame2049_FullGridBaselineRegistration = BenchmarkIsolation::RegisterInChildProcess("TerrainFrame2049_FullGridBaseline", &TerrainFrame2049_FullGridBaseline)->Unit(benchmark::kMillisecond);
}
