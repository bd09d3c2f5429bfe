// Evaluation and key edits of the keyframed curves: the cached cubic of the last segment, the
// wrap modes before the first and after the last key, stepped segments, and the float-curve
// edits. Made for float, Vector3f and Quaternionf.
#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The smallest segment length the cached cubic is computed for: keys (almost) at one time still
// give finite coefficients.
const float kMinSegmentLength = 1e-4f;
// How far before the time that filled it the clamp range before the first key starts.
const float kClampBeforeStartRange = 1000.0f;
const float kInfinity = std::numeric_limits<float>::infinity();

// The value types are plain runs of floats: the per-component rules walk them.
template<class T>
constexpr int kComponents = (int)(sizeof(T) / sizeof(float));

// One overload per value type lets the templates below index a float, vector or quaternion alike.
// Component c must mean the same thing in a key's value and in both of its slopes, because the
// step rules and the cubic pair them by index.
inline float* Components(float& v) { return &v; }
inline const float* Components(const float& v) { return &v; }
inline float* Components(Vector3f& v) { return v.GetPtr(); }
inline const float* Components(const Vector3f& v) { return v.GetPtr(); }
inline float* Components(Quaternionf& v) { return v.GetPtr(); }
inline const float* Components(const Quaternionf& v) { return v.GetPtr(); }

template<class T>
inline bool IsSteppedComponent(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, int c)
{
    // Only +inf steps: -inf and NaN slopes do not.
    return Components(lhs.outSlope)[c] == kInfinity || Components(rhs.inSlope)[c] == kInfinity;
}

template<class T>
inline bool IsSteppedAnywhere(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    for (int c = 0; c < kComponents<T>; ++c)
        if (IsSteppedComponent(lhs, rhs, c))
            return true;
    return false;
}

// Evaluates the cubic in Horner form. x counts from cache.time, so a segment moved to another
// repetition needs only a new start time and keeps its coefficients.
template<class T>
inline T EvaluateCache(const typename AnimationCurveTpl<T>::Cache& cache, float t)
{
    const float x = t - cache.time;
    T value;
    for (int c = 0; c < kComponents<T>; ++c)
        Components(value)[c] = ((Components(cache.coeff[0])[c] * x + Components(cache.coeff[1])[c]) * x + Components(cache.coeff[2])[c]) * x + Components(cache.coeff[3])[c];
    return value;
}

// For a quaternion this is four zeros, not the identity rotation, and it is what an empty rotation
// curve evaluates to.
template<class T>
inline T Zero()
{
    T value;
    for (int c = 0; c < kComponents<T>; ++c)
        Components(value)[c] = 0.0f;
    return value;
}
}

// Corrects a finished blend, so it has to run after the interpolation: an infinite slope leaves
// infinity or NaN in the blend, and this overwrites it.
template<class T>
void HandleSteppedCurve(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& value)
{
    // A rotation cannot hold some components and blend others: it steps as a whole.
    if constexpr (std::is_same_v<T, Quaternionf>)
    {
        if (IsSteppedAnywhere(lhs, rhs))
            value = lhs.value;
    }
    else
    {
        // With outSlope.y at +inf on a Vector3f key, y holds the left key's y while x and z keep
        // their blended values.
        for (int c = 0; c < kComponents<T>; ++c)
            if (IsSteppedComponent(lhs, rhs, c))
                Components(value)[c] = Components(lhs.value)[c];
    }
}

// Writes the same +inf that IsSteppedComponent looks for, so a key that stores this tangent as its
// outSlope steps in that component again.
template<class T>
void HandleSteppedTangent(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& tangent)
{
    for (int c = 0; c < kComponents<T>; ++c)
        if (IsSteppedComponent(lhs, rhs, c))
            Components(tangent)[c] = kInfinity;
}

