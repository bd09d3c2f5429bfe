// Curves: random float, vector and quaternion curves against a double-precision Hermite evaluator
// in every pair of wrap modes, the segment cache's ranges, stepped segments, degenerate key
// ranges, key edits and the whole-curve edits.
#include "Runtime/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();
// The numbers SetPreInfinity and SetPostInfinity take. The stored ones differ: 8 is stored as 2, 2
// as 1 and 4 as 0.
enum { kWrapRepeat = 2, kWrapPingPong = 4, kWrapClamp = 8 };

// Counts the floats in T, which therefore must hold nothing else. A count of 4 is what the
// reference takes as the sign of a quaternion.
template<class T>
constexpr int kComponents = (int)(sizeof(T) / sizeof(float));
template<class T>
const float* Floats(const T& v) { return reinterpret_cast<const float*>(&v); }
template<class T>
float* Floats(T& v) { return reinterpret_cast<float*>(&v); }

// The curve as the mathematics defines it, in double precision, with a linear key search.
template<class T>
struct ReferenceCurve
{
    std::vector<KeyframeTpl<T>> keys;
    int preWrap;
    int postWrap;

    // Needs keys in ascending time. With keys at 0 and 2, repeat takes 5 to 5 - 2 * 2 = 1.
    // Ping-pong takes 3 to a mirrored offset of 3 - 0 - 2 = 1 and so to 2 - 1 = 1.
    double WrapTime(double t) const
    {
        const double begin = keys.front().time;
        const double end = keys.back().time;
        // Both ends count as inside, so the last key time stays itself here, while a repeating
        // curve already starts over at it. NearKey keeps such times out of the comparison.
        if (t >= begin && t <= end)
            return t;
        const int mode = t < begin ? preWrap : postWrap;
        if (mode == kWrapClamp)
            return t < begin ? begin : end;
        const double range = end - begin;
        const double offset = t - begin;
        // floor rounds towards minus infinity, so times before the first key land inside the range
        // too: offset -0.5 with range 2 gives -0.5 + 2 = 1.5. A truncating remainder would stay
        // negative.
        if (mode == kWrapRepeat)
            return offset - range * std::floor(offset / range) + begin;
        const double mirrored = offset - 2.0 * range * std::floor(offset / (2.0 * range)) - range;
        return range - std::fabs(mirrored) + begin;
    }

    double Component(double t, int c) const
    {
        const double wrapped = WrapTime(t);
        // Has to come before the step test: a stepped last segment holds its left value up to the
        // last key, but at that key the curve takes the key's own value.
        if (wrapped >= keys.back().time)
            return Floats(keys.back().value)[c];
        size_t lhs = 0;
        // A time equal to an inner key belongs to the segment that starts there. The bound is
        // written as lhs + 2 so that the search stops at the last segment and keys[lhs + 1]
        // exists.
        while (lhs + 2 < keys.size() && keys[lhs + 1].time <= wrapped)
            ++lhs;
        const KeyframeTpl<T>& left = keys[lhs];
        const KeyframeTpl<T>& right = keys[lhs + 1];
        // A float or vector component steps only on its own slopes, while one infinite slope in a
        // quaternion steps all four components. Only +inf compares equal, and either end of the
        // segment is enough.
        bool stepped = false;
        for (int k = 0; k < kComponents<T>; ++k)
            if ((k == c || kComponents<T> == 4) && (Floats(left.outSlope)[k] == kInf || Floats(right.inSlope)[k] == kInf))
                stepped = true;
        if (stepped)
            return Floats(left.value)[c];
        // The basis works on s from 0 to 1 and slopes are per unit of time, hence the factor dx on
        // both slope terms. At s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
        const double dx = (double)right.time - left.time;
        const double s = (wrapped - left.time) / dx;
        const double h00 = 2 * s * s * s - 3 * s * s + 1;
        const double h10 = s * s * s - 2 * s * s + s;
        const double h01 = -2 * s * s * s + 3 * s * s;
        const double h11 = s * s * s - s * s;
        return h00 * Floats(left.value)[c] + h10 * dx * Floats(left.outSlope)[c] + h01 * Floats(right.value)[c] + h11 * dx * Floats(right.inSlope)[c];
    }

