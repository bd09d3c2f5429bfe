// math::xform: a transform as translation t, rotation q and scale s, three float4 in that order
// (48 bytes), with the compositions that skeleton poses, goals and root motion are built from.
// The w lanes of t and s carry no meaning and pass through lane-wise.
#pragma once

#include "Runtime/kinetra/math/float4.h"
#include "Runtime/kinetra/math/quaternion.h"

namespace math
{
// The scale of a transform that does not scale.
inline float4 unitScale() { return float4(_mm_set1_ps(1.0f)); }

struct alignas(16) xform
{
    float4 t;
    float4 q;
    float4 s;

    // The identity: t (0, 0, 0, 0), q (0, 0, 0, 1), s (1, 1, 1, 1).
    xform() : t(), q(quatIdentity()), s(unitScale()) {}
    xform(const float4& translation, const float4& rotation, const float4& scale) : t(translation), q(rotation), s(scale) {}

    DECLARE_SERIALIZE(xform)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(t);
        TRANSFER(q);
        TRANSFER(s);
    }
};

// The point p of x's space in x's parent space: x.t + rotate(x.q, x.s ⊙ p).
inline float4 xformMulVec(const xform& x, const float4& p) { return x.t + quatMulVec(x.q, x.s * p); }

// The point p of x's parent space in x's space: rotate(conj(x.q), p − x.t) ⊘ x.s.
inline float4 xformInvMulVec(const xform& x, const float4& p) { return quatMulVec(quatConj(x.q), p - x.t) / x.s; }

// b, expressed in a's space, brought into a's parent space.
inline xform mul(const xform& a, const xform& b)
{
    return xform(xformMulVec(a, b.t), quatNormalize(quatMul(a.q, b.q)), a.s * b.s);
}

// b, expressed in a's parent space, brought into a's space: mul(a, invMul(a, b)) gives b back.
inline xform invMul(const xform& a, const xform& b)
{
    const float4 inverseRotation = quatConj(a.q);
    return xform(quatMulVec(inverseRotation, b.t - a.t) / a.s, quatNormalize(quatMul(inverseRotation, b.q)), b.s / a.s);
}

// x scaled towards the identity by the weight w: (x.t·w, quatWeight(x.q, w), spow(x.s, w)).
inline xform xformWeight(const xform& x, const float1& w)
{
    return xform(x.t * w, quatWeight(x.q, w), spow(x.s, w));
}

// x moved towards y by a weight w between 0 and 1: translations and rotations interpolated, y's
// rotation taken on x's side of the sphere (a dot product of −0 counts as the far side), scale
// magnitudes as |x.s|^(1−w)·|y.s|^w with y's signs above a weight of 0.5 and x's otherwise.
inline xform xformBlend(const xform& x, const xform& y, const float1& w)
{
    const float4 t = x.t + (y.t - x.t) * w;
    const float4 near = sign(dot(x.q, y.q)) * y.q;
    const float4 q = quatNormalize(x.q + (near - x.q) * w);
    const float4 magnitude = spow(abs(x.s), float1(1.0f) - w) * spow(abs(y.s), w);
    return xform(t, q, copySign(magnitude, w > float1(0.5f) ? y.s : x.s));
}
}

DECLARE_BLOB_PLAIN_DATA(math::xform)
