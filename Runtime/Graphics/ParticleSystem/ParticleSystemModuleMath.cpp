// The particle modules' shared space matrices, range map and x, y, z curve vectors.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The mode is a template argument, so one evaluator is fixed for the whole loop instead of being
// picked again for each particle. The range stops before to, and out is indexed by the particle's
// own index, not counted from the start of the range.
template<ParticleSystemCurveEvalMode mode>
void AddCurveVectorTpl(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, uint32_t randomConstant, const ParticleSystemParticles& particles, size_t from, size_t to, bool transform, const Matrix4x4f& matrix, float scale, Vector3f* out)
{
    // The plain polynomial mode blends nothing; the keyframe mode only random curves.
    const bool drawn = mode == kCurveEvalPolynomialRandom
        || (mode == kCurveEvalKeyframes && (x.minMaxState == kMinMaxStateRandomCurves || y.minMaxState == kMinMaxStateRandomCurves || z.minMaxState == kMinMaxStateRandomCurves));
    for (size_t i = from; i < to; ++i)
    {
        // A particle that started with 4 seconds and has 3 left is read at t = 0.25.
        const float t = NormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
        // The factors derive from the particle's own seed and not from a running generator, so
        // splitting the range or visiting particles in another order gives the same values.
        // Without a draw, zero takes their place.
        const Vector3f random = drawn ? GenerateRandom3(particles.randomSeed[i] + randomConstant) : Vector3f::zero;
        Vector3f value(EvaluateInMode<mode>(x, t, random.x), EvaluateInMode<mode>(y, t, random.y), EvaluateInMode<mode>(z, t, random.z));
        // All three components are evaluated before this step because a rotation mixes the axes.
        if (transform)
            value = matrix.MultiplyVector3(value);
        out[i] += value * scale;
    }
}

// Copies the optimized pair into out and integrates the copy, so the module's own curve stays
// usable for stepped evaluation.
void IntegrateAside(MinMaxOptimizedPolyCurves& out, const MinMaxCurve& curve, bool twice)
{
    out = curve.optimizedCurves;
    if (twice)
        out.DoubleIntegrate();
    else
        out.Integrate();
}

// The general form has no ready polynomials to copy: they are built from the animation curves and
// the scalar first, then integrated in place.
void IntegrateAside(MinMaxPolyCurves& out, const MinMaxCurve& curve, bool twice)
{
    BuildCurves(out, curve.GetAnimationCurves(), curve.scalar, curve.minMaxState);
    if (twice)
        out.DoubleIntegrate();
    else
        out.Integrate();
}

// The flag twice must be the one the pair was integrated with, since it alone selects which closed
// form the coefficients are read as.
template<class Pair>
float EvaluateAside(const Pair& pair, float t, float random, bool twice)
{
    return twice ? pair.EvaluateDoubleIntegrated(t, random) : pair.EvaluateIntegrated(t, random);
}
}

// The result tells callers whether a multiplication is needed at all. With simulation in world
// space and local values the matrix is localToWorld; the opposite case needs its inverse.
bool GetTransformationMatrix(Matrix4x4f& matrix, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld)
{
    if (simulationInWorld == valuesInWorld)
    {
        matrix = Matrix4x4f::identity;
        return false;
    }
    if (simulationInWorld)
        matrix = localToWorld;
    else
        InvertMatrix4x4_General3D(localToWorld.m_Data, matrix.m_Data);
    return true;
}

// One inversion serves both directions: the two results are the same two matrices, swapped
// according to the simulation space.
bool GetTransformationMatrices(Matrix4x4f& toSimulation, Matrix4x4f& fromSimulation, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld)
{
    if (simulationInWorld == valuesInWorld)
    {
        toSimulation = Matrix4x4f::identity;
        fromSimulation = Matrix4x4f::identity;
        return false;
    }
    Matrix4x4f worldToLocal;
    InvertMatrix4x4_General3D(localToWorld.m_Data, worldToLocal.m_Data);
    toSimulation = simulationInWorld ? localToWorld : worldToLocal;
    fromSimulation = simulationInWorld ? worldToLocal : localToWorld;
    return true;
}

