// What the render thread saves the main thread: one frame of 2,000 draws (a world matrix, a
// state change per material, a buffer draw) issued on the direct OpenGL device and through the
// threaded client, in the same run on the same context. The CPU column is the main thread's own
// time per frame; the real time also holds its waits for the render thread's previous present.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{

const int kBenchDrawCount = 2000;
const int kBenchMaterialCount = 8;

struct BenchVertex
{
    float x, y, z;
    uint8_t rgba[4];
};

double MainThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The device made for one benchmark and installed as the global device while it runs; the
// device in place before comes back afterwards.
class BenchFrameScene
{
public:
    explicit BenchFrameScene(unsigned int flags)
        : m_PreviousDevice(IsGfxDevice() ? &GetGfxDevice() : nullptr)
        , m_PreviousMode(GetGfxThreadingMode())
    {
        m_Device = CreateClientGfxDevice(kGfxRendererOpenGL, flags, 0, nullptr);
        if (m_Device == nullptr)
            return;
        SetGfxDevice(m_Device);
        GfxDevice& device = *m_Device;
        for (int m = 0; m < kBenchMaterialCount; ++m)
        {
            GfxBlendState blend;
            memset(&blend, 0, sizeof(blend));
            blend.srcBlend = (uint8_t)(m % 2 == 0 ? 1 : 5);
            blend.dstBlend = (uint8_t)(m % 2 == 0 ? 0 : 10);
            blend.srcBlendAlpha = 1;
            blend.renderTargetWriteMask = 15;
            m_Blends[m] = device.CreateBlendState(blend);
        }
        GfxDepthState depth;
        memset(&depth, 0, sizeof(depth));
        m_Depth = device.CreateDepthState(depth);
        GfxRasterState raster;
        memset(&raster, 0, sizeof(raster));
        m_Raster = device.CreateRasterState(raster);

        m_Vertices = { { -0.02f, -0.02f, 0.0f, { 255, 0, 0, 255 } }, { 0.02f, -0.02f, 0.0f, { 0, 255, 0, 255 } },
            { 0.02f, 0.02f, 0.0f, { 0, 0, 255, 255 } }, { -0.02f, 0.02f, 0.0f, { 255, 255, 255, 128 } } };
        VertexBufferData data;
        memset(&data, 0, sizeof(data));
        data.channels[kShaderChannelVertex] = { 0, 0, kChannelFormatFloat, 3 };
        data.channels[kShaderChannelColor] = { 0, 12, kChannelFormatColor, 1 };
        data.streams[0] = { (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 0, (uint8_t)sizeof(BenchVertex) };
        data.buffer = reinterpret_cast<uint8_t*>(m_Vertices.data());
        data.bufferSize = (uint32_t)(m_Vertices.size() * sizeof(BenchVertex));
        data.vertexCount = (uint32_t)m_Vertices.size();
        const uint16_t quad[6] = { 0, 1, 2, 0, 2, 3 };
        m_Buffer = device.CreateVBO();
        m_Buffer->UpdateVertexData(data);
        m_Buffer->UpdateIndexData(IndexBufferData { quad, 6 });
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        for (int d = 0; d < kBenchDrawCount; ++d)
            m_Worlds[d].SetTranslate(Vector3f(-0.95f + 0.04f * (float)(d % 48), -0.95f + 0.045f * (float)(d / 48), 0.0f));
    }

    ~BenchFrameScene()
    {
        if (m_Device != nullptr)
        {
            m_Device->DeleteVBO(m_Buffer);
            m_Device->FinishRendering();
            SetGfxDevice(m_PreviousDevice);
            // The direct device and the client are both made under the device label.
            KORVA_DELETE(m_Device, kMemGfxDevice);
        }
        SetGfxThreadingMode(m_PreviousMode);
    }

    bool IsReady() const { return m_Device != nullptr; }
    GfxDevice& GetDevice() { return *m_Device; }

    void DrawFrame()
    {
        GfxDevice& device = *m_Device;
        device.BeginFrame();
        device.SetViewport(0, 0, 64, 64);
        Matrix4x4f ortho;
        ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetDepthState(m_Depth);
        device.SetRasterState(m_Raster);
        device.SetFFLighting(false, false, kColorMatDisabled);
        const float grey[4] = { 0.5f, 0.5f, 0.5f, 1.0f };
        device.Clear(7, grey, 1.0f, 0);
        const int drawsPerMaterial = kBenchDrawCount / kBenchMaterialCount;
        for (int d = 0; d < kBenchDrawCount; ++d)
        {
            if (d % drawsPerMaterial == 0)
                device.SetBlendState(m_Blends[d / drawsPerMaterial], 0.0f);
            device.SetWorldMatrix(m_Worlds[d].GetPtr());
            m_Buffer->DrawVBO(m_Channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        device.EndFrame();
        device.PresentFrame();
    }

private:
    GfxDevice* m_PreviousDevice;
    GfxThreadingMode m_PreviousMode;
    GfxDevice* m_Device = nullptr;
    const DeviceBlendState* m_Blends[kBenchMaterialCount] = {};
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    std::vector<BenchVertex> m_Vertices;
    VBO* m_Buffer = nullptr;
    ChannelAssigns m_Channels;
    Matrix4x4f m_Worlds[kBenchDrawCount];
};

void RunFrames(benchmark::State& state, unsigned int flags)
{
    BenchFrameScene scene(flags);
    if (!scene.IsReady())
    {
        state.SkipWithError("no OpenGL device");
        return;
    }
    // One frame before timing: buffers and programs are made on the first draw.
    scene.DrawFrame();
    scene.GetDevice().FinishRendering();
    const double cpuStart = MainThreadSeconds();
    for (auto _ : state)
        scene.DrawFrame();
    const double cpuSeconds = MainThreadSeconds() - cpuStart;
    scene.GetDevice().FinishRendering();
    state.counters["mainThreadMsPerFrame"] = cpuSeconds * 1000.0 / (double)state.iterations();
    state.SetItemsProcessed(state.iterations() * kBenchDrawCount);
}

void Frame2000Draws_DirectDevice(benchmark::State& state)
{
    RunFrames(state, kGfxCreateNoClient);
}
BENCHMARK(Frame2000Draws_DirectDevice)->Unit(benchmark::kMillisecond);

void Frame2000Draws_ThreadedClient(benchmark::State& state)
{
    RunFrames(state, kGfxCreateThreaded);
}
BENCHMARK(Frame2000Draws_ThreadedClient)->Unit(benchmark::kMillisecond);
}
