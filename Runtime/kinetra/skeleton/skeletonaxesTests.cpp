// Degrees of freedom of skeleton nodes, both ways, for every rotation type: round trips within
// the limits, the angles that the limits give (measured with Imath), nodes without axes, and
// the Euler type against Imath's Euler angles. Axes set-up: the right side's mirroring, the
// node's own frame, and the frame quaternion against Imath's extraction from the same columns.
#include "Runtime/kinetra/skeleton/skeletonaxes.h"

#include <gtest/gtest.h>

#include <Imath/ImathEuler.h>
#include <Imath/ImathMatrixAlgo.h>

#include <cmath>

#include "Runtime/kinetra/math/axes.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"

using kinetra::skeleton::SetupAxesInfo;
using kinetra::skeleton::Skeleton;
using kinetra::skeleton::SkeletonPose;
using math::float4;

namespace skeletontest
{
namespace
{
// Exercises the DoF conversions, the axes set-up, the alignment and the end points on a small
// chain skeleton whose node 1 owns the only axes record in use. Some tests write the record's
// fields directly, others let SetupAxes fill them from a row made by MakeSetupAxesInfo. Results
// are read back from the pose or the record and compared with Imath, with closed forms or with the
// input itself. Node 0 has no record and serves for the fallback cases. Tests that need a child
// node replace the fixture's skeleton and pose with a chain of three nodes.
const double kAxesPi = 3.14159265358979323846;

// The difference of two angles, whole turns aside.
double AxesAngleDifference(double a, double b)
{
    // The remainder lies in [0, 2π), and the smaller of it and its complement is the short way
    // round. For 3.1 and −3.1 the difference is 6.2, and the result is about 0.083.
    const double d = std::fmod(std::fabs(a - b), 2.0 * kAxesPi);
    return std::min(d, 2.0 * kAxesPi - d);
}

// The limits differ in each lane and between minimum and maximum, so a mixed-up lane or bound
// shows in the set-up tests. The type is fixed at 1, and the signs are those of a left side.
SetupAxesInfo MakeSetupAxesInfo(const float4& preQ, const float4& mainAxis, int32_t forceAxis)
{
    SetupAxesInfo info = { { preQ.x, preQ.y, preQ.z, preQ.w }, { mainAxis.x, mainAxis.y, mainAxis.z, 0.0f }, { -30.0f, -40.0f, -50.0f, 0.0f },
        { 60.0f, 70.0f, 80.0f, 0.0f }, { -1.0f, 1.0f, -1.0f, 0.0f }, 1, forceAxis };
    return info;
}
}

// Skeleton and pose are plain pointers to objects created with m_Allocator. No test frees them; a
// test that needs another chain just creates one and overwrites the pointers.
class KinetraSkeletonAxes : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    // gtest builds a new fixture for each test, so each one starts from a Random made with the
    // same value, whichever tests ran before it.
    Random m_Random { 181 };
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Pose = nullptr;

    // Node 0 without axes, node 1 (on node 0) with axes record 0.
    void SetUp() override
    {
        m_Skeleton = CreateChainSkeleton(2, 1, m_Allocator);
        // This link is what sends node 1 down the path with axes; m_AxesId −1 means no record.
        m_Skeleton->m_Node[1].m_AxesId = 0;
        m_Pose = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    }
    math::Axes& NodeAxes() { return m_Skeleton->m_AxesArray[0]; }

    // The rotation stays in m_Pose after the call, and the fixed-lane check below reads it from
    // there.
    float4 SetAndGet(const float4& dof)
    {
        kinetra::skeleton::SkeletonSetDoF(m_Skeleton, m_Pose, dof, 1);
        return kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Pose, 1);
    }
};

