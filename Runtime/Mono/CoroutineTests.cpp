// Coroutines of a script component stepped by the frame's delayed-call passes: what each kind
// of yield waits for, nesting, finished and failing coroutines, stopping by name and all, and
// the starts that report an error.
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Mono/ScriptComponentTestFixture.h"

#include <functional>
#include <string>

namespace
{
// Steps script coroutines through whole frames and compares the words they log with the pass marks
// around them. A test takes a component from Probe, starts coroutines directly or through a script
// method, runs frames and reads the log. TakeLog also empties the log, so a later check sees only
// what came after the one before. A start made between frames can resume in the very next frame's
// passes, while StartInNextFrame makes the start inside a frame, where a wrong same-frame resume
// would show. The active list and the delayed-call count reveal leftovers that the log cannot.
class Coroutines : public ScriptComponentFixture
{
protected:
    MonoBehaviour& Probe(bool active = true)
    {
        Korva::GameObject& gameObject = MakeGameObject("Runner", active);
        return AddScript(gameObject, "CoroutineProbe");
    }
    // Returns what the action printed to standard output. Googletest allows one capture at a time,
    // so calls must not be nested, and a failed expectation inside the action prints into the
    // captured text instead of the console.
    static std::string Captured(const std::function<void()>& action)
    {
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // Starts the coroutine of that name (or calls the script method that starts one) from the
    // frame-start pass of the next frame, so that the same-frame rules show.
    struct PassStart
    {
        const char* name;
        // True calls the named script method, which starts the coroutine itself; false takes the
        // name as that of the coroutine.
        bool throughScript;
    };
    // Runs as a delayed call, so the target comes back as a plain Object and the user data as the
    // PassStart the test still holds.
    static void StartFromPass(Object* target, void* userData)
    {
        const PassStart* start = static_cast<const PassStart*>(userData);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(target);
        if (start->throughScript)
            behaviour->CallMethodInactive(start->name);
        else
            behaviour->StartCoroutine(start->name, nullptr);
    }
    void StartInNextFrame(MonoBehaviour& behaviour, const PassStart& start)
    {
        // Only the address of start is queued and no clean-up is given, so the caller's PassStart
        // must outlive the next frame. The tests keep it in the same scope as their Frames call.
        CallDelayed(&StartFromPass, PPtr<Object>(&behaviour), 0.0f, const_cast<PassStart*>(&start), 0.0f, nullptr, DelayedCallManager::kCallAtFrameStart);
    }
};
}

// Each frame at 0.02 s holds one fixed step; "|x", "|u" and "|e" mark the after-fixed-step,
// after-Update and end-of-frame passes. Every coroutine starts in the first frame's start pass.
TEST_F(Coroutines, EachYieldResumesInItsPass)
{
    // In the null row the start pass of frame 1 logs null0, and the |u of that frame passes
    // without a resume; null1 follows the |u of frame 2 and null2 that of frame 3. The fixed-step
    // and end-of-frame rows do resume within frame 1, because their passes come after the start.
    const struct { const char* name; const char* method; const char* expected; } cases[] = {
        { "null resumes after Update of the next frame, never the same frame", "YieldNull", "null0 |x |u |e |x |u null1 |e |x |u null2 |e" },
        { "any other value waits like null", "YieldValue", "value0 |x |u |e |x |u value1 |e |x |u |e" },
        { "WaitForFixedUpdate resumes after the next fixed step", "WaitFixed", "fixed0 |x fixed1 |u |e |x |u |e |x |u |e" },
        { "WaitForEndOfFrame resumes in the same frame's end pass", "WaitEnd", "end0 |x |u |e end1 |x |u |e |x |u |e" },
    };
    for (const auto& row : cases)
    {
        // Each row gets a component of its own, so the active list checked at the end holds that
        // row's coroutine alone.
        MonoBehaviour& probe = Probe();
        const PassStart start { row.method, false };
        StartInNextFrame(probe, start);
        Frames(3, 0.02);
        EXPECT_EQ(row.expected, TakeLog()) << row.name;
        EXPECT_TRUE(probe.GetActiveCoroutines().empty()) << row.name;
    }
}

TEST_F(Coroutines, WaitForSecondsCountsGameTimeAndZeroWaitsForTheNextFrame)
{
    // With 0.25 s the wait begins in frame 1; frames 2, 3 and 4 are 0.1, 0.2 and 0.3 s later, so
    // frame 4 is the first one past the delay. With 0 s the wait ends in frame 2, as for null.
    const struct { const char* name; float seconds; const char* expected; } cases[] = {
        { "0 seconds waits like null", 0.0f, "wait0 |u |e |u wait1 |e |u |e |u |e |u |e" },
        { "0.25 seconds at 0.1 s frames is the fourth frame", 0.25f, "wait0 |u |e |u |e |u |e |u wait1 |e |u |e" },
    };
    for (const auto& row : cases)
    {
        MonoBehaviour& probe = Probe();
        // The field has to be set before the frames run, since the script method reads it only
        // when the start pass calls it.
        SetField(probe, "m_Seconds", row.seconds);
        // The script starts it by name with the float as the coroutine's argument.
        const PassStart start { "StartByNameWithFloat", true };
        StartInNextFrame(probe, start);
        // No fixed steps in these frames.
        GetTimeManager().SetFixedDeltaTime(10.0f);
        Frames(5, 0.1);
        EXPECT_EQ(row.expected, TakeLog()) << row.name;
    }
}

TEST_F(Coroutines, NestedCoroutineResumesTheOuterOneWhenItFinishes)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartNestedCoroutine");
    Frames(2, 0.02);
    // outer0 and inner0 are logged inside the call, before a frame runs. No pass mark stands
    // between inner1 and outer1: the outer coroutine goes on in the same pass in which the inner
    // one ends, not a frame later.
    EXPECT_EQ("outer0 inner0 |x |u inner1 outer1 |e |x |u |e", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
}

TEST_F(Coroutines, YieldingAFinishedCoroutineContinuesAtOnce)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartAwaitFinished");
    Frames(3, 0.02);
    // The inner coroutine ends in frame 1 and is yielded in frame 2. The words await and awaited
    // are neighbours, so the yield cost neither a frame nor a pass.
    EXPECT_EQ("inner0 |x |u inner1 |e |x |u await awaited |e |x |u |e", TakeLog());
}

