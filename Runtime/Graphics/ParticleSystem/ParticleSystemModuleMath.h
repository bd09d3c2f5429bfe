// Small functions the particle modules share: the matrices between a module's space (local or
// world) and the system's simulation space, the map of a speed range onto 0 to 1, a particle's
// normalized age, and the x, y, z curve vectors of the velocity and force modules, stepped and
// in closed form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
class MinMaxAABB;
class ParticleSystemParticles;

// The matrix that takes a module's values into simulation space; false (and the identity) when
// both spaces are the same.
bool GetTransformationMatrix(Matrix4x4f& matrix, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld);
// That matrix and the one back from simulation space.
bool GetTransformationMatrices(Matrix4x4f& toSimulation, Matrix4x4f& fromSimulation, bool simulationInWorld, bool valuesInWorld, const Matrix4x4f& localToWorld);
// (scale, offset) with x × scale + offset mapping range.x to 0 and range.y to 1.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range);

// (startLifetime − lifetime) / startLifetime. A start lifetime of 0 (a curve that gives 0, a
// script particle) or NaN counts as the end of the life, so no NaN reaches curve key searches
// or integer conversions.
inline float NormalizedAge(float startLifetime, float lifetime)
{
    return startLifetime > 0.0f ? (startLifetime - lifetime) / startLifetime : 1.0f;
}

// out[i] += (x, y, z) at each particle's normalized age, taken into simulation space by matrix
// when transform is set, times scale; the random factors come from the particle seed plus
// randomConstant. One evaluation mode serves all three curves.
void AddCurveVector(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, uint32_t randomConstant, const ParticleSystemParticles& particles, size_t from, size_t to, bool transform, const Matrix4x4f& matrix, float scale, Vector3f* out);

// The once or twice integrated forms of three curves, built aside from them: the optimized pairs
// when all three have them, else the general ones.
class IntegratedCurves3
{
public:
    IntegratedCurves3(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool twice);
    Vector3f Evaluate(float t, const Vector3f& random) const;

private:
    DualMinMax3DPolyCurves m_Curves;
    bool m_Optimized;
    bool m_Twice;
};

// The box from the per-axis ranges times scale; for values in world space it is brought into the
// emitter's frame by the inverse of matrix without translation.
MinMaxAABB CurveReachBounds(const Vector2f& x, const Vector2f& y, const Vector2f& z, float scale, bool inWorldSpace, const Matrix4x4f& matrix);