// For the range (2, 6) the scale is 0.25 and the offset -0.5, so 2 maps to 0, 4 to 0.5 and 6 to 1.
// Values outside the range are not clamped here.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    const float scale = 1.0f / (range.y - range.x);
    return Vector2f(scale, -range.x * scale);
}

void AddCurveVector(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, uint32_t randomConstant, const ParticleSystemParticles& particles, size_t from, size_t to, bool transform, const Matrix4x4f& matrix, float scale, Vector3f* out)
{
    switch (GetCurveEvalMode(x, y, z))
    {
        case kCurveEvalConstant:
        {
            // No age, no draw.
            Vector3f value(x.scalar, y.scalar, z.scalar);
            if (transform)
                value = matrix.MultiplyVector3(value);
            // Nothing here depends on the particle, so the product is formed once and the loop
            // only adds it.
            value *= scale;
            for (size_t i = from; i < to; ++i)
                out[i] += value;
            break;
        }
        case kCurveEvalPolynomial:
            AddCurveVectorTpl<kCurveEvalPolynomial>(x, y, z, randomConstant, particles, from, to, transform, matrix, scale, out);
            break;
        case kCurveEvalPolynomialRandom:
            AddCurveVectorTpl<kCurveEvalPolynomialRandom>(x, y, z, randomConstant, particles, from, to, transform, matrix, scale, out);
            break;
        default:
            AddCurveVectorTpl<kCurveEvalKeyframes>(x, y, z, randomConstant, particles, from, to, transform, matrix, scale, out);
            break;
    }
}

// A single flag covers all three axes: one curve without an optimized form sends the other two to
// the general form as well. Only the members chosen here are filled, and Evaluate reads the same
// ones.
IntegratedCurves3::IntegratedCurves3(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool twice)
    : m_Optimized(x.optimizedValid && y.optimizedValid && z.optimizedValid)
    , m_Twice(twice)
{
    if (m_Optimized)
    {
        IntegrateAside(m_Curves.optX, x, twice);
        IntegrateAside(m_Curves.optY, y, twice);
        IntegrateAside(m_Curves.optZ, z, twice);
    }
    else
    {
        IntegrateAside(m_Curves.x, x, twice);
        IntegrateAside(m_Curves.y, y, twice);
        IntegrateAside(m_Curves.z, z, twice);
    }
}

Vector3f IntegratedCurves3::Evaluate(float t, const Vector3f& random) const
{
    if (m_Optimized)
        return Vector3f(EvaluateAside(m_Curves.optX, t, random.x, m_Twice), EvaluateAside(m_Curves.optY, t, random.y, m_Twice), EvaluateAside(m_Curves.optZ, t, random.z, m_Twice));
    return Vector3f(EvaluateAside(m_Curves.x, t, random.x, m_Twice), EvaluateAside(m_Curves.y, t, random.y, m_Twice), EvaluateAside(m_Curves.z, t, random.z, m_Twice));
}

// Each range holds its minimum in x and its maximum in y, so (-1, 3) with scale 2 spans -2 to 6 on
// that axis.
MinMaxAABB CurveReachBounds(const Vector2f& x, const Vector2f& y, const Vector2f& z, float scale, bool inWorldSpace, const Matrix4x4f& matrix)
{
    MinMaxAABB bounds(Vector3f(x.x, y.x, z.x) * scale, Vector3f(x.y, y.y, z.y) * scale);
    if (!inWorldSpace)
        return bounds;
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(matrix.m_Data, inverse.m_Data);
    // The box describes a displacement, not a place, so the emitter's position must not shift it.
    inverse.m_Data[12] = inverse.m_Data[13] = inverse.m_Data[14] = 0.0f;
    AABB transformed;
    // The result is again aligned to the axes, so a turned box can come out larger than the one
    // put in.
    TransformAABBSlow(AABB(bounds.GetCenter(), bounds.GetExtent()), inverse, transformed);
    return MinMaxAABB(transformed.GetMin(), transformed.GetMax());
}
