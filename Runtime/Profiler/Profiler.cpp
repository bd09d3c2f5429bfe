// The engine-wide sample entry points. Each acts on the calling thread's recorder and returns
// at once when the thread has none or it is not active, so unprofiled code pays one check.
#include "Runtime/Profiler/Profiler.h"

#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"

void profiler_begin(ProfilerInformation* information, const Object* object)
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::ms_InstanceTLS;
    if (recorder == nullptr || !recorder->GetIsActive())
        return;
    // The recorder's arrays are reserved at frame begin and do not allocate here; once the
    // memory profiler keeps roots, a null root is pushed around this call.
    recorder->BeginSample(information, object);
}

void profiler_end()
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::ms_InstanceTLS;
    if (recorder == nullptr || !recorder->GetIsActive())
        return;
    recorder->EndSample(GetAbsoluteTime());
}

void profiler_begin_thread_safe(ProfilerInformation* information, const Object* object)
{
    profiler_begin(information, object);
}

void profiler_end_thread_safe()
{
    profiler_end();
}

void profiler_initialize_thread(const char*, bool)
{
    // The player records only its main thread; other threads register no recorder.
}

void profiler_cleanup_thread()
{
    KorvaProfilerPerThread::Cleanup();
}

void profiler_begin_frame()
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->BeginFrame();
}

void profiler_end_frame()
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->EndFrame();
}

void profiler_start_mode(ProfilerMode mode)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->StartProfilingMode(mode);
}

void profiler_end_mode(ProfilerMode mode)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->EndProfilingMode(mode);
}

void profiler_set_active_seperate_thread(bool active)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->SetActiveSeparateThread(active);
}

void profiler_begin_frame_seperate_thread(int mode)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->BeginFrameSeparateThread(mode);
}

void profiler_end_frame_seperate_thread(int frameIndex)
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->EndFrameSeparateThread((uint32_t)frameIndex);
}

void profiler_disable_sampling_seperate_thread()
{
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->DisableSamplingSeparateThread();
}
