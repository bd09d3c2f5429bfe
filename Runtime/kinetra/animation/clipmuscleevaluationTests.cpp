// The evaluation of muscle clips on the walk: time mapping, the loop and root-motion settings,
// mirroring and target matching as one table, and the root motion of whole playbacks, humanoid
// and generic, accumulated frame by frame against the walk's analytic motion frames.
#include "Runtime/kinetra/animation/clipmuscle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "Runtime/kinetra/animation/clipmuscleTestFixture.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

using clipmuscletest::Frame;
using clipmuscletest::TestMuscleClip;
using clipmuscletest::Vec;
using kinetra::animation::ClipMuscleConstant;
using kinetra::animation::ClipMuscleInput;
using kinetra::animation::MotionOutput;
using kinetra::human::HumanPose;
using math::float4;
using math::xform;

namespace
{
// Only position and yaw are compared: a wrong pitch, roll or scale passes unnoticed here. The yaw
// difference is wrapped before it is compared, so angles just either side of half a turn count as
// close. One tolerance serves both the lengths and the radians.
void ExpectFrameNear(const xform& actual, const Frame& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.t.x, expected.p.x, tolerance) << what;
    EXPECT_NEAR(actual.t.y, expected.p.y, tolerance) << what;
    EXPECT_NEAR(actual.t.z, expected.p.z, tolerance) << what;
    EXPECT_NEAR(clipmuscletest::WrapAngle(clipmuscletest::YawAngle(actual.q) - expected.yaw), 0.0, tolerance) << what;
}

// A byte comparison of the members laid out before m_GravityWeight, so the result depends on the
// declaration order of MotionOutput: a member moved behind m_GravityWeight drops out of the check.
// Being bitwise, it also tells 0 from -0, which makes it stricter than comparing floats.
bool SameMotion(const MotionOutput& a, const MotionOutput& b) { return memcmp(&a, &b, offsetof(MotionOutput, m_GravityWeight)) == 0; }

// Each test gets its own walk and a humanoid clip built from that walk's curves, so the walk's
// analytic functions give the expected value for whatever the clip evaluates. A test that needs
// another walk or other curves builds its own clip and leaves m_Clip alone.
class KinetraClipMuscleEvaluation : public ::testing::Test
{
protected:
    clipmuscletest::Walk m_Walk;
    std::unique_ptr<TestMuscleClip> m_Clip;
    ClipMuscleConstant m_Built;

    void SetUp() override { m_Clip = MakeWalk(m_Walk); }

    // The root and motion flags pick which curves the clip gets. The walk's settings are written
    // into the constant before InitHumanoid runs, so the clip is initialised with them in place; a
    // setting changed through Constant() afterwards acts on an already initialised clip.
    static std::unique_ptr<TestMuscleClip> MakeWalk(const clipmuscletest::Walk& walk, bool root = true, bool motion = true)
    {
        auto clip = std::make_unique<TestMuscleClip>(walk.Curves(root, true, motion));
        walk.Configure(*clip->m_Constant);
        clip->InitHumanoid();
        return clip;
    }

    // A reference into the live clip: whatever a case writes here applies to the next Play and
    // stays until the constant is restored.
    ClipMuscleConstant& Constant() { return *m_Clip->m_Constant; }
    // Maps normalised time to the time the curves use, without wrapping or clamping. With a start
    // of 0.5 and a period of 1.2, 0.15 gives 0.68, and 1.05 gives 1.76, past the stop, where the
    // analytic walk simply carries on. The loop cases rely on that.
    double ClipTime(double normalized) const { return m_Walk.startTime + normalized * m_Walk.Period(); }

    // One frame of the humanoid leaf from the previous to the current normalised time.
    MotionOutput Play(float previous, float current, HumanPose& pose, ClipMuscleInput input = ClipMuscleInput())
    {
        // The input is taken by value and both times are overwritten, so times set by the caller
        // have no effect, while mirror, reverse, offset and target settings pass through.
        input.m_PreviousTime = previous;
        input.m_Time = current;
        MotionOutput output;
        m_Clip->EvaluateHumanoid(input, output, pose);
        return output;
    }
    MotionOutput Play(float previous, float current, ClipMuscleInput input = ClipMuscleInput())
    {
        HumanPose pose;
        return Play(previous, current, pose, input);
    }
};