TEST_F(Coroutines, YieldingAFinishedCoroutineOverAndOverDoesNotGrowTheStack)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartAwaitFinishedRepeatedly");
    Frames(3, 0.02);
    // The single word in frame 2 shows that all the repeated yields were worked off within one
    // pass. Resuming each by a nested native call would add stack for every yield.
    EXPECT_EQ("inner0 |x |u inner1 |e |x |u awaited-repeatedly |e |x |u |e", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
}

TEST_F(Coroutines, CoroutineThatNeverYieldsFinishesInsideTheStart)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartNeverYields");
    EXPECT_EQ("never result-null", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
    // A direct start gives null as well: the coroutine has ended before the start returns, so
    // there is nothing left to hand out.
    EXPECT_EQ(nullptr, probe.StartCoroutine("NeverYields", nullptr));
}

TEST_F(Coroutines, ExceptionEndsTheCoroutineAndIsLogged)
{
    MonoBehaviour& probe = Probe();
    probe.StartCoroutine("Throws", nullptr);
    // throws0 is logged by the start itself, and the exception comes in a later step. That is why
    // the capture surrounds the frames and not the start.
    const std::string log = Captured([&] { Frames(3, 0.02); });
    EXPECT_TRUE(Contains(log, "coroutine failed")) << log;
    EXPECT_EQ("throws0 |x |u |e |x |u |e |x |u |e", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
    // An empty call list shows that the failed coroutine left no continuation queued.
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(Coroutines, StepThatDestroysItsBehaviourAndThrowsIsLoggedWithoutTouchingIt)
{
    MonoBehaviour& probe = Probe();
    // The game object is fetched first because the step destroys the component, after which probe
    // refers to freed memory. The object itself survives and can be asked whether the component is
    // gone.
    Korva::GameObject& gameObject = *probe.GetGameObjectPtr();
    probe.StartCoroutine("DestroysItselfThenThrows", nullptr);
    const std::string log = Captured([&] { Frames(2, 0.02); });
    EXPECT_TRUE(Contains(log, "step after destroy failed")) << log;
    EXPECT_EQ("doomed0 |x |u |e |x |u |e", TakeLog());
    EXPECT_EQ(nullptr, gameObject.QueryComponentImplementation(kMonoBehaviourClassID));
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(Coroutines, StopByNameStopsOnlyCoroutinesStartedByName)
{
    MonoBehaviour& probe = Probe();
    // Starts one loop by name and one from its enumerator, so that the stop by name has one to hit
    // and one to miss.
    Call(probe, "StartLoopsBothWays");
    Frame(0.02);
    EXPECT_EQ("named enumerated |x |u named enumerated |e", TakeLog());
    Call(probe, "StopLoopByName");
    Frames(2, 0.02);
    EXPECT_EQ("|x |u enumerated |e |x |u enumerated |e", TakeLog());
    // The loop started from an enumerator is the one still listed.
    EXPECT_EQ(1u, probe.GetActiveCoroutines().size());

    // Stopping a name nobody runs changes nothing.
    probe.StopCoroutine("YieldNull");
    Frame(0.02);
    EXPECT_EQ("|x |u enumerated |e", TakeLog());
}

TEST_F(Coroutines, StopAllStopsEveryCoroutineIncludingTheCallingOne)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartStopper");
    Frames(2, 0.02);
    // The stopping coroutine finishes its current step, then neither continues.
    EXPECT_EQ("stopper0 other |x |u stopper1 |e |x |u |e", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(Coroutines, StopAllReleasesAWaitOnAnotherCoroutine)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartNestedCoroutine");
    // Stopped before a frame has run, while the outer coroutine waits for the inner one. Neither
    // inner1 nor outer1 may appear: ending the inner coroutine by a stop must not count as
    // finishing and resume the outer one.
    probe.StopAllCoroutines();
    Frames(2, 0.02);
    EXPECT_EQ("outer0 inner0 |x |u |e |x |u |e", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
}

TEST_F(Coroutines, OnlyOneCoroutineMayWaitForAnother)
{
    MonoBehaviour& probe = Probe();
    // The refusal is printed during the call itself, when the second waiter yields the coroutine
    // that already has one.
    const std::string log = Captured([&] { Call(probe, "StartTwoWaiters"); });
    EXPECT_TRUE(Contains(log, "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!")) << log;
    // The refused waiter has ended; the first one waits as long as the held loop runs.
    EXPECT_EQ(2u, probe.GetActiveCoroutines().size());
    Frames(2, 0.02);
    EXPECT_EQ("held |x |u held |e |x |u held |e", TakeLog());
    // Stopping all must end the held loop and its waiter together, whichever of the two is taken
    // first.
    probe.StopAllCoroutines();
    Frame(0.02);
    EXPECT_EQ("|x |u |e", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
}

TEST_F(Coroutines, StartsThatCannotRunReportAndGiveNull)
{
    MonoBehaviour& inactive = Probe(false);
    std::string log = Captured([&] { EXPECT_EQ(nullptr, inactive.StartCoroutine("YieldNull", nullptr)); });
    EXPECT_TRUE(Contains(log, "Coroutine 'YieldNull' couldn't be started because the the game object 'Runner' is inactive!")) << log;
    // The null enumerator does not matter here: the message is about the inactive object, so that
    // check comes before the enumerator is looked at.
    log = Captured([&] { EXPECT_EQ(nullptr, inactive.StartCoroutineManaged2(nullptr)); });
    EXPECT_TRUE(Contains(log, "Coroutine couldn't be started because the the game object 'Runner' is inactive!")) << log;

    MonoBehaviour& probe = Probe();
    log = Captured([&] { Call(probe, "StartMissingByName"); });
    EXPECT_TRUE(Contains(log, "Coroutine 'NoSuchMethod' couldn't be started!")) << log;
    // A method that returns no enumerator simply runs.
    Call(probe, "StartPlainByName");
    // The first result-null is left over from the missing method above, whose log was not taken.
    // plain7 and the second result-null belong to the plain method, which runs but gives no
    // coroutine.
    EXPECT_EQ("result-null plain7 result-null", TakeLog());
    // An object that is no enumerator cannot be stepped.
    log = Captured([&] { EXPECT_EQ(nullptr, probe.CreateCoroutine(reinterpret_cast<MonoObject*>(MonoStringNew("text")), nullptr)); });
    EXPECT_TRUE(Contains(log, "Coroutine couldn't be started!")) << log;
}

TEST_F(Coroutines, DeactivatingTheGameObjectStopsItsCoroutines)
{
    MonoBehaviour& probe = Probe();
    probe.StartCoroutine("YieldNull", nullptr);
    // MonoBehaviour::Deactivate stops the coroutines for this kind of deactivation. Activating
    // again does not bring them back, so null0 stays the only word.
    probe.GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    probe.GetGameObjectPtr()->Activate();
    Frames(2, 0.02);
    EXPECT_EQ("null0 |x |u |e |x |u |e", TakeLog());
}

TEST_F(Coroutines, DisablingTheBehaviourDoesNotStopThem)
{
    MonoBehaviour& probe = Probe();
    probe.StartCoroutine("YieldNull", nullptr);
    probe.SetEnabled(false);
    Frames(2, 0.02);
    // Started between frames, the coroutine resumes in the first frame's after-Update pass, unlike
    // a start from inside a frame, which waits for the next.
    EXPECT_EQ("null0 |x |u null1 |e |x |u null2 |e", TakeLog());
}

TEST_F(Coroutines, DestroyedBehaviourLeavesNoContinuationBehind)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartNestedCoroutine");
    // Adds a wait for the end of the frame, so that the destruction has to clear two kinds of
    // wait: on another coroutine and on a pass.
    probe.StartCoroutine("WaitEnd", nullptr);
    // From here on probe refers to a destroyed component and must not be used; the checks go
    // through the log and the call manager.
    DestroyObjectHighLevel(probe.GetGameObjectPtr());
    Frames(2, 0.02);
    EXPECT_EQ("outer0 inner0 end0 |x |u |e |x |u |e", TakeLog());
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(Coroutines, ScriptHeldCoroutineOutlivesItsEndUntilReleased)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartEnumeratorNull");
    Frames(3, 0.02);
    EXPECT_EQ("null0 |x |u null1 |e |x |u null2 |e |x |u |e", TakeLog());
    // The component has let go of the ended coroutine, while the script field still holds its
    // object.
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
    // The script object's release frees the ended coroutine; a collection must not crash.
    Call(probe, "DropHeld");
    CallStatic("CoroutineProbe", "CollectGarbage", nullptr, 0);
    Frame(0.02);
    EXPECT_EQ("|x |u |e", TakeLog());
}

TEST_F(Coroutines, ReleasedWhileRunningTheCoroutineGoesOnAndFreesItself)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "StartEnumeratorNull");
    Call(probe, "DropHeld");
    // The collection comes while the coroutine still waits for its first resume, so its memory
    // must not depend on the script object. The log has to match that of a run in which the object
    // was kept.
    CallStatic("CoroutineProbe", "CollectGarbage", nullptr, 0);
    Frames(3, 0.02);
    EXPECT_EQ("null0 |x |u null1 |e |x |u null2 |e |x |u |e", TakeLog());
    EXPECT_TRUE(probe.GetActiveCoroutines().empty());
}
