// AnimationState on its own: wrapping against a double-precision reference, advancing under
// each wrap mode with the event cursor, the automatic fade-out and fades, the clip's change
// callback and the mixing transforms.
#include "Runtime/Animation/AnimationState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveTestUtility.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

using AnimationCurveTest::Curve;
using AnimationCurveTest::Key;

namespace
{
// Drives single AnimationState objects without an Animation component and compares the result with
// worked values. ReferenceWrap restates the wrapping rules in doubles for a sweep over WrapTime.
// The fixture supplies the class setup, a time manager with fixed frames, a transform to pass as
// the component, and clips of chosen length and events. Most tests initialize a state with a clip,
// set its weight or time, and then call UpdateAnimationState with absolute times, from which the
// state works out its own step.
double ReferenceWrap(double time, double start, double end, int mode)
{
    const double length = end - start;
    // Without this the modes that divide by the length would divide by zero for a range such as
    // 1..1, or by a negative length for 2..1.
    if ((mode == 2 || mode == 4) && length <= 0.0)
        mode = 8;
    // The end is tested before the start, which matters for a reversed range: with 2..1, time 1.5
    // gives 1, while time 0.5 gives 2.
    if (mode == 1 || mode == 8)
        return time >= end ? end : (time < start ? start : time);
    // The end itself is not inside, so it goes on to the formulas: at time 1 over 0..1 a loop
    // gives 0 and a ping-pong gives 1.
    if (time < end && time >= start)
        return time;
    // floor rounds toward negative infinity, so times before the start wrap too: -0.25 over 0..1
    // becomes -0.25 + 1 = 0.75.
    if (mode == 2)
        return (time - start) - length * std::floor((time - start) / length) + start;
    // The period is twice the length and the distance from its middle is folded back: 1.3 over
    // 0..1 gives 1 - |1.3 - 1| = 0.7.
    if (mode == 4)
        return length - std::fabs((time - start) - 2.0 * length * std::floor((time - start) / (2.0 * length)) - length) + start;
    return time;
}

class AnimationStateFixture : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        AnimationState::InitializeClass();
        // The manager must be in the context before the next call fetches it. Enabling a state
        // also reads the game time from it.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        // Every frame advances game time by exactly 0.1 s.
        GetTimeManager().SetCaptureFramerate(10);
        m_Source = MakeTransform("Animated", Vector3f(0, 0, 0));
    }
    void TearDown() override
    {
        AnimationState::CleanupClass();
        // The manager is looked up through the context, so the context pointer can be cleared only
        // after this call.
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        GameObjectFixture::TearDown();
    }
    // A clip over (0, end) with events at the given times.
    AnimationClip* MakeClip(float end, std::initializer_list<float> eventTimes = {})
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        const AnimationCurve curve = Curve({ Key(0, 0), Key(end, 1) });
        // The curve matters for its key times: the clip takes its range from them, which makes it
        // (0, end).
        clip->SetCurve("", 4, PPtr<MonoScript>(), "m_LocalPosition.x", &curve, false);
        for (float time : eventTimes)
        {
            AnimationEvent event;
            event.time = time;
            event.functionName = "Unused";
            clip->AddRuntimeEvent(event);
        }
        return clip;
    }
    Transform* m_Source = nullptr;
};
}

TEST(AnimationStateWrapTime, EveryModeMatchesADoublePrecisionReference)
{
    // Besides plain ranges there is one with a negative start, one of zero length and one
    // reversed. The 0.125 time step is exact in binary, so the sweep lands exactly on the range
    // ends without drift.
    const std::pair<float, float> ranges[] = { { 0.0f, 1.0f }, { 0.5f, 2.0f }, { -1.0f, 0.25f }, { 1.0f, 1.0f }, { 2.0f, 1.0f } };
    for (int mode : { 0, 1, 2, 3, 4, 8 })
        for (const auto& range : ranges)
            for (float time = -3.0f; time <= 3.0f; time += 0.125f)
            {
                const float wrapped = WrapTime(time, range, mode);
                EXPECT_FALSE(std::isnan(wrapped));
                EXPECT_NEAR(wrapped, ReferenceWrap(time, range.first, range.second, mode), 1e-5)
                    << "mode " << mode << " range " << range.first << ".." << range.second << " time " << time;
            }
}

