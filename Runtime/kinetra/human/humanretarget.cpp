// Human retargeting: the muscle conversions of single bones and whole poses, RetargetTo,
// RetargetFrom and the look-at rotation. The order of the fitting steps of RetargetFrom is part of
// its result: each bone is fitted on the rotations its parent was given.
#include "Runtime/kinetra/human/humanretarget.h"

#include "Runtime/kinetra/human/hand.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanik.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humansetup.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace kinetra
{
namespace human
{
using math::float1;
using math::float4;
using math::xform;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

namespace
{
// Bone2DoF lists a bone's muscles as z, y, x.
int32_t MuscleOf(int32_t bone, int32_t axis) { return Bone2DoF[bone][2 - axis]; }

// The bone's muscles as a DoF vector, 0 for an axis without one.
float4 MuscleVector(const HumanPose* pose, int32_t bone)
{
    float lanes[3];
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const int32_t muscle = MuscleOf(bone, axis);
        lanes[axis] = muscle != -1 ? pose->m_DoFArray[muscle] : 0.0f;
    }
    return float4(lanes[0], lanes[1], lanes[2], 0.0f);
}

// Components on an axis without a muscle are dropped, and the other entries of the array stay as
// they are. Reading a skeleton into a pose therefore leaves the muscles of absent bones at their
// earlier values.
void WriteMuscles(HumanPose* pose, int32_t bone, const float4& dof)
{
    const float lanes[3] = { dof.x, dof.y, dof.z };
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const int32_t muscle = MuscleOf(bone, axis);
        if (muscle != -1)
            pose->m_DoFArray[muscle] = lanes[axis];
    }
}

// x with its translation scaled: the body units of a human pose turned into the character's.
xform Scaled(const xform& x, float scale) { return xform(x.t * float1(scale), x.q, x.s); }

// Root, goals, weights and look-at are left alone. RetargetTo needs that when it takes over the
// full pose's muscles after it has already written out's root and goals.
void CopyMusclesAndFingers(HumanPose* destination, const HumanPose* source)
{
    for (int32_t i = 0; i < kLastDoF; ++i)
        destination->m_DoFArray[i] = source->m_DoFArray[i];
    hand::HandPoseCopy(&source->m_LeftHandPose, &destination->m_LeftHandPose);
    hand::HandPoseCopy(&source->m_RightHandPose, &destination->m_RightHandPose);
}

// The DoF frame of a node in its pose's space.
float4 DoFFrame(const Skeleton* skeleton, const SkeletonPose* pose, int32_t node)
{
    const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, node);
    const float4& q = pose->m_X[node].q;
    // The post rotation multiplies on the right, so it acts within the node's own frame. A node
    // without axes gives its plain rotation.
    return axes != nullptr ? math::quatNormalize(math::quatMul(q, axes->m_PostQ)) : q;
}
}

void Skeleton2HumanPose(const Human* human, const SkeletonPose* local, HumanPose* pose, int32_t bone)
{
    const int32_t node = BoneNode(human, bone);
    if (node == -1)
        return;
    WriteMuscles(pose, bone, skeleton::SkeletonGetDoF(human->m_Skeleton.Get(), local, node));
}

void Skeleton2HumanPose(const Human* human, const SkeletonPose* local, HumanPose* pose)
{
    for (int32_t bone = 1; bone < kLastBone; ++bone)
        Skeleton2HumanPose(human, local, pose, bone);
    const Skeleton* skeleton = human->m_Skeleton.Get();
    // The finger pose of a hand the human lacks is not written and keeps its old values.
    if (human->m_HasLeftHand)
        hand::Skeleton2HandPose(human->m_LeftHand.Get(), skeleton, local, &pose->m_LeftHandPose, 0.0f);
    if (human->m_HasRightHand)
        hand::Skeleton2HandPose(human->m_RightHand.Get(), skeleton, local, &pose->m_RightHandPose, 0.0f);
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, SkeletonPose* local, int32_t bone)
{
    const int32_t node = BoneNode(human, bone);
    if (node == -1)
        return;
    skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), local, MuscleVector(pose, bone), node);
}

