// The curve functions, written once over the components of the value types (TToArray) and made
// for float, Vector3f and Quaternionf.
#include "Runtime/Animation/AnimationCurveUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Key times closer than this are one key when a component curve is merged.
const float kCombineTimeMatch = 2e-6f;
// A segment shorter than this gets a fixed steep tangent rather than a division by its length.
const float kShortestTangentSegment = 1.7453293e-7f;
// Used in every component and always positive, whichever way the values move.
const float kShortSegmentTangent = 5729578.0f;
// Neighbour intervals not above this give no spline slope.
const float kShortestSlopeInterval = 1e-5f;
// Serves twice: a shorter range is not cut at all, and a cut end this close to an existing key
// takes that key instead of a new one beside it.
const float kClipRangeMatch = 0.001f;
// A key moved closer than this to another key goes back to its old time.
const float kMoveKeyCollision = 1e-5f;
const float kDegreesToRadians = 0.017453294f;
const float kRadiansToDegrees = 57.295776f;

template<class T>
constexpr int kCount = TToArray::CoordinateCount<T>();

template<class T>
T Filled(float value)
{
    T result;
    for (int c = 0; c < kCount<T>; ++c)
        TToArray::Index(result, c) = value;
    return result;
}

// Value-initialised: every component 0.
template<class T>
inline T Zero()
{
    return T();
}

// Per component: (a − b) / dt, or 0 where dt is not above the slope interval (unless unguarded).
template<class T>
T Difference(const T& a, const T& b, float dt, bool guarded)
{
    T result;
    for (int c = 0; c < kCount<T>; ++c)
        TToArray::Index(result, c) = (!guarded || std::fabs(dt) > kShortestSlopeInterval) ? (TToArray::Index(a, c) - TToArray::Index(b, c)) / dt : 0.0f;
    return result;
}

// A bias of 0 gives the plain average, 1 only the left slope and −1 only the right. With left 2,
// right 4 and bias 0.5 the result is 0.75 * 2 + 0.25 * 4 = 2.5.
template<class T>
T Blend(const T& left, const T& right, float bias)
{
    T result;
    for (int c = 0; c < kCount<T>; ++c)
        TToArray::Index(result, c) = (1.0f + bias) * 0.5f * TToArray::Index(left, c) + (1.0f - bias) * 0.5f * TToArray::Index(right, c);
    return result;
}

template<class T>
void SetSlopes(KeyframeTpl<T>& key, const T& slope)
{
    key.inSlope = slope;
    key.outSlope = slope;
}

// Leaves the key's time and its other components alone, so the components of one key can be filled
// by separate calls.
template<class T>
inline void WriteComponent(KeyframeTpl<T>& to, int component, const KeyframeFloat& from)
{
    TToArray::Index(to.value, component) = from.value;
    TToArray::Index(to.inSlope, component) = from.inSlope;
    TToArray::Index(to.outSlope, component) = from.outSlope;
}

// The key nearest to time: a tie takes the earlier key.
template<class T>
int NearestKey(const typename AnimationCurveTpl<T>::Keyframe* keys, int count, float time)
{
    // The binary search needs keys sorted by time and finds the first key not before time. With
    // keys at 0, 1 and 2, time 1.4 finds key 2, and the distances 0.4 and 0.6 then choose key 1.
    const auto* found = std::lower_bound(keys, keys + count, time, [](const KeyframeTpl<T>& key, float t) { return key.time < t; });
    const int lb = (int)(found - keys);
    if (lb == count)
        return count - 1;
    // Before the first key both candidates are key 0, so no index below 0 is read.
    const int previous = std::max(lb - 1, 0);
    return std::fabs(keys[previous].time - time) > std::fabs(keys[lb].time - time) ? lb : previous;
}

// The segment of time for an in-between key; FindIndex answers −1 at the very ends.
template<class T>
int SegmentAt(const AnimationCurveTpl<T>& curve, float time)
{
    const int found = curve.FindIndex(time);
    // Times at or before the first key use the first segment and others the last, so i + 1 is
    // always a valid key. The curve must have at least two keys.
    return found >= 0 ? found : std::clamp(time <= curve.GetKey(0).time ? 0 : curve.GetKeyCount() - 2, 0, curve.GetKeyCount() - 2);
}

Quaternionf EulerDegreesToQuaternion(float x, float y, float z)
{
    return EulerToQuaternion(Vector3f(x * kDegreesToRadians, y * kDegreesToRadians, z * kDegreesToRadians));
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    // A sum of a value and a scaled slope can come out near zero length, where dividing would give
    // no usable rotation.
    return length < Vector3f::epsilon ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : q / length;
}

