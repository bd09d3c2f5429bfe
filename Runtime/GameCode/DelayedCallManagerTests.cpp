// Delayed calls against an injected clock: due times, frame phases, repeats, cancelling, and
// calls queued and cancelled by callbacks, run by the frame loop's phases in their order.
#include "Runtime/GameCode/DelayedCallManager.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/GameCode/BehaviourTestFixture.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
typedef std::vector<std::string> Calls;

double gClock = 0.0;
double InjectedClock() { return gClock; }

// One queued call's user data: its name and where it reports.
struct Named
{
    std::string name;
    Calls* log;
    std::function<void()> then;
};

void RecordCall(Object*, void* userData)
{
    Named* named = static_cast<Named*>(userData);
    named->log->push_back(named->name);
    if (named->then)
    {
        const std::function<void()> then = named->then;
        then();
    }
}

void OtherCall(Object*, void* userData) { RecordCall(nullptr, userData); }

void RecordCleanup(void* userData)
{
    Named* named = static_cast<Named*>(userData);
    named->log->push_back("cleanup " + named->name);
}

bool NameIs(void* callUserData, void* cancelUserData)
{
    return static_cast<Named*>(callUserData)->name == *static_cast<std::string*>(cancelUserData);
}

enum
{
    kFixedStep = DelayedCallManager::kCallAfterFixedStep,
    kFrameUpdate = DelayedCallManager::kCallAfterFrameUpdate,
    kFrameStart = DelayedCallManager::kCallAtFrameStart,
    kNextFrame = DelayedCallManager::kCallNotBeforeNextFrame,
    kAfterLoad = DelayedCallManager::kCallAfterLoad,
    kEndOfFrame = DelayedCallManager::kCallAtEndOfFrame
};

class DelayedCalls : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        gClock = 0.0;
        SetTimeSinceStartupSource(&InjectedClock);
        ManagerContextInitializeClasses();
        Behaviour::InitializeClass();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, CreateGameManager(kDelayedCallManagerClassID));
        m_Target = Object::Produce(RecordingObject::kTestClassID, 0, kMemBaseObject, kCreateOnMainThread);
        // The first frames after a reset do not follow the clock; from here on they do.
        Frame(0.0);
        Frame(0.0);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Target);
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kDelayedCallManager));
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        for (RecordingBehaviour* behaviour : m_Behaviours)
            KORVA_DELETE(behaviour, kMemBaseObject);
        Behaviour::CleanupClass();
        SetTimeSinceStartupSource(nullptr);
        ObjectRegistryFixture::TearDown();
    }

    Named* Call(const std::string& name)
    {
        m_Named.push_back(std::make_unique<Named>(Named{ name, &m_Log, nullptr }));
        return m_Named.back().get();
    }
    void Queue(const std::string& name, float delay, int mode, float repeat = 0.0f, Object* target = nullptr)
    {
        CallDelayed(&RecordCall, PPtr<Object>(target != nullptr ? target : m_Target), delay, Call(name), repeat, &RecordCleanup, mode);
    }

    // One frame in the player loop's order, the clock moved on by dt seconds first (at most a
    // third of a second, which the time manager would clamp).
    void Frame(double dt)
    {
        gClock += dt;
        DelayedCallManager& calls = GetDelayedCallManager();
        GetTimeManager().Update();
        Mark("start");
        calls.Update(kFrameStart);
        while (GetTimeManager().StepFixedTime())
        {
            GetFixedBehaviourManager().Update();
            calls.Update(kFixedStep);
        }
        Mark("update");
        GetBehaviourManager().Update();
        calls.Update(kFrameUpdate);
        Mark("late");
        GetLateBehaviourManager().Update();
        calls.Update(kFrameUpdate);
        GetUpdateManager().Update();
        Mark("end");
        calls.Update(kEndOfFrame);
    }
    void Frames(int count, double dt)
    {
        for (int i = 0; i < count; ++i)
            Frame(dt);
    }
    void Mark(const char* phase)
    {
        if (m_MarkPhases)
            m_Log.push_back(std::string("|") + phase);
    }
    // The log without phase marks.
    Calls CallsOnly() const
    {
        Calls calls;
        for (const std::string& entry : m_Log)
        {
            if (entry[0] != '|')
                calls.push_back(entry);
        }
        return calls;
    }

    Object* m_Target = nullptr;
    Calls m_Log;
    bool m_MarkPhases = false;
    std::vector<std::unique_ptr<Named> > m_Named;
    std::vector<RecordingBehaviour*> m_Behaviours;
};
}

