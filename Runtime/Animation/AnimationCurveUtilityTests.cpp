// The curve utilities on small hand-made curves: in-between keys, spline slopes, cutting,
// combining components, script key edits, loops and Euler conversions, checked against the
// Hermite formulas and dense evaluation of the source curves.
#include "Runtime/Animation/AnimationCurveUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Animation/AnimationCurveTestUtility.h"

using AnimationCurveTest::Curve;
using AnimationCurveTest::Key;

namespace
{
// An infinite out slope marks a stepped segment, which holds its left value. The in-between key
// expected there is infinite on both sides, so that the step survives the split.
const float kInf = std::numeric_limits<float>::infinity();

// Times come back in curve order, so one comparison checks the key count, the sorting and the
// times together.
std::vector<float> KeyTimes(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        times.push_back(curve.GetKey(i).time);
    return times;
}

// The order time, value, in slope, out slope is the one in which the table lists its expected
// keys.
std::vector<float> Fields(const KeyframeFloat& key)
{
    return { key.time, key.value, key.inSlope, key.outSlope };
}

// The largest difference between the cut curve and the source over the cut's span, shifted by start.
float CutDeviation(const AnimationCurve& source, const AnimationCurve& cut, float start)
{
    float worst = 0.0f;
    const std::pair<float, float> range = cut.GetRange();
    // Takes 201 samples with both ends included. The cut starts counting at the requested start,
    // so cut time t belongs to source time t + start: with start 0.5, cut time 1 is compared with
    // source time 1.5.
    for (int i = 0; i <= 200; ++i)
    {
        const float t = range.first + (range.second - range.first) * (float)i / 200.0f;
        worst = std::max(worst, std::fabs(cut.Evaluate(t) - source.Evaluate(t + start)));
    }
    return worst;
}

// q and -q are the same rotation, hence the absolute value of the dot product. Both must be unit
// length. The dot is the cosine of half the angle between them, so a tolerance of 1e-5 allows
// about 0.5 degrees.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) < tolerance;
}
}