// x moved by whole turns to within 180 degrees of reference.
float NearestTurn(float x, float reference)
{
    // The result lies from reference − 180 up to, but not including, reference + 180. For x 350
    // and reference 10, u is 520, one turn is taken off to leave 160, and the result is −10.
    const float u = x - reference + 180.0f;
    return u - std::floor(u / 360.0f) * 360.0f + reference - 180.0f;
}
}

// The derivative is by the segment fraction t, not by time, so the caller divides by the segment
// length. From 0 to 1 with flat ends it is 1.5 at t = 0.5, which over a segment of 2 is a slope of
// 0.75.
template<class T>
T HermiteInterpolateDerived(float t, const T& p0, const T& m0, const T& m1, const T& p1)
{
    const float t2 = t * t;
    return p0 * (6.0f * t2 - 6.0f * t) + m0 * (3.0f * t2 - 4.0f * t + 1.0f) + m1 * (3.0f * t2 - 2.0f * t) + p1 * (-6.0f * t2 + 6.0f * t);
}

// The weights belong, in order, to the left value, left tangent, right tangent and right value; a
// and d always add up to 1. At t = 0.5 they are 0.5, 0.125, −0.125 and 0.5.
void HermiteCooficients(double t, double& a, double& b, double& c, double& d)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    a = 2.0 * t3 - 3.0 * t2 + 1.0;
    b = t3 - 2.0 * t2 + t;
    c = t3 - t2;
    d = -2.0 * t3 + 3.0 * t2;
}

// Makes a key that can split a segment without changing its shape: its value and both slopes are
// those of the Hermite curve at that time.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    KeyframeTpl<T> key;
    key.time = time;
    const float dt = rhs.time - lhs.time;
    // Keys at one time would give 0/0 everywhere: the split then sits on the left key.
    const float t = dt != 0.0f ? (time - lhs.time) / dt : 0.0f;
    // The small margin lets rounding at the ends pass. Further out the nearer end's value is held
    // flat: between keys at 0 and 2, time 3 gives t = 1.5 and so the right value with slopes of 0.
    if (t < -1e-5f || t > 1.00001f)
    {
        key.value = t < 0.0f ? lhs.value : rhs.value;
        SetSlopes(key, Zero<T>());
        return key;
    }
    // Key slopes are per unit of time while the Hermite form wants them per segment: a slope of 2
    // over a segment of 0.5 becomes 1.
    const T m0 = lhs.outSlope * dt;
    const T m1 = rhs.inSlope * dt;
    T tangent = dt > kShortestTangentSegment ? HermiteInterpolateDerived(t, lhs.value, m0, m1, rhs.value) / dt : Filled<T>(kShortSegmentTangent);
    // The stepped cases are handled after the arithmetic, for the tangent here and for the value
    // below, so that they have the last word over the Hermite result.
    HandleSteppedTangent(lhs, rhs, tangent);
    key.value = HermiteInterpolate(t, lhs.value, m0, m1, rhs.value);
    HandleSteppedCurve(lhs, rhs, key.value);
    SetSlopes(key, tangent);
    return key;
}

// Gives only the value and, unlike CalculateInbetweenKey, neither limits the time nor treats
// stepped keys: a time outside the two keys continues the cubic.
template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time)
{
    const float dt = k1.time - k0.time;
    if (dt == 0.0f)
        return k0.value;
    return HermiteInterpolate((time - k0.time) / dt, k0.value, k0.outSlope * dt, k1.inSlope * dt, k1.value);
}

