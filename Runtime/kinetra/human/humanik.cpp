// Full-body IK, look-at and the limb twist fix-ups of a humanoid. The order of the steps is part
// of the result: each one starts from the rotations the one before left.
#include "Runtime/kinetra/human/humanik.h"

#include <algorithm>

#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/math/xform.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonaxes.h"
#include "Runtime/kinetra/skeleton/skeletonik.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace kinetra
{
namespace human
{
using math::float1;
using math::float4;
using skeleton::Skeleton;
using skeleton::SkeletonPose;

namespace
{
const float kDegreesToRadians = 0.0174532924f;

// The rotation of a DoF vector of 0: the rest rotation of the node.
float4 RestRotation(const math::Axes& axes) { return math::quatNormalize(math::quatMul(axes.m_PreQ, math::quatConj(axes.m_PostQ))); }

// normalise(a ⊗ conjugate(b) ⊗ c): c turned by the rotation that takes b to a.
float4 TurnBy(const float4& a, const float4& b, const float4& c) { return math::quatNormalize(math::quatMul(math::quatMul(a, math::quatConj(b)), c)); }

// The fix-ups' frame: rotations from the top node down to the bottom one, relative to the top's
// parent.
void ChainFrame(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* scratch, int32_t top, int32_t bottom)
{
    // The parent's entry becomes identity, so the rotations computed below it come out relative to
    // the parent, whatever the rest of the body does. A top node without a parent has no such
    // entry to set.
    const int32_t parent = skeleton->m_Node[top].m_ParentId;
    if (parent != -1)
        scratch->m_X[parent].q = math::quatIdentity();
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, bottom, top);
}

// The bottom node takes back its kept orientation in the chain frame, through its local rotation.
void RestoreBottom(const Skeleton* skeleton, SkeletonPose* local, SkeletonPose* scratch, int32_t top, int32_t bottom, const float4& kept)
{
    // The caller has changed the top's local rotation since ChainFrame, so the chain is computed
    // again. ChainFrame must have run before on the same scratch pose, because the identity it
    // left in the parent's entry is the base here too.
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, bottom, top);
    // Overwriting the entry and converting this one node puts the whole difference into the
    // bottom's local rotation. The top stays as the caller left it.
    scratch->m_X[bottom].q = kept;
    skeleton::SkeletonPoseComputeLocalQ(skeleton, scratch, local, bottom, bottom);
}

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// What the look-at steps share: the nodes, the target and the poses.
struct LookAt
{
    const Human* human;
    const Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;
    float4 target;
    // An index of -1 marks an absent bone. Chest, neck and the eyes are tested for it before use;
    // spine and head are not, so a human passed to the solve must have both.
    int32_t spine, chest, neck, head, leftEye, rightEye;

    const math::xform& W(int32_t node) const { return global->m_X[node]; }

    // Where the eyes are: between them on the head, or the head itself without both.
    float4 EyeCentre() const
    {
        const math::xform& head = W(this->head);
        if (leftEye == -1 || rightEye == -1)
            return head.t;
        // The eyes' rest translations serve as offsets in the head's space, so an animated eye
        // translation does not shift the centre. The midpoint takes the head's scale first, then
        // its rotation and position.
        const SkeletonPose* rest = human->m_SkeletonPose.Get();
        const float4 between = (rest->m_X[leftEye].t + rest->m_X[rightEye].t) * float1(0.5f);
        return head.t + math::quatMulVec(head.q, between * head.s);
    }
    float4 DoFFrame(int32_t node) const
    {
        // PostQ leads from the node's own axes to its DoF axes, in which the gaze directions are
        // fixed. A node without axes uses its plain global rotation instead.
        const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, node);
        return axes != nullptr ? math::quatNormalize(math::quatMul(W(node).q, axes->m_PostQ)) : W(node).q;
    }
    // The head looks along −Y of its DoF frame, the eyes along +X of theirs.
    float4 HeadGaze(float distance) const { return math::quatMulVec(DoFFrame(head), float4(0.0f, -distance, 0.0f, 0.0f)); }
    float4 EyeGaze(int32_t eye, float distance) const { return math::quatMulVec(DoFFrame(eye), float4(distance, 0.0f, 0.0f, 0.0f)); }
    // The gaze is made as long as the target is far, so a gaze that already points the right way
    // ends on the target itself and u and v in Aim coincide, which gives no turn.
    float DistanceTo(const float4& origin) const { return (float)math::length3(target - origin); }

    // Turns the joint so that the gaze from origin points at the target, by weight. A gaze or
    // target without direction from the joint leaves it as it is.
    void Aim(int32_t joint, float weight, const float4& origin, const float4& gaze)
    {
        math::xform& w = global->m_X[joint];
        // Both vectors start at the joint, not at the gaze's origin, since turning the joint also
        // carries the origin along. One turn is then an approximation. Where origin and joint
        // coincide, as for an eye, u is the gaze itself and weight 1 lands on the target.
        const float4 u = origin + gaze - w.t;
        const float4 v = target - w.t;
        const float4 r = math::quatWeight(math::quatArcRotate(u, v), float1(weight));
        w.q = math::quatNormalize(math::quatMul(r, w.q));
        // The local rotation is taken against the parent's entry in the global pose, which must be
        // current. Nodes below the joint keep their old global values until Refresh is called for
        // them.
        skeleton::SkeletonPoseComputeLocalQ(skeleton, global, local, joint, joint);
    }
    void AimWithHead(int32_t joint, float weight)
    {
        const float4 origin = W(head).t;
        Aim(joint, weight, origin, HeadGaze(DistanceTo(origin)));
    }
    void AimFromEyes(int32_t joint, float weight)
    {
        const float4 origin = EyeCentre();
        Aim(joint, weight, origin, HeadGaze(DistanceTo(origin)));
    }
    void Refresh(int32_t node, int32_t stop) { skeleton::SkeletonPoseComputeGlobal(skeleton, local, global, node, stop); }
};

