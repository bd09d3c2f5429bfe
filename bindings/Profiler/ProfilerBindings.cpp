// The internal calls of KorvaEngine.Profiler: the frame log and the enabled switch of the
// profiler, named samples on the calling thread's recorder (recorded only while it is active),
// and the memory figures of the engine's heap and the script heap.
#include "bindings/Profiler/ProfilerBindings.h"

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Profiler/KorvaProfiler.h"
#include "Runtime/Profiler/PerThreadProfiler.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Scripts see sizes as 32-bit unsigned numbers; a larger size reads as the largest.
uint32_t ScriptSize(uint64_t bytes)
{
    return bytes > UINT32_MAX ? UINT32_MAX : (uint32_t)bytes;
}

ScriptingStringPtr Profiler_Get_Custom_PropLogFile()
{
    SCRIPTINGAPI_THREAD_CHECK("get_logFile");
    KorvaProfiler* profiler = KorvaProfiler::Get();
    return scripting_string_new(profiler != nullptr ? profiler->GetLogPath() : KorvaStr());
}

void Profiler_Set_Custom_PropLogFile(ICallString path)
{
    SCRIPTINGAPI_THREAD_CHECK("set_logFile");
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->SetLogPath(path.AsUTF8());
}

ScriptingBool Profiler_Get_Custom_PropEnableBinaryLog()
{
    SCRIPTINGAPI_THREAD_CHECK("get_enableBinaryLog");
    KorvaProfiler* profiler = KorvaProfiler::Get();
    return profiler != nullptr && profiler->GetBinaryLogEnabled() ? 1 : 0;
}

void Profiler_Set_Custom_PropEnableBinaryLog(ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enableBinaryLog");
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->SetBinaryLogEnabled(enabled != 0);
}

ScriptingBool Profiler_Get_Custom_PropEnabled()
{
    SCRIPTINGAPI_THREAD_CHECK("get_enabled");
    KorvaProfiler* profiler = KorvaProfiler::Get();
    return profiler != nullptr && profiler->GetEnabled() ? 1 : 0;
}

void Profiler_Set_Custom_PropEnabled(ScriptingBool enabled)
{
    SCRIPTINGAPI_THREAD_CHECK("set_enabled");
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->SetEnabled(enabled != 0);
}

// The player keeps no profiler frames to read back; only the editor adds frames from a file.
void Profiler_CUSTOM_AddFramesFromFile(ICallString file)
{
    SCRIPTINGAPI_THREAD_CHECK("AddFramesFromFile");
    if (file.Length() == 0)
    {
        ErrorString("AddFramesFromFile: Invalid empty path");
        return;
    }
    if (KorvaProfiler* profiler = KorvaProfiler::Get())
        profiler->AddFramesFromFile(file.AsUTF8());
}

// The sample calls act on the calling thread's own recorder, so they run on any thread; a
// thread without one records nothing.
void Profiler_CUSTOM_BeginSample(ICallString name, ScriptingObjectPtr targetObject)
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    if (recorder == nullptr || !recorder->GetIsActive() || name.IsNull())
        return;
    const Object* object = targetObject != nullptr ? static_cast<const Object*>(Scripting::GetCachedPtrFromScriptingWrapper(targetObject)) : nullptr;
    recorder->BeginSampleDynamic(name.AsUTF8(), object);
}

void Profiler_CUSTOM_BeginSampleOnly(ICallString name)
{
    Profiler_CUSTOM_BeginSample(name, nullptr);
}

void Profiler_CUSTOM_EndSample()
{
    KorvaProfilerPerThread* recorder = KorvaProfilerPerThread::Get();
    if (recorder != nullptr && recorder->GetIsActive())
        recorder->EndSample(GetAbsoluteTime());
}

uint32_t Profiler_Get_Custom_PropUsedHeapSize()
{
    SCRIPTINGAPI_THREAD_CHECK("get_usedHeapSize");
    return ScriptSize(GetUsedHeapSize());
}

int Profiler_CUSTOM_GetRuntimeMemorySize(ReadOnlyScriptingObjectOfType<Object> o)
{
    SCRIPTINGAPI_THREAD_CHECK("GetRuntimeMemorySize");
    const size_t bytes = o.GetReference().GetRuntimeMemorySize();
    return bytes > INT32_MAX ? INT32_MAX : (int)bytes;
}

uint32_t Profiler_CUSTOM_GetMonoHeapSize()
{
    SCRIPTINGAPI_THREAD_CHECK("GetMonoHeapSize");
    return ScriptSize((uint64_t)mono_gc_get_heap_size());
}

uint32_t Profiler_CUSTOM_GetMonoUsedSize()
{
    SCRIPTINGAPI_THREAD_CHECK("GetMonoUsedSize");
    return ScriptSize((uint64_t)scripting_gc_get_used_size());
}

uint32_t Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    SCRIPTINGAPI_THREAD_CHECK("GetTotalAllocatedMemory");
    return ScriptSize(GetMemoryManager().GetTotalAllocatedMemory());
}

uint32_t Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    SCRIPTINGAPI_THREAD_CHECK("GetTotalUnusedReservedMemory");
    return ScriptSize(GetMemoryManager().GetTotalUnusedReservedMemory());
}

uint32_t Profiler_CUSTOM_GetTotalReservedMemory()
{
    SCRIPTINGAPI_THREAD_CHECK("GetTotalReservedMemory");
    return ScriptSize(GetMemoryManager().GetTotalReservedMemory());
}

#define PROFILER_ICALL(member, function) mono_add_internal_call("KorvaEngine.Profiler::" member, reinterpret_cast<const void*>(&function))
}

void RegisterProfilerICalls()
{
    PROFILER_ICALL("get_logFile", Profiler_Get_Custom_PropLogFile);
    PROFILER_ICALL("set_logFile", Profiler_Set_Custom_PropLogFile);
    PROFILER_ICALL("get_enableBinaryLog", Profiler_Get_Custom_PropEnableBinaryLog);
    PROFILER_ICALL("set_enableBinaryLog", Profiler_Set_Custom_PropEnableBinaryLog);
    PROFILER_ICALL("get_enabled", Profiler_Get_Custom_PropEnabled);
    PROFILER_ICALL("set_enabled", Profiler_Set_Custom_PropEnabled);
    PROFILER_ICALL("AddFramesFromFile", Profiler_CUSTOM_AddFramesFromFile);
    PROFILER_ICALL("BeginSample", Profiler_CUSTOM_BeginSample);
    PROFILER_ICALL("BeginSampleOnly", Profiler_CUSTOM_BeginSampleOnly);
    PROFILER_ICALL("EndSample", Profiler_CUSTOM_EndSample);
    PROFILER_ICALL("get_usedHeapSize", Profiler_Get_Custom_PropUsedHeapSize);
    PROFILER_ICALL("GetRuntimeMemorySize", Profiler_CUSTOM_GetRuntimeMemorySize);
    PROFILER_ICALL("GetMonoHeapSize", Profiler_CUSTOM_GetMonoHeapSize);
    PROFILER_ICALL("GetMonoUsedSize", Profiler_CUSTOM_GetMonoUsedSize);
    PROFILER_ICALL("GetTotalAllocatedMemory", Profiler_CUSTOM_GetTotalAllocatedMemory);
    PROFILER_ICALL("GetTotalUnusedReservedMemory", Profiler_CUSTOM_GetTotalUnusedReservedMemory);
    PROFILER_ICALL("GetTotalReservedMemory", Profiler_CUSTOM_GetTotalReservedMemory);
}

#undef PROFILER_ICALL