// Finds the two inner slopes that make the segment pass through va at fraction ta and vb at
// fraction tb. The fractions must differ and lie strictly between 0 and 1, because the right
// tangent's weight is a divisor and is 0 at both ends.
template<class T>
void FitTangents(KeyframeTpl<T>& k0, KeyframeTpl<T>& k1, float ta, float tb, const T& va, const T& vb)
{
    const float dt = k1.time - k0.time;
    if (std::fabs(dt) < 1.1920929e-7f)
    {
        k0.outSlope = Zero<T>();
        k1.inSlope = Zero<T>();
        return;
    }
    double a0, b0, c0, d0, a1, b1, c1, d1;
    HermiteCooficients(ta, a0, b0, c0, d0);
    HermiteCooficients(tb, a1, b1, c1, d1);
    for (int c = 0; c < kCount<T>; ++c)
    {
        const double p0 = TToArray::Index(k0.value, c);
        const double p1 = TToArray::Index(k1.value, c);
        // What remains of the wanted value once the two end values have given their share; the
        // tangents must supply the rest.
        const double ra = TToArray::Index(va, c) - a0 * p0 - d0 * p1;
        const double rb = TToArray::Index(vb, c) - a1 * p0 - d1 * p1;
        // Two equations, b * m0 + c * m1 = r, with m1 eliminated by dividing each by its c. For
        // values 0 and 3 that should pass 1 at a third and 2 at two thirds, this is (−3 − 1.5) /
        // (−2 + 0.5) = 3, and m1 is 3 as well: a straight line.
        const double m0 = (ra / c0 - rb / c1) / (b0 / c0 - b1 / c1);
        const double m1 = (ra - b0 * m0) / c0;
        // Back from a tangent per segment to a slope per unit of time.
        TToArray::Index(k0.outSlope, c) = (float)(m0 / dt);
        TToArray::Index(k1.inSlope, c) = (float)(m1 / dt);
    }
}

// Works in three steps: limit the range to the curve, find or make a key for each end, then copy
// the whole keys between them. When it returns false, out has not been touched.
template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& out, float start, float end)
{
    const int count = source.GetKeyCount();
    if (count < 2)
        return false;
    const std::pair<float, float> range = source.GetRange();
    // Both ends are brought into the curve's own range: for a curve from 1 to 4, asking for 0 to 3
    // gives 1 to 3.
    const float s = range.first > start ? range.first : std::min(range.second, start);
    const float e = range.first > end ? range.first : std::min(range.second, end);
    // This also catches a request wholly outside the curve, since both ends then fall on the same
    // end of it: a curve from 0 to 1 asked for 2 to 3 gives 1 and 1.
    if (std::fabs(s - e) < kClipRangeMatch)
        return false;

    const KeyframeTpl<T>* keys = &source.GetKey(0);
    // After the adjustments below, a is the first key copied whole and b is one past the last.
    // With keys at 0, 1, 2 and 3 and a range of 0.4 to 2.6, a goes from 0 to 1 and b stays 3, so
    // keys 1 and 2 are copied between two new ones.
    int a = NearestKey<T>(keys, count, s);
    int b = NearestKey<T>(keys, count, e);
    dynamic_array<KeyframeTpl<T> > cut(kMemDynamicArray);
    cut.reserve(b >= a ? (size_t)(b - a + 3) : 3);

    // The existing key is taken with its own time and separate slopes; moving a on keeps the loop
    // below from copying it again.
    if (std::fabs(s - keys[a].time) < kClipRangeMatch)
    {
        cut.push_back(keys[a]);
        ++a;
    }
    else
    {
        const int i = SegmentAt(source, s);
        cut.push_back(CalculateInbetweenKey(keys[i], keys[i + 1], s));
        // The nearest key lies before the cut and must not be copied. If it lies after, it is the
        // first inner key and a stays.
        if (s > keys[a].time)
            ++a;
    }
    // Worked out here because it settles b, but added only after the inner keys so that the times
    // stay in order.
    KeyframeTpl<T> endKey;
    if (std::fabs(e - keys[b].time) < kClipRangeMatch)
        endKey = keys[b];
    else
    {
        const int i = SegmentAt(source, e);
        endKey = CalculateInbetweenKey(keys[i], keys[i + 1], e);
        // The nearest key lies inside the range, so b moves past it to have it copied. Ending at
        // 2.4 with keys at whole numbers, b goes from 2 to 3.
        if (e > keys[b].time)
            ++b;
    }
    for (int i = a; i < b; ++i)
        cut.push_back(keys[i]);
    cut.push_back(endKey);

    // The requested start, not the clamped one: a curve starting later keeps its offset.
    for (KeyframeTpl<T>& key : cut)
        key.time -= start;
    // Only keys are handed over; the infinity modes are left to the caller, as ClipAnimations
    // does.
    out.Assign(cut.begin(), cut.end());
    return true;
}

