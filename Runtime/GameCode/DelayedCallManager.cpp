// The delayed-call queue: queuing, the update pass that keeps its place through m_WalkNext and
// the pass stamp while callbacks queue and cancel calls, and cancelling.
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Misc/TimeManager.h"

#include <algorithm>

// Queues callbacks by due time and runs those that have come due in each Update whose mode
// matches. m_Calls holds the records in time order, and m_ByTarget maps a target's instance ID to
// iterators into it, so cancelling and querying look at that target's records alone; Insert and
// Erase keep the two in step. During a pass m_WalkNext holds the record to visit next, and
// cancelling moves it on when that record goes. Outside a pass it is the end iterator. User data
// goes to its clean-up function when its record is finally dropped, if both are set.
DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_NextSequence(0)
    , m_PassCounter(0)
{
    m_WalkNext = m_Calls.end();
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
}

void DelayedCallManager::CallDelayed(DelayedCall* callback, PPtr<Object> target, float delay, void* userData, float repeatInterval, CleanupUserData* cleanup, int modeMask)
{
    const TimeManager& time = GetTimeManager();
    Callback record;
    // No delay is stored as one second in the past: at time 10.0 a delay of 0 gives 9.0 and a
    // delay of 0.5 gives 10.5. Such a call sorts ahead of calls due now and passes the time test
    // straight away.
    record.dueTime = (delay == 0.0f ? -1.0 : (double)delay) + time.GetCurTime();
    // Queued in frame 7 with the flag, the call is held until frame 8. Without it, -1 lets any
    // frame pass.
    record.firstFrame = (modeMask & kCallNotBeforeNextFrame) != 0 ? time.GetFrameCount() + 1 : -1;
    record.repeatInterval = repeatInterval;
    record.repeating = repeatInterval != 0.0f;
    record.dueAtOnce = delay == 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.target = target;
    record.modeMask = modeMask;
    // A call queued by a callback carries the running pass's number and is skipped until the next
    // pass. One queued between passes has an older number by the time Update has counted up.
    record.passStamp = m_PassCounter;
    Insert(record);
}

// A multiset inserts after the records with the same due time.
void DelayedCallManager::Insert(const Callback& record)
{
    Callback stamped = record;
    // The sequence repeats the multiset's order among equal due times, so FindTargetCalls can sort
    // its matches the way Update would visit them.
    stamped.sequence = m_NextSequence++;
    const Container::iterator inserted = m_Calls.insert(stamped);
    m_ByTarget.emplace(inserted->target.GetInstanceID(), inserted);
}

// The index entry goes first, since finding it reads the target from the record. A target can have
// several records, so iterators are compared to drop just this one. m_WalkNext is not adjusted
// here; that is up to the caller.
void DelayedCallManager::Erase(Container::iterator record)
{
    const std::pair<TargetIndex::iterator, TargetIndex::iterator> range = m_ByTarget.equal_range(record->target.GetInstanceID());
    for (TargetIndex::iterator entry = range.first; entry != range.second; ++entry)
    {
        if (entry->second == record)
        {
            m_ByTarget.erase(entry);
            break;
        }
    }
    m_Calls.erase(record);
}

// Matches are collected before anything is erased, because erasing inside the loop would
// invalidate the index range being walked. The sort is needed because the index does not order a
// target's records by due time.
template<class Test>
void DelayedCallManager::FindTargetCalls(PPtr<Object> target, Test test, dynamic_array<Container::iterator>& found) const
{
    const std::pair<TargetIndex::const_iterator, TargetIndex::const_iterator> range = m_ByTarget.equal_range(target.GetInstanceID());
    for (TargetIndex::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        if (test(*entry->second))
            found.push_back(entry->second);
    }
    std::sort(found.begin(), found.end(), [](Container::iterator a, Container::iterator b) {
        return a->dueTime != b->dueTime ? a->dueTime < b->dueTime : a->sequence < b->sequence;
    });
}