TEST_F(DelayedCalls, CallsRunInDueTimeOrderAndEqualTimesInQueueOrder)
{
    Queue("half", 0.5f, kFrameUpdate);
    Queue("first", 0.25f, kFrameUpdate);
    Queue("second", 0.25f, kFrameUpdate);
    // Delay 0 is one second overdue: before a call that is only half a second overdue.
    Queue("minus half", -0.5f, kFrameUpdate);
    Queue("zero", 0.0f, kFrameUpdate);
    Frames(3, 0.25);
    EXPECT_EQ(CallsOnly(), (Calls{ "zero", "cleanup zero", "minus half", "cleanup minus half", "first", "cleanup first", "second", "cleanup second", "half", "cleanup half" }));
}

TEST_F(DelayedCalls, EachCallRunsInTheFirstPhaseOfItsModeOnceDue)
{
    struct Case
    {
        const char* name;
        int mode;
        // The phase mark that comes right before the call in the frame it runs.
        const char* phase;
    };
    const Case cases[] = {
        { "frame start", kFrameStart, "|start" },
        { "invoke", kFixedStep | kFrameUpdate, "|start" },
        { "frame update", kFrameUpdate, "|update" },
        { "end of frame", kEndOfFrame, "|end" },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_Log.clear();
        m_MarkPhases = true;
        Queue(row.name, 0.1f, row.mode);
        // The due time passes during the next frame's clock step: 0.2 s is two fixed steps.
        Frame(0.2);
        m_MarkPhases = false;
        Calls calls = m_Log;
        auto at = std::find(calls.begin(), calls.end(), std::string(row.name));
        ASSERT_NE(at, calls.end());
        // The invoke runs after the first fixed step, which follows the frame start.
        EXPECT_EQ(*(at - 1), row.phase);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(row.name)), 1);
    }
}

TEST_F(DelayedCalls, AnInvokeQueuedDuringUpdateRunsInTheFrameUpdatePassThatFollows)
{
    RecordingBehaviour* behaviour = KORVA_NEW(RecordingBehaviour, kMemBaseObject)("update", 0, &m_Log);
    m_Behaviours.push_back(behaviour);
    behaviour->onUpdate = [&]() {
        Queue("invoke", 0.0f, kFixedStep | kFrameUpdate);
        behaviour->onUpdate = nullptr;
    };
    behaviour->AddToManager();
    Frame(0.01);
    EXPECT_EQ(CallsOnly(), (Calls{ "update", "invoke", "cleanup invoke", "late update" }));
}

TEST_F(DelayedCalls, ACallQueuedByACallbackRunsNoEarlierThanTheNextPass)
{
    Named* outer = Call("outer");
    outer->then = [&]() { Queue("inner", -5.0f, kFrameUpdate); };
    CallDelayed(&RecordCall, PPtr<Object>(m_Target), 0.0f, outer, 0.0f, nullptr, kFrameUpdate);
    m_Log.clear();
    GetDelayedCallManager().Update(kFrameUpdate);
    EXPECT_EQ(m_Log, (Calls{ "outer" }));
    GetDelayedCallManager().Update(kFrameUpdate);
    EXPECT_EQ(m_Log, (Calls{ "outer", "inner", "cleanup inner" }));
}

TEST_F(DelayedCalls, ANextFrameCallRunsInTheNextFrameAtTheEarliest)
{
    Queue("coroutine", 0.0f, kFrameUpdate | kNextFrame);
    GetDelayedCallManager().Update(kFrameUpdate);
    EXPECT_TRUE(m_Log.empty());
    m_MarkPhases = true;
    Frame(0.01);
    EXPECT_EQ(m_Log, (Calls{ "|start", "|update", "coroutine", "cleanup coroutine", "|late", "|end" }));
}

TEST_F(DelayedCalls, ARepeatingCallRunsOnceDueAndEveryIntervalAfterUntilCancelled)
{
    const double start = GetTimeManager().GetCurTime();
    std::vector<double> runTimes;
    Named* repeating = Call("repeat");
    repeating->then = [&]() { runTimes.push_back(GetTimeManager().GetCurTime()); };
    CallDelayed(&RecordCall, PPtr<Object>(m_Target), 2.0f, repeating, 1.0f, &RecordCleanup, kFrameUpdate);

    Frames(24, 0.25);
    ASSERT_EQ(runTimes.size(), 5u);
    for (size_t i = 0; i < runTimes.size(); ++i)
    {
        const double due = start + 2.0 + (double)i;
        EXPECT_GE(runTimes[i], due - 1e-6);
        EXPECT_LT(runTimes[i], due + 0.25);
    }
    EXPECT_EQ(std::count(m_Log.begin(), m_Log.end(), std::string("cleanup repeat")), 0);

    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(m_Target), &RecordCall, nullptr, nullptr);
    EXPECT_EQ(m_Log.back(), "cleanup repeat");
    Frames(8, 0.25);
    EXPECT_EQ(runTimes.size(), 5u);
}

