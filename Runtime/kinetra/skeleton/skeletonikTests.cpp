// Limb solvers on a limb whose axes are set up from its rest pose: the two-bone solver by
// weight, towards reachable goals and goals beyond reach, and on degenerate limbs; the stretch
// step; the three-bone solver's curl by the goal's distance; and the axes records read by
// m_AxesId on a skeleton whose axes are not numbered like its nodes.
#include "Runtime/kinetra/skeleton/skeletonik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

using kinetra::skeleton::Skeleton;
using kinetra::skeleton::SkeletonPose;
using math::float4;

namespace skeletontest
{
namespace
{
// Root, top, middle, end and the end's tip, which only gives the end bone its axis.
const int32_t kLimbTop = 1;
const int32_t kLimbMiddle = 2;
const int32_t kLimbEnd = 3;
const int32_t kLimbNodes = 5;

// Rest positions are global, one per node. The start DoFs belong to the top, middle and end in
// that order and are applied once the axes exist.
struct LimbShape
{
    float4 rest[kLimbNodes];
    float4 startDoF[3];
};

// The two limb bones measure √0.9 ≈ 0.949 and √0.74 ≈ 0.860, so the end can lie between 0.089 and
// 1.809 from the top joint. A goal at 0.35 of the limb's length is 0.633 away, inside that range;
// one at 1.6 is 2.894 away, outside it. The middle's y DoF of 0.3 is dropped by the two-bone
// solver before it solves, so weight 0 has something to bring back.
const LimbShape kBentLimb = { { float4(0, 0, 0, 0), float4(0, 1, 0, 0), float4(0.9f, 1, 0.3f, 0), float4(1.7f, 1.1f, 0, 0), float4(2.2f, 1.1f, 0, 0) },
    { float4(0.1f, 0.2f, -0.3f, 0), float4(0, 0.3f, 0.5f, 0), float4() } };
// Twists about the bones keep these chains as they are and give their joints rotations of
// their own to lose.
const LimbShape kStraightLimb = { { float4(0, 0, 0, 0), float4(0, 1, 0, 0), float4(1, 1, 0, 0), float4(2, 1, 0, 0), float4(2.5f, 1, 0, 0) },
    { float4(0.3f, 0, 0, 0), float4(0.4f, 0, 0, 0), float4() } };
// Middle and end share a position, so the cross product of the two bones has length 0. The
// solver's strict comparison 0 > 0 fails, which skips the joint angle and its division by the
// product of the bone lengths.
const LimbShape kZeroLengthBone = { { float4(0, 0, 0, 0), float4(0, 1, 0, 0), float4(1, 1, 0, 0), float4(1, 1, 0, 0), float4(1.5f, 1, 0, 0) },
    { float4(0.3f, 0, 0, 0), float4(0.4f, 0, 0, 0), float4() } };

float Distance(const float4& a, const float4& b) { return (float)math::length3(a - b); }

// Covers every node and all three parts of a transform, so a NaN written outside the limb is
// caught too.
bool PoseIsFinite(const SkeletonPose* pose)
{
    for (uint32_t i = 0; i < pose->m_Count; ++i)
        if (!IsFinite(pose->m_X[i].t) || !IsFinite(pose->m_X[i].q) || !IsFinite(pose->m_X[i].s))
            return false;
    return true;
}
}

// Build leaves m_Local and m_Global describing the same start pose, which the solvers rely on:
// they read the top joint from the global one. The table tests call Build for each row, so a row
// starts from new poses and not from what the solver left in the row before.
class KinetraLimbIK : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;

