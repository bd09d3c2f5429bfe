// math::Limit and math::Axes: the frame, limits, axis signs and bone length of a joint that has
// muscles, and the mapping between the joint's local rotation and its three degrees of freedom,
// normalised so that −1 and +1 are the joint's limits and 0 its rest orientation.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/math/float4.h"

namespace math
{
// Per-lane angle limits in radians. The new values, a minimum above the maximum, mean no limits:
// both projections then pass values through.
struct alignas(16) Limit
{
    float4 m_Min;
    float4 m_Max;

    Limit() : m_Min(1.0f, 1.0f, 1.0f, 1.0f), m_Max(-1.0f, -1.0f, -1.0f, -1.0f) {}

    DECLARE_SERIALIZE(Limit)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Min);
        TRANSFER(m_Max);
    }
};

// How the three per-axis values of a rotation combine (m_Type).
enum AxesType : uint32_t
{
    // The twist about X first, then the swing about Y and Z; every human and hand joint.
    kAxesTwistSwing = 1,
    kAxesSwingTwist = 2,
    // Euler angles in radians turning about X, then Y, then Z, with no limits or signs applied.
    kAxesEuler = 3
};

struct alignas(16) Axes
{
    // The rest orientation of the DoF frame relative to the parent's frame.
    float4 m_PreQ;
    // The DoF frame relative to the node's own frame; its X axis is the bone axis.
    float4 m_PostQ;
    // Only the sign bits are read: a lane whose sign bit is set flips that DoF.
    float4 m_Sgn;
    Limit m_Limit;
    float m_Length;
    uint32_t m_Type;

    Axes() : m_PreQ(0.0f, 0.0f, 0.0f, 1.0f), m_PostQ(0.0f, 0.0f, 0.0f, 1.0f), m_Sgn(1.0f, 1.0f, 1.0f, 1.0f), m_Length(1.0f), m_Type(kAxesEuler) {}

    DECLARE_SERIALIZE(Axes)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PreQ);
        TRANSFER(m_PostQ);
        TRANSFER(m_Sgn);
        TRANSFER(m_Limit);
        TRANSFER(m_Length);
        TRANSFER(m_Type);
    }
};

static_assert(sizeof(Limit) == 32 && alignof(Limit) == 16, "Limit is a stored record of 32 bytes");
static_assert(sizeof(Axes) == 96 && alignof(Axes) == 16, "Axes is a stored record of 96 bytes");

// Per lane, a normalised value v to an angle: −1 maps to m_Min and +1 to m_Max; a limit of the
// wrong sign passes v through, a limit of 0 gives 0.
float4 LimitUnproject(const Limit& limit, const float4& v);
// The inverse, an angle to a normalised value.
float4 LimitProject(const Limit& limit, const float4& angle);

// The node's local rotation that the DoF vector (x, y, z; w ignored) gives:
// normalise(m_PreQ ⊗ R ⊗ conjugate(m_PostQ)), R built by the axes' type.
float4 AxesDoFToRotation(const Axes& axes, const float4& dof);
// The DoF vector (w = 0) of a local rotation, the inverse of AxesDoFToRotation within the limits.
float4 AxesRotationToDoF(const Axes& axes, const float4& q);
}