TEST(AnimationCurveUtility, KeyEditsAndCutsOnSmallCurves)
{
    // Keys lie at times 0, 1 and 2 with values 0, 2 and 1. The rows that cut this curve capture it
    // by reference, so it has to outlive the loop that runs them.
    const AnimationCurve zeroOneTwo = Curve({ Key(0, 0, 0, 1), Key(1, 2, 0.5f, 0.5f), Key(2, 1, -1, 0) });
    const struct
    {
        const char* name;
        std::function<std::vector<float>()> run;
        std::vector<float> expected;
        // EXPECT_NEAR accepts a difference up to and including this, so 0 demands equal values.
        float tolerance;
    } rows[] = {
        { "in-between key halfway along a unit segment", [] { return Fields(CalculateInbetweenKey(Key(0, 0, 0, 1), Key(1, 1, 1, 0), 0.5f)); },
            { 0.5f, 0.5f, 1, 1 }, 1e-6f },
        { "in-between key on a stepped segment holds the left value", [] { return Fields(CalculateInbetweenKey(Key(0, 0, 0, kInf), Key(1, 1, 1, 0), 0.5f)); },
            { 0.5f, 0, kInf, kInf }, 0 },
        { "in-between key past the segment takes the right value, flat", [] { return Fields(CalculateInbetweenKey(Key(0, 0, 0, 1), Key(1, 1, 1, 0), 1.5f)); },
            { 1.5f, 1, 0, 0 }, 0 },
        { "spline slope of a middle key, bias 0 averages", [] {
             // The difference to the left is (1 - 0) / 1 = 1 and to the right (2 - 1) / 2 = 0.5,
             // which average to 0.75. The uneven key times show that differences are divided by
             // the time between the keys.
             AnimationCurve curve = Curve({ Key(0, 0), Key(1, 1), Key(3, 2) });
             RecalculateSplineSlopeT(curve, 1, 0.0f);
             return std::vector<float> { curve.GetKey(1).inSlope, curve.GetKey(1).outSlope };
         }, { 0.75f, 0.75f }, 1e-6f },
        { "spline slope of a middle key, bias 1 takes the left difference", [] {
             AnimationCurve curve = Curve({ Key(0, 0), Key(1, 1), Key(3, 2) });
             RecalculateSplineSlopeT(curve, 1, 1.0f);
             return std::vector<float> { curve.GetKey(1).inSlope, curve.GetKey(1).outSlope };
         }, { 1, 1 }, 1e-6f },
        { "spline slope of the first key ignores the bias", [] {
             // The only neighbour gives (1 - 0) / 1 = 1. If the bias of -1 mattered here, the
             // missing left side would have to enter the result.
             AnimationCurve curve = Curve({ Key(0, 0), Key(1, 1), Key(3, 2) });
             RecalculateSplineSlopeT(curve, 0, -1.0f);
             return std::vector<float> { curve.GetKey(0).outSlope };
         }, { 1 }, 1e-6f },
        { "cutting 0.5 to 1.5 from keys at 0, 1, 2 gives keys at 0, 0.5, 1", [&] {
             // The source key at 1 moves to 0.5, and in-between keys made at source times 0.5 and
             // 1.5 become the ends at 0 and 1.
             AnimationCurve cut;
             EXPECT_TRUE(ClipAnimationCurve(zeroOneTwo, cut, 0.5f, 1.5f));
             return KeyTimes(cut);
         }, { 0, 0.5f, 1 }, 1e-6f },
        { "the cut follows the source everywhere", [&] {
             AnimationCurve cut;
             ClipAnimationCurve(zeroOneTwo, cut, 0.5f, 1.5f);
             return std::vector<float> { CutDeviation(zeroOneTwo, cut, 0.5f) };
         }, { 0 }, 1e-5f },
        { "a start before the first key keeps the curve's offset", [&] {
             // Clamping picks the keys from 0 to 1, but the shift still uses the requested -1: 0 -
             // (-1) = 1 and 1 - (-1) = 2.
             AnimationCurve cut;
             ClipAnimationCurve(zeroOneTwo, cut, -1.0f, 1.0f);
             return KeyTimes(cut);
         }, { 1, 2 }, 1e-6f },
        { "a one-key curve is not cut", [] {
             // The output starts with a key of its own, so a call that emptied it before refusing
             // would give a count of 0 instead of 1.
             AnimationCurve cut = Curve({ Key(5, 5) });
             return std::vector<float> { (float)ClipAnimationCurve(Curve({ Key(0, 1) }), cut, 0.0f, 1.0f), (float)cut.GetKeyCount() };
         }, { 0, 1 }, 0 },
        { "a range under 0.001 once clamped to the keys is not cut", [&] {
             // The range 2 to 3 clamps to 2 to 2 and has no length; 1 to 1.0009 lies inside the
             // keys and is 0.0009 long.
             AnimationCurve cut;
             return std::vector<float> { (float)ClipAnimationCurve(zeroOneTwo, cut, 2.0f, 3.0f), (float)ClipAnimationCurve(zeroOneTwo, cut, 1.0f, 1.0009f) };
         }, { 0, 0 }, 0 },
        { "combining a component key 1e-6 from an existing key adds none", [] {
             // The vector curve starts empty, so the first combine creates its keys at 0 and 1.
             // The second finds the key at 1 close enough to serve for its own time.
             AnimationCurveTpl<Vector3f> position;
             CombineCurve(Curve({ Key(0, 0), Key(1, 1) }), 0, position);
             CombineCurve(Curve({ Key(0, 0), Key(1 - 1e-6f, 2) }), 1, position);
             return std::vector<float> { (float)position.GetKeyCount() };
         }, { 2 }, 0 },
        { "combining a component key 1e-5 away adds one on the curve", [] {
             // The keys end up at 0, 1 - 1e-5, 1 and 2, so index 2 is the added one. Its x must
             // equal what x had at that time before the key was added, and its y is the
             // component's own 3.
             AnimationCurveTpl<Vector3f> position;
             CombineCurve(Curve({ Key(0, 0), Key(1 - 1e-5f, 1), Key(2, 4) }), 0, position);
             const AnimationCurve y = Curve({ Key(0, 0), Key(1, 3), Key(2, 0) });
             CombineCurve(y, 1, position);
             const float xBefore = Curve({ Key(0, 0), Key(1 - 1e-5f, 1), Key(2, 4) }).Evaluate(1.0f);
             return std::vector<float> { (float)position.GetKeyCount(), position.GetKey(2).time, position.GetKey(2).value.x - xBefore,
                 position.GetKey(2).value.y };
         }, { 4, 1, 0, 3 }, 1e-5f },
        { "combining keys of the same count but other times puts every key on the component's curve", [] {
             // Equal key counts must not be taken for equal times. The result holds the union 0,
             // 1, 1.5, 2: the key at 1 takes y from inside y's first segment, and the added key at
             // 1.5 takes y's key value 5.
             AnimationCurveTpl<Vector3f> position;
             const AnimationCurve x = Curve({ Key(0, 0), Key(1, 1), Key(2, 4) });
             const AnimationCurve y = Curve({ Key(0, 0), Key(1.5f, 5), Key(2, 0) });
             CombineCurve(x, 0, position);
             CombineCurve(y, 1, position);
             return std::vector<float> { (float)position.GetKeyCount(), position.GetKey(1).value.x, position.GetKey(1).value.y - y.Evaluate(1.0f),
                 position.GetKey(2).time, position.GetKey(2).value.y };
         }, { 4, 1, 0, 1.5f, 5 }, 1e-5f },
        { "a position key outside the component's range gets its end value, flat", [] {
             // z ends at time 1 while the vector curve reaches 2. The last key gets z's end value
             // 7 with zero slopes, although z's own last key has an in slope of 1.
             AnimationCurveTpl<Vector3f> position;
             CombineCurve(Curve({ Key(0, 0), Key(2, 2) }), 0, position);
             CombineCurve(Curve({ Key(0, 5, 0, 1), Key(1, 7, 1, 0) }), 2, position);
             const KeyframeTpl<Vector3f>& last = position.GetKey(position.GetKeyCount() - 1);
             return std::vector<float> { last.time, last.value.z, last.inSlope.z, last.outSlope.z };
         }, { 2, 7, 0, 0 }, 0 },
        { "adding a key at an existing time answers -1 and changes nothing", [] {
             // Smoothing the key at 1 would replace its slope of 3 by (1 - 0) / 1 = 1, so the 3
             // shows that the neighbours were left alone too.
             AnimationCurve curve = Curve({ Key(0, 0), Key(1, 1, 3, 3) });
             const int index = AddKeySmoothTangents(curve, 1.0f, 9.0f);
             return std::vector<float> { (float)index, (float)curve.GetKeyCount(), curve.GetKey(1).value, curve.GetKey(1).inSlope };
         }, { -1, 2, 1, 3 }, 0 },
        { "adding a key smooths it and its neighbours", [] {
             // The new key changes three slopes: the first key leaves with (3 - 0) / 1 = 3, the
             // last arrives with (2 - 3) / 1 = -1, and the new one gets their average, 1.
             AnimationCurve curve = Curve({ Key(0, 0), Key(2, 2) });
             const int index = AddKeySmoothTangents(curve, 1.0f, 3.0f);
             return std::vector<float> { (float)index, curve.GetKey(0).outSlope, curve.GetKey(1).outSlope, curve.GetKey(2).inSlope };
         }, { 1, 3, 1, -1 }, 1e-6f },
    };
    for (const auto& row : rows)
    {
        const std::vector<float> actual = row.run();
        // The loop below indexes the expected list by the actual count, so a length mismatch has
        // to end the test here.
        ASSERT_EQ(actual.size(), row.expected.size()) << row.name;
        for (size_t i = 0; i < actual.size(); ++i)
        {
            // The difference of two infinities is not a number, so infinite slopes are compared
            // for equality.
            if (std::isinf(row.expected[i]))
                EXPECT_EQ(actual[i], row.expected[i]) << row.name << ", value " << i;
            else
                EXPECT_NEAR(actual[i], row.expected[i], row.tolerance) << row.name << ", value " << i;
        }
    }
}

