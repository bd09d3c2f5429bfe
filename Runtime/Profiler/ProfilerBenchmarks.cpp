// Cost of one begin/end sample pair with the profiler recording and with no profiler, against
// the one clock read that the pair makes at each end.
#include "Runtime/Profiler/Profiler.h"

#include "Runtime/Profiler/KorvaProfiler.h"

#include <benchmark/benchmark.h>

#include <time.h>

namespace
{
ProfilerInformation gBenchmarkSample("Benchmark.Sample", kProfilerOther);

void BM_ProfilerSamplePairOff(benchmark::State& state)
{
    for (auto _ : state)
    {
        profiler_begin(&gBenchmarkSample, nullptr);
        profiler_end();
    }
}
BENCHMARK(BM_ProfilerSamplePairOff);

void BM_ProfilerSamplePairOn(benchmark::State& state)
{
    KorvaProfiler::Initialize();
    KorvaProfiler::Get()->SetEnabled(true);
    KorvaProfiler::StartNewFrame(kProfilerGame);
    int samplesInFrame = 0;
    for (auto _ : state)
    {
        profiler_begin(&gBenchmarkSample, nullptr);
        profiler_end();
        // Frames end well before the sample capacity, as the player's frames do.
        if (++samplesInFrame == 100000)
        {
            state.PauseTiming();
            KorvaProfiler::RecordPreviousFrame(kProfilerGame);
            KorvaProfiler::StartNewFrame(kProfilerGame);
            samplesInFrame = 0;
            state.ResumeTiming();
        }
    }
    KorvaProfiler::RecordPreviousFrame(kProfilerGame);
    KorvaProfiler::Cleanup();
}
BENCHMARK(BM_ProfilerSamplePairOn);

void BM_ClockGettimeBaseline(benchmark::State& state)
{
    timespec now;
    for (auto _ : state)
    {
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_ClockGettimeBaseline);
}
