// DelayedCallManager: the global manager (slot 8) of calls that are to run later on behalf of
// an object: invokes, coroutine continuations, delayed starts and destruction. Each call is due
// at a game time and runs only in the frame phases its mode bits name.
#pragma once

#include <set>
#include <unordered_map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"

typedef void DelayedCall(Object* target, void* userData);
typedef void CleanupUserData(void* userData);
typedef bool ShouldCancelCall(void* callUserData, void* cancelUserData);

class DelayedCallManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(DelayedCallManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Bits 1, 2, 4, 16 and 32 are phases (the mask of one pass); bit 8 is a condition.
    enum
    {
        kCallAfterFixedStep = 1,
        kCallAfterFrameUpdate = 2,
        kCallAtFrameStart = 4,
        kCallNotBeforeNextFrame = 8,
        kCallAfterLoad = 16,
        kCallAtEndOfFrame = 32
    };

    struct Callback
    {
        // Double, not float: with float due times a repeat interval below the float spacing of
        // the game time stops advancing and a pass that revisits the call never ends.
        double dueTime;
        int firstFrame;
        float repeatInterval;
        bool repeating;
        // Queued with no delay: due at once, yet its repeats count from the time it was queued.
        bool dueAtOnce;
        void* userData;
        DelayedCall* callback;
        CleanupUserData* cleanup;
        PPtr<Object> target;
        int modeMask;
        int passStamp;
        // The order of records with the same due time: a multiset keeps them as inserted.
        uint64_t sequence;

        bool operator<(const Callback& other) const { return dueTime < other.dueTime; }
    };

    typedef std::multiset<Callback, std::less<Callback>, stl_allocator<Callback, kMemManagerId> > Container;
    // The records of each target instance ID, so that cancelling a target's calls costs its own
    // calls, not every pending one.
    typedef std::unordered_multimap<int, Container::iterator, std::hash<int>, std::equal_to<int>,
        stl_allocator<std::pair<const int, Container::iterator>, kMemManagerId> > TargetIndex;

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    ~DelayedCallManager() override;

    void CallDelayed(DelayedCall* callback, PPtr<Object> target, float delay, void* userData, float repeatInterval, CleanupUserData* cleanup, int modeMask);
    // One pass: runs, in due-time order, every due call whose mode contains a bit of the mask.
    virtual void Update(int modeMask);

    void CancelCallDelayed(PPtr<Object> target, DelayedCall* callback, ShouldCancelCall* shouldCancel, void* cancelUserData);
    void CancelCallDelayed2(PPtr<Object> target, DelayedCall* callbackA, DelayedCall* callbackB);
    void CancelAllCallDelayed(PPtr<Object> target);
    bool HasDelayedCall(PPtr<Object> target, DelayedCall* callback, ShouldCancelCall* shouldCancel, void* cancelUserData) const;
    void ClearAll();

    size_t GetCallCount() const { return m_Calls.size(); }

private:
    // Removes the record (keeping the running pass past it) and runs its clean-up.
    void RemoveAndCleanup(Container::iterator record);
    void Insert(const Callback& record);
    void Erase(Container::iterator record);
    // The target's records that pass the test, in queue order (due time, then insertion).
    template<class Test>
    void FindTargetCalls(PPtr<Object> target, Test test, dynamic_array<Container::iterator>& found) const;

    Container m_Calls;
    TargetIndex m_ByTarget;
    uint64_t m_NextSequence;
    Container::iterator m_WalkNext;
    int m_PassCounter;
};

DelayedCallManager& GetDelayedCallManager();

// Queues a call in the manager of slot 8. A delay of exactly 0 makes the call one second
// overdue, so it sorts before calls queued at the same moment with a small positive delay.
void CallDelayed(DelayedCall* callback, PPtr<Object> target, float delay, void* userData, float repeatInterval, CleanupUserData* cleanup, int modeMask);

template<class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
