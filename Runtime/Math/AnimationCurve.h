// KeyframeTpl and AnimationCurveTpl: a keyframed curve over float, vector or quaternion values,
// its keys, wrap modes and evaluation caches, and its stored form. AnimationCurve is the float
// curve that scripts, audio and particles use. Evaluation lives in AnimationCurve.cpp, made for
// float, Vector3f and Quaternionf.
#pragma once

#include <cstdint>
#include <limits>
#include <utility>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializeUtility.h"

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(), outSlope() {}

    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(Keyframe)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
        TRANSFER(inSlope);
        TRANSFER(outSlope);
    }
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe, 4> KeyframeContainer;

    // Wrap modes as stored: the engine's wrap-mode numbers map onto these.
    enum { kInternalPingPong = 0, kInternalRepeat = 1, kInternalClamp = 2 };

    // The segment last evaluated: it answers times in [time, timeEnd) with one cubic,
    // ((c0·x + c1)·x + c2)·x + c3 with x = t - time. index is the search hint for the next lookup.
    struct Cache
    {
        int32_t index = 0;
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0f;
        T coeff[4] = {};
    };

    // The keys are charged to the allocation root current at construction.
    AnimationCurveTpl() = default;

    // Value at t with the wrap modes; answers from and refills the evaluation cache.
    T Evaluate(float t) const;
    // Value at t clamped to the key range whatever the wrap modes; uses the clamp cache.
    T EvaluateClamp(float t) const;
    // Value at t with the wrap modes, writing no cache: safe beside other readers.
    void EvaluateWithoutCache(float t, T& value) const;
    // t mapped into the key range by the wrap mode of its side.
    float WrapTime(float t) const;

    // The keys around t: lhs is the left key of the segment, rhs = min(lhs + 1, last).
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // The segment whose left key precedes t, for t strictly inside the key range; else -1.
    int FindIndex(float t) const;
    // The same search from the cache's hint, without the range test; -1 with fewer than two keys.
    int FindIndex(const Cache& cache, float t) const;
    // (first key time, last key time); (+inf, -inf) without keys.
    std::pair<float, float> GetRange() const;
    // The first key whose time or value is not finite, or whose slope is NaN or -inf (+inf
    // steps a segment); -1 when every key is usable.
    int FindKeyThatIsNotFinite() const;

    // Inserts the key in time order and answers its index; -1 when a key of that time exists.
    int AddKey(const Keyframe& key);
    // Erases the keys [first, last).
    void RemoveKeys(int first, int last);
    // The keys become a copy of the range, in its order, unsorted.
    void Assign(const Keyframe* first, const Keyframe* last)
    {
        m_Curve.assign(first, last);
        InvalidateCache();
    }

    // count keys left unset, for an editor that writes every one of them next.
    void ResizeUninitialized(int count)
    {
        m_Curve.resize_uninitialized((size_t)count);
        InvalidateCache();
    }

    int GetKeyCount() const { return (int)m_Curve.size(); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    // For edits in place; the editor calls InvalidateCache afterwards.
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    const Cache& GetEvaluationCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    // Wrap modes in the engine's numbering: 2 repeat, 4 ping-pong, 8 clamp (any other number).
    void SetPreInfinity(int wrapMode)
    {
        m_PreInfinity = ToInternalInfinity(wrapMode);
        InvalidateCache();
    }
    void SetPostInfinity(int wrapMode)
    {
        m_PostInfinity = ToInternalInfinity(wrapMode);
        InvalidateCache();
    }
    int GetPreInfinity() const { return FromInternalInfinity(m_PreInfinity); }
    int GetPostInfinity() const { return FromInternalInfinity(m_PostInfinity); }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }

    static int ToInternalInfinity(int wrapMode) { return wrapMode == 4 ? kInternalPingPong : wrapMode == 2 ? kInternalRepeat : kInternalClamp; }
    static int FromInternalInfinity(int internal) { return internal == kInternalPingPong ? 4 : internal == kInternalRepeat ? 2 : 8; }

    // Both caches answer nothing until filled again; their ends are kept.
    void InvalidateCache()
    {
        m_Cache.index = 0;
        m_Cache.time = std::numeric_limits<float>::infinity();
        m_ClampCache.index = 0;
        m_ClampCache.time = std::numeric_limits<float>::infinity();
    }

    DECLARE_SERIALIZE(AnimationCurve)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kMetaHiddenField);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kMetaHiddenField);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kMetaHiddenField);
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    // Fills the cache with the first (or, after the keys, the last) key's value over the range
    // outside the keys, and answers that value.
    T ClampOutsideKeys(Cache& cache, float t, bool after) const;
    T EvaluateInsideKeys(Cache& cache, float t) const;
    T EvaluateRepeat(float t) const;

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity = kInternalClamp;
    int32_t m_PostInfinity = kInternalClamp;
};

// The cubic Hermite blend of p0 (slope m0) and p1 (slope m1) at s in [0, 1], slopes scaled to the
// segment's length.
template<class T>
inline T HermiteInterpolate(float s, const T& p0, const T& m0, const T& m1, const T& p1)
{
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float a = -3.0f * s2 + 2.0f * s3 + 1.0f;
    const float b = -2.0f * s2 + s3 + s;
    const float c = s3 - s2;
    const float d = 3.0f * s2 - 2.0f * s3;
    return p0 * a + m0 * b + m1 * c + p1 * d;
}

// A segment is stepped where lhs.outSlope or rhs.inSlope is +inf: it holds lhs.value. A quaternion
// segment steps as a whole when any of its eight slopes is +inf.
template<class T>
void HandleSteppedCurve(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& value);
// A stepped component's tangent reads +inf (per component for every value type).
template<class T>
void HandleSteppedTangent(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, T& tangent);
// A stepped component's cubic is the constant lhs.value.
template<class T>
void SetupStepped(T* coeff, const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs);

typedef KeyframeTpl<float> KeyframeFloat;
typedef AnimationCurveTpl<float> AnimationCurve;

// Edits of every key of a float curve; each invalidates the caches.
void OffsetCurveTime(AnimationCurve& curve, float offset);
// Times times scale, slopes divided by it: the shape is kept, stretched in time.
void ScaleCurveTime(AnimationCurve& curve, float scale);
void OffsetCurveValue(AnimationCurve& curve, float offset);
void ScaleCurveValue(AnimationCurve& curve, float scale);
