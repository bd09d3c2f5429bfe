// Tests of the particle curves: which key sets get the optimized and the general polynomial
// forms (after a read), the keyframe evaluation of the states, ranges, the closed-form integrals
// against numerical quadrature of the keyframe curve, the cubic root solver against a reference
// in double precision, and the stored layout.
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"

namespace
{
typedef AnimationCurve::Keyframe Key;

void SetKeys(AnimationCurve& curve, const std::vector<Key>& keys)
{
    curve.Assign(keys.data(), keys.data() + keys.size());
}

// Keys at the times, each of value 2·time + 1 with slopes 0.
std::vector<Key> KeysAtTimes(const std::vector<float>& times)
{
    std::vector<Key> keys;
    for (float time : times)
        keys.push_back(Key(time, 2.0f * time + 1.0f));
    return keys;
}

std::vector<float> EvenTimes(int count, float first)
{
    std::vector<float> times;
    for (int i = 0; i < count; ++i)
        times.push_back(first + (1.0f - first) * (float)i / (float)(count - 1));
    return times;
}

MinMaxCurve ReadBack(MinMaxCurve& curve)
{
    MinMaxCurve read;
    EXPECT_TRUE(ObjectTransferTest::ReadValue<false>(read, ObjectTransferTest::WriteValue<false>(curve)));
    return read;
}

// A curve of random keys: the first at time 0 or later, the last at 1 or earlier as asked.
AnimationCurve RandomCurve(std::mt19937& random, int keyCount, bool startAtZero, bool endAtOne)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), slope(-3.0f, 3.0f);
    const float first = startAtZero ? 0.0f : 0.15f;
    const float last = endAtOne ? 1.0f : 0.85f;
    std::vector<Key> keys;
    for (int i = 0; i < keyCount; ++i)
    {
        const float time = keyCount == 1 ? first : first + (last - first) * (float)i / (float)(keyCount - 1);
        Key key(time, value(random));
        key.inSlope = slope(random);
        key.outSlope = slope(random);
        keys.push_back(key);
    }
    AnimationCurve curve;
    SetKeys(curve, keys);
    return curve;
}

// ∫0^t f and ∫0^t ∫0^s f = ∫0^t (t − s)·f(s) ds by Simpson's rule on the keyframe curve.
double Quadrature(const AnimationCurve& curve, double t, bool twice)
{
    const int n = 4000;
    const double h = t / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i)
    {
        const double s = h * i;
        const double weight = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        sum += weight * curve.Evaluate((float)s) * (twice ? t - s : 1.0);
    }
    return sum * h / 3.0;
}

bool NearAny(double x, const std::vector<double>& candidates, double tolerance)
{
    for (double candidate : candidates)
        if (std::fabs(x - candidate) <= tolerance)
            return true;
    return false;
}

// The real roots of a·x³ + b·x² + c·x + d in double: bisection between the critical points.
// A root at a critical point (a double root) is reported separately: the cubic touches zero
// there without crossing it.
struct ReferenceRoots
{
    std::vector<double> crossing;
    std::vector<double> touching;
};

ReferenceRoots ReferenceCubicRoots(double a, double b, double c, double d)
{
    const auto value = [&](double x) { return ((a * x + b) * x + c) * x + d; };
    const double bound = 1.0 + std::max({ std::fabs(b / a), std::fabs(c / a), std::fabs(d / a) });
    std::vector<double> stops = { -bound };
    const double discriminant = 4.0 * b * b - 12.0 * a * c;
    ReferenceRoots roots;
    if (discriminant >= 0.0)
        for (double sign : { -1.0, 1.0 })
        {
            const double critical = (-2.0 * b + sign * std::sqrt(discriminant)) / (6.0 * a);
            if (std::fabs(value(critical)) < 1e-9)
                roots.touching.push_back(critical);
            stops.push_back(critical);
        }
    stops.push_back(bound);
    std::sort(stops.begin(), stops.end());
    for (size_t i = 0; i + 1 < stops.size(); ++i)
    {
        double lo = stops[i], hi = stops[i + 1];
        if (value(lo) * value(hi) >= 0.0)
            continue;
        for (int k = 0; k < 200; ++k)
        {
            const double mid = 0.5 * (lo + hi);
            (value(lo) * value(mid) <= 0.0 ? hi : lo) = mid;
        }
        // Rounding can split a double root into two crossings right beside it.
        const double root = 0.5 * (lo + hi);
        (NearAny(root, roots.touching, 1e-4) ? roots.touching : roots.crossing).push_back(root);
    }
    return roots;
}

}