// The look-at point, its turn from the head's gaze limited to a cone narrower the larger the
// limit x is.
float4 LookAtTarget(const LookAt& look, const float4& position, float limit)
{
    // With a limit of 0 the point is used as given. Otherwise the turn is measured from the pose
    // on entry, before any look-at step has moved the head.
    if (limit <= 0.0f)
        return position;
    const float4 origin = look.EyeCentre();
    const float4 toTarget = position - origin;
    const float4 gaze = look.HeadGaze((float)math::length3(toTarget));
    const float4 r = math::quatArcRotate(gaze, toTarget);
    float4 unit = math::quatNormalize(r);
    // A quaternion and its negative are the same rotation. With w at 0 or above, w is the cosine
    // of half the shorter turn and can be compared with the cone's.
    if (unit.w < 0.0f)
        unit = -unit;
    // The widest turn left alone is (1 - limit) · 180 degrees, halved because w holds a half
    // angle. A limit of 0.5 gives cos 45° = 0.7071, so turns of up to 90 degrees pass unchanged.
    const float cosine = std::cos((1.0f - limit) * 180.0f * kDegreesToRadians * 0.5f);
    float4 q = r;
    if (unit.w < cosine)
    {
        // Here w is at least 0 and below cosine, so cosine is positive and k lies in (0, 1]. With
        // limit 0.5, a 120 degree turn has w = 0.5: k = 0.2929, the axis part shrinks by 0.7071
        // and w becomes 0.7929. A turn of 180 degrees has k = 1 and gives the identity, so the
        // point lies straight ahead.
        const float k = (cosine - unit.w) / cosine;
        q = float4(unit.x * (1.0f - k), unit.y * (1.0f - k), unit.z * (1.0f - k), cosine + k * (1.0f - cosine));
    }
    // The rotation formula on q as it stands: a limited q is not of unit length.
    const float4 axis(q.x, q.y, q.z, 0.0f);
    // Each term holds two factors of q, so the sign of r does not matter in the unlimited case.
    // Normalising q first would change the point for a limited turn.
    const float w = q.w;
    const float4 turned = -gaze + gaze * float1(2.0f * w * w) + math::cross(axis, gaze) * float1(2.0f * w) +
        axis * (math::dot3(axis, gaze) * float1(2.0f));
    return origin + turned;
}
}

void HumanFixTwist(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int32_t topBone, int32_t bottomBone, const float1& factor)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t top = BoneNode(human, topBone), bottom = BoneNode(human, bottomBone);
    if (top == -1 || bottom == -1)
        return;
    ChainFrame(skeleton, local, scratch, top, bottom);
    // Both rotations are saved before the DoF is written: the top's in local form as the reference
    // for the alignment, the bottom's in the chain frame as the orientation to give back.
    const float4 keptTop = local->m_X[top].q;
    const float4 keptBottom = scratch->m_X[bottom].q;
    float4 dof = skeleton::SkeletonGetDoF(skeleton, local, top);
    // Only the x component, the twist, is scaled; both swings stay. A factor of 1 leaves the twist
    // alone and 0 removes it.
    dof.x *= (float)factor;
    skeleton::SkeletonSetDoF(skeleton, local, dof, top);
    skeleton::SkeletonAlign(skeleton, keptTop, local->m_X[top].q, top);
    RestoreBottom(skeleton, local, scratch, top, bottom, keptBottom);
}

