// MinMaxCurve: building its polynomial pairs, its keyframe evaluation, its ranges, and the
// helpers that give a keyframe curve a shape the optimized form accepts.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A state-3 curve keeps its constant in the first key; a curve without keys counts as 0.
float FirstKeyValueOrZero(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}
}

bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scale, int16_t state)
{
    if (!polyCurves.max.BuildOptimizedCurve(editorCurves.max, scale))
        return false;
    // Outside the random states both halves come from the same keys, so blending them gives the
    // max curve whatever the random factor, and the unused min curve cannot widen a range.
    return polyCurves.min.BuildOptimizedCurve(IsRandomState(state) ? editorCurves.min : editorCurves.max, scale);
}

void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scale, int16_t state)
{
    polyCurves.max.BuildCurve(editorCurves.max, scale);
    polyCurves.min.BuildCurve(IsRandomState(state) ? editorCurves.min : editorCurves.max, scale);
}

bool CurvesSupportProcedural(const MinMaxAnimationCurves& editorCurves, int16_t state)
{
    if (!PolynomialCurve::IsValidCurve(editorCurves.max))
        return false;
    // The min curve's shape counts only in a random state; otherwise its keys are never read for
    // the polynomials.
    return !IsRandomState(state) || PolynomialCurve::IsValidCurve(editorCurves.min);
}

// ---- MinMaxCurve ----

MinMaxCurve::MinMaxCurve()
    : scalar(1.0f)
    , minMaxState(kMinMaxStateConstant)
    , optimizedValid(false)
{
    // Scale 1 matches the scalar set above, so these forms agree with the keys.
    SetPolynomialCurveToValue(maxCurve, optimizedCurves.max, 1.0f);
    SetPolynomialCurveToValue(minCurve, optimizedCurves.min, 0.0f);
}

void MinMaxCurve::BuildOptimizedCurves()
{
    // The polynomials carry scalar and the choice of min keys inside them, so a change to the
    // keys, scalar or state makes them stale.
    optimizedValid = BuildCurves(optimizedCurves, GetAnimationCurves(), scalar, minMaxState);
}

void MinMaxCurve::RebuildOptimizedCurves()
{
    BuildCurves(optimizedCurves, GetAnimationCurves(), scalar, minMaxState);
}

Vector2f MinMaxCurve::FindMinMax() const
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Starts inverted so that the first value added sets both ends.
    Vector2f range(infinity, -infinity);
    CalculateCurveRangesValue(range, maxCurve);
    if (IsRandomState(minMaxState))
        CalculateCurveRangesValue(range, minCurve);
    return Vector2f(range.x * scalar, range.y * scalar);
}

float MinMaxCurve::FindMax() const
{
    const Vector2f range = FindMinMax();
    // With keys spanning 1 to 3 and a scalar of -2, the range arrives as (-2, -6), and the larger
    // end is x.
    return std::max(range.x, range.y);
}

Vector2f MinMaxCurve::FindMinMaxIntegrated() const
{
    if (optimizedValid)
    {
        // Integrating rewrites the pair in place, so a copy is integrated and the curve stays
        // usable for plain evaluation.
        MinMaxOptimizedPolyCurves integrated = optimizedCurves;
        integrated.Integrate();
        return integrated.FindMinMaxIntegrated();
    }
    MinMaxPolyCurves integrated;
    BuildCurves(integrated, GetAnimationCurves(), scalar, minMaxState);
    integrated.Integrate();
    return integrated.FindMinMaxIntegrated();
}

Vector2f MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (optimizedValid)
    {
        MinMaxOptimizedPolyCurves integrated = optimizedCurves;
        integrated.DoubleIntegrate();
        return integrated.FindMinMaxDoubleIntegrated();
    }
    MinMaxPolyCurves integrated;
    BuildCurves(integrated, GetAnimationCurves(), scalar, minMaxState);
    integrated.DoubleIntegrate();
    return integrated.FindMinMaxDoubleIntegrated();
}