TEST_F(KinetraClipMuscleEvaluation, TimeMappingAndEvaluation)
{
    // A copy by value, taken before any case has run. The cases edit the clip's constant freely,
    // and this copy is what undoes their edits.
    const ClipMuscleConstant built = Constant();
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        { "not looping, 1.7 samples the stop time and, reversed, the start time",
            [&] {
                float normalized, cycles;
                // Without looping the time is clamped to 0..1: 1.7 becomes 1, which lands on the
                // stop time. Reversing swaps the ends, so the same 1.7 gives a normalised time of
                // 0 and the start time. The comparisons are exact because the ends must be hit
                // without rounding.
                EXPECT_EQ(kinetra::animation::ComputeClipTime(1.7f, 0.5f, 1.7f, 0.25f, false, false, normalized, cycles), 1.7f);
                EXPECT_EQ(normalized, 1.0f);
                EXPECT_EQ(cycles, 1.0f);
                EXPECT_EQ(kinetra::animation::ComputeClipTime(1.7f, 0.5f, 1.7f, 0.25f, false, true, normalized, cycles), 0.5f);
                EXPECT_EQ(normalized, 0.0f);
                Constant().m_LoopTime = false;
                ClipMuscleInput input;
                for (bool reverse : { false, true })
                {
                    input.m_Reverse = reverse;
                    // Previous and current time are equal, so the previous root is already the
                    // clamped sample, and its z shows which end of the clip was taken.
                    const MotionOutput output = Play(1.7f, 1.7f, input);
                    EXPECT_NEAR(output.m_PrevRootX.t.z, m_Walk.RootPosition(reverse ? m_Walk.startTime : m_Walk.stopTime).z, 1e-5) << "reversed " << reverse;
                }
            } },
        { "looping with cycle offset 0.25, 0.9 samples 0.15 with a cycle count of 1",
            [&] {
                float normalized, cycles;
                // 0.9 plus the offset 0.25 is 1.15: the whole part 1 becomes the cycle count and
                // 0.15 stays as the normalised time, which maps to 0.5 + 1.2 * 0.15 = 0.68.
                const float time = kinetra::animation::ComputeClipTime(0.9f, 0.5f, 1.7f, 0.25f, true, false, normalized, cycles);
                EXPECT_NEAR(normalized, 0.15f, 1e-6);
                EXPECT_EQ(cycles, 1.0f);
                EXPECT_NEAR(time, 0.5f + 1.2f * 0.15f, 1e-6);
                // The whole part and the fraction as modf gives them, for times of any size and sign.
                for (float t : { -2.75f, -0.25f, 3.5f, 8388607.5f, 1e9f, 3e38f, INFINITY, -INFINITY })
                {
                    float whole;
                    const float fraction = std::modf(t, &whole);
                    kinetra::animation::ComputeClipTime(t, 0.5f, 1.7f, 0.0f, true, false, normalized, cycles);
                    EXPECT_EQ(cycles, whole) << t;
                    EXPECT_EQ(normalized, fraction) << t;
                }
                // The offset is the constant's and the input's added.
                Constant().m_CycleOffset = 0.1f;
                ClipMuscleInput input;
                input.m_CycleOffset = 0.15f;
                const MotionOutput output = Play(0.9f, 0.9f, input);
                EXPECT_NEAR(output.m_PrevRootX.t.x, m_Walk.RootPosition(ClipTime(0.15)).x, 1e-5);
            } },
        { "looping from 0.95 to 1.05, the motion runs through the stop and start frames",
            [&] {
                const MotionOutput output = Play(0.95f, 1.05f);
                // The expected step comes from the walk at 1.05 unwrapped, so it is a tenth of a
                // cycle forwards. Subtracting the wrapped samples, 0.05 from 0.95, would give nine
                // tenths of a cycle backwards instead; the two bounds on z below rule that out.
                const Frame expected = clipmuscletest::Relative(m_Walk.RootFrame(ClipTime(0.95f)), m_Walk.RootFrame(ClipTime(1.05f)));
                ExpectFrameNear(output.m_DX, expected, 1e-4, "m_DX");
                EXPECT_LT(std::fabs(output.m_DX.t.z), 0.2f) << "not back to the start";
                EXPECT_GT(output.m_DX.t.z, 0.1f);
                // Backwards across the start the same way.
                const MotionOutput back = Play(1.05f, 0.95f);
                ExpectFrameNear(back.m_DX, clipmuscletest::Relative(m_Walk.RootFrame(ClipTime(1.05f)), m_Walk.RootFrame(ClipTime(0.95f))), 1e-4, "backwards");
            } },
        { "m_DX.q is always a pure yaw",
            [&] {
                // The fixed seed makes the 200 combinations the same on each run with the same
                // library. The time range reaches below 0 and past 2, so steps go forwards,
                // backwards and over several wraps.
                std::mt19937 random(141);
                std::uniform_real_distribution<float> time(-0.5f, 2.5f);
                for (int i = 0; i < 200; ++i)
                {
                    ClipMuscleConstant& k = Constant();
                    k = built;
                    k.m_LoopTime = (random() & 1) != 0;
                    k.m_HeightFromFeet = (random() & 1) != 0;
                    k.m_KeepOriginalOrientation = (random() & 1) != 0;
                    k.m_OrientationOffsetY = (float)(random() % 360);
                    ClipMuscleInput input;
                    input.m_Mirror = (random() & 1) != 0;
                    input.m_Reverse = (random() & 1) != 0;
                    // C++ leaves the order in which the two times are drawn open, so which draw
                    // becomes the previous time may differ between compilers. The property has to
                    // hold either way round.
                    const MotionOutput output = Play(time(random), time(random), input);
                    MotionOutput generic;
                    kinetra::animation::EvaluateClipRootMotionDeltaX(k, input, generic, *m_Clip->m_Memory);
                    // The cast gives both list entries the same type: output is const and generic
                    // is not, and the loop's list cannot be deduced from two different pointer
                    // types.
                    for (const xform* dx : { &output.m_DX, static_cast<const xform*>(&generic.m_DX) })
                    {
                        // x and z must be exactly zero, not merely small: a tiny tilt in each
                        // frame would build up on a character that composes these steps. Only the
                        // length of the quaternion is allowed rounding.
                        EXPECT_EQ(dx->q.x, 0.0f);
                        EXPECT_EQ(dx->q.z, 0.0f);
                        EXPECT_NEAR((float)math::dot(dx->q, dx->q), 1.0f, 1e-6);
                        EXPECT_TRUE(skeletontest::SameFloat4(dx->s, math::unitScale()));
                    }
                }
            } },
        { "m_LoopBlendPositionY zeroes m_DX.t.y and the root keeps its height",
            [&] {
                HumanPose pose;
                // The height change belongs either to the motion or to the pose, never to both.
                // With the setting off, m_DX carries the bob and the pose's root stays at the
                // start height; with it on, m_DX.t.y is exactly 0 and the pose's root follows the
                // curve. The forward step is the same in both.
                const MotionOutput moving = Play(0.1f, 0.2f, pose);
                EXPECT_GT(std::fabs(moving.m_DX.t.y), 1e-3f) << "the walk bobs";
                EXPECT_NEAR(pose.m_RootX.t.y, m_Walk.RootPosition(m_Walk.startTime).y, 1e-5) << "in the motion, measured from the start";
                Constant().m_LoopBlendPositionY = true;
                const MotionOutput baked = Play(0.1f, 0.2f, pose);
                EXPECT_EQ(baked.m_DX.t.y, 0.0f);
                EXPECT_NEAR(pose.m_RootX.t.y, m_Walk.RootPosition(ClipTime(0.2f)).y, 1e-5);
                EXPECT_NEAR(baked.m_DX.t.z, moving.m_DX.t.z, 1e-6);
            } },
        { "m_LoopBlendOrientation makes m_DX.q the identity",
            [&] {
                // The turn is taken out of the motion exactly, hence the comparison with the
                // identity without a tolerance, while the forward step has to remain.
                Constant().m_LoopBlendOrientation = true;
                const MotionOutput output = Play(0.1f, 0.3f);
                EXPECT_TRUE(skeletontest::SameFloat4(output.m_DX.q, math::quatIdentity()));
                EXPECT_GT(output.m_DX.t.z, 0.1f);
            } },
        { "m_KeepOriginalPositionXZ on a clip starting at x = 3 measures from 0",
            [&] {
                // A walk that differs from the fixture's only in its x shift, so ClipTime, which
                // reads the fixture's start and period, is valid for it too.
                clipmuscletest::Walk shifted;
                shifted.shiftX = 3.0;
                std::unique_ptr<TestMuscleClip> clip = MakeWalk(shifted);
                for (bool keep : { false, true })
                {
                    clip->m_Constant->m_KeepOriginalPositionXZ = keep;
                    for (float time : { 0.0f, 0.4f })
                    {
                        ClipMuscleInput input;
                        input.m_Time = time;
                        MotionOutput output;
                        HumanPose pose;
                        clip->EvaluateHumanoid(input, output, pose);
                        const Vec root = shifted.RootPosition(ClipTime(time));
                        const Vec start = shifted.RootPosition(shifted.startTime);
                        // With the setting on, the start position is subtracted, so the motion
                        // frame is at 0 at time 0 although the clip starts about 3 away. With it
                        // off, the curve's own position comes through, shift included.
                        EXPECT_NEAR(output.m_MotionX.t.x, keep ? root.x - start.x : root.x, 1e-5) << "keep " << keep << " at " << time;
                        EXPECT_NEAR(output.m_MotionX.t.z, keep ? root.z - start.z : root.z, 1e-5) << "keep " << keep << " at " << time;
                    }
                }
                // Checks the premise of the case: the shift really moves the start by 3, otherwise
                // both settings could agree for the wrong reason.
                EXPECT_NEAR(m_Walk.RootPosition(m_Walk.startTime).x + 3.0, shifted.RootPosition(shifted.startTime).x, 1e-12);
            } },
        { "the orientation offset turns the motion frame, m_KeepOriginalOrientation measures it from the start's yaw",
            [&] {
                const double start = m_Walk.RootYaw(m_Walk.startTime);
                const double at = m_Walk.RootYaw(ClipTime(0.4f));
                struct Setting
                {
                    float offset;
                    bool keep;
                    double yaw;
                };
                // Each row holds the yaw expected at 0.4. Offsets are in degrees and add to the
                // yaw, 90 giving a quarter turn and -30 a twelfth backwards; keeping the original
                // orientation also subtracts the yaw at the start.
                for (const Setting& setting : { Setting { 0.0f, false, at }, Setting { 90.0f, false, at + clipmuscletest::kPi / 2 },
                         Setting { 0.0f, true, at - start }, Setting { -30.0f, true, at - start - clipmuscletest::kPi / 6 } })
                {
                    Constant().m_OrientationOffsetY = setting.offset;
                    Constant().m_KeepOriginalOrientation = setting.keep;
                    const MotionOutput output = Play(0.35f, 0.4f);
                    EXPECT_NEAR(clipmuscletest::WrapAngle(clipmuscletest::YawAngle(output.m_MotionX.q) - setting.yaw), 0.0, 1e-5)
                        << setting.offset << " degrees, keep " << setting.keep;
                    // The positions are not turned: the motion leaves at the offset to the facing.
                    const Frame step = clipmuscletest::Relative(m_Walk.RootFrame(ClipTime(0.35f)), m_Walk.RootFrame(ClipTime(0.4f)));
                    // setting.yaw - at is how far the motion frame is turned away from the facing.
                    // A step seen from a frame turned by that angle appears turned by the opposite
                    // angle, hence the minus: with the 90 degree offset the step is turned back by
                    // a quarter.
                    const Vec expected = clipmuscletest::TurnYaw(-(setting.yaw - at), step.p);
                    EXPECT_NEAR(output.m_DX.t.x, expected.x, 1e-5);
                    EXPECT_NEAR(output.m_DX.t.z, expected.z, 1e-5);
                }
            } },
        { "mirrored by both the constant and the input mirrors nothing",
            [&] {
                // A foot target is set so that the byte comparison also covers target matching,
                // where mirroring changes which goal is evaluated.
                ClipMuscleInput input;
                input.m_TargetIndex = 2;
                input.m_TargetTime = 0.6f;
                HumanPose plainPose, bothPose, oncePose;
                const MotionOutput plain = Play(0.3f, 0.35f, plainPose, input);
                Constant().m_Mirror = true;
                input.m_Mirror = true;
                const MotionOutput both = Play(0.3f, 0.35f, bothPose, input);
                EXPECT_TRUE(SameMotion(plain, both));
                EXPECT_TRUE(humantest::SameHumanPose(plainPose, bothPose));
                input.m_Mirror = false;
                const MotionOutput once = Play(0.3f, 0.35f, oncePose, input);
                // One mirror alone has to show, or the equality above would prove nothing.
                // Sideways movement and yaw change sign, the left leg takes the right leg's
                // values, and the left foot takes the right foot's position with x negated and z
                // unchanged.
                EXPECT_FLOAT_EQ(once.m_DX.t.x, -plain.m_DX.t.x);
                EXPECT_FLOAT_EQ(once.m_DX.q.y, -plain.m_DX.q.y);
                EXPECT_FLOAT_EQ(oncePose.m_DoFArray[kinetra::human::kLeftLegDoFStart], plainPose.m_DoFArray[kinetra::human::kRightLegDoFStart]);
                EXPECT_FLOAT_EQ(once.m_PrevLeftFootX.t.x, -plain.m_PrevRightFootX.t.x);
                EXPECT_FLOAT_EQ(once.m_PrevLeftFootX.t.z, plain.m_PrevRightFootX.t.z);
            } },
        { "target index 2 mirrored evaluates the right foot",
            [&] {
                ClipMuscleInput input;
                input.m_TargetTime = 0.6f;
                input.m_TargetIndex = 3;
                const MotionOutput right = Play(0.3f, 0.35f, input);
                input.m_TargetIndex = 2;
                const MotionOutput left = Play(0.3f, 0.35f, input);
                input.m_Mirror = true;
                const MotionOutput mirrored = Play(0.3f, 0.35f, input);
                // The right foot's target reflected, turned half about y onto the left side.
                const float4 reflected(right.m_TargetX.q.x, -right.m_TargetX.q.y, -right.m_TargetX.q.z, right.m_TargetX.q.w);
                const xform expected(float4(-right.m_TargetX.t.x, right.m_TargetX.t.y, right.m_TargetX.t.z, 0),
                    math::quatNormalize(math::quatMul(reflected, float4(0, 1, 0, 0))), right.m_TargetX.s);
                clipmuscletest::ExpectTransformNear(mirrored.m_TargetX, expected, 1e-5f, "mirrored target");
                // The feet are apart at this time, so a mirrored target that still read the left
                // foot's goal would be caught.
                EXPECT_GT(std::fabs(mirrored.m_TargetX.t.z - left.m_TargetX.t.z), 0.05f) << "not the left foot's";
            } },
        { "a target time of exactly 1 uses the stop root rebuilt from the pose difference",
            [&] {
                // A pose difference that no longer matches the curves shows which root is used.
                Constant().m_DeltaPose.m_RootX.t.x += 0.4f;
                // invMul with a default xform as its second operand yields the inverse of the pose
                // difference, so the stop root is the start root times that inverse. It is
                // computed after the 0.4 shift and therefore no longer agrees with the curves.
                const xform stop = math::mul(Constant().m_StartX, math::invMul(Constant().m_DeltaPose.m_RootX, xform()));
                ClipMuscleInput input;
                input.m_TargetIndex = 1;
                const MotionOutput atOne = Play(0.3f, 0.35f, input);
                clipmuscletest::ExpectTransformNear(atOne.m_TargetX, math::invMul(atOne.m_MotionX, stop), 1e-5f, "at 1");
                // Just under 1 the target comes from the curves again, which know nothing of the
                // shifted pose difference. Hence the reference is EvaluateRoot at that time.
                input.m_TargetTime = 0.99999f;
                const MotionOutput nearOne = Play(0.3f, 0.35f, input);
                const xform curveStop = kinetra::animation::EvaluateRoot(Constant(), *m_Clip->m_Memory, (float)ClipTime(0.99999f));
                clipmuscletest::ExpectTransformNear(nearOne.m_TargetX, math::invMul(nearOne.m_MotionX, curveStop), 1e-5f, "just before 1");
                // The two roots are about 0.4 apart. Summing the x and z differences keeps the
                // check independent of the direction in which the motion frame turns that gap.
                EXPECT_GT(std::fabs(atOne.m_TargetX.t.x - nearOne.m_TargetX.t.x) + std::fabs(atOne.m_TargetX.t.z - nearOne.m_TargetX.t.z), 0.3f);
            } },
        { "a target whole cycles ahead is carried by the cycle's step in its own frame",
            [&] {
                Constant().m_LoopBlend = true;
                // The motion of one whole cycle, start to stop. Composing it on the right applies
                // each repetition in the frame already reached, so the turns add up and the path
                // bends, where adding the offsets would run straight on. For a target time of 2.3
                // the frame at 0.3 is carried by two such steps.
                const Frame cycle = clipmuscletest::Relative(m_Walk.RootFrame(m_Walk.startTime), m_Walk.RootFrame(m_Walk.stopTime));
                ClipMuscleInput input;
                for (int cycles : { 1, 2, 3, 6, 1000 })
                {
                    input.m_TargetTime = (float)cycles + 0.3f;
                    const MotionOutput output = Play(0.15f, 0.2f, input);
                    Frame target = m_Walk.RootFrame(ClipTime(0.3f));
                    for (int i = 0; i < cycles; ++i)
                        target = clipmuscletest::Compose(target, cycle);
                    const Frame expected = clipmuscletest::Relative(m_Walk.RootFrame(ClipTime(0.2f)), target);
                    // Float rounding grows with the number of cycles, so a thousand of them get a
                    // hundred times the tolerance of the short runs.
                    ExpectFrameNear(output.m_TargetX, expected, cycles > 10 ? 1e-2 : 1e-4, "target");
                }
                // A billion cycles ahead: as quick, and on the circle the steps go round.
                input.m_TargetTime = 1e9f;
                const MotionOutput far = Play(0.15f, 0.2f, input);
                EXPECT_TRUE(skeletontest::IsFinite(far.m_TargetX.t) && skeletontest::IsFinite(far.m_TargetX.q));
                // The repeated steps lie on a circle of radius speed / turnRate, so no target can
                // be further off than its diameter; the 1 is slack. Floats near 1e9 are 64 apart
                // and hold no fraction, so only finiteness and this bound are tested, not an exact
                // frame.
                EXPECT_LT((float)math::length3(far.m_TargetX.t), 2.0f * (float)(m_Walk.speed / m_Walk.turnRate) + 1.0f);
            } },
        { "a target index past the goals plays the last goal",
            [&] {
                ClipMuscleInput input;
                input.m_TargetTime = 0.4f;
                input.m_TargetIndex = 5;
                const MotionOutput last = Play(0.3f, 0.35f, input);
                // 9 has to give the same bytes as 5, the last goal: an index that is too large is
                // clamped, neither wrapped nor ignored.
                input.m_TargetIndex = 9;
                EXPECT_TRUE(SameMotion(Play(0.3f, 0.35f, input), last));
            } },
        { "the height from the feet is the lowest of the root and the feet",
            [&] {
                Constant().m_HeightFromFeet = true;
                const MotionOutput output = Play(0.2f, 0.25f);
                // The analytic reference. The foot goals are relative to the root, so each is
                // turned by the root's yaw and pitch and its height added to the root's; the
                // smallest of the three heights wins.
                const auto lowest = [this](double t) {
                    const Frame root = m_Walk.RootFrame(t);
                    double y = root.p.y;
                    const std::vector<double> q = clipmuscletest::YawPitch(m_Walk.RootYaw(t), m_Walk.RootPitch(t));
                    const float4 rotation((float)q[0], (float)q[1], (float)q[2], (float)q[3]);
                    for (int32_t foot = 0; foot < 2; ++foot)
                    {
                        const Vec goal = m_Walk.GoalPosition(foot, t);
                        const float4 placed = math::quatMulVec(rotation, float4((float)goal.x, (float)goal.y, (float)goal.z, 0));
                        y = std::fmin(y, root.p.y + placed.y);
                    }
                    return y;
                };
                // The height is measured from the lowest point at the start, not from the ground,
                // so the reference subtracts the same quantity at the start time.
                EXPECT_NEAR(output.m_MotionX.t.y, lowest(ClipTime(0.25f)) - lowest(m_Walk.startTime), 1e-5);
                // Makes sure a foot really is the lowest point here, well below the root, so the
                // case doesn't merely test the root's height.
                EXPECT_LT(lowest(ClipTime(0.25f)), m_Walk.RootPosition(ClipTime(0.25f)).y - 0.5);
            } },
        { "the loop pose adds the pose difference by the normalised time",
            [&] {
                HumanPose plain, blended;
                Play(0.45f, 0.5f, plain);
                Constant().m_LoopBlend = true;
                // The left leg's difference of 0.2 is weighted by the normalised time 0.5 and adds
                // 0.1. The right leg's entry is left as built and must add practically nothing.
                Constant().m_DeltaPose.m_DoFArray[kinetra::human::kLeftLegDoFStart] = 0.2f;
                Play(0.45f, 0.5f, blended);
                EXPECT_NEAR(blended.m_DoFArray[kinetra::human::kLeftLegDoFStart], plain.m_DoFArray[kinetra::human::kLeftLegDoFStart] + 0.1f, 1e-6);
                EXPECT_NEAR(blended.m_DoFArray[kinetra::human::kRightLegDoFStart], plain.m_DoFArray[kinetra::human::kRightLegDoFStart], 1e-7);
            } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes the settings of the case before, so cases don't depend on their order and each
        // starts from the clip as built.
        Constant() = built;
        c.run();
    }
}