// Merges one float curve into one component of destination, which ends up with the key times of
// both. Called for each component in turn: a destination with keys at 0 and 1 given a curve with
// keys at 0, 0.5 and 1 gains a key at 0.5, and then this component is written on all three.
template<class T>
void CombineCurve(const AnimationCurve& componentCurve, int component, AnimationCurveTpl<T>& destination)
{
    const AnimationCurve& c = componentCurve;
    AnimationCurveTpl<T>& d = destination;
    // There is one pair of modes for all components, and the first component's curve decides it.
    if (component == 0)
    {
        d.SetPreInfinity(c.GetPreInfinity());
        d.SetPostInfinity(c.GetPostInfinity());
    }

    const int sourceCount = c.GetKeyCount();
    const KeyframeFloat* from = sourceCount > 0 ? &c.GetKey(0) : nullptr;
    if (d.GetKeyCount() == 0)
    {
        // The new keys hold no defined data, so each gets its time and zeros for all components
        // before the one given is written. The zeros stand until the other components' own calls.
        d.ResizeUninitialized(sourceCount);
        for (int j = 0; j < sourceCount; ++j)
        {
            KeyframeTpl<T>& to = d.GetKey(j);
            to.time = from[j].time;
            to.value = Zero<T>();
            SetSlopes(to, Zero<T>());
            WriteComponent(to, component, from[j]);
        }
        return;
    }

    // Another component of keys at the same times (the usual case of a script setting x, y and
    // z in turn) adds no key and reads each value straight from its key, as the searches below
    // would where no two keys lie within the match distance.
    if (sourceCount == d.GetKeyCount() && from[0].time == d.GetKey(0).time)
    {
        KeyframeTpl<T>* to = &d.GetKey(0);
        bool differ = false;
        if constexpr (kCount<T> == 3)
        {
            // Vector components are split and evaluated apart, so writing while comparing is
            // safe: where the times differ, the passes below rewrite this component of every key.
            WriteComponent(to[0], component, from[0]);
            for (int j = 1; j < sourceCount; ++j)
            {
                // Source keys closer together than the match distance also count as a difference,
                // because the searches below could then read a neighbour's value.
                differ |= (from[j].time != to[j].time) | !(from[j].time - from[j - 1].time >= kCombineTimeMatch);
                WriteComponent(to[j], component, from[j]);
            }
        }
        else
        {
            // A rotation steps as a whole: its keys are compared before any is written.
            for (int j = 1; j < sourceCount; ++j)
                differ |= (from[j].time != to[j].time) | !(from[j].time - from[j - 1].time >= kCombineTimeMatch);
            for (int j = 0; j < sourceCount && !differ; ++j)
                WriteComponent(to[j], component, from[j]);
        }
        if (!differ)
        {
            // The keys were changed through references, which the curve cannot notice by itself.
            d.InvalidateCache();
            return;
        }
    }

    // First the component's key times, each on the destination's own shape.
    typename AnimationCurveTpl<T>::Cache destinationHint;
    for (int j = 0; j < sourceCount; ++j)
    {
        const float t = from[j].time;
        // With a single key there is no segment to split.
        if (d.GetKeyCount() < 2)
        {
            // A lone key means a constant, so its value and slopes are repeated at the new time.
            // Should that time be taken already, AddKey refuses the copy and the curve stays as it
            // was.
            KeyframeTpl<T> copy = d.GetKey(0);
            copy.time = t;
            d.AddKey(copy);
            continue;
        }
        const int i = d.FindIndex(destinationHint, t);
        destinationHint.index = i;
        // Near enough to an existing key on either side, the two share that key and none is added.
        if (std::fabs(t - d.GetKey(i).time) < kCombineTimeMatch || std::fabs(t - d.GetKey(i + 1).time) < kCombineTimeMatch)
            continue;
        // The new key lies on the old shape, so the components already merged keep their motion.
        // This component's value in it is replaced by the second pass.
        d.AddKey(CalculateInbetweenKey(d.GetKey(i), d.GetKey(i + 1), t));
        // Adding a key shifts the indices after it, so the remembered segment no longer holds.
        destinationHint = typename AnimationCurveTpl<T>::Cache();
    }

    // Then the component of every destination key.
    AnimationCurve::Cache hint;
    // This has to wait until all times are in, because it also covers keys the component curve
    // does not have. Their time is kept and the component is sampled there.
    for (int j = 0; j < d.GetKeyCount(); ++j)
    {
        KeyframeTpl<T>& to = d.GetKey(j);
        KeyframeFloat value;
        // A curve with one key is constant and an empty one counts as 0, both with flat slopes.
        if (sourceCount < 2)
        {
            value.value = sourceCount == 1 ? from[0].value : 0.0f;
            value.inSlope = value.outSlope = 0.0f;
        }
        else
        {
            const int i = c.FindIndex(hint, to.time);
            hint.index = i;
            // A matching key is copied rather than sampled, since sampling gives a single tangent
            // and would lose a key whose in and out slopes differ.
            if (std::fabs(to.time - from[i].time) < kCombineTimeMatch)
                value = from[i];
            else if (std::fabs(to.time - from[i + 1].time) < kCombineTimeMatch)
                value = from[i + 1];
            else
                value = CalculateInbetweenKey(from[i], from[i + 1], to.time);
        }
        WriteComponent(to, component, value);
    }
    d.InvalidateCache();
}

