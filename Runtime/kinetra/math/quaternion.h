// Quaternions of the animation runtime: a math::float4 with the vector part in x, y, z and the
// scalar part in w. Rotations are unit quaternions; products are Hamilton products.
#pragma once

#include <cmath>

#include "Runtime/kinetra/math/float4.h"

namespace math
{
inline float4 quatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }

inline float4 quatConj(const float4& q) { return float4(_mm_xor_ps(q.v, _mm_castsi128_ps(_mm_setr_epi32((int)0x80000000u, (int)0x80000000u, (int)0x80000000u, 0)))); }

// a ⊗ b: vector part a.w·b.xyz + b.w·a.xyz + a.xyz × b.xyz, scalar part a.w·b.w − a.xyz · b.xyz,
// gathered lane-wise as a.w·b + a.x·(b.w, −b.z, b.y, −b.x) + a.y·(b.z, b.w, −b.x, −b.y)
// + a.z·(−b.y, b.x, b.w, −b.z).
inline float4 quatMul(const float4& a, const float4& b)
{
    using detail::Swizzle;
    const __m128 flipYW = _mm_castsi128_ps(_mm_setr_epi32(0, (int)0x80000000u, 0, (int)0x80000000u));
    const __m128 flipZW = _mm_castsi128_ps(_mm_setr_epi32(0, 0, (int)0x80000000u, (int)0x80000000u));
    const __m128 flipXW = _mm_castsi128_ps(_mm_setr_epi32((int)0x80000000u, 0, 0, (int)0x80000000u));
    __m128 result = _mm_mul_ps(Swizzle<3, 3, 3, 3>(a.v), b.v);
    result = _mm_add_ps(result, _mm_mul_ps(Swizzle<0, 0, 0, 0>(a.v), _mm_xor_ps(Swizzle<3, 2, 1, 0>(b.v), flipYW)));
    result = _mm_add_ps(result, _mm_mul_ps(Swizzle<1, 1, 1, 1>(a.v), _mm_xor_ps(Swizzle<2, 3, 0, 1>(b.v), flipZW)));
    result = _mm_add_ps(result, _mm_mul_ps(Swizzle<2, 2, 2, 2>(a.v), _mm_xor_ps(Swizzle<1, 0, 3, 2>(b.v), flipXW)));
    return float4(result);
}

// v rotated by the unit quaternion q: v + 2·q.w·(q.xyz × v) + 2·q.xyz × (q.xyz × v); the w lane
// of v passes through.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    // With t = 2·(q.xyz × v) this is v + q.w·t + q.xyz × t, the same values in fewer steps.
    const float4 t = float4(_mm_set1_ps(2.0f)) * cross(q, v);
    const float1 qw(detail::Swizzle<3, 3, 3, 3>(q.v));
    return v + qw * t + cross(q, t);
}

// q scaled to unit length; a quaternion too short to normalise becomes the identity rather
// than NaN, which would spread through every pose it is blended into.
inline float4 quatNormalize(const float4& q)
{
    const float1 squaredLength = dot(q, q);
    return cond(isNormalizable(squaredLength), q * rsqrt(squaredLength), quatIdentity());
}

// The rotation q scaled towards the identity by the weight w: normalise(q.xyz·w, q.w).
inline float4 quatWeight(const float4& q, const float1& w)
{
    const __m128 weights = _mm_or_ps(_mm_and_ps(w.v, detail::XYZBits()), _mm_andnot_ps(detail::XYZBits(), _mm_set1_ps(1.0f)));
    return quatNormalize(float4(_mm_mul_ps(q.v, weights)));
}

// from moved towards to by the weight: normalise(from + weight·(s·to − from)), s the sign of their
// dot product (−1 when its sign bit is set), so that q and −q (one rotation) blend alike.
inline float4 quatBlendNear(const float4& from, const float4& to, const float1& weight)
{
    const float4 signedTo = to * sign(dot(from, to));
    return quatNormalize(from + (signedTo - from) * weight);
}

// The X axis of the frame that the unit quaternion q turns to: the first column of its matrix.
inline float4 quatXAxis(const float4& q)
{
    return float4(2.0f * (q.w * q.w + q.x * q.x) - 1.0f, 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y), 0.0f);
}

