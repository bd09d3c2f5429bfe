// Stepping a coroutine, turning what it yields into its next continuation, and the reference
// counting through which every continuation, wait and stop releases it exactly once.
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
enum
{
    kNextFrameAfterUpdate = DelayedCallManager::kCallAfterFrameUpdate | DelayedCallManager::kCallNotBeforeNextFrame,
    kAfterFixedStep = DelayedCallManager::kCallAfterFixedStep,
    kEndOfFrame = DelayedCallManager::kCallAtEndOfFrame
};

// The script-side release runs on the finaliser's thread: it and the last reference's release
// on the main thread decide on the same count and held flag, so both decide under this lock.
Mutex gCoroutineReleaseLock;

// Null in a script object that holds no native pointer.
template<class T>
T* NativePointerInFirstField(ScriptingObjectPtr object)
{
    T* pointer = nullptr;
    memcpy(&pointer, reinterpret_cast<const char*>(object) + Scripting::kFirstFieldOffset, sizeof(pointer));
    return pointer;
}

bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr wanted)
{
    return wanted != nullptr && klass != nullptr && mono_class_is_subclass_of(klass, wanted, false);
}

// An enumerator member through the runtime, the exception logged for the behaviour.
ScriptingObjectPtr InvokeEnumerator(BackendNativeMethod method, ScriptingObjectPtr enumerator, MonoBehaviour* behaviour, bool& threw)
{
    // The step may destroy its own behaviour: what the log needs is taken before it runs.
    const int instanceID = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = mono_runtime_invoke_profiled(method, enumerator, nullptr, &exception, behaviour != nullptr ? behaviour->GetClass() : nullptr);
    threw = exception != nullptr;
    if (threw)
        Scripting::LogException(exception, instanceID);
    return result;
}
}

Coroutine::Coroutine()
    : m_CoroutineListNode(this)
    , m_CoroutineEnumerator(nullptr)
    , m_CoroutineEnumeratorGCHandle(0)
    , m_CoroutineMethod(nullptr)
    , m_MoveNext(nullptr)
    , m_Current(nullptr)
    , m_Behaviour(nullptr)
    , m_RefCount(0)
    , m_IsReferencedByMono(false)
    , m_DoneRunning(false)
    , m_ContinueWhenFinished(nullptr)
    , m_WaitForCoroutine(nullptr)
    , m_AsyncOperation(nullptr)
{
}

Coroutine::~Coroutine()
{
    Assert(!m_CoroutineListNode.IsInList());
}

void Coroutine::Run()
{
    // A step that yields a finished coroutine goes on at once; the loop, not a nested call,
    // keeps `while (true) yield return finished;` from growing the native stack.
    while (Step())
    {
    }
}

bool Coroutine::Step()
{
    // A coroutine that waited for an operation runs again only from the operation's completion,
    // which has dropped the registration: the operation is no longer its to clear later.
    if (AsyncOperation* operation = m_AsyncOperation)
    {
        m_AsyncOperation = nullptr;
        operation->Release();
    }
    ++m_RefCount;
    bool threw = false;
    ScriptingObjectPtr result = InvokeEnumerator(m_MoveNext, m_CoroutineEnumerator, m_Behaviour, threw);
    const bool keepRunning = !threw && result != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;

    // A count of 1 means that only this step held the coroutine: it was stopped meanwhile and
    // goes with the release below.
    const int referenceCount = m_RefCount;
    CleanupCoroutine(this);
    if (referenceCount == 1 || threw)
        return false;

    if (!keepRunning)
    {
        if (Coroutine* waiting = m_ContinueWhenFinished)
        {
            m_ContinueWhenFinished = nullptr;
            waiting->m_WaitForCoroutine = nullptr;
            if (waiting->m_Behaviour != nullptr)
                waiting->Run();
            CleanupCoroutine(waiting);
        }
        return false;
    }

    return m_Behaviour != nullptr && ProcessCoroutineCurrent();
}

bool Coroutine::ProcessCoroutineCurrent()
{
    bool threw = false;
    ScriptingObjectPtr current = InvokeEnumerator(m_Current, m_CoroutineEnumerator, m_Behaviour, threw);
    // Current may have stopped the coroutine.
    if (threw || m_Behaviour == nullptr)
        return false;
    if (current == nullptr)
    {
        ++m_RefCount;
        CallDelayed(&ContinueCoroutine, PPtr<Object>(m_Behaviour), 0.0f, this, 0.0f, &CleanupCoroutine, kNextFrameAfterUpdate);
        return false;
    }
    return HandleIEnumerableCurrentReturnValue(current);
}

