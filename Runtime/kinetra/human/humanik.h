// The humanoid's last corrections of a retargeted skeleton pose: look-at and the four limb goals
// (FullBodySolve, run by the avatar IK step), the spreading of limb twist over the long bones
// (TwistSolve, run by the avatar end step), and the limb fix-ups that retargeting shares. All work
// on poses of the human's own skeleton and allocate nothing.
#pragma once

#include <cstdint>

#include "Runtime/kinetra/math/float4.h"

namespace kinetra
{
namespace skeleton
{
struct SkeletonPose;
}

namespace human
{
struct Human;
struct HumanPose;

// Look-at (body, head, eyes) and then the position and rotation goals of the pose into the local
// pose L. W must hold the global form of L on entry; afterwards it is valid only along the chains
// the solve refreshed. S is scratch.
void FullBodySolve(const Human* human, const HumanPose& pose, skeleton::SkeletonPose* local, skeleton::SkeletonPose* global,
    skeleton::SkeletonPose* scratch);

// The eight long limb bones keep the human's fractions of their twist, lower bones first; the
// bones below take over the rest.
void TwistSolve(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch);

// The fix-ups below work on a chain of body bones (indices of human::Bones). Their scratch pose
// holds rotations relative to the chain top's parent afterwards; it is not a global pose. Nothing
// happens when a bone of the chain is absent.

// The top bone keeps factor of its twist; the bottom bone keeps its orientation and takes the rest.
void HumanFixTwist(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int32_t topBone, int32_t bottomBone,
    const math::float1& factor);
// Removes the middle bone's Y swing (which a knee or elbow cannot do) while it keeps its orientation.
void HumanFixMidDoF(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int32_t topBone, int32_t middleBone);
// Moves the end bone's twist into the middle bone while the end bone keeps its orientation.
void HumanFixEndDoF(const Human* human, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int32_t middleBone, int32_t endBone);
// The end bone takes the reference's global rotation (W's rotations are brought up to date from
// the middle bone's parent down), then its twist is fixed with S as scratch. The human pose is not
// read.
void HumanFixEndPointsSkeletonPose(const Human* human, const skeleton::SkeletonPose* reference, const HumanPose* pose, skeleton::SkeletonPose* global,
    skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int32_t endBone, int32_t middleBone);
// The goal's end bone takes the global rotation under its parent's rotation in the global pose,
// then its twist is fixed.
void ReachGoalRotation(const Human* human, const math::float4& rotation, int32_t goal, skeleton::SkeletonPose* local, const skeleton::SkeletonPose* global,
    skeleton::SkeletonPose* scratch);
}
}
