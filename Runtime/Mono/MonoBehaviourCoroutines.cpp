// The script component's coroutines: creating one from an enumerator, starting one by method
// name, wrapping it in a script Coroutine object, and stopping by name or all at once.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
// Null once the managers are gone: a behaviour destroyed at shutdown still stops its coroutines.
DelayedCallManager* DelayedCalls()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
}

bool IsActiveGameObject(const MonoBehaviour& behaviour)
{
    // A behaviour without a game object counts as inactive; the component's own enabled switch
    // plays no part.
    const Korva::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}
}

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    MonoMethod* moveNext = nullptr;
    MonoMethod* current = nullptr;
    // The runtime's virtual-method look-up aborts for an object that lacks the interface.
    if (enumerator != nullptr && common.iEnumerator != nullptr && common.iEnumeratorMoveNext != nullptr && common.iEnumeratorGetCurrent != nullptr
        && mono_object_isinst(enumerator, common.iEnumerator) != nullptr)
    {
        // Resolves the interface methods to the enumerator's own implementations once, so each
        // step can call them directly.
        moveNext = mono_object_get_virtual_method(enumerator, common.iEnumeratorMoveNext->monoMethod);
        current = mono_object_get_virtual_method(enumerator, common.iEnumeratorGetCurrent->monoMethod);
    }
    if (moveNext == nullptr || current == nullptr)
    {
        // StartCoroutineManaged2 passes no method, so there is no name to report.
        if (method != nullptr)
            LogStringObject(Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(method)), this);
        else
            LogStringObject("Coroutine couldn't be started!", this);
        return nullptr;
    }

    Coroutine* coroutine = KORVA_NEW(Coroutine, kMemMono)();
    coroutine->m_CoroutineEnumerator = enumerator;
    // The handle keeps the enumerator from being collected; the raw pointer above, held in native
    // memory, would not.
    coroutine->m_CoroutineEnumeratorGCHandle = scripting_gchandle_new(enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->SetMoveNextMethod(moveNext);
    coroutine->SetCurrentMethod(current);
    coroutine->m_Behaviour = this;
    coroutine->m_RefCount = 1;
    // Linked before the first step, so a stop call made by the script during that step finds it.
    m_ActiveCoroutines.push_back(coroutine->m_CoroutineListNode);

    // The first step runs inside this call, and its script may destroy this behaviour. From here
    // on the code uses only the coroutine, which the creator's reference keeps alive.
    coroutine->Run();

    // The creator's reference is the only one left when the first step ended the coroutine.
    const int referenceCount = coroutine->m_RefCount;
    // The count is read beforehand because the cleanup may free the object. A count of 1 gives
    // null instead of a dangling pointer; with 2, someone besides the creator still holds the
    // coroutine and it is returned.
    Coroutine::CleanupCoroutine(coroutine);
    return referenceCount >= 2 ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutine(const char* name, ScriptingObjectPtr argument)
{
    if (!IsActiveGameObject(*this))
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()), this);
        return nullptr;
    }
    ScriptingMethodPtr method = FindMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), this);
        return nullptr;
    }
    // Null is no sure sign of failure: a method that returns no enumerator has run, and a
    // coroutine that ended in its first step also gives null.
    return InvokeMethodOrCoroutineChecked(method, argument);
}

ScriptingObjectPtr MonoBehaviour::WrapCoroutine(Coroutine* coroutine)
{
    ScriptingClassPtr klass = GetMonoManager().GetCommonClasses().coroutine;
    if (coroutine == nullptr || klass == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = InScriptRunningState([&] { return mono_object_new(mono_domain_get(), klass); });
    if (wrapper == nullptr)
        return nullptr;
    // Marked only once the wrapper exists, since after a failed allocation no script object would
    // refer to the coroutine.
    coroutine->m_IsReferencedByMono = true;
    // Copies the pointer itself, not the coroutine, into the wrapper's first field, so the script
    // class has to keep a pointer-sized field there.
    memcpy(reinterpret_cast<char*>(wrapper) + Scripting::kFirstFieldOffset, &coroutine, sizeof(coroutine));
    return wrapper;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return WrapCoroutine(StartCoroutine(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    if (!IsActiveGameObject(*this))
    {
        ErrorStringObject(Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), this);
        return nullptr;
    }
    return WrapCoroutine(CreateCoroutine(enumerator, nullptr));
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (name == nullptr)
        return;
    // A waiting coroutine has its next step queued as a delayed call, so that is cancelled besides
    // unlinking it.
    if (DelayedCallManager* calls = DelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &Coroutine::CompareCoroutineMethodName, const_cast<char*>(name));
    for (ListNode<Coroutine>* node = m_ActiveCoroutines.begin(); node != m_ActiveCoroutines.end(); node = node->GetNext())
    {
        Coroutine* coroutine = node->GetData();
        if (Coroutine::CompareCoroutineMethodName(coroutine, const_cast<char*>(name)))
        {
            DetachStoppedCoroutine(*coroutine);
            // Ends the walk because detaching takes the node off the list; of several coroutines
            // with this name, the first in the list is detached.
            return;
        }
    }
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    if (DelayedCallManager* calls = DelayedCalls())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, nullptr, nullptr);
    // Takes the front afresh each time, so no node is used after its removal. The loop ends only
    // if DetachStoppedCoroutine unlinks the coroutine.
    while (!m_ActiveCoroutines.empty())
        DetachStoppedCoroutine(*m_ActiveCoroutines.front()->GetData());
}
