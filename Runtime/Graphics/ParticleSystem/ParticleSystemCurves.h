// MinMaxCurve, the value type of every animatable float setting of a particle module: a constant,
// a curve over normalized time, or a per-particle random blend of two curves or two constants,
// kept beside its polynomial forms; how modules pick its evaluation path, and the per-particle
// random factor they blend with.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/ParticleSystem/PolynomialCurve.h"
#include "Runtime/Math/Random/Rand.h"

enum MinMaxCurveState
{
    kMinMaxStateConstant = 0,
    kMinMaxStateCurve = 1,
    kMinMaxStateRandomCurves = 2,
    kMinMaxStateRandomConstants = 3
};

inline bool IsRandomState(int16_t state)
{
    return state == kMinMaxStateRandomCurves || state == kMinMaxStateRandomConstants;
}

// The template parameter of the modules' per-particle loops.
enum ParticleSystemCurveEvalMode
{
    kCurveEvalConstant = 0,
    kCurveEvalPolynomial = 1,
    kCurveEvalPolynomialRandom = 2,
    kCurveEvalKeyframes = 3
};

// A pair of polynomial forms: the curve used as maximum, then the one used as minimum. Its
// ranges take the smaller minimum and the larger maximum of the two.
template<class Curve>
struct MinMaxPolynomialPair
{
    Curve max;
    Curve min;

    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }
    Vector2f FindMinMaxIntegrated() const { return CombineRanges(max.FindMinMaxIntegrated(), min.FindMinMaxIntegrated()); }
    Vector2f FindMinMaxDoubleIntegrated() const { return CombineRanges(max.FindMinMaxDoubleIntegrated(), min.FindMinMaxDoubleIntegrated()); }
    float Evaluate(float t, float random) const { return max.Evaluate(t) * random + min.Evaluate(t) * (1.0f - random); }
    // After Integrate, or DoubleIntegrate.
    float EvaluateIntegrated(float t, float random) const { return max.EvaluateIntegrated(t) * random + min.EvaluateIntegrated(t) * (1.0f - random); }
    float EvaluateDoubleIntegrated(float t, float random) const { return max.EvaluateDoubleIntegrated(t) * random + min.EvaluateDoubleIntegrated(t) * (1.0f - random); }

    static Vector2f CombineRanges(Vector2f range, const Vector2f& other)
    {
        CalculateMinMax(range, other.x);
        CalculateMinMax(range, other.y);
        return range;
    }
};

typedef MinMaxPolynomialPair<OptimizedPolynomialCurve> MinMaxOptimizedPolyCurves;
typedef MinMaxPolynomialPair<PolynomialCurve> MinMaxPolyCurves;

// The keyframe pair of a MinMaxCurve, seen in place.
struct MinMaxAnimationCurves
{
    const AnimationCurve& max;
    const AnimationCurve& min;
};

// A procedural update fills whichever form its curve supports.
struct DualMinMaxPolyCurves
{
    MinMaxOptimizedPolyCurves optCurves;
    MinMaxPolyCurves polyCurves;
};

struct DualMinMax3DPolyCurves
{
    MinMaxOptimizedPolyCurves optX, optY, optZ;
    MinMaxPolyCurves x, y, z;
};

// max from the max curve; only if that succeeded, min from (random state ? min curve : max
// curve). True only if both succeeded.
bool BuildCurves(MinMaxOptimizedPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scale, int16_t state);
void BuildCurves(MinMaxPolyCurves& polyCurves, const MinMaxAnimationCurves& editorCurves, float scale, int16_t state);
// The general forms of the curves the state uses fit in eight segments.
bool CurvesSupportProcedural(const MinMaxAnimationCurves& editorCurves, int16_t state);

class MinMaxCurve
{
public:
    // The default curves' optimized forms are built, yet not marked valid: a curve evaluates
    // through its keys until a read or a module's CheckConsistency builds it.
    MinMaxCurve();

    // Both already multiplied by scalar.
    MinMaxOptimizedPolyCurves optimizedCurves;
    float scalar;
    int16_t minMaxState;
    // Derived: both optimized forms were built; never stored.
    bool optimizedValid;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    MinMaxAnimationCurves GetAnimationCurves() const { return { maxCurve, minCurve }; }
    // Builds the optimized forms and sets optimizedValid from the result.
    void BuildOptimizedCurves();
    // Builds the optimized forms again after scalar or the state changed; optimizedValid is kept.
    void RebuildOptimizedCurves();

