// Tests of human retargeting on the synthetic humanoid, against double-precision forward
// kinematics, body measures and the muscle rule written out with Imath.
#include "Runtime/kinetra/human/humanretarget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/kinetra/human/humanBodyReference.h"
#include "Runtime/kinetra/human/humanRetargetTestUtility.h"
#include "Runtime/kinetra/human/humanoidTestFixture.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humansetup.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

using math::float4;
using math::xform;

namespace humantest
{
namespace retarget
{
using namespace kinetra::human;
using kinetra::skeleton::SkeletonPose;

// Working poses for one character, all made for the same skeleton, so each can stand in for any
// pose argument of the retargeting calls. They come from the humanoid's allocator and are not
// released here.
struct Poses
{
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* a;
    SkeletonPose* b;
    SkeletonPose* c;
    explicit Poses(Humanoid& h)
    {
        SkeletonPose** all[] = { &local, &global, &a, &b, &c };
        for (SkeletonPose** pose : all)
            *pose = kinetra::skeleton::CreateSkeletonPose(h.m_Skeleton, h.m_Allocator);
    }
};

// The characters that the table-driven tests run through. Each row's name goes into the trace, so
// a failure tells which skeleton it came from.
const struct
{
    const char* name;
    HumanoidOptions options;
} kCharacters[] = {
    { "complete", HumanoidOptions() },
    { "turned nodes", HumanoidOptions().Turned() },
    { "without chest and neck", HumanoidOptions().Without(kChest).Without(kNeck) },
    { "without the left eye", HumanoidOptions().Without(kLeftEye) },
};

// The local rotation a bone has with all muscles at 0. It follows from the bone's axes and need
// not be the identity, which is why the tests compare with this instead.
Imath::Quatd ZeroDoFRotation(const Humanoid& h, int32_t bone)
{
    const double zero[3] = { 0, 0, 0 };
    return MuscleRotation(h.m_Skeleton->m_AxesArray[h.m_Skeleton->m_Node[h.Node(bone)].m_AxesId], zero);
}

TEST(KinetraHumanRetarget, ZeroMusclesPutTheBodyFrameAtTheOrigin)
{
    for (const auto& row : kCharacters)
    {
        SCOPED_TRACE(row.name);
        Humanoid h(row.options);
        Poses p(h);
        HumanPose pose, out;
        RetargetTo(h.m_Human, &pose, nullptr, xform(), &out, p.local, p.global);
        for (int32_t bone = 1; bone < kLastBone; ++bone)
            if (h.Node(bone) != -1)
            {
                EXPECT_NEAR(RotationMatchD(skeletontest::ToImathQuat(p.local->m_X[h.Node(bone)].q), ZeroDoFRotation(h, bone)), 1.0, 1e-6) << BoneName(bone);
            }
        // An identity avatar and a default root must leave node 0 exactly at the identity, so the
        // bytes are compared without a tolerance.
        EXPECT_TRUE(skeletontest::SameBytes(p.local->m_X[0], xform()));
        // The body is measured on forward kinematics of the local pose. The global pose from
        // RetargetTo won't do, as it is computed before the hips are placed.
        StoreGlobal(ForwardKinematics(h.m_Skeleton, p.local), p.a);
        const BodyReference body(h.m_Human, p.a);
        EXPECT_NEAR(body.MassCenter().length(), 0.0, 1e-5);
        int branch = 0;
        EXPECT_NEAR(RotationMatchD(body.Orientation(&branch), Imath::Quatd()), 1.0, 1e-5);
    }
}

TEST(KinetraHumanRetarget, TheBasePosePlacesTheHipsAndTheFullPoseTurnsTheBones)
{
    Humanoid h;
    Poses p(h);
    skeletontest::Random random(7);
    const HumanPose base = RandomMuscles(random, 0.6f);
    const HumanPose full = RandomMuscles(random, 0.6f);
    HumanPose out;
    // Three runs: the base pose alone into a, the full pose alone into b, and both together into
    // local. The mixed result must then agree with a at the hips and with b at the bones.
    RetargetTo(h.m_Human, &base, nullptr, xform(), &out, p.a, p.global);
    RetargetTo(h.m_Human, &full, nullptr, xform(), &out, p.b, p.global);
    RetargetTo(h.m_Human, &base, &full, xform(), &out, p.local, p.global);
    const int32_t hips = h.Node(kHips);
    EXPECT_TRUE(skeletontest::SameBytes(p.local->m_X[hips], p.a->m_X[hips]));
    // The hips of the two single runs have to differ, or the check before this one would pass
    // whichever pose had placed them.
    EXPECT_FALSE(skeletontest::SameBytes(p.local->m_X[hips], p.b->m_X[hips]));
    for (int32_t bone = 1; bone < kLastBone; ++bone)
        EXPECT_TRUE(skeletontest::SameFloat4(p.local->m_X[h.Node(bone)].q, p.b->m_X[h.Node(bone)].q)) << BoneName(bone);
    // The base pose's muscles are copied to out first, so this shows that the full pose's replaced
    // them.
    for (int32_t i = 0; i < kLastDoF; ++i)
        EXPECT_EQ(out.m_DoFArray[i], full.m_DoFArray[i]);
}

TEST(KinetraHumanRetarget, RootAndGoalsComeIntoTheAvatarSpaceWithTheFeetAtTheAnkles)
{
    Humanoid h;
    Poses p(h);
    skeletontest::Random random(11);
    HumanPose pose;
    pose.m_RootX = xform(random.Vector(0.2f), random.Rotation(), math::unitScale());
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_X = xform(random.Vector(1.0f), random.Rotation(), math::unitScale());
        // This weight belongs to the source pose and must not travel: out's weight is expected to
        // remain 0 below.
        goal.m_WeightT = 0.25f;
    }
    pose.m_GoalArray[kLeftFootGoal].m_X.t.y = 0.0f;
    // The avatar has unit scale, so the expected values need only its rotation and translation.
    const xform avatar(random.Vector(3.0f), random.Rotation(), math::unitScale());
    HumanPose out;
    out.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
    RetargetTo(h.m_Human, &pose, nullptr, avatar, &out, p.local, p.global);