// Plays the clip frame by frame over ten cycles and composes each frame's motion onto the
// character as the avatar's transform takes it, against the analytic motion frames.
template<class Evaluate>
void PlayTenCycles(const clipmuscletest::Walk& walk, double fps, const std::function<Frame(double)>& frameAt, Evaluate evaluate)
{
    const double period = walk.Period();
    // Ten cycles as a whole number of frames: a period of 1.2 at 30 frames per second makes 360.
    const int frames = (int)std::lround(10.0 * period * fps);
    xform character;
    float previous = 0.0f;
    int wraps = 0;
    for (int k = 1; k <= frames; ++k)
    {
        // Computed from the frame number rather than by adding a step each time, so rounding
        // doesn't pile up and the last frame lands on 10, which the tenth wrap needs.
        const float current = (float)(k / (period * fps));
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = current;
        const xform dx = evaluate(input);
        // The reference frames are taken at unwrapped times and so run on past the stop, which
        // makes the expected step across a wrap as smooth as any other.
        const Frame from = frameAt(walk.startTime + previous * period);
        const Frame to = frameAt(walk.startTime + current * period);
        // A wrap is a change of the whole part. Arriving at exactly 10 on the last frame counts as
        // the tenth.
        const bool wrapped = std::floor(current) != std::floor(previous);
        wraps += wrapped ? 1 : 0;
        ExpectFrameNear(dx, clipmuscletest::Relative(from, to), 1e-4, wrapped ? "a frame across the wrap" : "a frame");
        // Multiplied on the right because the step is expressed in the frame of the previous time,
        // that is, in the character's own space.
        character = math::mul(character, dx);
        previous = current;
    }
    // Guards the test itself: if the times missed a wrap, the loop handling would go partly
    // untested while the other checks still passed.
    EXPECT_EQ(wraps, 10);
    const Frame expected = clipmuscletest::Relative(frameAt(walk.startTime), frameAt(walk.startTime + previous * period));
    // Errors of single frames add up over hundreds of compositions, so the end position gets 1e-2
    // where a single frame gets 1e-4.
    ExpectFrameNear(character, expected, 1e-3 * 10, "after ten cycles");
}

