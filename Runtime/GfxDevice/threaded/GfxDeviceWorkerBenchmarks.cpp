// Commands and bytes per second through the graphics command stream from the benchmark's
// thread to a worker on its own thread, against one memcpy of the same bytes: small state
// commands, and texture uploads inline in the ring and streamed through it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Tests/Framework/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandTestWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The ring size decides how an upload travels: half of 8 MiB is 4 MiB, so the 256 KiB upload goes
// inline and the 6 MiB one is streamed. Changing it can move both sizes onto one path.
const ThreadedStreamBuffer::size_type kBenchRingSize = 8 * 1024 * 1024;
// Must stay a multiple of 4: the writer emits four commands per step, and the benchmark waits for
// exactly this number.
const int kCommandsPerIteration = 4096;

// Executes the benchmark's commands without recording them; counts them so that the writer can
// wait for the worker to catch up.
class CountingDevice : public RecordingGfxDevice
{
public:
    // The overrides add one argument to m_Sink so the payload is really read, then count the
    // command.
    void SetWorldMatrix(const float matrix[16]) override { m_Sink += matrix[15]; Count(); }
    void SetColor(const float* color) override { m_Sink += color[3]; Count(); }
    void SetTexture(ShaderType, int unit, int, TextureID, TextureDimension, float) override { m_Sink += (float)unit; Count(); }
    void SetViewport(int x, int, int, int) override { m_Sink += (float)x; Count(); }
    void UploadTexture2D(TextureID, TextureDimension, uint8_t* data, int size, int, int, unsigned int, int, unsigned int, int, TextureUsageMode, TextureColorSpace) override
    {
        // Reads the first and last byte, so size must be at least 1.
        m_Sink += (float)(data[0] + data[size - 1]);
        Count();
    }

    // Spins until the running total reaches count. The total is not reset between iterations, so
    // callers pass a cumulative number, no larger than what they have submitted, or the loop does
    // not end.
    void WaitFor(uint64_t count) const
    {
        while (m_Executed.load(std::memory_order_acquire) < count)
            ;
    }

private:
    // The release pairs with the acquire in WaitFor: a writer that sees the count also sees the
    // work done before it.
    void Count() { m_Executed.fetch_add(1, std::memory_order_release); }

    std::atomic<uint64_t> m_Executed { 0 };
    float m_Sink = 0.0f;
};

void* RunBenchWorker(void* worker)
{
    static_cast<GfxDeviceWorker*>(worker)->Run();
    return nullptr;
}

// Member order matters: writer and worker refer to stream, and the worker runs on device, so both
// are declared before it.
struct WorkerPipe
{
    WorkerPipe() : stream(ThreadedStreamBuffer::kModeThreaded, kBenchRingSize), writer(stream), worker(4, &stream)
    {
        // The device is set before the thread starts, because Run executes commands on it at once.
        worker.SetRealDevice(&device);
        renderThread.Run(RunBenchWorker, &worker);
    }
    // Quit must be submitted and the thread joined here, before the members it uses are destroyed.
    ~WorkerPipe()
    {
        writer.Command(kGfxCmd_Quit);
        writer.Submit();
        renderThread.WaitForExit(false);
    }

    ThreadedStreamBuffer stream;
    GfxCommandTestWriter writer;
    CountingDevice device;
    GfxDeviceWorker worker;
    Thread renderThread;
};

// One iteration's mix: a quarter each of matrices, colours, textures and viewports.
size_t WriteStateCommands(GfxCommandTestWriter& writer)
{
    GfxCmdMatrix matrix {};
    matrix.m[15] = 1.0f;
    for (int i = 0; i < kCommandsPerIteration; i += 4)
    {
        writer.Command(kGfxCmd_SetWorldMatrix);
        writer.Value(matrix);
        writer.Command(kGfxCmd_SetColor);
        writer.Value(GfxCmdFloat4 { { 1.0f, 1.0f, 1.0f, 1.0f } });
        writer.Command(kGfxCmd_SetTexture);
        writer.Value(GfxCmdSetTexture { 2, i & 7, i & 7, 12, 2, 0.0f });
        writer.Command(kGfxCmd_SetViewport);
        writer.Value(GfxCmdInt4 { { i, 0, 64, 64 } });
        // Submits every 16 steps, which is 64 commands; the Submit after the loop publishes the 60
        // left after i = 4032.
        if ((i & 63) == 0)
            writer.Submit();
    }
    writer.Submit();
    // Command ids and payloads together: 1024 steps of 136 bytes, 139264 in total. The memcpy
    // baseline repeats this sum and must change with it.
    return (size_t)(kCommandsPerIteration / 4) * (4 + 64 + 4 + 16 + 4 + 24 + 4 + 16);
}

void GfxCommandStream_StateCommands(benchmark::State& state)
{
    WorkerPipe pipe;
    uint64_t expected = 0;
    size_t bytes = 0;
    for (auto _ : state)
    {
        bytes = WriteStateCommands(pipe.writer);
        expected += kCommandsPerIteration;
        // Waiting inside the timed loop makes the rate cover execution as well as writing.
        pipe.device.WaitFor(expected);
    }
    state.SetItemsProcessed(state.iterations() * kCommandsPerIteration);
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}

void GfxCommandStream_StateCommandsMemcpyBaseline(benchmark::State& state)
{
    const size_t bytes = (size_t)(kCommandsPerIteration / 4) * (4 + 64 + 4 + 16 + 4 + 24 + 4 + 16);
    std::vector<uint8_t> source(bytes, 1), destination(bytes);
    for (auto _ : state)
    {
        memcpy(destination.data(), source.data(), bytes);
        // Keeps the optimizer from dropping a copy whose result is not used.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCommandsPerIteration);
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}

// Uploads of the given size: inline up to half the ring, streamed above.
void GfxCommandStream_TextureUpload(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    std::vector<uint8_t> data(size, 7);
    WorkerPipe pipe;
    uint64_t expected = 0;
    for (auto _ : state)
    {
        pipe.writer.Command(kGfxCmd_UploadTexture2D);
        // The third field is the byte count and must equal the length given to BufferData below.
        pipe.writer.Value(GfxCmdUploadTexture2D { 12, 2, (int32_t)size, 1, 1, 4, 1, 0, 0, 0, 0 });
        pipe.writer.BufferData(data.data(), size);
        pipe.writer.Submit();
        pipe.device.WaitFor(++expected);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
}

void GfxCommandStream_TextureUploadMemcpyBaseline(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    std::vector<uint8_t> source(size, 7), destination(size);
    for (auto _ : state)
    {
        memcpy(destination.data(), source.data(), size);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
}
}

// Rates use wall time, since part of the work happens on the worker's thread.
BENCHMARK(GfxCommandStream_StateCommands)->UseRealTime();
BENCHMARK(GfxCommandStream_StateCommandsMemcpyBaseline);
BENCHMARK(GfxCommandStream_TextureUpload)->Arg(256 << 10)->Arg(6 << 20)->UseRealTime();
BENCHMARK(GfxCommandStream_TextureUploadMemcpyBaseline)->Arg(256 << 10)->Arg(6 << 20);