    const double s = h.m_Human->m_Scale;
    const Imath::Quatd a = skeletontest::ToImathQuat(avatar.q);
    // The expected place of a point is its translation times the human's scale, turned and moved
    // by the avatar. It is written out in double precision, apart from the code under test.
    const auto place = [&](const xform& x) { return skeletontest::ToImathVec(avatar.t) + a.rotateVector(skeletontest::ToImathVec(x.t) * s); };
    const Imath::V3d root = place(pose.m_RootX);
    EXPECT_NEAR((skeletontest::ToImathVec(out.m_RootX.t) - root).length(), 0.0, 1e-5);
    EXPECT_NEAR(RotationMatchD(skeletontest::ToImathQuat(out.m_RootX.q), a * skeletontest::ToImathQuat(pose.m_RootX.q)), 1.0, 1e-6);
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const Imath::Quatd q = a * skeletontest::ToImathQuat(pose.m_GoalArray[g].m_X.q);
        // The feet come before the hands in the goal order, so the comparison with kLeftHandGoal
        // below picks out the foot goals, which move back along their own x axis from the ground
        // to the ankle.
        Imath::V3d expected = place(pose.m_GoalArray[g].m_X);
        // The ankles of the synthetic humanoid are 0.1 above the ground.
        if (g < kLeftHandGoal)
            expected += q.rotateVector(Imath::V3d(-0.1, 0, 0));
        EXPECT_NEAR((skeletontest::ToImathVec(out.m_GoalArray[g].m_X.t) - expected).length(), 0.0, 1e-5) << g;
        EXPECT_EQ(out.m_GoalArray[g].m_WeightT, 0.0f);
    }
    EXPECT_EQ(out.m_LookAtWeight.w, 0.4f);
}

TEST(KinetraHumanRetarget, MusclesSurviveTheTripThroughTheSkeletonAndAbsentBonesKeepTheirs)
{
    for (const auto& row : kCharacters)
    {
        SCOPED_TRACE(row.name);
        Humanoid h(row.options);
        Poses p(h);
        skeletontest::Random random(3);
        for (int trial = 0; trial < 20; ++trial)
        {
            const HumanPose pose = RandomMuscles(random, 1.0f);
            // Human2SkeletonPose sets rotations of muscle bones only, so the rest of the pose has
            // to be filled in beforehand.
            kinetra::skeleton::SkeletonPoseCopy(h.m_LocalRest, p.local);
            Human2SkeletonPose(h.m_Human, &pose, p.local);
            HumanPose back;
            // The 7 is a marker: a muscle whose bone is absent must still hold it after the
            // conversion, while the others must be overwritten with the original value.
            for (float& muscle : back.m_DoFArray)
                muscle = 7.0f;
            Skeleton2HumanPose(h.m_Human, p.local, &back);
            for (int32_t m = 0; m < kLastDoF; ++m)
            {
                const bool present = h.Node(DoF2Bone[m]) != -1;
                EXPECT_NEAR(back.m_DoFArray[m], present ? pose.m_DoFArray[m] : 7.0f, 1e-4) << MuscleName(m);
            }
            // The rotation of each bone is the muscle rule's.
            for (int32_t bone = 1; bone < kLastBone; ++bone)
            {
                if (h.Node(bone) == -1)
                    continue;
                double dof[3];
                for (int32_t axis = 0; axis < 3; ++axis)
                    dof[axis] = MuscleFromBone(bone, axis) != -1 ? pose.m_DoFArray[MuscleFromBone(bone, axis)] : 0.0;
                // Each bone's rotation is also checked against the rule itself. The round trip
                // alone would pass if both directions shared the same mistake.
                const math::Axes& axes = h.m_Skeleton->m_AxesArray[h.m_Skeleton->m_Node[h.Node(bone)].m_AxesId];
                EXPECT_NEAR(RotationMatchD(skeletontest::ToImathQuat(p.local->m_X[h.Node(bone)].q), MuscleRotation(axes, dof)), 1.0, 1e-6) << BoneName(bone);
            }
        }
    }
}