namespace
{
// The reverse of CombineCurve: each component becomes a float curve with all the source's key
// times. The outputs array must hold one curve per component, and whatever keys those had are
// replaced.
template<class T>
void ExpandCurve(const AnimationCurveTpl<T>& source, AnimationCurve** outputs)
{
    const int count = source.GetKeyCount();
    for (int k = 0; k < kCount<T>; ++k)
    {
        dynamic_array<KeyframeFloat> keys(kMemDynamicArray);
        keys.resize_uninitialized((size_t)count);
        for (int j = 0; j < count; ++j)
        {
            const KeyframeTpl<T>& from = source.GetKey(j);
            keys[(size_t)j].time = from.time;
            keys[(size_t)j].value = TToArray::Index(from.value, k);
            keys[(size_t)j].inSlope = TToArray::Index(from.inSlope, k);
            keys[(size_t)j].outSlope = TToArray::Index(from.outSlope, k);
        }
        outputs[k]->Assign(keys.begin(), keys.end());
        outputs[k]->SetPreInfinity(source.GetPreInfinity());
        outputs[k]->SetPostInfinity(source.GetPostInfinity());
    }
}
}

// Needs three output curves, in component order.
void ExpandVector3Curve(const AnimationCurveTpl<Vector3f>& source, AnimationCurve** outputs)
{
    ExpandCurve(source, outputs);
}

// Needs four output curves. The components are split as they are, with no change of sign or
// length.
void ExpandQuaternionCurve(const AnimationCurveTpl<Quaternionf>& source, AnimationCurve** outputs)
{
    ExpandCurve(source, outputs);
}

template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int key, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    T slope;
    if (key == 0)
        slope = Difference(curve.GetKey(1).value, curve.GetKey(0).value, curve.GetKey(1).time - curve.GetKey(0).time, false);
    else if (key == count - 1)
        slope = Difference(curve.GetKey(key).value, curve.GetKey(key - 1).value, curve.GetKey(key).time - curve.GetKey(key - 1).time, false);
    else
    {
        const KeyframeTpl<T>& previous = curve.GetKey(key - 1);
        const KeyframeTpl<T>& current = curve.GetKey(key);
        const KeyframeTpl<T>& next = curve.GetKey(key + 1);
        // The two sides weigh the same however long they are. A side too short to measure counts
        // as slope 0 and still takes its share of the blend.
        slope = Blend(Difference(current.value, previous.value, current.time - previous.time, true),
            Difference(next.value, current.value, next.time - current.time, true), bias);
    }
    SetSlopes(curve.GetKey(key), slope);
    curve.InvalidateCache();
}

void RecalculateSplineSlope(AnimationCurve& curve, int key, float bias)
{
    RecalculateSplineSlopeT(curve, key, bias);
}

void RecalculateSplineSlope(AnimationCurve& curve)
{
    // Slopes come from values and times alone, never from other slopes, so the order of the keys
    // does not matter.
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    // The last key repeats the first, so across the loop the neighbour lies one period away.
    const float period = curve.GetKey(count - 1).time - curve.GetKey(0).time;
    // The first key's neighbour is the last but one, because the last stands for the first itself;
    // likewise the last key is followed by key 1.
    const int previous = key == 0 ? count - 2 : key - 1;
    const int next = key == count - 1 ? 1 : key + 1;
    const KeyframeTpl<T>& current = curve.GetKey(key);
    // With keys at 0, 1, 2 and 3, key 0 has key 2 before it: 0 − 2 plus the period of 3 gives an
    // interval of 1.
    const float leftTime = current.time - curve.GetKey(previous).time + (key == 0 ? period : 0.0f);
    const float rightTime = curve.GetKey(next).time - current.time + (key == count - 1 ? period : 0.0f);
    const T slope = Blend(Difference(current.value, curve.GetKey(previous).value, leftTime, true),
        Difference(curve.GetKey(next).value, current.value, rightTime, true), bias);
    SetSlopes(curve.GetKey(key), slope);
    curve.InvalidateCache();
}

