// EvaluateClip played forward at 60 frames per second over a 10-second streamed clip of 120
// curves, beside the same 120 curves as AnimationCurve objects evaluated forward through their
// segment caches, at the same times; read the pair as a ratio. The clip's key stream is made
// from the curves' own segment coefficients, so both answer the same values.
#include "Runtime/kinetra/animation/curvedata.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/kinetra/animation/streamedclipTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

namespace
{
// Times one clip of random curves against the curves it was built from. Both benchmarks share one
// data set, built on first use, whose constructor also plays all frames once and notes whether the
// two sides agree. The clip benchmark reports an error instead of a time if they do not. Both
// count one item per curve and frame, so their rates can be compared directly.
const uint32_t kBenchmarkCurveCount = 120;
const int kBenchmarkFrameCount = 600;
const float kBenchmarkFrameTime = 1.0f / 60.0f;

struct ClipBenchmarkData
{
    // The clip, its memory and its output are allocated from here and are not destroyed one by
    // one.
    kinetra::memory::ChainedAllocator allocator { 1 << 20 };
    std::vector<AnimationCurve> curves;
    kinetra::animation::Clip* clip = nullptr;
    kinetra::animation::ClipMemory* memory = nullptr;
    kinetra::animation::ClipOutput* output = nullptr;
    std::vector<float> curveValues;
    bool agree = true;

    ClipBenchmarkData() : curves(kBenchmarkCurveCount), curveValues(kBenchmarkCurveCount)
    {
        // The fixed seed gives the same curves on each run, so timings of separate runs stay
        // comparable.
        std::mt19937 random(121);
        std::vector<std::vector<kinetra_test::CurveSegment> > segments(kBenchmarkCurveCount);
        for (uint32_t c = 0; c < kBenchmarkCurveCount; ++c)
        {
            curves[c] = kinetra_test::MakeRandomAnimationCurve(random);
            segments[c] = kinetra_test::AnimationCurveSegments(curves[c]);
        }
        clip = kinetra_test::BuildTestClip(kinetra_test::MakeKeyStream(segments), kBenchmarkCurveCount, {}, {}, allocator);
        memory = kinetra::animation::CreateClipMemory(*clip, allocator);
        output = kinetra::animation::CreateClipOutput(*clip, allocator);
        for (int frame = 0; frame < kBenchmarkFrameCount; ++frame)
        {
            kinetra::animation::ClipInput input;
            input.m_Time = (float)frame * kBenchmarkFrameTime;
            kinetra::animation::EvaluateClip(*clip, input, *memory, *output);
            // Once a value differs, the && skips the comparison, so agree cannot turn true again.
            for (uint32_t c = 0; c < kBenchmarkCurveCount; ++c)
                agree = agree && std::fabs(output->m_Values[c] - curves[c].Evaluate(input.m_Time)) < 1e-3f;
        }
    }
};

ClipBenchmarkData& GetClipBenchmarkData()
{
    // Built during the first call, which both benchmarks make ahead of their timed loop, so the
    // setup is not measured.
    static ClipBenchmarkData data;
    return data;
}

void EvaluateClipForward_Kinetra(benchmark::State& state)
{
    ClipBenchmarkData& data = GetClipBenchmarkData();
    // After SkipWithError the loop below ends without running its body.
    if (!data.agree)
        state.SkipWithError("the clip and the curves disagree");
    for (auto _ : state)
    {
        // The previous pass, or the check in the constructor, ended at 599 / 60 ≈ 9.98 s, so frame
        // 0 goes back in time once per pass.
        for (int frame = 0; frame < kBenchmarkFrameCount; ++frame)
        {
            kinetra::animation::ClipInput input;
            input.m_Time = (float)frame * kBenchmarkFrameTime;
            kinetra::animation::EvaluateClip(*data.clip, input, *data.memory, *data.output);
            // Together with ClobberMemory this makes the compiler treat the values as used;
            // otherwise it could drop work whose results nobody reads.
            benchmark::DoNotOptimize(data.output->m_Values);
            benchmark::ClobberMemory();
        }
    }
    // 600 frames × 120 curves make 72,000 items per iteration.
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
            // The curves run inside the frame loop, so this side also finishes one frame's values
            // before the next frame, as the clip does.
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
