// Retargeting between a character's skeleton poses and the character-independent human pose:
// muscles to bone rotations and back, bone by bone; RetargetTo places a human pose on one
// character (hips under the body frame, goals in the avatar's space) and RetargetFrom measures a
// human pose on a character's animated pose. Nothing allocates: the poses passed in are the
// working space.
#pragma once

#include <cstdint>

#include "Runtime/kinetra/math/xform.h"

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

// The bone's muscles from its node's local rotation; nothing for an absent bone.
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* local, HumanPose* pose, int32_t bone);
// Bones 1 to 23, then the fingers of each hand the human has.
void Skeleton2HumanPose(const Human* human, const skeleton::SkeletonPose* local, HumanPose* pose);
// The bone's node's local rotation from its muscles; nothing for an absent bone.
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local, int32_t bone);
void Human2SkeletonPose(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* local);

// Fits the bone's muscles to its local rotation, gives it exactly the rotation they express, and
// aligns its bone axis to the reference's; the global and local poses are updated from the stop
// bone down.
void HumanAlignSkeletonPose(const Human* human, const skeleton::SkeletonPose* reference, HumanPose* pose, skeleton::SkeletonPose* global,
    skeleton::SkeletonPose* local, int32_t bone, int32_t stopBone);

// The human pose onto the character: out's root and goals in the avatar transform's space, local
// the skeleton pose with the hips placed from the base pose's body frame and the bones turned by
// the full pose's muscles (the base pose's without one), global the global form of the base pose's
// rotations under the rest root. Out's look-at and goal weights keep their values.
void RetargetTo(const Human* human, const HumanPose* base, const HumanPose* full, const math::xform& avatarX, HumanPose* out,
    skeleton::SkeletonPose* local, skeleton::SkeletonPose* global);
// The human pose of a local skeleton pose of the character, its limbs fitted iterations times.
// Out's look-at and goal weights keep their values; the four working poses are overwritten (the
// translations and scales of the local one are not read before it is rebuilt from the rest pose).
void RetargetFrom(const Human* human, const skeleton::SkeletonPose* input, HumanPose* out, skeleton::SkeletonPose* reference,
    skeleton::SkeletonPose* global, skeleton::SkeletonPose* local, skeleton::SkeletonPose* scratch, int32_t iterations);

// The rotation, by weight, that turns a joint at pivot so that the look line from position,
// along −axis turned by rotation, passes through the target. The identity where the directions
// are degenerate (a target on the pivot, a look line through it).
math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& position, const math::float4& rotation, const math::float4& axis,
    const math::float4& target, const math::float1& weight);
}
}