// The key names the segment to its right, so the last key is refused. Only the two slopes facing
// into the segment change; the outer sides of both keys keep theirs.
void RecalculateSplineSlopeLinear(AnimationCurve& curve, int key)
{
    if (curve.GetKeyCount() < 2 || key < 0 || key >= curve.GetKeyCount() - 1)
        return;
    KeyframeFloat& left = curve.GetKey(key);
    KeyframeFloat& right = curve.GetKey(key + 1);
    // Both differences are taken left minus right, so the signs cancel: (0, 1) to (2, 5) gives −4
    // / −2 = 2.
    const float slope = (left.value - right.value) / (left.time - right.time);
    left.outSlope = slope;
    right.inSlope = slope;
    curve.InvalidateCache();
}

void RecalculateSplineSlopeLinear(AnimationCurve& curve)
{
    // Each segment writes its own pair of slopes, so an inner key can end with a corner between
    // its in and out slopes.
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeLinear(curve, i);
}

// Closes the curve with a copy of its first key at loopTime, which must lie after the last key:
// the slope step below takes the last key to be the repeat of the first.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float loopTime)
{
    if (curve.GetKeyCount() < 2)
        return;
    KeyframeTpl<T> loopKey;
    loopKey.time = loopTime;
    loopKey.value = curve.GetKey(0).value;
    // Provisional slopes, replaced below once the key is in the curve.
    SetSlopes(loopKey, curve.GetKey(0).outSlope);
    curve.AddKey(loopKey);
    // The first key is done as well, because its left neighbour now lies across the loop. Both
    // ends then see the same neighbours and get matching slopes, with no kink at the seam.
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

namespace
{
// Flips each key into the hemisphere of the one before it, the first compared with the last.
void FlipIntoHemispheres(AnimationCurveTpl<Quaternionf>& curve, bool flipSlopes)
{
    Quaternionf previous = curve.GetKey(curve.GetKeyCount() - 1).value;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
    {
        KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        // A quaternion and its negative are the same rotation, but blending component by component
        // between opposite signs takes the long way round. A negative dot product shows such a
        // pair.
        if (Dot(previous, key.value) < 0.0f)
        {
            key.value = -key.value;
            // Slopes belong to the sign of their value, so they turn with it unless the caller is
            // about to recalculate them all.
            if (flipSlopes)
            {
                key.inSlope = -key.inSlope;
                key.outSlope = -key.outSlope;
            }
        }
        // Taken after the flip, so the next key is compared with the sign actually stored.
        previous = key.value;
    }
    curve.InvalidateCache();
}
}

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve)
{
    if (curve.GetKeyCount() < 2)
        return;
    // The signs must be settled first: a slope across a sign change would measure a large jump
    // that the rotation does not make.
    FlipIntoHemispheres(curve, false);
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

// For curves whose tangents carry meaning: value and slopes are negated together, so each key
// keeps the same motion on either side.
void EnsureQuaternionContinuityPreserveSlope(AnimationCurveTpl<Quaternionf>& curve)
{
    if (curve.GetKeyCount() < 2)
        return;
    FlipIntoHemispheres(curve, true);
}

void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    // Only the last key may change sign; the earlier ones are taken as already continuous.
    if (Dot(curve.GetKey(count - 2).value, curve.GetKey(count - 1).value) < 0.0f)
        curve.GetKey(count - 1).value = -curve.GetKey(count - 1).value;
    RecalculateSplineSlopeLoop(curve, count - 1, 0.0f);
}

void EnsureLoopFrameContinuity(AnimationCurveTpl<Quaternionf>& curve)
{
    EnsureQuaternionContinuityLoopFrame(curve);
}

// The same sign correction for a rotation held as four float curves, in the order x, y, z, w.
// Nothing changes unless all four are present with the same number of keys; keys are paired by
// index, so the curves are expected to share their times.
void EnsureQuaternionContinuity(AnimationCurve** curves)
{
    for (int c = 0; c < 4; ++c)
        if (curves[c] == nullptr)
            return;
    const int count = curves[0]->GetKeyCount();
    if (count == 0)
        return;
    for (int c = 1; c < 4; ++c)
        if (curves[c]->GetKeyCount() != count)
            return;
    auto keyAt = [&](int i) { return Quaternionf(curves[0]->GetKey(i).value, curves[1]->GetKey(i).value, curves[2]->GetKey(i).value, curves[3]->GetKey(i).value); };
    Quaternionf previous = keyAt(count - 1);
    for (int i = 0; i < count; ++i)
    {
        Quaternionf value = keyAt(i);
        if (Dot(previous, value) < 0.0f)
        {
            value = -value;
            for (int c = 0; c < 4; ++c)
                curves[c]->GetKey(i).value = value[c];
        }
        previous = value;
    }
    // Every key's slopes are worked out anew, also where no sign changed, so tangents set by hand
    // are not kept.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < count; ++i)
            RecalculateSplineSlopeT(*curves[c], i, 0.0f);
}

