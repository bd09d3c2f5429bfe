// Randomised cross-checks of the rotation and matrix code against Imath. Imath's row-vector
// matrices hold the same sixteen floats in memory as ours, so elements compare index by index.
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <Imath/ImathEuler.h>
#include <Imath/ImathMatrix.h>
#include <Imath/ImathMatrixAlgo.h>
#include <Imath/ImathQuat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
const int kIterations = 2000;

// GoogleTest builds a new fixture for each test, so each one starts the generator from the same
// seed, and its inputs do not depend on which tests ran before.
class MathReference : public ::testing::Test
{
protected:
    std::mt19937 m_Random{ 20261216 };

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }
    // The order in which the three arguments are drawn is left to the compiler, so the same seed
    // may give other vectors on another toolchain.
    Vector3f RandomVector(float range) { return Vector3f(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range)); }
    Quaternionf RandomRotation()
    {
        // Draws of length 0.1 or less are thrown away, since normalising them would magnify
        // rounding errors or divide by zero.
        for (;;)
        {
            const Quaternionf q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
            if (SqrMagnitude(q) > 0.01f)
                return Normalize(q);
        }
    }
};

// Imath takes the real part first, Quaternionf takes it last. The checks below reorder it again
// when they build a Quaternionf from an Imath result.
Imath::Quatf ToImath(const Quaternionf& q) { return Imath::Quatf(q.w, q.x, q.y, q.z); }
Imath::V3f ToImath(const Vector3f& v) { return Imath::V3f(v.x, v.y, v.z); }
Imath::M44f ToImath(const Matrix4x4f& m)
{
    Imath::M44f result;
    std::memcpy(result.getValue(), m.GetPtr(), sizeof(float) * 16);
    return result;
}

// Angles equal up to whole turns.
float AngleDifference(float a, float b)
{
    // The remainder is below a whole turn, and the shorter way round is taken: 0.01 and 6.27
    // differ by 6.26, which counts as about 0.02.
    const float difference = std::fmod(std::fabs(a - b), 2 * kPi);
    return std::min(difference, 2 * kPi - difference);
}
} // namespace

TEST_F(MathReference, QuaternionToMatrixAndBack)
{
    for (int i = 0; i < kIterations; ++i)
    {
        const Quaternionf q = RandomRotation();
        Matrix3x3f ours;
        QuaternionToMatrix(q, ours);
        const Imath::M33f reference = ToImath(q).toMatrix33();
        for (int e = 0; e < 9; ++e)
            ASSERT_NEAR(ours[e], reference.getValue()[e], 2e-6f) << "iteration " << i << " element " << e;

        Quaternionf back;
        MatrixToQuaternion(ours, back);
        // Imath extracts from the same matrix that MatrixToQuaternion was given, so this part
        // compares the extraction alone. extractQuat takes a 4x4 matrix, hence the widening.
        Matrix4x4f ours4(ours);
        const Imath::Quatf extracted = Imath::extractQuat(ToImath(ours4));
        // q and -q are one rotation, and an extraction may return either. Both results are flipped
        // to the side of the original q before their components are compared; ^ is Imath's dot
        // product.
        const float sign = Dot(back, q) < 0 ? -1.0f : 1.0f;
        const float referenceSign = (extracted ^ ToImath(q)) < 0 ? -1.0f : 1.0f;
        ASSERT_NEAR(back.x * sign, extracted.v.x * referenceSign, 1e-5f) << "iteration " << i;
        ASSERT_NEAR(back.y * sign, extracted.v.y * referenceSign, 1e-5f) << "iteration " << i;
        ASSERT_NEAR(back.z * sign, extracted.v.z * referenceSign, 1e-5f) << "iteration " << i;
        ASSERT_NEAR(back.w * sign, extracted.r * referenceSign, 1e-5f) << "iteration " << i;
    }
}

