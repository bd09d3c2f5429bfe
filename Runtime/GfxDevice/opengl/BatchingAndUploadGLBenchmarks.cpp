// Dynamic batching of 500 small meshes per frame against the same meshes drawn one by one with
// their own world matrices, and a 256 x 256 RGBA32 texture upload through the device against a
// plain glTexImage2D of the same bytes; all on the same context in the same run, glFinish
// included. The chunk buffer is the benchmark's own: client arrays and one glDrawElements.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchTransforms.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/OpenGLIncludes.h"
#include "Runtime/GfxDevice/opengl/VertexChannelsGL.h"
#include "Tests/Framework/BenchmarkGLView.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

namespace
{
// 500 quads of 4 vertices make 2000 vertices, well within the reach of 16-bit indices, so one
// chunk can hold them all.
const int kBatchMeshCount = 500;
const unsigned int kBenchPositionColor = (1 << kShaderChannelVertex) | (1 << kShaderChannelColor);

// Draws interleaved 16-byte vertices, with the position in bytes 0 to 11 and the colour in bytes
// 12 to 15. Both benchmark paths end here, so they differ in the number of draws and in where the
// transform happens, not in how vertices reach GL.
void DrawPositionColorElements(const uint8_t* vertices, const uint16_t* indices, int indexCount)
{
    ClearActiveChannelsGL();
    SetChannelDataGL(kShaderChannelVertex, kVertexCompVertex, vertices, 16);
    SetChannelDataGL(kShaderChannelColor, kVertexCompColor, vertices + 12, 16);
    ActivateChannelsGL();
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
}

// Backs the device's batching with plain vectors. A chunk goes through GetChunk, ReleaseChunk and
// DrawChunk in that order. The pointers handed out hold until the next GetChunk, which may
// reallocate.
class ClientArrayDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(unsigned int channelMask, unsigned int maxVertices, unsigned int maxIndices, RenderMode, void** outVertices, void** outIndices) override
    {
        // The 16-byte stride is fixed in this class, so any other channel layout is refused rather
        // than misread.
        if (channelMask != kBenchPositionColor)
            return false;
        // From the second frame on the sizes are the same, so resize neither allocates nor clears,
        // and the timing isn't loaded with memory work.
        vertices.resize((size_t)maxVertices * 16);
        indices.resize(maxIndices);
        *outVertices = vertices.data();
        *outIndices = indices.data();
        return true;
    }
    // The chunk was sized for the maximum; only the indices really written are drawn. The vertex
    // count isn't needed, as the indices reach just the vertices in use.
    void ReleaseChunk(unsigned int, unsigned int actualIndices) override { indexCount = (int)actualIndices; }
    void DrawChunk(const ChannelAssigns&) override { DrawPositionColorElements(vertices.data(), indices.data(), indexCount); }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int indexCount = 0;
};

// Replaces only the source of chunks, so the batching code under test is still the one of
// GfxDeviceGL.
class BenchBatchingDeviceGL : public GfxDeviceGL
{
public:
    DynamicVBO& GetDynamicVBO() override { return chunk; }
    ClientArrayDynamicVBO chunk;
};

// Holds the mesh, its 500 matrices and the device. data and indexData point into the scene's own
// arrays, so a copied or moved scene would still refer to the old one; it is handed around by
// reference.
struct BatchBenchScene
{
    BenchBatchingDeviceGL* device = nullptr;
    uint8_t vertices[4 * 16];
    const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    VertexBufferData data;
    IndexBufferData indexData;
    std::vector<Matrix4x4f> matrices;
    ChannelAssigns channels;

    BatchBenchScene()
    {
        // The other device benchmarks may have made the context and device already.
        g_ForcedGfxThreadingMode = kGfxThreadingModeDirect;
        // Without a context the constructor stops here with device still null, which each
        // benchmark tests before it uses anything else.
        if (!BenchmarkGL::StartDevice())
            return;
        device = KORVA_NEW(BenchBatchingDeviceGL, kMemGfxDevice)();
        device->SetViewport(0, 0, 64, 64);
        Matrix4x4f projection;
        projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f::identity.GetPtr());
        const float corners[4][3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
        for (int i = 0; i < 4; ++i)
        {
            memcpy(vertices + i * 16, corners[i], 12);
            const uint8_t color[4] = { 255, (uint8_t)(i * 60), 0, 255 };
            memcpy(vertices + i * 16 + 12, color, 4);
        }
        // Clears every channel and stream first, so those not set below count as absent.
        memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.channels[kShaderChannelColor] = { 0, 12, kChannelFormatColor, 4 };
        data.streams[0].channelMask = kBenchPositionColor;
        data.streams[0].stride = 16;
        data.buffer = vertices;
        data.bufferSize = sizeof(vertices);
        data.vertexCount = 4;
        indexData.indices = indices;
        indexData.count = 6;
        for (int i = 0; i < kBatchMeshCount; ++i)
        {
            Matrix4x4f matrix = Matrix4x4f::identity;
            matrix.Get(0, 0) = matrix.Get(1, 1) = 0.05f;
            // 25 quads per row, 20 rows. The last one, i = 499, is in column 24 and row 19, at x =
            // 0.92 and y = 0.9. With a side of 0.05 it still ends inside the -1 to 1 view, and the
            // steps of 0.08 and 0.1 keep neighbours from overlapping.
            matrix.Get(0, 3) = -1.0f + 0.08f * (i % 25);
            matrix.Get(1, 3) = -1.0f + 0.1f * (i / 25);
            matrices.push_back(matrix);
        }
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }

