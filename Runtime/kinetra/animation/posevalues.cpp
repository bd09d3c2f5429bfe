// Skeleton poses to animated values and back, and the root motion bone made relative to the motion.
#include "Runtime/kinetra/animation/posevalues.h"

#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

namespace kinetra
{
namespace animation
{
namespace
{
// The three indices count within separate arrays, one for each kind of value. An entry of { 1, -1,
// 0 } writes the translation to position 1 and the scale to scale 0, and drops the rotation.
void NodeToValues(const math::xform& x, const SkeletonTQSMap& entry, ValueArray& values)
{
    if (entry.m_TIndex != -1)
        values.m_PositionValues[entry.m_TIndex] = x.t;
    if (entry.m_QIndex != -1)
        values.m_QuaternionValues[entry.m_QIndex] = x.q;
    if (entry.m_SIndex != -1)
        values.m_ScaleValues[entry.m_SIndex] = x.s;
}

// Each component is chosen by itself, so a node can take its rotation from the values and its
// translation from the default. All three are assigned: nothing x held before survives.
void ValuesToNode(const ValueArray& values, const SkeletonTQSMap& entry, const math::xform& defaultX, math::xform& x)
{
    x.t = entry.m_TIndex != -1 ? values.m_PositionValues[entry.m_TIndex] : defaultX.t;
    x.q = entry.m_QIndex != -1 ? values.m_QuaternionValues[entry.m_QIndex] : defaultX.q;
    x.s = entry.m_SIndex != -1 ? values.m_ScaleValues[entry.m_SIndex] : defaultX.s;
}

// Calls visit for the nodes from the one below the stop node down to index, parents first.
// Chains are short: each node is found by walking up from index again.
template<class Visit>
void ForEachChainNode(const skeleton::Skeleton& skeleton, int32_t index, int32_t stopIndex, Visit visit)
{
    int32_t depth = 0;
    // Counts index and its ancestors short of the stop node. With parents 2 to 1 to 0, index 2 and
    // stop 0, the depth is 2, and the loop below visits 1, then 2. If index is the stop node,
    // nothing is visited; if the stop node is not an ancestor, the walk ends after the root, which
    // is then visited too.
    for (int32_t node = index; node != stopIndex && node != -1; node = skeleton.m_Node[node].m_ParentId)
        ++depth;
    for (int32_t level = depth - 1; level >= 0; --level)
    {
        int32_t node = index;
        for (int32_t up = 0; up < level; ++up)
            node = skeleton.m_Node[node].m_ParentId;
        visit(node);
    }
}
}

void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map, ValueArray& values)
{
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        NodeToValues(pose.m_X[i], map[i], values);
}

void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
    const SkeletonTQSMap* map, skeleton::SkeletonPose& pose, const int32_t* nodeFilter, bool skipRoot)
{
    for (uint32_t i = skipRoot ? 1 : 0; i < skeleton.m_Count; ++i)
        if (nodeFilter == nullptr || nodeFilter[i] == -1)
            ValuesToNode(values, map[i], defaultPose.m_X[i], pose.m_X[i]);
}

void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map, ValueArray& values,
    const int32_t* avatarNodes, int32_t index, int32_t stopIndex)
{
    ForEachChainNode(skeleton, index, stopIndex, [&](int32_t node) {
        const int32_t avatarNode = avatarNodes[node];
        if (avatarNode != -1)
            NodeToValues(pose.m_X[node], map[avatarNode], values);
    });
}

void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaultPose, const ValueArray& values,
    const SkeletonTQSMap* map, skeleton::SkeletonPose& pose, const int32_t* avatarNodes, int32_t index, int32_t stopIndex)
{
    ForEachChainNode(skeleton, index, stopIndex, [&](int32_t node) {
        const int32_t avatarNode = avatarNodes[node];
        // Two numberings meet here: the map and the default pose go by avatar node, the output
        // pose by chain node. If chain node 1 stands for avatar node 2, its default is
        // defaultPose.m_X[2] but the result goes to pose.m_X[1].
        if (avatarNode != -1)
            ValuesToNode(values, map[avatarNode], defaultPose.m_X[avatarNode], pose.m_X[node]);
    });
}

// Takes the bone's global transform with the root at the identity, moves the root, and solves for
// the local transform that gives the same global again. With a motion of 1 along x and no turn, a
// bone at x = 3 right below the root gets 2, as 1 + 2 = 3.
void AdjustPoseForMotion(const ControllerBindingConstant* binding, const math::xform& motionX, ValueArray& values, skeleton::SkeletonPose& chainPose,
    skeleton::SkeletonPose& chainGlobalPose)
{
    const AvatarConstant& avatar = *binding->m_Avatar;
    const skeleton::Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    // The bone is the last node of the chain. The signed cast makes an empty chain give -1, which
    // the test below also turns away.
    const int32_t bone = (int32_t)chain->m_Count - 1;
    // The bone is the chain's root: nothing lies between it and the motion.
    if (bone < 1)
        return;
    const int32_t* avatarNodes = avatar.m_RootMotionSkeletonIndexArray.Get();
    // Fills the nodes from 1 to the bone only. Node 0 is not written, so it must already hold the
    // identity when the method is called.
    SkeletonPoseFromValue(*chain, *avatar.m_AvatarSkeletonPose, values, binding->m_SkeletonTQSMap, chainPose, avatarNodes, bone, 0);
    skeleton::SkeletonPoseComputeGlobal(chain, &chainPose, &chainGlobalPose);
    chainPose.m_X[0] = motionX;
    // Stops at the bone's parent on purpose: the bone's own global must stay as computed before
    // the move. Were it recomputed as well, the local derived from it would come out unchanged.
    if (avatar.m_RootMotionBoneIndex > 0)
        skeleton::SkeletonPoseComputeGlobal(chain, &chainPose, &chainGlobalPose, bone - 1, 0);
    // The bone keeps its place in the clip's space under the moved root.
    skeleton::SkeletonPoseComputeLocal(chain, &chainGlobalPose, &chainPose, bone, bone);
    // Puts back the identity that the next call counts on; a motion left here would enter that
    // call's first global pose.
    chainPose.m_X[0] = math::xform();
    // Nodes between the root and the bone get their own locals back, as only the bone's was
    // recomputed. Components of the bone without a value index are dropped here.
    ValueFromSkeletonPose(*chain, chainPose, binding->m_SkeletonTQSMap, values, avatarNodes, bone, 0);
}

// The three calls can share one pair of poses because each refills the chain and resets node 0.
// The values are changed in place, so a second run on the same values would take the motion out
// twice.
void ComputeRootMotion(const ControllerBindingConstant* binding, const MotionOutput& motion, ValueArray& values, AvatarWorkspace* workspace)
{
    ControllerWorkspace* controllerWorkspace = workspace->m_ControllerWorkspace;
    skeleton::SkeletonPose& chainPose = *workspace->m_RootMotionSkeletonPoseWsA;
    skeleton::SkeletonPose& chainGlobalPose = *workspace->m_RootMotionSkeletonPoseWsB;
    AdjustPoseForMotion(binding, motion.m_MotionStartX, *controllerWorkspace->m_ClipStartValues, chainPose, chainGlobalPose);
    AdjustPoseForMotion(binding, motion.m_MotionStopX, *controllerWorkspace->m_ClipStopValues, chainPose, chainGlobalPose);
    AdjustPoseForMotion(binding, motion.m_MotionX, values, chainPose, chainGlobalPose);
}
}
}
