// The background loader: a queue of operations that one loading thread performs one at a time,
// highest priority first, while the main thread integrates what it loaded within a per-frame
// budget, runs an operation's main-thread step when scene activation allows, and resumes waiters.
#pragma once

#include <atomic>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/WakeSignal.h"

typedef dynamic_array<PreloadManagerOperation*> PreloadOperationArray;

// Seconds of main-thread integration per frame for a loading thread of this priority.
float GetPreloadIntegrationBudget(ThreadPriority priority);

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();

    // Any thread: the queue takes a reference.
    void AddToQueue(PreloadManagerOperation* operation);

    // Main thread, once per frame.
    void UpdatePreloading();
    void UpdatePreloadingSingleStep(bool stopping);
    // Blocks until nothing is queued or running. An operation waiting for scene activation that
    // is off holds the loading thread; the wait returns then instead of never ending, leaving it
    // and the operations behind it queued.
    void WaitForAllAsyncOperationsToComplete();

    // Main thread: keeps loading out, integrating while the loading thread finishes its step.
    void LockPreloading();
    void UnlockPreloading();

    bool IsLoading();
    bool IsLoadingOrQueued();

    ThreadPriority GetThreadPriority() const { return m_Priority; }
    // Kept while no loading thread runs and given to the thread when it starts.
    void SetThreadPriority(ThreadPriority priority);

    // The first operation whose priority is above that of every earlier one; -1 when empty.
    static int FindTopPriorityOperation(const PreloadOperationArray& queue);

    void InvokeCoroutineCallbacks();
    // Lets a waiting operation finish whatever its scene activation, drops the queued ones.
    void Stop();

    void UnloadUnusedAssetsImmediate(bool includeScriptHeap);

    // Whether the loading thread is held by an operation whose scene activation is off.
    bool IsWaitingForSceneActivation();

private:
    static void* ThreadEntry(void* userData);
    void Run();
    bool HasWork();
    // Main thread: waits at most `maxSeconds` for the loading thread to give it something to do.
    void WaitForLoadingThread(uint64_t seenCount, double maxSeconds);

    Thread m_Thread;
    ThreadPriority m_Priority;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    Mutex m_IntegrationMutex;
    PreloadOperationArray m_Queue;
    PreloadOperationArray m_FinishedOperations;
    PreloadManagerOperation* m_CurrentOperation;
    std::atomic<PreloadManagerOperation*> m_IntegrationRequest;
    std::atomic<void*> m_ScriptDomain;
    std::atomic<bool> m_QuitRequested;
    std::atomic<bool> m_LoopExited;
    // Wakes the idle loading thread when an operation is queued or the thread is to quit.
    WakeSignal m_QueueSignal;
    // Wakes the main thread when the loading thread lets it integrate objects, asks for an
    // operation's main-thread step, finishes an operation or leaves its loop.
    WakeSignal m_MainThreadSignal;
};

PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void StopPreloadManager();
void ReleasePreloadManager();

// Collects unused assets on the main thread, in queue order with the other operations.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    static UnloadUnusedAssetsOperation* UnloadUnusedAssets();

    void Perform() override {}
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() const override { return true; }
    KorvaStr GetDebugName() const override { return "Garbage Collect Assets"; }
};
