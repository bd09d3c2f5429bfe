// Test support for muscle clips: clips made from analytic curves of clip time through the test
// stream producer (each curve cut into cubic Hermite segments that match the function and its
// slope at every knot), bound to the channels of the muscle clip curve table, and the walk of the
// synthetic humanoid: a looping turning walk whose root, feet, hands, a few muscles and motion
// curves repeat in the walker's own frame every cycle, with its motion frames in double precision.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/animation/streamedclipTestUtility.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

namespace clipmuscletest
{
using kinetra::animation::ClipMuscleConstant;
using kinetra::animation::ClipMuscleInput;
using kinetra::animation::MotionOutput;
using math::float4;
using math::xform;

const double kPi = 3.14159265358979323846;

struct Vec
{
    double x, y, z;
};
inline Vec operator+(const Vec& a, const Vec& b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
inline Vec operator-(const Vec& a, const Vec& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
inline Vec operator*(double s, const Vec& v) { return { s * v.x, s * v.y, s * v.z }; }
// v turned by the angle about the vertical axis: +z goes to (sin a, 0, cos a).
inline Vec TurnYaw(double angle, const Vec& v)
{
    return { v.x * std::cos(angle) + v.z * std::sin(angle), v.y, -v.x * std::sin(angle) + v.z * std::cos(angle) };
}

// A motion frame in double precision: a position and a yaw angle.
struct Frame
{
    Vec p;
    double yaw;
};
// b seen from a, and b (seen from a) placed back by a.
inline Frame Relative(const Frame& a, const Frame& b) { return { TurnYaw(-a.yaw, b.p - a.p), b.yaw - a.yaw }; }
inline Frame Compose(const Frame& a, const Frame& b) { return { a.p + TurnYaw(a.yaw, b.p), a.yaw + b.yaw }; }

// The yaw angle of a rotation about the vertical axis.
inline double YawAngle(const float4& q) { return 2.0 * std::atan2((double)q.y, (double)q.w); }
inline double WrapAngle(double a) { return std::remainder(a, 2.0 * kPi); }

// The quaternion of a yaw then a pitch about x: (0, sin a/2, 0, cos a/2) ⊗ (sin b/2, 0, 0, cos b/2).
inline std::vector<double> YawPitch(double yaw, double pitch)
{
    const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2), cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    return { cy * sp, sy * cp, -sy * sp, cy * cp };
}

// One curve of a test clip: the channel it animates (−1 for none) and its value at a clip time.
struct AnalyticCurve
{
    int32_t channel;
    std::function<double(double)> value;
};

// Hermite segments of the curve over [begin, end] at the knot spacing, then its end value held.
inline std::vector<kinetra_test::CurveSegment> HermiteSegments(const std::function<double(double)>& f, double begin, double end, double spacing)
{
    const auto slope = [&f](double t) { return (f(t + 1e-6) - f(t - 1e-6)) / 2e-6; };
    std::vector<kinetra_test::CurveSegment> segments;
    const int count = (int)std::lround((end - begin) / spacing);
    for (int i = 0; i < count; ++i)
    {
        const double t0 = begin + spacing * i, t1 = begin + spacing * (i + 1);
        const double y0 = f(t0), y1 = f(t1), m0 = slope(t0), m1 = slope(t1), h = t1 - t0;
        const double a = (2.0 * (y0 - y1) + h * (m0 + m1)) / (h * h * h);
        const double b = (3.0 * (y1 - y0) - h * (2.0 * m0 + m1)) / (h * h);
        segments.push_back(kinetra_test::CurveSegment { (float)t0, (float)a, (float)b, (float)m0, (float)y0 });
    }
    segments.push_back(kinetra_test::CurveSegment { (float)(begin + spacing * count), 0, 0, 0, (float)f(begin + spacing * count) });
    return segments;
}

// The curves of a test clip in clip curve order: streamed, then dense, then constant.
struct ClipCurves
{
    std::vector<AnalyticCurve> streamed;
    std::vector<AnalyticCurve> dense;
    std::vector<AnalyticCurve> constant;
    // Where the curves are defined, the knot spacing and the dense sample rate.
    double begin = 0.0;
    double end = 2.4;
    double spacing = 0.05;
    float denseRate = 60.0f;
};

// A clip of analytic curves and its muscle clip constant, with the records one leaf evaluates.
class TestMuscleClip
{
public:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 18 };
    kinetra::animation::Clip* m_Clip = nullptr;
    ClipMuscleConstant* m_Constant = nullptr;
    kinetra::animation::ClipMemory* m_Memory = nullptr;
    kinetra::animation::ClipOutput* m_Output = nullptr;
    std::vector<AnalyticCurve> m_Curves;

    explicit TestMuscleClip(const ClipCurves& curves)
    {
        kinetra::animation::InitializeMuscleClipTables();
        std::vector<std::vector<kinetra_test::CurveSegment> > segments;
        for (const AnalyticCurve& curve : curves.streamed)
            segments.push_back(HermiteSegments(curve.value, curves.begin, curves.end, curves.spacing));
        kinetra_test::DenseCurves dense;
        if (!curves.dense.empty())
        {
            dense.frameCount = (int32_t)std::lround((curves.end - curves.begin) * curves.denseRate) + 1;
            dense.curveCount = (uint32_t)curves.dense.size();
            dense.sampleRate = curves.denseRate;
            dense.beginTime = (float)curves.begin;
            for (int32_t frame = 0; frame < dense.frameCount; ++frame)
                for (const AnalyticCurve& curve : curves.dense)
                    dense.samples.push_back((float)curve.value(curves.begin + frame / (double)curves.denseRate));
        }
        std::vector<float> constants;
        for (const AnalyticCurve& curve : curves.constant)
            constants.push_back((float)curve.value(0.0));
        const std::vector<uint32_t> words = segments.empty() ? std::vector<uint32_t>() : kinetra_test::MakeKeyStream(segments);
        m_Clip = kinetra_test::BuildTestClip(words, (uint32_t)segments.size(), dense, constants, m_Allocator);
        m_Constant = kinetra::animation::CreateClipMuscleConstant(m_Clip, m_Allocator);
        for (const std::vector<AnalyticCurve>* part : { &curves.streamed, &curves.dense, &curves.constant })
            m_Curves.insert(m_Curves.end(), part->begin(), part->end());
        for (size_t i = 0; i < m_Curves.size(); ++i)
            if (m_Curves[i].channel >= 0)
                m_Constant->m_IndexArray[m_Curves[i].channel] = (int32_t)i;
        m_Memory = kinetra::animation::CreateClipMemory(*m_Clip, m_Allocator);
        m_Output = kinetra::animation::CreateClipOutput(*m_Clip, m_Allocator);
    }
    TestMuscleClip(const TestMuscleClip&) = delete;
    TestMuscleClip& operator=(const TestMuscleClip&) = delete;

    // The precomputed values, as the clip's builder makes them after writing the settings.
    void InitHumanoid()
    {
        kinetra::animation::InitClipMuscleDeltaPose(*m_Constant);
        kinetra::animation::InitClipMuscleAverageSpeed(*m_Constant, 20);
        kinetra::animation::InitClipMuscleDeltaValues(*m_Constant);
    }
    void InitGeneric() { kinetra::animation::InitClipMuscleDeltaValues(*m_Constant); }

    // One humanoid leaf and frame, as the blend-node evaluation runs it.
    void EvaluateHumanoid(const ClipMuscleInput& input, MotionOutput& output, kinetra::human::HumanPose& pose)
    {
        kinetra::animation::EvaluateClipMusclePrevTime(*m_Constant, input, output, *m_Memory);
        EvaluateValues(input.m_Time, input);
        kinetra::animation::EvaluateClipMuscle(*m_Constant, input, m_Output->m_Values, output, pose, *m_Memory);
    }

    // Every curve at the clip time of a normalised time.
    const float* EvaluateValues(float normalizedTime, const ClipMuscleInput& input)
    {
        float normalized, cycles;
        kinetra::animation::ClipInput clipInput;
        clipInput.m_Time = kinetra::animation::ComputeClipTime(normalizedTime, m_Constant->m_StartTime, m_Constant->m_StopTime,
            m_Constant->m_CycleOffset + input.m_CycleOffset, m_Constant->m_LoopTime, input.m_Reverse, normalized, cycles);
        kinetra::animation::EvaluateClip(*m_Clip, clipInput, *m_Memory, *m_Output);
        return m_Output->m_Values;
    }
};

// The walk: a cycle of 1.2 s from clip time 0.5 to 1.7 on a circle, turning at 0.3 rad/s, with
// sway, bob, a yaw and pitch wobble of the root, stepping feet, swinging hands and legs. Lengths
// are body units; the feet and hands rest where the synthetic humanoid's are, seen from its
// body frame.
struct Walk
{
    double startTime = 0.5;
    double stopTime = 1.7;
    double speed = 1.1;
    double turnRate = 0.3;
    double heading = 0.25;
    // Added to every x, so that the walk starts away from the origin.
    double shiftX = 0.0;
    Vec goalRest[kinetra::human::kLastGoal];

