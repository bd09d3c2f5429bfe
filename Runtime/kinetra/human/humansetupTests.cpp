// Set-up of the synthetic humanoid on its T-pose (body frame, scale, axes, colliders), how missing
// bones change masses, mass points and axes, and the body measures on random poses against a
// double-precision reference computed from the same positions and masses.
#include "Runtime/kinetra/human/humansetup.h"

#include <gtest/gtest.h>

#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/kinetra/human/humanBodyReference.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/skeleton/skeletonTestUtility.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

using kinetra::human::Human;
using math::float4;
using math::xform;

namespace humantest
{
// The set-up tests name the body's bones and operations throughout; in a namespace of their own
// the names reach no other test file of a batch.
namespace setup
{
using namespace kinetra::human;

namespace
{

// Compares x, y and z only, as the double-precision reference has no w.
void ExpectVecNear(const float4& actual, const Imath::V3d& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The rest pose with every node turned at random and the whole body placed at random.
void RandomGlobalPose(const Humanoid& humanoid, skeletontest::Random& random, kinetra::skeleton::SkeletonPose* local, kinetra::skeleton::SkeletonPose* global)
{
    // Starts from the rest pose so that bone offsets, and with them the bone lengths, stay as they
    // were; the loop changes rotations only.
    kinetra::skeleton::SkeletonPoseCopy(humanoid.m_LocalRest, local);
    // Node 0 is left out because its whole transform is replaced below. The weight of 0.5 tempers
    // each random turn before it is multiplied onto the rest rotation.
    for (uint32_t i = 1; i < local->m_Count; ++i)
        local->m_X[i].q = math::quatNormalize(math::quatMul(local->m_X[i].q, math::quatWeight(random.Rotation(), math::float1(0.5f))));
    // One factor for all three axes: turned nodes under an uneven scale would shear, and the
    // midpoints and distances that the tests compare would no longer follow from the bones.
    const float scale = random.Uniform(0.5f, 2.0f);
    local->m_X[0] = xform(random.Vector(2.0f), random.Rotation(), float4(scale, scale, scale, 1.0f));
    kinetra::skeleton::SkeletonPoseComputeGlobal(humanoid.m_Skeleton, local, global);
}

float Distance(const float4& a, const float4& b) { return (float)math::length3(a - b); }
}

TEST(KinetraHumanSetup, TPoseGivesTheBodyFrameScaleAndFootHeight)
{
    const struct
    {
        const char* name;
        HumanoidOptions options;
        float ankleHeight;
    } cases[] = {
        { "standing on the ground", HumanoidOptions(), 0.1f },
        { "turned nodes", HumanoidOptions().Turned(), 0.1f },
        { "without chest and neck", HumanoidOptions().Without(kChest).Without(kNeck), 0.1f },
        { "lifted by 0.5", HumanoidOptions().Lifted(0.5f), 0.6f },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Humanoid humanoid(row.options);
        const Human* human = humanoid.m_Human;
        // The later checks read what HumanSetupAxes writes, so a refusal ends the test here
        // instead of failing line after line.
        ASSERT_TRUE(humanoid.m_SetupAxesSucceeded);
        const xform root = HumanComputeRootXform(human, humanoid.m_GlobalRest);
        // Equal to the bit, since the set-up ran the same function on the same pose and masses.
        EXPECT_TRUE(skeletontest::SameFloat4(root.t, human->m_RootX.t));
        EXPECT_GT(skeletontest::RotationMatch(root.q, math::quatIdentity()), 1.0f - 1e-6f);
        // q and −q are the same rotation, so the sign is checked on its own.
        EXPECT_GT(root.q.w, 0.0f);
        skeletontest::ExpectFloat4Near(root.s, float4(1, 1, 1, 1), 0.0f);
        // The scale is copied from the centre's height, so no tolerance is needed.
        EXPECT_EQ(human->m_Scale, human->m_RootX.t.y);
        ExpectVecNear(human->m_RootX.t, BodyReference(human, humanoid.m_GlobalRest).MassCenter(), 1e-6);
        // The T-pose faces +z with its right side towards +x: the body frame is the identity.
        EXPECT_GT(skeletontest::RotationMatch(human->m_RootX.q, math::quatIdentity()), 1.0f - 1e-6f);

        for (bool left : { true, false })
        {
            // The ankle's height is measured from y = 0, not from the sole: lifting the body by
            // 0.5 turns 0.1 into 0.6. The axes record and the getter are checked apart, as the
            // getter goes through the node.
            EXPECT_NEAR(GetAxes(human, left ? kLeftFoot : kRightFoot).m_Length, row.ankleHeight, 1e-6f);
            EXPECT_NEAR(HumanGetFootHeight(human, left), row.ankleHeight, 1e-6f);
            const float4 bottom = HumanGetFootBottom(human, left);
            skeletontest::ExpectFloat4Near(bottom, float4(HumanGetFootHeight(human, left), 0, 0, 0), 0.0f);
        }

        // The human's rest pose is the global one in local space.
        kinetra::skeleton::SkeletonPose* global = kinetra::skeleton::CreateSkeletonPose(humanoid.m_Skeleton, humanoid.m_Allocator);
        // Going back from local to global has to return the pose that HumanSetupAxes was given.
        // Only the positions are compared.
        kinetra::skeleton::SkeletonPoseComputeGlobal(humanoid.m_Skeleton, human->m_SkeletonPose.Get(), global);
        for (int32_t i = 0; i < humanoid.NodeCount(); ++i)
            skeletontest::ExpectFloat4Near(global->m_X[i].t, humanoid.m_GlobalRest->m_X[i].t, 1e-6f);
    }

    // Symmetric as the T-pose is, its centre of mass lies off the mirror plane: the left forearm
    // weighs in from the upper arm to the hand, the right from the forearm to the hand.
    Humanoid humanoid;
    // With the upper arms at x = ∓0.2, the forearms at ∓0.45 and the hands at ∓0.7, left is −0.45
    // and right 0.575. They leave 0.125 instead of cancelling, and that remainder times one
    // forearm's mass is the whole offset.
    const float leftPoint = 0.5f * (humanoid.RestPosition(kLeftUpperArm).x + humanoid.RestPosition(kLeftHand).x);
    const float rightPoint = 0.5f * (humanoid.RestPosition(kRightLowerArm).x + humanoid.RestPosition(kRightHand).x);
    // No division by the total is needed because the body's masses add up to 1; the other bones
    // cancel in pairs or lie on the mirror plane.
    EXPECT_NEAR(humanoid.m_Human->m_RootX.t.x, humanoid.m_Human->m_HumanBoneMass[kLeftLowerArm] * (leftPoint + rightPoint), 1e-7f);
    // Keeps the check above from passing on an offset of zero, which a symmetric formula would
    // give.
    EXPECT_GT(humanoid.m_Human->m_RootX.t.x, 1e-3f);
}

TEST(KinetraHumanSetup, BodyBelowTheGroundIsRefused)
{
    // A centre of mass at or below the ground would make the body scale 0 or less.
    for (float lift : { -1.5f, -3.0f })
    {
        SCOPED_TRACE(testing::Message() << "lifted by " << lift);
        Humanoid humanoid(HumanoidOptions().Lifted(lift));
        EXPECT_FALSE(humanoid.m_SetupAxesSucceeded);
        // From here on, everything HumanSetupAxes could have written is compared with its default:
        // scale, root, local rest pose and axes records.
        const Human* human = humanoid.m_Human;
        EXPECT_EQ(human->m_Scale, 1.0f);
        EXPECT_TRUE(skeletontest::SameBytes(human->m_RootX, xform()));
        for (int32_t i = 0; i < humanoid.NodeCount(); ++i)
            EXPECT_TRUE(skeletontest::SameBytes(humanoid.m_LocalRest->m_X[i], xform())) << "node " << i;
        // A default record stands for what the skeleton's axes held before the refused set-up.
        const math::Axes untouched;
        for (uint32_t i = 0; i < humanoid.m_Skeleton->m_AxesCount; ++i)
            EXPECT_TRUE(SameAxes(humanoid.m_Skeleton->m_AxesArray[i], untouched)) << "axes " << i;
    }
}

TEST(KinetraHumanSetup, AxesFollowTheBodyHierarchy)
{
    const struct
    {
        const char* name;
        HumanoidOptions options;
        int32_t bone;
        // −1 for none.
        int32_t child;
        // Signed like AxesChild's factor: the sign gives the direction and the size scales the
        // distance. For a row without child its size is the expected length.
        float factor;
    } cases[] = {
        { "Hips", HumanoidOptions(), kHips, kSpine, 1.0f },
        { "upper leg", HumanoidOptions(), kRightUpperLeg, kRightLowerLeg, 1.0f },
        { "lower leg", HumanoidOptions(), kLeftLowerLeg, kLeftFoot, 1.0f },
        { "foot", HumanoidOptions(), kLeftFoot, -1, -0.1f },
        { "toes", HumanoidOptions(), kRightToes, kRightFoot, 0.5f },
        { "Spine", HumanoidOptions(), kSpine, kChest, 1.0f },
        { "Chest", HumanoidOptions(), kChest, kNeck, 1.0f },
        { "Neck", HumanoidOptions(), kNeck, kHead, 1.0f },
        { "Head", HumanoidOptions(), kHead, kNeck, -1.0f },
        { "shoulder", HumanoidOptions(), kLeftShoulder, kLeftUpperArm, 1.0f },
        { "upper arm", HumanoidOptions(), kRightUpperArm, kRightLowerArm, 1.0f },
        { "forearm", HumanoidOptions(), kLeftLowerArm, kLeftHand, 1.0f },
        { "hand", HumanoidOptions(), kRightHand, kRightLowerArm, -0.5f },
        { "eye", HumanoidOptions(), kLeftEye, -1, 0.1f },
        { "jaw", HumanoidOptions(), kJaw, -1, 0.1f },
        { "Spine without chest", HumanoidOptions().Without(kChest), kSpine, kNeck, 1.0f },
        { "Spine without chest and neck", HumanoidOptions().Without(kChest).Without(kNeck), kSpine, kHead, 1.0f },
        { "Head without neck", HumanoidOptions().Without(kNeck), kHead, kChest, -0.5f },
        { "Chest without neck", HumanoidOptions().Without(kNeck), kChest, kHead, 1.0f },
        { "Head without chest and neck", HumanoidOptions().Without(kChest).Without(kNeck), kHead, kSpine, -0.25f },
        { "upper arm without shoulder", HumanoidOptions().Without(kLeftShoulder), kLeftUpperArm, kLeftLowerArm, 1.0f },
        { "turned upper leg", HumanoidOptions().Turned(), kLeftUpperLeg, kLeftLowerLeg, 1.0f },
        { "turned hand", HumanoidOptions().Turned(), kLeftHand, kLeftLowerArm, -0.5f },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Humanoid humanoid(row.options);
        const math::Axes axes = GetAxes(humanoid.m_Human, row.bone);
        const float4 at = humanoid.RestPosition(row.bone);
        // Without a child the distance counts as 1, so the product below is just the factor's
        // size: 0.1 for the eye, and 0.1 for a foot whose ankle is 0.1 above the ground.
        const float distance = row.child >= 0 ? Distance(humanoid.RestPosition(row.child), at) : 1.0f;
        // The length is never negative, even for the head and the hands, whose factors are.
        EXPECT_NEAR(axes.m_Length, distance * std::fabs(row.factor), 1e-6f);
        EXPECT_EQ(axes.m_Type, 1u);
        // No direction to compare without a child. A bone with a forced axis is left out as well,
        // because its axis does not come from the child alone.
        if (row.child < 0 || GetAxeInfo((uint32_t)row.bone).m_ForceAxis != 0)
            continue;
        // The bone axis, X of the DoF frame, points to the child, or away from it.
        const float4 boneAxis = math::quatXAxis(math::quatMul(humanoid.m_GlobalRest->m_X[humanoid.Node(row.bone)].q, axes.m_PostQ));
        // Normalising drops the factor's size and keeps its sign. The head, with the neck below it
        // and −1, is therefore expected to point up.
        skeletontest::ExpectFloat4Near(boneAxis, math::normalize((humanoid.RestPosition(row.child) - at) * math::float1(row.factor)), 1e-5f);
    }
}

TEST(KinetraHumanSetup, CollidersAreNumberedOverThePresentBones)
{
    const struct
    {
        const char* name;
        HumanoidOptions options;
    } cases[] = {
        { "every bone", HumanoidOptions() },
        { "without chest and neck", HumanoidOptions().Without(kChest).Without(kNeck) },
        { "without an eye and the jaw", HumanoidOptions().Without(kLeftEye).Without(kJaw) },
        { "without shoulders and toes", HumanoidOptions().Without(kLeftShoulder).Without(kRightShoulder).Without(kLeftToes).Without(kRightToes) },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Humanoid humanoid(row.options);
        // Repeats the numbering of HumanSetupCollider: it moves on for present bones only, so an
        // absent neck gives its number to the head.
        int32_t next = 0;
        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            const bool present = humanoid.Node(bone) >= 0;
            // HumanSetupCollider skips absent bones without writing their index, so the −1
            // expected for them is the value they had before.
            EXPECT_EQ(humanoid.m_Human->m_ColliderIndex[bone], present ? next : -1) << BoneName((uint32_t)bone);
            next += present ? 1 : 0;
        }
    }