TEST(AnimationCurveUtility, MovingAKeyKeepsItWhereItWouldCollide)
{
    // Within 1e-5 of another key: only value and slopes change.
    AnimationCurve curve = Curve({ Key(0, 0), Key(1, 1), Key(2, 2), Key(3, 3) });
    // The requested time is about 1e-6 past the key at 2, so the moved key stays at its old time 1
    // and at index 1.
    EXPECT_EQ(MoveCurveKey(curve, 1, Key(2.000001f, 5, 1, 1)), 1);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float> { 0, 1, 2, 3 }));
    EXPECT_EQ(curve.GetKey(1).value, 5.0f);

    // Moved past its neighbour: re-sorted.
    EXPECT_EQ(MoveCurveKey(curve, 1, Key(2.5f, 6)), 2);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float> { 0, 2, 2.5f, 3 }));

    // Exactly onto the first key's time the key would be lost: it goes back unchanged.
    const KeyframeFloat before = curve.GetKey(2);
    EXPECT_EQ(MoveCurveKey(curve, 2, Key(0, 7)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(Fields(curve.GetKey(2)), Fields(before));
    EXPECT_EQ(curve.GetKey(0).value, 0.0f);
}

TEST(AnimationCurveUtility, LoopSlopesAreSmoothAcrossTheLoop)
{
    // One period of a sine sampled at 0, 1, 2, 3, the last key added as the loop frame at 4:
    // across the loop the slope at 0 must be the central difference of keys 3 and 1.
    AnimationCurve curve = Curve({ Key(0, 0), Key(1, 1), Key(2, 0), Key(3, -1) });
    AddLoopingFrame(curve, 4.0f);
    ASSERT_EQ(curve.GetKeyCount(), 5);
    EXPECT_EQ(curve.GetKey(4).value, 0.0f);
    // The last key repeats the first, so the left neighbour of time 0 is the key at 3, one unit
    // before the loop's end: (0 - (-1)) / (4 - 3) = 1. The right side gives (1 - 0) / 1 = 1, and
    // so does the average.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(4).inSlope, 1.0f);
}

TEST(AnimationCurveUtility, QuaternionContinuityFlipsIntoOneHemisphere)
{
    AnimationCurveTpl<Quaternionf> curve;
    // The angles are in radians. a and b are 0.4 apart, so their dot is cos(0.2), about 0.98: they
    // share a hemisphere, and negating just one of them puts the pair in opposite ones.
    const Quaternionf a = EulerToQuaternion(Vector3f(0, 0.1f, 0));
    const Quaternionf b = EulerToQuaternion(Vector3f(0, 0.5f, 0));
    KeyframeTpl<Quaternionf> keys[3] = { KeyframeTpl<Quaternionf>(0, -a), KeyframeTpl<Quaternionf>(1, b), KeyframeTpl<Quaternionf>(2, -b) };
    curve.Assign(keys, keys + 3);
    // The first key is compared with the last, so it stays; the middle flips toward it.
    EnsureQuaternionContinuityAndRecalculateSlope(curve);
    EXPECT_EQ(curve.GetKey(0).value, -a);
    EXPECT_EQ(curve.GetKey(1).value, -b);
    EXPECT_EQ(curve.GetKey(2).value, -b);
    // The slope comes from the flipped values: the left difference is -b + a, and the right one is
    // 0 because both keys now hold -b, which leaves half the left difference.
    EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope.y, 0.5f * (-b.y + a.y));

    // The loop frame flips into the hemisphere of the key before it.
    KeyframeTpl<Quaternionf> loop[2] = { KeyframeTpl<Quaternionf>(0, a), KeyframeTpl<Quaternionf>(1, -b) };
    curve.Assign(loop, loop + 2);
    EnsureQuaternionContinuityLoopFrame(curve);
    EXPECT_EQ(curve.GetKey(1).value, b);
}

