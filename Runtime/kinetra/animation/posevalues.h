// Skeleton poses as animated values: each animated bone of a generic avatar, and each bone of a
// humanoid that is not a human bone, is a position, a rotation and a scale value of the animated
// values, as the binding's SkeletonTQSMap gives them per avatar node. Here are the conversions
// both ways, whole or along a chain, and the re-expression of a generic avatar's root motion
// bone relative to the motion transform, so that the avatar transform carries the motion.
#pragma once

#include <cstdint>

namespace math
{
struct xform;
}

namespace kinetra
{
struct ValueArray;

namespace skeleton
{
struct Skeleton;
struct SkeletonPose;
}

namespace animation
{
struct AvatarWorkspace;
struct ControllerBindingConstant;
struct MotionOutput;
struct SkeletonTQSMap;

// Each node's transform into the values its map entry names; an entry of −1 writes nothing.
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map, ValueArray& values);
// Each node (from 1 when skipping node 0) whose filter entry is −1, every node without a filter:
// each component from the value its map entry names, or from the default pose where that is −1.
void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
    const SkeletonTQSMap* map, skeleton::SkeletonPose& pose, const int32_t* nodeFilter, bool skipRoot);

// The same along a chain of the skeleton, from the node below the stop node down to index,
// parents first; map entries and default transforms are those of the avatar node that
// avatarNodes gives for each chain node (nothing for −1).
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map, ValueArray& values,
    const int32_t* avatarNodes, int32_t index, int32_t stopIndex);
void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
    const SkeletonTQSMap* map, skeleton::SkeletonPose& pose, const int32_t* avatarNodes, int32_t index, int32_t stopIndex);

// Makes the values of the binding avatar's root motion bone relative to the motion transform:
// the bone keeps its place in the clip's space under a root moved to the motion. The chain
// poses are the workspace's root motion chain poses (local, global); node 0 of the local one
// stays the identity between calls. A chain of one node changes nothing.
void AdjustPoseForMotion(const ControllerBindingConstant* binding, const math::xform& motionX, ValueArray& values, skeleton::SkeletonPose& chainPose,
    skeleton::SkeletonPose& chainGlobalPose);
// AdjustPoseForMotion of the clip's start values by the motion's start, its stop values by its
// stop and the values by the motion, with the workspace's records.
void ComputeRootMotion(const ControllerBindingConstant* binding, const MotionOutput& motion, ValueArray& values, AvatarWorkspace* workspace);
}
}
