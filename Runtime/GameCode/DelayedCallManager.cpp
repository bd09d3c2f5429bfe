// The delayed-call queue: queuing, the update pass that keeps its place through m_WalkNext and
// the pass stamp while callbacks queue and cancel calls, and cancelling.
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Misc/TimeManager.h"

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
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
    record.dueTime = (delay == 0.0f ? -1.0 : (double)delay) + time.GetCurTime();
    record.firstFrame = (modeMask & kCallNotBeforeNextFrame) != 0 ? time.GetFrameCount() + 1 : -1;
    record.repeatInterval = repeatInterval;
    record.repeating = repeatInterval != 0.0f;
    record.dueAtOnce = delay == 0.0f;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.target = target;
    record.modeMask = modeMask;
    record.passStamp = m_PassCounter;
    // A multiset inserts after the records with the same due time.
    m_Calls.insert(record);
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
        m_WalkNext = record;
        ++m_WalkNext;

        if ((record->modeMask & modeMask) == 0 || record->passStamp == m_PassCounter || record->firstFrame > frame)
        {
            record = m_WalkNext;
            continue;
        }

        Object* target = Object::IDToPointerNoThreadCheck(record->target.GetInstanceID());
        if (target == nullptr)
        {
            CleanupUserData* cleanup = record->cleanup;
            void* userData = record->userData;
            m_Calls.erase(record);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        else if (!record->repeating)
        {
            DelayedCall* callback = record->callback;
            CleanupUserData* cleanup = record->cleanup;
            void* userData = record->userData;
            m_Calls.erase(record);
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
            repeated.dueAtOnce = false;
            repeated.dueTime += (double)repeated.repeatInterval;
            if ((repeated.modeMask & kCallNotBeforeNextFrame) != 0)
                repeated.firstFrame = frame + 1;
            // An interval too small to move the due time would bring the pass back to this
            // record for ever: it waits for the next pass instead.
            if (repeated.dueTime == record->dueTime)
                repeated.passStamp = m_PassCounter;
            m_Calls.insert(repeated);
            m_Calls.erase(record);
            repeated.callback(target, repeated.userData);
        }
        record = m_WalkNext;
    }
    m_WalkNext = m_Calls.end();
}

void DelayedCallManager::RemoveAndCleanup(Container::iterator record)
{
    if (record == m_WalkNext)
        ++m_WalkNext;
    CleanupUserData* cleanup = record->cleanup;
    void* userData = record->userData;
    m_Calls.erase(record);
    if (cleanup != nullptr && userData != nullptr)
        cleanup(userData);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> target, DelayedCall* callback, ShouldCancelCall* shouldCancel, void* cancelUserData)
{
    Container::iterator record = m_Calls.begin();
    while (record != m_Calls.end())
    {
        Container::iterator next = record;
        ++next;
        if (record->target == target && record->callback == callback && (shouldCancel == nullptr || shouldCancel(record->userData, cancelUserData)))
            RemoveAndCleanup(record);
        record = next;
    }
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> target, DelayedCall* callbackA, DelayedCall* callbackB)
{
    Container::iterator record = m_Calls.begin();
    while (record != m_Calls.end())
    {
        Container::iterator next = record;
        ++next;
        if (record->target == target && (record->callback == callbackA || record->callback == callbackB))
            RemoveAndCleanup(record);
        record = next;
    }
}

void DelayedCallManager::CancelAllCallDelayed(PPtr<Object> target)
{
    Container::iterator record = m_Calls.begin();
    while (record != m_Calls.end())
    {
        Container::iterator next = record;
        ++next;
        if (record->target == target)
            RemoveAndCleanup(record);
        record = next;
    }
}

bool DelayedCallManager::HasDelayedCall(PPtr<Object> target, DelayedCall* callback, ShouldCancelCall* shouldCancel, void* cancelUserData) const
{
    for (Container::const_iterator record = m_Calls.begin(); record != m_Calls.end(); ++record)
    {
        if (record->target == target && record->callback == callback && (shouldCancel == nullptr || shouldCancel(record->userData, cancelUserData)))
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
