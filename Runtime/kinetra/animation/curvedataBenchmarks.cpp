// EvaluateClip played forward at 60 frames per second over a 10-second streamed clip of 120
// curves, beside the same 120 curves as AnimationCurve objects evaluated forward through their
// segment caches, at the same times; read the pair as a ratio. The clip's key stream is made
// from the curves' own segment coefficients, so both answer the same values.
#include "Runtime/kinetra/animation/curvedata.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/kinetra/animation/streamedclipTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

namespace
{
const uint32_t kBenchmarkCurveCount = 120;
const int kBenchmarkFrameCount = 600;
const float kBenchmarkFrameTime = 1.0f / 60.0f;

struct ClipBenchmarkData
{
    kinetra::memory::ChainedAllocator allocator { 1 << 20 };
    std::vector<AnimationCurve> curves;
    kinetra::animation::Clip* clip = nullptr;
    kinetra::animation::ClipMemory* memory = nullptr;
    kinetra::animation::ClipOutput* output = nullptr;
    std::vector<float> curveValues;
    bool agree = true;

    ClipBenchmarkData() : curves(kBenchmarkCurveCount), curveValues(kBenchmarkCurveCount)
    {
        std::mt19937 random(121);
        std::uniform_real_distribution<float> value(-3.0f, 3.0f);
        std::uniform_int_distribution<int> keyCount(8, 40);
        std::vector<std::vector<kinetra_test::CurveSegment> > segments(kBenchmarkCurveCount);
        for (uint32_t c = 0; c < kBenchmarkCurveCount; ++c)
        {
            const int keys = keyCount(random);
            for (int k = 0; k < keys; ++k)
            {
                KeyframeFloat key(10.0f * (float)k / (float)(keys - 1), value(random));
                key.inSlope = value(random);
                key.outSlope = value(random);
                curves[c].AddKey(key);
            }
            // Each segment as the curve itself evaluates it, then the last value held.
            for (int k = 0; k + 1 < keys; ++k)
            {
                AnimationCurve::Cache cache;
                curves[c].CalculateCacheData(cache, k, k + 1, 0.0f);
                segments[c].push_back(kinetra_test::CurveSegment { cache.time, cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3] });
            }
            const KeyframeFloat& last = curves[c].GetKey(keys - 1);
            segments[c].push_back(kinetra_test::CurveSegment { last.time, 0, 0, 0, last.value });
        }
        clip = kinetra_test::BuildTestClip(kinetra_test::MakeKeyStream(segments), kBenchmarkCurveCount, {}, {}, allocator);
        memory = kinetra::animation::CreateClipMemory(*clip, allocator);
        output = kinetra::animation::CreateClipOutput(*clip, allocator);
        for (int frame = 0; frame < kBenchmarkFrameCount; ++frame)
        {
            kinetra::animation::ClipInput input;
            input.m_Time = (float)frame * kBenchmarkFrameTime;
            kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
            for (uint32_t c = 0; c < kBenchmarkCurveCount; ++c)
                agree = agree && std::fabs(output->m_Values[c] - curves[c].Evaluate(input.m_Time)) < 1e-3f;
        }
    }
};

ClipBenchmarkData& GetClipBenchmarkData()
{
    static ClipBenchmarkData data;
    return data;
}

void EvaluateClipForward_Kinetra(benchmark::State& state)
{
    ClipBenchmarkData& data = GetClipBenchmarkData();
    if (!data.agree)
        state.SkipWithError("the clip and the curves disagree");
    for (auto _ : state)
    {
        for (int frame = 0; frame < kBenchmarkFrameCount; ++frame)
        {
            kinetra::animation::ClipInput input;
            input.m_Time = (float)frame * kBenchmarkFrameTime;
            kinetra::animation::EvaluateClip(*data.clip, input, *data.memory, *data.output);
            benchmark::DoNotOptimize(data.output->m_Values);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchmarkFrameCount * kBenchmarkCurveCount);
}

void EvaluateClipForward_AnimationCurve(benchmark::State& state)
{
    ClipBenchmarkData& data = GetClipBenchmarkData();
    for (auto _ : state)
    {
        for (int frame = 0; frame < kBenchmarkFrameCount; ++frame)
        {
            const float time = (float)frame * kBenchmarkFrameTime;
            for (uint32_t c = 0; c < kBenchmarkCurveCount; ++c)
                data.curveValues[c] = data.curves[c].Evaluate(time);
            benchmark::DoNotOptimize(data.curveValues.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchmarkFrameCount * kBenchmarkCurveCount);
}
}

BENCHMARK(EvaluateClipForward_Kinetra);
BENCHMARK(EvaluateClipForward_AnimationCurve);
