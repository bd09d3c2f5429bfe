// The hand model on a hand skeleton whose axes are numbered backwards from its nodes: the bone
// and muscle numbering, the set-up of each phalange by which neighbours it has, hand poses
// through skeleton poses and back, the hand-wide values, measurements and finger IK, and a hand
// without bones, on which every operation does nothing.
#include "Runtime/kinetra/human/hand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

using kinetra::hand::Hand;
using kinetra::hand::HandPose;
using kinetra::skeleton::Skeleton;
using kinetra::skeleton::SkeletonPose;
using math::float4;

namespace skeletontest
{
namespace
{
// Node 0 is the hand; the phalanges of finger f are nodes 3f + 1, 3f + 2 and 3f + 3, each on
// the one before, the proximal one on the hand.
const int32_t kHandNodes = 1 + kinetra::hand::kHandBoneCount;
const float kPhalangeLengths[3] = { 0.04f, 0.03f, 0.02f };

// A byte compare covers the whole record because it has no padding: 48 bytes of transform, 80 of
// muscles and 16 of hand-wide floats make 144. It is stricter than comparing floats, as 0.0 and
// -0.0 differ.
bool SameHandPose(const HandPose& a, const HandPose& b) { return memcmp(&a, &b, sizeof(HandPose)) == 0; }
}

// SetUp builds the skeleton, the rest pose in m_Global and a hand with every bone present, but no
// axes and no filled m_Local. A test that converts, measures or solves must therefore call
// SetUpAxes first. The numbering, solve and record tests do without it, and the neighbour test
// sets up axes itself for partial hands.
class KinetraHand : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 16 };
    // The seed is fixed and the fixture is built anew for each test, so a failing random pose
    // comes back on the next run.
    Random m_Random { 182 };
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Global = nullptr;
    SkeletonPose* m_Local = nullptr;
    Hand m_Hand;

    void SetUp() override
    {
        m_Skeleton = CreateChainSkeleton(kHandNodes, kinetra::hand::kHandBoneCount, m_Allocator);
        m_Global = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
        for (int32_t bone = 0; bone < kinetra::hand::kHandBoneCount; ++bone)
        {
            const int32_t node = bone + 1;
            const int32_t phalange = bone % 3;
            // Parents always have lower node numbers than their children. Bone 4, an intermediate
            // phalange, is node 5 with parent 4, while bone 3 is proximal and hangs on node 0.
            m_Skeleton->m_Node[node].m_ParentId = phalange == 0 ? 0 : node - 1;
            // Bone 0 gets axes 14 and bone 14 gets axes 0. With this numbering no node has the
            // axes record of its own number, so code that indexes the axes by node instead of
            // through m_AxesId reads the wrong bone and fails.
            m_Skeleton->m_Node[node].m_AxesId = kinetra::hand::kHandBoneCount - 1 - bone;
            m_Hand.m_HandBoneIndex[bone] = node;
            // The integer division comes first, so fingers 0 to 4 lie at z -0.04, -0.02, 0, 0.02
            // and 0.04.
            const float4 base(0.1f, 0.0f, 0.02f * (float)(bone / 3 - 2), 0.0f);
            float along = 0.0f;
            for (int32_t p = 0; p < phalange; ++p)
                along += kPhalangeLengths[p];
            // Positions are global, so the lengths of all earlier phalanges are summed. Bone 5
            // gets along = 0.04 + 0.03 = 0.07 and lands at (0.17, 0, -0.02).
            m_Global->m_X[node].t = base + float4(along, 0.0f, 0.0f, 0.0f);
        }
        m_Local = kinetra::skeleton::CreateSkeletonPose(m_Skeleton, m_Allocator);
    }

    // Axes set up on the rest pose, which the local pose then holds.
    void SetUpAxes(const Hand& hand, bool isLeft)
    {
        kinetra::hand::HandSetupAxes(&hand, m_Global, m_Skeleton, isLeft);
        kinetra::skeleton::SkeletonPoseComputeLocal(m_Skeleton, m_Global, m_Local);
    }
    // Takes the same detour as the code under test: bone 3 is node 4, whose axes number is 14 - 3
    // = 11.
    const math::Axes& BoneAxes(int32_t bone) { return m_Skeleton->m_AxesArray[m_Skeleton->m_Node[bone + 1].m_AxesId]; }
    // Only the twenty muscles are random; the grab transform and the hand-wide values stay as the
    // constructor leaves them, and tests that need them set them afterwards.
    HandPose RandomHandPose()
    {
        HandPose pose;
        for (float& value : pose.m_DoFArray)
            value = m_Random.Uniform(-1.0f, 1.0f);
        return pose;
    }
};

