// Frame pacing against the real clock: how far 600 frame starts stray from the target-rate grid
// and how much processor time the waiting costs, for the time manager's sleep-then-spin Sync and
// for a baseline that only sleeps for the rest of each period.
#include "Runtime/Misc/TimeManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "Runtime/Threads/Thread.h"

namespace
{
const int kFrames = 600;

double CpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Runs the frames with the pacing function and reports the frame starts' distance from the grid
// (re-anchored wherever a frame came late, as the pacing does) and the processor share.
template<class Pace>
void RunFrames(benchmark::State& state, double period, Pace pace)
{
    double meanError = 0.0;
    double maximumError = 0.0;
    double cpuShare = 0.0;
    for (auto _ : state)
    {
        pace();
        double anchor = GetTimeSinceStartup();
        int sinceAnchor = 0;
        double errorSum = 0.0;
        maximumError = 0.0;
        const double wallStart = anchor;
        const double cpuStart = CpuSeconds();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            pace();
            const double start = GetTimeSinceStartup();
            ++sinceAnchor;
            double error = std::fabs(start - (anchor + period * sinceAnchor));
            if (error > period)
            {
                anchor = start;
                sinceAnchor = 0;
                error = 0.0;
            }
            errorSum += error;
            maximumError = std::max(maximumError, error);
        }
        cpuShare = (CpuSeconds() - cpuStart) / (GetTimeSinceStartup() - wallStart);
        meanError = errorSum / kFrames;
    }
    state.counters["meanGridErrorUs"] = meanError * 1e6;
    state.counters["maxGridErrorUs"] = maximumError * 1e6;
    state.counters["cpuWhileWaiting"] = cpuShare;
}

void BM_FramePacing_TimeManagerSync(benchmark::State& state)
{
    const float rate = (float)state.range(0);
    TimeManager time(kMemBaseObject, kCreateOnMainThread);
    RunFrames(state, 1.0 / rate - 0.0001, [&]() { time.Sync(rate); });
}

void BM_FramePacing_SleepOnlyBaseline(benchmark::State& state)
{
    const double period = 1.0 / (double)state.range(0) - 0.0001;
    double last = GetTimeSinceStartup();
    RunFrames(state, period, [&]() {
        const double elapsed = GetTimeSinceStartup() - last;
        if (elapsed < period)
            Thread::Sleep(period - elapsed);
        last = GetTimeSinceStartup();
    });
}
}

// 1000 frames a second keeps one run of 600 frames to 0.6 s.
BENCHMARK(BM_FramePacing_TimeManagerSync)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePacing_SleepOnlyBaseline)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