TEST_F(AnimationStateFixture, AdvancingUnderEachWrapMode)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        int wrapMode;
        float from, advance;
        double time;
        float wrapped;
        // Infinite for the modes that never end. Default and once both stop at the range's end, 1.
        float stopTime;
        // The next event to fire, as an index into the clip's three events; -2 skips the check. In
        // the last row 0.99 is past the event at 0.95, so the index is 3, one beyond the last.
        int eventIndex;
    } rows[] = {
        // 0.95 fires, the cursor restarts at 0, and 0 and 0.05 fire: the next is index 2.
        { "loop passes the end", 2, 0.9f, 0.2f, 1.1, 0.1f, inf, 2 },
        { "ping-pong turns at the end", 4, 1.0f, 0.3f, 1.3, 0.7f, inf, -2 },
        { "clamp forever holds the end", 8, 0.5f, 1.0f, 1.5, 1.0f, inf, -2 },
        { "default runs on unwrapped", 0, 0.5f, 0.25f, 0.75, 0.75f, 1.0f, 2 },
        { "once passes the last event", 1, 0.9f, 0.09f, 0.99, 0.99f, 1.0f, 3 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        AnimationClip* clip = MakeClip(1.0f, { 0.0f, 0.05f, 0.95f });
        AnimationState state;
        // The clock starts at 10, so a state that took the passed time for a step would land far
        // from the expected value.
        state.Init("Run", clip, 10.0, row.wrapMode);
        state.SetWeightTargetImmediate(1.0f, false);
        state.SetTime(row.from);
        EXPECT_EQ(state.GetStopTime(), row.stopTime);
        EXPECT_FALSE(state.UpdateAnimationState(10.0 + row.advance, *m_Source));
        EXPECT_NEAR(state.GetTime(), row.time, 1e-6);
        EXPECT_NEAR(state.GetWrappedTime(), row.wrapped, 1e-5);
        if (row.eventIndex != -2)
        {
            EXPECT_EQ(state.GetEventIndex(), row.eventIndex);
        }
    }
}

TEST_F(AnimationStateFixture, LoopAndClampForeverNeverStopByThemselves)
{
    for (int mode : { 2, 8 })
    {
        AnimationState state;
        state.Init("Run", MakeClip(1.0f), 0.0, mode);
        state.SetWeightTargetImmediate(1.0f, false);
        // A fade-out length is set on purpose: the stop time is infinite in these modes, so the
        // fade must not begin in the 5 s played over a 1 s clip.
        state.SetupFadeout(0.3f);
        for (int step = 1; step <= 50; ++step)
            ASSERT_FALSE(state.UpdateAnimationState(step * 0.1, *m_Source)) << "mode " << mode;
        EXPECT_EQ(state.GetWeight(), 1.0f);
    }
}

TEST_F(AnimationStateFixture, AnUnknownWrapModeLogsAndAdvancesUnwrapped)
{
    AnimationState state;
    // Mode 3 is not a WrapMode value. The state logs it and lets time run to 1.5, past the clip's
    // end at 1.
    state.Init("Run", MakeClip(1.0f, { 0.5f }), 0.0, 3);
    state.SetWeightTargetImmediate(1.0f, false);
    SerializeTest::LogCapture log;
    state.UpdateAnimationState(1.5, *m_Source);
    EXPECT_NE(log.Stop().find("Unknown wrapMode"), std::string::npos);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 1.5f);
    EXPECT_FLOAT_EQ(WrapTime(1.5f, state.GetRange(), 3), 1.5f);
}

TEST_F(AnimationStateFixture, AClipWithoutLengthLoopsAsClamped)
{
    for (int mode : { 2, 4 })
    {
        AnimationClip* clip = Make<AnimationClip>(kAnimationClipClassID);
        // A single key at 0.5 makes the range 0.5..0.5. The event sits on that same time, so
        // looping has to cope with an event in a range that time cannot cross.
        const AnimationCurve curve = Curve({ Key(0.5f, 0) });
        clip->SetCurve("", 4, PPtr<MonoScript>(), "m_LocalPosition.x", &curve, false);
        AnimationEvent event;
        event.time = 0.5f;
        clip->AddRuntimeEvent(event);
        AnimationState state;
        state.Init("Still", clip, 0.0, mode);
        for (int step = 1; step <= 5; ++step)
            state.UpdateAnimationState(step * 0.4, *m_Source);
        // The wrapped time holds at 0.5 while the plain time still runs on: 5 steps of 0.4 s make
        // 2.0.
        EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f) << "mode " << mode;
        EXPECT_NEAR(state.GetTime(), 2.0, 1e-6);
    }
}