// The shortest arc that turns the direction of u onto that of v, normalise(u × v, √(|u|²·|v|²) + u·v),
// from the x, y, z parts. Where it has no direction (a zero vector, or u and v opposite) it is
// the identity, so a rotation it turns stays as it was instead of becoming NaN.
inline float4 quatArcRotate(const float4& u, const float4& v)
{
    const float1 lengths = dot3(u, u) * dot3(v, v);
    const float4 arc = cross(u, v) + float4(_mm_andnot_ps(detail::XYZBits(), (sqrt(lengths) + dot3(u, v)).v));
    const float1 squaredLength = dot(arc, arc);
    if (!(squaredLength > lengths * float1(1e-12f)) || !all(isNormalizable(squaredLength)))
        return quatIdentity();
    return arc * rsqrt(squaredLength);
}

// The rotation of the matrix whose columns are the frame axes x, y and z, normalised, from the
// branch whose divisor is largest, so that no branch divides by a small number. The branch also
// fixes the sign of the result, which blends of the rotations it measures depend on.
inline float4 quatFromFrame(const float4& x, const float4& y, const float4& z)
{
    float4 q;
    if (x.x >= 0.0f)
    {
        if (y.y + z.z >= 0.0f)
            q = float4(y.z - z.y, z.x - x.z, x.y - y.x, 1.0f + x.x + y.y + z.z);
        else
            q = float4(1.0f + x.x - y.y - z.z, x.y + y.x, z.x + x.z, y.z - z.y);
    }
    else
    {
        if (y.y - z.z >= 0.0f)
            q = float4(x.y + y.x, 1.0f - x.x + y.y - z.z, y.z + z.y, z.x - x.z);
        else
            q = float4(z.x + x.z, y.z + z.y, 1.0f - x.x - y.y + z.z, x.y - y.x);
    }
    return quatNormalize(q);
}

// The rotation about the vertical axis that is left of q once its tilt is taken away: the
// shortest arc (v × up, |v| + v · up) that brings q's rotated up axis v back up, turned onto q,
// with its x and z lanes dropped; normalise(0, q.y, 0, q.w) for a unit quaternion, found without
// trigonometry. Only the y and w lanes of the product are formed. A q that turns the up axis
// straight down has no such arc and gives the identity.
inline float4 quatYaw(const float4& q)
{
    // v is the second column of q's matrix, scaled by |q|² as the rest of the construction is.
    const float vx = 2.0f * (q.x * q.y - q.w * q.z);
    const float vy = q.w * q.w - q.x * q.x + q.y * q.y - q.z * q.z;
    const float vz = 2.0f * (q.y * q.z + q.w * q.x);
    const float arcW = (float)sqrt(float1(vx * vx + vy * vy + vz * vz)) + vy;
    // The arc is (−vz, 0, vx, arcW).
    const float y = arcW * q.y + vx * q.x + vz * q.z;
    const float w = arcW * q.w + vz * q.x - vx * q.z;
    return quatNormalize(float4(0.0f, y, 0.0f, w));
}

// (q.x, q.y, q.z) / q.w with q.w taken as 1e-6 when it is 0; w is 0. 2·atan of each lane gives
// the three angles of the rotation.
inline float4 qtan(const float4& q)
{
    __m128 scalar = detail::Swizzle<3, 3, 3, 3>(q.v);
    const __m128 isZero = _mm_cmpeq_ps(scalar, _mm_setzero_ps());
    scalar = _mm_or_ps(_mm_and_ps(isZero, _mm_set1_ps(1e-6f)), _mm_andnot_ps(isZero, scalar));
    return float4(_mm_and_ps(_mm_div_ps(q.v, scalar), detail::XYZBits()));
}

// The three angles of q: 2·atan of each lane of qtan(q); w is 0.
inline float4 quatAngles(const float4& q)
{
    const float4 t = qtan(q);
    return float4(2.0f * std::atan(t.x), 2.0f * std::atan(t.y), 2.0f * std::atan(t.z), 0.0f);
}

// Weighted blend of rotations, one input at a time: the sum gains w·q, or −w·q when its dot
// product with q is negative, so that q and −q (one rotation) add up instead of cancelling.
// Start from (0, 0, 0, 0).
inline float4 quatBlendAdd(const float4& sum, const float4& q, const float1& w)
{
    return sum + flipWhereNegative(w, dot(sum, q)) * q;
}

// The end of a blend: the weight that the inputs miss, 1 minus their sum clamped to 0 … 1, goes
// to the identity (the w lane), and the sum is normalised.
inline float4 quatBlendEnd(const float4& sum, const float1& weightSum)
{
    const float1 missing = float1(1.0f) - clamp(weightSum, float1(0.0f), float1(1.0f));
    const __m128 identityPart = _mm_andnot_ps(detail::XYZBits(), missing.v);
    return quatNormalize(float4(_mm_add_ps(sum.v, identityPart)));
}
}
