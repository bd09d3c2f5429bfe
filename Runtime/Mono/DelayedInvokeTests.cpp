// Invokes of a script component: once after a delay, repeated at a rate, cancelled by name or
// all, the repeat-rate check that raises in script code, and calls that still reach a disabled
// behaviour but not a destroyed one.
#include "Runtime/Mono/DelayedInvoke.h"

#include "Runtime/Mono/ScriptComponentTestFixture.h"

#include <string>

namespace
{
// Checks the timing and the lifetime of invokes by stepping frames of 0.1 s and finding the
// script's words between the pass marks. Script methods queue the invokes, so the calls pass
// through the script side as in a game, while IsInvoking and CancelInvoke are also used directly.
// Several tests end by reading the delayed-call count, because a call left in the queue need not
// show in the log.
class Invokes : public ScriptComponentFixture
{
protected:
    void SetUp() override
    {
        ScriptComponentFixture::SetUp();
        // Frames of 0.1 s without fixed steps: invokes run after Update only.
        GetTimeManager().SetFixedDeltaTime(10.0f);
    }
    MonoBehaviour& Probe()
    {
        return AddScript(MakeGameObject("Invoker"), "InvokeProbe");
    }
};
}

TEST_F(Invokes, InvokeRunsOnceWhenItsDelayHasPassed)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "InvokePingSoon");
    Frames(4, 0.1);
    EXPECT_EQ("|u |e |u |e |u |e |u |e", TakeLog());
    // The delay of about 0.45 s is not over at 0.4 s, the fourth frame, so ping comes in the fifth
    // at 0.5 s. The two frames after it show that it does not repeat.
    Frames(3, 0.1);
    EXPECT_EQ("|u ping |e |u |e |u |e", TakeLog());
    EXPECT_FALSE(IsInvoking(probe));
}

TEST_F(Invokes, InvokeRepeatingRepeatsUntilCancelledByName)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "RepeatPong");
    Call(probe, "InvokePingSoon");
    Call(probe, "Query");
    EXPECT_EQ("any:True ping:True pong:True", TakeLog());
    // Pong is due at 0.15, 0.45 and 0.75, ping at 0.45 (a little earlier in float).
    Frames(6, 0.1);
    // Calls run in the first frame at or past their time: pong due at 0.15 runs at 0.2, and the
    // one due at 0.45 runs at 0.5 beside ping. The pong due at 0.75 lies beyond the sixth frame.
    EXPECT_EQ("|u |e |u pong |e |u |e |u |e |u ping pong |e |u |e", TakeLog());
    Call(probe, "CancelPong");
    Call(probe, "Query");
    // Ping is gone because it has run, pong because it was cancelled.
    EXPECT_EQ("any:False ping:False pong:False", TakeLog());
    Frames(4, 0.1);
    EXPECT_EQ("|u |e |u |e |u |e |u |e", TakeLog());
}

TEST_F(Invokes, CancelInvokeWithoutNameCancelsEveryInvoke)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "RepeatPong");
    Call(probe, "InvokePingSoon");
    Call(probe, "CancelAll");
    EXPECT_FALSE(IsInvoking(probe));
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
    Frames(8, 0.1);
    // The letter occurs in ping and pong but in neither of the pass marks logged here.
    EXPECT_EQ(std::string::npos, TakeLog().find("p"));
}

TEST_F(Invokes, RepeatRateMustBeZeroOrAboveTheLimit)
{
    const struct { const char* name; float rate; const char* expected; int calls; } cases[] = {
        { "zero is a single call", 0.0f, "accepted", 1 },
        { "above the limit repeats", 0.5f, "accepted", 2 },
        { "below the limit raises", 0.000001f, "KorvaException:Invoke repeat rate has to be larger than 0.00001F)", 0 },
        { "negative raises", -1.0f, "KorvaException:Invoke repeat rate has to be larger than 0.00001F)", 0 },
    };
    for (const auto& row : cases)
    {
        MonoBehaviour& probe = Probe();
        SetField(probe, "m_Rate", row.rate);
        Call(probe, "RepeatWithRate");
        EXPECT_EQ(row.expected, TakeLog()) << row.name;
        // Six frames cover 0.6 s: at a rate of 0.5 s a second call fits in, a third does not.
        Frames(6, 0.1);
        const std::string log = TakeLog();
        int pongs = 0;
        for (size_t at = log.find("pong"); at != std::string::npos; at = log.find("pong", at + 1))
            ++pongs;
        EXPECT_EQ(row.calls, pongs) << row.name << ": " << log;
        // The repeating row would otherwise go on logging pong into the counts of the rows after
        // it.
        CancelInvoke(probe);
    }
}

TEST_F(Invokes, DisabledBehaviourStillGetsItsInvoke)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "InvokePingNow");
    probe.SetEnabled(false);
    Frame(0.1);
    EXPECT_EQ("|u ping |e", TakeLog());
}

TEST_F(Invokes, MethodsThatTakeArgumentsOrDoNotExistAreSkippedQuietly)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "InvokeWithParameter");
    Call(probe, "InvokeMissing");
    testing::internal::CaptureStdout();
    Frame(0.1);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ("|u |e", TakeLog());
    EXPECT_EQ("", output);
    // A call whose method was not found is used up like one that ran.
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}

TEST_F(Invokes, DestroyingTheBehaviourEndsItsInvokes)
{
    MonoBehaviour& probe = Probe();
    Call(probe, "RepeatPong");
    // The behaviour is gone after this, so the rest of the test must not touch probe.
    DestroyObjectHighLevel(probe.GetGameObjectPtr());
    Frames(3, 0.1);
    EXPECT_EQ("|u |e |u |e |u |e", TakeLog());
    EXPECT_EQ(0u, GetDelayedCallManager().GetCallCount());
}
