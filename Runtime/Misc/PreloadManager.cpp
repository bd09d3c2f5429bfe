// The preload manager: the loading thread's loop over the queue, the main thread's per-frame
// step (integration within budget, the waiting operation's main-thread step, resuming waiters),
// the blocking waits and the shutdown that drains the thread.
#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PreloadManager* gPreloadManager = nullptr;

ProfilerInformation gIntegrateAssetsInBackground("Application.Integrate Assets in Background", kProfilerLoading);
ProfilerInformation gWaitForAsyncOperationToComplete("Application.WaitForAsyncOperationToComplete", kProfilerLoading);

// The stack is 0x80000 bytes, which is 512 KiB.
const uint32_t kLoadingThreadStackSize = 0x80000;
const int kLoadingThreadProcessor = 1;
// The three poll times are upper bounds in seconds, as a signal ends a wait sooner. They bound the
// idle loading thread, LockPreloading and Stop in that order.
const double kIdlePollSeconds = 0.1;
const double kLockPollSeconds = 0.004;
const double kStopPollSeconds = 0.01;
}

float GetPreloadIntegrationBudget(ThreadPriority priority)
{
    // A loading thread at higher priority delivers objects faster, so the main thread spends more
    // of each step on them. The below-normal priority has no case of its own and takes the default
    // of 4 ms, as does a value outside the enumeration.
    switch ((int)priority)
    {
    case kLowPriority: return 0.002f;
    case kNormalPriority: return 0.010f;
    case kHighPriority: return 0.050f;
    default: return 0.004f;
    }
}

// m_LoopExited starts true because no thread runs yet, so Stop on a manager that never loaded does
// not wait for a loop to end.
PreloadManager::PreloadManager()
    : m_Queue(kMemFile)
    , m_FinishedOperations(kMemFile)
    , m_CurrentOperation(nullptr)
    , m_IntegrationRequest(nullptr)
    , m_ScriptDomain(nullptr)
    , m_QuitRequested(false)
    , m_LoopExited(true)
{
    m_Thread.SetName("KorvaPreload");
    m_Priority = m_Thread.GetPriority();
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // This reference belongs to the queue. It is released in InvokeCoroutineCallbacks once the
    // operation has finished, or in Stop if it never ran.
    operation->Retain();
    m_Queue.push_back(operation);
    m_QueueSignal.Signal();
}

int PreloadManager::FindTopPriorityOperation(const PreloadOperationArray& queue)
{
    int best = -1;
    for (size_t i = 0; i < queue.size(); ++i)
    {
        // The strict comparison lets the earlier operation win a tie. With priorities 0, 5, 5 the
        // best index goes from 0 to 1 and stays there, since 5 is not above 5.
        if (best == -1 || queue[i]->GetPriority() > queue[(size_t)best]->GetPriority())
            best = (int)i;
    }
    return best;
}

namespace
{
struct IdleWait
{
    WakeSignal* queueSignal;
    uint64_t seenCount;
};

// The idle poll's period stays as the bound; queueing an operation ends the wait at once.
void WaitIdlePoll(void* wait)
{
    IdleWait* idle = static_cast<IdleWait*>(wait);
    idle->queueSignal->WaitForSignalSince(idle->seenCount, kIdlePollSeconds);
}

void WaitForSemaphore(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->WaitForSignal();
}

// An attached thread blocked outside script code would stop a collection from the main thread.
// The runtime copies the stack from its own frames up to the marker, so the marker lives in a
// frame of its own without sanitizer guard zones.
__attribute__((noinline, no_sanitize_address)) void WaitOutsideScriptCode(bool attached, void (*wait)(void*), void* argument)
{
    // A thread that was never attached is unknown to the script runtime, so it can wait without
    // entering a region.
    if (!attached)
    {
        wait(argument);
        return;
    }
    void* stackData = nullptr;
    void* cookie = mono_threads_enter_gc_safe_region(&stackData);
    wait(argument);
    mono_threads_exit_gc_safe_region(cookie, &stackData);
}
}

void* PreloadManager::ThreadEntry(void* userData)
{
    profiler_initialize_thread("PreloadManager Thread", false);
    static_cast<PreloadManager*>(userData)->Run();
    profiler_cleanup_thread();
    return nullptr;
}