TEST_F(AnimationStateFixture, TheAutomaticFadeOutStopsAtZeroAndKeepsTheLastWrappedTime)
{
    AnimationState state;
    state.Init("Once", MakeClip(2.0f), 0.0, 1);
    state.SetWeightTargetImmediate(1.0f, false);
    state.SetEnabled(true);
    state.SetupFadeout(0.3f);
    // The stop time is 2 and the fade takes 0.3 s, so the fade starts once time has passed 1.7.
    state.SetTime(1.6f);
    EXPECT_FALSE(state.UpdateAnimationState(0.1, *m_Source)); // 1.7: not past it
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.UpdateAnimationState(0.2, *m_Source)); // 1.8
    EXPECT_LT(state.GetWeight(), 1.0f);
    EXPECT_GT(state.GetWeight(), 0.0f);
    EXPECT_TRUE(state.IsFading());
    // The step limit makes a state that never stops fail the check below instead of looping
    // forever.
    bool stopped = false;
    for (int step = 3; step < 30 && !stopped; ++step)
        stopped = state.UpdateAnimationState(step * 0.1, *m_Source);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    // Stopping rewinds the time to 0, so the wrapped time at the stop is kept separately; it is
    // what a last sample of the end pose needs.
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_FLOAT_EQ(state.GetWrappedTimeAtStop(), 2.0f);

    // Without a fade-out length the state stops as soon as it passes the stop time.
    AnimationState sharp;
    sharp.Init("Once", MakeClip(2.0f), 0.0, 1);
    sharp.SetWeightTargetImmediate(1.0f, false);
    sharp.SetTime(1.9f);
    // 1.9 + 0.2 = 2.1 passes the end at 2, and the time kept is the clamped 2.0.
    EXPECT_TRUE(sharp.UpdateAnimationState(0.2, *m_Source));
    EXPECT_EQ(sharp.GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(sharp.GetWrappedTimeAtStop(), 2.0f);
}

TEST_F(AnimationStateFixture, EnablingStartsFromTheGameTimeOfThatMoment)
{
    AnimationState state;
    state.Init("Run", MakeClip(1.0f), 0.0, 2);
    for (int frame = 0; frame < 5; ++frame)
        GetTimeManager().Update();
    const double now = GetTimeManager().GetCurTime();
    // At game time 0 the test would prove nothing, since the state was initialized with 0 as its
    // last update. With a later time, a state that kept that 0 would advance by now + 0.25 instead
    // of 0.25.
    ASSERT_GT(now, 0.0);
    state.SetEnabled(true);
    state.UpdateAnimationState(now + 0.25, *m_Source);
    EXPECT_NEAR(state.GetTime(), 0.25, 1e-6);
    // Enabling an enabled state does not move its clock.
    state.SetEnabled(true);
    state.UpdateAnimationState(now + 0.5, *m_Source);
    EXPECT_NEAR(state.GetTime(), 0.5, 1e-6);
}

TEST_F(AnimationStateFixture, WeightTargetDeltas)
{
    AnimationState state;
    state.Init("Run", MakeClip(1.0f), 0.0, 2);
    state.SetWeightTargetImmediate(0.25f, false);
    state.SetWeightTarget(1.0f, 0.0f, false);
    // A fade time of 0 does not divide: the delta is the difference, 0.75, times 100000.
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), 100000.0f * 0.75f);
    // With speed 0 the clip stands still, yet the fade finishes, since fading follows game time
    // and not the state's speed. 0.01 s at that delta would overshoot by far, so the weight is cut
    // to the target.
    state.SetSpeed(0.0f);
    state.UpdateAnimationState(0.01, *m_Source);
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_FALSE(state.IsFading());

    state.SetWeightTargetImmediate(0.5f, false);
    state.SetWeightTarget(0.0f, 0.001f, false);
    // A plain division would give -500. A fade of 0.001 s counts as immediate, hence -0.5 *
    // 100000.
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), -50000.0f);
    // A faster fade toward (nearly) the same target keeps its delta.
    state.SetWeightTarget(0.0f, 0.002f, false);
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), -50000.0f);
    // Setting the weight at once ends the fast fade, so the next one gets its own delta, -0.5 /
    // 0.002 = -250.
    state.SetWeightTargetImmediate(0.5f, false);
    state.SetWeightTarget(0.0f, 0.002f, false);
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), -250.0f);

    // Over 0.5 s the delta would be only -1, so the faster -250 stays. The target 0.00005 after it
    // is close enough to 0 to count as the same one.
    state.SetWeightTarget(0.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), -250.0f);
    state.SetWeightTarget(0.00005f, 1.0f, false);
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), -250.0f);
    // Another target replaces the delta; one too small to move becomes immediate.
    state.SetWeightTarget(0.5f, 1.0f, false);
    // The weight is already 0.5, so the difference is 0 and would never bring the fade to an end;
    // the delta becomes 100000 instead.
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), 100000.0f);
    state.SetWeightTarget(1.0f, 1.0f, false);
    // The target changed again, so the faster 100000 is not kept: (1 - 0.5) / 1 = 0.5.
    EXPECT_FLOAT_EQ(state.GetWeightDelta(), 0.5f);
}

