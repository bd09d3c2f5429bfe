// KeyframeTpl and AnimationCurveTpl: a keyframed curve over float, vector or quaternion values,
// its keys, wrap modes and evaluation caches, and its stored form. AnimationCurve is the float
// curve that scripts, audio and particles use.
#pragma once

#include <cstdint>
#include <limits>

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

    // The segment last evaluated: it answers times in [time, timeEnd) with one cubic.
    struct Cache
    {
        int32_t index = 0;
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0f;
        T coeff[4] = {};
    };

    // The keys are charged to the allocation root current at construction.
    AnimationCurveTpl() = default;

    int GetKeyCount() const { return (int)m_Curve.size(); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }

    // Both caches answer nothing until filled again; their ends are kept.
    void InvalidateCache()
    {
        m_Cache.index = 0;
        m_Cache.time = std::numeric_limits<float>::infinity();
        m_ClampCache.index = 0;
        m_ClampCache.time = std::numeric_limits<float>::infinity();
    }

    // The keys become a copy of the range, in its order, unsorted.
    void Assign(const Keyframe* first, const Keyframe* last)
    {
        m_Curve.assign(first, last);
        InvalidateCache();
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
    Cache m_Cache;
    Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity = kInternalClamp;
    int32_t m_PostInfinity = kInternalClamp;
};

typedef KeyframeTpl<float> KeyframeFloat;
typedef AnimationCurveTpl<float> AnimationCurve;