TEST(ParticleSystemCurves, KeySetsGetTheFormsTheirKeysAllow)
{
    struct Row
    {
        const char* name;
        std::vector<float> maxTimes;
        int16_t state;
        std::vector<float> minTimes;
        bool optimized;
        float splitTime;
        std::vector<float> segmentEnds;
        bool procedural;
    };
    const Row rows[] = {
        { "three keys at 0, 0.3 and 1", { 0.0f, 0.3f, 1.0f }, kMinMaxStateCurve, {}, true, 0.3f, { 0.3f, 1.01f }, true },
        { "two keys at 0 and 1", { 0.0f, 1.0f }, kMinMaxStateCurve, {}, true, 1.0f, { 1.01f }, true },
        { "a fourth key", { 0.0f, 0.3f, 0.6f, 1.0f }, kMinMaxStateCurve, {}, false, 0.0f, { 0.3f, 0.6f, 1.01f }, true },
        { "a first key at 0.001", { 0.001f, 1.0f }, kMinMaxStateCurve, {}, false, 0.0f, { 0.001f, 1.01f }, true },
        { "keys at 0.25 and 0.75", { 0.25f, 0.75f }, kMinMaxStateCurve, {}, false, 0.0f, { 0.25f, 0.75f, 1.01f }, true },
        { "nine keys from 0 to 1", EvenTimes(9, 0.0f), kMinMaxStateCurve, {}, false, 0.0f, { 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.01f }, true },
        { "ten keys from 0 to 1", EvenTimes(10, 0.0f), kMinMaxStateCurve, {}, false, 0.0f, {}, false },
        { "nine keys from 0.1 to 1", EvenTimes(9, 0.1f), kMinMaxStateCurve, {}, false, 0.0f, {}, false },
        { "random curves whose min curve has four keys", { 0.0f, 1.0f }, kMinMaxStateRandomCurves, { 0.0f, 0.3f, 0.6f, 1.0f }, false, 0.0f, { 1.01f }, true },
        { "one curve beside an unused four-key min curve", { 0.0f, 1.0f }, kMinMaxStateCurve, { 0.0f, 0.3f, 0.6f, 1.0f }, true, 1.0f, { 1.01f }, true },
        { "random curves whose min curve needs nine segments", { 0.0f, 1.0f }, kMinMaxStateRandomCurves, EvenTimes(10, 0.0f), false, 0.0f, { 1.01f }, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MinMaxCurve curve;
        curve.minMaxState = row.state;
        SetKeys(curve.maxCurve, KeysAtTimes(row.maxTimes));
        if (!row.minTimes.empty())
            SetKeys(curve.minCurve, KeysAtTimes(row.minTimes));
        const MinMaxCurve read = ReadBack(curve);

        EXPECT_EQ(read.optimizedValid, row.optimized);
        if (row.optimized)
        {
            EXPECT_FLOAT_EQ(read.optimizedCurves.max.splitTime, row.splitTime);
        }
        EXPECT_EQ(CurvesSupportProcedural(read.GetAnimationCurves(), read.minMaxState), row.procedural);

        PolynomialCurve general;
        ASSERT_TRUE(general.BuildCurve(read.maxCurve, 1.0f));
        if (row.segmentEnds.empty())
        {
            // Too many segments: the first eight are kept, the last ending at 1.01.
            EXPECT_EQ(general.segmentCount, 8);
            EXPECT_FLOAT_EQ(general.segmentEnds[7], 1.01f);
            continue;
        }
        ASSERT_EQ(general.segmentCount, (int)row.segmentEnds.size());
        for (size_t i = 0; i < row.segmentEnds.size(); ++i)
            EXPECT_FLOAT_EQ(general.segmentEnds[i], row.segmentEnds[i]) << i;
    }
}

TEST(ParticleSystemCurves, TheGeneralFormHoldsConstantsBeforeTheFirstAndAfterTheLastKey)
{
    AnimationCurve curve;
    SetKeys(curve, { Key(0.25f, 3.0f), Key(0.75f, 5.0f) });
    PolynomialCurve general;
    general.BuildCurve(curve, 2.0f);
    ASSERT_EQ(general.segmentCount, 3);
    EXPECT_FLOAT_EQ(general.Evaluate(0.1f), 6.0f);
    EXPECT_FLOAT_EQ(general.Evaluate(0.5f), 8.0f);
    EXPECT_FLOAT_EQ(general.Evaluate(0.9f), 10.0f);
    EXPECT_FLOAT_EQ(general.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(general.Evaluate(1.5f), 1.0f);
}

TEST(ParticleSystemCurves, ACurveNeedingMoreThanEightSegmentsWritesNoFurther)
{
    struct Guarded
    {
        PolynomialCurve curve;
        unsigned char after[64];
    };
    Guarded guarded;
    memset(guarded.after, 0xA5, sizeof(guarded.after));
    AnimationCurve curve;
    SetKeys(curve, KeysAtTimes(EvenTimes(14, 0.1f)));
    EXPECT_FALSE(PolynomialCurve::IsValidCurve(curve));
    EXPECT_TRUE(guarded.curve.BuildCurve(curve, 1.0f));
    EXPECT_EQ(guarded.curve.segmentCount, 8);
    for (unsigned char byte : guarded.after)
        ASSERT_EQ(byte, 0xA5);
    guarded.curve.DoubleIntegrate();
    for (unsigned char byte : guarded.after)
        ASSERT_EQ(byte, 0xA5);
}

TEST(ParticleSystemCurves, RandomConstantsBlendTheFirstKeysWhateverTheTime)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxStateRandomConstants;
    SetKeys(curve.maxCurve, { Key(0.0f, 5.0f), Key(0.5f, 9.0f), Key(1.0f, -3.0f) });
    SetKeys(curve.minCurve, { Key(0.0f, 2.0f), Key(1.0f, 7.0f) });
    for (int built = 0; built < 2; ++built)
    {
        if (built == 1)
            curve.BuildOptimizedCurves();
        for (float t : { 0.0f, 0.3f, 0.9f })
            for (float r : { 0.0f, 0.25f, 1.0f })
                EXPECT_FLOAT_EQ(Evaluate(curve, t, r), 5.0f * r + 2.0f * (1.0f - r)) << "t " << t << " r " << r << " built " << built;
    }

    // The constants live in the first keys; curves without keys count as 0.
    curve.minCurve.Assign(nullptr, nullptr);
    EXPECT_FLOAT_EQ(Evaluate(curve, 0.5f, 0.5f), 2.5f);
    curve.maxCurve.Assign(nullptr, nullptr);
    EXPECT_EQ(Evaluate(curve, 0.5f, 0.5f), 0.0f);
}

TEST(ParticleSystemCurves, EveryStateEvaluatesAsItsRuleSays)
{
    MinMaxCurve curve;
    curve.scalar = 2.0f;
    SetKeys(curve.maxCurve, { Key(0.0f, 1.0f), Key(1.0f, 3.0f) });
    SetKeys(curve.minCurve, { Key(0.0f, -1.0f), Key(1.0f, -1.0f) });
    struct Row
    {
        const char* name;
        int16_t state;
        bool build;
        float expected;
    };
    // At t = 0.5 the max curve is 2 and the min curve -1 (flat slopes make the middle the mean).
    const Row rows[] = {
        { "constant", kMinMaxStateConstant, false, 2.0f },
        { "curve by its keys", kMinMaxStateCurve, false, 4.0f },
        { "curve by its optimized form", kMinMaxStateCurve, true, 4.0f },
        { "random curves by their keys", kMinMaxStateRandomCurves, false, 2.0f * (2.0f * 0.75f - 1.0f * 0.25f) },
        { "random curves by their optimized forms", kMinMaxStateRandomCurves, true, 2.0f * (2.0f * 0.75f - 1.0f * 0.25f) },
    };
    for (const Row& row : rows)
    {
        curve.minMaxState = row.state;
        curve.optimizedValid = false;
        if (row.build)
            curve.BuildOptimizedCurves();
        EXPECT_FLOAT_EQ(Evaluate(curve, 0.5f, 0.75f), row.expected) << row.name;
        float inMode = 0.0f;
        switch (GetCurveEvalMode(curve))
        {
            case kCurveEvalConstant: inMode = EvaluateInMode<kCurveEvalConstant>(curve, 0.5f, 0.75f); break;
            case kCurveEvalPolynomial: inMode = EvaluateInMode<kCurveEvalPolynomial>(curve, 0.5f, 0.75f); break;
            case kCurveEvalPolynomialRandom: inMode = EvaluateInMode<kCurveEvalPolynomialRandom>(curve, 0.5f, 0.75f); break;
            case kCurveEvalKeyframes: inMode = EvaluateInMode<kCurveEvalKeyframes>(curve, 0.5f, 0.75f); break;
        }
        EXPECT_FLOAT_EQ(inMode, row.expected) << row.name;
    }
}

TEST(ParticleSystemCurves, RangesOfTheKeysAndOfTheIntegrals)
{
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxStateCurve;
    curve.scalar = -2.0f;
    SetKeys(curve.maxCurve, { Key(0.0f, 1.0f), Key(1.0f, 3.0f) });
    const Vector2f range = curve.FindMinMax();
    EXPECT_FLOAT_EQ(range.x, -2.0f);
    EXPECT_FLOAT_EQ(range.y, -6.0f);
    EXPECT_GT(range.x, range.y);

    // A random pair's range spans both curves.
    Key peak(0.5f, 2.0f);
    SetKeys(curve.maxCurve, { Key(0.0f, 0.0f), peak, Key(1.0f, 0.0f) });
    curve.minMaxState = kMinMaxStateRandomCurves;
    SetKeys(curve.minCurve, { Key(0.0f, -4.0f), Key(1.0f, -4.0f) });
    curve.scalar = 1.0f;
    const Vector2f both = curve.FindMinMax();
    EXPECT_FLOAT_EQ(both.x, -4.0f);
    EXPECT_FLOAT_EQ(both.y, 2.0f);

    // A constant 1 integrates twice to t²/2: 0 at the start, 0.5 at the end.
    MinMaxCurve one;
    for (int built = 0; built < 2; ++built)
    {
        if (built == 1)
            one.BuildOptimizedCurves();
        const Vector2f doubleIntegrated = one.FindMinMaxDoubleIntegrated();
        EXPECT_EQ(doubleIntegrated.x, 0.0f) << built;
        EXPECT_NEAR(doubleIntegrated.y, 0.5f, 1e-6f) << built;
        const Vector2f integrated = one.FindMinMaxIntegrated();
        EXPECT_EQ(integrated.x, 0.0f) << built;
        EXPECT_NEAR(integrated.y, built == 1 ? 1.0f : 1.01f, 1e-6f) << built;
    }
}

TEST(ParticleSystemCurves, IntegralsAgreeWithQuadratureOfTheKeys)
{
    std::mt19937 random(20240611);
    const float times[] = { 0.1f, 0.37f, 0.5f, 0.83f, 1.0f };
    for (int trial = 0; trial < 60; ++trial)
    {
        SCOPED_TRACE(trial);
        const bool optimizedForm = trial % 2 == 0;
        const int keyCount = optimizedForm ? 2 + trial % 4 / 2 : 2 + trial % 6;
        const AnimationCurve curve = RandomCurve(random, keyCount, optimizedForm || trial % 3 != 0, optimizedForm || trial % 5 != 0);
        OptimizedPolynomialCurve optimized, optimizedTwice;
        PolynomialCurve general, generalTwice;
        if (optimizedForm)
        {
            ASSERT_TRUE(optimized.BuildOptimizedCurve(curve, 1.0f));
            optimizedTwice = optimized;
            optimized.Integrate();
            optimizedTwice.DoubleIntegrate();
        }
        general.BuildCurve(curve, 1.0f);
        generalTwice = general;
        general.Integrate();
        generalTwice.DoubleIntegrate();
        for (float t : times)
        {
            const double once = Quadrature(curve, t, false), twice = Quadrature(curve, t, true);
            EXPECT_NEAR(general.EvaluateIntegrated(t), once, 1e-4) << "t " << t;
            EXPECT_NEAR(generalTwice.EvaluateDoubleIntegrated(t), twice, 1e-4) << "t " << t;
            if (optimizedForm)
            {
                EXPECT_NEAR(optimized.EvaluateIntegrated(t), once, 1e-4) << "t " << t;
                EXPECT_NEAR(optimizedTwice.EvaluateDoubleIntegrated(t), twice, 1e-4) << "t " << t;
            }
        }

        // The range found from the roots holds every sampled value of the integral and reaches
        // its extremes.
        const auto expectRangeOfSamples = [](const auto& integrated, float end) {
            const Vector2f found = integrated.FindMinMaxIntegrated();
            float low = 0.0f, high = 0.0f;
            for (int i = 0; i <= 2000; ++i)
            {
                const float value = integrated.EvaluateIntegrated(end * (float)i / 2000.0f);
                low = std::min(low, value);
                high = std::max(high, value);
            }
            EXPECT_NEAR(found.x, low, 1e-4f);
            EXPECT_NEAR(found.y, high, 1e-4f);
        };
        expectRangeOfSamples(general, 1.01f);
        if (optimizedForm)
            expectRangeOfSamples(optimized, 1.0f);
    }
}

TEST(ParticleSystemCurves, CubicRootsAgreeWithADoublePrecisionReference)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<double> rootOf(-2.0, 2.0), leading(0.5, 3.0);
    struct Cubic
    {
        double a, b, c, d;
    };
    const auto fromRoots = [](double a, double r1, double r2, double r3) {
        return Cubic { a, -a * (r1 + r2 + r3), a * (r1 * r2 + r1 * r3 + r2 * r3), -a * r1 * r2 * r3 };
    };
    std::vector<Cubic> cubics;
    for (int i = 0; i < 200; ++i)
    {
        const double a = (i % 2 ? -1.0 : 1.0) * leading(random);
        double r1 = rootOf(random), r2 = rootOf(random), r3 = rootOf(random);
        // Roots kept apart so that float accuracy tells them apart.
        if (std::fabs(r1 - r2) < 0.3 || std::fabs(r1 - r3) < 0.3 || std::fabs(r2 - r3) < 0.3)
            continue;
        switch (i % 4)
        {
            case 0: cubics.push_back(fromRoots(a, r1, r2, r3)); break;
            // A double root.
            case 1: cubics.push_back(fromRoots(a, r1, r1, r2)); break;
            // One real root and a complex pair: (x − r1)(x² − 2·r2·x + r2² + 1).
            case 2: cubics.push_back(Cubic { a, -a * (2.0 * r2 + r1), a * (r2 * r2 + 1.0 + 2.0 * r1 * r2), -a * r1 * (r2 * r2 + 1.0) }); break;
            // A quadratic: the cubic term is below the solver's threshold.
            case 3: cubics.push_back(Cubic { 0.0, a, -a * (r1 + r2), a * r1 * r2 }); break;
        }
    }
    ASSERT_GT(cubics.size(), 60u);
    for (const Cubic& cubic : cubics)
    {
        SCOPED_TRACE(testing::Message() << cubic.a << " " << cubic.b << " " << cubic.c << " " << cubic.d);
        float found[3];
        const int count = CubicPolynomialRootsGeneric(found, cubic.a, cubic.b, cubic.c, cubic.d);
        ReferenceRoots reference;
        if (cubic.a == 0.0)
        {
            const double discriminant = cubic.c * cubic.c - 4.0 * cubic.b * cubic.d;
            reference.crossing = { (-cubic.c + std::sqrt(discriminant)) / (2.0 * cubic.b), (-cubic.c - std::sqrt(discriminant)) / (2.0 * cubic.b) };
        }
        else
            reference = ReferenceCubicRoots(cubic.a, cubic.b, cubic.c, cubic.d);
        std::vector<double> every = reference.crossing;
        every.insert(every.end(), reference.touching.begin(), reference.touching.end());
        // A found root is a root; near a double root float deflation loses half the digits.
        for (int i = 0; i < count; ++i)
        {
            ASSERT_FALSE(std::isnan(found[i]));
            EXPECT_TRUE(NearAny(found[i], every, reference.touching.empty() ? 1e-3 : 3e-3)) << "found " << found[i];
        }
        // Every root the cubic crosses zero at is found; where it only touches zero the root
        // changes no sign, and rounding may leave it out.
        std::vector<double> foundRoots(found, found + count);
        for (double root : reference.crossing)
            EXPECT_TRUE(NearAny(root, foundRoots, 1e-3)) << "reference " << root;
    }
}