// The humanoid path: the steps have to follow the frames of the walk's root at both rates, so the
// result doesn't hang on how the frames fall around the loop point.
TEST_F(KinetraClipMuscleEvaluation, WalkAccumulatesItsAnalyticRootMotion)
{
    for (double fps : { 30.0, 60.0 })
    {
        SCOPED_TRACE(testing::Message() << fps << " frames per second");
        std::unique_ptr<TestMuscleClip> clip = MakeWalk(m_Walk);
        HumanPose pose;
        MotionOutput output;
        PlayTenCycles(m_Walk, fps, [this](double t) { return m_Walk.RootFrame(t); }, [&](const ClipMuscleInput& input) {
            clip->EvaluateHumanoid(input, output, pose);
            return output.m_DX;
        });
    }
}

TEST_F(KinetraClipMuscleEvaluation, GenericClipAccumulatesTheMotionOfItsMotionCurves)
{
    for (double fps : { 30.0, 60.0 })
    {
        SCOPED_TRACE(testing::Message() << fps << " frames per second");
        // Only the motion curves are present, without root curves, so the motion can come from
        // nowhere else. The reference is accordingly the path's frame, not the root's.
        TestMuscleClip clip(m_Walk.Curves(false, false, true));
        m_Walk.Configure(*clip.m_Constant);
        clip.InitGeneric();
        MotionOutput output;
        PlayTenCycles(m_Walk, fps, [this](double t) { return m_Walk.PathFrame(t); }, [&](const ClipMuscleInput& input) {
            kinetra::animation::EvaluateClipRootMotionDeltaX(*clip.m_Constant, input, output, *clip.m_Memory);
            return output.m_DX;
        });
        // The motion frames of the start and stop, measured from the start's height.
        const Vec start = m_Walk.Path(m_Walk.startTime);
        const Vec stop = m_Walk.Path(m_Walk.stopTime);
        EXPECT_NEAR(output.m_MotionStartX.t.x, start.x, 1e-5);
        EXPECT_NEAR(output.m_MotionStopX.t.z, stop.z, 1e-5);
        EXPECT_NEAR(clipmuscletest::WrapAngle(clipmuscletest::YawAngle(output.m_MotionStopX.q) - m_Walk.Heading(m_Walk.stopTime)), 0.0, 1e-5);
    }
}