template<class T>
void SetupStepped(T* coeff, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    // For a quaternion one stepped component makes every component constant, the same choice
    // HandleSteppedCurve makes, so cached and uncached evaluation agree.
    const bool whole = std::is_same_v<T, Quaternionf> && IsSteppedAnywhere(lhs, rhs);
    for (int c = 0; c < kComponents<T>; ++c)
    {
        if (!whole && !IsSteppedComponent(lhs, rhs, c))
            continue;
        Components(coeff[0])[c] = 0.0f;
        Components(coeff[1])[c] = 0.0f;
        Components(coeff[2])[c] = 0.0f;
        Components(coeff[3])[c] = Components(lhs.value)[c];
    }
}

// Turns the segment's Hermite form into a cubic in seconds from the left key. timeOffset moves
// only the covered range: with keys at 1 and 3 and an offset of 4 the cache answers [5, 7).
template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    cache.index = lhs;
    cache.time = left.time + timeOffset;
    cache.timeEnd = timeOffset + right.time;
    // Only the divisor is raised to the minimum; the cached range keeps the real key times. When
    // lhs and rhs are the same key the range is empty, and the cubic is read at x = 0, which gives
    // that key's value.
    const float dx = std::max(kMinSegmentLength, right.time - left.time);
    const float invLengthSquared = 1.0f / (dx * dx);
    for (int c = 0; c < kComponents<T>; ++c)
    {
        const float m1 = Components(left.outSlope)[c] * dx;
        const float m2 = Components(right.inSlope)[c] * dx;
        const float dy = Components(right.value)[c] - Components(left.value)[c];
        // Example: values 0 and 4, two seconds apart, with flat slopes give dx = 2 and dy = 4, so
        // the coefficients are -1, 3, 0, 0. At x = 1 the cubic reads -1 + 3 = 2, and at x = 2 it
        // reads -8 + 12 = 4.
        Components(cache.coeff[0])[c] = ((m1 + m2 - dy - dy) * invLengthSquared) / dx;
        Components(cache.coeff[1])[c] = (2.0f * dy + dy - m1 - m1 - m2) * invLengthSquared;
        Components(cache.coeff[2])[c] = Components(left.outSlope)[c];
        Components(cache.coeff[3])[c] = Components(left.value)[c];
    }
    // Must come last: an infinite slope has just put infinities or NaN into the coefficients, and
    // this replaces them with the constant.
    SetupStepped(cache.coeff, left, right);
}

// Needs at least one key, since rhs would be -1 without any; callers return early for an empty
// curve. The cached index is only a place to start and is checked against the key count before
// use.
template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int count = (int)m_Curve.size();
    const int hint = cache.index;
    lhs = -1;
    // Up to three keys forward or backward from the last segment before a binary search.
    if (hint != -1 && hint < count)
    {
        if (t > m_Curve[hint].time)
        {
            // With the hint at key 4 and t between keys 6 and 7, k = 2 matches and lhs is 6. The
            // bound is tested at every step because the walk may reach the last key.
            for (int k = 0; k < 3; ++k)
                if (hint + k + 1 < count && t < m_Curve[hint + k + 1].time)
                {
                    lhs = hint + k;
                    break;
                }
        }
        else
        {
            for (int k = 0; k < 3; ++k)
                if (hint - k >= 0 && t >= m_Curve[hint - k].time)
                {
                    lhs = hint - k;
                    break;
                }
        }
    }
    if (lhs == -1)
    {
        // upper_bound puts a time equal to a key's into the segment that starts there. At or past
        // the last key, lhs is that key and rhs is the same one.
        const Keyframe* found = std::upper_bound(m_Curve.begin(), m_Curve.end(), t, [](float time, const Keyframe& key) { return time < key.time; });
        // A wrapped time that rounding put just before the first key reads the first segment.
        lhs = std::max((int)(found - m_Curve.begin()) - 1, 0);
    }
    rhs = std::min(lhs + 1, count - 1);
}

