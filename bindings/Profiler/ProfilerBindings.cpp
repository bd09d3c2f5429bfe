// The internal calls of KorvaEngine.Profiler: named samples on the calling thread's recorder,
// recorded only while it is active.
#include "bindings/Profiler/ProfilerBindings.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
void Profiler_CUSTOM_BeginSample(MonoString* name, MonoObject* targetObject)
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    if (recorder == nullptr || !recorder->GetIsActive() || name == nullptr)
        return;
    const Object* object = targetObject != nullptr ? static_cast<const Object*>(Scripting::GetCachedPtrFromScriptingWrapper(targetObject)) : nullptr;
    recorder->BeginSampleDynamic(ICallString{name}.AsUTF8(), object);
}

void Profiler_CUSTOM_BeginSampleOnly(MonoString* name)
{
    Profiler_CUSTOM_BeginSample(name, nullptr);
}

void Profiler_CUSTOM_EndSample()
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    if (recorder != nullptr && recorder->GetIsActive())
        recorder->EndSample(GetAbsoluteTime());
}

const char* const s_KorvaEngineProfiler_IcallNames[] = {
    "KorvaEngine.Profiler::BeginSample",
    "KorvaEngine.Profiler::BeginSampleOnly",
    "KorvaEngine.Profiler::EndSample",
};

const void* const s_KorvaEngineProfiler_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Profiler_CUSTOM_BeginSample),
    reinterpret_cast<const void*>(&Profiler_CUSTOM_BeginSampleOnly),
    reinterpret_cast<const void*>(&Profiler_CUSTOM_EndSample),
};

static_assert(sizeof(s_KorvaEngineProfiler_IcallNames) / sizeof(s_KorvaEngineProfiler_IcallNames[0]) ==
              sizeof(s_KorvaEngineProfiler_IcallFuncs) / sizeof(s_KorvaEngineProfiler_IcallFuncs[0]), "one function per name");
}

void ExportKorvaEngineProfiler()
{
    for (size_t i = 0; i < sizeof(s_KorvaEngineProfiler_IcallNames) / sizeof(s_KorvaEngineProfiler_IcallNames[0]); ++i)
        mono_add_internal_call(s_KorvaEngineProfiler_IcallNames[i], s_KorvaEngineProfiler_IcallFuncs[i]);
}