TEST_F(KinetraHand, BonesAndMusclesAreNumberedByFinger)
{
    // Bone 4 is finger 1, phalange 1, so about z it gives muscle 1 × 4 + 2 = 6. About y it gives
    // -1, because only proximal phalanges spread. The last four rows step just outside the bone
    // and axis ranges on either side.
    const struct
    {
        int32_t bone;
        int32_t axis;
        int32_t muscle;
    } fromBone[] = {
        { 4, 2, 6 }, { 4, 1, -1 }, { 0, 1, 1 }, { 0, 2, 0 }, { 0, 0, -1 }, { 2, 2, 3 }, { 12, 1, 17 }, { 14, 2, 19 },
        { 15, 2, -1 }, { -1, 2, -1 }, { 3, 3, -1 }, { 3, -1, -1 },
    };
    for (const auto& row : fromBone)
        EXPECT_EQ(kinetra::hand::MuscleFromBone(row.bone, row.axis), row.muscle) << "bone " << row.bone << ", axis " << row.axis;
    // Muscle 17 is finger 4, muscle 1, which sits on the proximal phalange: bone 4 × 3 + 0 = 12.
    // Muscles 0 and 1 share bone 0, so a bone alone does not identify a muscle; the axis is needed
    // too.
    const struct
    {
        int32_t muscle;
        int32_t bone;
    } fromMuscle[] = { { 17, 12 }, { 0, 0 }, { 1, 0 }, { 6, 4 }, { 19, 14 }, { 20, -1 }, { -1, -1 } };
    for (const auto& row : fromMuscle)
        EXPECT_EQ(kinetra::hand::BoneFromMuscle(row.muscle), row.bone) << "muscle " << row.muscle;
    // Each muscle drives its bone about z, the spread about y.
    for (int32_t muscle = 0; muscle < kinetra::hand::kHandMuscleCount; ++muscle)
        EXPECT_EQ(kinetra::hand::MuscleFromBone(kinetra::hand::BoneFromMuscle(muscle), muscle % 4 == 1 ? 1 : 2), muscle) << "muscle " << muscle;

    EXPECT_STREQ(kinetra::hand::FingerName(0), "Thumb");
    EXPECT_STREQ(kinetra::hand::FingerName(4), "Little");
    EXPECT_EQ(kinetra::hand::FingerName(5), nullptr);
    EXPECT_STREQ(kinetra::hand::PhalangeName(1), "Intermediate");
    EXPECT_EQ(kinetra::hand::PhalangeName(3), nullptr);
    EXPECT_STREQ(kinetra::hand::FingerDoFName(1), "Spread");
    EXPECT_STREQ(kinetra::hand::FingerDoFName(3), "3 Stretched");
    EXPECT_EQ(kinetra::hand::FingerDoFName(4), nullptr);

    // Two rows of the left hand's table as listed: the thumb's and the little finger's proximal.
    const kinetra::skeleton::SetupAxesInfo& thumb = kinetra::hand::GetAxeInfo(0);
    // The order is pre-rotation (4), main axis (3), minimum (3), maximum (3) and sign (3), and
    // thumbValues must list the fields the same way. The quaternion is compared as stored, not
    // normalized.
    const float thumbRow[] = { 0, 0.125f, 0.125f, 1, 0, 1, 0, 0, -25, -20, 0, 25, 20, -1, -1, 1 };
    const float thumbValues[] = { thumb.m_PreQ[0], thumb.m_PreQ[1], thumb.m_PreQ[2], thumb.m_PreQ[3], thumb.m_MainAxis[0], thumb.m_MainAxis[1],
        thumb.m_MainAxis[2], thumb.m_Min[0], thumb.m_Min[1], thumb.m_Min[2], thumb.m_Max[0], thumb.m_Max[1], thumb.m_Max[2], thumb.m_Sgn[0],
        thumb.m_Sgn[1], thumb.m_Sgn[2] };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(thumbValues[i], thumbRow[i]) << "thumb value " << i;
    const kinetra::skeleton::SetupAxesInfo& little = kinetra::hand::GetAxeInfo(12);
    EXPECT_EQ(little.m_PreQ[1], -0.08f);
    EXPECT_EQ(little.m_PreQ[2], 0.3f);
    EXPECT_EQ(little.m_Min[1], -20.0f);
    EXPECT_EQ(little.m_Max[2], 50.0f);
    EXPECT_EQ(little.m_Sgn[1], 1.0f);
    for (uint32_t bone = 0; bone < 15; ++bone)
    {
        EXPECT_EQ(kinetra::hand::GetAxeInfo(bone).m_Type, 1) << "bone " << bone;
        EXPECT_EQ(kinetra::hand::GetAxeInfo(bone).m_ForceAxis, 0) << "bone " << bone;
    }
}