TEST(ParticleSystemCurves, CubicsWithoutALinearTermKeepTheirRoot)
{
    struct Row
    {
        const char* name;
        double a, b, c, d;
        float root;
    };
    const Row rows[] = {
        { "x³ + 1", 1.0, 0.0, 0.0, 1.0, -1.0f },
        { "x³", 1.0, 0.0, 0.0, 0.0, 0.0f },
        { "(x − 2)³", 1.0, -6.0, 12.0, -8.0, 2.0f },
        { "2x³ − 16", 2.0, 0.0, 0.0, -16.0, 2.0f },
    };
    for (const Row& row : rows)
    {
        float roots[3];
        const int count = CubicPolynomialRootsGeneric(roots, row.a, row.b, row.c, row.d);
        ASSERT_GE(count, 1) << row.name;
        for (int i = 0; i < count; ++i)
        {
            ASSERT_FALSE(std::isnan(roots[i])) << row.name;
            EXPECT_NEAR(roots[i], row.root, 1e-3f) << row.name;
        }
    }
}

TEST(ParticleSystemCurves, ShapingHelpersGiveCurvesTheOptimizedFormAccepts)
{
    AnimationCurve curve;
    SetKeys(curve, KeysAtTimes({ 0.1f, 0.3f, 0.5f, 0.7f, 0.9f }));
    EXPECT_FALSE(IsValidPolynomialCurve(curve));
    ConstrainToPolynomialCurve(curve);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 0.3f);
    EXPECT_EQ(curve.GetKey(2).time, 1.0f);
    EXPECT_TRUE(IsValidPolynomialCurve(curve));

    OptimizedPolynomialCurve linear;
    SetPolynomialCurveToLinear(curve, linear);
    for (float t : { 0.0f, 0.25f, 0.6f, 1.0f })
    {
        EXPECT_NEAR(linear.Evaluate(t), t, 1e-6f);
        EXPECT_NEAR(curve.Evaluate(t), t, 1e-6f);
    }
    OptimizedPolynomialCurve flat;
    SetPolynomialCurveToValue(curve, flat, 4.0f);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.7f), 4.0f);
}