void DelayedCallManager::Update(int modeMask)
{
    const TimeManager& time = GetTimeManager();
    const double now = time.GetCurTime();
    const int frame = time.GetFrameCount();
    ++m_PassCounter;

    Container::iterator record = m_Calls.begin();
    // The pass stops at the first record that is not due, whatever its mode.
    while (record != m_Calls.end() && now >= record->dueTime)
    {
        // Saved before any callback runs, as the current record may be erased. A record inserted
        // between the current one and this one is not visited until the next pass.
        m_WalkNext = record;
        ++m_WalkNext;

        // A skipped record stays queued. The reasons are a mode this pass does not serve, being
        // queued or held back during this very pass, or a first frame still to come.
        if ((record->modeMask & modeMask) == 0 || record->passStamp == m_PassCounter || record->firstFrame > frame)
        {
            record = m_WalkNext;
            continue;
        }

        // Looked up by ID for each record, since an earlier callback may have destroyed the
        // target. The call is then dropped, but its user data is still cleaned up.
        Object* target = Object::IDToPointerNoThreadCheck(record->target.GetInstanceID());
        if (target == nullptr)
        {
            CleanupUserData* cleanup = record->cleanup;
            void* userData = record->userData;
            Erase(record);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        else if (!record->repeating)
        {
            DelayedCall* callback = record->callback;
            CleanupUserData* cleanup = record->cleanup;
            void* userData = record->userData;
            // Erased before the callback, so a callback that cancels its target's calls does not
            // find this one and clean up its user data a second time. The fields were copied
            // because the record is gone afterwards.
            Erase(record);
            callback(target, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        else
        {
            Callback repeated = *record;
            // A call queued with no delay was put a second early to be due at once; counting
            // its repeats from there would run it again at once.
            if (repeated.dueAtOnce && repeated.repeatInterval > 0.0f)
                repeated.dueTime += 1.0;
            // Queued at 10.0 with no delay and an interval of 2, the record is stored at 9.0. The
            // first repeat is due at 9 + 1 + 2 = 12.0 and, with the flag cleared, the next at
            // 14.0.
            repeated.dueAtOnce = false;
            repeated.dueTime += (double)repeated.repeatInterval;
            if ((repeated.modeMask & kCallNotBeforeNextFrame) != 0)
                repeated.firstFrame = frame + 1;
            // An interval too small to move the due time would bring the pass back to this
            // record for ever: it waits for the next pass instead.
            if (repeated.dueTime == record->dueTime)
                repeated.passStamp = m_PassCounter;
            // The repeat is queued before the callback runs, so the callback can cancel it. No
            // clean-up happens here because the user data moves on to the new record.
            Insert(repeated);
            Erase(record);
            repeated.callback(target, repeated.userData);
        }
        record = m_WalkNext;
    }
    m_WalkNext = m_Calls.end();
}

void DelayedCallManager::RemoveAndCleanup(Container::iterator record)
{
    // Erasing the record that Update would visit next would leave it with a dead iterator, so the
    // place moves on first.
    if (record == m_WalkNext)
        ++m_WalkNext;
    CleanupUserData* cleanup = record->cleanup;
    void* userData = record->userData;
    Erase(record);
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> target, DelayedCall* callback, ShouldCancelCall* shouldCancel, void* cancelUserData)
{
    dynamic_array<Container::iterator> found(kMemTempAlloc);
    FindTargetCalls(target, [&](const Callback& record) {
        // A null shouldCancel accepts every call of this callback. Otherwise it decides from the
        // queued user data, and it has judged all the candidates before the first is removed.
        return record.callback == callback && (shouldCancel == nullptr || shouldCancel(record.userData, cancelUserData));
    }, found);
    for (Container::iterator record : found)
        RemoveAndCleanup(record);
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> target, DelayedCall* callbackA, DelayedCall* callbackB)
{
    dynamic_array<Container::iterator> found(kMemTempAlloc);
    FindTargetCalls(target, [&](const Callback& record) { return record.callback == callbackA || record.callback == callbackB; }, found);
    for (Container::iterator record : found)
        RemoveAndCleanup(record);
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> target)
{
    dynamic_array<Container::iterator> found(kMemTempAlloc);
    FindTargetCalls(target, [](const Callback&) { return true; }, found);
    for (Container::iterator record : found)
        RemoveAndCleanup(record);
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> target, DelayedCall* callback, ShouldCancelCall* shouldCancel, void* cancelUserData) const
{
    const std::pair<TargetIndex::const_iterator, TargetIndex::const_iterator> range = m_ByTarget.equal_range(target.GetInstanceID());
    for (TargetIndex::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        const Callback& record = *entry->second;
        if (record.callback == callback && (shouldCancel == nullptr || shouldCancel(record.userData, cancelUserData)))
            return true;
    }
    return false;
}

void DelayedCallManager::ClearAll()
{
    // The clean-ups run before the records go, in due-time order; no callback is called.
    for (Container::iterator record = m_Calls.begin(); record != m_Calls.end(); ++record)
    {
        if (record->cleanup != nullptr && record->userData != nullptr)
            record->cleanup(record->userData);
    }
    m_Calls.clear();
    m_ByTarget.clear();
    // If a callback clears the queue, the running pass picks up this end iterator and stops.
    m_WalkNext = m_Calls.end();
}

DelayedCallManager& GetDelayedCallManager()
{
    return static_cast<DelayedCallManager&>(GetManagerFromContext(ManagerContext::kDelayedCallManager));
}

void CallDelayed(DelayedCall* callback, PPtr<Object> target, float delay, void* userData, float repeatInterval, CleanupUserData* cleanup, int modeMask)
{
    GetDelayedCallManager().CallDelayed(callback, target, delay, userData, repeatInterval, cleanup, modeMask);
}

IMPLEMENT_CLASS(DelayedCallManager)
IMPLEMENT_OBJECT_SERIALIZE(DelayedCallManager)

IMPLEMENT_REGISTER_CLASS(DelayedCallManager, nullptr, nullptr, nullptr)