TEST_F(KinetraSkeletonAxes, DoFOfEveryTypeRoundTripsWithinTheLimits)
{
    const struct
    {
        const char* name;
        // Types 0 and 5 are both expected to act as plain tangents, which covers a value on either
        // side of 1 and 2.
        uint32_t type;
    } cases[] = { { "twist then swing", 1 }, { "swing then twist", 2 }, { "plain tangents, type 0", 0 }, { "plain tangents, type 5", 5 } };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        math::Axes& axes = NodeAxes();
        axes.m_Type = row.type;
        for (int iteration = 0; iteration < 500; ++iteration)
        {
            SCOPED_TRACE(testing::Message() << "iteration " << iteration);
            // Both rotations are arbitrary, so the round trip succeeds only if reading undoes the
            // m_PreQ and m_PostQ that writing applied.
            axes.m_PreQ = m_Random.Rotation();
            axes.m_PostQ = m_Random.Rotation();
            axes.m_Sgn = float4(m_Random.Integer(0, 1) ? 1.0f : -1.0f, m_Random.Integer(0, 1) ? 1.0f : -1.0f, m_Random.Integer(0, 1) ? 1.0f : -1.0f, 1.0f);
            // Each minimum is at most −0.1 and each maximum at least 0.1. No lane is fixed here,
            // and a DoF of either sign has a range to move in; the fixed lane is tested separately
            // below.
            axes.m_Limit.m_Min = float4(m_Random.Uniform(-1.5f, -0.1f), m_Random.Uniform(-1.5f, -0.1f), m_Random.Uniform(-1.5f, -0.1f), 0.0f);
            axes.m_Limit.m_Max = float4(m_Random.Uniform(0.1f, 1.5f), m_Random.Uniform(0.1f, 1.5f), m_Random.Uniform(0.1f, 1.5f), 0.0f);
            // The w of 0.7 must have no effect: the value read back is expected to have w = 0.
            const float4 dof(m_Random.Uniform(-1, 1), m_Random.Uniform(-1, 1), m_Random.Uniform(-1, 1), 0.7f);
            ExpectFloat4Near(SetAndGet(dof), float4(dof.x, dof.y, dof.z, 0.0f), 1e-4f);

            // DoF 0 is the rest orientation m_PreQ ⊗ conjugate(m_PostQ).
            kinetra::skeleton::SkeletonSetDoF(m_Skeleton, m_Pose, float4(), 1);
            // In Imath ~ is the conjugate, so this computes the rest orientation independently of
            // the code under test.
            const Imath::Quatd rest = ToImathQuat(axes.m_PreQ) * ~ToImathQuat(axes.m_PostQ);
            EXPECT_GT(RotationMatch(m_Pose->m_X[1].q, float4((float)rest.v.x, (float)rest.v.y, (float)rest.v.z, (float)rest.r)), 1.0f - 1e-6f);

            // A lane whose limits are both 0 reads 0 and turns nothing.
            math::Axes withFixedLane = axes;
            withFixedLane.m_Limit.m_Min.y = 0.0f;
            withFixedLane.m_Limit.m_Max.y = 0.0f;
            // axes refers to the record inside the skeleton, so the swap puts the fixed lane into
            // use while withFixedLane keeps the original until it is swapped back.
            std::swap(axes, withFixedLane);
            const float4 fixedLane = SetAndGet(dof);
            EXPECT_EQ(fixedLane.y, 0.0f);
            EXPECT_NEAR(fixedLane.x, dof.x, 1e-4f);
            EXPECT_NEAR(fixedLane.z, dof.z, 1e-4f);
            // Copied before the next call overwrites the node's rotation. That call passes 0
            // instead of dof.y, and the two rotations must be the same.
            const float4 turned = m_Pose->m_X[1].q;
            kinetra::skeleton::SkeletonSetDoF(m_Skeleton, m_Pose, float4(dof.x, 0.0f, dof.z, 0.0f), 1);
            EXPECT_TRUE(SameFloat4(turned, m_Pose->m_X[1].q));
            std::swap(axes, withFixedLane);
        }
    }
}

