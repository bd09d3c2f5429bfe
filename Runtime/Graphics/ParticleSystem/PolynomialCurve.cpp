// Building the polynomial forms from a keyframe curve (cubic Hermite segments), their integrals,
// their ranges over [0, 1], and the cubic root solver the ranges use.
#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// The Hermite cubic between keys lhs and lhs + 1, x measured from the left key's time.
Polynomial HermiteSegmentOfKeys(const AnimationCurve& curve, int lhs)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, lhs, lhs + 1, 0.0f);
    Polynomial segment;
    for (int c = 0; c < 4; ++c)
        segment.coeff[c] = cache.coeff[c];
    return segment;
}

// Integrate leaves coeff[3] alone, so a constant 2 still holds 2 afterwards and
// EvaluateIntegrated(0.5) gives 0.5 · 2 = 1.
Polynomial ConstantPolynomial(float value)
{
    Polynomial constant = { { 0.0f, 0.0f, 0.0f, value } };
    return constant;
}

void ScalePolynomial(Polynomial& polynomial, float scale)
{
    for (float& c : polynomial.coeff)
        c *= scale;
}

// Where the integral of a segment over [start, end) may peak: where the curve itself crosses
// zero, and at the end.
template<class Curve>
void AddIntegralExtremesOfSegment(const Curve& curve, const Polynomial& integrated, float start, float end, Vector2f& range)
{
    float roots[3];
    // The factors 4, 3 and 2 undo Integrate and restore the curve itself, so the segment must have
    // been integrated exactly once. For the curve 2x - 1 the integrated coefficients are (0, 0, 1,
    // -1), the restored line has its root at 0.5, and the integral there is -0.25.
    const int count = CubicPolynomialRootsGeneric(roots, 4.0f * integrated.coeff[0], 3.0f * integrated.coeff[1], 2.0f * integrated.coeff[2], integrated.coeff[3]);
    for (int r = 0; r < count; ++r)
    {
        const float at = start + roots[r];
        // The solver knows nothing of the segment's bounds, so roots outside them are dropped
        // here. The end itself is added after the loop.
        if (start <= at && at < end)
            CalculateMinMax(range, curve.EvaluateIntegrated(at));
    }
    CalculateMinMax(range, curve.EvaluateIntegrated(end));
}

// The double integral sampled at 0.05, 0.10, ... 1.00, the time grown by adding 0.05.
template<class Curve>
Vector2f SampleDoubleIntegralRange(const Curve& curve)
{
    Vector2f range(0.0f, 0.0f);
    // Time 0 needs no sample, since range already holds 0, the double integral's value there.
    float t = 0.05f;
    for (int i = 0; i < 20; ++i)
    {
        CalculateMinMax(range, curve.EvaluateDoubleIntegrated(t));
        t += 0.05f;
    }
    return range;
}

// α·y² + β·y + γ = 0; near-zero α makes it linear.
int QuadraticPolynomialRootsGeneric(float* roots, float a, float b, float c)
{
    if (std::fabs(a) < 1e-5f)
    {
        // With no slope either, no root is reported, even when c is 0: a curve that is zero
        // throughout has a flat integral without inner peaks.
        if (std::fabs(b) > 1e-5f)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return 0;
    const float root = std::sqrt(discriminant);
    const float scale = 0.5f / a;
    // A discriminant of 0 writes the same root twice and still counts two.
    roots[0] = (root - b) * scale;
    roots[1] = (-root - b) * scale;
    return 2;
}

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
// first: -8 becomes -(8^(1/3)) = -2.
double SignedCubeRoot(double u)
{
    return u > 0.0 ? std::pow(u, 1.0 / 3.0) : -std::pow(-u, 1.0 / 3.0);
}
}

// Stores the antiderivative divided by x, which EvaluateIntegrated multiplies back in. For 3x² the
// coefficient 3 becomes 1, and EvaluateIntegrated(2) gives 2 · 4 = 8. The change is in place, so
// Evaluate no longer returns the curve afterwards.
void Polynomial::Integrate()
{
    coeff[0] *= 0.25f;
    coeff[1] /= 3.0f;
    coeff[2] *= 0.5f;
}