TEST(AnimationCurveUtility, ComponentsCombineIntoAVectorAndExpandBack)
{
    AnimationCurveTpl<Quaternionf> rotation;
    // w falls to 0.5 while the other components are 0, so these keys are not all unit rotations.
    // Combining and expanding treat each component as a plain float curve, and the later checks
    // rely on no normalisation taking place.
    const AnimationCurve w = Curve({ Key(0, 1, 0, 0.5f), Key(2, 0.5f) });
    CombineCurve(w, 3, rotation);
    // The other components are 0 until their own curves are combined.
    ASSERT_EQ(rotation.GetKeyCount(), 2);
    EXPECT_EQ(rotation.GetKey(0).value, Quaternionf(0, 0, 0, 1));
    const AnimationCurve x = Curve({ Key(0, 0), Key(1, 0.25f), Key(2, 0) });
    CombineCurve(x, 0, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 3);
    // The added key lies on w's curve, and w's keys keep their values.
    EXPECT_NEAR(rotation.GetKey(1).value.w, w.Evaluate(1.0f), 1e-6f);
    EXPECT_EQ(rotation.GetKey(1).value.x, 0.25f);

    AnimationCurve outputs[4];
    AnimationCurve* slots[4] = { &outputs[0], &outputs[1], &outputs[2], &outputs[3] };
    ExpandQuaternionCurve(rotation, slots);
    EXPECT_EQ(KeyTimes(outputs[0]), (std::vector<float> { 0, 1, 2 }));
    // Times between keys are sampled as well as the keys themselves, since only there do the
    // slopes of the added and expanded keys show.
    for (float t : { 0.0f, 0.3f, 1.0f, 1.7f, 2.0f })
    {
        EXPECT_NEAR(outputs[0].Evaluate(t), x.Evaluate(t), 1e-5f) << t;
        EXPECT_NEAR(outputs[3].Evaluate(t), w.Evaluate(t), 1e-5f) << t;
    }
}