// A foot's DoF X axis runs across the lower leg rather than along it, so moving the foot's twist
// into the lower leg is not exact there, as it is for the hands: the foot's swings and the lower
// leg's twist come back close, not within the others' 1e-3.
bool MovedByTheFootTwistFix(int32_t muscle)
{
    const int32_t bone = DoF2Bone[muscle];
    // For the lower leg only the muscle with index 0 is loosened; its other muscles keep the tight
    // limit.
    return bone == kLeftFoot || bone == kRightFoot || ((bone == kLeftLowerLeg || bone == kRightLowerLeg) && DoF2BoneDoFIndex[muscle] == 0);
}

TEST(KinetraHumanRetarget, RetargetFromGivesBackThePoseRetargetToMade)
{
    for (const auto& row : kCharacters)
    {
        SCOPED_TRACE(row.name);
        Humanoid h(row.options);
        Poses p(h);
        SkeletonPose* input = kinetra::skeleton::CreateSkeletonPose(h.m_Skeleton, h.m_Allocator);
        skeletontest::Random random(5);
        for (int trial = 0; trial < 25; ++trial)
        {
            HumanPose pose = RandomMuscles(random, 0.9f);
            // RetargetTo makes this adjustment on its own output before turning the bones. The
            // pose is adjusted here too, so that the comparison is with the muscles the skeleton
            // really received.
            HumanPoseAdjustForMissingBones(h.m_Human, pose);
            pose.m_RootX = xform(random.Vector(0.3f), random.Rotation(), math::unitScale());
            HumanPose placed;
            // RetargetTo multiplies the root by the human's scale and RetargetFrom divides by it.
            // With an identity avatar the root therefore comes back in body units and can be
            // compared directly with the pose's.
            RetargetTo(h.m_Human, &pose, nullptr, xform(), &placed, input, p.global);
            HumanPose back;
            RetargetFrom(h.m_Human, input, &back, p.a, p.global, p.local, p.b, 3);
            for (int32_t m = 0; m < kLastDoF; ++m)
                if (h.Node(DoF2Bone[m]) != -1)
                {
                    // A foot muscle may be off by 0.02, an upper arm muscle by only 0.001.
                    EXPECT_NEAR(back.m_DoFArray[m], pose.m_DoFArray[m], MovedByTheFootTwistFix(m) ? 2e-2 : 1e-3) << MuscleName(m) << " trial " << trial;
                }
            for (int32_t i = 0; i < kinetra::hand::kHandMuscleCount; ++i)
                EXPECT_NEAR(back.m_LeftHandPose.m_DoFArray[i], pose.m_LeftHandPose.m_DoFArray[i], 1e-3);
            EXPECT_NEAR((skeletontest::ToImathVec(back.m_RootX.t) - skeletontest::ToImathVec(pose.m_RootX.t)).length(), 0.0, 1e-3);
            EXPECT_NEAR(RotationMatchD(skeletontest::ToImathQuat(back.m_RootX.q), skeletontest::ToImathQuat(pose.m_RootX.q)), 1.0, 1e-5);
        }
    }
}

