// Conversions of skeleton poses between local space (each node relative to its parent) and
// global space (relative to the skeleton's root space), whole or along one chain, with or
// without translations and scales, and the dirty flags of a chain. Every conversion may run in
// place, and none checks its records: the loaders validate skeletons and poses from data.
#pragma once

#include <cstdint>

namespace kinetra
{
namespace skeleton
{
struct Skeleton;
struct SkeletonPose;

// global[0] = local[0], then each node on its parent's global transform, in increasing order.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
// The chain from the stop node down to the node index, the stop node's own global built on its
// parent's existing one; with index equal to stop only that node, and with a stop node that is
// not an ancestor the whole chain up from the root.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stopIndex);
// Each node relative to its parent, in decreasing order, the root last.
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);
// The nodes from index up to and including the stop node (or the root).
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stopIndex);

// The same walks on rotations only; translations and scales of the output are left alone.
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stopIndex);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stopIndex);

// ORs mask into the flags (one word per node, owned by the caller) of the node index and its
// ancestors up to and including the stop node, or the root when the stop node is no ancestor.
void SkeletonPoseSetDirty(const Skeleton* skeleton, uint32_t* flags, int32_t index, int32_t stopIndex, uint32_t mask);
}
}