TEST_F(DelayedCalls, RepeatsCountFromTheTimeTheCallWasDueWhateverTheFirstDelay)
{
    // Frames of a quarter second (the clock moves before each): a call first due at d and
    // repeating every 0.5 s runs in the frame that reaches d, d + 0.5, ..., never twice at its start.
    const struct { float delay; size_t runs; } rows[] = { { 0.0f, 6 }, { 0.25f, 6 }, { 1.0f, 4 } };
    for (const auto& row : rows)
    {
        const double start = GetTimeManager().GetCurTime();
        std::vector<double> runTimes;
        Named* repeating = Call("repeat");
        repeating->then = [&]() { runTimes.push_back(GetTimeManager().GetCurTime() - start); };
        CallDelayed(&RecordCall, PPtr<Object>(m_Target), row.delay, repeating, 0.5f, &RecordCleanup, kFrameUpdate);
        Frames(11, 0.25);
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(m_Target), &RecordCall, nullptr, nullptr);
        ASSERT_EQ(row.runs, runTimes.size()) << "first delay " << row.delay;
        for (size_t i = 0; i < runTimes.size(); ++i)
        {
            const double due = row.delay + 0.5 * (double)i;
            EXPECT_GE(runTimes[i], due - 1e-6) << "first delay " << row.delay << ", run " << i;
            EXPECT_LE(runTimes[i], due + 0.25 + 1e-6) << "first delay " << row.delay << ", run " << i;
        }
    }
}

TEST_F(DelayedCalls, ANegativeIntervalNextFrameCallRunsOncePerFrameInTheFirstUpdatePass)
{
    m_MarkPhases = true;
    Queue("poll", 0.0f, kFrameUpdate | kNextFrame, -1.0f);
    Frames(3, 0.01);
    EXPECT_EQ(m_Log, (Calls{ "|start", "|update", "poll", "|late", "|end", "|start", "|update", "poll", "|late", "|end", "|start", "|update", "poll", "|late", "|end" }));
}

TEST_F(DelayedCalls, ACancelledNextRecordDoesNotRunInThePassThatCancelledIt)
{
    Named* first = Call("first");
    first->then = [&]() {
        std::string victim = "second";
        GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(m_Target), &RecordCall, &NameIs, &victim);
    };
    CallDelayed(&RecordCall, PPtr<Object>(m_Target), -2.0f, first, 0.0f, nullptr, kFrameUpdate);
    Queue("second", -1.5f, kFrameUpdate);
    Queue("third", -1.0f, kFrameUpdate);
    GetDelayedCallManager().Update(kFrameUpdate);
    EXPECT_EQ(m_Log, (Calls{ "first", "cleanup second", "third", "cleanup third" }));
}

TEST_F(DelayedCalls, ARecordOfADestroyedObjectIsDroppedWithItsCleanupAndNotCalled)
{
    Object* doomed = Object::Produce(RecordingObject::kTestClassID, 0, kMemBaseObject, kCreateOnMainThread);
    Queue("doomed", 0.0f, kFrameUpdate, 0.0f, doomed);
    CallDelayed(&RecordCall, PPtr<Object>(0), 0.0f, Call("nobody"), 0.0f, &RecordCleanup, kFrameUpdate);
    DestroySingleObject(doomed);
    GetDelayedCallManager().Update(kFrameUpdate);
    EXPECT_EQ(m_Log, (Calls{ "cleanup doomed", "cleanup nobody" }));
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
}

TEST_F(DelayedCalls, HasAndCancelMatchTargetFunctionAndPredicate)
{
    Object* other = Object::Produce(RecordingObject::kTestClassID, 0, kMemBaseObject, kCreateOnMainThread);
    Queue("a", 5.0f, kFrameUpdate);
    CallDelayed(&OtherCall, PPtr<Object>(m_Target), 5.0f, Call("b"), 0.0f, &RecordCleanup, kFrameUpdate);
    Queue("c", 5.0f, kFrameUpdate, 0.0f, other);
    DelayedCallManager& calls = GetDelayedCallManager();

    std::string missing = "zzz";
    std::string named = "a";
    EXPECT_TRUE(calls.HasDelayedCall(PPtr<Object>(m_Target), &RecordCall, nullptr, nullptr));
    EXPECT_TRUE(calls.HasDelayedCall(PPtr<Object>(m_Target), &RecordCall, &NameIs, &named));
    EXPECT_FALSE(calls.HasDelayedCall(PPtr<Object>(m_Target), &RecordCall, &NameIs, &missing));
    EXPECT_FALSE(calls.HasDelayedCall(PPtr<Object>(other), &OtherCall, nullptr, nullptr));

    calls.CancelCallDelayed2(PPtr<Object>(m_Target), &RecordCall, &OtherCall);
    EXPECT_EQ(m_Log, (Calls{ "cleanup a", "cleanup b" }));
    calls.CancelAllCallDelayed(PPtr<Object>(other));
    EXPECT_EQ(calls.GetCallCount(), 0u);
    DestroySingleObject(other);
}

