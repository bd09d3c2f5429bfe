// Packing a rotation curve's keys: times as steps of 1/100 from one key to the next, values as
// packed rotations, slopes at 6 bits (the out-slopes only where they differ from the in-slopes).
#include "Runtime/Filters/Mesh/CompressedAnimationCurve.h"

#include <algorithm>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Compression writes times, values and slopes into three packed vectors that share one key order,
// and copies the wrap modes and the path beside them. Decompression compares the counts of the
// three before it touches the destination. It then rebuilds the keys in two passes:
// DecompressTimeKeys creates them with their times, and DecompressQuatCurve fills in values and
// slopes. No flag says whether out-slopes were stored; the number of slopes per key does.
typedef AnimationCurveTpl<Quaternionf> QuaternionCurveKeys;

const int kSlopeBits = 6;
const float kTimeSteps = 100.0f;

// An exact comparison: the smallest difference counts as different, and a NaN differs even from
// itself, so such a key has its out-slopes stored.
bool SameQuaternion(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
}

void CompressedAnimationCurve::CompressTimeKeys(const QuaternionCurveKeys& curve)
{
    const int count = curve.GetKeyCount();
    // Starting at 0 means only a negative time shifts the curve: keys at -0.5 and 1.0 become 0 and
    // 150 steps.
    float base = 0.0f;
    for (int k = 0; k < count; ++k)
        base = std::min(base, curve.GetKey(k).time);
    dynamic_array<uint32_t> steps(count, kMemTempAlloc);
    int32_t previous = 0;
    for (int k = 0; k < count; ++k)
    {
        // Times past what 32 bits of steps hold (and NaN) are kept inside them.
        const float scaled = (curve.GetKey(k).time - base) * kTimeSteps;
        // 2147483520 is the largest float below 2^31, so the cast cannot overflow. The fraction is
        // cut off: 0.259 scales to 25.9 and gives 25.
        const int32_t quantised = scaled > 0.0f ? (int32_t)std::min(scaled, 2147483520.0f) : 0;
        // Unsorted keys give a negative step, which wraps and is summed back the same way.
        steps[k] = (uint32_t)quantised - (uint32_t)previous;
        // The next step is taken from the quantised position, so rounding does not add up along
        // the curve.
        previous = quantised;
    }
    m_Times.PackInts(steps.data(), count);
}

bool CompressedAnimationCurve::DecompressTimeKeys(QuaternionCurveKeys& curve) const
{
    if (!m_Times.IsConsistent())
        return false;
    dynamic_array<uint32_t> steps(m_Times.m_NumItems, kMemTempAlloc);
    m_Times.UnpackInts(steps.data());
    dynamic_array<QuaternionCurveKeys::Keyframe> keys(m_Times.m_NumItems, kMemTempAlloc);
    uint32_t sum = 0;
    for (size_t k = 0; k < keys.size(); ++k)
    {
        // Unsigned addition undoes a wrapped step: from 50 back to 20 is stored as 0xFFFFFFE2, and
        // 50 plus that wraps to 20.
        sum += steps[k];
        // The identity is a placeholder that DecompressQuatCurve overwrites.
        keys[k] = QuaternionCurveKeys::Keyframe((float)(0.01 * (double)sum), Quaternionf::identity);
    }
    curve.Assign(keys.begin(), keys.end());
    return true;
}

void CompressedAnimationCurve::CompressQuatCurve(const AnimationClip::QuaternionCurve& source)
{
    const QuaternionCurveKeys& curve = source.curve;
    const int count = curve.GetKeyCount();
    CompressTimeKeys(curve);

    dynamic_array<Quaternionf> values(count, kMemTempAlloc);
    for (int k = 0; k < count; ++k)
        values[k] = curve.GetKey(k).value;
    m_Values.PackQuats(values.data(), count);

    // In-slopes of all keys, then out-slopes of all keys.
    dynamic_array<float> slopes((size_t)count * 8, kMemTempAlloc);
    bool sameSlopes = true;
    for (int k = 0; k < count; ++k)
    {
        const QuaternionCurveKeys::Keyframe& key = curve.GetKey(k);
        const float in[4] = { key.inSlope.x, key.inSlope.y, key.inSlope.z, key.inSlope.w };
        const float out[4] = { key.outSlope.x, key.outSlope.y, key.outSlope.z, key.outSlope.w };
        std::copy(in, in + 4, slopes.data() + 4 * k);
        std::copy(out, out + 4, slopes.data() + 4 * (size_t)count + 4 * k);
        sameSlopes = sameSlopes && SameQuaternion(key.inSlope, key.outSlope);
    }
    // In-slopes fill the first half of the array, so packing only count * 4 floats leaves the
    // out-slopes out. Three keys give 12 values, or 24 as soon as one key's slopes differ.
    const int slopeCount = sameSlopes ? count * 4 : count * 8;
    m_Slopes.PackFloats(slopes.data(), 1, 4, slopeCount, kSlopeBits, false);

    m_PreInfinity = curve.GetPreInfinityInternal();
    m_PostInfinity = curve.GetPostInfinityInternal();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(AnimationClip::QuaternionCurve& destination) const
{
    // Held in 64 bits so that 4 * count and 8 * count cannot wrap: 0x40000000 keys times 4 would
    // be 0 in 32 bits.
    const uint64_t count = m_Values.m_NumItems;
    const char* problem = nullptr;
    if (!m_Times.IsConsistent() || !m_Values.IsConsistent() || !m_Slopes.IsConsistent())
        problem = "its packed data is shorter than its counts";
    else if (m_Times.m_NumItems != count)
        problem = "it has another number of key times than of key values";
    else if (m_Slopes.m_NumItems != 4 * count && m_Slopes.m_NumItems != 8 * count)
        problem = "its slopes are neither 4 nor 8 values per key";
    // Nothing has been written yet, so returning here leaves the destination as it was.
    if (problem != nullptr)
    {
        ErrorString(Format("The compressed rotation curve '%s' is refused: %s.", m_Path.c_str(), problem));
        return false;
    }

    QuaternionCurveKeys& curve = destination.curve;
    dynamic_array<Quaternionf> values(count, kMemTempAlloc);
    dynamic_array<float> slopes(m_Slopes.m_NumItems, kMemTempAlloc);
    m_Values.UnpackQuats(values.data());
    m_Slopes.UnpackFloats(slopes.data(), 1, 4);
    // This has to run before the loop, which needs count keys to exist. Its result can be ignored
    // because the times were found consistent above.
    DecompressTimeKeys(curve);
    // With no keys this is true as well, but the loop then never runs.
    const bool separateOutSlopes = m_Slopes.m_NumItems == 8 * count;
    for (size_t k = 0; k < count; ++k)
    {
        QuaternionCurveKeys::Keyframe& key = curve.GetKey((int)k);
        key.value = values[k];
        const float* in = slopes.data() + 4 * k;
        const float* out = separateOutSlopes ? slopes.data() + 4 * count + 4 * k : in;
        key.inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        key.outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    // The keys were changed in place through GetKey, so the cache is dropped after the last
    // change.
    curve.InvalidateCache();
    curve.SetPreInfinity(QuaternionCurveKeys::FromInternalInfinity(m_PreInfinity));
    curve.SetPostInfinity(QuaternionCurveKeys::FromInternalInfinity(m_PostInfinity));
    destination.path = m_Path;
    return true;
}