    // Axes of the top, middle and end set up on the rest pose, then the start DoFs applied.
    void Build(const LimbShape& shape, const int32_t (&axesIds)[kLimbNodes] = { -1, 0, 1, 2, -1 })
    {
        m_Skeleton = CreateChainSkeleton(kLimbNodes, 3, m_Allocator);
        // The ids index the three records of m_AxesArray, so they stay within 0 to 2; −1 marks the
        // root and the tip, for which no axes are set up.
        for (int32_t i = 0; i < kLimbNodes; ++i)
            m_Skeleton->m_Node[i].m_AxesId = axesIds[i];
        m_Global = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
        for (int32_t i = 0; i < kLimbNodes; ++i)
            m_Global->m_X[i].t = shape.rest[i];
        const kinetra::skeleton::SetupAxesInfo info = { { 0, 0, 0, 1 }, { 0, 0, 1, 0 }, { -60, -80, -80, 0 }, { 60, 80, 80, 0 }, { 1, 1, 1, 0 }, 1, 0 };
        for (int32_t i = kLimbTop; i <= kLimbEnd; ++i)
            kinetra::skeleton::SetupAxes(m_Skeleton, m_Global, info, i, i + 1, true, 1.0f);
        m_Local = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
        // Taken while m_Global still holds the rest pose: this is where the local bone
        // translations come from, before the DoFs are set on the limb's joints.
        kinetra::skeleton::SkeletonPoseComputeLocal(m_Skeleton, m_Global, m_Local);
        for (int32_t i = 0; i < 3; ++i)
            kinetra::skeleton::SkeletonSetDoF(m_Skeleton, m_Local, shape.startDoF[i], kLimbTop + i);
        // Until this walk m_Global shows the rest pose without the start DoFs, and the goals,
        // lengths and solvers would work from the wrong limb.
        kinetra::skeleton::SkeletonPoseComputeGlobal(m_Skeleton, m_Local, m_Global);
    }

    // Measured on m_Global, so it is meaningful only after Build.
    float UpperLength() { return Distance(m_Global->m_X[kLimbMiddle].t, m_Global->m_X[kLimbTop].t); }
    float LowerLength() { return Distance(m_Global->m_X[kLimbEnd].t, m_Global->m_X[kLimbMiddle].t); }
};

TEST_F(KinetraLimbIK, TwoBoneSolverByWeightAndReach)
{
    // What a row expects of the solved pose; the switch below holds the checks for each value.
    enum Outcome
    {
        kRestoresBothJoints,
        kReachesTheGoal,
        kStraightensTowardTheGoal,
        kKeepsTheMiddleJoint,
        kKeepsTheTopJoint
    };
    // Goals as (direction, distance as a fraction of the limb's length) from the top joint.
    const struct
    {
        const char* name;
        const LimbShape* shape;
        float4 direction;
        float reach;
        float weight;
        Outcome outcome;
    } cases[] = {
        { "weight 0", &kBentLimb, float4(1, -1, 0.5f, 0), 0.7f, 0.0f, kRestoresBothJoints },
        { "weight 1, a goal ahead", &kBentLimb, float4(1, 0, 0, 0), 0.8f, 1.0f, kReachesTheGoal },
        { "weight 1, a goal below", &kBentLimb, float4(0.2f, -1, 0.3f, 0), 0.6f, 1.0f, kReachesTheGoal },
        { "weight 1, a goal behind", &kBentLimb, float4(-1, 0.5f, -0.5f, 0), 0.9f, 1.0f, kReachesTheGoal },
        { "weight 1, a goal close by", &kBentLimb, float4(0, 0, 1, 0), 0.35f, 1.0f, kReachesTheGoal },
        { "a goal beyond reach", &kBentLimb, float4(0.3f, 1, -1, 0), 1.6f, 1.0f, kStraightensTowardTheGoal },
        { "a straight chain has no bend axis", &kStraightLimb, float4(1, 1, 0, 0), 0.5f, 1.0f, kKeepsTheMiddleJoint },
        { "a bone of no length", &kZeroLengthBone, float4(1, 1, 0, 0), 0.5f, 1.0f, kKeepsTheMiddleJoint },
        { "a goal on the top joint", &kBentLimb, float4(1, 0, 0, 0), 0.0f, 1.0f, kKeepsTheTopJoint },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Build(*row.shape);
        // The solver turns the top joint in place, so this position still serves for the checks
        // made after solving.
        const float4 topStart = m_Global->m_X[kLimbTop].t;
        const float4 goal = topStart + math::normalize(row.direction) * math::float1(row.reach * (UpperLength() + LowerLength()));
        // Both rotations are copied before the call, which overwrites them in the local pose.
        const float4 topEntry = m_Local->m_X[kLimbTop].q;
        const float4 middleEntry = m_Local->m_X[kLimbMiddle].q;
        kinetra::skeleton::Skeleton2BoneIK(m_Skeleton, kLimbTop, kLimbMiddle, kLimbEnd, goal, row.weight, m_Local, m_Global);
        ASSERT_TRUE(PoseIsFinite(m_Local));
        // The solver last computed the middle and end globals before it turned the top joint, so
        // the end's position has to be rebuilt from the local pose.
        kinetra::skeleton::SkeletonPoseComputeGlobal(m_Skeleton, m_Local, m_Global);
        const float4 end = m_Global->m_X[kLimbEnd].t;
        switch (row.outcome)
        {
            // At weight 0 the middle blends wholly back to its entry and the top keeps (1 − 0)⁴ =
            // 1 of its own. The rotations still pass through the solver's blends, hence a
            // tolerance and not a comparison of bytes.
            case kRestoresBothJoints:
                EXPECT_GT(RotationMatch(m_Local->m_X[kLimbTop].q, topEntry), 1.0f - 1e-6f);
                EXPECT_GT(RotationMatch(m_Local->m_X[kLimbMiddle].q, middleEntry), 1.0f - 1e-6f);
                break;
            case kReachesTheGoal:
                EXPECT_LT(Distance(end, goal), 1e-4f);
                break;
            // For the goal at 1.6 the cosine wanted at the middle joint comes to about −4.1. It is
            // clamped to −1, an angle of π, so the end lies at the sum of both lengths in the
            // goal's direction.
            case kStraightensTowardTheGoal:
                EXPECT_NEAR(Distance(end, topStart), UpperLength() + LowerLength(), 1e-4f);
                ExpectFloat4Near(math::normalize(end - topStart), math::normalize(goal - topStart), 1e-4f);
                break;
            // The solver's preparation keeps the x DoF and changes only y and z, which are 0 in
            // these limbs, so the twist has to come through unchanged.
            case kKeepsTheMiddleJoint:
                EXPECT_GT(RotationMatch(m_Local->m_X[kLimbMiddle].q, middleEntry), 1.0f - 1e-6f);
                // The top joint still aims the straight chain at the goal.
                ExpectFloat4Near(math::normalize(end - topStart), math::normalize(goal - topStart), 1e-4f);
                break;
            // A goal at distance 0 gives the top joint no direction to turn to. The middle is not
            // compared, because it still folds: its wanted cosine of about 1.005 is clamped to 1,
            // an angle of 0.
            case kKeepsTheTopJoint:
                EXPECT_GT(RotationMatch(m_Local->m_X[kLimbTop].q, topEntry), 1.0f - 1e-6f);
                break;
        }
    }
}

