// GPU samples on the main thread's recorder, the pool of timer queries they measure with, and
// the reading of their results into the frame data.
#include "Runtime/Profiler/GPUProfiler.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/Profiler.h"

// Turns points in the frame's rendering into GPU durations. A sample pairs a pooled query with the
// current section on the calling thread's recorder, and CollectGPUTime reads the result frames
// later. The sample holds its query until the result is read or given up; then the query returns
// to the pool and the pointer becomes null, which marks the sample as finished. Samples belong
// between BeginFrame and EndFrame, which open and close the device's queries.
int g_CurrentGPUSection = 0;

namespace
{
ProfilerInformation gBeginQueriesProf("GPUProfiler.BeginQueries", kProfilerOverhead);
ProfilerInformation gEndQueriesProf("GPUProfiler.EndQueries", kProfilerOverhead);

const uint64_t kNoResult = ~0ull;
}

void gpu_time_sample()
{
    GPUProfiler::GPUTimeSample();
}

void GPUProfiler::GPUTimeSample()
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    if (recorder == nullptr || !recorder->GetIsActive() || !gGraphicsCaps.hasTimerQuery || gGraphicsCaps.buggyTimerQuery)
        return;
    GfxTimerQuery* query = ProfilerFrameData::AllocTimerQuery();
    if (query == nullptr)
        return;
    query->Measure();
    recorder->AddGPUTimeSample(query, g_CurrentGPUSection);
}

void GPUProfiler::BeginFrame()
{
    if (!IsGfxDevice())
        return;
    PROFILER_BEGIN(gBeginQueriesProf, nullptr);
    GetGfxDevice().BeginTimerQueries();
    PROFILER_END;
}

void GPUProfiler::EndFrame()
{
    if (!IsGfxDevice())
        return;
    // The closing sample covers the work since the last one, so it has to be measured before the
    // device ends its queries.
    gpu_time_sample();
    PROFILER_BEGIN(gEndQueriesProf, nullptr);
    GetGfxDevice().EndTimerQueries();
    PROFILER_END;
}

bool GPUProfiler::CollectGPUTime(dynamic_array<ProfilerData::GPUTime>& samples, bool wait)
{
    if (!gGraphicsCaps.hasTimerQuery)
        return false;
    for (ProfilerData::GPUTime& sample : samples)
    {
        if (sample.timerQuery == nullptr)
            continue;
        const uint64_t elapsed = sample.timerQuery->GetElapsed(wait ? 3 : 1);
        if (elapsed == kNoResult)
        {
            sample.gpuTimeInMicroSec = -1;
            // After the wait the result is not coming; the query is measured again.
            if (!wait)
                continue;
        }
        else
        {
            // Nanoseconds to whole microseconds, rounded down: 4500 gives 4.
            sample.gpuTimeInMicroSec = (int32_t)(elapsed / 1000);
        }
        ProfilerFrameData::ReleaseTimerQuery(sample.timerQuery);
        sample.timerQuery = nullptr;
    }
    return true;
}

int GPUProfiler::ComputeGPUTime(dynamic_array<ProfilerData::GPUTime>& samples)
{
    // Samples finished by an earlier poll keep their value; only the others are waited for. The
    // empty check guards the access to the first sample.
    if (!CollectGPUTime(samples, true) || samples.empty())
        return 0;
    // The first sample measures the stretch before the frame's first point: not this frame's.
    samples[0].gpuTimeInMicroSec = 0;
    // Missing results hold -1 and are skipped: 5000, 3000, none and 1000 ns add up to 0 + 3 + 1 =
    // 4.
    int total = 0;
    for (const ProfilerData::GPUTime& sample : samples)
        if (sample.gpuTimeInMicroSec > 0)
            total += sample.gpuTimeInMicroSec;
    return total;
}

void GPUProfiler::ClearTimerQueries(dynamic_array<ProfilerData::GPUTime>& samples)
{
    for (ProfilerData::GPUTime& sample : samples)
    {
        if (sample.timerQuery == nullptr)
            continue;
        ProfilerFrameData::ReleaseTimerQuery(sample.timerQuery);
        sample.timerQuery = nullptr;
    }
}