template<class T>
T AnimationCurveTpl<T>::ClampOutsideKeys(Cache& cache, float t, bool after) const
{
    const Keyframe& key = after ? m_Curve.back() : m_Curve[0];
    // Before the keys the range is [t - 1000, first key): with the first key at 0 and t = -5 it
    // covers [-1005, 0), and a call at -2000 fills it again. After the keys it has no end. The
    // index is left alone, so the next search still starts from the last segment.
    cache.time = after ? key.time : t - kClampBeforeStartRange;
    cache.timeEnd = after ? kInfinity : key.time;
    cache.coeff[0] = Zero<T>();
    cache.coeff[1] = Zero<T>();
    cache.coeff[2] = Zero<T>();
    cache.coeff[3] = key.value;
    // The constant directly: the cubic at an infinite time would read 0 · inf.
    return key.value;
}

template<class T>
T AnimationCurveTpl<T>::EvaluateInsideKeys(Cache& cache, float t) const
{
    int lhs, rhs;
    FindIndexForSampling(cache, t, lhs, rhs);
    CalculateCacheData(cache, lhs, rhs, 0.0f);
    return EvaluateCache<T>(cache, t);
}

template<class T>
T AnimationCurveTpl<T>::EvaluateRepeat(float t) const
{
    const float begin = m_Curve[0].time;
    const float range = m_Curve.back().time - begin;
    // Example: keys from 1 to 3 and t = 6 give 5 - 2 * 2 + 1 = 2. The offset t - wrapped is then
    // 4, which moves the segment found at 2 to the repetition around 6. floor rounds down, so
    // times before the first key wrap forward too.
    const float wrapped = (t - begin) - range * std::floor((t - begin) / range) + begin;
    int lhs, rhs;
    FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
    // The cache covers the repetition that holds t.
    CalculateCacheData(m_Cache, lhs, rhs, t - wrapped);
    return EvaluateCache<T>(m_Cache, t);
}

// Although const, this writes m_Cache, so threads that share a curve need EvaluateWithoutCache
// instead. A time in the cached range costs one cubic and no key lookup.
template<class T>
T AnimationCurveTpl<T>::Evaluate(float t) const
{
    // After InvalidateCache the start time is +inf, so this test fails and the keys are read
    // again.
    if (m_Cache.time <= t && t < m_Cache.timeEnd)
        return EvaluateCache<T>(m_Cache, t);
    const int count = (int)m_Curve.size();
    if (count < 2)
        return count == 1 ? m_Curve[0].value : Zero<T>();

    const bool after = t >= m_Curve.back().time;
    if (after || t < m_Curve[0].time)
    {
        // Keys that all sit at one time have nothing to repeat or mirror: they hold as clamp does.
        const int mode = m_Curve.back().time == m_Curve[0].time ? (int)kInternalClamp : after ? m_PostInfinity : m_PreInfinity;
        if (mode == kInternalRepeat)
            return EvaluateRepeat(t);
        if (mode != kInternalClamp)
        {
            // Ping-pong is not cached: in a mirrored stretch the curve runs backwards, while the
            // cached cubic only runs forwards from its start time. m_Cache keeps the segment it
            // had.
            T value;
            EvaluateWithoutCache(t, value);
            return value;
        }
        return ClampOutsideKeys(m_Cache, t, after);
    }
    return EvaluateInsideKeys(m_Cache, t);
}

// Has its own cache because m_Cache may hold a repeated segment at times where the clamped curve
// is constant. The two would otherwise answer for each other.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t) const
{
    if (m_ClampCache.time <= t && t < m_ClampCache.timeEnd)
        return EvaluateCache<T>(m_ClampCache, t);
    if (m_Curve.empty())
        return Zero<T>();
    // Strict on both sides: a time exactly on the last key goes to EvaluateInsideKeys, which
    // returns that key's value and leaves an empty cached range.
    if (t > m_Curve.back().time || t < m_Curve[0].time)
        return ClampOutsideKeys(m_ClampCache, t, t > m_Curve.back().time);
    return EvaluateInsideKeys(m_ClampCache, t);
}