TEST_F(MathReference, RotationOfVectors)
{
    for (int i = 0; i < kIterations; ++i)
    {
        const Quaternionf q = RandomRotation();
        const Vector3f v = RandomVector(100);
        const Vector3f ours = RotateVectorByQuat(q, v);
        const Imath::V3f reference = ToImath(q).rotateVector(ToImath(v));
        // Rounding error grows with the vector, so the tolerance does too: about 0.001 at length
        // 100. The added 1 keeps it from shrinking to zero with the vector.
        const float tolerance = 1e-5f * (Magnitude(v) + 1);
        ASSERT_NEAR(ours.x, reference.x, tolerance) << "iteration " << i;
        ASSERT_NEAR(ours.y, reference.y, tolerance) << "iteration " << i;
        ASSERT_NEAR(ours.z, reference.z, tolerance) << "iteration " << i;
    }
}

TEST_F(MathReference, TranslationRotationScale)
{
    for (int i = 0; i < kIterations; ++i)
    {
        const Vector3f position = RandomVector(50);
        const Quaternionf rotation = RandomRotation();
        // One negative factor makes the matrix mirror, so the handedness of the result is tested
        // as well. The ranges keep clear of zero.
        const Vector3f scale(Uniform(0.1f, 5), Uniform(-5, -0.1f), Uniform(0.1f, 5));
        Matrix4x4f ours;
        ours.SetTRS(position, rotation, scale);

        // Row vectors: scale first, then rotation, then translation.
        Imath::M44f scaleMatrix, translation;
        scaleMatrix.setScale(ToImath(scale));
        translation.setTranslation(ToImath(position));
        const Imath::M44f reference = scaleMatrix * ToImath(rotation).toMatrix44() * translation;
        for (int e = 0; e < 16; ++e)
            ASSERT_NEAR(ours[e], reference.getValue()[e], 1e-5f * 50) << "iteration " << i << " element " << e;

        const Vector3f point = RandomVector(10);
        const Vector3f transformed = ours.MultiplyPoint3(point);
        // Imath divides the transformed point by its w, which is 1 for this affine matrix.
        // Coordinates can pass 100 here, hence a wider tolerance than for the elements.
        const Imath::V3f referencePoint = ToImath(point) * reference;
        ASSERT_NEAR(transformed.x, referencePoint.x, 1e-3f) << "iteration " << i;
        ASSERT_NEAR(transformed.y, referencePoint.y, 1e-3f) << "iteration " << i;
        ASSERT_NEAR(transformed.z, referencePoint.z, 1e-3f) << "iteration " << i;
    }
}

TEST_F(MathReference, Inverses)
{
    for (int i = 0; i < kIterations; ++i)
    {
        // Diagonally dominant, so well conditioned.
        Matrix4x4f general;
        for (int e = 0; e < 16; ++e)
            general[e] = Uniform(-1, 1);
        // A diagonal entry ends up at least 3 in size, while the other three of its row add up to
        // at most 3.
        for (int d = 0; d < 4; ++d)
            general.Get(d, d) += (d % 2 == 0 ? 4.0f : -4.0f);
        Matrix4x4f ours;
        ASSERT_TRUE(InvertMatrix4x4_Full(general.GetPtr(), ours.GetPtr()));
        const Imath::M44f reference = ToImath(general).gjInverse();
        for (int e = 0; e < 16; ++e)
            ASSERT_NEAR(ours[e], reference.getValue()[e], 1e-5f) << "full, iteration " << i << " element " << e;

        Matrix4x4f affine;
        // A translation of length up to about 35 over a scale of 0.2 gives inverse elements up to
        // about 173, so the tolerance is wider than in the full case.
        affine.SetTRS(RandomVector(20), RandomRotation(), Vector3f(Uniform(0.2f, 3), Uniform(0.2f, 3), Uniform(0.2f, 3)));
        ASSERT_TRUE(InvertMatrix4x4_General3D(affine.GetPtr(), ours.GetPtr()));
        const Imath::M44f affineReference = ToImath(affine).inverse();
        for (int e = 0; e < 16; ++e)
            ASSERT_NEAR(ours[e], affineReference.getValue()[e], 2e-4f) << "affine, iteration " << i << " element " << e;
    }
}

