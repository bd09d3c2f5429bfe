// The axes of a skeleton's nodes in use: their set-up from a table record on a global pose, the
// mapping between a node's local rotation and its degrees of freedom, the alignment of a
// rotation's bone axis to a reference, and the end point of a bone.
#pragma once

#include <cstdint>

#include "Runtime/kinetra/math/float4.h"

namespace math
{
struct Axes;
}

namespace kinetra
{
namespace skeleton
{
struct Skeleton;
struct SkeletonPose;

// A constant table row from which an axes record is set up (the human and hand tables). The
// fourth float of each vector but m_PreQ is not read.
struct SetupAxesInfo
{
    // Rest rotation offset (x, y, z, w) for the left side, not normalised.
    float m_PreQ[4];
    // Reference axis that fixes the roll of the DoF frame.
    float m_MainAxis[4];
    // Limits in degrees.
    float m_Min[4];
    float m_Max[4];
    // Axis signs (±1) for the left side.
    float m_Sgn[4];
    // A math::AxesType.
    int32_t m_Type;
    // 0: the bone axis points to the child; 1 +X, 2 +Y, 3 +Z, −1 −X, −2 −Y, any other value −Z.
    int32_t m_ForceAxis;
};

static_assert(sizeof(SetupAxesInfo) == 88, "SetupAxesInfo is a table record of 88 bytes");

// The axes record of the node, null for a node without one.
const math::Axes* SkeletonNodeAxes(const Skeleton* skeleton, int32_t index);

// Fills the axes record of node index from the table row on a global pose: the bone axis points
// to the child (or away from it for a negative length factor), the length is the distance to the
// child times |lengthFactor|, and a DoF vector of 0 gives the set-up pose turned by the row's
// pre-rotation. A right side (isLeft false) mirrors the signs and the pre-rotation. Nothing for a
// node without axes record; with child −1 the frame is the node's own and the length 1.
void SetupAxes(Skeleton* skeleton, const SkeletonPose* global, const SetupAxesInfo& info, int32_t index, int32_t childIndex, bool isLeft,
    float lengthFactor);

// The DoF values (x, y, z; w = 0) of the node's local rotation.
math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* local, int32_t index);
// Sets the node's local rotation from DoF values; translation and scale are left alone. A node
// without axes record takes normalise(x, y, z, 1).
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* local, const math::float4& dof, int32_t index);

// Turns q so that its bone axis (the X axis of q ⊗ m_PostQ) matches that of the reference; the
// twist about the bone is kept. Nothing for a node without axes record.
void SkeletonAlign(const Skeleton* skeleton, const math::float4& referenceQ, math::float4& q, int32_t index);
// The same on the node's rotations: the reference pose's turns the pose's.
void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* referencePose, SkeletonPose* pose, int32_t index);

// The end of the node's bone in the pose's space: m_Length along the bone axis. A node without
// axes record has no bone and ends where it starts.
math::float4 SkeletonNodeEndPoint(const Skeleton* skeleton, int32_t index, const SkeletonPose* pose);
// The bone length of a node, 0 for a node without axes record.
float SkeletonNodeLength(const Skeleton* skeleton, int32_t index);
}
}
