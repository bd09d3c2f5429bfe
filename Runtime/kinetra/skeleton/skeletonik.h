// Limb solvers on a local pose and a global pose of one skeleton: the two-bone solver of arms
// and legs, the stretch of a two-bone limb whose goal is nearly out of reach, and the three-bone
// solver of fingers. Degenerate input (a straight chain, a zero-length bone, a goal on the top
// joint) leaves the rotation of that step as it was rather than writing NaN into the pose.
#pragma once

#include <cstdint>

#include "Runtime/kinetra/math/float4.h"

namespace kinetra
{
namespace skeleton
{
struct Skeleton;
struct SkeletonPose;

// Bends the middle joint and turns the top joint so that the end reaches the goal, by weight.
// The global pose must hold the top joint's and its ancestors' transforms on entry. On return
// the local rotations of top and middle are final; in the global pose only the top's rotation
// is new, so callers recompute the globals they need.
void Skeleton2BoneIK(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal, float weight, SkeletonPose* local,
    SkeletonPose* global);
// Lengthens both bones (their local translations) by up to 1 + stretch when the goal is nearly
// out of reach, measured on the global pose.
void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal, const math::float1& stretch,
    SkeletonPose* local, const SkeletonPose* global);
// Curls a three-bone chain (a finger) by the goal's distance, fully at the root and straight at
// full reach, and aims it at the goal, by weight; nothing at weight 0 or below.
void Skeleton3BoneIK(const Skeleton* skeleton, int32_t first, int32_t second, int32_t third, const math::float4& goal, float weight, SkeletonPose* local,
    SkeletonPose* global);
}
}
