// Axes set-up, DoF conversions, bone alignment and end points of skeleton nodes.
#include "Runtime/kinetra/skeleton/skeletonaxes.h"

#include <cmath>

#include "Runtime/kinetra/math/axes.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/math/xform.h"
#include "Runtime/kinetra/skeleton/skeleton.h"

namespace kinetra
{
namespace skeleton
{
using math::float1;
using math::float4;

namespace
{
// Derives a node's axes record from a table row and a global pose, then uses it to turn local
// rotations into DoF values and back, to align bones and to place their ends. SetupAxes writes
// m_PreQ, m_PostQ and m_Length; the other functions only read the record, so set-up has to come
// first. A node without a record is no error: each function has its own fallback for it.
const float kDegreesToRadians = 0.0174532924f;

// 0 would also end in the default, −Z, so SetupAxes tests for 0 before it calls this.
float4 ForcedAxis(int32_t forceAxis)
{
    switch (forceAxis)
    {
        case 1: return float4(1.0f, 0.0f, 0.0f, 0.0f);
        case 2: return float4(0.0f, 1.0f, 0.0f, 0.0f);
        case 3: return float4(0.0f, 0.0f, 1.0f, 0.0f);
        case -1: return float4(-1.0f, 0.0f, 0.0f, 0.0f);
        case -2: return float4(0.0f, -1.0f, 0.0f, 0.0f);
        default: return float4(0.0f, 0.0f, -1.0f, 0.0f);
    }
}

float4 Vector3(const float (&v)[4], float w) { return float4(v[0], v[1], v[2], w); }
}

const math::Axes* SkeletonNodeAxes(const Skeleton* skeleton, int32_t index)
{
    const int32_t axesId = skeleton->m_Node[index].m_AxesId;
    return axesId != -1 ? &skeleton->m_AxesArray[axesId] : nullptr;
}

void SetupAxes(Skeleton* skeleton, const SkeletonPose* global, const SetupAxesInfo& info, int32_t index, int32_t childIndex, bool isLeft,
    float lengthFactor)
{
    const int32_t axesId = skeleton->m_Node[index].m_AxesId;
    if (axesId == -1)
        return;
    math::Axes& axes = skeleton->m_AxesArray[axesId];
    const math::xform* x = global->m_X.Get();

    axes.m_Limit.m_Min = Vector3(info.m_Min, 0.0f) * float1(kDegreesToRadians);
    axes.m_Limit.m_Max = Vector3(info.m_Max, 0.0f) * float1(kDegreesToRadians);
    axes.m_Sgn = Vector3(info.m_Sgn, 1.0f);
    float4 preRotation(info.m_PreQ[0], info.m_PreQ[1], info.m_PreQ[2], info.m_PreQ[3]);
    if (!isLeft)
    {
        // The right side is the left one mirrored.
        axes.m_Sgn *= float4(-1.0f, 1.0f, -1.0f, -1.0f);
        // For a unit quaternion a negated w is the inverse rotation: the right side turns by the
        // same angle the other way about the same axis.
        preRotation.w = -preRotation.w;
    }
    axes.m_Type = (uint32_t)info.m_Type;

    const float4 mainAxis = Vector3(info.m_MainAxis, 0.0f);
    float4 axisX(1.0f, 0.0f, 0.0f, 0.0f), axisY(0.0f, 0.0f, 1.0f, 0.0f), axisZ(0.0f, 1.0f, 0.0f, 0.0f);
    float length = 1.0f;
    if (childIndex != -1)
    {
        float4 toChild = x[childIndex].t - x[index].t;
        toChild.w = 0.0f;
        length = (float)math::length3(toChild);
        // A negative factor flips only the axis; its sign is dropped from the length below. A
        // child 2 away with factor −0.75 gives an axis away from the child and a length of 1.5.
        axisX = math::normalize(toChild * float1(lengthFactor));
        // The main axis must not be parallel to the bone axis, or the cross product is zero and
        // gives no roll.
        axisY = math::normalize(math::cross(mainAxis, axisX));
        axisZ = math::cross(axisX, axisY);
    }
    // Comes after the child step so that a forced axis replaces the direction but keeps the
    // measured length.
    if (info.m_ForceAxis != 0)
    {
        axisX = ForcedAxis(info.m_ForceAxis);
        axisY = math::normalize(math::cross(mainAxis, axisX));
        axisZ = math::cross(axisX, axisY);
    }
    axes.m_Length = length * std::fabs(lengthFactor);

    const float4 frame = math::quatFromFrame(axisX, axisY, axisZ);
    // Makes q ⊗ m_PostQ equal the frame, whose X axis is the bone axis.
    axes.m_PostQ = math::quatNormalize(math::quatMul(math::quatConj(x[index].q), frame));
    const int32_t parent = skeleton->m_Node[index].m_ParentId;
    const float4 parentRotation = parent != -1 ? x[parent].q : math::quatIdentity();
    // The frame ends both m_PreQ and m_PostQ, so it cancels in m_PreQ ⊗ conjugate(m_PostQ), and
    // DoF 0 leaves conjugate(parent) ⊗ pre-rotation ⊗ q.
    axes.m_PreQ = math::quatNormalize(math::quatMul(math::quatMul(math::quatConj(parentRotation), preRotation), frame));
}

float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* local, int32_t index)
{
    const float4& q = local->m_X[index].q;
    const math::Axes* axes = SkeletonNodeAxes(skeleton, index);
    return axes != nullptr ? math::AxesRotationToDoF(*axes, q) : math::qtan(q);
}

void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* local, const float4& dof, int32_t index)
{
    const math::Axes* axes = SkeletonNodeAxes(skeleton, index);
    local->m_X[index].q = axes != nullptr ? math::AxesDoFToRotation(*axes, dof) : math::quatNormalize(float4(dof.x, dof.y, dof.z, 1.0f));
}

void SkeletonAlign(const Skeleton* skeleton, const float4& referenceQ, float4& q, int32_t index)
{
    const math::Axes* axes = SkeletonNodeAxes(skeleton, index);
    if (axes == nullptr)
        return;
    const float4 boneAxis = math::quatXAxis(math::quatNormalize(math::quatMul(q, axes->m_PostQ)));
    const float4 referenceAxis = math::quatXAxis(math::quatNormalize(math::quatMul(referenceQ, axes->m_PostQ)));
    // The arc goes on the left because both axes are given in the space that q rotates into.
    q = math::quatNormalize(math::quatMul(math::quatArcRotate(boneAxis, referenceAxis), q));
}

void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* referencePose, SkeletonPose* pose, int32_t index)
{
    SkeletonAlign(skeleton, referencePose->m_X[index].q, pose->m_X[index].q, index);
}

float4 SkeletonNodeEndPoint(const Skeleton* skeleton, int32_t index, const SkeletonPose* pose)
{
    const math::xform& x = pose->m_X[index];
    const math::Axes* axes = SkeletonNodeAxes(skeleton, index);
    if (axes == nullptr)
        return x.t;
    // m_PostQ gives the bone axis in the node's own space; the node's transform then carries it
    // into the pose's space.
    return math::xformMulVec(x, math::quatXAxis(axes->m_PostQ) * float1(axes->m_Length));
}

float SkeletonNodeLength(const Skeleton* skeleton, int32_t index)
{
    const math::Axes* axes = SkeletonNodeAxes(skeleton, index);
    return axes != nullptr ? axes->m_Length : 0.0f;
}
}
}