TEST_F(KinetraHand, HandPosesRoundTripThroughSkeletonPoses)
{
    // Each pass rebuilds the axes from m_Global, which this test never changes, so the right hand
    // starts from the same rest pose as the left.
    for (bool isLeft : { true, false })
    {
        SCOPED_TRACE(isLeft ? "left" : "right");
        SetUpAxes(m_Hand, isLeft);
        for (int iteration = 0; iteration < 50; ++iteration)
        {
            const HandPose pose = RandomHandPose();
            kinetra::hand::Hand2SkeletonPose(&m_Hand, m_Skeleton, &pose, m_Local);
            // A default pose is enough here: all fifteen bones are present, so every muscle is
            // written. With a partial hand, the muscles of absent bones would keep their old
            // values.
            HandPose back;
            kinetra::hand::Skeleton2HandPose(&m_Hand, m_Skeleton, m_Local, &back);
            for (int32_t muscle = 0; muscle < kinetra::hand::kHandMuscleCount; ++muscle)
                EXPECT_NEAR(back.m_DoFArray[muscle], pose.m_DoFArray[muscle], 1e-4f) << "muscle " << muscle;

            HandPose offset;
            // The offset is added to the finished muscle value and the sum is not clamped: 0.9
            // comes back as 1.4.
            kinetra::hand::Skeleton2HandPose(&m_Hand, m_Skeleton, m_Local, &offset, 0.5f);
            for (int32_t muscle = 0; muscle < kinetra::hand::kHandMuscleCount; ++muscle)
                EXPECT_NEAR(offset.m_DoFArray[muscle], pose.m_DoFArray[muscle] + 0.5f, 1e-4f) << "muscle " << muscle;
        }
    }
}