TEST_F(KinetraSkeletonAxes, LimitsGiveTheirAnglesAboutTheirAxes)
{
    for (uint32_t type : { 1u, 2u, 0u })
    {
        for (int lane = 0; lane < 3; ++lane)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ", lane " << lane);
            math::Axes& axes = NodeAxes();
            // Starts again from a default record, so that no pre-rotation, post-rotation or sign
            // left by an earlier pass adds to the turn being measured.
            axes = math::Axes();
            axes.m_Type = type;
            // In radians, −0.6981 is about −40° and 0.8727 about 50°; the tolerance of 0.01° below
            // covers the rounding. The unequal bounds show which limit a DoF of 1 or −1 reaches.
            axes.m_Limit.m_Min = float4(-0.6981f, -0.6981f, -0.6981f, 0.0f);
            axes.m_Limit.m_Max = float4(0.8727f, 0.8727f, 0.8727f, 0.0f);
            for (float dofValue : { 1.0f, -1.0f })
            {
                // Starts at zero, so the one lane written next is the only one that turns.
                float4 dof;
                (&dof.x)[lane] = dofValue;
                kinetra::skeleton::SkeletonSetDoF(m_Skeleton, m_Pose, dof, 1);
                const Imath::Quatd q = ToImathQuat(m_Pose->m_X[1].q);
                // Imath's angle is never negative: a turn of −40° about X reads as 40° about −X.
                // The sign of the axis lane therefore has to be put back to tell the minimum from
                // the maximum.
                const Imath::V3d axis = q.axis();
                // The turn about the lane's axis, signed by the direction of the axis.
                const double degrees = q.angle() * 180.0 / kAxesPi * (axis[lane] < 0 ? -1.0 : 1.0);
                EXPECT_NEAR(degrees, dofValue > 0 ? 50.0 : -40.0, 0.01);
                EXPECT_NEAR(std::fabs(axis[lane]), 1.0, 1e-6);
            }
        }
    }
}

TEST_F(KinetraSkeletonAxes, NodeWithoutAxesUsesPlainTangents)
{
    // The rotation becomes (0.1, 0, 0, 1) normalised, about (0.0995, 0, 0, 0.995). Reading gives
    // 0.0995 / 0.995 = 0.1 again, a turn of about 11.4°.
    kinetra::skeleton::SkeletonSetDoF(m_Skeleton, m_Pose, float4(0.1f, 0.0f, 0.0f, 0.0f), 0);
    ExpectFloat4Near(m_Pose->m_X[0].q, math::quatNormalize(float4(0.1f, 0.0f, 0.0f, 1.0f)), 1e-7f);
    ExpectFloat4Near(kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Pose, 0), float4(0.1f, 0.0f, 0.0f, 0.0f), 1e-6f);
    // Translation and scale are left alone.
    EXPECT_TRUE(SameFloat4(m_Pose->m_X[0].t, float4()) && SameFloat4(m_Pose->m_X[0].s, float4(1, 1, 1, 1)));
}