// Returns the new key's index, or −1 with the curve unchanged when AddKey refuses it.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    const int index = curve.AddKey(KeyframeFloat(time, value));
    if (index == -1)
        return -1;
    // The neighbours' slopes were measured across the gap the new key now fills, so they are
    // renewed too. Keys further away do not depend on it.
    if (index > 0)
        RecalculateSplineSlopeT(curve, index - 1, 0.0f);
    RecalculateSplineSlopeT(curve, index, 0.0f);
    if (index + 1 < curve.GetKeyCount())
        RecalculateSplineSlopeT(curve, index + 1, 0.0f);
    return index;
}

// The key is taken out first so that it cannot collide with itself, then put back by time, which
// may place it at another index.
int MoveCurveKey(AnimationCurve& curve, int index, KeyframeFloat key)
{
    const KeyframeFloat original = curve.GetKey(index);
    curve.RemoveKeys(index, index + 1);
    const int count = curve.GetKeyCount();
    const int i = curve.FindIndex(key.time);
    if (i >= 0)
    {
        // The keys around the new time and the last key are tested, with indices held inside the
        // curve at its ends.
        const int near[] = { i > 0 ? i - 1 : i, i, i + 1 < count ? i + 1 : i, count - 1 };
        for (int n : near)
            if (std::fabs(curve.GetKey(std::clamp(n, 0, count - 1)).time - key.time) < kMoveKeyCollision)
            {
                // Only the time goes back; the new value and slopes are still applied.
                key.time = original.time;
                break;
            }
    }
    const int added = curve.AddKey(key);
    // A key of exactly that time is there already: the moved key goes back unchanged.
    if (added == -1)
        curve.AddKey(original);
    // A result of −1 means the move was refused, although the original key is in the curve again.
    return added;
}

int UpdateCurveKey(AnimationCurve& curve, int index, const KeyframeFloat& key)
{
    const int count = curve.GetKeyCount();
    // Strictly between its neighbours the key cannot change place, so it is overwritten and its
    // index stays. The first and last keys always take the other route and are sorted in again.
    if (index > 0 && index < count - 1 && curve.GetKey(index - 1).time < key.time && key.time < curve.GetKey(index + 1).time)
    {
        curve.GetKey(index) = key;
        curve.InvalidateCache();
        return index;
    }
    curve.RemoveKeys(index, index + 1);
    return curve.AddKey(key);
}

Quaternionf EvaluateQuaternionFromEulerCurves(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z, float time)
{
    // The three angles are sampled separately in degrees and only then joined, so the curves need
    // not share key times.
    return EulerDegreesToQuaternion(x.Evaluate(time), y.Evaluate(time), z.Evaluate(time));
}

void EulerToQuaternionCurve(const AnimationCurve& x, const AnimationCurve& y, const AnimationCurve& z, AnimationCurveTpl<Quaternionf>& out)
{
    // Gathers the key times of all three curves; a time that is already there is refused by
    // AddKey. The values are placeholders until the loop below evaluates them.
    for (const AnimationCurve* curve : { &x, &y, &z })
        for (int i = 0; i < curve->GetKeyCount(); ++i)
        {
            KeyframeTpl<Quaternionf> key;
            key.time = curve->GetKey(i).time;
            key.value = Zero<Quaternionf>();
            SetSlopes(key, Zero<Quaternionf>());
            out.AddKey(key);
        }
    const int count = out.GetKeyCount();
    for (int i = 0; i < count; ++i)
        out.GetKey(i).value = EvaluateQuaternionFromEulerCurves(x, y, z, out.GetKey(i).time);
    // Slopes by a finite difference a thousandth of the segment in from each end.
    for (int j = 0; j + 1 < count; ++j)
    {
        KeyframeTpl<Quaternionf>& left = out.GetKey(j);
        KeyframeTpl<Quaternionf>& right = out.GetKey(j + 1);
        const float dt = right.time - left.time;
        // For keys at 0 and 2 the sample lies at 0.002, and multiplying by 1000 and dividing by 2
        // is the same as dividing by that step.
        const Quaternionf qa = EvaluateQuaternionFromEulerCurves(x, y, z, 0.999f * left.time + 0.001f * right.time);
        left.outSlope = (qa - left.value) * 1000.0f / dt;
        const Quaternionf qb = EvaluateQuaternionFromEulerCurves(x, y, z, 0.999f * right.time + 0.001f * left.time);
        right.inSlope = (right.value - qb) * 1000.0f / dt;
    }
    // The result has one pair of modes, taken from x alone.
    out.SetPreInfinity(x.GetPreInfinity());
    out.SetPostInfinity(x.GetPostInfinity());
    // Comes last, since the differences above need each key's value with the sign its samples were
    // made in; values and slopes are then flipped together.
    EnsureQuaternionContinuityPreserveSlope(out);
}