TEST(AnimationCurveUtility, EulerCurvesRoundTripThroughARotationCurve)
{
    // Degrees; y passes 180 so that continuity has to flip keys.
    const AnimationCurve x = Curve({ Key(0, 10), Key(1, 40), Key(2, -30) });
    const AnimationCurve y = Curve({ Key(0, 0), Key(1.5f, 170), Key(2, 250) });
    const AnimationCurve z = Curve({ Key(0.5f, 5), Key(2, 90) });
    const float toRadians = 0.017453294f;
    // The curves hold degrees and EulerToQuaternion takes radians. This is the reference rotation
    // for both directions of the conversion.
    auto eulerAt = [&](float t) { return EulerToQuaternion(Vector3f(x.Evaluate(t), y.Evaluate(t), z.Evaluate(t)) * toRadians); };

    AnimationCurveTpl<Quaternionf> rotation;
    EulerToQuaternionCurve(x, y, z, rotation);
    // The rotation curve gets a key at each distinct time of the three curves: 0, 0.5, 1, 1.5 and
    // 2.
    ASSERT_EQ(rotation.GetKeyCount(), 5);
    for (int i = 0; i < rotation.GetKeyCount(); ++i)
    {
        const KeyframeTpl<Quaternionf>& key = rotation.GetKey(i);
        EXPECT_TRUE(SameRotation(key.value, eulerAt(key.time), 1e-5f)) << "key " << i << " at " << key.time;
        if (i > 0)
        {
            // Neighbouring keys must not have a negative dot, or interpolating their components
            // would pass through values far from either rotation.
            EXPECT_GE(Dot(rotation.GetKey(i - 1).value, key.value), 0.0f) << "key " << i << " left the hemisphere";
        }
    }

    AnimationCurve back[3];
    AnimationCurve* slots[3] = { &back[0], &back[1], &back[2] };
    QuaternionCurveToEulerCurve(rotation, slots);
    ASSERT_EQ(back[0].GetKeyCount(), 5);
    for (int i = 0; i < back[0].GetKeyCount(); ++i)
    {
        const float t = back[0].GetKey(i).time;
        // Rotations are compared instead of angles because different angles can describe one
        // rotation: a y of 250 degrees may come back as -110.
        const Quaternionf again = EulerToQuaternion(Vector3f(back[0].GetKey(i).value, back[1].GetKey(i).value, back[2].GetKey(i).value) * toRadians);
        EXPECT_TRUE(SameRotation(again, eulerAt(t), 1e-5f)) << "key " << i << " at " << t;
    }
}