// The record is used just as the fixture leaves it; no type or limit is set here. The expected
// values show that in this state the DoF values are plain angles in radians.
TEST_F(KinetraSkeletonAxes, EulerTypeAgreesWithImath)
{
    // At ±90° about Y the X and Z turns are about one axis: the singular branches give it all
    // to x. The rotations are about Y by ±90° after a turn of a about X.
    const float halfRoot = std::sqrt(0.5f);
    const struct
    {
        const char* name;
        float a;
        float ySign;
    } singularCases[] = { { "+90° about Y", 0.0f, 1.0f }, { "-90° about Y", 0.0f, -1.0f }, { "+90° about Y after 0.5 about X", 0.5f, 1.0f },
        { "-90° about Y after -1.2 about X", -1.2f, -1.0f } };
    for (const auto& row : singularCases)
    {
        SCOPED_TRACE(row.name);
        const float sa = std::sin(row.a * 0.5f), ca = std::cos(row.a * 0.5f);
        // This is the Y turn times the X turn written out, the X turn acting first; halfRoot is
        // both the sine and the cosine of 45°. For a = 0.5 and +90° it is about (0.175, 0.685,
        // −0.175, 0.685).
        m_Pose->m_X[1].q = float4(halfRoot * sa, row.ySign * halfRoot * ca, -row.ySign * halfRoot * sa, halfRoot * ca);
        const float4 singular = kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Pose, 1);
        EXPECT_NEAR(singular.x, row.a, 1e-5f);
        // y and z are compared exactly, as the singular case has to give ±π/2 and 0 themselves;
        // only x is computed from the rotation and gets a tolerance.
        EXPECT_EQ(singular.y, row.ySign * 1.5707964f);
        EXPECT_EQ(singular.z, 0.0f);
    }

    // Counts the rotations that pass the filter below, so that the test cannot succeed by skipping
    // nearly all of them.
    int compared = 0;
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        SCOPED_TRACE(testing::Message() << "iteration " << iteration);
        // Rotations to angles: turning about X, then Y, then Z is Imath's XYZ order.
        const float4 q = m_Random.Rotation();
        m_Pose->m_X[1].q = q;
        const float4 angles = kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Pose, 1);
        EXPECT_EQ(angles.w, 0.0f);
        Imath::Eulerd reference(Imath::Eulerd::XYZ);
        reference.extract(ToImathQuat(q).toMatrix33());
        const Imath::V3d referenceAngles = reference.toXYZVector();
        // Within about 3° of ±90° about Y, X and Z turn about almost the same axis. Their separate
        // angles are then ill-conditioned, though the rotation itself is not.
        if (std::cos(referenceAngles.y) > 0.05)
        {
            ++compared;
            // Compared without whole turns, since an angle near π may come out near −π on the
            // other side.
            EXPECT_LT(AxesAngleDifference(angles.x, referenceAngles.x), 1e-3);
            EXPECT_LT(AxesAngleDifference(angles.y, referenceAngles.y), 1e-3);
            EXPECT_LT(AxesAngleDifference(angles.z, referenceAngles.z), 1e-3);
        }

        // Angles to rotations.
        const float4 randomAngles(m_Random.Uniform(-3, 3), m_Random.Uniform(-1.5f, 1.5f), m_Random.Uniform(-3, 3), 0.0f);
        // No filter is needed in this direction: rotations are compared, and each set of angles
        // gives exactly one.
        kinetra::skeleton::SkeletonSetDoF(m_Skeleton, m_Pose, randomAngles, 1);
        const Imath::Quatd expected = Imath::Eulerd(Imath::V3d(randomAngles.x, randomAngles.y, randomAngles.z), Imath::Eulerd::XYZ).toQuat();
        EXPECT_GT(RotationMatch(m_Pose->m_X[1].q, float4((float)expected.v.x, (float)expected.v.y, (float)expected.v.z, (float)expected.r)), 1.0f - 1e-6f);
    }
    EXPECT_GT(compared, 1800);
}

TEST_F(KinetraSkeletonAxes, SetupMirrorsTheRightSide)
{
    // With child −1 and no forced axis the main axis plays no part. The pre-rotation is
    // deliberately not of unit length (about 0.975), so the check on m_PreQ also covers the
    // normalising.
    const SetupAxesInfo info = MakeSetupAxesInfo(float4(0.1f, 0.2f, 0.3f, 0.9f), float4(0, 0, 1, 0), 0);
    for (bool isLeft : { true, false })
    {
        SCOPED_TRACE(isLeft ? "left" : "right");
        // The right side is set up over the left side's record. The signs come out mirrored once
        // because SetupAxes starts from the row and not from what the record held.
        kinetra::skeleton::SetupAxes(m_Skeleton, m_Pose, info, 1, -1, isLeft, 1.0f);
        const math::Axes& axes = NodeAxes();
        // The row's (−1, 1, −1) with w = 1, times the mirror (−1, 1, −1, −1), gives (1, 1, 1, −1).
        ExpectFloat4Near(axes.m_Sgn, isLeft ? float4(-1, 1, -1, 1) : float4(1, 1, 1, -1), 0.0f);
        // The node and its parent at rest and no child: the frame is the identity, the
        // pre-rotation the row's, its w negated on the right.
        ExpectFloat4Near(axes.m_PreQ, math::quatNormalize(float4(0.1f, 0.2f, 0.3f, isLeft ? 0.9f : -0.9f)), 1e-6f);
        // The expected value repeats the set-up's own multiplication by the same constant, which
        // is why a tolerance of 0 holds.
        ExpectFloat4Near(axes.m_Limit.m_Min, float4(-30.0f, -40.0f, -50.0f, 0.0f) * math::float1(0.0174532924f), 0.0f);
        ExpectFloat4Near(axes.m_Limit.m_Max, float4(60.0f, 70.0f, 80.0f, 0.0f) * math::float1(0.0174532924f), 0.0f);
        EXPECT_EQ(axes.m_Type, 1u);
    }
    // A node without axes record is left alone.
    kinetra::skeleton::SetupAxes(m_Skeleton, m_Pose, info, 0, 1, true, 1.0f);
}