// Root curves alone give a generic clip no motion. The evaluation must then reset the step and the
// motion frame while leaving the start and stop frames as the caller had them.
TEST_F(KinetraClipMuscleEvaluation, ClipWithoutMotionCurvesHasNoGenericRootMotion)
{
    TestMuscleClip clip(m_Walk.Curves(true, true, false));
    m_Walk.Configure(*clip.m_Constant);
    clip.InitGeneric();
    MotionOutput output;
    // Filled with values unlike the default, so an evaluation that returned without writing m_DX
    // and m_MotionX would be noticed.
    output.m_DX = xform(float4(1, 2, 3, 0), math::quatNormalize(float4(0, 1, 0, 1)), math::unitScale());
    output.m_MotionX = output.m_DX;
    // Start and stop differ from each other and have scales other than 1, so overwriting, swapping
    // or normalising them would break the byte comparison below.
    const xform start(float4(4, 0, 4, 0), math::quatNormalize(float4(0, 1, 0, 2)), float4(2, 2, 2, 2));
    const xform stop(float4(5, 0, 5, 0), math::quatNormalize(float4(0, 1, 0, 3)), float4(3, 3, 3, 3));
    output.m_MotionStartX = start;
    output.m_MotionStopX = stop;
    ClipMuscleInput input;
    input.m_PreviousTime = 0.2f;
    input.m_Time = 0.3f;
    kinetra::animation::EvaluateClipRootMotionDeltaX(*clip.m_Constant, input, output, *clip.m_Memory);
    EXPECT_TRUE(skeletontest::SameBytes(output.m_DX, xform()));
    EXPECT_TRUE(skeletontest::SameBytes(output.m_MotionX, xform()));
    EXPECT_TRUE(skeletontest::SameBytes(output.m_MotionStartX, start));
    EXPECT_TRUE(skeletontest::SameBytes(output.m_MotionStopX, stop));
}
}
