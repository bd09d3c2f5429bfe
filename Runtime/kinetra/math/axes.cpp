// Limit projections and the rotation types of an axes record, both ways. The DoF frame of a node
// is m_PreQ in its parent and m_PostQ in the node, so a node's rotation q is R in that frame when
// q = m_PreQ ⊗ R ⊗ conjugate(m_PostQ).
#include "Runtime/kinetra/math/axes.h"

#include <cmath>

#include "Runtime/kinetra/math/quaternion.h"

namespace math
{
namespace
{
// Where t = x·z − y·w of a rotation reaches this, its Y angle is ±90° and X and Z turn about one
// axis: the whole turn goes to X.
const float kEulerSingularity = 0.499998987f;
const float kEulerHalfPi = 1.5707964f;

// Per lane: whenPositive where limit > 0, whenNegative where limit < 0, 0 where it is 0.
float4 BySignOfLimit(const float4& limit, const float4& whenPositive, const float4& whenNegative)
{
    const float4 zero;
    return cond(limit > zero, whenPositive, cond(limit < zero, whenNegative, zero));
}

// The rotation qz ⊗ qy ⊗ qx of three angles, qx = (sin(x/2), 0, 0, cos(x/2)) and so on.
float4 EulerToQuat(const float4& angles)
{
    const float sx = std::sin(angles.x * 0.5f), cx = std::cos(angles.x * 0.5f);
    const float sy = std::sin(angles.y * 0.5f), cy = std::cos(angles.y * 0.5f);
    const float sz = std::sin(angles.z * 0.5f), cz = std::cos(angles.z * 0.5f);
    return float4(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
}

// The angles of EulerToQuat back from a unit rotation; at the singularity Z is 0.
float4 QuatToEuler(const float4& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float t = x * z - y * w;
    if (t >= kEulerSingularity)
        return float4(std::atan2(x * w - y * z, -x * z - y * w), -kEulerHalfPi, 0.0f, 0.0f);
    if (t <= -kEulerSingularity)
        return float4(std::atan2(x * y - z * w, y * y + w * w - 0.5f), kEulerHalfPi, 0.0f, 0.0f);
    return float4(std::atan2(x * w + y * z, z * z + w * w - 0.5f), -std::asin(2.0f * t), std::atan2(x * y + z * w, x * x + w * w - 0.5f), 0.0f);
}

float4 WithZeroW(const float4& v) { return float4(_mm_and_ps(v.v, detail::XYZBits())); }
}

float4 LimitUnproject(const Limit& limit, const float4& v)
{
    const float4 belowZero = BySignOfLimit(limit.m_Min, v, -v * limit.m_Min);
    const float4 aboveZero = BySignOfLimit(limit.m_Max, v * limit.m_Max, v);
    return cond(v < float4(), belowZero, aboveZero);
}

float4 LimitProject(const Limit& limit, const float4& angle)
{
    // Quotients by a limit of 0 or of the other sign land in lanes that cond discards.
    const float4 belowZero = BySignOfLimit(limit.m_Min, angle, -angle / limit.m_Min);
    const float4 aboveZero = BySignOfLimit(limit.m_Max, angle / limit.m_Max, angle);
    return cond(angle < float4(), belowZero, aboveZero);
}

float4 AxesDoFToRotation(const Axes& axes, const float4& dof)
{
    float4 rotation;
    if (axes.m_Type == kAxesEuler)
        rotation = EulerToQuat(dof);
    else
    {
        const float4 r = halfTan(LimitUnproject(axes.m_Limit, dof)) * sign(axes.m_Sgn);
        if (axes.m_Type == kAxesTwistSwing)
            rotation = float4(r.x, r.y + r.x * r.z, r.z - r.x * r.y, 1.0f);
        else if (axes.m_Type == kAxesSwingTwist)
            rotation = float4(r.x, r.y - r.x * r.z, r.z + r.x * r.y, 1.0f);
        else
            rotation = float4(r.x, r.y, r.z, 1.0f);
        rotation = quatNormalize(rotation);
    }
    return quatNormalize(quatMul(quatMul(axes.m_PreQ, rotation), quatConj(axes.m_PostQ)));
}

float4 AxesRotationToDoF(const Axes& axes, const float4& q)
{
    const float4 rotation = quatNormalize(quatMul(quatMul(quatConj(axes.m_PreQ), q), axes.m_PostQ));
    // The Euler type projects on the way out but does not unproject on the way in; with the
    // default limits the two agree.
    if (axes.m_Type == kAxesEuler)
        return WithZeroW(LimitProject(axes.m_Limit, QuatToEuler(rotation)));

    const float4 v = qtan(rotation);
    const float a = v.x, b = v.y, c = v.z;
    float4 tangents;
    if (axes.m_Type == kAxesTwistSwing)
        tangents = float4(a, (b - a * c) / (1.0f + a * a), (c + a * b) / (1.0f + a * a), 0.0f);
    else if (axes.m_Type == kAxesSwingTwist)
        tangents = float4(a, (b + a * c) / (1.0f + a * a), (c - a * b) / (1.0f + a * a), 0.0f);
    else
        tangents = v;
    tangents *= sign(axes.m_Sgn);
    const float4 angles(2.0f * std::atan(tangents.x), 2.0f * std::atan(tangents.y), 2.0f * std::atan(tangents.z), 0.0f);
    return WithZeroW(LimitProject(axes.m_Limit, angles));
}
}
