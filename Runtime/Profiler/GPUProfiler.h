// GPU samples: each marks a point of the frame's rendering with a timer query; its result, read
// one or two frames later, is the GPU time of the work issued since the sample before it.
#pragma once

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Profiler/ProfilerFrameData.h"

// The kind of rendering under way, read at each GPU sample: 0 other, 1 opaque, 2 transparent,
// 3 shadows and depth, 4 deferred pre-pass, 5 deferred lighting, 6 post-processing.
extern int g_CurrentGPUSection;

void gpu_time_sample();

namespace GPUProfiler
{
void GPUTimeSample();
void BeginFrame();
void EndFrame();
// Reads the results that are there (all of them when waiting); false without timer queries.
bool CollectGPUTime(dynamic_array<ProfilerData::GPUTime>& samples, bool wait);
// Waits for every result; the frame's GPU time in microseconds, the first sample counted as 0
// and results that never came left out.
int ComputeGPUTime(dynamic_array<ProfilerData::GPUTime>& samples);
// Gives every query the samples still hold back to the pool.
void ClearTimerQueries(dynamic_array<ProfilerData::GPUTime>& samples);
}
