// The game-service callback queue and the calls by name into GameCenterPlatform.
#include "PlatformDependent/OSX/GameCenterCallbacks.h"

#include <deque>
#include <utility>
#include <vector>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
Mutex s_callbackQueueMutex;
std::deque<GcCallback> s_callbackQueue;
// Work waiting for the main thread, under the same mutex.
std::vector<std::function<void()> > s_MainThreadWork;
MonoDomain* s_MonoDomain = nullptr;

ScriptingClassPtr GameCenterPlatformClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
}

void CallPlatform(const char* name, void** arguments, int count)
{
    GameCenter::CallByName(GameCenterPlatformClass(), nullptr, name, arguments, count);
}
}

GcScriptThreadScope::GcScriptThreadScope() : m_Handle(nullptr)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    // A request made before the local user existed still finds the domain.
    MonoDomain* domain = s_MonoDomain != nullptr ? s_MonoDomain : mono_get_root_domain();
    if (domain != nullptr)
        m_Handle = AttachMonoThread(domain);
}

GcScriptThreadScope::~GcScriptThreadScope()
{
    if (m_Handle != nullptr)
        DetachMonoThread(m_Handle);
}

namespace GameCenter
{
void CallByName(MonoClass* klass, MonoObject* instance, const char* name, void** arguments, int count)
{
    GcScriptThreadScope attached;
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, count) : nullptr;
    if (method == nullptr)
    {
        ErrorString(Format("The game-service script class has no method %s taking %d arguments", name, count));
        return;
    }
    MonoException* exception = nullptr;
    InvokeMonoMethodChecked(method, instance, arguments, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}

void CaptureScriptDomain()
{
    if (s_MonoDomain == nullptr)
        s_MonoDomain = mono_get_root_domain();
}

MonoDomain* GetScriptDomain()
{
    return s_MonoDomain;
}

void TriggerCallback(const char* name, void* recordOrObject, int value)
{
    void* arguments[] = { recordOrObject, &value };
    CallPlatform(name, arguments, 2);
}

void TriggerCallback(const char* name, MonoArray* array)
{
    void* arguments[] = { array };
    CallPlatform(name, arguments, 1);
}

void TriggerCallback(const char* name, int value)
{
    void* arguments[] = { &value };
    CallPlatform(name, arguments, 1);
}

void TriggerCallbackOnMainThread(const char* name)
{
    TriggerCallbackOnMainThread(name, kGcCallbackNoArgument);
}

void TriggerCallbackOnMainThread(const char* name, int value)
{
    Mutex::AutoLock lock(s_callbackQueueMutex);
    s_callbackQueue.push_back(GcCallback { name, value });
}

void RunOnMainThread(std::function<void()> work)
{
    if (Thread::CurrentThreadIsMainThread())
    {
        work();
        return;
    }
    Mutex::AutoLock lock(s_callbackQueueMutex);
    s_MainThreadWork.push_back(std::move(work));
}

void ExecuteGameCenterCallbacks()
{
    std::vector<std::function<void()> > work;
    {
        Mutex::AutoLock lock(s_callbackQueueMutex);
        work.swap(s_MainThreadWork);
    }
    for (std::function<void()>& step : work)
        step();

    // The script method runs with the mutex held, so a result queued meanwhile waits its turn.
    Mutex::AutoLock lock(s_callbackQueueMutex);
    if (s_callbackQueue.empty())
        return;
    const GcCallback callback = s_callbackQueue.front();
    s_callbackQueue.pop_front();
    if (callback.argument == kGcCallbackNoArgument)
        CallPlatform(callback.name, nullptr, 0);
    else
        TriggerCallback(callback.name, callback.argument);
}

size_t GetQueuedCallbackCount()
{
    Mutex::AutoLock lock(s_callbackQueueMutex);
    return s_callbackQueue.size();
}

void ClearGameCenterCallbacks()
{
    Mutex::AutoLock lock(s_callbackQueueMutex);
    s_callbackQueue.clear();
    s_MainThreadWork.clear();
}
}
