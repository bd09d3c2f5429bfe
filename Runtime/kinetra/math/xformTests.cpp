// Quaternion and transform operations on random inputs against Imath in double precision, and
// the algebra that poses rely on: invMul undoes mul, the identity is neutral, blends keep the
// missing weight on the identity and treat q and −q as one rotation.
#include "Runtime/kinetra/math/xform.h"

#include <gtest/gtest.h>

#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <random>

using math::float1;
using math::float4;
using math::xform;

namespace
{
// The Imath constructor takes the scalar part first, while float4 keeps it in w, so the lanes are
// reordered here and not just copied.
Imath::Quatd ToImathQuat(const float4& q) { return Imath::Quatd(q.w, q.x, q.y, q.z); }
Imath::V3d ToImathVec(const float4& v) { return Imath::V3d(v.x, v.y, v.z); }

// Components are compared with their signs, so q and −q count as different although they are the
// same rotation. Callers must fix the sign they expect first.
void ExpectQuatNear(const float4& actual, const Imath::Quatd& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.v.x, tolerance);
    EXPECT_NEAR(actual.y, expected.v.y, tolerance);
    EXPECT_NEAR(actual.z, expected.v.z, tolerance);
    EXPECT_NEAR(actual.w, expected.r, tolerance);
}

void ExpectVecNear(const float4& actual, const Imath::V3d& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A tolerance of 0 demands equal values, though −0 still equals 0. All four lanes are compared, so
// callers must also know what w should be.
void ExpectFloat4Near(const float4& actual, const float4& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

class KinetraXform : public ::testing::Test
{
protected:
    // The seed is fixed and gtest builds a new fixture for each test, so a test draws the same
    // numbers whichever tests ran before it.
    std::mt19937 m_Random { 20114 };

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }
    // C++ leaves the order of these four calls open, so the lane that receives a given draw can
    // differ between compilers. The w lane is random too, which lets tests see whether it passes
    // through.
    float4 RandomVector(float range) { return float4(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)); }
    float4 RandomRotation()
    {
        // Draws with a squared length of 0.01 or less are thrown away, because normalising a
        // vector close to zero would divide by almost nothing. The scalar part may come out
        // negative, so both signs of a rotation get tested.
        for (;;)
        {
            const float4 q = RandomVector(1.0f);
            if ((float)math::dot(q, q) > 0.01f)
                return math::quatNormalize(q);
        }
    }
    // Scales stay at 0.2 or above because invMul divides by them. The w lane is 1 and not 0 for
    // the same reason: the ratio of two scales is then 1 in w, which the four-lane comparisons
    // rely on.
    float4 RandomScale() { return float4(Uniform(0.2f, 3.0f), Uniform(0.2f, 3.0f), Uniform(0.2f, 3.0f), 1.0f); }
    xform RandomXform() { return xform(RandomVector(10.0f), RandomRotation(), RandomScale()); }
};
}

TEST_F(KinetraXform, ProductConjugateAndRotationAgreeWithImath)
{
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        const float4 a = RandomRotation();
        const float4 b = RandomRotation();
        const float4 v = RandomVector(10.0f);
        ExpectQuatNear(math::quatMul(a, b), ToImathQuat(a) * ToImathQuat(b), 1e-6);
        // Conjugation only flips signs and rounds nothing, so the result has to match exactly.
        ExpectQuatNear(math::quatConj(a), ~ToImathQuat(a), 0.0);
        const float4 rotated = math::quatMulVec(a, v);
        ExpectVecNear(rotated, ToImathQuat(a).rotateVector(ToImathVec(v)), 1e-5);
        // The w lane of a rotated vector passes through.
        EXPECT_EQ(rotated.w, v.w);
    }
}

