// The reference-counted handle of work that finishes later (level and bundle loads, unloading
// unused assets, downloads), and the base of the operations the background loader runs. A script
// coroutine that waits on an operation is resumed through the callback stored here.
#pragma once

#include <atomic>

#include "Runtime/Containers/KorvaString.h"

class Object;

class AsyncOperation
{
public:
    typedef void CoroutineCallback(Object* behaviour, void* userData);
    typedef void CoroutineCleanup(void* userData);

    AsyncOperation();
    virtual ~AsyncOperation();

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // Any thread. The creator holds the first reference; the last Release deletes the operation.
    // Every operation is made with KORVA_NEW(Type, kMemFile), the label Release frees it under.
    void Retain();
    void Release();
    int GetReferenceCount() const { return m_RefCount.load(); }

    // Main thread. Nulls clear the registration.
    void SetCoroutineCallback(CoroutineCallback* callback, Object* behaviour, void* userData, CoroutineCleanup* cleanup);
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Resumes the waiting coroutine (when its behaviour still exists) and cleans it up, once.
    void InvokeCoroutine();
    // Cleans the waiting coroutine up without resuming it.
    void CleanupCoroutine();

private:
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    std::atomic<int> m_RefCount;
    CoroutineCallback* m_CoroutineCallback;
    CoroutineCleanup* m_CoroutineCleanup;
    void* m_UserData;
    int m_BehaviourInstanceID;
};

// An operation of the background loader: Perform runs on the loading thread, IntegrateMainThread
// (when HasIntegrateMainThread) on the main thread while the loading thread waits for it.
class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation();

    bool IsDone() const override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() const override;
    int GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    virtual void Perform() = 0;
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() const { return false; }
    virtual bool MustCompleteNextFrame() const { return false; }
    virtual KorvaStr GetDebugName() const = 0;

protected:
    void SetProgress(float progress);
    // The progress float that a bulk load's progress sink writes into.
    float* GetProgressTarget() { return &m_Progress; }
    // Progress 1.0, then a full barrier, then done: whoever sees done sees the final progress.
    void PublishDone();

private:
    std::atomic<int> m_Priority;
    std::atomic<bool> m_Done;
    float m_Progress;
};
