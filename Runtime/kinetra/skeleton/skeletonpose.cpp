// The local and global walks of skeleton poses, written once over the part of a transform they
// convert: the whole transform, or the rotation alone.
#include "Runtime/kinetra/skeleton/skeletonpose.h"

#include "Runtime/kinetra/math/xform.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace kinetra
{
namespace skeleton
{
namespace
{
using math::xform;

// The conversion steps the walks below take as their Part argument. A part supplies the same four
// functions, chosen at compile time; the two for the root copy, as there is no parent to combine
// with.
struct WholeTransform
{
    static void RootToGlobal(const xform& local, xform& global) { global = local; }
    static void ToGlobal(const xform& parentGlobal, const xform& local, xform& global) { global = math::mul(parentGlobal, local); }
    static void RootToLocal(const xform& global, xform& local) { local = global; }
    static void ToLocal(const xform& parentGlobal, const xform& global, xform& local) { local = math::invMul(parentGlobal, global); }
};

// Writes only q, so the target's translation and scale stay as they were. Normalizing each product
// keeps rounding from building up down a chain, and the conjugate serves as the inverse because
// the rotations are of unit length.
struct RotationOnly
{
    static void RootToGlobal(const xform& local, xform& global) { global.q = local.q; }
    static void ToGlobal(const xform& parentGlobal, const xform& local, xform& global)
    {
        global.q = math::quatNormalize(math::quatMul(parentGlobal.q, local.q));
    }
    static void RootToLocal(const xform& global, xform& local) { local.q = global.q; }
    static void ToLocal(const xform& parentGlobal, const xform& global, xform& local)
    {
        local.q = math::quatNormalize(math::quatMul(math::quatConj(parentGlobal.q), global.q));
    }
};

// Parents precede children: each parent's global is final before its children read it, and in
// place each local is read before its global overwrites it.
template<class Part>
void ComputeGlobalWhole(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    // An empty skeleton has no node 0 to read.
    if (skeleton->m_Count == 0)
        return;
    const Node* nodes = skeleton->m_Node.Get();
    const xform* from = local->m_X.Get();
    xform* to = global->m_X.Get();
    Part::RootToGlobal(from[0], to[0]);
    // Node 0 alone is handled as a root; every later node's m_ParentId must be the index of an
    // earlier node.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
        Part::ToGlobal(to[nodes[i].m_ParentId], from[i], to[i]);
}

// Children first, so that in place every parent's global is still there for its children.
template<class Part>
void ComputeLocalWhole(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    // Besides the missing node 0, a count of 0 would make the unsigned m_Count - 1 below wrap
    // round to the largest value.
    if (skeleton->m_Count == 0)
        return;
    const Node* nodes = skeleton->m_Node.Get();
    const xform* from = global->m_X.Get();
    xform* to = local->m_X.Get();
    for (uint32_t i = skeleton->m_Count - 1; i > 0; --i)
        Part::ToLocal(from[nodes[i].m_ParentId], from[i], to[i]);
    Part::RootToLocal(from[0], to[0]);
}

// Top down from the stop node (or the root above index when the stop node is no ancestor) to
// index. Chains are short, so each next node is found by walking up from index again rather
// than kept on a stack.
template<class Part>
void ComputeGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stopIndex)
{
    const Node* nodes = skeleton->m_Node.Get();
    const xform* from = local->m_X.Get();
    xform* to = global->m_X.Get();
    int32_t node = index;
    // With parents { -1, 0, 1, 2 }, index 3 and stop node 1 climb 3, 2, 1, and the loop below then
    // converts 1, 2 and 3. The stop node is converted too, so its parent's global must already be
    // current. A stop index of −1 matches no node and starts at the root.
    while (node != stopIndex && nodes[node].m_ParentId != -1)
        node = nodes[node].m_ParentId;
    for (;;)
    {
        const int32_t parent = nodes[node].m_ParentId;
        if (parent == -1)
            Part::RootToGlobal(from[node], to[node]);
        else
            Part::ToGlobal(to[parent], from[node], to[node]);
        if (node == index)
            return;
        // The climb from index must meet a child of node, because node was itself reached by
        // climbing from index.
        int32_t next = index;
        while (nodes[next].m_ParentId != node)
            next = nodes[next].m_ParentId;
        node = next;
    }
}

// Bottom up from index to the stop node, both included, or to the root when the stop node is not
// met. Each local needs only the node's and its parent's globals, and going upwards leaves the
// parent's global unread-over in place until its child is done.
template<class Part>
void ComputeLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stopIndex)
{
    const Node* nodes = skeleton->m_Node.Get();
    const xform* from = global->m_X.Get();
    xform* to = local->m_X.Get();
    for (int32_t node = index;;)
    {
        const int32_t parent = nodes[node].m_ParentId;
        if (parent == -1)
        {
            Part::RootToLocal(from[node], to[node]);
            return;
        }
        Part::ToLocal(from[parent], from[node], to[node]);
        if (node == stopIndex)
            return;
        node = parent;
    }
}
}

void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    ComputeGlobalWhole<WholeTransform>(skeleton, local, global);
}

// The limb solvers pass the end as index and the middle as stop node, which rebuilds both on top
// of the global the top joint already has.
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stopIndex)
{
    ComputeGlobalChain<WholeTransform>(skeleton, local, global, index, stopIndex);
}

void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    ComputeLocalWhole<WholeTransform>(skeleton, global, local);
}

// Equal index and stop node convert a single joint, as the limb solvers do after turning one in
// the global pose.
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stopIndex)
{
    ComputeLocalChain<WholeTransform>(skeleton, global, local, index, stopIndex);
}

void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
{
    ComputeGlobalWhole<RotationOnly>(skeleton, local, global);
}

// Translations and scales along the chain keep their old global values, so positions are not
// brought up to date with the new rotations.
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t index, int32_t stopIndex)
{
    ComputeGlobalChain<RotationOnly>(skeleton, local, global, index, stopIndex);
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    ComputeLocalWhole<RotationOnly>(skeleton, global, local);
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index, int32_t stopIndex)
{
    ComputeLocalChain<RotationOnly>(skeleton, global, local, index, stopIndex);
}

// Adds the mask to the flags of index and its ancestors up to and including the stop node, or up
// to the root when the stop node is not met. Bits already set stay: mask 2 on a flag of 1 gives 3.
// The flags are indexed by node.
void SkeletonPoseSetDirty(const Skeleton* skeleton, uint32_t* flags, int32_t index, int32_t stopIndex, uint32_t mask)
{
    const Node* nodes = skeleton->m_Node.Get();
    for (int32_t node = index;;)
    {
        flags[node] |= mask;
        if (node == stopIndex || nodes[node].m_ParentId == -1)
            return;
        node = nodes[node].m_ParentId;
    }
}
}
}