// Starts from the original coefficients, not from those Integrate leaves: the divisors are 4·5,
// 3·4, 2·3 and 1·2, with x² taken out for EvaluateDoubleIntegrated to restore.
void Polynomial::DoubleIntegrate()
{
    coeff[0] /= 20.0f;
    coeff[1] /= 12.0f;
    coeff[2] /= 6.0f;
    coeff[3] *= 0.5f;
}

float Polynomial::IntegralOver(float length) const
{
    return length * (((0.25f * coeff[0] * length + coeff[1] / 3.0f) * length + 0.5f * coeff[2]) * length + coeff[3]);
}

// ---- the optimized two-segment form ----

bool IsValidPolynomialCurve(const AnimationCurve& editorCurve)
{
    const int keyCount = editorCurve.GetKeyCount();
    if (keyCount >= 4)
        return false;
    // Two or three keys make one or two segments, which must span 0 to 1 within 1e-4. Curves with
    // no key or one key pass whatever the key's time.
    if (keyCount >= 2)
        return std::fabs(editorCurve.GetKey(0).time) < 1e-4f && std::fabs(editorCurve.GetKey(keyCount - 1).time - 1.0f) < 1e-4f;
    return true;
}

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& editorCurve, float scale)
{
    if (!IsValidPolynomialCurve(editorCurve))
        return false;
    const int keyCount = editorCurve.GetKeyCount();
    splitTime = 1.0f;
    splitIntegral = 0.0f;
    segments[0] = segments[1] = ConstantPolynomial(0.0f);
    if (keyCount == 0)
        return true;
    if (keyCount == 1)
    {
        segments[0].coeff[3] = segments[1].coeff[3] = editorCurve.GetKey(0).value * scale;
        return true;
    }
    float segmentStart[kSegmentCount];
    for (int i = 0; i < kSegmentCount; ++i)
    {
        if (i + 1 < keyCount)
        {
            segments[i] = HermiteSegmentOfKeys(editorCurve, i);
            segmentStart[i] = editorCurve.GetKey(i).time;
        }
        else
        {
            // With two keys the split sits at 1, so times in [0, 1] stay in segment 0 and the copy
            // only fills the second slot. Copying before the scaling below gives both segments the
            // scale once.
            segments[1] = segments[0];
            segmentStart[1] = 1.0f;
        }
    }
    for (Polynomial& segment : segments)
        ScalePolynomial(segment, scale);
    splitTime = segmentStart[1];
    return true;
}

// No offset is stored for segment 1, because EvaluateIntegrated works out segment 0's share on
// each call.
void OptimizedPolynomialCurve::Integrate()
{
    for (Polynomial& segment : segments)
        segment.Integrate();
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    // Must come before the loop, as IntegralOver reads coefficients that are not yet integrated.
    splitIntegral = segments[0].IntegralOver(splitTime);
    for (Polynomial& segment : segments)
        segment.DoubleIntegrate();
}

float OptimizedPolynomialCurve::Evaluate(float t) const
{
    return t > splitTime ? segments[1].Evaluate(t - splitTime) : segments[0].Evaluate(t);
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    // Before the split the second term is 0; after it the first term stays at segment 0's full
    // integral. A constant 2 split at 0.5 gives 2 · 0.5 + 2 · 0.3 = 1.6 at t = 0.8.
    return segments[0].EvaluateIntegrated(std::min(t, splitTime)) + segments[1].EvaluateIntegrated(std::max(t - splitTime, 0.0f));
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    const float after = std::max(t - splitTime, 0.0f);
    // The single integral reached at the split keeps accumulating over the time after it. For a
    // constant 2 split at 0.5, t = 1 gives 0.25 + 0.25 + 0.5 · 1 = 1, matching 2 · t² / 2.
    return segments[0].EvaluateDoubleIntegrated(std::min(t, splitTime)) + segments[1].EvaluateDoubleIntegrated(after) + after * splitIntegral;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    AddIntegralExtremesOfSegment(*this, segments[0], 0.0f, splitTime, range);
    AddIntegralExtremesOfSegment(*this, segments[1], splitTime, 1.0f, range);
    return range;
}

