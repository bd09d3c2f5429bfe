// The time manager's clocks against an injected real-time source: the frames after a reset,
// following the clock, the clamp of long frames, time scale and capture rate, the fixed steps
// drawn from the frame time, the setters' limits, frame pacing and the start-up clock.
#include "Runtime/Misc/TimeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Seconds on the injected clock. It moves when a test or Frame adds to it, when InjectedSleep
// runs, and by gClockStepPerReading at each reading.
double gTimeClock = 0.0;
// What the clock advances by at each reading (a clock that moves while it is read).
double gClockStepPerReading = 0.0;
// The seconds of each wait that went through InjectedSleep, in order, so a test can tell slept
// time from spun time.
std::vector<double> gSleeps;
std::vector<std::string> gLoggedLines;

// Answers the value before the step is added, so the first reading gives exactly what the test set
// and only later ones see the clock move.
double InjectedTimeClock()
{
    const double now = gTimeClock;
    gTimeClock += gClockStepPerReading;
    return now;
}

// Moves the clock by exactly the time asked for, so pacing tests take no real time and a sleep
// never overshoots.
void InjectedSleep(double seconds)
{
    gSleeps.push_back(seconds);
    gTimeClock += seconds;
}

// Formats the line at once, since the argument list is only good during the call. Text beyond 1023
// characters is cut off.
bool RecordLine(LogType, const char* format, va_list args)
{
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    gLoggedLines.push_back(line);
    return false;
}

// Gives each test a new manager on a clock that stands still until the test moves it. The clock,
// sleep and log hooks are global, so they are set before the manager exists and taken back after
// it is gone.
class GameTime : public testing::Test
{
protected:
    void SetUp() override
    {
        // Starting away from 0 makes a mix-up of real and game time show: a new manager must
        // report 0 while this clock reads 100.
        gTimeClock = 100.0;
        gClockStepPerReading = 0.0;
        gSleeps.clear();
        gLoggedLines.clear();
        // Installing the source also restarts GetTimeSinceStartup. Without that, a clock value
        // more than a second below the last answer would be absorbed as a clock set back.
        SetTimeSinceStartupSource(&InjectedTimeClock);
        SetFramePacingSleepFunction(&InjectedSleep);
        m_Time = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    }
    void TearDown() override
    {
        KORVA_DELETE(m_Time, kMemBaseObject);
        SetFramePacingSleepFunction(nullptr);
        SetTimeSinceStartupSource(nullptr);
        // Also covers a test that a failed ASSERT ends before it removes its own handler.
        SetLogEntryHandler(nullptr);
    }
    // The clock moves first, so the update sees dt seconds gone since the frame before.
    void Frame(double dt)
    {
        gTimeClock += dt;
        m_Time->Update();
    }
    // The two frames after a reset that do not follow the clock.
    void PassResetFrames()
    {
        // The first frame leaves time at 0 and the second adds 0.02 s times the time scale, so at
        // scale 1 a test goes on from time 0.02 and frame count 2.
        Frame(0.0);
        Frame(0.0);
    }
    // Runs the fixed steps that are due and counts them. The call that returns false must also
    // leave the fixed step, so that the getters show the frame clock again afterwards.
    int FixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
            ++steps;
        }
        EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
        return steps;
    }

    TimeManager* m_Time = nullptr;
};
}

// The clock runs 5 s before each frame, yet time goes to 0 and then 0.02: neither frame may take
// its length from the clock.
TEST_F(GameTime, AfterAResetOneFrameStandsStillAndOneAdvancesByAFixedStep)
{
    Frame(5.0);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);
    Frame(5.0);
    EXPECT_NEAR(m_Time->GetCurTime(), 0.02, 1e-7);
    EXPECT_EQ(m_Time->GetFrameCount(), 2);
}