    // Samples whose wrapped time lies next to a key may fall on either side of a jump (a step, or
    // the seam of a repetition) by float rounding; outside a clamp there is no such doubt.
    bool NearKey(double t) const
    {
        const double wrapped = WrapTime(t);
        const bool clamped = (t < keys.front().time && preWrap == kWrapClamp) || (t > keys.back().time && postWrap == kWrapClamp);
        // Must be decided before the distance check. A clamped time wraps exactly onto the first
        // or last key, so its distance is 0 and every clamped sample would be skipped.
        if (clamped)
            return false;
        for (const KeyframeTpl<T>& key : keys)
            if (std::fabs(wrapped - key.time) < 2e-3)
                return true;
        return false;
    }
};

class CurveReference : public ::testing::Test
{
protected:
    // The fixed seed makes a failure repeatable. The test framework builds a new fixture for each
    // test, so each type starts from the same generator state and no test depends on another
    // having run.
    std::mt19937 m_Random { 20261217 };

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }

    // With allowStep about one component in ten becomes +inf, chosen separately for each, so
    // vectors and quaternions also get mixed slopes. Key values are made without it, since they
    // have to stay finite.
    template<class T>
    T RandomValue(float range, bool allowStep)
    {
        T value;
        for (int c = 0; c < kComponents<T>; ++c)
            Floats(value)[c] = allowStep && Uniform(0.0f, 1.0f) < 0.1f ? kInf : Uniform(-range, range);
        return value;
    }

    template<class T>
    std::vector<KeyframeTpl<T>> RandomKeys()
    {
        std::vector<KeyframeTpl<T>> keys;
        // Two to seven keys, so there is at least one segment and the reference never divides by a
        // range of zero.
        const int count = 2 + (int)(m_Random() % 6);
        float time = Uniform(-3.0f, 3.0f);
        for (int i = 0; i < count; ++i)
        {
            KeyframeTpl<T> key(time, RandomValue<T>(5.0f, false));
            key.inSlope = RandomValue<T>(5.0f, true);
            key.outSlope = RandomValue<T>(5.0f, true);
            keys.push_back(key);
            // The gap of at least 0.1 keeps times strictly ascending, so AddKey accepts each key,
            // and keeps segments well above the 1e-4 below which the curve computes with a longer
            // segment than the real one.
            time += Uniform(0.1f, 1.5f);
        }
        return keys;
    }

    // Each of the 60 rounds draws new keys for each of the nine wrap pairs, 540 curves in all. The
    // function returns void because the ASSERT macros need that; the first mismatch ends the whole
    // comparison.
    template<class T>
    void CompareWithReference(const char* typeName)
    {
        const int kWraps[] = { kWrapClamp, kWrapRepeat, kWrapPingPong };
        for (int curveIndex = 0; curveIndex < 60; ++curveIndex)
        {
            for (int pre : kWraps)
                for (int post : kWraps)
                {
                    ReferenceCurve<T> reference { RandomKeys<T>(), pre, post };
                    AnimationCurveTpl<T> curve;
                    for (const KeyframeTpl<T>& key : reference.keys)
                        ASSERT_GE(curve.AddKey(key), 0);
                    curve.SetPreInfinity(pre);
                    curve.SetPostInfinity(post);
                    const float begin = reference.keys.front().time;
                    const float range = reference.keys.back().time - begin;
                    // Random times exercise the binary search, a sweep the neighbouring segments.
                    std::vector<float> times;
                    // Reaches three ranges beyond the keys on either side, so several repetitions
                    // and mirrorings are covered.
                    for (int i = 0; i < 150; ++i)
                        times.push_back(Uniform(begin - 3.0f * range, begin + 4.0f * range));
                    // Runs from one range before the first key to one range after the last, in
                    // steps of a fiftieth of the range, so successive times mostly share a segment
                    // or move to the next.
                    for (int i = 0; i <= 150; ++i)
                        times.push_back(begin - range + 3.0f * range * (float)i / 150.0f);
                    for (float t : times)
                    {
                        if (reference.NearKey(t))
                            continue;
                        // The same curve object serves all times, so each call meets the cache the
                        // previous one left. The uncached call beside it tells a stale cache from
                        // wrong arithmetic.
                        const T cached = curve.Evaluate(t);
                        T uncached;
                        curve.EvaluateWithoutCache(t, uncached);
                        for (int c = 0; c < kComponents<T>; ++c)
                        {
                            const double expected = reference.Component(t, c);
                            // Absolute up to a magnitude of 1 and relative above it: an expected 5
                            // may be off by 0.01.
                            const double tolerance = 2e-3 * std::max(1.0, std::fabs(expected));
                            ASSERT_NEAR(Floats(cached)[c], expected, tolerance) << typeName << " curve " << curveIndex << " pre " << pre << " post " << post << " t " << t << " component " << c;
                            ASSERT_NEAR(Floats(uncached)[c], expected, tolerance) << typeName << " uncached, curve " << curveIndex << " pre " << pre << " post " << post << " t " << t << " component " << c;
                        }
                    }
                }
        }
    }
};