TEST(ParticleSystemCurves, TheStoredLayoutEndsWithTheStateAndAnAlignment)
{
    MinMaxCurve curve;
    curve.scalar = 0.5f;
    curve.minMaxState = kMinMaxStateRandomCurves;
    const std::vector<uint8_t> written = ObjectTransferTest::WriteValue<false>(curve);

    // "scalar"; two "AnimationCurve"s (key count, keys of four floats, two wrap-mode ints); the
    // SInt16 state and two bytes of padding. Default keys: (0, 1) and (1, 1); (0, 0) and (1, 0).
    std::vector<uint8_t> expected;
    const auto appendFloat = [&expected](float value) {
        int32_t bits;
        memcpy(&bits, &value, sizeof(bits));
        ObjectTransferTest::AppendInt(expected, bits);
    };
    appendFloat(0.5f);
    for (float value : { 1.0f, 0.0f })
    {
        ObjectTransferTest::AppendInt(expected, 2);
        for (float time : { 0.0f, 1.0f })
        {
            appendFloat(time);
            appendFloat(value);
            appendFloat(0.0f);
            appendFloat(0.0f);
        }
        ObjectTransferTest::AppendInt(expected, 2);
        ObjectTransferTest::AppendInt(expected, 2);
    }
    expected.insert(expected.end(), { 2, 0, 0, 0 });
    EXPECT_EQ(written, expected);

    const TypeTree tree = ObjectTransferTest::DescribeStored(curve, "MinMaxCurve");
    ASSERT_EQ(tree.m_Children.size(), 4u);
    const TypeTree& state = tree.m_Children.back();
    EXPECT_STREQ(state.m_Name.c_str(), "minMaxState");
    EXPECT_STREQ(state.m_Type.c_str(), "SInt16");
    EXPECT_NE(state.m_MetaFlag & kMetaAlignAfter, 0);

    // The stored wrap mode 2 reads back as clamp; the read builds the optimized forms.
    MinMaxCurve read;
    ASSERT_TRUE(ObjectTransferTest::ReadValue<false>(read, expected));
    EXPECT_EQ(read.minMaxState, kMinMaxStateRandomCurves);
    EXPECT_TRUE(read.optimizedValid);
    EXPECT_FLOAT_EQ(Evaluate(read, 0.3f, 0.25f), 0.5f * 0.25f);
}