TEST_F(KinetraSkeletonAxes, SetupWithoutChildKeepsTheNodesFrame)
{
    const SetupAxesInfo info = MakeSetupAxesInfo(float4(0, 0, 0, 1), float4(0, 1, 0, 0), 0);
    for (int iteration = 0; iteration < 100; ++iteration)
    {
        m_Pose->m_X[0].q = m_Random.Rotation();
        m_Pose->m_X[1].q = m_Random.Rotation();
        // Without a child the length starts at 1, and the factor enters only by its absolute
        // value: 0.75. Its sign has no direction to flip here.
        kinetra::skeleton::SetupAxes(m_Skeleton, m_Pose, info, 1, -1, true, -0.75f);
        // The frame is the identity, so m_PostQ is just the conjugate of the node's global
        // rotation. The parent's random rotation enters m_PreQ alone.
        ExpectFloat4Near(NodeAxes().m_PostQ, math::quatConj(m_Pose->m_X[1].q), 1e-6f);
        EXPECT_EQ(NodeAxes().m_Length, 0.75f);
    }
}

TEST_F(KinetraSkeletonAxes, SetupFrameMatchesImathsExtractionFromTheSameColumns)
{
    // Node 0 at rest: the post-rotation of node 1 is its frame. Node 2 is its child.
    m_Skeleton = CreateChainSkeleton(3, 1, m_Allocator);
    // The new skeleton does not inherit the link made in SetUp, so node 1 has to be given its
    // record again.
    m_Skeleton->m_Node[1].m_AxesId = 0;
    m_Skeleton->m_Node[2].m_ParentId = 1;
    m_Pose = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    // Four of the eleven entries are 0, so the axis towards the child is tested often. The 9
    // stands for any other value, which has to give −Z just as −3 does.
    const int32_t forcedAxes[] = { 0, 0, 0, 0, 1, 2, 3, -1, -2, -3, 9 };
    const float lengthFactors[] = { 1.0f, -0.75f, 2.0f };
    int secondBranch = 0, thirdBranch = 0;
    for (int iteration = 0; iteration < 3000; ++iteration)
    {
        SCOPED_TRACE(testing::Message() << "iteration " << iteration);
        const float4 toChild = m_Random.Vector(2.0f);
        const float4 mainAxis = m_Random.Vector(1.0f);
        const int32_t forceAxis = forcedAxes[m_Random.Integer(0, 10)];
        const float lengthFactor = lengthFactors[m_Random.Integer(0, 2)];
        m_Pose->m_X[1].t = m_Random.Vector(1.0f);
        m_Pose->m_X[2].t = m_Pose->m_X[1].t + toChild;
        const SetupAxesInfo info = MakeSetupAxesInfo(float4(0, 0, 0, 1), mainAxis, forceAxis);
        kinetra::skeleton::SetupAxes(m_Skeleton, m_Pose, info, 1, 2, true, lengthFactor);

        // The length factor turns the axis only while it follows the child; a forced axis below
        // replaces x whatever the factor's sign.
        Imath::V3d x = ToImathVec(toChild).normalized() * (lengthFactor < 0 ? -1.0 : 1.0);
        const Imath::V3d forced[] = { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } };
        if (forceAxis >= 1 && forceAxis <= 3)
            x = Imath::V3d(forceAxis == 1, forceAxis == 2, forceAxis == 3);
        else if (forceAxis != 0)
            x = forced[forceAxis == -1 ? 0 : forceAxis == -2 ? 1 : 2];
        // A main axis close to the bone axis leaves the roll ill-conditioned.
        if (ToImathVec(mainAxis).cross(x).length() < 0.1 * ToImathVec(mainAxis).length())
            continue;
        // x has unit length, so the skip above compares the sine of the angle between the axes
        // with 0.1 and drops cases within about 5.7° of parallel. The crosses use the same order
        // as SetupAxes; swapping one would flip an axis.
        const Imath::V3d y = ToImathVec(mainAxis).cross(x).normalized();
        const Imath::V3d z = x.cross(y);
        // Imath's matrices turn row vectors: the rows are our columns.
        Imath::M44d frame;
        for (int i = 0; i < 3; ++i)
        {
            frame[0][i] = x[i];
            frame[1][i] = y[i];
            frame[2][i] = z[i];
        }
        const Imath::Quatd expected = Imath::extractQuat(frame);
        const float4 postQ = NodeAxes().m_PostQ;
        const float4 expectedQ((float)expected.v.x, (float)expected.v.y, (float)expected.v.z, (float)expected.r);
        // q and −q are the same rotation, and the two extractions may differ in sign. Multiplying
        // by the sign of the dot product brings them to the same side before the lanes are
        // compared.
        ExpectFloat4Near(postQ * math::sign(math::dot(postQ, expectedQ)), expectedQ, 2e-5f);
        // Holds for forced axes too: they change the direction, while the length remains the
        // distance to the child times |lengthFactor|.
        EXPECT_NEAR(NodeAxes().m_Length, (float)math::length3(toChild) * std::fabs(lengthFactor), 1e-5f);
        // Sorts the frames with a negative x.x by whether y.y or z.z is larger. The counts checked
        // at the end make sure that the random input reached both cases often.
        if (x.x < 0)
            ++(y.y - z.z >= 0 ? secondBranch : thirdBranch);
    }
    EXPECT_GT(secondBranch, 100);
    EXPECT_GT(thirdBranch, 100);
}