TEST_F(GameTime, FramesFollowTheClockAndALongFrameIsClampedToTheMaximumStep)
{
    PassResetFrames();
    const double start = m_Time->GetCurTime();
    Frame(0.25);
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.25, 1e-9);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.25f, 1e-6f);
    Frame(2.0);
    // Of the 2 s only the default maximum of 1/3 s counts, and the other 1.67 s must not turn up
    // in a later frame.
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.25 + 1.0 / 3.0, 1e-6);
    // The lost time is dropped: the next frame follows the clock from here.
    Frame(0.1);
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.25 + 1.0 / 3.0 + 0.1, 1e-6);
    // A clock that stands still still moves time forward a little.
    const double before = m_Time->GetCurTime();
    Frame(0.0);
    EXPECT_GT(m_Time->GetCurTime(), before);
}

// The clamp applies to real time before scaling: 2 s becomes 1/3 s, and half of that is 1/6 s.
// Clamping the scaled 1 s instead would give 1/3 s.
TEST_F(GameTime, AStallWithATimeScaleAdvancesByTheScaledMaximumStep)
{
    PassResetFrames();
    m_Time->SetTimeScale(0.5f);
    const double start = m_Time->GetCurTime();
    Frame(2.0);
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.5 / 3.0, 1e-6);
    // Scaled frames follow the clock at half speed from the new origin.
    Frame(0.1);
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.5 / 3.0 + 0.05, 1e-6);
}

TEST_F(GameTime, TimeScaleZeroStopsTimeAndEveryFixedStep)
{
    m_Time->SetTimeScale(0.0f);
    PassResetFrames();
    // The one step is the first after a reset, which runs at fixed time 0. The next would be due
    // at 0.02, which a stopped frame clock never reaches.
    EXPECT_EQ(FixedSteps(), 1);
    for (int i = 0; i < 5; ++i)
    {
        // The first round keeps the clock still as well, so the small advance made for a standing
        // clock must not move time at scale 0.
        Frame(i == 0 ? 0.0 : 0.05);
        EXPECT_EQ(m_Time->GetCurTime(), 0.0);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        // The inverse expected here is 1, unlike CalcInvDeltaTime, which gives 0 for a step of 0.
        EXPECT_EQ(m_Time->GetInvDeltaTime(), 1.0f);
        EXPECT_EQ(FixedSteps(), 0);
    }
}

// Each frame adds 1/25 s times 2, which is 0.08 s, whether the clock moved 0 or 3 s. This holds
// from the first frame after the reset, which without a capture rate would stand still.
TEST_F(GameTime, CaptureFramerateAdvancesByTheScaledFramePeriodWhateverTheClock)
{
    m_Time->SetCaptureFramerate(25);
    m_Time->SetTimeScale(2.0f);
    const double clockSteps[] = { 0.0, 3.0, 0.001, 0.5 };
    double expected = 0.0;
    for (const double step : clockSteps)
    {
        Frame(step);
        expected += 0.08;
        EXPECT_NEAR(m_Time->GetCurTime(), expected, 1e-6) << "clock step " << step;
        EXPECT_NEAR(m_Time->GetDeltaTime(), 0.08f, 1e-6f);
    }
}