TEST_F(KinetraHand, EachPhalangeIsSetUpByTheNeighboursItHas)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> present;
        // Per present bone: the bone it points to (−1 for none) and the length factor.
        std::vector<int32_t> child;
        // The sign tells towards (+) or away from (-) the bone in child, and the size scales the
        // distance to it. A lone intermediate and distal pair gives the distal -0.75, so its
        // length is 0.75 × 0.03 = 0.0225. Only adjacent phalanges count as neighbours, which is
        // why proximal and distal without the middle one both get -1.
        std::vector<float> factor;
    } cases[] = {
        { "a whole finger", { 3, 4, 5 }, { 4, 5, 4 }, { 1.0f, 1.0f, -0.75f } },
        { "only a distal phalange", { 5 }, { -1 }, { 1.0f } },
        { "only a proximal phalange", { 3 }, { -1 }, { 1.0f } },
        { "proximal and distal", { 3, 5 }, { -1, -1 }, { 1.0f, 1.0f } },
        { "intermediate and distal", { 4, 5 }, { 5, 4 }, { 1.0f, -0.75f } },
        { "proximal and intermediate", { 3, 4 }, { 4, 3 }, { 1.0f, -0.75f } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Hand hand;
        for (int32_t bone : row.present)
            hand.m_HandBoneIndex[bone] = bone + 1;
        // Random global rotations make the set-up prove that it takes bone directions from
        // positions and expresses them in each node's own frame. The positions stay as they were,
        // since a global pose does not carry children along.
        for (int32_t node = 0; node < kHandNodes; ++node)
            m_Global->m_X[node].q = m_Random.Rotation();
        kinetra::hand::HandSetupAxes(&hand, m_Global, m_Skeleton, true);
        for (size_t i = 0; i < row.present.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "bone " << row.present[i]);
            const int32_t node = row.present[i] + 1;
            const math::Axes& axes = BoneAxes(row.present[i]);
            if (row.child[i] == -1)
            {
                // With no neighbour, the node rotation times m_PostQ must be the identity, and the
                // length is a plain 1 rather than a measured distance.
                ExpectFloat4Near(axes.m_PostQ, math::quatConj(m_Global->m_X[node].q), 1e-6f);
                EXPECT_EQ(axes.m_Length, 1.0f);
                continue;
            }
            // For a bone that points away, this vector runs back to the previous phalange; the
            // negative factor turns it round below.
            const float4 toChild = m_Global->m_X[row.child[i] + 1].t - m_Global->m_X[node].t;
            EXPECT_NEAR(axes.m_Length, (float)math::length3(toChild) * std::fabs(row.factor[i]), 1e-6f);
            // The bone axis, the X axis of the DoF frame, points to the child or away from it.
            const float4 boneAxis = math::quatXAxis(math::quatMul(m_Global->m_X[node].q, axes.m_PostQ));
            // Normalizing removes the 0.75 and keeps the sign, so only the direction is compared
            // here; the length was checked above.
            ExpectFloat4Near(boneAxis, math::normalize(toChild * math::float1(row.factor[i])), 1e-5f);
        }
    }
}

TEST_F(KinetraHand, SolveAppliesTheHandWideValuesAndCopyOnlyTheMuscles)
{
    HandPose source = RandomHandPose();
    source.m_CloseOpen = 0.3f;
    source.m_InOut = -0.2f;
    source.m_Grab = 0.9f;
    // At 1 the finger values vanish and only the hand-wide ones remain; at 0 they pass in full. At
    // 0.25 a stretch muscle of 0.4 becomes 0.75 × 0.4 + 0.3 = 0.6.
    for (float override : { 1.0f, 0.25f, 0.0f })
    {
        SCOPED_TRACE(testing::Message() << "override " << override);
        source.m_Override = override;
        HandPose destination;
        // Differs from every source override, so the check after the loop shows that the
        // destination keeps its own value, and the muscle checks show that it is not used in the
        // sum.
        destination.m_Override = 0.6f;
        kinetra::hand::HandPoseSolve(&source, &destination);
        for (int32_t muscle = 0; muscle < kinetra::hand::kHandMuscleCount; ++muscle)
        {
            const float handWide = muscle % 4 == 1 ? source.m_InOut : source.m_CloseOpen;
            EXPECT_FLOAT_EQ(destination.m_DoFArray[muscle], (1.0f - override) * source.m_DoFArray[muscle] + handWide) << "muscle " << muscle;
        }
        EXPECT_EQ(destination.m_Override, 0.6f);
    }

    HandPose destination;
    destination.m_GrabX = math::xform(float4(1, 2, 3, 0), m_Random.Rotation(), float4(2, 2, 2, 1));
    // Each field outside the muscles differs from the source's, so copying any one of them would
    // break the byte compare.
    destination.m_Override = 0.1f;
    destination.m_CloseOpen = 0.2f;
    destination.m_InOut = 0.3f;
    destination.m_Grab = 0.4f;
    HandPose expected = destination;
    memcpy(expected.m_DoFArray, source.m_DoFArray, sizeof(expected.m_DoFArray));
    kinetra::hand::HandPoseCopy(&source, &destination);
    EXPECT_TRUE(SameHandPose(destination, expected));
}

