// The asynchronous operation handle: reference counting, the waiting coroutine's registration,
// and the progress and completion publication of background-loader operations.
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"

// The count starts at 1 for the creator, so a new operation needs no Retain and a single Release
// deletes it.
AsyncOperation::AsyncOperation()
    : m_RefCount(1)
    , m_CoroutineCallback(nullptr)
    , m_CoroutineCleanup(nullptr)
    , m_UserData(nullptr)
    , m_BehaviourInstanceID(0)
{
}

AsyncOperation::~AsyncOperation() = default;

void AsyncOperation::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void AsyncOperation::Release()
{
    // fetch_sub returns the count from before the subtraction, so 1 means this call dropped the
    // last reference. With two holders the first Release reads 2 and the second reads 1 and
    // deletes.
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
    {
        AsyncOperation* self = this;
        KORVA_DELETE(self, kMemFile);
    }
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback* callback, Object* behaviour, void* userData, CoroutineCleanup* cleanup)
{
    // Only the ID is kept, so a behaviour destroyed during the wait is looked up and found missing
    // instead of being reached through a stale pointer; 0 stands for no behaviour.
    m_BehaviourInstanceID = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    m_CoroutineCallback = callback;
    m_CoroutineCleanup = cleanup;
    m_UserData = userData;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;

    // The registration is cleared before either callback runs: the clean-up usually releases the
    // coroutine's reference, which may be the last one and delete this operation.
    CoroutineCallback* callback = m_CoroutineCallback;
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    void* userData = m_UserData;
    const int behaviourInstanceID = m_BehaviourInstanceID;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);

    if (behaviourInstanceID != 0)
    {
        Object* behaviour = Object::IDToPointer(behaviourInstanceID);
        // An ID that is not in memory gets a second lookup here. If that also gives null, the
        // callback is skipped but the clean-up still runs.
        if (behaviour == nullptr)
            behaviour = ReadObjectFromPersistentManager(behaviourInstanceID);
        if (behaviour != nullptr)
            callback(behaviour, userData);
    }
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    CoroutineCleanup* cleanup = m_CoroutineCleanup;
    void* userData = m_UserData;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (cleanup != nullptr)
        cleanup(userData);
}

PreloadManagerOperation::PreloadManagerOperation()
    : m_Priority(0)
    , m_Done(false)
    , m_Progress(0.0f)
{
}

float PreloadManagerOperation::GetProgress() const
{
    // The atomic view lets one thread read the plain float while another writes it. Relaxed order
    // is enough because PublishDone orders the final value before done.
    return std::atomic_ref<float>(const_cast<float&>(m_Progress)).load(std::memory_order_relaxed);
}

void PreloadManagerOperation::SetProgress(float progress)
{
    std::atomic_ref<float>(m_Progress).store(progress, std::memory_order_relaxed);
}

void PreloadManagerOperation::PublishDone()
{
    SetProgress(1.0f);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Done.store(true, std::memory_order_release);
}