TEST_F(MathReference, EulerAnglesInTheEngineOrder)
{
    // Ry(y)·Rx(x)·Rz(z) on column vectors turns about z, then x, then y: Imath's ZXY.
    for (int i = 0; i < kIterations; ++i)
    {
        const Vector3f euler(Uniform(-kPi, kPi), Uniform(-kPi, kPi), Uniform(-kPi, kPi));
        // XYZLayout says that the vector holds the angles as x, y, z. The default layout would
        // read them in rotation order and take the first as the z angle.
        const Imath::Eulerf reference(Imath::V3f(euler.x, euler.y, euler.z), Imath::Eulerf::ZXY, Imath::Eulerf::XYZLayout);
        const Imath::M33f referenceMatrix = reference.toMatrix33();
        Matrix3x3f ours;
        EulerToMatrix(euler, ours);
        for (int e = 0; e < 9; ++e)
            ASSERT_NEAR(ours[e], referenceMatrix.getValue()[e], 1e-5f) << "iteration " << i << " element " << e;

        const Imath::Quatf referenceQuat = reference.toQuat();
        const Quaternionf quat = EulerToQuaternion(euler);
        // The absolute dot product accepts q and -q alike. It is a coarse measure: a shortfall of
        // 1e-5 still allows about 0.009 radians, so the element check above is the tighter one.
        ASSERT_NEAR(std::fabs(Dot(quat, Quaternionf(referenceQuat.v.x, referenceQuat.v.y, referenceQuat.v.z, referenceQuat.r))), 1.0f, 1e-5f) << "iteration " << i;

        // Away from gimbal lock both decompositions are the one with x in [-π/2, π/2].
        if (std::cos(euler.x) < 0.1f)
            continue;
        // Negative cosines were skipped too, so x lies within about ±1.47 here and a little under
        // half of the draws remain.
        const Vector3f back = QuaternionToEuler(quat);
        Imath::Eulerf extracted(Imath::Eulerf::ZXY);
        extracted.extract(ToImath(quat).toMatrix33());
        // extract stores the angles in rotation order; toXYZVector puts them back by axis to match
        // the fields of back.
        const Imath::V3f referenceAngles = extracted.toXYZVector();
        ASSERT_LT(AngleDifference(back.x, referenceAngles.x), 1e-3f) << "iteration " << i;
        ASSERT_LT(AngleDifference(back.y, referenceAngles.y), 1e-3f) << "iteration " << i;
        ASSERT_LT(AngleDifference(back.z, referenceAngles.z), 1e-3f) << "iteration " << i;
        for (float angle : { back.x, back.y, back.z })
        {
            // The lower bound leaves room for rounding just below zero.
            ASSERT_GE(angle, -1e-4f) << "iteration " << i;
            ASSERT_LE(angle, 2 * kPi) << "iteration " << i;
        }
    }
}

TEST_F(MathReference, SlerpFollowsTheShortArc)
{
    int compared = 0;
    for (int i = 0; i < kIterations; ++i)
    {
        const Quaternionf a = RandomRotation();
        const Quaternionf b = RandomRotation();
        const float t = Uniform(0, 1);
        // Close rotations are blended linearly by design, which Imath does not do.
        if (std::fabs(Dot(a, b)) >= 0.95f)
            continue;
        ++compared;
        const Quaternionf ours = Slerp(a, b, t);
        const Imath::Quatf reference = Imath::slerpShortestArc(ToImath(a), ToImath(b), t);
        ASSERT_NEAR(std::fabs(Dot(ours, Quaternionf(reference.v.x, reference.v.y, reference.v.z, reference.r))), 1.0f, 1e-5f) << "iteration " << i;
    }
    // Without this the test could pass by skipping: more than 1000 of the 2000 pairs must have
    // been compared.
    EXPECT_GT(compared, kIterations / 2);
}