void PreloadManager::Run()
{
    // The main thread stores its domain before it starts this thread, and the exchange takes it
    // once. Null means there is no script runtime to attach to, and the waits below then skip the
    // GC-safe region.
    MonoDomain* domain = static_cast<MonoDomain*>(m_ScriptDomain.exchange(nullptr));
    if (domain != nullptr)
        mono_thread_attach(domain);

    while (!m_QuitRequested.load() && !m_Thread.IsQuitSignaled())
    {
        PreloadManagerOperation* operation = nullptr;
        // The count is read before the queue is examined. An operation added between that look and
        // the wait has already raised the count, so the wait ends at once instead of sleeping for
        // the whole poll.
        IdleWait idle = { &m_QueueSignal, m_QueueSignal.GetCount() };
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!m_Queue.empty())
            {
                const int index = FindTopPriorityOperation(m_Queue);
                operation = m_Queue[(size_t)index];
                m_Queue.erase(m_Queue.begin() + index);
                // The operation becomes current under the same lock that takes it off the queue.
                // HasWork therefore cannot catch a moment when it is in neither place and report
                // that nothing is left.
                m_CurrentOperation = operation;
            }
        }
        if (operation == nullptr)
        {
            WaitOutsideScriptCode(domain != nullptr, &WaitIdlePoll, &idle);
            continue;
        }

        // Held throughout Perform, which is what lets LockPreloading keep loading out and
        // IsLoading report a running step.
        m_IntegrationMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            // The main thread may integrate only while this thread does not hold the lock.
            m_IntegrationRequest.store(operation, std::memory_order_seq_cst);
            m_IntegrationMutex.Unlock();
            m_MainThreadSignal.Signal();
            // Integration may collect the script heap (after a level load) while this thread,
            // attached to the script runtime, waits here.
            WaitOutsideScriptCode(domain != nullptr, &WaitForSemaphore, &m_IntegrationSemaphore);
            // Taken again so that the operation is handed to the finished list with the lock held,
            // as on the path without a main-thread step.
            m_IntegrationMutex.Lock();
        }
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_FinishedOperations.push_back(operation);
            m_CurrentOperation = nullptr;
        }
        m_IntegrationMutex.Unlock();
        // Signalled after the unlock, so a main thread woken in LockPreloading does not find this
        // step still holding the mutex.
        m_MainThreadSignal.Signal();
    }

    if (domain != nullptr)
        mono_thread_detach(mono_thread_current());
    // Set before the signal, so that Stop sees the loop has ended when the signal wakes it.
    m_LoopExited.store(true);
    m_MainThreadSignal.Signal();
}

void PreloadManager::SetThreadPriority(ThreadPriority priority)
{
    m_Priority = priority;
    m_Thread.SetPriority(priority);
}

void PreloadManager::UpdatePreloadingSingleStep(bool stopping)
{
    // While stopping the thread is draining; starting it again would undo the stop.
    if (!stopping && !m_Thread.IsRunning())
    {
        bool queued;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            queued = !m_Queue.empty();
        }
        if (queued)
        {
            // An earlier Stop leaves the quit flag set, and the new thread would leave its loop at
            // once if the flag were cleared only after the start.
            m_QuitRequested.store(false);
            m_LoopExited.store(false);
            m_ScriptDomain.store(mono_domain_get());
            if (PersistentManager* persistentManager = GetPersistentManagerPtr())
                persistentManager->SetIntegrationAllowedSignal(&m_MainThreadSignal);
            // The kept priority is applied once the thread exists. If the start fails,
            // m_LoopExited goes back to true because there is no loop to wait for.
            if (m_Thread.Run(&PreloadManager::ThreadEntry, this, kLoadingThreadStackSize, kLoadingThreadProcessor))
                m_Thread.SetPriority(m_Priority);
            else
                m_LoopExited.store(true);
        }
    }

    // This also runs while stopping, so objects that the loading thread has handed over are still
    // integrated as it drains. At normal priority the budget is 0.010 s for each step.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->IntegrateThreadedObjects(GetPreloadIntegrationBudget(GetThreadPriority()));
    // The loading thread waits for the load's procedural materials; they are uploaded here.
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        if (!substances->AreIntegratingQueuesEmpty())
            substances->Update(stopping);

    PreloadManagerOperation* request = m_IntegrationRequest.load(std::memory_order_seq_cst);
    if (request != nullptr && (stopping || request->GetAllowSceneActivation()))
    {
        // Cleared before the loading thread is released. Once the semaphore is signalled that
        // thread may publish the next operation's request, and a later store of null would wipe it
        // out, leaving the thread waiting forever.
        m_IntegrationRequest.store(nullptr);
        request->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_IntegrationSemaphore.Signal();
    }

    InvokeCoroutineCallbacks();
}