// Reads m_Cache.index as a search hint and nothing else from the cache. A quaternion is blended
// component by component and not normalised here.
template<class T>
void AnimationCurveTpl<T>::EvaluateWithoutCache(float t, T& value) const
{
    if (m_Curve.empty())
    {
        value = Zero<T>();
        return;
    }
    const float wrapped = WrapTime(t);
    int lhs, rhs;
    FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    const float dx = right.time - left.time;
    float s = 0.0f;
    T m0 = Zero<T>();
    T m1 = Zero<T>();
    // dx is zero when both indices name one key, as at the last key. s and both slopes then stay
    // zero and the blend returns the left value.
    if (dx != 0.0f)
    {
        s = (wrapped - left.time) / dx;
        m0 = left.outSlope * dx;
        m1 = right.inSlope * dx;
    }
    value = HermiteInterpolate(s, left.value, m0, m1, right.value);
    // Has to follow the blend, which an infinite slope has spoiled for the stepped components.
    HandleSteppedCurve(left, right, value);
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve.back().time;
    if (begin <= t && t <= end)
        return t;
    const int mode = t < begin ? m_PreInfinity : m_PostInfinity;
    if (mode == kInternalClamp)
        return t < begin ? begin : end;
    const float offset = t - begin;
    const float range = end - begin;
    // A zero range has nothing to repeat or mirror: it holds as clamp does.
    if (range == 0.0f)
        return begin;
    if (mode == kInternalPingPong)
    {
        // Folds the offset into one there-and-back period, then measures the distance from its
        // middle. With keys from 0 to 2, t = 2.5 gives 0.5 - 0 + 2 - 2 = 0.5 and a result of 2 -
        // 0.5 = 1.5; t = -1 gives 1.
        const float mirrored = offset - 2.0f * range * std::floor(offset / (2.0f * range)) - range;
        return range - std::fabs(mirrored) + begin;
    }
    return offset - range * std::floor(offset / range) + begin;
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(float t) const
{
    if (m_Curve.empty() || !(m_Curve[0].time < t && t < m_Curve.back().time))
        return -1;
    // lower_bound puts a time equal to a key's into the segment that ends there: with keys at 0, 1
    // and 2, t = 1 answers 0, where FindIndexForSampling answers 1.
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), t, [](const Keyframe& key, float time) { return key.time < time; });
    return std::clamp((int)(found - m_Curve.begin()) - 1, 0, (int)m_Curve.size() - 2);
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float t) const
{
    const int count = (int)m_Curve.size();
    if (count < 2)
        return -1;
    const int hint = cache.index;
    if (hint != -1 && hint < count)
    {
        // Testing the distance to either end once keeps all three steps of the walk in bounds. A
        // hint too close to the end it would walk towards goes to the binary search.
        if (t > m_Curve[hint].time && hint + 3 < count)
        {
            for (int k = 0; k < 3; ++k)
                if (t < m_Curve[hint + k + 1].time)
                    return hint + k;
        }
        else if (t <= m_Curve[hint].time && hint >= 3)
        {
            for (int j = hint - 1; j >= hint - 3; --j)
                if (t > m_Curve[j].time)
                    return j;
        }
    }
    const Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), t, [](const Keyframe& key, float time) { return key.time < time; });
    // The clamp covers times outside the keys: with keys at 0, 1 and 2, t = 5 answers segment 1
    // and t = -5 answers segment 0.
    return std::clamp((int)(found - m_Curve.begin()) - 1, 0, count - 2);
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The inverted pair is neutral when ranges are joined by minimum and maximum: joined with (1,
    // 4) it leaves (1, 4).
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve.back().time);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    // A new key splits a segment and shifts later indices, so a cached cubic would go on answering
    // with the old shape.
    InvalidateCache();
    Keyframe* found = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time, [](const Keyframe& existing, float time) { return existing.time < time; });
    // found is the first key not earlier than the new one, so not being later means the times are
    // equal. A NaN time also ends here when the curve has keys.
    if (found != m_Curve.end() && !(found->time > key.time))
        return -1;
    // Taken as an index before the reserve, which may move the keys and leave found dangling.
    const size_t index = (size_t)(found - m_Curve.begin());
    // Curves are edited rarely and kept long: grow to exactly the new size.
    m_Curve.reserve(m_Curve.size() + 1);
    m_Curve.insert(m_Curve.begin() + index, key);
    return (int)index;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    // last is exclusive and may equal the key count: on three keys, 0 to 3 clears the curve and 1
    // to 1 erases nothing. A rejected range changes neither keys nor caches.
    if (first < 0 || first > last || last > (int)m_Curve.size())
    {
        ErrorString(Format("Curve keys %d to %d are outside the %d keys", first, last, (int)m_Curve.size()));
        return;
    }
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    InvalidateCache();
}

