// The internal calls of KorvaEngine.AsyncOperation: its state through the operation in the
// handle's first field, and the finalizer's release, which runs on the collector's thread.
#include "bindings/AsyncOperation/AsyncOperationBindings.h"

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
typedef ScriptingObjectWithIntPtrField<AsyncOperation> ScriptAsyncOperation;

void AsyncOperation_CUSTOM_InternalDestroy(ScriptAsyncOperation self)
{
    if (AsyncOperation* operation = self.GetPtr())
    {
        self.SetPtr(nullptr);
        operation->Release();
    }
}

ScriptingBool AsyncOperation_Get_Custom_PropIsDone(ScriptAsyncOperation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_isDone");
    return self.GetReference().IsDone() ? 1 : 0;
}

float AsyncOperation_Get_Custom_PropProgress(ScriptAsyncOperation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_progress");
    return self.GetReference().GetProgress();
}

int AsyncOperation_Get_Custom_PropPriority(ScriptAsyncOperation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_priority");
    return self.GetReference().GetPriority();
}

void AsyncOperation_Set_Custom_PropPriority(ScriptAsyncOperation self, int priority)
{
    SCRIPTINGAPI_THREAD_CHECK("set_priority");
    AsyncOperation& operation = self.GetReference();
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    operation.SetPriority(priority);
}

ScriptingBool AsyncOperation_Get_Custom_PropAllowSceneActivation(ScriptAsyncOperation self)
{
    SCRIPTINGAPI_THREAD_CHECK("get_allowSceneActivation");
    return self.GetReference().GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_Set_Custom_PropAllowSceneActivation(ScriptAsyncOperation self, ScriptingBool allow)
{
    SCRIPTINGAPI_THREAD_CHECK("set_allowSceneActivation");
    self.GetReference().SetAllowSceneActivation(allow != 0);
}

const char* const s_KorvaEngineAsyncOperation_IcallNames[] = {
    "KorvaEngine.AsyncOperation::InternalDestroy",
    "KorvaEngine.AsyncOperation::get_isDone",
    "KorvaEngine.AsyncOperation::get_progress",
    "KorvaEngine.AsyncOperation::get_priority",
    "KorvaEngine.AsyncOperation::set_priority",
    "KorvaEngine.AsyncOperation::get_allowSceneActivation",
    "KorvaEngine.AsyncOperation::set_allowSceneActivation",
};

const void* const s_KorvaEngineAsyncOperation_IcallFuncs[] = {
    reinterpret_cast<const void*>(&AsyncOperation_CUSTOM_InternalDestroy),
    reinterpret_cast<const void*>(&AsyncOperation_Get_Custom_PropIsDone),
    reinterpret_cast<const void*>(&AsyncOperation_Get_Custom_PropProgress),
    reinterpret_cast<const void*>(&AsyncOperation_Get_Custom_PropPriority),
    reinterpret_cast<const void*>(&AsyncOperation_Set_Custom_PropPriority),
    reinterpret_cast<const void*>(&AsyncOperation_Get_Custom_PropAllowSceneActivation),
    reinterpret_cast<const void*>(&AsyncOperation_Set_Custom_PropAllowSceneActivation),
};
}

MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation)
{
    MonoManager* manager = GetMonoManagerPtr();
    return CreateScriptingAsyncOperation(operation, manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr);
}

MonoObject* CreateScriptingAsyncOperation(AsyncOperation* operation, MonoClass* klass)
{
    MonoObject* handle = klass != nullptr ? InScriptRunningState([&] { return mono_object_new(mono_domain_get(), klass); }) : nullptr;
    if (handle == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    ScriptAsyncOperation(handle).SetPtr(operation);
    return handle;
}

void ExportKorvaEngineAsyncOperation()
{
    AddInternalCalls(s_KorvaEngineAsyncOperation_IcallNames, s_KorvaEngineAsyncOperation_IcallFuncs);
}