TEST_F(KinetraLimbIK, StretchGrowsBothBonesOnlyNearFullReach)
{
    const struct
    {
        const char* name;
        float stretch;
        // The goal's distance over the sum of the bone lengths.
        float ratio;
        // With stretch 0.05 growth starts above ratio 0.95. At ratio 1, k = (1 − 0.95) / 0.1 = 0.5
        // and the factor is 1 + 0.05 · 0.25 = 1.0125; at ratio 2, k is clamped to 1 and the factor
        // is 1.05.
        float factor;
    } cases[] = {
        { "no stretch, far goal", 0.0f, 3.0f, 1.0f },
        { "no stretch, goal at full reach", 0.0f, 1.0f, 1.0f },
        { "goal within reach", 0.05f, 0.9f, 1.0f },
        { "goal at full reach", 0.05f, 1.0f, 1.0125f },
        { "goal far beyond reach", 0.05f, 2.0f, 1.05f },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Build(kBentLimb);
        const float4 topStart = m_Global->m_X[kLimbTop].t;
        // The direction is arbitrary, since the stretch step uses the goal only for its distance
        // from the top joint.
        const float4 goal = topStart + float4(0, 0, row.ratio * (UpperLength() + LowerLength()), 0);
        const std::vector<math::xform> before = PoseSnapshot(m_Local);
        kinetra::skeleton::Skeleton2BoneAdjustLength(m_Skeleton, kLimbTop, kLimbMiddle, kLimbEnd, goal, math::float1(row.stretch), m_Local, m_Global);
        for (int32_t i = 0; i < kLimbNodes; ++i)
        {
            // The top's own translation places the limb on the root and is no bone of it, so it
            // must not grow. Rows with factor 1 expect identical bytes even for the two bones.
            const bool grows = (i == kLimbMiddle || i == kLimbEnd) && row.factor != 1.0f;
            if (grows)
                ExpectFloat4Near(m_Local->m_X[i].t, before[i].t * math::float1(row.factor), 1e-6f);
            else
                EXPECT_TRUE(SameBytes(m_Local->m_X[i], before[i])) << "node " << i;
        }
    }
}