void PreloadManager::InvokeCoroutineCallbacks()
{
    PreloadOperationArray finished(kMemFile);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Swapping the list out lets the callbacks run without the mutex. A resumed waiter may
        // queue new work through AddToQueue, which takes the same mutex.
        finished.swap(m_FinishedOperations);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::UpdatePreloading()
{
    PROFILER_AUTO(gIntegrateAssetsInBackground, nullptr);
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // One urgent operation, queued or current, turns this frame into a wait for the whole
        // queue, including operations that are not urgent themselves.
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_CurrentOperation != nullptr)
            mustComplete = mustComplete || m_CurrentOperation->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

bool PreloadManager::HasWork()
{
    if (m_IntegrationMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

bool PreloadManager::IsWaitingForSceneActivation()
{
    // The request is cleared on the main thread, and the queue's reference is dropped there later,
    // so the operation outlives this check when it is made on the main thread.
    PreloadManagerOperation* request = m_IntegrationRequest.load(std::memory_order_seq_cst);
    return request != nullptr && !request->GetAllowSceneActivation();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    PROFILER_AUTO(gWaitForAsyncOperationToComplete, nullptr);
    while (HasWork())
    {
        // Read before the step: whatever the loading thread signals from here on ends the wait.
        const uint64_t seen = m_MainThreadSignal.GetCount();
        UpdatePreloadingSingleStep(false);
        // Nothing can finish while the loading thread waits for an activation that is off.
        if (IsWaitingForSceneActivation())
            break;
        PersistentManager* persistentManager = GetPersistentManagerPtr();
        // The wait is skipped when objects are ready to integrate, because the next step can take
        // another budget's worth of them straight away.
        if (persistentManager == nullptr || !persistentManager->IsIntegrationAllowed() || !persistentManager->HasThreadedObjectsToIntegrate())
            LevelLoadingLoop(m_MainThreadSignal, seen);
    }
}

void PreloadManager::LockPreloading()
{
    PROFILER_AUTO(gIntegrateAssetsInBackground, nullptr);
    for (;;)
    {
        const uint64_t seen = m_MainThreadSignal.GetCount();
        // A plain Lock could deadlock: the loading thread holds the mutex in Perform, where it may
        // itself be waiting for the main thread to integrate objects. Trying and stepping in turn
        // lets it finish. The loop ends with the mutex held, to be released by UnlockPreloading.
        if (m_IntegrationMutex.TryLock())
            break;
        UpdatePreloadingSingleStep(false);
        m_MainThreadSignal.WaitForSignalSince(seen, kLockPollSeconds);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_IntegrationMutex.Unlock();
}

bool PreloadManager::IsLoading()
{
    // False while an operation waits for its main-thread step, since Run gives up the mutex for
    // that time. IsLoadingOrQueued still reports that operation through m_CurrentOperation.
    return m_IntegrationMutex.IsLocked();
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (IsLoading())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::Stop()
{
    // The flag is set before the signal, so an idle loading thread that wakes finds it and leaves
    // the loop.
    m_QuitRequested.store(true);
    m_QueueSignal.Signal();
    {
        PROFILER_AUTO(gIntegrateAssetsInBackground, nullptr);
        while (m_Thread.IsRunning() && !m_LoopExited.load())
        {
            const uint64_t seen = m_MainThreadSignal.GetCount();
            // Stepping with stopping set runs a waiting main-thread step even if its activation is
            // off. Without it the loading thread would stay on its semaphore and never reach the
            // quit check.
            UpdatePreloadingSingleStep(true);
            if (m_LoopExited.load())
                break;
            m_MainThreadSignal.WaitForSignalSince(seen, kStopPollSeconds);
        }
    }
    m_Thread.WaitForExit(true);
    // The signal is a member of this manager, so the persistent manager must let go of it before
    // the manager is destroyed.
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->SetIntegrationAllowedSignal(nullptr);
    // Operations that finished during the drain still resume their waiters. Anything those waiters
    // queue now is dropped below with the rest.
    InvokeCoroutineCallbacks();

    PreloadOperationArray dropped(kMemFile);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        dropped.swap(m_Queue);
        m_FinishedOperations.clear();
    }
    // Outside the mutex: a clean-up may release the last reference and run a destructor.
    for (PreloadManagerOperation* operation : dropped)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_ScriptDomain.store(nullptr);
}

void PreloadManager::UnloadUnusedAssetsImmediate(bool includeScriptHeap)
{
    // With the mutex held no operation can be in Perform, so the collection does not run alongside
    // a load.
    LockPreloading();
    GarbageCollectSharedAssets(includeScriptHeap);
    UnlockPreloading();
}

PreloadManager& GetPreloadManager()
{
    // Created on first use, whereas GetPreloadManagerPtr only reports the manager and can return
    // null.
    if (gPreloadManager == nullptr)
        gPreloadManager = KORVA_NEW(PreloadManager, kMemManager)();
    return *gPreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager;
}

void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}

void ReleasePreloadManager()
{
    KORVA_DELETE(gPreloadManager, kMemManager);
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::UnloadUnusedAssets()
{
    UnloadUnusedAssetsOperation* operation = KORVA_NEW(UnloadUnusedAssetsOperation, kMemFile)();
    GetPreloadManager().AddToQueue(operation);
    // The caller owns the reference from creation and must release it; the queue holds a second
    // one.
    return operation;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    // Collection comes before PublishDone, so a caller that sees IsDone knows the unused assets
    // have been collected.
    GarbageCollectSharedAssets(true);
    PublishDone();
}
