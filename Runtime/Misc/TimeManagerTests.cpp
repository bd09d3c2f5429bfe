// The time manager's clocks against an injected real-time source: the frames after a reset,
// following the clock, the clamp of long frames, and the fixed steps drawn from the frame time.
#include "Runtime/Misc/TimeManager.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
double gClock = 0.0;
double InjectedClock() { return gClock; }

class GameTime : public testing::Test
{
protected:
    void SetUp() override
    {
        gClock = 100.0;
        SetTimeSinceStartupSource(&InjectedClock);
        m_Time = KORVA_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    }
    void TearDown() override
    {
        KORVA_DELETE(m_Time, kMemBaseObject);
        SetTimeSinceStartupSource(nullptr);
    }
    void Frame(double dt)
    {
        gClock += dt;
        m_Time->Update();
    }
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
    Frame(0.0);
    Frame(0.0);
    const double start = m_Time->GetCurTime();
    Frame(0.25);
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.25, 1e-9);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.25f, 1e-6f);
    Frame(2.0);
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.25 + 1.0 / 3.0, 1e-6);
    // The lost time is dropped: the next frame follows the clock from here.
    Frame(0.1);
    EXPECT_NEAR(m_Time->GetCurTime(), start + 0.25 + 1.0 / 3.0 + 0.1, 1e-6);
    // A clock that stands still still moves time forward a little.
    const double before = m_Time->GetCurTime();
    Frame(0.0);
    EXPECT_GT(m_Time->GetCurTime(), before);
}

TEST_F(GameTime, FixedStepsCatchUpWithTheFrameAndShowTheFixedTimeWhileTheyRun)
{
    Frame(0.0);
    Frame(0.0);
    // The first step after a reset runs without advancing the fixed clock.
    EXPECT_EQ(FixedSteps(), 2);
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
    EXPECT_EQ(steps, 5);
    EXPECT_LE(lastFixedTime, m_Time->GetCurTime());
    EXPECT_NEAR(m_Time->GetCurTime(), 0.12, 1e-6);
}