// Three seconds pass on the clock, but with manual time Update moves only the two frame counters.
TEST_F(GameTime, ManualTimeOnlyCountsFrames)
{
    m_Time->SetManualTime(true);
    for (int i = 0; i < 3; ++i)
        Frame(1.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
    EXPECT_EQ(m_Time->GetRenderFrameCount(), 3);
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
}

TEST_F(GameTime, FixedStepsCatchUpWithTheFrameAndShowTheFixedTimeWhileTheyRun)
{
    PassResetFrames();
    // The first step after a reset runs at fixed time 0 without advancing the fixed clock.
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(m_Time->GetCurTime(), 0.0);
    EXPECT_EQ(m_Time->GetFixedTime(), 0.0);
    // The frame clock is at 0.02 after the reset frames, so exactly one more step is due after the
    // one at 0.
    EXPECT_EQ(FixedSteps(), 1);
    Frame(0.1);
    double lastFixedTime = 0.0;
    int steps = 0;
    while (m_Time->StepFixedTime())
    {
        EXPECT_GT(m_Time->GetCurTime(), lastFixedTime);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
        lastFixedTime = m_Time->GetCurTime();
        ++steps;
    }
    // The frame clock went from 0.02 to 0.12, so steps run at 0.04, 0.06, 0.08, 0.10 and 0.12. As
    // a float 0.02 lies just under its decimal value, so the last of them does not pass the frame
    // time.
    EXPECT_EQ(steps, 5);
    // Outside the loop GetCurTime is the frame clock again, so this checks that the fixed clock
    // did not run ahead of it.
    EXPECT_LE(lastFixedTime, m_Time->GetCurTime());
    EXPECT_NEAR(m_Time->GetCurTime(), 0.12, 1e-6);
}

TEST_F(GameTime, LevelLoadsAndPausesNeverShowAsALongFrame)
{
    PassResetFrames();
    Frame(0.1);
    const double loaded = m_Time->GetCurTime();
    // A level load keeps the game time but restarts the time since the load, and it is followed by
    // the same two frames as a reset: one that stands still and one of 0.02 s.
    m_Time->DidFinishLoadingLevel();
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.0, 1e-9);
    Frame(5.0);
    EXPECT_EQ(m_Time->GetCurTime(), loaded);
    Frame(5.0);
    EXPECT_NEAR(m_Time->GetCurTime(), loaded + 0.02, 1e-6);
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-6);

    m_Time->SetTimeScale(3.0f);
    // Passing false without an earlier pause still counts as a change. The next frame is then 0.02
    // s times 3, or 0.06 s, where following the clock would give the clamped 1/3 s times 3, or 1
    // s.
    m_Time->SetPause(false);
    Frame(10.0);
    EXPECT_NEAR(m_Time->GetCurTime(), loaded + 0.02 + 0.06, 1e-6);
}

TEST_F(GameTime, TimeScaleOutOfRangeIsRefusedWithAnError)
{
    SetLogEntryHandler(&RecordLine);
    const float refused[] = { -0.1f, 100.5f };
    for (const float scale : refused)
        m_Time->SetTimeScale(scale);
    // The upper end of the range is allowed, so this call must not add a third line to the log.
    m_Time->SetTimeScale(100.0f);
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(m_Time->GetTimeScale(), 100.0f);
    ASSERT_EQ(gLoggedLines.size(), 2u);
    EXPECT_NE(gLoggedLines[0].find("Time.timeScale is out of range. Needs to be between 0 and 100."), std::string::npos);
}

// The fixed step is held between 0.0001 and 10, and the maximum step is raised with it: setting
// 0.5 lifts the maximum from 1/3 to 0.5, so that a frame can hold at least one fixed step.
TEST_F(GameTime, FixedDeltaIsClampedAndKeepsTheMaximumStepAboveIt)
{
    struct Case { const char* name; float set; float fixed; float maximum; } cases[] = {
        { "ordinary", 0.01f, 0.01f, 1.0f / 3.0f },
        { "below the floor", 0.0f, 0.0001f, 1.0f / 3.0f },
        { "above the maximum step", 0.5f, 0.5f, 0.5f },
        { "above the ceiling", 50.0f, 10.0f, 10.0f },
    };
    for (const Case& c : cases)
    {
        // A new manager for each case, since a maximum raised by one case would otherwise carry
        // over into the next.
        TimeManager time(kMemBaseObject, kCreateOnMainThread);
        time.SetFixedDeltaTime(c.set);
        EXPECT_FLOAT_EQ(time.GetFixedDeltaTime(), c.fixed) << c.name;
        EXPECT_FLOAT_EQ(time.GetMaximumDeltaTime(), c.maximum) << c.name;
    }
    TimeManager time(kMemBaseObject, kCreateOnMainThread);
    // The same rule from the other side: a maximum below the fixed step of 0.02 is raised to it.
    time.SetMaximumDeltaTime(0.001f);
    EXPECT_FLOAT_EQ(time.GetMaximumDeltaTime(), 0.02f);
}

