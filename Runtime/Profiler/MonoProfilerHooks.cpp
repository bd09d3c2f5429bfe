// Samples of script methods: one description per method name, kept by the thread's recorder.
#include "Runtime/Profiler/MonoProfilerHooks.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
const uint16_t kScriptsGroup = 1;

KorvaProfilerPerThread* MainThreadRecorder()
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    KorvaProfiler* profiler = KorvaProfiler::Get();
    if (recorder == nullptr || !recorder->GetIsActive() || profiler == nullptr || !Thread::EqualsCurrentThreadID(profiler->GetMainThread()))
        return nullptr;
    return recorder;
}

// "Class.Method()", or for a coroutine step "Behaviour.Coroutine() [Coroutine: MoveNext]",
// where the compiler's enumerator class "<Coroutine>c__Iterator0" names the coroutine.
KorvaStr SampleName(MonoMethod* method, MonoClass* classContext)
{
    const char* className = mono_class_get_name(mono_method_get_class(method));
    const char* methodName = mono_method_get_name(method);
    if (classContext == nullptr)
        return KorvaStr(Format("%s.%s()", className, methodName).c_str());
    std::string inner(className);
    const char* close = className[0] == '<' ? strchr(className, '>') : nullptr;
    if (close != nullptr)
        inner.assign(className + 1, close);
    if (inner.size() > 256)
        inner.resize(256);
    std::string name = Format("%s.%s() [Coroutine: %s]", mono_class_get_name(classContext), inner.c_str(), methodName);
    if (name.size() > 255)
        name.resize(255);
    return KorvaStr(name.c_str());
}

const Object* NativeObjectOf(MonoObject* object)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* engineObject = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    if (object == nullptr || engineObject == nullptr || !mono_class_is_subclass_of(mono_object_get_class(object), engineObject, false))
        return nullptr;
    return static_cast<const Object*>(Scripting::GetCachedPtrFromScriptingWrapper(object));
}

bool IsOpen(KorvaProfilerPerThread& recorder, const ProfilerSample* sample)
{
    for (int depth = 0; ProfilerSample* open = recorder.GetActiveSample(depth); ++depth)
    {
        if (open == sample)
            return true;
    }
    return false;
}
}

ProfilerSample* mono_profiler_begin(MonoMethod* method, MonoClass* classContext, MonoObject* object)
{
    KorvaProfilerPerThread* recorder = MainThreadRecorder();
    if (recorder == nullptr || method == nullptr)
        return nullptr;
    ProfilerInformation* information = recorder->GetProfilerInformation(SampleName(method, classContext), kScriptsGroup, 1, false);
    return recorder->BeginSample(information, NativeObjectOf(object));
}

void mono_profiler_end(ProfilerSample* sample)
{
    KorvaProfilerPerThread* recorder = MainThreadRecorder();
    if (recorder == nullptr || sample == nullptr || !IsOpen(*recorder, sample))
        return;
    const ABSOLUTE_TIME now = GetAbsoluteTime();
    while (recorder->GetActiveSample(0) != sample)
        recorder->EndSample(now);
    recorder->EndSample(now);
}
