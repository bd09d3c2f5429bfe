// The polynomial forms of a particle curve: the optimized two-segment cubic that modules evaluate
// per particle without key search, and the general piecewise cubic of up to eight segments, both
// integrable once or twice in closed form; and the real roots of a cubic.
#pragma once

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector2.h"

// coeff[0]·x³ + coeff[1]·x² + coeff[2]·x + coeff[3], x measured from the segment's start. Once
// integrated, the same coefficients times x (or x², twice integrated) give the integral.
struct Polynomial
{
    float coeff[4];

    float Evaluate(float x) const { return ((coeff[0] * x + coeff[1]) * x + coeff[2]) * x + coeff[3]; }
    float EvaluateIntegrated(float x) const { return x * Evaluate(x); }
    float EvaluateDoubleIntegrated(float x) const { return x * x * Evaluate(x); }
    // The same coefficients scaled by the antiderivative's factors.
    void Integrate();
    void DoubleIntegrate();
    // The integral of the (not yet integrated) polynomial over [0, length].
    float IntegralOver(float length) const;
};

// Segment 0 covers [0, splitTime], segment 1 starts at splitTime.
struct OptimizedPolynomialCurve
{
    enum { kSegmentCount = 2 };

    Polynomial segments[kSegmentCount];
    float splitTime;
    // The integral of segment 0 over [0, splitTime]; set by DoubleIntegrate.
    float splitIntegral;

    // False when the curve does not qualify (four keys or more, or ends away from 0 and 1); the
    // form is then left as it was.
    bool BuildOptimizedCurve(const AnimationCurve& editorCurve, float scale);
    void Integrate();
    void DoubleIntegrate();

    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // (minimum, maximum) over [0, 1] of the integrated form, starting from (0, 0).
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;
};

bool IsValidPolynomialCurve(const AnimationCurve& editorCurve);

// The last segment ends at 1.01, so every time in [0, 1] finds a segment.
struct PolynomialCurve
{
    enum { kMaxSegmentCount = 8 };

    Polynomial segments[kMaxSegmentCount];
    float integralAtStart[kMaxSegmentCount];
    float doubleIntegralAtStart[kMaxSegmentCount];
    float segmentEnds[kMaxSegmentCount];
    int segmentCount;

    // Always true; a curve needing more than eight segments keeps its first eight.
    bool BuildCurve(const AnimationCurve& editorCurve, float scale);
    static bool IsValidCurve(const AnimationCurve& editorCurve);
    void Integrate();
    void DoubleIntegrate();

    // A time past the last segment gives 1.
    float Evaluate(float t) const;
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    float GetSegmentStart(int i) const { return i > 0 ? segmentEnds[i - 1] : 0.0f; }
};

// The real roots of a·x³ + b·x² + c·x + d written to roots (0 to 3 of them); returns their count.
int CubicPolynomialRootsGeneric(float* roots, double a, double b, double c, double d);

// Widens range (x minimum, y maximum) by value.
inline void CalculateMinMax(Vector2f& range, float value)
{
    range.x = value < range.x ? value : range.x;
    range.y = value > range.y ? value : range.y;
}