bool Coroutine::HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr current)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    ScriptingClassPtr klass = mono_object_get_class(current);
    const PPtr<Object> behaviour(m_Behaviour);

    if (IsOfClass(klass, common.waitForSeconds))
    {
        float seconds = 0.0f;
        memcpy(&seconds, reinterpret_cast<const char*>(current) + Scripting::kFirstFieldOffset, sizeof(seconds));
        ++m_RefCount;
        CallDelayed(&ContinueCoroutine, behaviour, seconds, this, 0.0f, &CleanupCoroutine, kNextFrameAfterUpdate);
        return false;
    }
    if (IsOfClass(klass, common.waitForFixedUpdate))
    {
        ++m_RefCount;
        CallDelayed(&ContinueCoroutine, behaviour, 0.0f, this, 0.0f, &CleanupCoroutine, kAfterFixedStep);
        return false;
    }
    if (IsOfClass(klass, common.waitForEndOfFrame))
    {
        ++m_RefCount;
        CallDelayed(&ContinueCoroutine, behaviour, 0.0f, this, 0.0f, &CleanupCoroutine, kEndOfFrame);
        return false;
    }
    if (IsOfClass(klass, common.coroutine))
    {
        // A script Coroutine object always carries its native coroutine; an empty one (made by
        // reflection) waits like any other value.
        if (Coroutine* other = NativePointerInFirstField<Coroutine>(current))
        {
            if (other->m_DoneRunning)
                return true;
            if (other->m_ContinueWhenFinished != nullptr)
            {
                LogStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", m_Behaviour);
                return false;
            }
            ++m_RefCount;
            other->m_ContinueWhenFinished = this;
            m_WaitForCoroutine = other;
            return false;
        }
    }

    if (IsOfClass(klass, common.www))
    {
        // The download calls the continuation once it is done; a disposed one never does.
        if (WWW* download = NativePointerInFirstField<WWW>(current))
        {
            ++m_RefCount;
            download->CallWhenDone(&ContinueCoroutine, m_Behaviour, this, &CleanupCoroutine);
        }
        return false;
    }

    if (IsOfClass(klass, common.asyncOperation))
    {
        if (AsyncOperation* operation = NativePointerInFirstField<AsyncOperation>(current))
        {
            ++m_RefCount;
            if (operation->IsDone())
            {
                CallDelayed(&ContinueCoroutine, behaviour, 0.0f, this, 0.0f, &CleanupCoroutine, kNextFrameAfterUpdate);
            }
            else if (!operation->HasCoroutineCallback())
            {
                operation->SetCoroutineCallback(&ContinueCoroutine, m_Behaviour, this, &CleanupCoroutine);
                operation->Retain();
                m_AsyncOperation = operation;
            }
            else
            {
                ErrorStringObject("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.", m_Behaviour);
                CallDelayed(&ContinueCoroutine, behaviour, 0.0f, this, 0.0f, &CleanupCoroutine, kNextFrameAfterUpdate);
            }
            return false;
        }
    }

    ++m_RefCount;
    CallDelayed(&ContinueCoroutine, behaviour, 0.0f, this, 0.0f, &CleanupCoroutine, kNextFrameAfterUpdate);
    return false;
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine->m_Behaviour == nullptr || static_cast<Object*>(coroutine->m_Behaviour) != object)
    {
        ErrorStringObject("Coroutine continue failure", object);
        return;
    }
    coroutine->Run();
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    Mutex::AutoLock lock(gCoroutineReleaseLock);
    if (--coroutine->m_RefCount > 0)
        return;

    coroutine->m_DoneRunning = true;
    // A coroutine that waits for one that ends without finishing is not continued.
    if (Coroutine* waiting = coroutine->m_ContinueWhenFinished)
    {
        coroutine->m_ContinueWhenFinished = nullptr;
        waiting->m_WaitForCoroutine = nullptr;
        CleanupCoroutine(waiting);
    }
    if (Coroutine* awaited = coroutine->m_WaitForCoroutine)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitForCoroutine = nullptr;
    }
    coroutine->m_CoroutineListNode.RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (coroutine->m_CoroutineEnumeratorGCHandle != 0)
    {
        scripting_gchandle_free(coroutine->m_CoroutineEnumeratorGCHandle);
        coroutine->m_CoroutineEnumeratorGCHandle = 0;
    }
    coroutine->m_CoroutineEnumerator = nullptr;
    if (!coroutine->m_IsReferencedByMono)
        KORVA_DELETE(coroutine, kMemMono);
}

void Coroutine::CleanupCoroutineGC(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    Mutex::AutoLock lock(gCoroutineReleaseLock);
    if (!coroutine->m_IsReferencedByMono)
        return;
    if (coroutine->m_RefCount != 0)
    {
        coroutine->m_IsReferencedByMono = false;
        return;
    }
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->m_CoroutineListNode.RemoveFromList();
    }
    KORVA_DELETE(coroutine, kMemMono);
}

bool Coroutine::CompareCoroutineMethodName(void* callUserData, void* cancelUserData)
{
    const Coroutine* coroutine = static_cast<const Coroutine*>(callUserData);
    const char* name = static_cast<const char*>(cancelUserData);
    if (coroutine->m_CoroutineMethod == nullptr || name == nullptr)
        return false;
    return strcmp(scripting_method_get_name(coroutine->m_CoroutineMethod), name) == 0;
}

void DetachStoppedCoroutine(Coroutine& coroutine)
{
    coroutine.m_CoroutineListNode.RemoveFromList();
    coroutine.m_Behaviour = nullptr;
    if (Coroutine* awaited = coroutine.m_WaitForCoroutine)
    {
        awaited->m_ContinueWhenFinished = nullptr;
        coroutine.m_WaitForCoroutine = nullptr;
        Coroutine::CleanupCoroutine(&coroutine);
    }
    else if (AsyncOperation* operation = coroutine.m_AsyncOperation)
    {
        // The registration goes before the reference, so that the operation's completion can
        // never release the same reference a second time.
        coroutine.m_AsyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
        Coroutine::CleanupCoroutine(&coroutine);
    }
}

CoroutineList::~CoroutineList()
{
    while (!empty())
        DetachStoppedCoroutine(*front()->GetData());
}