TEST_F(KinetraSkeletonAxes, RestDoFGivesTheSetupPoseTurnedByThePreRotation)
{
    m_Skeleton = CreateChainSkeleton(3, 1, m_Allocator);
    m_Skeleton->m_Node[1].m_AxesId = 0;
    m_Pose = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    // A pose of its own for the result: m_Pose holds the global transforms that the expected value
    // is still computed from.
    SkeletonPose* local = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        SCOPED_TRACE(testing::Message() << "iteration " << iteration);
        for (uint32_t i = 0; i < 3; ++i)
            m_Pose->m_X[i] = m_Random.Transform(1.0f);
        const float4 preQ = m_Random.Rotation();
        const bool isLeft = iteration % 2 == 0;
        kinetra::skeleton::SetupAxes(m_Skeleton, m_Pose, MakeSetupAxesInfo(preQ, m_Random.Vector(1.0f), 0), 1, 2, isLeft, 1.0f);
        kinetra::skeleton::SkeletonSetDoF(m_Skeleton, local, float4(), 1);
        const float4 mirrored(preQ.x, preQ.y, preQ.z, isLeft ? preQ.w : -preQ.w);
        // The frame cancels between m_PreQ and m_PostQ, so neither the random main axis nor the
        // direction to the child appears in the expected rotation.
        const float4 expected = math::quatMul(math::quatMul(math::quatConj(m_Pose->m_X[0].q), mirrored), m_Pose->m_X[1].q);
        EXPECT_GT(RotationMatch(local->m_X[1].q, expected), 1.0f - 2e-6f);
    }
}