void Human2SkeletonPose(const Human* human, const HumanPose* pose, SkeletonPose* local)
{
    for (int32_t bone = 1; bone < kLastBone; ++bone)
        Human2SkeletonPose(human, pose, local, bone);
    const Skeleton* skeleton = human->m_Skeleton.Get();
    if (human->m_HasLeftHand)
        hand::Hand2SkeletonPose(human->m_LeftHand.Get(), skeleton, &pose->m_LeftHandPose, local);
    if (human->m_HasRightHand)
        hand::Hand2SkeletonPose(human->m_RightHand.Get(), skeleton, &pose->m_RightHandPose, local);
}

void HumanAlignSkeletonPose(const Human* human, const SkeletonPose* reference, HumanPose* pose, SkeletonPose* global, SkeletonPose* local,
    int32_t bone, int32_t stopBone)
{
    const int32_t node = BoneNode(human, bone);
    if (node == -1)
        return;
    // An absent stop bone falls back to the bone itself. For the upper arm of a character without
    // a shoulder bone, only the upper arm's own node is refreshed.
    const int32_t stop = BoneNode(human, stopBone) != -1 ? BoneNode(human, stopBone) : node;
    const Skeleton* skeleton = human->m_Skeleton.Get();
    // The trip to muscles and back strips the part of the rotation that the muscles can't express,
    // such as a turn about an axis without one. The alignment then starts from a pose that the
    // muscles can hold.
    Skeleton2HumanPose(human, local, pose, bone);
    Human2SkeletonPose(human, pose, local, bone);
    // The alignment works on global rotations, so the local change just made has to reach global
    // first. The matching call after it carries the result back to local, which the next fit
    // reads.
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, global, node, stop);
    skeleton::SkeletonAlign(skeleton, reference, global, node);
    skeleton::SkeletonPoseComputeLocalQ(skeleton, global, local, node, stop);
}

void RetargetTo(const Human* human, const HumanPose* base, const HumanPose* full, const xform& avatarX, HumanPose* out, SkeletonPose* local,
    SkeletonPose* global)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const float scale = human->m_Scale;
    // Only the goals and, later, the muscles come from the full pose. The root is the base pose's
    // in both cases.
    const HumanPose* goals = full != nullptr ? full : base;

    // Read before out is written: out may be the base pose itself.
    const xform root = base->m_RootX;
    xform goalX[kLastGoal];
    for (int32_t g = 0; g < kLastGoal; ++g)
        goalX[g] = goals->m_GoalArray[g].m_X;
    if (out != base)
    {
        for (int32_t g = 0; g < kLastGoal; ++g)
            out->m_GoalArray[g].m_X = base->m_GoalArray[g].m_X;
        CopyMusclesAndFingers(out, base);
    }

    // The scale acts on the translation before the avatar transform does. With m_Scale 0.5, a root
    // 1 above the origin is 0.5 above it before avatarX is applied.
    out->m_RootX = math::mul(avatarX, Scaled(root, scale));
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        xform& goal = out->m_GoalArray[g].m_X;
        goal = math::mul(avatarX, Scaled(goalX[g], scale));
        if (g == kLeftFootGoal || g == kRightFootGoal)
        {
            // The goal is on the ground; the foot's node is its ankle.
            const float height = HumanGetFootHeight(human, g == kLeftFootGoal);
            // The height is in the character's units, so it is added after the scaling and takes
            // only the avatar's and the goal's own scale. A height of 0.1 with an avatar scale of
            // 2 and a goal scale of 1 moves the goal by −0.2 along its x axis.
            goal.t += math::quatMulVec(goal.q, float4(-height * avatarX.s.x * goalX[g].s.x, 0.0f, 0.0f, 0.0f));
        }
    }

    // Starting from the rest pose gives nodes without muscles, and the translations of all nodes
    // but the hips and the root, their final values.
    skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), local);
    HumanPoseAdjustForMissingBones(human, *out);
    Human2SkeletonPose(human, out, local);
    skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);

    // The hips relative to a body frame at the origin, measured on the base pose.
    const float4 orientation = HumanComputeOrientation(human, global);
    const float4 massCenter = HumanComputeMassCenter(human, global);
    // The hips are required: their index is used directly, without the test for −1 that other
    // bones get.
    const int32_t hips = BoneNode(human, kHips);
    const float4 inverse = math::quatConj(orientation);
    const xform& hipsGlobal = global->m_X[hips];
    // The hips are expressed in the body frame, so that node 0 can carry that frame. With no
    // rotation, a mass centre at height 1 and hips at 0.9 give a local height of −0.1. The global
    // pose is not recomputed afterwards.
    local->m_X[hips] = xform(math::quatMulVec(inverse, hipsGlobal.t - massCenter), math::quatNormalize(math::quatMul(inverse, hipsGlobal.q)), hipsGlobal.s);

    if (full != nullptr)
    {
        // The muscle pass starts at bone 1, so the hips placed from the base pose keep their
        // transform while the other bones take the full pose's rotations.
        CopyMusclesAndFingers(out, full);
        HumanPoseAdjustForMissingBones(human, *out);
        Human2SkeletonPose(human, out, local);
    }
    local->m_X[0] = out->m_RootX;
}

