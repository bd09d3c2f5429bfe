// The sample and frame calls as the profiler answers them: samples go to the calling thread's
// recorder when it is active, frames and modes to the profiler when it exists.
#include "Runtime/Profiler/ProfilerHooks.h"

#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Profiler/TimeHelper.h"

namespace
{
void BeginSample(ProfilerInformation* information, const Object* object)
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::ms_InstanceTLS;
    if (recorder == nullptr || !recorder->GetIsActive())
        return;
    // The recorder's arrays are reserved at frame begin and do not allocate here; once the
    // memory profiler keeps roots, a null root is pushed around this call.
    recorder->BeginSample(information, object);
}

void EndSample()
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::ms_InstanceTLS;
    if (recorder == nullptr || !recorder->GetIsActive())
        return;
    recorder->EndSample(GetAbsoluteTime());
}

void CleanupThread()
{
    KorvaProfilerPerThread::Cleanup();
}

void BeginFrame()
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->BeginFrame();
}

void EndFrame()
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->EndFrame();
}

void StartMode(ProfilerMode mode)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->StartProfilingMode(mode);
}

void EndMode(ProfilerMode mode)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->EndProfilingMode(mode);
}

void SetActiveSeparateThread(bool active)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->SetActiveSeparateThread(active);
}

void BeginFrameSeparateThread(int mode)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->BeginFrameSeparateThread(mode);
}

void EndFrameSeparateThread(int frameIndex)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->EndFrameSeparateThread((uint32_t)frameIndex);
}

void DisableSamplingSeparateThread()
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->DisableSamplingSeparateThread();
}

const ProfilerHooks kProfilerHooks = {
    BeginSample, EndSample, CleanupThread, BeginFrame, EndFrame, StartMode, EndMode,
    SetActiveSeparateThread, BeginFrameSeparateThread, EndFrameSeparateThread, DisableSamplingSeparateThread,
};
}

void InstallProfilerHooks()
{
    profiler_install_hooks(&kProfilerHooks);
}