TEST_F(KinetraHand, RecordsLayOutAsTheyAreInMemory)
{
    kinetra::memory::KinetraAllocator engine(kMemAnimation);
    size_t size = 0;
    Hand* hand = CopyBlob(m_Hand, engine, size);
    // Fifteen 32-bit node numbers, with no header or padding in the blob.
    EXPECT_EQ(size, 60u);
    EXPECT_EQ(memcmp(hand, &m_Hand, sizeof(Hand)), 0);
    engine.Deallocate(hand);
    HandPose pose = RandomHandPose();
    pose.m_GrabX = math::xform(float4(1, 2, 3, 0), m_Random.Rotation(), float4(2, 2, 2, 1));
    pose.m_Override = 0.5f;
    pose.m_Grab = 0.75f;
    HandPose* copy = CopyBlob(pose, engine, size);
    EXPECT_EQ(size, 144u);
    EXPECT_TRUE(SameHandPose(*copy, pose));
    engine.Deallocate(copy);
}

TEST_F(KinetraHand, MeasuresReadEachBonesOwnAxes)
{
    SetUpAxes(m_Hand, true);
    float lengths[5];
    kinetra::hand::FingerLengths(&m_Hand, m_Skeleton, lengths);
    // Left uninitialized because the full hand has every proximal and distal phalange, so all
    // entries are written.
    float4 bases[5], tips[5];
    kinetra::hand::FingerBaseFromPose(&m_Hand, m_Global, bases);
    kinetra::hand::FingerTipsFromPose(&m_Hand, m_Skeleton, m_Global, tips);
    for (int32_t finger = 0; finger < 5; ++finger)
    {
        SCOPED_TRACE(testing::Message() << "finger " << finger);
        // The distal phalange is given three quarters of the intermediate one's length.
        EXPECT_NEAR(lengths[finger], kPhalangeLengths[0] + kPhalangeLengths[1] + 0.75f * kPhalangeLengths[1], 1e-6f);
        // Zero tolerance, as the base is the node position itself with nothing computed.
        ExpectFloat4Near(bases[finger], m_Global->m_X[3 * finger + 1].t, 0.0f);
        // The tip lies one bone length beyond the distal node, along x because the rest pose is
        // unrotated. For finger 1 that is x = 0.17 + 0.0225 = 0.1925.
        ExpectFloat4Near(tips[finger], m_Global->m_X[3 * finger + 3].t + float4(0.75f * kPhalangeLengths[1], 0, 0, 0), 1e-6f);
    }
}

TEST_F(KinetraHand, FingerIKCurlsTheFingersThatHaveWeight)
{
    SetUpAxes(m_Hand, true);
    // The solver takes both poses, so the global one is first derived from the local one to make
    // them agree.
    kinetra::skeleton::SkeletonPoseComputeGlobal(m_Skeleton, m_Local, m_Global);
    float4 goals[5];
    // Every goal is the finger's own base, which a finger can only approach by folding up
    // completely. That drives the intermediate and distal phalanges to the closed end of their
    // range, -1.
    kinetra::hand::FingerBaseFromPose(&m_Hand, m_Global, goals);
    const float weights[5] = { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f };
    const std::vector<math::xform> before = PoseSnapshot(m_Local);
    kinetra::hand::FingersIKSolve(&m_Hand, m_Skeleton, goals, weights, m_Local, m_Global);
    for (int32_t finger = 0; finger < 5; ++finger)
    {
        SCOPED_TRACE(testing::Message() << "finger " << finger);
        for (int32_t phalange = 1; phalange < 3; ++phalange)
        {
            const int32_t node = 3 * finger + 1 + phalange;
            // A finger of weight 0 must keep its exact bytes, so it has to be skipped; solving it
            // and blending by zero could leave rounding differences.
            if (weights[finger] > 0.0f)
                EXPECT_NEAR(kinetra::skeleton::SkeletonGetDoF(m_Skeleton, m_Local, node).z, -1.0f, 1e-4f);
            else
                EXPECT_TRUE(SameBytes(m_Local->m_X[node], before[node]));
        }
    }
}