TEST_F(KinetraSkeletonAxes, AlignTurnsTheBoneAxisOntoTheReferenceByTheShortestArc)
{
    for (int iteration = 0; iteration < 500; ++iteration)
    {
        SCOPED_TRACE(testing::Message() << "iteration " << iteration);
        NodeAxes().m_PostQ = m_Random.Rotation();
        const float4 reference = m_Random.Rotation();
        const float4 start = m_Random.Rotation();
        // SkeletonAlign changes its argument in place, and start is needed afterwards to measure
        // how far it turned.
        float4 q = start;
        kinetra::skeleton::SkeletonAlign(m_Skeleton, reference, q, 1);
        const float4 boneAxis = math::quatXAxis(math::quatMul(q, NodeAxes().m_PostQ));
        const float4 referenceAxis = math::quatXAxis(math::quatMul(reference, NodeAxes().m_PostQ));
        ExpectFloat4Near(boneAxis, referenceAxis, 2e-5f);
        // The turn is the angle between the two axes, so the twist about the bone stays.
        const float4 startAxis = math::quatXAxis(math::quatMul(start, NodeAxes().m_PostQ));
        // Rounding can push the dot product of two unit axes slightly past 1, where acos would
        // return NaN.
        const double axisAngle = std::acos(std::clamp((double)(float)math::dot3(startAxis, referenceAxis), -1.0, 1.0));
        // The arc was multiplied on the left, so q ⊗ conjugate(start) isolates it.
        const Imath::Quatd turn = ToImathQuat(q) * ~ToImathQuat(start);
        // Imath's angle can exceed π when the quaternion's w is negative, so the shorter way round
        // is taken. The tolerance is wide because acos loses precision for nearly parallel axes.
        EXPECT_NEAR(std::min(turn.angle(), 2 * kAxesPi - turn.angle()), axisAngle, 2e-3);
    }
    // Where the arc has no direction the rotation stays as it was: a reference whose bone axis
    // is opposite. A zero rotation reads as the identity rather than spreading NaN.
    NodeAxes().m_PostQ = math::quatIdentity();
    // Its bone axis is +X. The reference is a half turn about Z, which puts its bone axis at −X,
    // exactly opposite.
    float4 facing(0.0f, 0.0f, 0.0f, 1.0f);
    kinetra::skeleton::SkeletonAlign(m_Skeleton, float4(0.0f, 0.0f, 1.0f, 0.0f), facing, 1);
    EXPECT_TRUE(SameFloat4(facing, math::quatIdentity()));
    float4 zero;
    kinetra::skeleton::SkeletonAlign(m_Skeleton, m_Random.Rotation(), zero, 1);
    EXPECT_TRUE(IsFinite(zero));
    // The same check with the zero rotation as the reference instead of the rotation being turned.
    float4 fromZero = m_Random.Rotation();
    kinetra::skeleton::SkeletonAlign(m_Skeleton, float4(), fromZero, 1);
    EXPECT_TRUE(IsFinite(fromZero));
    EXPECT_TRUE(SameFloat4(math::quatArcRotate(float4(), float4(1, 2, 3, 0)), math::quatIdentity()));

    // Without axes record nothing turns.
    float4 q = m_Random.Rotation();
    // Node 0 has no record, so the call has to return before it writes q, and the comparison can
    // be exact.
    const float4 before = q;
    kinetra::skeleton::SkeletonAlign(m_Skeleton, m_Random.Rotation(), q, 0);
    EXPECT_TRUE(SameFloat4(q, before));
}

TEST_F(KinetraSkeletonAxes, EndPointLiesAlongTheBoneAxis)
{
    for (int iteration = 0; iteration < 200; ++iteration)
    {
        NodeAxes().m_PostQ = m_Random.Rotation();
        NodeAxes().m_Length = m_Random.Uniform(0.1f, 2.0f);
        m_Pose->m_X[1] = m_Random.Transform(2.0f);
        // Turning (length, 0, 0) by m_PostQ gives the bone as a vector in the node's own space.
        const Imath::V3d boneAxis = ToImathQuat(NodeAxes().m_PostQ).rotateVector(Imath::V3d(NodeAxes().m_Length, 0, 0));
        // Imath multiplies row vectors from the left, so this applies the node's whole transform,
        // translation included.
        const Imath::V3d expected = boneAxis * TRSMatrix(m_Pose->m_X[1]);
        const float4 end = kinetra::skeleton::SkeletonNodeEndPoint(m_Skeleton, 1, m_Pose);
        ExpectFloat4Near(end, float4((float)expected.x, (float)expected.y, (float)expected.z, 0.0f), 1e-5f);
    }
    // A node without axes has no bone: it ends where it starts.
    m_Pose->m_X[0].t = float4(1, 2, 3, 0);
    // The node's translation is returned unchanged, hence the tolerance of 0.
    ExpectFloat4Near(kinetra::skeleton::SkeletonNodeEndPoint(m_Skeleton, 0, m_Pose), float4(1, 2, 3, 0), 0.0f);
}
}