// Keys go in through AddKey and its result is dropped, so a second key at the same time would
// silently be missing. Tests that need such keys use Assign.
AnimationCurve MakeCurve(std::initializer_list<KeyframeFloat> keys, int preWrap = kWrapClamp, int postWrap = kWrapClamp)
{
    AnimationCurve curve;
    for (const KeyframeFloat& key : keys)
        curve.AddKey(key);
    curve.SetPreInfinity(preWrap);
    curve.SetPostInfinity(postWrap);
    return curve;
}

KeyframeFloat Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    KeyframeFloat key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}
}

TEST_F(CurveReference, FloatCurvesMatchTheHermiteSplineInEveryWrapMode)
{
    CompareWithReference<float>("float");
}

TEST_F(CurveReference, VectorCurvesMatchTheHermiteSplineInEveryWrapMode)
{
    CompareWithReference<Vector3f>("Vector3f");
}

// The components are compared as they come out of the spline. The reference does not normalize, so
// an evaluator that did would fail here.
TEST_F(CurveReference, QuaternionCurvesMatchTheHermiteSplineInEveryWrapMode)
{
    CompareWithReference<Quaternionf>("Quaternionf");
}

// The range is 2, so 5 wraps to 1. The value there is 0.125 * 2 * 1 + 0.5 * 3 + 0.125 * 2 * 1 = 2.
TEST(AnimationCurve, RepeatCachesTheRepetitionThatHoldsTheTime)
{
    AnimationCurve curve = MakeCurve({ Key(0.0f, 0.0f, 0.0f, 1.0f), Key(2.0f, 3.0f, -1.0f, 0.0f) }, kWrapRepeat, kWrapRepeat);
    const float atOne = curve.Evaluate(1.0f);
    // Without this the segment cached for time 1 would still be present, and the ranges below
    // would not come from a fresh lookup.
    curve.InvalidateCache();
    EXPECT_FLOAT_EQ(curve.Evaluate(5.0f), atOne);
    // The cached range is in the caller's unwrapped time: keys 0 and 2 shifted by two repetitions
    // of 2. The index still names the segment in the curve.
    EXPECT_EQ(curve.GetEvaluationCache().time, 4.0f);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, 6.0f);
    EXPECT_EQ(curve.GetEvaluationCache().index, 0);
    // Exactly the last key time starts the next repetition.
    curve.InvalidateCache();
    EXPECT_EQ(curve.Evaluate(2.0f), 0.0f);
}

TEST(AnimationCurve, PingPongComputesWithoutWritingTheCache)
{
    AnimationCurve curve = MakeCurve({ Key(0.0f, 0.0f, 0.0f, 1.0f), Key(2.0f, 3.0f, -1.0f, 0.0f) }, kWrapPingPong, kWrapPingPong);
    const float atOne = curve.Evaluate(1.0f);
    // A copy, not a reference: a reference would follow any write and compare the cache with
    // itself.
    const AnimationCurve::Cache before = curve.GetEvaluationCache();
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), atOne);
    // Before the first key the time mirrors at 0, so -1 reads the curve at 1, just as 3 does by
    // mirroring at 2.
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), atOne);
    EXPECT_EQ(curve.GetEvaluationCache().time, before.time);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, before.timeEnd);
    EXPECT_EQ(curve.GetEvaluationCache().coeff[0], before.coeff[0]);
}