TEST_F(KinetraHand, HandWithoutBonesChangesNothing)
{
    // Real axes and a real local pose are put in place first, so that a stray write has something
    // to change.
    SetUpAxes(m_Hand, true);
    const Hand empty;
    std::vector<math::Axes> axesBefore(m_Skeleton->m_AxesArray.Get(), m_Skeleton->m_AxesArray.Get() + m_Skeleton->m_AxesCount);
    const std::vector<math::xform> localBefore = PoseSnapshot(m_Local);
    const std::vector<math::xform> globalBefore = PoseSnapshot(m_Global);
    HandPose handPose = RandomHandPose();
    const HandPose handPoseBefore = handPose;

    kinetra::hand::HandSetupAxes(&empty, m_Global, m_Skeleton, false);
    // The empty hand is tried on both sides, since a bone is copied only when source and
    // destination both have it.
    kinetra::hand::HandCopyAxes(&empty, m_Skeleton, &m_Hand, m_Skeleton);
    kinetra::hand::HandCopyAxes(&m_Hand, m_Skeleton, &empty, m_Skeleton);
    // The nonzero offset would show in any muscle that was written, even if its converted value
    // happened to match.
    kinetra::hand::Skeleton2HandPose(&empty, m_Skeleton, m_Local, &handPose, 0.5f);
    kinetra::hand::Hand2SkeletonPose(&empty, m_Skeleton, &handPose, m_Local);
    float4 goals[5];
    kinetra::hand::FingerBaseFromPose(&m_Hand, m_Global, goals);
    const float weights[5] = { 1, 1, 1, 1, 1 };
    kinetra::hand::FingersIKSolve(&empty, m_Skeleton, goals, weights, m_Local, m_Global);
    // The two kinds of measurement treat absent bones differently: lengths are overwritten with 0,
    // while positions keep what the caller put there. The fillers 9 and 7 tell these outcomes
    // apart.
    float lengths[5] = { 9, 9, 9, 9, 9 };
    kinetra::hand::FingerLengths(&empty, m_Skeleton, lengths);
    float4 positions[5] = { float4(7, 7, 7, 7), float4(7, 7, 7, 7), float4(7, 7, 7, 7), float4(7, 7, 7, 7), float4(7, 7, 7, 7) };
    kinetra::hand::FingerBaseFromPose(&empty, m_Global, positions);
    kinetra::hand::FingerTipsFromPose(&empty, m_Skeleton, m_Global, positions);

    for (uint32_t i = 0; i < m_Skeleton->m_AxesCount; ++i)
        EXPECT_EQ(memcmp(&m_Skeleton->m_AxesArray[i], &axesBefore[i], sizeof(math::Axes)), 0) << "axes " << i;
    ExpectPoseUnchanged(m_Local, localBefore);
    ExpectPoseUnchanged(m_Global, globalBefore);
    EXPECT_TRUE(SameHandPose(handPose, handPoseBefore));
    for (int32_t finger = 0; finger < 5; ++finger)
    {
        EXPECT_EQ(lengths[finger], 0.0f);
        EXPECT_TRUE(SameFloat4(positions[finger], float4(7, 7, 7, 7)));
    }
}
}