TEST_F(KinetraXform, MulAndInvMulAgreeWithImath)
{
    for (int iteration = 0; iteration < 2000; ++iteration)
    {
        const xform a = RandomXform();
        const xform b = RandomXform();
        const Imath::Quatd aq = ToImathQuat(a.q);
        const Imath::V3d as = ToImathVec(a.s);

        const xform product = math::mul(a, b);
        const Imath::V3d bScaled(as.x * b.t.x, as.y * b.t.y, as.z * b.t.z);
        // The tolerance follows the size of the numbers: a scale of up to 3 on coordinates of up
        // to 10 gives lanes of 30, a rotated length of up to about 52, and the translation adds
        // 10. Neighbouring floats in that range are about 4e-6 apart.
        ExpectVecNear(product.t, ToImathVec(a.t) + aq.rotateVector(bScaled), 2e-5);
        ExpectQuatNear(product.q, (aq * ToImathQuat(b.q)).normalized(), 1e-6);
        ExpectVecNear(product.s, Imath::V3d(as.x * b.s.x, as.y * b.s.y, as.z * b.s.z), 1e-5);

        const xform inverse = math::invMul(a, b);
        const Imath::V3d local = (~aq).rotateVector(ToImathVec(b.t) - ToImathVec(a.t));
        // Dividing by a scale as small as 0.2 enlarges the rounding error of the rotated
        // difference five times, hence a wider tolerance than for the product.
        ExpectVecNear(inverse.t, Imath::V3d(local.x / as.x, local.y / as.y, local.z / as.z), 1e-4);
        ExpectQuatNear(inverse.q, ((~aq) * ToImathQuat(b.q)).normalized(), 1e-6);
        ExpectVecNear(inverse.s, Imath::V3d(b.s.x / as.x, b.s.y / as.y, b.s.z / as.z), 1e-5);

        // mul undoes invMul.
        const xform back = math::mul(a, inverse);
        // The w lanes are compared as well: with a.s.w at 1, the difference b.t.w − a.t.w passes
        // through the inverse and a.t.w is added back.
        ExpectFloat4Near(back.t, b.t, 1e-4f);
        // The absolute value accepts either sign, as q and −q turn a vector alike.
        EXPECT_NEAR(std::fabs((float)math::dot(back.q, b.q)), 1.0f, 1e-6f);
        ExpectVecNear(back.s, ToImathVec(b.s), 1e-5);
    }
}

TEST_F(KinetraXform, IdentityIsNeutral)
{
    const xform identity;
    ExpectFloat4Near(identity.t, float4(0, 0, 0, 0), 0.0f);
    ExpectFloat4Near(identity.q, float4(0, 0, 0, 1), 0.0f);
    ExpectFloat4Near(identity.s, float4(1, 1, 1, 1), 0.0f);
    for (int iteration = 0; iteration < 1000; ++iteration)
    {
        const xform x = RandomXform();
        // conj(q)·q has the squared length of q as its scalar part, which is positive, so the
        // result can be compared with the identity itself without a sign check.
        const xform self = math::invMul(x, x);
        ExpectFloat4Near(self.t, float4(0, 0, 0, 0), 1e-5f);
        ExpectFloat4Near(self.q, math::quatIdentity(), 1e-6f);
        ExpectFloat4Near(self.s, float4(1, 1, 1, 1), 1e-6f);

        // A rotation that is not of unit length comes out normalised.
        xform b = RandomXform();
        b.q = b.q * float1(Uniform(0.5f, 2.0f));
        const xform same = math::mul(identity, b);
        ExpectFloat4Near(same.t, b.t, 1e-5f);
        ExpectFloat4Near(same.q, math::quatNormalize(b.q), 1e-6f);
        // Multiplying by a scale of 1 is exact, so no tolerance is needed.
        ExpectFloat4Near(same.s, b.s, 0.0f);
    }
}

