// Reading a stored AnimationClip with a 2 MB muscle clip and 200 keyframe curves from memory
// (MemoryCacheReader) into a fresh clip, in bytes per second, beside memcpy of the same bytes;
// read the pair as a ratio.
#include "Runtime/Animation/AnimationClip.h"

#include <benchmark/benchmark.h>


#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/AssetReadBenchmarkUtility.h"
#include "Runtime/Animation/DenseClipBuilder.h"
#include "Runtime/Animation/StreamedClipBuilder.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/animation/denseclip.h"

namespace
{
// The 100 curves at 30 samples per second over 174.8 s give 5,244 steps plus the first frame, so
// 524,500 floats or 2,098,000 bytes. That array outweighs the 200 keyframe curves of 60 keys.
const uint32_t kDenseCurves = 100;
const float kDenseSeconds = 174.8f;  // 5,245 frames of 100 samples: 2 MB
const int kKeyframeCurves = 200;
const int kKeysPerCurve = 60;

AnimationClip* ProduceClip()
{
    return static_cast<AnimationClip*>(Object::Produce(kAnimationClipClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

struct ClipReadBenchmarkData
{
    // Kept for the whole run: not temporary memory, which must go back in the order it came.
    dynamic_array<uint8_t> bytes { kMemAnimation };

    // Builds the source clip, stores it into bytes and destroys it, so that the timed reads depend
    // on the bytes alone. The engine classes must be started before a clip can be produced.
    ClipReadBenchmarkData()
    {
        StartEngineClassesOnce();
        AnimationClip* clip = ProduceClip();
        clip->SetName("Benchmark");
        for (int c = 0; c < kKeyframeCurves; ++c)
        {
            AnimationCurve curve;
            for (int k = 0; k < kKeysPerCurve; ++k)
                curve.AddKey(KeyframeTpl<float>((float)k / 30.0f, (float)(c + k)));
            clip->AddFloatCurve(curve, "Root/Child", 114, "m_Value");
        }
        kinetra::memory::ChainedAllocator& allocator = AnimationClipTestAccess::GetAllocator(*clip);
        kinetra::animation::Clip* muscle = kinetra::animation::CreateClipSimple(kDenseCurves, allocator);
        CreateDenseClip(muscle->m_DenseClip, kDenseCurves, 0.0f, kDenseSeconds, 30.0f, allocator);
        // The repeating values 0 to 976 are finite, which the check after a read requires;
        // otherwise the muscle clip would be discarded.
        for (uint32_t i = 0; i < muscle->m_DenseClip.m_SampleArraySize; ++i)
            muscle->m_DenseClip.m_SampleArray[i] = (float)(i % 977);
        StreamedClipBuilder* streamed = CreateStreamedClipBuilder(0, 0);
        CreateStreamClipConstant(*streamed, muscle->m_StreamedClip, allocator);
        DestroyStreamedClipBuilder(streamed);
        kinetra::animation::ClipMuscleConstant* muscleClip = kinetra::animation::CreateClipMuscleConstant(muscle, allocator);
        // The size must not be 0, or a reader would report no muscle clip. It is the sample bytes
        // plus 8,192 for the records around them, and the reader reserves its block from it.
        AnimationClipTestAccess::SetMuscleClip(*clip, muscleClip, (uint32_t)(muscle->m_DenseClip.m_SampleArraySize * 4 + 8192));

        AssetReadBenchmark::WriteStored(*clip, bytes);
        DestroySingleObject(clip);
    }
};

ClipReadBenchmarkData& GetClipReadBenchmarkData()
{
    // Built on the first call. The benchmarks call this as an argument, so the building is over
    // before the measuring function is entered.
    static ClipReadBenchmarkData data;
    return data;
}

void AnimationClipRead_StreamedBinaryRead(benchmark::State& state)
{
    // The lambda tells a complete read from a partial one: a discarded muscle clip makes
    // GetRuntimeAsset null, and a lost curve changes the count from 200.
    AssetReadBenchmark::ReadFromMemory<AnimationClip>(state, GetClipReadBenchmarkData().bytes, kAnimationClipClassID, [](AnimationClip& clip) {
        return clip.GetRuntimeAsset() != nullptr && clip.GetFloatCurves().size() == (size_t)kKeyframeCurves;
    });
}

void AnimationClipRead_MemcpyBaseline(benchmark::State& state)
{
    AssetReadBenchmark::MemcpyBaseline(state, GetClipReadBenchmarkData().bytes);
}
}

BENCHMARK(AnimationClipRead_StreamedBinaryRead);
BENCHMARK(AnimationClipRead_MemcpyBaseline);