Vector2f OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegralRange(*this);
}

// ---- the general form ----

bool PolynomialCurve::IsValidCurve(const AnimationCurve& editorCurve)
{
    const int keyCount = editorCurve.GetKeyCount();
    if (keyCount == 0)
        return true;
    // Counts the segments between keys, plus a constant one before a first key not at 0 and
    // another after a last key not at 1. Keys at 0.2, 0.5 and 1 need 3.
    const int needed = (editorCurve.GetKey(0).time == 0.0f ? keyCount - 1 : keyCount) + (editorCurve.GetKey(keyCount - 1).time != 1.0f ? 1 : 0);
    return needed <= kMaxSegmentCount;
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& editorCurve, float scale)
{
    segmentCount = 1;
    for (int i = 0; i < kMaxSegmentCount; ++i)
    {
        segments[i] = ConstantPolynomial(0.0f);
        integralAtStart[i] = doubleIntegralAtStart[i] = segmentEnds[i] = 0.0f;
    }
    segmentEnds[0] = 1.01f;
    const int keyCount = editorCurve.GetKeyCount();
    if (keyCount == 0)
        return true;
    if (keyCount == 1)
    {
        segments[0].coeff[3] = editorCurve.GetKey(0).value * scale;
        return true;
    }

    // Segments past the eighth are counted but never written.
    int count = 0;
    const AnimationCurve::Keyframe& first = editorCurve.GetKey(0);
    // The first key's value is held from time 0 up to that key.
    if (first.time != 0.0f)
    {
        segments[0] = ConstantPolynomial(first.value);
        segmentEnds[0] = first.time;
        count = 1;
    }
    for (int i = 0; i + 1 < keyCount; ++i, ++count)
        if (count < kMaxSegmentCount)
        {
            segments[count] = HermiteSegmentOfKeys(editorCurve, i);
            segmentEnds[count] = editorCurve.GetKey(i + 1).time;
        }
    const AnimationCurve::Keyframe& last = editorCurve.GetKey(keyCount - 1);
    if (last.time != 1.0f)
    {
        if (count < kMaxSegmentCount)
            segments[count] = ConstantPolynomial(last.value);
        ++count;
    }
    segmentCount = std::min(count, (int)kMaxSegmentCount);
    // Stretches whichever segment came last: a final key at 1, a trailing constant whose end was
    // not set above, or the eighth segment of a curve cut short.
    segmentEnds[segmentCount - 1] = 1.01f;
    for (int i = 0; i < segmentCount; ++i)
        ScalePolynomial(segments[i], scale);
    return true;
}

void PolynomialCurve::Integrate()
{
    integralAtStart[0] = 0.0f;
    // Each start value adds the whole previous segment, so this runs before the segments are
    // converted. A constant 2 ending at 0.2 makes the next segment start from 0.4.
    for (int i = 1; i < segmentCount; ++i)
        integralAtStart[i] = integralAtStart[i - 1] + segments[i - 1].IntegralOver(segmentEnds[i - 1] - GetSegmentStart(i - 1));
    for (int i = 0; i < segmentCount; ++i)
        segments[i].Integrate();
}