// Cancelling goes by the target's own records, among them one a repeat put back in the queue;
// their clean-ups run in queue order, and the other targets' calls stay and run.
TEST_F(DelayedCalls, CancellingATargetReachesItsRequeuedRepeatsAndLeavesOtherTargetsAlone)
{
    Object* other = Object::Produce(RecordingObject::kTestClassID, 0, kMemBaseObject, kCreateOnMainThread);
    Queue("late", 3.0f, kFrameUpdate);
    Queue("other early", 0.5f, kFrameUpdate, 0.0f, other);
    Queue("repeat", 0.2f, kFrameUpdate, 1.0f);
    Queue("later", 3.0f, kFrameUpdate);
    Queue("other late", 2.5f, kFrameUpdate, 0.0f, other);
    Frame(0.25);
    EXPECT_EQ(m_Log, (Calls{ "repeat" }));

    m_Log.clear();
    DelayedCallManager& calls = GetDelayedCallManager();
    calls.CancelAllCallDelayed(PPtr<Object>(m_Target));
    EXPECT_EQ(m_Log, (Calls{ "cleanup repeat", "cleanup late", "cleanup later" }));
    EXPECT_FALSE(calls.HasDelayedCall(PPtr<Object>(m_Target), &RecordCall, nullptr, nullptr));
    EXPECT_TRUE(calls.HasDelayedCall(PPtr<Object>(other), &RecordCall, nullptr, nullptr));

    m_Log.clear();
    Frames(12, 0.25);
    EXPECT_EQ(m_Log, (Calls{ "other early", "cleanup other early", "other late", "cleanup other late" }));
    EXPECT_EQ(calls.GetCallCount(), 0u);
    DestroySingleObject(other);
}

TEST_F(DelayedCalls, AnAfterLoadPassRunsNoInvokeStartOrCoroutine)
{
    Queue("invoke", 0.0f, kFixedStep | kFrameUpdate);
    Queue("start", -10.0f, kFixedStep | kFrameUpdate | kFrameStart);
    Queue("coroutine", 0.0f, kFrameUpdate | kNextFrame);
    Queue("loaded", 0.0f, kAfterLoad);
    GetDelayedCallManager().Update(kAfterLoad);
    EXPECT_EQ(m_Log, (Calls{ "loaded", "cleanup loaded" }));
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 3u);
}

TEST_F(DelayedCalls, ClearAllRunsEveryCleanupAndNoCallback)
{
    Queue("b", 2.0f, kFrameUpdate);
    Queue("a", 1.0f, kFrameUpdate, 1.0f);
    GetDelayedCallManager().ClearAll();
    EXPECT_EQ(m_Log, (Calls{ "cleanup a", "cleanup b" }));
    EXPECT_EQ(GetDelayedCallManager().GetCallCount(), 0u);
}

TEST_F(DelayedCalls, TinyRepeatIntervalsLateInARunStillEndThePass)
{
    // Far into the run, where a 32-bit due time near 1000 s moves in steps of 61 microseconds.
    Frames(3000, 1.0 / 3.0);
    ASSERT_GT(GetTimeManager().GetCurTime(), 999.0);

    // Two repeating calls due at the same time take turns: each repeat sorts after the other's
    // record, so a due time that stops moving would bring the pass back to them for ever.
    std::map<std::string, int> runs;
    for (const char* name : { "small a", "small b", "stuck a", "stuck b" })
    {
        Named* call = Call(name);
        call->then = [&runs, name]() { ++runs[name]; };
        const bool stuck = name[1] == 't';
        // 1e-30 cannot move even a 64-bit due time.
        CallDelayed(&RecordCall, PPtr<Object>(m_Target), stuck ? 0.2f : 0.25f, call, stuck ? 1e-30f : 1e-6f, nullptr, kFrameUpdate);
    }

    Frame(0.25 + 1e-4);
    // The small interval catches up on the time it is overdue (about 100 microseconds).
    EXPECT_GT(runs["small a"], 50);
    EXPECT_LT(runs["small a"], 1000);
    EXPECT_GT(runs["small b"], 50);
    // The stuck ones wait for the next pass: once in each of the frame's two update passes.
    EXPECT_EQ(runs["stuck a"], 2);
    EXPECT_EQ(runs["stuck b"], 2);
}