TEST_F(KinetraXform, BlendKeepsTheMissingWeightOnTheIdentity)
{
    for (int iteration = 0; iteration < 1000; ++iteration)
    {
        // Weights summing to 0.25: three quarters of the identity stay in the result.
        const float4 a = RandomRotation();
        const float4 b = RandomRotation();
        float4 sum;
        sum = math::quatBlendAdd(sum, a, 0.125f);
        sum = math::quatBlendAdd(sum, b, 0.125f);
        const float4 blended = math::quatBlendEnd(sum, 0.25f);

        const Imath::Quatd qa = ToImathQuat(a);
        Imath::Quatd qb = ToImathQuat(b);
        // Imath's ^ is the dot product of two quaternions. A negative one means b lies on the far
        // side from a, so it is negated before summing.
        if ((qa ^ qb) < 0)
            qb = -qb;
        Imath::Quatd expected = qa * 0.125 + qb * 0.125;
        // The missing weight, 1 − 0.25, goes on the identity's scalar part. The two rotations can
        // pull that part down by 0.25 at most, so it stays at 0.5 or more and the sum never gets
        // too short to normalise.
        expected.r += 0.75;
        ExpectQuatNear(blended, expected.normalized(), 1e-6);
    }
}

TEST_F(KinetraXform, OppositeQuaternionsBlendToTheirRotation)
{
    for (int iteration = 0; iteration < 1000; ++iteration)
    {
        const float4 q = RandomRotation();
        float4 sum;
        sum = math::quatBlendAdd(sum, q, 0.5f);
        // The sum holds 0.5·q, so −q is on its far side and has to be added as +0.5·q. Added as it
        // stands, it would cancel the sum to zero.
        sum = math::quatBlendAdd(sum, -q, 0.5f);
        ExpectFloat4Near(math::quatBlendEnd(sum, 1.0f), q, 1e-6f);
    }
}

TEST_F(KinetraXform, WeightScalesTowardsTheIdentity)
{
    for (int iteration = 0; iteration < 1000; ++iteration)
    {
        const xform x = RandomXform();
        const float w = Uniform(0.0f, 1.0f);
        const xform weighted = math::xformWeight(x, w);
        ExpectFloat4Near(weighted.t, x.t * float1(w), 1e-6f);
        Imath::Quatd expected = ToImathQuat(x.q);
        // Only the vector part is scaled, so the tangent of the half angle is what shrinks by w.
        // For q = (0.6, 0, 0, 0.8) and w = 0.5 this gives (0.3, 0, 0, 0.8), which normalises to
        // about (0.351, 0, 0, 0.936): the tangent falls from 0.75 to 0.375.
        expected.v *= w;
        ExpectQuatNear(weighted.q, expected.normalized(), 1e-6);
        ExpectVecNear(weighted.s, Imath::V3d(std::pow((double)x.s.x, w), std::pow((double)x.s.y, w), std::pow((double)x.s.z, w)), 1e-5);
    }
    const xform none = math::xformWeight(RandomXform(), 0.0f);
    ExpectFloat4Near(none.t, float4(0, 0, 0, 0), 0.0f);
    ExpectFloat4Near(none.s, float4(1, 1, 1, 1), 0.0f);
}

TEST_F(KinetraXform, QTanGivesTheTangentsOfTheHalfAngles)
{
    for (int iteration = 0; iteration < 1000; ++iteration)
    {
        const float4 q = RandomRotation();
        const float4 tangents = math::qtan(q);
        // The quotient grows without bound as q.w nears 0, so the tolerance has a relative part: a
        // tangent of 1000 may be off by about 1e-3. The absolute part covers tangents near 0.
        EXPECT_NEAR(tangents.x, (double)q.x / q.w, std::fabs((double)q.x / q.w) * 1e-6 + 1e-6);
        EXPECT_NEAR(tangents.z, (double)q.z / q.w, std::fabs((double)q.z / q.w) * 1e-6 + 1e-6);
        EXPECT_EQ(tangents.w, 0.0f);
    }
    // A half turn has no finite tangent; its scalar part counts as 1e-6.
    const float4 halfTurn = math::qtan(float4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(halfTurn.x, 1e6f);
}