    Walk()
    {
        humantest::Humanoid humanoid;
        const kinetra::human::Human& human = *humanoid.m_Human;
        const float4 root = human.m_RootX.t;
        for (int32_t goal = 0; goal < kinetra::human::kLastGoal; ++goal)
        {
            const float4 at = humanoid.RestPosition(kinetra::human::s_HumanGoalInfo[goal][0]);
            goalRest[goal] = { (at.x - root.x) / human.m_Scale, (at.y - root.y) / human.m_Scale, (at.z - root.z) / human.m_Scale };
        }
    }

    double Period() const { return stopTime - startTime; }
    double Phase(double t) const { return 2.0 * kPi * (t - startTime) / Period(); }
    double Heading(double t) const { return heading + turnRate * t; }
    // The ground path: a circle walked at the speed, facing along it.
    Vec Path(double t) const
    {
        const double r = speed / turnRate;
        return { shiftX + r * (std::cos(heading) - std::cos(Heading(t))), 0.0, r * (std::sin(Heading(t)) - std::sin(heading)) };
    }
    Vec RootPosition(double t) const
    {
        const Vec sway = TurnYaw(Heading(t), Vec { 0.03 * std::sin(Phase(t)), 0.0, 0.0 });
        return Path(t) + sway + Vec { 0.0, 0.97 + 0.015 * std::cos(2.0 * Phase(t)), 0.0 };
    }
    double RootYaw(double t) const { return Heading(t) + 0.08 * std::sin(Phase(t)); }
    double RootPitch(double t) const { return 0.05 * std::sin(2.0 * Phase(t)); }
    // The root's motion frame and the ground path's.
    Frame RootFrame(double t) const { return { RootPosition(t), RootYaw(t) }; }
    Frame PathFrame(double t) const { return { Path(t), Heading(t) }; }