void TwistSolve(const Human* human, SkeletonPose* local, SkeletonPose* scratch)
{
    // Each limb's lower bone before its upper one.
    const struct
    {
        int32_t top, bottom;
        float Human::*factor;
    } steps[] = {
        { kLeftLowerArm, kLeftHand, &Human::m_ForeArmTwist },
        { kLeftUpperArm, kLeftLowerArm, &Human::m_ArmTwist },
        { kRightLowerArm, kRightHand, &Human::m_ForeArmTwist },
        { kRightUpperArm, kRightLowerArm, &Human::m_ArmTwist },
        { kLeftLowerLeg, kLeftFoot, &Human::m_LegTwist },
        { kLeftUpperLeg, kLeftLowerLeg, &Human::m_UpperLegTwist },
        { kRightLowerLeg, kRightFoot, &Human::m_LegTwist },
        { kRightUpperLeg, kRightLowerLeg, &Human::m_UpperLegTwist },
    };
    // A twist taken from an upper bone ends up in the lower one, so the lower bone must be scaled
    // first. Counting twists as plain sums with both factors at 0.5, a forearm of 40 degrees keeps
    // 20 and then gains 15 from an upper arm of 30, making 35. In the other order it would hold
    // (40 + 15) · 0.5 = 27.5.
    for (const auto& step : steps)
        HumanFixTwist(human, local, scratch, step.top, step.bottom, float1(human->*step.factor));
}

void HumanFixMidDoF(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int32_t topBone, int32_t middleBone)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t top = BoneNode(human, topBone), middle = BoneNode(human, middleBone);
    if (top == -1 || middle == -1)
        return;
    const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, middle);
    if (axes == nullptr)
        return;
    ChainFrame(skeleton, local, scratch, top, middle);
    const float4 keptTop = local->m_X[top].q;
    const float4 keptMiddle = scratch->m_X[middle].q;

    // In the tangent form of a twist-swing rotation, (a, b + a·c, c − a·b) with no Y swing is
    // (a, a·z, z): z is found from the rotation's own tangents, limits and signs aside.
    const float4 r = math::quatNormalize(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), local->m_X[middle].q), axes->m_PostQ));
    const float4 tangents = math::qtan(r);
    const float a = tangents.x;
    // The terms with b cancel, so z is c exactly. For a = 0.5, b = 0.2, c = 0.4 the tangents are
    // (0.5, 0.4, 0.3), and (0.3 + 0.5 · 0.4) / 1.25 gives back 0.4. With b already 0 the rotation
    // comes out unchanged.
    const float z = (tangents.z + a * tangents.y) / (1.0f + a * a);
    const float4 withoutSwing = math::quatNormalize(float4(a, a * z, z, 1.0f));
    local->m_X[middle].q = math::quatNormalize(math::quatMul(math::quatMul(axes->m_PreQ, withoutSwing), math::quatConj(axes->m_PostQ)));

    // The middle alone is recomputed, on the top's entry that ChainFrame left in scratch. It shows
    // how far the orientation has moved from the kept one by dropping the swing.
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, middle, middle);
    // In the chain frame the top's local rotation is also its frame rotation, so the correction
    // can be multiplied straight onto it. The alignment then pulls the top back towards its old
    // direction, and RestoreBottom leaves the remainder to the middle.
    local->m_X[top].q = TurnBy(keptMiddle, scratch->m_X[middle].q, local->m_X[top].q);
    skeleton::SkeletonAlign(skeleton, keptTop, local->m_X[top].q, top);
    RestoreBottom(skeleton, local, scratch, top, middle, keptMiddle);
}