TEST_F(GameTime, StoredFieldsRoundTripAndAreValidatedOnLoad)
{
    m_Time->SetFixedDeltaTime(0.04f);
    m_Time->SetMaximumDeltaTime(0.25f);
    m_Time->SetTimeScale(1.5f);
    dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(*m_Time);
    // Three floats of 4 bytes in the order of Transfer: fixed step, maximum step, time scale. The
    // tests that patch these bytes rely on the offsets 0, 4 and 8.
    EXPECT_EQ(bytes.size(), 12u);

    TimeManager loaded(kMemBaseObject, kCreateOnMainThread);
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(loaded, bytes));
    loaded.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_FLOAT_EQ(loaded.GetFixedDeltaTime(), 0.04f);
    EXPECT_FLOAT_EQ(loaded.GetMaximumDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(loaded.GetTimeScale(), 1.5f);

    // A stored fixed step of 0 would divide by zero: it is raised to the floor.
    float zero = 0.0f;
    memcpy(bytes.data(), &zero, sizeof(zero));
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(loaded, bytes));
    loaded.CheckConsistency();
    EXPECT_FLOAT_EQ(loaded.GetFixedDeltaTime(), 0.0001f);
}

// NaN fails every ordered comparison, so a plain range check can let it through, and a loop that
// waits for a NaN clock to catch up may not end. Infinity is refused too, not clamped as 50 is.
TEST_F(GameTime, NonFiniteStepsAndScalesAreRefusedAndTheFixedLoopEnds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    SetLogEntryHandler(&RecordLine);
    // From a script: refused, the values in force stay.
    m_Time->SetFixedDeltaTime(nan);
    m_Time->SetFixedDeltaTime(infinity);
    m_Time->SetMaximumDeltaTime(nan);
    m_Time->SetTimeScale(nan);
    EXPECT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(m_Time->GetMaximumDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), 1.0f);
    EXPECT_EQ(gLoggedLines.size(), 4u);

    // Stored: each value is repaired when the manager wakes.
    struct Case { const char* name; float fixed; float maximum; float scale; float wantedScale; } cases[] = {
        { "fixed step NaN", nan, 0.25f, 1.0f, 1.0f },
        { "maximum step infinite", 0.02f, infinity, 1.0f, 1.0f },
        { "time scale NaN", 0.02f, 0.25f, nan, 1.0f },
        { "time scale above the range", 0.02f, 0.25f, 1e30f, 100.0f },
        { "time scale negative", 0.02f, 0.25f, -3.0f, 0.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(*m_Time);
        memcpy(bytes.data(), &c.fixed, 4);
        memcpy(bytes.data() + 4, &c.maximum, 4);
        memcpy(bytes.data() + 8, &c.scale, 4);
        // Each case holds one bad value, so after this exactly one logged line is expected for it.
        gLoggedLines.clear();
        ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(*m_Time, bytes));
        m_Time->AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(gLoggedLines.size(), 1u);
        EXPECT_TRUE(std::isfinite(m_Time->GetFixedDeltaTime()));
        EXPECT_TRUE(std::isfinite(m_Time->GetMaximumDeltaTime()));
        EXPECT_FLOAT_EQ(m_Time->GetTimeScale(), c.wantedScale);

        // Starts the clocks afresh, so the steps counted below do not depend on the case before.
        m_Time->ResetTime();
        PassResetFrames();
        Frame(0.1);
        // The fixed steps of a frame end: at most a maximum step's worth of them.
        int steps = 0;
        // The bound turns an endless loop into a failure. Even at scale 100 the frames add up to
        // about 12 s, some 600 steps of 0.02 s.
        while (m_Time->StepFixedTime() && steps < 100000)
            ++steps;
        EXPECT_LT(steps, 100000);
    }
    SetLogEntryHandler(nullptr);
}