void PolynomialCurve::DoubleIntegrate()
{
    integralAtStart[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
        integralAtStart[i] = integralAtStart[i - 1] + segments[i - 1].IntegralOver(segmentEnds[i - 1] - GetSegmentStart(i - 1));
    for (int i = 0; i < segmentCount; ++i)
        segments[i].DoubleIntegrate();
    // These sums need the segments already converted, while the single integrals above needed them
    // unconverted, so the three loops cannot be reordered.
    doubleIntegralAtStart[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float length = std::max(0.0f, segmentEnds[i - 1] - GetSegmentStart(i - 1));
        // The middle term is the single integral at the segment's start carried across its length;
        // the last is the segment's own contribution.
        doubleIntegralAtStart[i] = doubleIntegralAtStart[i - 1] + length * integralAtStart[i - 1] + segments[i - 1].EvaluateDoubleIntegrated(length);
    }
}

float PolynomialCurve::Evaluate(float t) const
{
    // The first end at or after t wins, so a boundary time belongs to the earlier segment. With
    // ends 0.2, 0.5 and 1.01, t = 0.5 evaluates segment 1 at x = 0.3.
    for (int i = 0; i < segmentCount; ++i)
        if (segmentEnds[i] >= t)
            return segments[i].Evaluate(t - GetSegmentStart(i));
    return 1.0f;
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (segmentEnds[i] >= t)
            return segments[i].EvaluateIntegrated(t - GetSegmentStart(i)) + integralAtStart[i];
    return 1.0f;
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (segmentEnds[i] >= t)
        {
            const float x = t - GetSegmentStart(i);
            return segments[i].EvaluateDoubleIntegrated(x) + x * integralAtStart[i] + doubleIntegralAtStart[i];
        }
    return 1.0f;
}

// Works on the form Integrate leaves, since the root search rebuilds the curve from those
// coefficients and EvaluateIntegrated adds integralAtStart.
Vector2f PolynomialCurve::FindMinMaxIntegrated() const
{
    Vector2f range(0.0f, 0.0f);
    for (int i = 0; i < segmentCount; ++i)
        AddIntegralExtremesOfSegment(*this, segments[i], GetSegmentStart(i), segmentEnds[i], range);
    return range;
}

Vector2f PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegralRange(*this);
}

// ---- roots ----

int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d)
{
    if (std::fabs(a) < (double)1e-4f)
        return QuadraticPolynomialRootsGeneric(roots, (float)b, (float)c, (float)d);

    // x = y - p turns the cubic into y³ + 3k·y + 2q = 0.
    const double p = b / (3.0 * a);
    const double q = p * p * p - p * c / (2.0 * a) + d / (2.0 * a);
    const double k = c / (3.0 * a) - p * p;
    const double discriminant = q * q + k * k * k;
    double root;
    if (discriminant >= 0.0)
    {
        const double rootOfDiscriminant = std::sqrt(discriminant);
        double w = SignedCubeRoot(rootOfDiscriminant - q);
        // With k = 0 and q ≥ 0 that cube root is 0 and k / w has no value: the other cube root,
        // whose product with the first is -k, gives the same root.
        if (w == 0.0)
            w = SignedCubeRoot(-rootOfDiscriminant - q);
        // If w is still 0, both q and k are 0 and the cubic has a triple root at -p.
        root = w == 0.0 ? -p : -p - k / w + w;
    }
    else
    {
        // A negative discriminant means k is negative, so this square root is real and m is above
        // 0 for the division below.
        const double m = std::sqrt(-k * k * k);
        // Rounding can put -q / m just outside [-1, 1], where acos has no value.
        const double theta = std::acos(std::clamp(-q / m, -1.0, 1.0));
        const double cubeRootOfM = std::pow(m, 1.0 / 3.0);
        // Gives the largest of three real roots. For x³ - 6x² + 11x - 6, p = -2, q = 0 and k =
        // -1/3, so the root is 1.1547 · cos(30°) + 2 = 3.
        root = (cubeRootOfM - k / cubeRootOfM) * std::cos(theta / 3.0) - p;
    }
    roots[0] = (float)root;
    root = roots[0];

    // Dividing out (x - root) leaves a·x² + A·x + C.
    const float linear = (float)(root * a + b);
    const float constant = (float)(root * b + c + root * root * a);
    // For that example the quotient is x² - 3x + 2, adding roots 2 and 1. Since a is too large
    // here for the linear case, the total is 1 or 3, and roots needs room for three.
    return 1 + QuadraticPolynomialRootsGeneric(roots + 1, (float)a, linear, constant);
}