TEST(AnimationCurve, ClampCachesTheRangesOutsideTheKeys)
{
    AnimationCurve curve = MakeCurve({ Key(1.0f, 2.0f), Key(3.0f, 5.0f) });
    EXPECT_EQ(curve.Evaluate(3.0f), 5.0f);
    EXPECT_EQ(curve.GetEvaluationCache().time, 3.0f);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, kInf);
    EXPECT_EQ(curve.Evaluate(kInf), 5.0f);
    EXPECT_EQ(curve.Evaluate(-4.0f), 2.0f);
    // The range before the keys has a finite start, 1000 before the time asked for: -4 - 1000. It
    // ends at the first key, whereas the range after the keys runs to infinity.
    EXPECT_EQ(curve.GetEvaluationCache().time, -1004.0f);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, 1.0f);

    // The clamp cache clamps whatever the wrap modes, and takes the last key time inside the range.
    curve.SetPostInfinity(kWrapRepeat);
    EXPECT_EQ(curve.EvaluateClamp(3.0f), 5.0f);
    EXPECT_EQ(curve.GetClampCache().time, 3.0f);
    // At exactly the last key the clamp cache gets an empty range, 3 to 3. Only a time beyond the
    // key, such as 7 below, makes it reach to infinity.
    EXPECT_EQ(curve.GetClampCache().timeEnd, 3.0f);
    EXPECT_EQ(curve.EvaluateClamp(7.0f), 5.0f);
    EXPECT_EQ(curve.GetClampCache().timeEnd, kInf);
    // Evaluate still follows the repeat mode while EvaluateClamp returns 5: with a range of 2,
    // both 7 and 5 wrap to the first key at 1.
    EXPECT_EQ(curve.Evaluate(7.0f), curve.Evaluate(5.0f));
}

TEST(AnimationCurve, CurvesWithoutASegmentEvaluateToTheirKeyOrZero)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(empty.EvaluateClamp(1.0f), 0.0f);
    // Starts at 1 so that the zero below proves the call wrote its output.
    float value = 1.0f;
    empty.EvaluateWithoutCache(1.0f, value);
    EXPECT_EQ(value, 0.0f);
    // The range of an empty curve is inverted, so taking the minimum and maximum with any other
    // range yields that other range.
    EXPECT_EQ(empty.GetRange().first, kInf);
    EXPECT_EQ(empty.GetRange().second, -kInf);
    EXPECT_EQ(empty.FindIndex(0.0f), -1);

    // Slopes of 3 and two wrap modes other than clamp show that neither counts with one key, where
    // the range to wrap by would be zero.
    AnimationCurve single = MakeCurve({ Key(1.0f, 7.0f, 3.0f, 3.0f) }, kWrapRepeat, kWrapPingPong);
    for (float t : { -5.0f, 1.0f, 1.5f, 100.0f })
    {
        EXPECT_EQ(single.Evaluate(t), 7.0f) << t;
        EXPECT_EQ(single.EvaluateClamp(t), 7.0f) << t;
    }
}

TEST(AnimationCurve, KeysAtOneTimeRepeatAndMirrorAsClamp)
{
    const KeyframeFloat keys[] = { Key(1.0f, 3.0f), Key(1.0f, 5.0f) };
    for (int wrap : { kWrapRepeat, kWrapPingPong })
    {
        AnimationCurve curve;
        // Assign, because AddKey refuses a second key at an existing time. The order given decides
        // the result: times before get the first key's 3, times after the last key's 5.
        curve.Assign(keys, keys + 2);
        curve.SetPreInfinity(wrap);
        curve.SetPostInfinity(wrap);
        EXPECT_EQ(curve.Evaluate(-2.0f), 3.0f) << wrap;
        EXPECT_EQ(curve.Evaluate(4.0f), 5.0f) << wrap;
        EXPECT_EQ(curve.WrapTime(4.0f), 1.0f) << wrap;
        float value = 0.0f;
        curve.EvaluateWithoutCache(-2.0f, value);
        // Only the absence of NaN is asked of the uncached path, which a division by the zero
        // range could produce. Which of the values comes out is left open.
        EXPECT_FALSE(std::isnan(value)) << wrap;
    }
}