    // Feet step forward and lift, hands swing against them, in the root's space.
    Vec GoalPosition(int32_t goal, double t) const
    {
        const double side = goal % 2 == 0 ? 1.0 : -1.0;
        const double s = side * std::sin(Phase(t));
        if (goal < 2)
            return goalRest[goal] + Vec { 0.0, 0.03 * (1.0 - side * std::cos(Phase(t))), 0.25 * s };
        return goalRest[goal] + Vec { 0.0, 0.0, -0.15 * s };
    }
    double GoalPitch(int32_t goal, double t) const { return (goal % 2 == 0 ? 0.15 : -0.15) * std::sin(Phase(t)); }

    // The walk's curves: the motion and root groups, the four goals, four body muscles (one of
    // them dense), and constants for the motion's height and a finger. The motion rotation's x
    // and z are left out: they read 0.
    ClipCurves Curves(bool root = true, bool goals = true, bool motion = true) const
    {
        using namespace kinetra::animation;
        ClipCurves curves;
        const auto add = [&curves](bool streamed, int32_t channel, std::function<double(double)> f) {
            (streamed ? curves.streamed : curves.dense).push_back({ channel, f });
        };
        if (motion)
        {
            add(true, kMotionCurveStart + 0, [this](double t) { return Path(t).x; });
            add(true, kMotionCurveStart + 2, [this](double t) { return Path(t).z; });
            add(true, kMotionCurveStart + 4, [this](double t) { return YawPitch(Heading(t), 0)[1]; });
            add(true, kMotionCurveStart + 6, [this](double t) { return YawPitch(Heading(t), 0)[3]; });
            curves.constant.push_back({ kMotionCurveStart + 1, [](double) { return 0.0; } });
        }
        if (root)
        {
            add(true, kRootCurveStart + 0, [this](double t) { return RootPosition(t).x; });
            add(true, kRootCurveStart + 1, [this](double t) { return RootPosition(t).y; });
            add(true, kRootCurveStart + 2, [this](double t) { return RootPosition(t).z; });
            for (int lane = 0; lane < 4; ++lane)
                add(true, kRootCurveStart + 3 + lane, [this, lane](double t) { return YawPitch(RootYaw(t), RootPitch(t))[(size_t)lane]; });
        }
        if (goals)
        {
            for (int32_t goal = 0; goal < kinetra::human::kLastGoal; ++goal)
            {
                const int32_t first = kGoalCurveStart + kTransformCurveCount * goal;
                add(true, first + 0, [this, goal](double t) { return GoalPosition(goal, t).x; });
                add(true, first + 1, [this, goal](double t) { return GoalPosition(goal, t).y; });
                add(true, first + 2, [this, goal](double t) { return GoalPosition(goal, t).z; });
                for (int lane = 0; lane < 4; ++lane)
                    add(true, first + 3 + lane, [this, goal, lane](double t) { return YawPitch(0.0, GoalPitch(goal, t))[(size_t)lane]; });
            }
        }
        add(true, kMuscleCurveStart + (int32_t)kinetra::human::kLeftLegDoFStart, [this](double t) { return 0.4 * std::sin(Phase(t)); });
        add(true, kMuscleCurveStart + (int32_t)kinetra::human::kRightLegDoFStart, [this](double t) { return -0.4 * std::sin(Phase(t)); });
        add(true, kMuscleCurveStart + (int32_t)kinetra::human::kLeftLegDoFStart + 3, [this](double t) { return 0.3 + 0.2 * std::cos(Phase(t)); });
        add(false, kMuscleCurveStart + 3, [this](double t) { return 0.05 * std::sin(Phase(t)); });
        curves.constant.push_back({ kLeftFingerCurveStart + 4, [](double) { return 0.3; } });
        return curves;
    }

    // The walk's clip with its settings written and its values precomputed, looping.
    void Configure(ClipMuscleConstant& constant) const
    {
        constant.m_StartTime = (float)startTime;
        constant.m_StopTime = (float)stopTime;
        constant.m_LoopTime = true;
    }
};

inline void ExpectTransformNear(const xform& actual, const xform& expected, float tolerance, const char* what)
{
    for (int lane = 0; lane < 3; ++lane)
    {
        EXPECT_NEAR((&actual.t.x)[lane], (&expected.t.x)[lane], tolerance) << what << " t lane " << lane;
        EXPECT_NEAR((&actual.s.x)[lane], (&expected.s.x)[lane], tolerance) << what << " s lane " << lane;
    }
    // q and −q are one rotation.
    const float sign = math::dot(actual.q, expected.q) < math::float1(0.0f) ? -1.0f : 1.0f;
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR((&actual.q.x)[lane], sign * (&expected.q.x)[lane], tolerance) << what << " q lane " << lane;
}
}
