// Curve evaluation through the segment cache beside a binary search and a Hermite evaluation on
// every call, on the same curve and times: times in one segment, times that step to a
// neighbouring segment each call, and times anywhere in the curve. Read each pair as a ratio.
#include "Runtime/Math/AnimationCurve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
const int kKeyCount = 64;
const int kTimeCount = 1024;

enum Pattern
{
    kSameSegment,
    kNeighbouringSegment,
    kFarSegment
};

struct CurveData
{
    AnimationCurve curve;
    std::vector<KeyframeFloat> keys;
    std::vector<float> times[3];

    CurveData()
    {
        std::mt19937 random(38);
        std::uniform_real_distribution<float> value(-5.0f, 5.0f);
        std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
        for (int i = 0; i < kKeyCount; ++i)
        {
            KeyframeFloat key((float)i, value(random));
            key.inSlope = value(random);
            key.outSlope = value(random);
            keys.push_back(key);
            curve.AddKey(key);
        }
        int segment = kKeyCount / 2;
        for (int i = 0; i < kTimeCount; ++i)
        {
            times[kSameSegment].push_back(20.0f + fraction(random) * 0.999f);
            segment = std::clamp(segment + (random() % 2 ? 1 : -1), 0, kKeyCount - 2);
            times[kNeighbouringSegment].push_back((float)segment + fraction(random) * 0.999f);
            times[kFarSegment].push_back(fraction(random) * (float)(kKeyCount - 1));
        }
    }
};

CurveData& GetData()
{
    static CurveData data;
    return data;
}

// The baseline: find the segment and blend its keys anew on every call.
float EvaluateBySearch(const std::vector<KeyframeFloat>& keys, float t)
{
    const auto found = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const KeyframeFloat& key) { return time < key.time; });
    const size_t lhs = (size_t)std::clamp((int)(found - keys.begin()) - 1, 0, (int)keys.size() - 2);
    const KeyframeFloat& left = keys[lhs];
    const KeyframeFloat& right = keys[lhs + 1];
    const float dx = right.time - left.time;
    const float s = (t - left.time) / dx;
    return HermiteInterpolate(s, left.value, left.outSlope * dx, right.inSlope * dx, right.value);
}

void CurveEvaluate_Korva(benchmark::State& state)
{
    CurveData& data = GetData();
    const std::vector<float>& times = data.times[state.range(0)];
    data.curve.InvalidateCache();
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(data.curve.Evaluate(times[next]));
        next = (next + 1) & (kTimeCount - 1);
    }
}

void CurveEvaluate_SearchAndHermite(benchmark::State& state)
{
    const CurveData& data = GetData();
    const std::vector<float>& times = data.times[state.range(0)];
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(EvaluateBySearch(data.keys, times[next]));
        next = (next + 1) & (kTimeCount - 1);
    }
}
}

// Argument: 0 the same segment, 1 a neighbouring segment, 2 a far one.
BENCHMARK(CurveEvaluate_Korva)->Arg(kSameSegment)->Arg(kNeighbouringSegment)->Arg(kFarSegment);
BENCHMARK(CurveEvaluate_SearchAndHermite)->Arg(kSameSegment)->Arg(kNeighbouringSegment)->Arg(kFarSegment);
