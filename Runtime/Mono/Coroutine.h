// Coroutine: one running script enumerator of a script component. The engine steps it with
// MoveNext, reads what it yielded through Current and schedules the next step: a delayed call,
// another coroutine's end, or an asynchronous operation's completion. Each pending continuation
// holds one reference; the coroutine ends when the last one goes.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class AsyncOperation;
class MonoBehaviour;
class Object;

class Coroutine
{
public:
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // Steps until the coroutine waits for something or ends.
    void Run();
    // One step: MoveNext, then what Current says about the next one. True when the step
    // yielded a finished coroutine and the next step is to follow at once.
    bool Step();
    bool ProcessCoroutineCurrent();
    bool HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr current);

    void SetMoveNextMethod(BackendNativeMethod method) { m_MoveNext = method; }
    void SetCurrentMethod(BackendNativeMethod method) { m_Current = method; }

    bool IsInList() const { return m_CoroutineListNode.IsInList(); }
    int GetReferenceCount() const { return m_RefCount; }
    bool IsDone() const { return m_DoneRunning; }

    // The delayed-call callback and clean-up of every continuation.
    static void ContinueCoroutine(Object* object, void* userData);
    // Drops one reference; the last one ends the coroutine and frees it unless a script object
    // still points at it.
    static void CleanupCoroutine(void* userData);
    // The script-side object is released (the finaliser's thread).
    static void CleanupCoroutineGC(void* userData);
    static bool CompareCoroutineMethodName(void* callUserData, void* cancelUserData);

    ListNode<Coroutine> m_CoroutineListNode;
    ScriptingObjectPtr m_CoroutineEnumerator;
    // A strong handle: the enumerator lives as long as the coroutine runs.
    uint32_t m_CoroutineEnumeratorGCHandle;
    ScriptingMethodPtr m_CoroutineMethod;
    BackendNativeMethod m_MoveNext;
    BackendNativeMethod m_Current;
    MonoBehaviour* m_Behaviour;
    int m_RefCount;
    bool m_IsReferencedByMono;
    bool m_DoneRunning;
    Coroutine* m_ContinueWhenFinished;
    Coroutine* m_WaitForCoroutine;
    AsyncOperation* m_AsyncOperation;
};

// The coroutines a script component runs. A component that goes away first releases each of
// them from its wait, so that no coroutine keeps a pointer to it.
class CoroutineList : public List<Coroutine>
{
public:
    CoroutineList() = default;
    ~CoroutineList();
};

// Unlinks the coroutine from its component and from what it waits for, dropping that wait's
// reference: what stopping a coroutine does to it once its continuations are cancelled.
void DetachStoppedCoroutine(Coroutine& coroutine);