    // Reserves room for the whole frame, 2000 vertices and 3000 indices, then adds each mesh with
    // its own matrix. The Begin and End calls must enclose all the meshes.
    void DrawBatched()
    {
        device->BeginDynamicBatching(channels, kBenchPositionColor, kBatchMeshCount * 4, kBatchMeshCount * 6, kPrimitiveTriangles);
        for (const Matrix4x4f& matrix : matrices)
            device->DynamicBatchMesh(matrix, data, 0, 4, indexData, 0, 6);
        device->EndDynamicBatching((TransformType)0);
    }

    // The baseline: a matrix change and a draw call per mesh, 500 of each per frame.
    void DrawOneByOne()
    {
        for (const Matrix4x4f& matrix : matrices)
        {
            device->SetWorldMatrix(matrix.GetPtr());
            DrawPositionColorElements(vertices, indices, 6);
        }
    }
};

BatchBenchScene& GetBatchBenchScene()
{
    // Built on the first call and kept for the whole process, so setup stays out of the timed
    // loops.
    static BatchBenchScene scene;
    BenchmarkGL::StartDevice();
    return scene;
}

template<typename Draw>
void RunBatchBench(benchmark::State& state, Draw draw)
{
    BatchBenchScene& scene = GetBatchBenchScene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // Other code using the same context may have changed GL since this device last drew, so its
    // record of the state is dropped before timing starts.
    scene.device->InvalidateState();
    for (auto _ : state)
    {
        draw(scene);
        // GL only queues commands; waiting for them makes each iteration include the work of the
        // driver and GPU.
        glFinish();
    }
    // Counts meshes, not frames, so the reported rate is per mesh for both variants.
    state.SetItemsProcessed(state.iterations() * kBatchMeshCount);
    // The benchmarks' shared device must not trust a shadow of state this device changed.
    GetGfxDevice().InvalidateState();
}

void DynamicBatching500Meshes_Batched(benchmark::State& state)
{
    RunBatchBench(state, [](BatchBenchScene& scene) { scene.DrawBatched(); });
}
// Initialised at program start, which is what registers the benchmark; the pointer itself isn't
// read again here.
benchmark::internal::Benchmark* const kDynamicBatching500Meshes_BatchedRegistration = BenchmarkIsolation::RegisterInChildProcess("DynamicBatching500Meshes_Batched", &DynamicBatching500Meshes_Batched);

void DynamicBatching500Meshes_OneByOne(benchmark::State& state)
{
    RunBatchBench(state, [](BatchBenchScene& scene) { scene.DrawOneByOne(); });
}
benchmark::internal::Benchmark* const kDynamicBatching500Meshes_OneByOneRegistration = BenchmarkIsolation::RegisterInChildProcess("DynamicBatching500Meshes_OneByOne", &DynamicBatching500Meshes_OneByOne);

const int kUploadSize = 256;

// Uploads 256 x 256 x 4 = 262144 bytes per iteration into the same texture, so creating and
// deleting the texture isn't timed.
void TextureUploadRGBA32_GfxDeviceGL(benchmark::State& state)
{
    BatchBenchScene& scene = GetBatchBenchScene();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<uint8_t> pixels(kUploadSize * kUploadSize * 4, 0x5A);
    const TextureID texture = scene.device->CreateTextureID();
    for (auto _ : state)
    {
        scene.device->UploadTexture2D(texture, kTexDim2D, pixels.data(), (int)pixels.size(), kUploadSize, kUploadSize, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)pixels.size());
    scene.device->DeleteTexture(texture);
    GetGfxDevice().InvalidateState();
}
benchmark::internal::Benchmark* const kTextureUploadRGBA32_GfxDeviceGLRegistration = BenchmarkIsolation::RegisterInChildProcess("TextureUploadRGBA32_GfxDeviceGL", &TextureUploadRGBA32_GfxDeviceGL);

void TextureUploadRGBA32_PlainGL(benchmark::State& state)
{
    // The device isn't used for the upload. The scene is fetched because building it starts the
    // context that the GL calls below need.
    if (GetBatchBenchScene().device == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<uint8_t> pixels(kUploadSize * kUploadSize * 4, 0x5A);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of 1024 bytes are laid out the same under every alignment GL allows; setting it just
    // gives the run a known state.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kUploadSize, kUploadSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)pixels.size());
    glDeleteTextures(1, &texture);
    // The calls above changed the texture binding and unpack alignment behind the shared device's
    // back, so it has to forget what it recorded.
    GetGfxDevice().InvalidateState();
}
benchmark::internal::Benchmark* const kTextureUploadRGBA32_PlainGLRegistration = BenchmarkIsolation::RegisterInChildProcess("TextureUploadRGBA32_PlainGL", &TextureUploadRGBA32_PlainGL);
}
