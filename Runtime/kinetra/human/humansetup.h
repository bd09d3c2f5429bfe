// Set-up of a human on its character's rest pose (masses of missing bones, body frame and scale,
// axes, colliders) and the body measures that retargeting takes on every frame: mass points,
// centre of mass, momentum of inertia and body orientation. Every pose here is global and made
// for the human's skeleton; nothing allocates.
#pragma once

#include <cstdint>

#include "Runtime/kinetra/human/human.h"

namespace kinetra
{
namespace human
{
// Moves the masses of absent optional bones onto present ones: neck and shoulders to the chest,
// the chest to the spine, the toes to the feet.
void HumanAdjustMass(Human* human);
// Sets m_RootX and m_Scale from the centre of mass and body orientation of the global rest pose,
// the rest pose m_SkeletonPose (local) from it, and the axes of every present bone. False,
// changing nothing, when the centre of mass does not lie above y = 0: the body scale would be
// 0 or less, and retargeting divides by it.
bool HumanSetupAxes(Human* human, const skeleton::SkeletonPose* global);
// One collider per present bone in bone order, numbered from 0, sized from the rest pose and the
// axes lengths that HumanSetupAxes wrote. A present bone past the end of the collider array
// gets none.
void HumanSetupCollider(Human* human, const skeleton::SkeletonPose* global);

math::float4 HumanComputeBoneMassCenter(const Human* human, const skeleton::SkeletonPose* global, int32_t bone);
// Σ mass · mass point / Σ mass over the present bones.
math::float4 HumanComputeMassCenter(const Human* human, const skeleton::SkeletonPose* global);
// Σ mass · |mass point − centre of mass|² over the present bones.
float HumanComputeMomentumOfInertia(const Human* human, const skeleton::SkeletonPose* global);
// The default mass of the bone and every bone below it in the body hierarchy, written for each of
// them into masses and returned; Hips gets 82.5.
float ComputeHierarchicMass(int32_t bone, float masses[kLastBone]);
// The body orientation measured from the upper arms and legs, relative to the rest pose's.
math::float4 HumanComputeOrientation(const Human* human, const skeleton::SkeletonPose* global);
// The body frame: the centre of mass, the body orientation and unit scale.
math::xform HumanComputeRootXform(const Human* human, const skeleton::SkeletonPose* global);

// The height of the ankle above the ground in the rest pose, the length of the foot's axes (0
// for a foot node without axes record).
float HumanGetFootHeight(const Human* human, bool left);
// The same as (height, 0, 0, 0).
math::float4 HumanGetFootBottom(const Human* human, bool left);

// A bone's collider in global space from the bone's global transform, and back; the identity
// when the bone is absent, its node has no axes record or it has no collider.
math::xform HumanGetColliderXform(const Human* human, const math::xform& boneX, int32_t bone);
math::xform HumanSubColliderXform(const Human* human, const math::xform& colliderX, int32_t bone);
}
}
