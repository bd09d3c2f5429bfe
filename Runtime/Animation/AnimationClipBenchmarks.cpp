// A script setting the x, y and z curves of 1,000 keys of one position through SetCurve, beside
// the same Vector3 keys built from the three float curves in a plain loop and given to
// AnimationCurveTpl<Vector3f>::Assign; read the pair as a ratio. Both start from nothing each
// time: the clip's curves are cleared, the plain curve is made anew.
#include "Runtime/Animation/AnimationClip.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"

namespace
{
const int kSetCurveKeyCount = 1000;

// Shared input of both benchmarks. The three curves have the same key times and differ only in
// phase, so key i of each can be joined into one Vector3 key without resampling.
struct SetCurveBenchmarkData
{
    AnimationCurve components[3];
    AnimationClip* clip = nullptr;

    SetCurveBenchmarkData()
    {
        StartEngineClassesOnce();
        for (int c = 0; c < 3; ++c)
        {
            std::vector<KeyframeFloat> keys;
            for (int i = 0; i < kSetCurveKeyCount; ++i)
            {
                KeyframeFloat key((float)i / 30.0f, std::sin((float)i * 0.1f + (float)c));
                // The slope is the derivative by time, not by index: with i = 30t the value is
                // sin(3t + c), whose derivative is 3 * cos(3t + c). Changing the key spacing or
                // the 0.1 step means changing the factor 3 too.
                key.inSlope = key.outSlope = std::cos((float)i * 0.1f + (float)c) * 3.0f;
                keys.push_back(key);
            }
            components[c].Assign(keys.data(), keys.data() + keys.size());
        }
        clip = static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    }
};

SetCurveBenchmarkData& GetSetCurveBenchmarkData()
{
    // Built on the first call, which both benchmarks make before their timed loop, so neither
    // times the setup. They then share the one clip.
    static SetCurveBenchmarkData data;
    return data;
}

void SetPositionCurves_SetCurve(benchmark::State& state)
{
    SetCurveBenchmarkData& data = GetSetCurveBenchmarkData();
    const KorvaStr path("Arm");
    const KorvaStr attributes[3] = { "m_LocalPosition.x", "m_LocalPosition.y", "m_LocalPosition.z" };
    for (auto _ : state)
    {
        // Runs inside the timed loop, so its cost counts. Without it, later passes would edit the
        // position curve left by the pass before.
        data.clip->ClearCurves();
        for (int c = 0; c < 3; ++c)
            data.clip->SetCurve(path, kTransformClassID, PPtr<MonoScript>(), attributes[c], &data.components[c], false);
        benchmark::DoNotOptimize(data.clip->GetPositionCurves().front().curve.GetKey(kSetCurveKeyCount - 1));
        benchmark::ClobberMemory();
    }
    // Checked once, outside the timing. z is set last, so its value in the last key shows that the
    // third call reached the same Vector3 curve.
    const KeyframeTpl<Vector3f>& last = data.clip->GetPositionCurves().front().curve.GetKey(kSetCurveKeyCount - 1);
    if (last.value.z != data.components[2].GetKey(kSetCurveKeyCount - 1).value)
        state.SkipWithError("the position curve lost its z component");
    // Counts component keys, 3,000 per pass; the plain version counts alike, so their item rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kSetCurveKeyCount * 3);
}

void SetPositionCurves_PlainAssign(benchmark::State& state)
{
    SetCurveBenchmarkData& data = GetSetCurveBenchmarkData();
    for (auto _ : state)
    {
        AnimationCurveTpl<Vector3f> position;
        dynamic_array<KeyframeTpl<Vector3f> > keys(kMemDynamicArray);
        // The new elements have no set contents, so the loop must fill each key before Assign
        // reads it.
        keys.resize_uninitialized(kSetCurveKeyCount);
        for (int i = 0; i < kSetCurveKeyCount; ++i)
        {
            const KeyframeFloat& x = data.components[0].GetKey(i);
            const KeyframeFloat& y = data.components[1].GetKey(i);
            const KeyframeFloat& z = data.components[2].GetKey(i);
            KeyframeTpl<Vector3f>& key = keys[(size_t)i];
            // The time of x serves for y and z too, because all three were built with i / 30.
            key.time = x.time;
            key.value = Vector3f(x.value, y.value, z.value);
            key.inSlope = Vector3f(x.inSlope, y.inSlope, z.inSlope);
            key.outSlope = Vector3f(x.outSlope, y.outSlope, z.outSlope);
        }
        position.Assign(keys.begin(), keys.end());
        benchmark::DoNotOptimize(position.GetKey(kSetCurveKeyCount - 1));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSetCurveKeyCount * 3);
}
}

BENCHMARK(SetPositionCurves_SetCurve);
BENCHMARK(SetPositionCurves_PlainAssign);
