// Samples of script methods, one description per method record kept by the thread's recorder,
// and the profiler installed with the script runtime for collections and allocations.
#include "Runtime/Profiler/MonoProfilerHooks.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/Thread.h"

#include <mono/metadata/profiler.h>

#include <atomic>

// The runtime hands this back to every callback; the recorders are reached per thread instead.
struct _MonoProfiler
{
    int unused;
};

namespace
{
// The runtime library's profiler flags.
const int kEventExceptions = 0x40;
const int kEventAllocations = 0x80;
const int kEventCollections = 0x100;
const int kEventMethodEnterLeave = 0x1000;

_MonoProfiler gScriptProfiler = {0};
// Atomic because allocations are reported on whichever thread makes them, while the mask may be
// set on another. It starts at 0, so allocation sizes are dropped until mono_profiler_set_events
// has run.
std::atomic<int> gEventMask{0};

// Gives the calling thread's recorder only if it is recording and this is the profiler's main
// thread. In all other cases the result is null, and begin and end both do nothing.
KorvaProfilerPerThread* MainThreadRecorder()
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    KorvaProfiler* profiler = KorvaProfiler::Get();
    if (recorder == nullptr || !recorder->GetIsActive() || profiler == nullptr || !Thread::EqualsCurrentThreadID(profiler->GetMainThread()))
        return nullptr;
    return recorder;
}

bool IsDeepMode()
{
    KorvaProfiler* profiler = KorvaProfiler::Get();
    return profiler != nullptr && (profiler->GetMode() & kProfilerDeepScripts) != 0;
}

// The native pointer is read only from objects whose class derives from the engine's object class,
// since others do not wrap an engine object. A null result does not prevent the sample; it is then
// recorded without an object.
const Object* NativeObjectOf(MonoObject* object)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    if (object == nullptr || engineObject == nullptr || !mono_class_is_subclass_of(mono_object_get_class(object), engineObject, false))
        return nullptr;
    return static_cast<const Object*>(Scripting::GetCachedPtrFromScriptingWrapper(object));
}

// Walks from the innermost open sample outwards until GetActiveSample returns null. Only addresses
// are compared, so the sample passed in is never read.
bool IsOpen(KorvaProfilerPerThread& recorder, const ProfilerSample* sample)
{
    for (int depth = 0; ProfilerSample* open = recorder.GetActiveSample(depth); ++depth)
    {
        if (open == sample)
            return true;
    }
    return false;
}

void SampleShutdown(MonoProfiler*)
{
}

void SampleGCEvent(MonoProfiler*, MonoProfilerGCEvent event, uint32_t, mono_bool)
{
    sample_gc_event((int)event);
}

void SampleGCResize(MonoProfiler*, uintptr_t)
{
}

void SampleAllocation(MonoProfiler*, MonoObject* object)
{
    if (object != nullptr)
        sample_allocation_bytes(mono_object_get_size(object));
}
}

ProfilerSample* mono_profiler_begin(MonoMethod* method, MonoClass* classContext, MonoObject* object)
{
    KorvaProfilerPerThread* recorder = MainThreadRecorder();
    if (recorder == nullptr || method == nullptr)
        return nullptr;
    // In deep mode the runtime's method hooks record every method; the call adds nothing.
    if (IsDeepMode())
        return recorder->GetActiveSample(0);
    // Descriptions are kept per recorder under the method's pointer, so the names are fetched and
    // formatted only when no description is found.
    ProfilerInformation* information = recorder->FindMethodInformation(method);
    if (information == nullptr)
    {
        const char* className = mono_class_get_name(mono_method_get_class(method));
        const char* contextName = classContext != nullptr ? mono_class_get_name(classContext) : nullptr;
        information = recorder->CreateProfilerInformationForMethod(method, className, mono_method_get_name(method), contextName, 1);
    }
    // The description can still be null when its memory could not be allocated; BeginSample
    // accepts that and records the sample without one.
    return recorder->BeginSample(information, NativeObjectOf(object));
}

void mono_profiler_end(ProfilerSample* sample)
{
    KorvaProfilerPerThread* recorder = MainThreadRecorder();
    // The sample may have been closed in the meantime, or its frame cleared. Without the IsOpen
    // test the loop below would not end, because EndSample never pops the root.
    if (recorder == nullptr || sample == nullptr || !IsOpen(*recorder, sample))
        return;
    // One clock reading ends all the samples closed here, so none that was left open ends later
    // than the one around it.
    const ABSOLUTE_TIME now = GetAbsoluteTime();
    while (recorder->GetActiveSample(0) != sample)
        recorder->EndSample(now);
    // In deep mode mono_profiler_begin opened nothing and returned the sample that was already
    // open, so closing it is left to whoever opened it.
    if (!IsDeepMode())
        recorder->EndSample(now);
}

void mono_profiler_startup()
{
    MonoProfilerHandle handle = mono_profiler_create(&gScriptProfiler);
    mono_profiler_set_runtime_shutdown_end_callback(handle, &SampleShutdown);
    mono_profiler_set_gc_event_callback(handle, &SampleGCEvent);
    mono_profiler_set_gc_resize_callback(handle, &SampleGCResize);
    mono_profiler_set_gc_allocation_callback(handle, &SampleAllocation);
    mono_profiler_enable_allocations();
    mono_profiler_set_events(false);
}

// Only stores the mask, which sample_allocation_bytes and mono_profiler_get_events read. Without
// deep it is 0x40 | 0x80 | 0x100 = 0x1C0, with deep 0x11C0.
void mono_profiler_set_events(bool deep)
{
    // The method hooks of deep mode are not installed: no player operation turns it on.
    gEventMask.store(kEventExceptions | kEventAllocations | kEventCollections | (deep ? kEventMethodEnterLeave : 0));
}

int mono_profiler_get_events()
{
    return gEventMask.load();
}

// Only the start and the end of a collection are passed on; the runtime's other collector events
// are ignored.
void sample_gc_event(int runtimeEvent)
{
    if (runtimeEvent == MONO_GC_EVENT_START)
        KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 1, 0);
    else if (runtimeEvent == MONO_GC_EVENT_END)
        KorvaProfilerPerThread::SampleGCMonoCallback(nullptr, 4, 0);
}

void sample_allocation_bytes(uint32_t bytes)
{
    if ((gEventMask.load(std::memory_order_relaxed) & kEventAllocations) == 0)
        return;
    // Bytes allocated on a thread without a recorder are not counted, and the recorder itself
    // drops them while it is inactive.
    if (KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get())
        recorder->AddAllocatedGCMemory(bytes);
}