TEST_F(GameTime, SyncStartsFramesOnAGridOfTheTargetPeriod)
{
    // Sync aims 0.1 ms short of the full period, so the grid here is about 33.23 ms.
    const double period = 1.0 / 30.0 - 0.0001;
    // Sync reads the clock over and over at the end of a wait, so each reading has to move it a
    // little for the wait to end by time.
    gClockStepPerReading = 1e-6;
    m_Time->Sync(30.0f);  // no frame before: the grid starts here
    const double anchor = gTimeClock;
    std::vector<double> starts;
    for (int i = 0; i < 4; ++i)
    {
        gTimeClock += 0.01;  // the frame's own work
        m_Time->Sync(30.0f);
        starts.push_back(gTimeClock);
    }
    for (size_t i = 0; i < starts.size(); ++i)
    {
        // The starts are all measured from the one anchor, so small delays may not add up: the
        // fourth must still lie within 0.1 ms of anchor + 4 periods.
        EXPECT_GE(starts[i], anchor + period * (double)(i + 1) - 1e-9) << "frame " << i;
        EXPECT_LT(starts[i], anchor + period * (double)(i + 1) + 1e-4) << "frame " << i;
    }
    // The bulk of each wait is slept, not spun.
    ASSERT_EQ(gSleeps.size(), 4u);
    // After 0.01 s of work about 0.023 s is left, and more than 0.02 s of it must be slept.
    EXPECT_GT(gSleeps[1], 0.02);

    // A frame longer than the period starts the next at once and anchors the grid again.
    gTimeClock += 0.05;
    const size_t sleepsBefore = gSleeps.size();
    m_Time->Sync(30.0f);
    EXPECT_EQ(gSleeps.size(), sleepsBefore);
    const double reanchored = gTimeClock;
    gTimeClock += 0.01;
    m_Time->Sync(30.0f);
    // On the old grid the next start would come only about 0.0165 s after the late one. A full
    // period here shows that the grid moved.
    EXPECT_GE(gTimeClock, reanchored + period - 1e-5);
    EXPECT_LT(gTimeClock, reanchored + period + 1e-4);
}

TEST_F(GameTime, SyncEndsTheWaitWhenTheClockStandsStill)
{
    m_Time->Sync(30.0f);
    // This sleep neither moves the clock nor records anything, so the remaining 32 ms can never
    // pass.
    SetFramePacingSleepFunction([](double) {});
    gTimeClock += 0.001;
    // The clock never moves again: the spin must give up instead of hanging.
    m_Time->Sync(30.0f);
    SUCCEED();
}

// Rates of 0 and below give no usable period, so Sync must return without waiting.
TEST_F(GameTime, SyncWithoutATargetOnlyAnchors)
{
    m_Time->Sync(0.0f);
    m_Time->Sync(-1.0f);
    EXPECT_TRUE(gSleeps.empty());
}

TEST(FrameRate, ActualTargetFollowsTheTargetOrTheDisplayRefresh)
{
    // With a vSync count the target is ignored: an unknown display counts as 60 Hz, so count 1
    // gives 60 despite the target of 30, and count 2 gives 30.
    struct Case { const char* name; int target; int vSyncCount; float expected; } cases[] = {
        { "no target", -1, 0, 1000.0f },
        { "target 30", 30, 0, 30.0f },
        { "target above the limit", 5000, 0, 1000.0f },
        { "vSync 1 of an unknown display", 30, 1, 60.0f },
        { "vSync 2 of an unknown display", -1, 2, 30.0f },
    };
    for (const Case& c : cases)
    {
        SetTargetFrameRate(c.target);
        EXPECT_FLOAT_EQ(GetActualTargetFrameRate(c.vSyncCount), c.expected) << c.name;
    }
    // The target is global and outlives this test, so it goes back to none.
    SetTargetFrameRate(-1);
    EXPECT_EQ(GetTargetFrameRateFromScripting(), -1);
}