namespace
{
// Edits go straight into the stored keys, so the caches are dropped once after the loop. The keys
// are not sorted again: an edit must keep their times in order, as the searches depend on it.
template<class Edit>
void EditEveryKey(AnimationCurve& curve, Edit edit)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        edit(curve.GetKey(i));
    curve.InvalidateCache();
}
}

void OffsetCurveTime(AnimationCurve& curve, float offset)
{
    EditEveryKey(curve, [offset](KeyframeFloat& key) { key.time += offset; });
}

// scale must be above zero: zero would divide the slopes by zero, and a negative one would reverse
// the key order. With scale 2, a key at time 2 with slope 3 moves to time 4 with slope 1.5, so the
// rise across a segment stays the same. A +inf slope stays +inf and still steps.
void ScaleCurveTime(AnimationCurve& curve, float scale)
{
    EditEveryKey(curve, [scale](KeyframeFloat& key) {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    });
}

void OffsetCurveValue(AnimationCurve& curve, float offset)
{
    EditEveryKey(curve, [offset](KeyframeFloat& key) { key.value += offset; });
}

// Slopes are value per second, so they grow with the values. A +inf slope stays +inf only under a
// positive scale, so a curve with stepped segments needs one.
void ScaleCurveValue(AnimationCurve& curve, float scale)
{
    EditEveryKey(curve, [scale](KeyframeFloat& key) {
        key.value *= scale;
        key.inSlope *= scale;
        key.outSlope *= scale;
    });
}

// One bad component rejects the whole key. The order of the keys is not tested.
template<class T>
int AnimationCurveTpl<T>::FindKeyThatIsNotFinite() const
{
    const auto usableSlope = [](float slope) { return std::isfinite(slope) || slope == kInfinity; };
    for (int i = 0; i < GetKeyCount(); ++i)
    {
        const Keyframe& key = m_Curve[i];
        bool usable = std::isfinite(key.time);
        for (int c = 0; c < kComponents<T>; ++c)
            usable = usable && std::isfinite(Components(key.value)[c]) && usableSlope(Components(key.inSlope)[c]) && usableSlope(Components(key.outSlope)[c]);
        if (!usable)
            return i;
    }
    return -1;
}

// The member bodies live in this file, so other files can link only against the types instantiated
// here. A further type needs its own line, a pair of Components overloads, and a layout of nothing
// but floats for kComponents to count.
#define INSTANTIATE_CURVE(T) \
    template class AnimationCurveTpl<T>; \
    template void HandleSteppedCurve(const KeyframeTpl<T>&, const KeyframeTpl<T>&, T&); \
    template void HandleSteppedTangent(const KeyframeTpl<T>&, const KeyframeTpl<T>&, T&); \
    template void SetupStepped(T*, const KeyframeTpl<T>&, const KeyframeTpl<T>&);

INSTANTIATE_CURVE(float)
INSTANTIATE_CURVE(Vector3f)
INSTANTIATE_CURVE(Quaternionf)