TEST_F(AnimationStateFixture, SpeedSignDecidesWhetherTheEventCursorIsSoughtAgain)
{
    AnimationState state;
    state.Init("Run", MakeClip(1.0f, { 0.2f, 0.6f }), 0.0, 2);
    state.SetWeightTargetImmediate(1.0f, false);
    // This update finds the next event, so the cursor is valid before the speed changes. Doubling
    // the speed keeps the same event ahead; reversing makes the next event lie on the other side,
    // so it must be sought again.
    state.UpdateAnimationState(0.1, *m_Source);
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventCursorValid);
    state.SetSpeed(2.0f);
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventCursorValid);
    state.SetSpeed(-1.0f);
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventCursorSeek);
    // A loop played backward has no end either, and the infinity takes the sign of the direction.
    EXPECT_EQ(state.GetStopTime(), -std::numeric_limits<float>::infinity());
}

TEST_F(AnimationStateFixture, AChangedClipReachesItsStatesAndADestroyedOneLeavesThem)
{
    AnimationClip* clip = MakeClip(1.0f);
    AnimationState first, second;
    first.Init("A", clip, 0.0, 2);
    second.Init("B", clip, 0.0, 2);
    // Cleared so that a bit seen below can come only from the changed clip.
    first.ClearDirtyMask();
    second.ClearDirtyMask();
    const AnimationCurve longer = Curve({ Key(0, 0), Key(3, 1) });
    // The new curve ends at 3, so the clip's range grows from 1 to 3. Changing the clip is enough
    // to reach both states; the test makes no call on them.
    clip->SetCurve("", 4, PPtr<MonoScript>(), "m_LocalPosition.y", &longer, false);
    for (AnimationState* state : { &first, &second })
    {
        EXPECT_FLOAT_EQ(state->GetRange().second, 3.0f);
        EXPECT_EQ(state->GetDirtyMask(), AnimationState::kRebindDirtyMask);
        EXPECT_FALSE(state->HasEvents());
    }
    AnimationEvent event;
    clip->AddRuntimeEvent(event);
    EXPECT_TRUE(first.HasEvents());

    // A null clip with the clip's own list is the form used when the clip goes away. The states
    // drop their pointer and event flag, and the list is emptied so no link to them remains.
    AnimationState::DidModifyAnimationClip(nullptr, clip->GetPlayingStates());
    EXPECT_EQ(first.GetClip(), nullptr);
    EXPECT_FALSE(second.HasEvents());
    EXPECT_TRUE(clip->GetPlayingStates().empty());
}

TEST_F(AnimationStateFixture, MixingTransforms)
{
    Transform* hips = MakeTransform("Hips", Vector3f(0, 0, 0), m_Source);
    Transform* spine = MakeTransform("Spine", Vector3f(0, 0, 0), hips);
    Transform* other = MakeTransform("Other", Vector3f(0, 0, 0), m_Source);
    AnimationState state;
    state.Init("Wave", MakeClip(1.0f), 0.0, 2);
    // With no mixing transforms, the state drives every transform; the first one added turns the
    // list into a filter.
    EXPECT_TRUE(state.ShouldMixTransform(*other));

    state.ClearDirtyMask();
    state.AddMixingTransform(*hips, true);
    // Adding the same transform again as not recursive does not take the recursion back: the entry
    // stays true, so Spine below Hips is still mixed.
    state.AddMixingTransform(*hips, false);
    EXPECT_TRUE(state.GetMixingTransforms().at(hips->GetInstanceID()));
    EXPECT_EQ(state.GetDirtyMask(), AnimationState::kRebindDirtyMask);
    EXPECT_TRUE(state.ShouldMixTransform(*spine));
    EXPECT_FALSE(state.ShouldMixTransform(*other));

    state.ClearDirtyMask();
    SerializeTest::LogCapture log;
    state.RemoveMixingTransform(*other);
    EXPECT_NE(log.Stop().find("RemoveMixingTransform couldn't find transform 'Other' in a list of mixing transforms. You can only remove transforms "
        "that have been added through AddMixingTransform"), std::string::npos);
    // The failed removal still asks for a rebind, although the list did not change.
    EXPECT_EQ(state.GetDirtyMask(), AnimationState::kRebindDirtyMask);
    state.RemoveMixingTransform(*hips);
    EXPECT_TRUE(state.GetMixingTransforms().empty());
}