TEST(AnimationCurveUtility, FittedTangentsPassThroughBothValues)
{
    KeyframeTpl<Vector3f> k0(1.0f, Vector3f(0, 1, 2));
    KeyframeTpl<Vector3f> k1(3.0f, Vector3f(1, -1, 2));
    const Vector3f va(0.5f, 2.0f, 2.0f);
    const Vector3f vb(1.5f, -2.0f, 2.0f);
    // The segment lasts 2, so normalised 0.25 and 0.75 are the times 1.5 and 2.5 evaluated below.
    // Each component is solved on its own: x needs normalised slopes of 1 and -13/3, which are 0.5
    // and -13/6 per unit of time.
    FitTangents(k0, k1, 0.25f, 0.75f, va, vb);
    const Vector3f atA = InterpolateKeyframe(k0, k1, 1.5f);
    const Vector3f atB = InterpolateKeyframe(k0, k1, 2.5f);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(atA[c], va[c], 1e-5f) << c;
        EXPECT_NEAR(atB[c], vb[c], 1e-5f) << c;
    }
    // Keys at one time: flat, and the left value.
    KeyframeTpl<Vector3f> same(1.0f, Vector3f(4, 4, 4));
    FitTangents(k0, same, 0.25f, 0.75f, va, vb);
    // A segment of no length has no slope that could reach the two values, and dividing by its
    // duration must be avoided.
    EXPECT_EQ(k0.outSlope, Vector3f(0, 0, 0));
    EXPECT_EQ(InterpolateKeyframe(k0, same, 1.0f), k0.value);
}

TEST(AnimationCurveUtility, UpdatingAKeyOverwritesInnerKeysAndMovesTheOthers)
{
    AnimationCurve curve = Curve({ Key(0, 0), Key(1, 1), Key(2, 2) });
    // 1.5 still lies between the neighbours at 0 and 2, so the order holds and the index stays 1.
    EXPECT_EQ(UpdateCurveKey(curve, 1, Key(1.5f, 5)), 1);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float> { 0, 1.5f, 2 }));
    // Past its neighbour the key is moved into order; the last key always is.
    EXPECT_EQ(UpdateCurveKey(curve, 1, Key(3, 6)), 2);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float> { 0, 2, 3 }));
    EXPECT_EQ(UpdateCurveKey(curve, 2, Key(-1, 7)), 0);
    EXPECT_EQ(KeyTimes(curve), (std::vector<float> { -1, 0, 2 }));

    RecalculateSplineSlopeLinear(curve);
    // The edits leave the values 7, 0 and 2 at times -1, 0 and 2. The segments' slopes are (0 - 7)
    // / 1 = -7 and (2 - 0) / 2 = 1, so the middle key arrives with a slope different from the one
    // it leaves with.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, -7.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, -7.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).inSlope, 1.0f);
}