    // Range of the keyframe curves times scalar; a negative scalar gives x > y.
    Vector2f FindMinMax() const;
    // The largest value the curve takes, whatever the sign of scalar.
    float FindMax() const;
    // Ranges of the once and twice integrated curve pair over [0, 1].
    Vector2f FindMinMaxIntegrated() const;
    Vector2f FindMinMaxDoubleIntegrated() const;

    DECLARE_SERIALIZE(MinMaxCurve)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    // The curve holds no object reference.
    if (transfer.IsRemapPPtrTransfer())
        return;
    TRANSFER(scalar);
    TRANSFER(maxCurve);
    TRANSFER(minCurve);
    TRANSFER(minMaxState);
    transfer.Align();
    if (transfer.IsReading())
        BuildOptimizedCurves();
}

// The keyframe evaluation at normalized time t with random factor r.
float Evaluate(const MinMaxCurve& curve, float t, float random);
// max integral at t × r + min integral at t × (1 − r); the same with the double integrals.
float EvaluateIntegrated(const MinMaxPolyCurves& curves, float t, float random);
float EvaluateDoubleIntegrated(const MinMaxPolyCurves& curves, float t, float random);

// The mode a module's loop runs a curve in, tested in this order: constant, not optimized,
// random.
inline ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& curve)
{
    if (curve.minMaxState == kMinMaxStateConstant)
        return kCurveEvalConstant;
    if (!curve.optimizedValid)
        return kCurveEvalKeyframes;
    return IsRandomState(curve.minMaxState) ? kCurveEvalPolynomialRandom : kCurveEvalPolynomial;
}

// One particle's value in a loop specialised by mode.
template<ParticleSystemCurveEvalMode mode>
inline float EvaluateInMode(const MinMaxCurve& curve, float t, float random)
{
    if (mode == kCurveEvalConstant)
        return curve.scalar;
    if (mode == kCurveEvalPolynomial)
        return curve.optimizedCurves.max.Evaluate(t);
    if (mode == kCurveEvalPolynomialRandom)
        return curve.optimizedCurves.Evaluate(t, random);
    const float value = curve.maxCurve.Evaluate(t) * curve.scalar;
    if (curve.minMaxState == kMinMaxStateRandomCurves)
        return value * random + curve.minCurve.Evaluate(t) * curve.scalar * (1.0f - random);
    return value;
}

// The one mode in which a module runs its x, y and z curves together: constant only when all
// three are; the polynomial modes only when all three are optimized (the random one when all
// three are random as well).
inline ParticleSystemCurveEvalMode GetCurveEvalMode(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    if (x.minMaxState == kMinMaxStateConstant && y.minMaxState == kMinMaxStateConstant && z.minMaxState == kMinMaxStateConstant)
        return kCurveEvalConstant;
    if (!x.optimizedValid || !y.optimizedValid || !z.optimizedValid)
        return kCurveEvalKeyframes;
    if (IsRandomState(x.minMaxState) && IsRandomState(y.minMaxState) && IsRandomState(z.minMaxState))
        return kCurveEvalPolynomialRandom;
    return kCurveEvalPolynomial;
}

// Widens range by the exact range of the keyframe curve.
void CalculateCurveRangesValue(Vector2f& range, const AnimationCurve& curve);

// The keys become two flat keys (0, value) and (1, value), and the optimized form is built
// from them with scale 1.
void SetPolynomialCurveToValue(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve, float value);
// Keys (0, 0) leaving with slope 1 and (1, 1) arriving with slope 1, then the same build.
void SetPolynomialCurveToLinear(AnimationCurve& curve, OptimizedPolynomialCurve& polyCurve);
// At most three keys; with two or more the first is moved to time 0 and the last to time 1.
void ConstrainToPolynomialCurve(AnimationCurve& curve);

// A module's per-particle random draws come from a generator seeded with the particle's seed
// plus the module's own constant: the first output gives the float factor in [0, 1] and the
// random byte of the gradients; later factors are the generator's following outputs.
inline float GenerateRandom(uint32_t seed)
{
    Rand random(seed);
    return Rand::GetFloatFromInt(random.Get());
}

// The factors of x, y and z: the generator's first three outputs.
inline Vector3f GenerateRandom3(uint32_t seed)
{
    Rand random(seed);
    const float x = Rand::GetFloatFromInt(random.Get());
    const float y = Rand::GetFloatFromInt(random.Get());
    return Vector3f(x, y, Rand::GetFloatFromInt(random.Get()));
}

inline uint32_t GenerateRandomByte(uint32_t seed)
{
    Rand random(seed);
    return (random.Get() >> 15) & 0xFF;
}