void RetargetFrom(const Human* human, const SkeletonPose* input, HumanPose* out, SkeletonPose* reference, SkeletonPose* global, SkeletonPose* local,
    SkeletonPose* scratch, int32_t iterations)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const SkeletonPose* rest = human->m_SkeletonPose.Get();
    const float scale = human->m_Scale;
    const auto align = [&](int32_t bone, int32_t stop) { HumanAlignSkeletonPose(human, reference, out, global, local, bone, stop); };

    // From here on reference is only read: it holds the global input pose that the fits aim at,
    // while global and local drift from it and are corrected.
    skeleton::SkeletonPoseComputeGlobal(skeleton, input, reference);
    skeleton::SkeletonPoseCopy(reference, global);
    // Nodes without muscles take their rest rotation; children see their parent's new one.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
        if (skeleton->m_Node[i].m_AxesId == -1)
            global->m_X[i].q = math::quatMul(global->m_X[skeleton->m_Node[i].m_ParentId].q, rest->m_X[i].q);
    // Nodes with axes kept the input's global rotation above, so their local rotations now take up
    // whatever was removed from a parent without muscles.
    skeleton::SkeletonPoseComputeLocalQ(skeleton, global, local);

    // Shoulders settle first because the arm fits below start from them. With zero iterations this
    // loop and the next two do nothing, and the limbs go on with the local rotations found above.
    for (int32_t i = 0; i < iterations; ++i)
    {
        align(kLeftShoulder, kLeftShoulder);
        align(kRightShoulder, kRightShoulder);
    }
    for (int32_t i = 0; i < iterations; ++i)
    {
        // The stop bone is the shoulder, so the global refresh includes what the loop above did to
        // it.
        align(kLeftUpperArm, kLeftShoulder);
        align(kRightUpperArm, kRightShoulder);
        align(kLeftUpperLeg, kLeftUpperLeg);
        align(kRightUpperLeg, kRightUpperLeg);
    }
    for (int32_t i = 0; i < iterations; ++i)
    {
        // The middle joints are corrected on the local pose alone. The align calls after them must
        // follow, since they start from local and refresh global from the upper bone down.
        HumanFixMidDoF(human, local, scratch, kLeftUpperArm, kLeftLowerArm);
        HumanFixMidDoF(human, local, scratch, kRightUpperArm, kRightLowerArm);
        HumanFixMidDoF(human, local, scratch, kLeftUpperLeg, kLeftLowerLeg);
        HumanFixMidDoF(human, local, scratch, kRightUpperLeg, kRightLowerLeg);
        align(kLeftLowerArm, kLeftUpperArm);
        align(kRightLowerArm, kRightUpperArm);
        align(kLeftLowerLeg, kLeftUpperLeg);
        align(kRightLowerLeg, kRightUpperLeg);
    }
    const int32_t ends[4][2] = { { kLeftHand, kLeftLowerArm }, { kRightHand, kRightLowerArm }, { kLeftFoot, kLeftLowerLeg }, { kRightFoot, kRightLowerLeg } };
    for (const auto& limb : ends)
    {
        const int32_t end = BoneNode(human, limb[0]), middle = BoneNode(human, limb[1]);
        if (end == -1 || middle == -1)
            continue;
        skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, global, end, middle);
        // The hand or foot takes the input's global rotation outright, which cancels any error
        // left higher up the limb. Its local rotation is then derived under the fitted middle
        // bone, and the end fix works on that result, so these steps can't be swapped.
        global->m_X[end].q = reference->m_X[end].q;
        skeleton::SkeletonPoseComputeLocalQ(skeleton, global, local, end, middle);
        HumanFixEndDoF(human, local, scratch, limb[1], limb[0]);
    }
    Skeleton2HumanPose(human, local, out);

    // The pose as its muscles give it, to measure the body frame on.
    skeleton::SkeletonPoseCopy(rest, local);
    Human2SkeletonPose(human, out, local);
    skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);
    const xform body(HumanComputeMassCenter(human, global), HumanComputeOrientation(human, global), math::unitScale());
    // The body frame is taken relative to the rebuilt hips and then applied to the input's hips.
    // Without rotation, rebuilt hips at 1 with the body at 1.1 and input hips at 3 put the root at
    // 3.1.
    const int32_t hips = BoneNode(human, kHips);
    // Carried over to where the input's hips are.
    out->m_RootX = math::mul(reference->m_X[hips], math::invMul(global->m_X[hips], body));
    // The product picks up the scale of the hips, which has no place in a human pose.
    out->m_RootX.s = math::unitScale();

    const float4 inverseRoot = math::quatConj(out->m_RootX.q);
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        // The human needs a node for each goal's bone, as the index is used directly.
        const int32_t node = BoneNode(human, s_HumanGoalInfo[g][0]);
        float4 t = reference->m_X[node].t;
        const float4 q = DoFFrame(skeleton, reference, node);
        // This is the reverse of the step in RetargetTo: from the ankle along the foot's x axis to
        // the ground, still in the character's units.
        if (g == kLeftFootGoal || g == kRightFootGoal)
            t += math::quatMulVec(q, float4(HumanGetFootHeight(human, g == kLeftFootGoal), 0.0f, 0.0f, 0.0f));
        xform& goal = out->m_GoalArray[g].m_X;
        goal.t = math::quatMulVec(inverseRoot, t - out->m_RootX.t) / float1(scale);
        goal.q = math::quatNormalize(math::quatMul(inverseRoot, q));
        goal.s = math::unitScale();
    }
    // The root is divided by the scale last, because the goals above subtract it while it is still
    // in the character's units.
    out->m_RootX.t = out->m_RootX.t / float1(scale);
}

float4 GetLookAtDeltaQ(const float4& pivot, const float4& position, const float4& rotation, const float4& axis, const float4& target, const float1& weight)
{
    const float1 distance = math::length3(target - position);
    // This is the point on the present look line that is as far from position as the target is.
    const float4 current = position - math::quatMulVec(rotation, axis * distance);
    // The arc is measured between the directions to both points as seen from the pivot, since that
    // is where the joint turns.
    return math::quatWeight(math::quatArcRotate(current - pivot, target - pivot), weight);
}
}
}
