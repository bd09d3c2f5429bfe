// Test-side producer of clips for the tests and benchmarks: key streams from per-curve cubic
// segments, framed as a clip producer frames them (a constant first key at −3.4028235e38 for every
// curve, keys of one time in one frame in curve order, a closing +infinity frame), clips built
// from a stream, dense samples and constants, and random AnimationCurves with the segments they
// evaluate, for benchmarks against them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/memory/allocator.h"

namespace kinetra_test
{
// One segment of a curve: from time on, ((a·Δ + b)·Δ + c)·Δ + d with Δ = t − time.
struct CurveSegment
{
    float time;
    float a, b, c, d;
};

inline uint32_t FloatWord(float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    return word;
}

// The key stream of the curves, each a list of segments in ascending time whose last segment
// holds its value (a = b = c = 0); every curve's first value also holds from the lowest float on.
inline std::vector<uint32_t> MakeKeyStream(const std::vector<std::vector<CurveSegment> >& curves)
{
    struct Key
    {
        float time;
        uint32_t curve;
        CurveSegment segment;
    };
    std::vector<Key> keys;
    for (uint32_t c = 0; c < curves.size(); ++c)
    {
        const float lowest = -std::numeric_limits<float>::max();
        if (curves[c].empty() || curves[c].front().time != lowest)
            keys.push_back(Key { lowest, c, CurveSegment { lowest, 0, 0, 0, curves[c].empty() ? 0.0f : curves[c].front().d } });
        for (const CurveSegment& segment : curves[c])
            keys.push_back(Key { segment.time, c, segment });
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.time < y.time || (x.time == y.time && x.curve < y.curve); });
    std::vector<uint32_t> words;
    for (size_t i = 0; i < keys.size();)
    {
        size_t end = i;
        while (end < keys.size() && keys[end].time == keys[i].time)
            ++end;
        words.push_back(FloatWord(keys[i].time));
        words.push_back((uint32_t)(end - i));
        for (; i < end; ++i)
        {
            words.push_back(keys[i].curve);
            for (float coefficient : { keys[i].segment.a, keys[i].segment.b, keys[i].segment.c, keys[i].segment.d })
                words.push_back(FloatWord(coefficient));
        }
    }
    words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
    words.push_back(0);
    return words;
}

// The dense part's shape: frames × curves samples, frame by frame.
struct DenseCurves
{
    int32_t frameCount = 0;
    uint32_t curveCount = 0;
    float sampleRate = 0;
    float beginTime = 0;
    std::vector<float> samples;
};

// A clip of the stream (of streamedCurves curves), the dense curves and the constants, made in
// the allocator; null when it fails.
inline kinetra::animation::Clip* BuildTestClip(const std::vector<uint32_t>& words, uint32_t streamedCurves, const DenseCurves& dense,
    const std::vector<float>& constants, kinetra::memory::Allocator& allocator)
{
    using namespace kinetra::animation;
    Clip* clip = CreateClipSimple(0, allocator);
    if (clip == nullptr)
        return nullptr;
    clip->m_StreamedClip.curveCount = streamedCurves;
    if (!words.empty())
    {
        uint32_t* data = allocator.ConstructArray<uint32_t>(words.size(), 4);
        if (data == nullptr)
            return nullptr;
        memcpy(data, words.data(), words.size() * sizeof(uint32_t));
        clip->m_StreamedClip.data = data;
        clip->m_StreamedClip.dataSize = (uint32_t)words.size();
    }
    clip->m_DenseClip.m_FrameCount = dense.frameCount;
    clip->m_DenseClip.m_CurveCount = dense.curveCount;
    clip->m_DenseClip.m_SampleRate = dense.sampleRate;
    clip->m_DenseClip.m_BeginTime = dense.beginTime;
    if (!dense.samples.empty())
    {
        float* samples = allocator.ConstructArray<float>(dense.samples.size(), 4);
        if (samples == nullptr)
            return nullptr;
        memcpy(samples, dense.samples.data(), dense.samples.size() * sizeof(float));
        clip->m_DenseClip.m_SampleArray = samples;
        clip->m_DenseClip.m_SampleArraySize = (uint32_t)dense.samples.size();
    }
    if (!CreateConstantClip(clip->m_ConstantClip, (uint32_t)constants.size(), allocator))
        return nullptr;
    if (!constants.empty())
        memcpy(clip->m_ConstantClip.data.Get(), constants.data(), constants.size() * sizeof(float));
    return clip;
}

// A curve of 8 to 40 keys over 0 … 10 s with random values and slopes in −3 … 3.
inline AnimationCurve MakeRandomAnimationCurve(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    const int keys = std::uniform_int_distribution<int>(8, 40)(random);
    AnimationCurve curve;
    for (int k = 0; k < keys; ++k)
    {
        KeyframeFloat key(10.0f * (float)k / (float)(keys - 1), value(random));
        key.inSlope = value(random);
        key.outSlope = value(random);
        curve.AddKey(key);
    }
    return curve;
}

// Each segment as the curve itself evaluates it, then its last value held.
inline std::vector<CurveSegment> AnimationCurveSegments(const AnimationCurve& curve)
{
    std::vector<CurveSegment> segments;
    const int keys = curve.GetKeyCount();
    for (int k = 0; k + 1 < keys; ++k)
    {
        AnimationCurve::Cache cache;
        curve.CalculateCacheData(cache, k, k + 1, 0.0f);
        segments.push_back(CurveSegment { cache.time, cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3] });
    }
    const KeyframeFloat& last = curve.GetKey(keys - 1);
    segments.push_back(CurveSegment { last.time, 0, 0, 0, last.value });
    return segments;
}
}