TEST(AnimationCurve, InfiniteSlopesStepOnlyWhenPositive)
{
    AnimationCurve stepped = MakeCurve({ Key(0.0f, 1.0f, 0.0f, kInf), Key(1.0f, 4.0f) });
    // Just before the second key the value is still 1; without the step it would be close to 4.
    EXPECT_EQ(stepped.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(stepped.EvaluateClamp(0.5f), 1.0f);
    float value = 0.0f;
    stepped.EvaluateWithoutCache(0.5f, value);
    EXPECT_EQ(value, 1.0f);

    // Vectors step per component; a quaternion steps as a whole.
    KeyframeTpl<Vector3f> vectorFrom(0.0f, Vector3f(0.0f, 1.0f, 2.0f));
    KeyframeTpl<Vector3f> vectorTo(1.0f, Vector3f(4.0f, 5.0f, 6.0f));
    // Only y holds its left value of 1. x and z interpolate to their midpoints, (0 + 4) / 2 = 2
    // and (2 + 6) / 2 = 4.
    vectorFrom.outSlope.y = kInf;
    AnimationCurveTpl<Vector3f> vectorCurve;
    vectorCurve.AddKey(vectorFrom);
    vectorCurve.AddKey(vectorTo);
    const Vector3f vectorMid = vectorCurve.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(vectorMid.x, 2.0f);
    EXPECT_EQ(vectorMid.y, 1.0f);
    EXPECT_FLOAT_EQ(vectorMid.z, 4.0f);

    KeyframeTpl<Quaternionf> rotationFrom(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    KeyframeTpl<Quaternionf> rotationTo(1.0f, Quaternionf(1.0f, 0.0f, 0.0f, 0.0f));
    // The infinite slope sits on the in side of the second key and in one component, yet the whole
    // rotation stays at the first key.
    rotationTo.inSlope.z = kInf;
    AnimationCurveTpl<Quaternionf> rotationCurve;
    rotationCurve.AddKey(rotationFrom);
    rotationCurve.AddKey(rotationTo);
    EXPECT_EQ(rotationCurve.Evaluate(0.5f), rotationFrom.value);
    Quaternionf tangent(0.5f, 0.5f, 0.5f, 0.5f);
    // Tangents differ from values here: even for a quaternion only the component with the infinite
    // slope becomes infinite.
    HandleSteppedTangent(rotationFrom, rotationTo, tangent);
    EXPECT_EQ(tangent, Quaternionf(0.5f, 0.5f, kInf, 0.5f));

    // -inf and NaN slopes leave values, tangents and coefficients alone.
    for (float slope : { -kInf, std::numeric_limits<float>::quiet_NaN() })
    {
        // Both slopes that face the segment carry the odd value, so a check of either end would
        // show.
        const KeyframeFloat from = Key(0.0f, 1.0f, 0.0f, slope);
        const KeyframeFloat to = Key(1.0f, 4.0f, slope, 0.0f);
        float stepValue = 9.0f;
        HandleSteppedCurve(from, to, stepValue);
        EXPECT_EQ(stepValue, 9.0f) << slope;
        float stepTangent = 9.0f;
        HandleSteppedTangent(from, to, stepTangent);
        EXPECT_EQ(stepTangent, 9.0f) << slope;
        float coeff[4] = { 5.0f, 6.0f, 7.0f, 8.0f };
        // The start values 5 to 8 are arbitrary markers; a step would overwrite them with a
        // constant segment.
        SetupStepped(coeff, from, to);
        EXPECT_EQ(coeff[0], 5.0f) << slope;
        EXPECT_EQ(coeff[3], 8.0f) << slope;
    }
}

TEST(AnimationCurve, NearbyKeysGetCoefficientsOfTheShortestSegment)
{
    // The keys are 1e-5 apart, below the shortest length of 1e-4, so the coefficients are computed
    // as if the segment were 1e-4 long. This keeps them bounded.
    AnimationCurve curve = MakeCurve({ Key(0.0f, 0.0f), Key(0.00001f, 1.0f) });
    curve.Evaluate(0.000005f);
    const AnimationCurve::Cache& cache = curve.GetEvaluationCache();
    const float dx = 1e-4f;
    // Despite its name this is the reciprocal of the squared length, about 1e8. With a rise of 1
    // and flat slopes the first two coefficients are then about -2e12 and 3e8.
    const float lengthSquared = 1.0f / (dx * dx);
    // Compared exactly, so the grouping of the operations matters: a rearrangement here or in the
    // curve can change the last bit.
    EXPECT_EQ(cache.coeff[0], ((0.0f - 1.0f - 1.0f) * lengthSquared) / dx);
    EXPECT_EQ(cache.coeff[1], 3.0f * lengthSquared);
    // The cached range keeps the real key times; only the coefficients use the lengthened segment.
    EXPECT_EQ(cache.time, 0.0f);
    EXPECT_EQ(cache.timeEnd, 0.00001f);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesAnExistingTime)
{
    AnimationCurve curve = MakeCurve({ Key(1.0f, 10.0f), Key(3.0f, 30.0f) });
    // Flat slopes give the midpoint of 10 and 30. The call also fills the cache, which the
    // insertion at time 2 below must not leave in use.
    EXPECT_EQ(curve.Evaluate(2.0f), 20.0f);
    // The refused key changes nothing: the count stays 2 and the stored value stays 30, not 99.
    EXPECT_EQ(curve.AddKey(Key(3.0f, 99.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(1).value, 30.0f);
    EXPECT_EQ(curve.AddKey(Key(5.0f, 50.0f)), 2);
    EXPECT_EQ(curve.AddKey(Key(0.0f, 0.0f)), 0);
    // The cached segment went with the edit.
    EXPECT_EQ(curve.AddKey(Key(2.0f, 0.0f)), 2);
    EXPECT_EQ(curve.Evaluate(2.0f), 0.0f);
    const float expectedTimes[] = { 0.0f, 1.0f, 2.0f, 3.0f, 5.0f };
    ASSERT_EQ(curve.GetKeyCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(curve.GetKey(i).time, expectedTimes[i]) << i;

    // The end index is exclusive: keys 1 and 2 go, leaving times 0, 3 and 5.
    curve.RemoveKeys(1, 3);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).time, 3.0f);
    // Time 2 is now two thirds into the segment from 0 to 3, where the weight of the right key is
    // 3 * 4/9 - 2 * 8/27 = 20/27.
    EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 30.0f * 20.0f / 27.0f);
    // An end index past the last key removes nothing at all; the range is not cut down to the keys
    // that exist.
    curve.RemoveKeys(2, 7);
    EXPECT_EQ(curve.GetKeyCount(), 3);
}

TEST(AnimationCurve, FindIndexNamesTheSegmentStrictlyInsideTheRange)
{
    AnimationCurve curve = MakeCurve({ Key(0.0f, 0.0f), Key(1.0f, 0.0f), Key(2.0f, 0.0f), Key(3.0f, 0.0f), Key(4.0f, 0.0f), Key(5.0f, 0.0f) });
    struct Row
    {
        float time;
        int index;
    };
    // The first and last key times give -1 like times outside. An inner key time belongs to the
    // segment that ends there, so 2 gives 1, the opposite of the reference's search.
    const Row rows[] = { { 0.0f, -1 }, { 5.0f, -1 }, { -1.0f, -1 }, { 0.5f, 0 }, { 2.0f, 1 }, { 2.5f, 2 }, { 4.9f, 4 } };
    for (const Row& row : rows)
        EXPECT_EQ(curve.FindIndex(row.time), row.index) << row.time;

    // From a hint: nearby keys first, the same answer as the search.
    AnimationCurve::Cache hint;
    // From 3 the next two lookups stay or move one segment on, and 2.5 lies one segment back. 0.5
    // is too far from the hint for its neighbours to hold it.
    hint.index = 3;
    EXPECT_EQ(curve.FindIndex(hint, 3.5f), 3);
    EXPECT_EQ(curve.FindIndex(hint, 4.5f), 4);
    EXPECT_EQ(curve.FindIndex(hint, 2.5f), 2);
    EXPECT_EQ(curve.FindIndex(hint, 0.5f), 0);
    // An index beyond the keys, as a hint from a longer curve could have, must not be used to read
    // them.
    hint.index = 40;
    EXPECT_EQ(curve.FindIndex(hint, 0.5f), 0);
}

TEST(AnimationCurve, WrapModeNumbersMapOntoTheStoredModes)
{
    struct Row
    {
        int wrapMode;
        int stored;
        int reported;
    };
    // The mapping loses information: 0, 1 and 8 are all stored as 2, so each reads back as 8.
    const Row rows[] = { { 8, 2, 8 }, { 1, 2, 8 }, { 0, 2, 8 }, { 2, 1, 2 }, { 4, 0, 4 } };
    for (const Row& row : rows)
    {
        AnimationCurve curve;
        curve.SetPreInfinity(row.wrapMode);
        curve.SetPostInfinity(row.wrapMode);
        EXPECT_EQ(curve.GetPreInfinityInternal(), row.stored) << row.wrapMode;
        EXPECT_EQ(curve.GetPostInfinityInternal(), row.stored) << row.wrapMode;
        EXPECT_EQ(curve.GetPreInfinity(), row.reported) << row.wrapMode;
    }
}

TEST(AnimationCurve, WholeCurveEditsKeepTheShape)
{
    const AnimationCurve original = MakeCurve({ Key(0.0f, 1.0f, 0.5f, 0.5f), Key(1.0f, 3.0f, -2.0f, -2.0f), Key(2.5f, 0.0f, 1.0f, 1.0f) });
    AnimationCurve scaled = original;
    ScaleCurveTime(scaled, 2.0f);
    AnimationCurve shifted = original;
    OffsetCurveTime(shifted, 10.0f);
    AnimationCurve raised = original;
    // Scaling comes first, which gives 3 * value - 1; the other order would give 3 * (value - 1).
    ScaleCurveValue(raised, 3.0f);
    OffsetCurveValue(raised, -1.0f);
    // The step of 0.125 is exact in binary, so t reaches 2.5 itself and the last key is compared
    // too. Samples between keys also catch slopes that were not scaled along with time or value.
    for (float t = 0.0f; t <= 2.5f; t += 0.125f)
    {
        const float value = original.Evaluate(t);
        EXPECT_NEAR(scaled.Evaluate(2.0f * t), value, 1e-5f) << t;
        EXPECT_NEAR(shifted.Evaluate(t + 10.0f), value, 1e-5f) << t;
        EXPECT_NEAR(raised.Evaluate(t), 3.0f * value - 1.0f, 1e-5f) << t;
    }
}

// A key a curve cannot evaluate: a time or value that is not finite, or a slope of NaN or -inf; a
// slope of +inf steps its segment and is a key like any other.
TEST(AnimationCurve, FindsTheFirstKeyThatIsNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        int key;
        // A plain function pointer takes only lambdas without captures, so the rows spell out the
        // limits instead of using nan and inf from above.
        void (*spoil)(KeyframeFloat&);
        int found;
    };
    const Row rows[] = {
        { "every key finite", 1, [](KeyframeFloat&) {}, -1 },
        { "a stepped out slope", 1, [](KeyframeFloat& k) { k.outSlope = std::numeric_limits<float>::infinity(); }, -1 },
        { "a stepped in slope", 2, [](KeyframeFloat& k) { k.inSlope = std::numeric_limits<float>::infinity(); }, -1 },
        { "a NaN time", 2, [](KeyframeFloat& k) { k.time = std::numeric_limits<float>::quiet_NaN(); }, 2 },
        { "an infinite value", 0, [](KeyframeFloat& k) { k.value = -std::numeric_limits<float>::infinity(); }, 0 },
        { "an in slope of -inf", 1, [](KeyframeFloat& k) { k.inSlope = -std::numeric_limits<float>::infinity(); }, 1 },
        { "an out slope of NaN", 1, [](KeyframeFloat& k) { k.outSlope = std::numeric_limits<float>::quiet_NaN(); }, 1 },
    };
    for (const Row& row : rows)
    {
        AnimationCurve curve;
        for (int i = 0; i < 3; ++i)
            curve.AddKey(KeyframeFloat((float)i, (float)i * 2.0f));
        // The key is spoiled in place after all three were added, so a NaN time never takes part
        // in AddKey's ordering.
        row.spoil(curve.GetKey(row.key));
        EXPECT_EQ(curve.FindKeyThatIsNotFinite(), row.found) << row.name;
    }
    // Every component of a vector or quaternion key counts; the first bad key is the one found.
    AnimationCurveTpl<Vector3f> moves;
    moves.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1.0f, 2.0f, 3.0f)));
    moves.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1.0f, nan, 3.0f)));
    // A second bad key, so that the answer 1 shows the search stops at the first.
    moves.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(inf, 2.0f, 3.0f)));
    EXPECT_EQ(moves.FindKeyThatIsNotFinite(), 1);
    AnimationCurveTpl<Quaternionf> turns;
    turns.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf::identity));
    turns.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf::identity));
    turns.GetKey(1).outSlope.w = -inf;
    EXPECT_EQ(turns.FindKeyThatIsNotFinite(), 1);
    // The same component with the opposite sign is accepted, as a step.
    turns.GetKey(1).outSlope.w = inf;
    EXPECT_EQ(turns.FindKeyThatIsNotFinite(), -1);
}