void HumanFixEndDoF(const Human* human, SkeletonPose* local, SkeletonPose* scratch, int32_t middleBone, int32_t endBone)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t middle = BoneNode(human, middleBone), end = BoneNode(human, endBone);
    if (middle == -1 || end == -1)
        return;
    const math::Axes* middleAxes = skeleton::SkeletonNodeAxes(skeleton, middle);
    const math::Axes* endAxes = skeleton::SkeletonNodeAxes(skeleton, end);
    if (middleAxes == nullptr || endAxes == nullptr)
        return;
    ChainFrame(skeleton, local, scratch, middle, end);
    const float4 keptMiddle = local->m_X[middle].q;
    const float4 keptEnd = scratch->m_X[end].q;

    // The current rotations of both nodes can be dropped, since keptMiddle and keptEnd hold what
    // is needed. Starting from rest means that the turn giving the end its kept orientation falls
    // wholly on the middle, twist included; the alignment then returns the middle's direction and
    // the end takes up the rest.
    local->m_X[middle].q = RestRotation(*middleAxes);
    local->m_X[end].q = RestRotation(*endAxes);
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, scratch, end, middle);
    local->m_X[middle].q = TurnBy(keptEnd, scratch->m_X[end].q, local->m_X[middle].q);
    skeleton::SkeletonAlign(skeleton, keptMiddle, local->m_X[middle].q, middle);
    RestoreBottom(skeleton, local, scratch, middle, end, keptEnd);
}

void HumanFixEndPointsSkeletonPose(const Human* human, const SkeletonPose* reference, const HumanPose*, SkeletonPose* global, SkeletonPose* local,
    SkeletonPose* scratch, int32_t endBone, int32_t middleBone)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t end = BoneNode(human, endBone), middle = BoneNode(human, middleBone);
    if (middle == -1 || end == -1)
        return;
    skeleton::SkeletonPoseComputeGlobalQ(skeleton, local, global, end, middle);
    global->m_X[end].q = reference->m_X[end].q;
    // The conversion covers the middle as well as the end. Its global rotation was just computed
    // from the local pose, so the change falls on the end.
    skeleton::SkeletonPoseComputeLocalQ(skeleton, global, local, end, middle);
    // The two bone arguments change places: this function takes the end first, HumanFixEndDoF the
    // middle first.
    HumanFixEndDoF(human, local, scratch, middleBone, endBone);
}

void ReachGoalRotation(const Human* human, const float4& rotation, int32_t goal, SkeletonPose* local, const SkeletonPose* global, SkeletonPose* scratch)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const int32_t endBone = s_HumanGoalInfo[goal][3];
    const int32_t end = BoneNode(human, endBone);
    if (end == -1)
        return;
    const int32_t parent = skeleton->m_Node[end].m_ParentId;
    // The parent's rotation is read from the global pose as passed in, so it must be current. That
    // pose is not written, and its entry for the end bone does not follow the change.
    const float4 parentRotation = parent != -1 ? global->m_X[parent].q : math::quatIdentity();
    local->m_X[end].q = math::quatNormalize(math::quatMul(math::quatConj(parentRotation), rotation));
    // If the middle bone is absent the twist step does nothing, but the end bone keeps the
    // rotation just set.
    HumanFixEndDoF(human, local, scratch, s_HumanGoalInfo[goal][2], endBone);
}