TEST_F(KinetraLimbIK, ThreeBoneSolverCurlsByTheGoalsDistance)
{
    const struct
    {
        const char* name;
        // The goal's distance from the first joint over the chain's length.
        float reach;
        float weight;
        // The z DoF expected at the second and third joints; rows with weight 0 or below do not
        // read it.
        float curl;
    } cases[] = {
        { "weight 0 changes nothing", 0.5f, 0.0f, 0.0f },
        { "a negative weight changes nothing", 0.5f, -0.5f, 0.0f },
        { "a goal at the root curls fully", 0.0f, 1.0f, -1.0f },
        { "a goal at full reach straightens", 1.0f, 1.0f, 1.0f },
        { "a goal beyond reach straightens", 1.7f, 1.0f, 1.0f },
        { "half reach", 0.5f, 1.0f, 2.0f * 0.0625f - 1.0f },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Build(kBentLimb);
        // Unlike the two-bone limb, the chain includes the end bone up to the tip: about 0.949 +
        // 0.860 + 0.5 = 2.309.
        float chainLength = 0.0f;
        for (int32_t i = 0; i < 3; ++i)
            chainLength += m_Skeleton->m_AxesArray[i].m_Length;
        const float4 first = m_Global->m_X[kLimbTop].t;
        const float4 goal = first + math::normalize(float4(1, -0.5f, 0.3f, 0)) * math::float1(row.reach * chainLength);
        const std::vector<math::xform> before = PoseSnapshot(m_Local);
        kinetra::skeleton::Skeleton3BoneIK(m_Skeleton, kLimbTop, kLimbMiddle, kLimbEnd, goal, row.weight, m_Local, m_Global);
        // The solver returns before its first write here, so the pose is compared with the
        // snapshot and no curl is looked at.
        if (row.weight <= 0.0f)
        {
            ExpectPoseUnchanged(m_Local, before);
            continue;
        }
        ASSERT_TRUE(PoseIsFinite(m_Local));
        // At weight 1 the final blend gives the entry rotation no share, so the curl that was set
        // can be read back; a partial weight would land somewhere between the two.
        EXPECT_NEAR(kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Local, kLimbMiddle).z, row.curl, 1e-4f);
        EXPECT_NEAR(kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Local, kLimbEnd).z, row.curl, 1e-4f);
    }
}

TEST_F(KinetraLimbIK, AxesAreReadByTheirIndexNotTheNodes)
{
    // Axes numbered backwards: node 3's record is 0, and a read at its node index would fall
    // past the array of three.
    const int32_t reversed[kLimbNodes] = { -1, 2, 1, 0, -1 };
    Build(kBentLimb, reversed);
    const math::Axes& endAxes = m_Skeleton->m_AxesArray[0];
    // The end bone runs from the end to the tip in the rest pose, a length of 0.5. Either of the
    // other records would give about 0.949 or 0.860.
    EXPECT_NEAR(endAxes.m_Length, Distance(float4(2.2f, 1.1f, 0, 0), float4(1.7f, 1.1f, 0, 0)), 1e-6f);
    // This refers to the live pose, so the tip is checked before the solver below rewrites the
    // end's global.
    const math::xform& end = m_Global->m_X[kLimbEnd];
    const float4 expectedTip = math::xformMulVec(end, math::quatXAxis(endAxes.m_PostQ) * math::float1(endAxes.m_Length));
    // Tolerance 0 asks for the same result as the formula above: the bone's x axis, scaled by its
    // length and carried by the node's global transform.
    ExpectFloat4Near(kinetra::skeleton::SkeletonNodeEndPoint(m_Skeleton, kLimbEnd, m_Global), expectedTip, 0.0f);

    // Half the chain's length away: the curl 2·0.5⁴ − 1 needs all three lengths right.
    float chainLength = 0.0f;
    for (int32_t i = 0; i < 3; ++i)
        chainLength += m_Skeleton->m_AxesArray[i].m_Length;
    const float4 goal = m_Global->m_X[kLimbTop].t + float4(0, -0.5f * chainLength, 0, 0);
    kinetra::skeleton::Skeleton3BoneIK(m_Skeleton, kLimbTop, kLimbMiddle, kLimbEnd, goal, 1.0f, m_Local, m_Global);
    EXPECT_NEAR(kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Local, kLimbMiddle).z, -0.875f, 1e-4f);
}
}