float Evaluate(const MinMaxCurve& curve, float t, float random)
{
    // Tested before optimizedValid, because only the first keys count here and t is ignored. With
    // scalar 2, first keys 1 and 0.5 and random 0.25, the result is 0.5 + 0.75 = 1.25.
    if (curve.minMaxState == kMinMaxStateRandomConstants)
        return curve.scalar * FirstKeyValueOrZero(curve.maxCurve) * random + curve.scalar * FirstKeyValueOrZero(curve.minCurve) * (1.0f - random);
    if (curve.minMaxState == kMinMaxStateConstant)
        return curve.scalar;
    // Scalar is already inside the polynomials; only the keyframe path below multiplies by it.
    if (curve.optimizedValid)
        return curve.optimizedCurves.Evaluate(t, random);
    const float value = curve.maxCurve.Evaluate(t) * curve.scalar;
    if (curve.minMaxState == kMinMaxStateRandomCurves)
        return value * random + curve.minCurve.Evaluate(t) * curve.scalar * (1.0f - random);
    return value;
}

float EvaluateIntegrated(const MinMaxPolyCurves& curves, float t, float random)
{
    // The pair must have been through Integrate first; nothing here checks it.
    return curves.EvaluateIntegrated(t, random);
}

float EvaluateDoubleIntegrated(const MinMaxPolyCurves& curves, float t, float random)
{
    return curves.EvaluateDoubleIntegrated(t, random);
}

// ---- keyframe curves ----

void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve)
{
    const int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return;
    // Covers a curve with a single key, which has no segment to walk.
    CalculateMinMax(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < keyCount; ++i)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, i, i + 1, 0.0f);
        const float* c = cache.coeff;
        // The cubic's x counts from key i's time, so the segment runs from 0 to length.
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        // The cubic peaks where its derivative 3·c0·x² + 2·c1·x + c2 vanishes.
        float roots[2];
        int rootCount = 0;
        const float a = 3.0f * c[0], b = 2.0f * c[1];
        if (std::fabs(a) < 1e-5f)
        {
            // Too flat a cubic term would make the quadratic formula divide by almost zero, so the
            // derivative is solved as a line. Coefficients 0, -4, 4, 0 give b = -8 and a root at
            // 0.5, where the value is 1 although both ends of a segment of length 1 are 0.
            if (std::fabs(b) > 1e-5f)
                roots[rootCount++] = -c[2] / b;
        }
        else
        {
            const float discriminant = b * b - 4.0f * a * c[2];
            // A negative discriminant means the segment has no turning point, so its ends bound
            // it.
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                roots[rootCount++] = (root - b) * 0.5f / a;
                roots[rootCount++] = (-root - b) * 0.5f / a;
            }
        }
        // Roots outside the segment belong to a part of the cubic that the curve never shows.
        for (int r = 0; r < rootCount; ++r)
            if (roots[r] >= 0.0f && curve.GetKey(i).time + roots[r] < curve.GetKey(i + 1).time)
                CalculateMinMax(range, ((c[0] * roots[r] + c[1]) * roots[r] + c[2]) * roots[r] + c[3]);
        CalculateMinMax(range, ((c[0] * length + c[1]) * length + c[2]) * length + c[3]);
    }
}

void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve, float value)
{
    const AnimationCurve::Keyframe keys[2] = { AnimationCurve::Keyframe(0.0f, value), AnimationCurve::Keyframe(1.0f, value) };
    curve.Assign(keys, keys + 2);
    polyCurve.BuildOptimizedCurve(curve, 1.0f);
}

void SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve)
{
    AnimationCurve::Keyframe keys[2] = { AnimationCurve::Keyframe(0.0f, 0.0f), AnimationCurve::Keyframe(1.0f, 1.0f) };
    // Slope 1 at both ends makes the segment a straight line; flat slopes would ease it, giving
    // about 0.156 instead of 0.25 at t = 0.25.
    keys[0].outSlope = 1.0f;
    keys[1].inSlope = 1.0f;
    curve.Assign(keys, keys + 2);
    polyCurve.BuildOptimizedCurve(curve, 1.0f);
}

void ConstrainToPolynomialCurve(AnimationCurve& curve)
{
    // Trimming comes before the move below, so the third key becomes the end: times 0, 0.2, 0.5,
    // 0.8 turn into 0, 0.2, 1.
    if (curve.GetKeyCount() > 3)
        curve.RemoveKeys(3, curve.GetKeyCount());
    if (curve.GetKeyCount() >= 2)
    {
        curve.GetKey(0).time = 0.0f;
        curve.GetKey(curve.GetKeyCount() - 1).time = 1.0f;
        // The key times were changed in place, so segment data cached from the old times must be
        // dropped. Polynomial forms are not touched here and need building again from the new
        // keys.
        curve.InvalidateCache();
    }
}