void FullBodySolve(const Human* human, const HumanPose& pose, SkeletonPose* local, SkeletonPose* global, SkeletonPose* scratch)
{
    const Skeleton* skeleton = human->m_Skeleton.Get();
    const float limit = Clamp01(pose.m_LookAtWeight.x);
    const float bodyWeight = Clamp01(pose.m_LookAtWeight.y);
    const float headWeight = Clamp01(pose.m_LookAtWeight.z);
    const float eyesWeight = Clamp01(pose.m_LookAtWeight.w);
    const int32_t hips = BoneNode(human, kHips);

    // The target is a placeholder at first: LookAtTarget needs the nodes and poses of this struct,
    // not its target.
    LookAt look { human, skeleton, local, global, float4(), BoneNode(human, kSpine), BoneNode(human, kChest), BoneNode(human, kNeck), BoneNode(human, kHead),
        BoneNode(human, kLeftEye), BoneNode(human, kRightEye) };
    look.target = LookAtTarget(look, pose.m_LookAtPosition, limit);

    if (bodyWeight > 0.0f)
    {
        // With a chest the spine goes part of the way and the chest, after a refresh, applies the
        // full weight to what is left. A body weight of 1 gives the spine 0.5 and the chest 1.
        look.AimWithHead(look.spine, look.chest != -1 ? bodyWeight * 0.5f : bodyWeight);
        if (look.chest != -1)
        {
            look.Refresh(look.head, look.spine);
            look.AimWithHead(look.chest, bodyWeight);
        }
    }
    if (headWeight > 0.0f)
    {
        look.Refresh(look.head, look.spine);
        if (look.neck != -1)
            look.AimFromEyes(look.neck, headWeight * 0.5f);
        // The head is not refreshed after the neck: the first pass starts from where it was.
        for (int32_t i = 0; i < 3; ++i)
        {
            // The weight is squared because it acts three times. At 0.5 each pass takes 0.25, so
            // for a small turn about 0.75³ = 0.42 of the error remains. At 1 the later passes
            // correct for the eyes having moved with the head.
            look.AimFromEyes(look.head, headWeight * headWeight);
            look.Refresh(look.head, look.head);
        }
    }
    if (eyesWeight > 0.0f)
    {
        for (const int32_t eye : { look.leftEye, look.rightEye })
        {
            if (eye == -1)
                continue;
            // The earlier steps may have turned any joint from the spine to the head, so the whole
            // chain down to the eye is computed again.
            look.Refresh(eye, look.spine);
            const float4 origin = look.W(eye).t;
            look.Aim(eye, eyesWeight, origin, look.EyeGaze(eye, look.DistanceTo(origin)));
        }
    }

    // Every position goal before any rotation goal.
    for (int32_t goal = 0; goal < kLastGoal; ++goal)
    {
        const HumanGoal& g = pose.m_GoalArray[goal];
        // The negated comparison also skips a NaN weight.
        if (!(g.m_WeightT > 0.0f))
            continue;
        const float p = Clamp01(g.m_WeightT);
        const int32_t top = BoneNode(human, s_HumanGoalInfo[goal][1]), middle = BoneNode(human, s_HumanGoalInfo[goal][2]),
                      end = BoneNode(human, s_HumanGoalInfo[goal][3]);
        // The look-at may have turned the trunk, so the limb is placed anew from the hips before
        // its end position is read.
        skeleton::SkeletonPoseComputeGlobal(skeleton, local, global, end, hips);
        const float4 endPosition = global->m_X[end].t;
        const float stretch = p * (goal < kLeftHandGoal ? human->m_LegStretch : human->m_ArmStretch);
        // The lengths are adjusted for a point p of the way to the goal: from x = 1.0 to 1.4 at p
        // = 0.5 that is 1.2. The two-bone step below gets the full goal and p separately, so its
        // goal must not be blended here.
        skeleton::Skeleton2BoneAdjustLength(skeleton, top, middle, end, endPosition + (g.m_X.t - endPosition) * float1(p), float1(stretch), local, global);
        skeleton::SkeletonPoseComputeGlobal(skeleton, local, global, end, top);
        skeleton::Skeleton2BoneIK(skeleton, top, middle, end, g.m_X.t, p, local, global);
    }
    for (int32_t goal = 0; goal < kLastGoal; ++goal)
    {
        const HumanGoal& g = pose.m_GoalArray[goal];
        if (!(g.m_WeightR > 0.0f))
            continue;
        const float p = Clamp01(g.m_WeightR);
        const int32_t endBone = s_HumanGoalInfo[goal][3];
        const int32_t end = BoneNode(human, endBone);
        const math::Axes* axes = skeleton::SkeletonNodeAxes(skeleton, end);
        if (axes == nullptr)
            continue;
        skeleton::SkeletonPoseComputeGlobal(skeleton, local, global, end, hips);
        // Goal rotations describe the DoF frame of the end bone, so the blend happens in that
        // frame and PostQ is taken off again afterwards. ReachGoalRotation, in contrast, takes the
        // rotation of the node itself.
        const float4 frame = math::quatNormalize(math::quatMul(global->m_X[end].q, axes->m_PostQ));
        const float4 blended = math::quatBlendNear(frame, g.m_X.q, float1(p));
        math::xform& w = global->m_X[end];
        w.q = math::quatNormalize(math::quatMul(blended, math::quatConj(axes->m_PostQ)));
        local->m_X[end].q = math::quatNormalize(math::quatMul(math::quatConj(global->m_X[skeleton->m_Node[end].m_ParentId].q), w.q));
        // The end keeps the orientation just given while its twist moves into the middle bone. The
        // global pose is not updated for that.
        HumanFixEndDoF(human, local, scratch, s_HumanGoalInfo[goal][2], endBone);
    }
}
}
}