    // A collider array too short for the present bones leaves the bones past its end without one.
    Humanoid humanoid;
    Human* human = humanoid.m_Human;
    // Only the count is lowered, and the set-up runs a second time over the indices of the first.
    // Bones 5 and up must lose the index they had, which a loop that stopped at the end of the
    // array would miss.
    human->m_ColliderCount = 5;
    HumanSetupCollider(human, humanoid.m_GlobalRest);
    // Every bone is present here, so bone number and collider number agree for the first five.
    for (int32_t bone = 0; bone < kLastBone; ++bone)
        EXPECT_EQ(human->m_ColliderIndex[bone], bone < 5 ? bone : -1) << BoneName((uint32_t)bone);
}

TEST(KinetraHumanSetup, CollidersAreSizedFromTheRestPose)
{
    Humanoid humanoid;
    const Human* human = humanoid.m_Human;
    const auto at = [&humanoid](int32_t bone) { return humanoid.RestPosition(bone); };
    // The two widths are measured between the same joints as in HumanSetupCollider.
    const float shoulders = Distance(at(kLeftUpperArm), at(kRightUpperArm));
    const float hips = Distance(at(kLeftUpperLeg), at(kRightUpperLeg));
    // Expected lengths come from the joint positions, not from the axes records, so a wrong axes
    // length shows up here too.
    const auto length = [&at](int32_t bone, int32_t child, float factor) { return Distance(at(child), at(bone)) * factor; };
    const float legL = length(kLeftUpperLeg, kLeftLowerLeg, 1.0f);
    const float neckL = length(kNeck, kHead, 1.0f);
    // The same distance as neckL, seen from the head. The factor is given as 1 because the head's
    // −1 affects only the direction.
    const float headL = length(kHead, kNeck, 1.0f);
    const float handL = length(kRightHand, kRightLowerArm, 0.5f);
    // t and s hold the expected offset and extents in the axes frame, with w of s staying 1. Rows
    // without limits expect zeros because those fields are never written. The foot's 0.05 is half
    // its ankle height of 0.1, and the jaw keeps the default extent of 1 in y and z.
    const struct
    {
        int32_t bone;
        uint32_t type;
        float4 t;
        float4 s;
        uint32_t motion[3];
        float limits[4];
    } cases[] = {
        { kHips, 1, float4(0, 0, 0, 0), float4(length(kHips, kSpine, 1.0f), hips, 1.5f * hips, 1), { 0, 0, 0 }, { 0, 0, 0, 0 } },
        { kLeftUpperLeg, 4, float4(0.5f * legL, 0, 0, 0), float4(legL, 0.175f * legL, 0.175f * legL, 1), { 2, 2, 2 }, { -70, 10, 45, 60 } },
        { kRightFoot, 1, float4(0.05f, -0.25f * 0.85f * shoulders, 0, 0), float4(0.1f, 0.85f * shoulders, 0.4f * shoulders, 1), { 2, 2, 2 }, { -45, 20, 30, 50 } },
        { kNeck, 2, float4(0.5f * neckL, 0.1f * neckL, 0, 0), float4(neckL, 0.33f * neckL, 0.33f * neckL, 1), { 2, 2, 2 }, { -10, 10, 20, 5 } },
        { kHead, 2, float4(0.5f * headL, 0.2f * 0.6f * shoulders, 0, 0), float4(0.6f * shoulders, 0.45f * shoulders, 0.4f * shoulders, 1), { 2, 2, 2 },
            { -5, 8, 20, 10 } },
        { kLeftLowerArm, 4, float4(0.5f * length(kLeftLowerArm, kLeftHand, 1.0f), 0, 0, 0),
            float4(length(kLeftLowerArm, kLeftHand, 1.0f), 0.25f * length(kLeftLowerArm, kLeftHand, 1.0f), 0.25f * length(kLeftLowerArm, kLeftHand, 1.0f), 1),
            { 2, 1, 2 }, { -130, 0, 5, 20 } },
        { kRightLowerArm, 4, float4(0.5f * length(kRightLowerArm, kRightHand, 1.0f), 0, 0, 0),
            float4(length(kRightLowerArm, kRightHand, 1.0f), 0.25f * length(kRightLowerArm, kRightHand, 1.0f), 0.25f * length(kRightLowerArm, kRightHand, 1.0f),
                1),
            { 2, 1, 2 }, { 0, 130, 5, 20 } },
        { kRightHand, 1, float4(0.5f * handL, 0, 0, 0), float4(handL, 0.2f * handL, 0.5f * handL, 1), { 2, 2, 2 }, { -30, 30, 40, 25 } },
        { kLeftShoulder, 0, float4(0.5f * length(kLeftShoulder, kLeftUpperArm, 1.0f), 0, 0, 0),
            float4(length(kLeftShoulder, kLeftUpperArm, 1.0f), 0.2f * shoulders, 0.1f * shoulders, 1), { 0, 0, 0 }, { 0, 0, 0, 0 } },
        { kLeftToes, 0, float4(0.5f * length(kLeftToes, kLeftFoot, 0.5f), -0.5f * 0.2f * shoulders, 0, 0),
            float4(length(kLeftToes, kLeftFoot, 0.5f), 0.2f * shoulders, 0.4f * shoulders, 1), { 0, 0, 0 }, { 0, 0, 0, 0 } },
        { kJaw, 0, float4(0.05f, 0, 0, 0), float4(0.1f, 1, 1, 1), { 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(BoneName((uint32_t)row.bone));
        // Colliders are found through m_ColliderIndex, as the array is packed over the present
        // bones and not ordered by bone number in general.
        const math::Collider& collider = human->m_ColliderArray[human->m_ColliderIndex[row.bone]];
        EXPECT_EQ(collider.m_Type, row.type);
        skeletontest::ExpectFloat4Near(collider.m_X.t, row.t, 1e-6f);
        skeletontest::ExpectFloat4Near(collider.m_X.s, row.s, 1e-6f);
        // Exact, since the set-up never writes the rotation; HumanSubColliderXform's inverse
        // depends on it.
        skeletontest::ExpectFloat4Near(collider.m_X.q, math::quatIdentity(), 0.0f);
        EXPECT_EQ(collider.m_XMotionType, row.motion[0]);
        EXPECT_EQ(collider.m_YMotionType, row.motion[1]);
        EXPECT_EQ(collider.m_ZMotionType, row.motion[2]);
        // Put in the order of the code table: minimum x, maximum x, y, z.
        const float limits[4] = { collider.m_MinLimitX, collider.m_MaxLimitX, collider.m_MaxLimitY, collider.m_MaxLimitZ };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(limits[i], row.limits[i]) << "limit " << i;
    }
}

TEST(KinetraHumanSetup, ColliderTransformsGoOutFromTheBoneAndBack)
{
    // Turned nodes give the axes a rotation against their nodes, so leaving out m_PostQ or
    // multiplying it on the wrong side would be noticed.
    Humanoid humanoid(HumanoidOptions().Turned());
    Human* human = humanoid.m_Human;
    kinetra::skeleton::SkeletonPose* local = kinetra::skeleton::CreateSkeletonPose(humanoid.m_Skeleton, humanoid.m_Allocator);
    kinetra::skeleton::SkeletonPose* global = kinetra::skeleton::CreateSkeletonPose(humanoid.m_Skeleton, humanoid.m_Allocator);
    skeletontest::Random random(163);
    for (int iteration = 0; iteration < 20; ++iteration)
    {
        RandomGlobalPose(humanoid, random, local, global);
        for (int32_t bone = 0; bone < kLastBone; ++bone)
        {
            SCOPED_TRACE(BoneName((uint32_t)bone));
            // Indexing without a test is fine because this body has every bone.
            const xform& boneX = global->m_X[humanoid.Node(bone)];
            const xform colliderX = HumanGetColliderXform(human, boneX, bone);
            // Position, rotation and scale must all come back. The rotation is compared as a match
            // near 1, which allows for rounding in the two normalised products.
            const xform back = HumanSubColliderXform(human, colliderX, bone);
            skeletontest::ExpectFloat4Near(back.t, boneX.t, 2e-5f);
            EXPECT_GT(skeletontest::RotationMatch(back.q, boneX.q), 1.0f - 2e-6f);
            skeletontest::ExpectFloat4Near(back.s, boneX.s, 1e-5f);
        }
        // A limb's collider is centred half way along its bone, however its node is turned.
        const int32_t limbs[][2] = { { kLeftUpperLeg, kLeftLowerLeg }, { kRightLowerArm, kRightHand }, { kSpine, kChest }, { kRightShoulder, kRightUpperArm } };
        for (const auto& limb : limbs)
        {
            const xform colliderX = HumanGetColliderXform(human, global->m_X[humanoid.Node(limb[0])], limb[0]);
            // Holds in any pose: the child's offset turns and scales with the node, just as the
            // collider does.
            skeletontest::ExpectFloat4Near(colliderX.t, (global->m_X[humanoid.Node(limb[0])].t + global->m_X[humanoid.Node(limb[1])].t) * math::float1(0.5f), 2e-5f);
        }
    }

    // The identity where a bone has no collider or its node no axes record.
    const xform anyX = random.Transform(1.0f);
    human->m_ColliderIndex[kJaw] = -1;
    EXPECT_TRUE(skeletontest::SameBytes(HumanGetColliderXform(human, anyX, kJaw), xform()));
    EXPECT_TRUE(skeletontest::SameBytes(HumanSubColliderXform(human, anyX, kJaw), xform()));
    kinetra::skeleton::Node& headNode = humanoid.m_Skeleton->m_Node[humanoid.Node(kHead)];
    const int32_t headAxes = headNode.m_AxesId;
    // The head still has its collider index, so this reaches the axes test on its own. The id is
    // put back afterwards.
    headNode.m_AxesId = -1;
    EXPECT_TRUE(skeletontest::SameBytes(HumanGetColliderXform(human, anyX, kHead), xform()));
    EXPECT_TRUE(skeletontest::SameBytes(HumanSubColliderXform(human, anyX, kHead), xform()));
    headNode.m_AxesId = headAxes;
    // The third way to the identity: an absent bone, which is turned away by its node before any
    // index is read.
    Humanoid noChest(HumanoidOptions().Without(kChest));
    EXPECT_TRUE(skeletontest::SameBytes(HumanGetColliderXform(noChest.m_Human, anyX, kChest), xform()));
}

TEST(KinetraHumanSetup, MissingBonesMoveTheirMassAndMassPoints)
{
    // Masses in the default units (× 82.5) after HumanAdjustMass.
    const struct
    {
        const char* name;
        HumanoidOptions options;
        // Pairs of bone and expected mass; a row lists just the bones that matter to its case.
        std::vector<std::pair<int32_t, float> > masses;
    } cases[] = {
        { "every bone", HumanoidOptions(), { { kSpine, 2.5f }, { kChest, 24.0f }, { kNeck, 1.0f }, { kLeftFoot, 0.8f }, { kHead, 4.0f } } },
        { "without chest", HumanoidOptions().Without(kChest), { { kSpine, 26.5f }, { kChest, 0.0f }, { kNeck, 1.0f }, { kLeftShoulder, 0.5f } } },
        { "without chest, neck and shoulders", HumanoidOptions().Without(kChest).Without(kNeck).Without(kLeftShoulder).Without(kRightShoulder),
            { { kSpine, 28.5f }, { kChest, 0.0f }, { kNeck, 0.0f }, { kLeftShoulder, 0.0f }, { kRightShoulder, 0.0f }, { kHead, 4.0f } } },
        { "without neck", HumanoidOptions().Without(kNeck), { { kChest, 25.0f }, { kNeck, 0.0f }, { kHead, 4.0f }, { kSpine, 2.5f } } },
        { "without the right shoulder", HumanoidOptions().Without(kRightShoulder), { { kChest, 24.5f }, { kRightShoulder, 0.0f }, { kLeftShoulder, 0.5f } } },
        { "without toes", HumanoidOptions().Without(kLeftToes).Without(kRightToes), { { kLeftFoot, 1.0f }, { kRightFoot, 1.0f }, { kLeftToes, 0.0f } } },
        { "without eyes and jaw", HumanoidOptions().Without(kLeftEye).Without(kRightEye).Without(kJaw), { { kHead, 4.0f }, { kLeftEye, 0.0f } } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Humanoid humanoid(row.options);
        const Human* human = humanoid.m_Human;
        float sum = 0.0f;
        // Sums over absent bones too, whose masses must be zero or already moved on for the total
        // to stay 1.
        for (float mass : human->m_HumanBoneMass)
            sum += mass;
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
        // The stored masses are fractions of the body, so 82.5 brings them back to the table's
        // units: without a chest the spine holds 2.5 + 24 = 26.5, without toes a foot 0.8 + 0.2 =
        // 1.
        for (const auto& [bone, mass] : row.masses)
            EXPECT_NEAR(human->m_HumanBoneMass[bone] * 82.5f, mass, 1e-5f) << BoneName((uint32_t)bone);

        // The spine's and chest's mass points by which neighbours there are.
        const auto at = [&humanoid](int32_t bone) { return humanoid.RestPosition(bone); };
        // Asked for in every row because the spine is never removed; the chest is asked for only
        // where it exists, as its point reads its own joint.
        const float4 spine = HumanComputeBoneMassCenter(human, humanoid.m_GlobalRest, kSpine);
        if (humanoid.Node(kChest) >= 0)
            skeletontest::ExpectFloat4Near(spine, (at(kSpine) + at(kChest)) * math::float1(0.5f), 1e-6f);
        else
            skeletontest::ExpectFloat4Near(spine, at(kSpine) * math::float1(0.1f) + (at(kLeftUpperArm) + at(kRightUpperArm)) * math::float1(0.45f), 1e-6f);
        if (humanoid.Node(kChest) < 0)
            continue;
        const float4 chest = HumanComputeBoneMassCenter(human, humanoid.m_GlobalRest, kChest);
        // Losing one shoulder is enough for the other formula, even with the neck and the other
        // shoulder present.
        if (humanoid.Node(kNeck) >= 0 && humanoid.Node(kLeftShoulder) >= 0 && humanoid.Node(kRightShoulder) >= 0)
            skeletontest::ExpectFloat4Near(chest, (at(kChest) + at(kNeck) + at(kLeftShoulder) + at(kRightShoulder)) * math::float1(0.25f), 1e-6f);
        else
            skeletontest::ExpectFloat4Near(chest, (at(kChest) + at(kLeftUpperArm) + at(kRightUpperArm)) * math::float1(1.0f / 3.0f), 1e-6f);
    }
}

TEST(KinetraHumanSetup, MissingBonesMoveTheirMusclesOntoNeighbours)
{
    skeletontest::Random random(164);
    HumanPose pose;
    // Random values in every muscle make an unwanted change visible wherever it happens.
    for (float& value : pose.m_DoFArray)
        value = random.Uniform(-1.0f, 1.0f);
    for (int i = 0; i < 20; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = random.Uniform(-1.0f, 1.0f);
    pose.m_RootX = random.Transform(1.0f);

    Humanoid complete;
    HumanPose unchanged = pose;
    HumanPoseAdjustForMissingBones(complete.m_Human, unchanged);
    // With no bone missing the adjustment must leave the whole pose alone, root and hand included.
    EXPECT_TRUE(SameHumanPose(unchanged, pose));

    // Chest, neck and left shoulder each hand their muscles on. The right shoulder stays, so that
    // the two sides can be told apart.
    Humanoid lacking(HumanoidOptions().Without(kChest).Without(kNeck).Without(kLeftShoulder));
    HumanPose adjusted = pose;
    HumanPoseAdjustForMissingBones(lacking.m_Human, adjusted);
    const float* before = pose.m_DoFArray;
    const float* after = adjusted.m_DoFArray;
    // Three muscles per bone: 6 to 8 are added to the head's 9 to 11, and 3 to 5 to the spine's 0
    // to 2. The sources then have to be exactly 0, or the motion would count twice.
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(after[9 + i], before[9 + i] + before[6 + i]) << "head muscle " << i;
        EXPECT_FLOAT_EQ(after[0 + i], before[0 + i] + before[3 + i]) << "spine muscle " << i;
        EXPECT_EQ(after[6 + i], 0.0f);
        EXPECT_EQ(after[3 + i], 0.0f);
    }
    // The shoulder's values are scaled before they are added, unlike those of the neck and chest:
    // a value of 0.4 in muscle 34 adds 0.06 to muscle 36, and 0.4 in muscle 35 adds 0.1125 to
    // muscle 37.
    EXPECT_FLOAT_EQ(after[36], before[36] + 0.15f * before[34]);
    EXPECT_FLOAT_EQ(after[37], before[37] + 0.28125f * before[35]);
    EXPECT_EQ(after[34], 0.0f);
    EXPECT_EQ(after[35], 0.0f);
    // The right shoulder is present and keeps its values; so does everything else.
    for (int32_t m : { 12, 20, 38, 43, 44, 45, 46, 51 })
        EXPECT_EQ(after[m], before[m]) << MuscleName((uint32_t)m);
}

TEST(KinetraHumanSetup, MeasuresAgreeWithDoublePrecision)
{
    const struct
    {
        const char* name;
        HumanoidOptions options;
    } cases[] = {
        { "every bone", HumanoidOptions().Turned() },
        { "without chest", HumanoidOptions().Without(kChest) },
        { "without neck and a shoulder", HumanoidOptions().Without(kNeck).Without(kRightShoulder) },
    };
    // Counts over all three bodies how often the reference took each of its four branches, 600
    // poses in all.
    int branches[4] = {};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Humanoid humanoid(row.options);
        const Human* human = humanoid.m_Human;
        kinetra::skeleton::SkeletonPose* local = kinetra::skeleton::CreateSkeletonPose(humanoid.m_Skeleton, humanoid.m_Allocator);
        kinetra::skeleton::SkeletonPose* global = kinetra::skeleton::CreateSkeletonPose(humanoid.m_Skeleton, humanoid.m_Allocator);
        // Seeded anew for each body, so a row's poses do not depend on the rows before it.
        skeletontest::Random random(165);
        for (int iteration = 0; iteration < 200; ++iteration)
        {
            SCOPED_TRACE(testing::Message() << "pose " << iteration);
            RandomGlobalPose(humanoid, random, local, global);
            const BodyReference reference(human, global);
            // Absent bones are passed over, since HumanComputeBoneMassCenter would look up a node
            // that does not exist.
            for (int32_t bone = 0; bone < kLastBone; ++bone)
                if (humanoid.Node(bone) >= 0)
                    ExpectVecNear(HumanComputeBoneMassCenter(human, global, bone), reference.MassPoint(bone), 1e-5);
            const Imath::V3d center = reference.MassCenter();
            ExpectVecNear(HumanComputeMassCenter(human, global), center, 1e-5);
            // The tolerance is absolute up to a momentum of 1 and relative above it, because the
            // momentum grows with the square of the random body scale, up to 2.
            EXPECT_NEAR(HumanComputeMomentumOfInertia(human, global), reference.Momentum(), 1e-5 * std::max(1.0, reference.Momentum()));

            int branch = 0;
            const Imath::Quatd orientation = reference.Orientation(&branch);
            ++branches[branch];
            // Compared component by component rather than as a rotation match, which is what makes
            // a flipped sign fail.
            const float4 q = HumanComputeOrientation(human, global);
            // The same quaternion, sign included: blends of body orientations rely on it.
            EXPECT_NEAR(q.x, orientation.v.x, 1e-5);
            EXPECT_NEAR(q.y, orientation.v.y, 1e-5);
            EXPECT_NEAR(q.z, orientation.v.z, 1e-5);
            EXPECT_NEAR(q.w, orientation.r, 1e-5);
            const xform root = HumanComputeRootXform(human, global);
            ExpectVecNear(root.t, center, 1e-5);
            // Exact, as the root takes its rotation from the same function on the same pose.
            EXPECT_TRUE(skeletontest::SameFloat4(root.q, q));
            skeletontest::ExpectFloat4Near(root.s, float4(1, 1, 1, 1), 0.0f);
        }
    }
    // Each branch of the rule was met, those of frames whose X.x is negative included.
    for (int branch = 0; branch < 4; ++branch)
        EXPECT_GT(branches[branch], 20) << "branch " << branch;
}
}
}