// Converts each key and, for its slopes, a point a little way along each tangent, then turns the
// angle differences back into slopes. The curves array must hold three curves.
void QuaternionCurveToEulerCurve(const AnimationCurveTpl<Quaternionf>& source, AnimationCurve** curves)
{
    const int count = source.GetKeyCount();
    dynamic_array<KeyframeFloat> keys[3] = { dynamic_array<KeyframeFloat>(kMemDynamicArray), dynamic_array<KeyframeFloat>(kMemDynamicArray),
        dynamic_array<KeyframeFloat>(kMemDynamicArray) };
    for (dynamic_array<KeyframeFloat>& component : keys)
        component.resize_uninitialized((size_t)count);
    for (int i = 0; i < count; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = source.GetKey(i);
        // A single key has no neighbours: its slopes come out 0.
        const float dPrev = count < 2 ? 1.0f : i > 0 ? key.time - source.GetKey(i - 1).time : source.GetKey(1).time - key.time;
        // An end key has one segment only, and its length serves for both sides.
        const float dNext = count < 2 ? 1.0f : i + 1 < count ? source.GetKey(i + 1).time - key.time : key.time - source.GetKey(i - 1).time;
        const Vector3f e = QuaternionToEuler(NormalizeOrIdentity(key.value)) * kRadiansToDegrees;
        // A third of the segment along the tangent is where the matching Bezier control point
        // lies, hence the factor 3 over the same length when the slope is rebuilt below.
        Vector3f eIn = QuaternionToEuler(NormalizeOrIdentity(key.value + key.inSlope * (dPrev / 3.0f))) * kRadiansToDegrees;
        Vector3f eOut = QuaternionToEuler(NormalizeOrIdentity(key.value + key.outSlope * (dNext / 3.0f))) * kRadiansToDegrees;
        if (count < 2)
            eIn = eOut = e;
        for (int c = 0; c < 3; ++c)
        {
            KeyframeFloat& to = keys[c][(size_t)i];
            to.time = key.time;
            to.value = e[c];
            // Euler angles jump at a full turn: from 179 to −179 the nearest equal angle is 181, a
            // step of 2 and not −358.
            to.inSlope = (NearestTurn(eIn[c], e[c]) - e[c]) * 3.0f / dPrev;
            to.outSlope = (NearestTurn(eOut[c], e[c]) - e[c]) * 3.0f / dNext;
        }
    }
    for (int c = 0; c < 3; ++c)
    {
        curves[c]->Assign(keys[c].begin(), keys[c].end());
        curves[c]->SetPreInfinity(source.GetPreInfinity());
        curves[c]->SetPostInfinity(source.GetPostInfinity());
    }
}

// The templates are defined in this source file, so other files can use them only for the types
// listed here; a new value type needs a line of its own. CombineCurve stands apart because it is
// made only for the types with several components.
#define KORVA_CURVE_UTILITY_FOR(T) \
    template T HermiteInterpolateDerived(float, const T&, const T&, const T&, const T&); \
    template KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float); \
    template T InterpolateKeyframe(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float); \
    template void FitTangents(KeyframeTpl<T>&, KeyframeTpl<T>&, float, float, const T&, const T&); \
    template bool ClipAnimationCurve(const AnimationCurveTpl<T>&, AnimationCurveTpl<T>&, float, float); \
    template void RecalculateSplineSlopeT(AnimationCurveTpl<T>&, int, float); \
    template void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>&, int, float); \
    template void AddLoopingFrame(AnimationCurveTpl<T>&, float);

KORVA_CURVE_UTILITY_FOR(float)
KORVA_CURVE_UTILITY_FOR(Vector3f)
KORVA_CURVE_UTILITY_FOR(Quaternionf)

template void CombineCurve(const AnimationCurve&, int, AnimationCurveTpl<Vector3f>&);
template void CombineCurve(const AnimationCurve&, int, AnimationCurveTpl<Quaternionf>&);