TEST(KinetraHumanRetarget, WithoutIterationsTheTrunkIsFittedAndTheHandsAndFeetCopied)
{
    Humanoid h;
    Poses p(h);
    SkeletonPose* input = kinetra::skeleton::CreateSkeletonPose(h.m_Skeleton, h.m_Allocator);
    skeletontest::Random random(9);
    const HumanPose pose = RandomMuscles(random, 0.8f);
    HumanPose placed, back;
    RetargetTo(h.m_Human, &pose, nullptr, xform(), &placed, input, p.global);
    // Zero iterations skip the three limb loops, but the copy of the hand and foot rotations and
    // the final reading of the muscles still run.
    RetargetFrom(h.m_Human, input, &back, p.a, p.global, p.local, p.b, 0);
    // None of these bones is touched by the limb fits, so their muscles must come back closely
    // even without iterations.
    for (int32_t bone : { kSpine, kChest, kNeck, kHead, kLeftEye, kRightEye, kJaw })
        for (int32_t axis = 0; axis < 3; ++axis)
            if (MuscleFromBone(bone, axis) != -1)
            {
                EXPECT_NEAR(back.m_DoFArray[MuscleFromBone(bone, axis)], pose.m_DoFArray[MuscleFromBone(bone, axis)], 1e-4) << BoneName(bone);
            }
    // The rebuilt pose (left in the local working pose) turns the hands and feet as the input
    // does, relative to the hips; the feet only closely, as their muscles come back only closely.
    const std::vector<GlobalD> rebuilt = ForwardKinematics(h.m_Skeleton, p.local);
    const std::vector<GlobalD> reference = ForwardKinematics(h.m_Skeleton, input);
    const size_t hips = (size_t)h.Node(kHips);
    for (int32_t bone : { kLeftHand, kRightHand, kLeftFoot, kRightFoot })
    {
        const size_t n = (size_t)h.Node(bone);
        // The rebuilt pose stands on the rest pose's hips, the input on hips placed from the body
        // frame. Multiplying by the inverse of each pose's own hips rotation removes that
        // difference and leaves only the turn of the hand or foot.
        EXPECT_NEAR(RotationMatchD(rebuilt[hips].q.inverse() * rebuilt[n].q, reference[hips].q.inverse() * reference[n].q), 1.0,
            bone == kLeftFoot || bone == kRightFoot ? 1e-4 : 1e-6) << BoneName(bone);
    }
}

TEST(KinetraHumanRetarget, LookAtDeltaRotation)
{
    const float4 pivot(0.0f, 1.5f, 0.0f, 0.0f), position(0.0f, 1.6f, 0.1f, 0.0f), axis(0.0f, 0.0f, -1.0f, 0.0f);
    const float4 rotation = math::quatNormalize(float4(0.1f, 0.2f, 0.0f, 1.0f));
    // The look line runs from position along −rotate(rotation, axis).
    const float4 onLine = position - math::quatMulVec(rotation, axis * math::float1(2.0f));
    const float4 off(1.0f, 2.0f, 3.0f, 0.0f);
    const struct
    {
        const char* name;
        float4 target;
        float weight;
        bool identity;
    } cases[] = {
        { "target on the look line", onLine, 1.0f, true },
        { "weight 0", off, 0.0f, true },
        { "target on the pivot", pivot, 1.0f, true },
        { "target off the line", off, 1.0f, false },
        { "half weight", off, 0.5f, false },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const float4 q = GetLookAtDeltaQ(pivot, position, rotation, axis, row.target, math::float1(row.weight));
        // A target on the pivot gives a direction of length zero, which must not end in a NaN. The
        // assertion stops the test before such a value reaches the comparisons.
        ASSERT_TRUE(skeletontest::IsFinite(q));
        if (row.identity)
        {
            // Both q and −q stand for the same rotation, so a w of −1 is accepted as the identity.
            EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-6f);
            continue;
        }
        // The shortest arc from where the line points now to the target, in double precision,
        // its vector part scaled by the weight.
        const Imath::V3d x = skeletontest::ToImathVec(position), t = skeletontest::ToImathVec(row.target), p0 = skeletontest::ToImathVec(pivot);
        const Imath::V3d current = x - skeletontest::ToImathQuat(rotation).rotateVector(skeletontest::ToImathVec(axis) * (t - x).length());
        const Imath::V3d u = current - p0, v = t - p0;
        // In Imath ^ is the dot product and % the cross product. A scalar part of |u||v| + u·v
        // with the vector part u×v gives half the angle once normalized: perpendicular unit
        // vectors give (1, 1) before and a w of 0.707 after, a turn of 90 degrees.
        Imath::Quatd arc(u.length() * v.length() + (u ^ v), u % v);
        arc.normalize();
        // Scaling the vector part and normalizing again does not scale the angle evenly. Half
        // weight on a 90 degree arc gives 2·atan(0.5), about 53 degrees rather than 45, and the
        // expected value has to follow the same rule.
        arc.v *= (double)row.weight;
        EXPECT_NEAR(RotationMatchD(skeletontest::ToImathQuat(q), arc.normalized()), 1.0, 1e-6);
    }
}
}
}