TEST(FrameRate, InverseDeltaIsZeroForTinySteps)
{
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(0.5f), 2.0f);
    // The limit itself counts as tiny: only a step above 1e-5 is inverted.
    EXPECT_EQ(CalcInvDeltaTime(1e-5f), 0.0f);
    EXPECT_EQ(CalcInvDeltaTime(0.0f), 0.0f);
}

// Only the returned share is clamped, while the elapsed seconds keep their sign and size: 0.5 s
// past a step of 0.02 s gives share 1 and elapsed 0.5.
TEST(FixedStepInterpolation, IsTheElapsedShareOfTheStepClampedToZeroAndOneAndExactAfterALongRun)
{
    const struct
    {
        const char* name;
        double frameTime, fixedTime;
        float step, factor, elapsed;
    } rows[] = {
        { "a quarter step", 1.005, 1.0, 0.02f, 0.25f, 0.005f },
        // Both clocks as floats would round to the same 1/128 s.
        { "after a day and more", 100000.005, 100000.0, 0.02f, 0.25f, 0.005f },
        { "slightly behind the step", 0.999, 1.0, 0.02f, 0.0f, -0.001f },
        { "past the next step", 2.5, 2.0, 0.02f, 1.0f, 0.5f },
        { "a fixed step of 0", 3.01, 3.0, 0.0f, 1.0f, 0.01f },
    };
    for (const auto& row : rows)
    {
        float elapsed = 0.0f;
        EXPECT_NEAR(CalculateFixedStepInterpolation(row.frameTime, row.fixedTime, row.step, elapsed), row.factor, 1e-4f) << row.name;
        EXPECT_NEAR(elapsed, row.elapsed, 1e-6f) << row.name;
    }
}

TEST(TimeSinceStartup, AClockSetBackByMoreThanASecondIsAbsorbed)
{
    // No fixture sets the clock here, so the values an earlier test left must be replaced.
    gClockStepPerReading = 0.0;
    gTimeClock = 50.0;
    SetTimeSinceStartupSource(&InjectedTimeClock);
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 50.0);
    gTimeClock = 49.5;  // small steps back are passed through
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 49.5);
    gTimeClock = 10.0;
    // Going from 49.5 to 10 is a drop of 39.5 s. That is added to the offset, so the answer stays
    // 49.5, and at 11 it becomes 11 + 39.5 = 50.5.
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 49.5);
    gTimeClock = 11.0;
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 50.5);
    SetTimeSinceStartupSource(nullptr);
    const double first = GetTimeSinceStartup();
    EXPECT_GE(GetTimeSinceStartup(), first);
}

TEST_F(GameTime, PlayerUpdateTimePacesByTimerWhenTheDeviceCannotSync)
{
    // The "Good" level asks for vSync 1; without a device that can sync, frames are paced by the
    // timer at the refresh rate over the count.
    QualitySettings quality(kMemBaseObject, kCreateOnMainThread);
    quality.Reset();
    // PlayerUpdateTime takes no arguments and finds both managers through the context.
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, &quality);
    EXPECT_EQ(GetWantedVSyncCount(), 1);
    gClockStepPerReading = 1e-6;
    PlayerUpdateTime();
    const double anchor = gTimeClock;
    gTimeClock += 0.001;
    PlayerUpdateTime();
    // The period is 1/60 s less 0.1 ms, about 16.57 ms from the first call, which only anchored
    // the grid.
    EXPECT_GE(gTimeClock, anchor + 1.0 / 60.0 - 0.0001 - 1e-9);
    EXPECT_LT(gTimeClock, anchor + 1.0 / 60.0);
    EXPECT_EQ(m_Time->GetFrameCount(), 2);
    // Both pointers must leave the context before the quality settings go out of scope and
    // TearDown deletes the time manager.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}
