// Sampling dense curves into a muscle clip's dense part.
#include "Runtime/Animation/DenseClipBuilder.h"

#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/kinetra/animation/denseclip.h"
#include "Runtime/kinetra/memory/allocator.h"

namespace
{
// The largest float below 1: a range of whole frames keeps its last frame.
const float kFrameRoundUp = 0.99999994f;

// Samples are stored frame by frame, with one column per curve component. With 5 columns,
// component 2 of a curve starting at column 1 lands at 2 * 5 + 1 + 2 = 13 in frame 2. The curve's
// columns must fit within m_CurveCount, which is not checked.
template<class T>
void AddCurve(kinetra::animation::DenseClip& clip, int32_t firstIndex, const AnimationCurveTpl<T>& curve)
{
    // CreateDenseClip leaves the array null when there are no curves or it fails, and then there
    // is nothing to fill.
    if (clip.m_SampleArray.IsNull())
        return;
    float* samples = clip.m_SampleArray.Get();
    const int components = TToArray::CoordinateCount<T>();
    for (int32_t frame = 0; frame < clip.m_FrameCount; ++frame)
    {
        // At 30 samples per second and a begin of 1, frame 15 is read at 1.5.
        const T value = curve.EvaluateClamp((float)frame / clip.m_SampleRate + clip.m_BeginTime);
        for (int c = 0; c < components; ++c)
            samples[(size_t)frame * clip.m_CurveCount + firstIndex + c] = TToArray::Index(value, c);
    }
}
}

bool CreateDenseClip(kinetra::animation::DenseClip& clip, uint32_t curveCount, float begin, float end, float sampleRate, kinetra::memory::Allocator& allocator)
{
    // One second at 30 per second gives 30, and the float sum with the constant rounds to 31:
    // frames 0 to 30, both ends included. An empty range stays below 1 and gets one frame.
    float frames = (end - begin) * sampleRate;
    if (frames >= 0.0f)
        frames = frames + kFrameRoundUp;
    // A negative, NaN or too large count fails the comparisons and becomes 1, so the cast to int
    // stays in range.
    const int32_t frameCount = frames >= 1.0f && frames < 2147483647.0f ? (int32_t)frames : 1;
    clip.m_FrameCount = frameCount;
    clip.m_CurveCount = curveCount;
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = begin;
    clip.m_SampleArray = nullptr;
    clip.m_SampleArraySize = 0;
    const uint64_t sampleCount = (uint64_t)frameCount * curveCount;
    if (sampleCount == 0)
        return true;
    // Keeps the size in bytes within 32 bits; the product above is formed in 64 bits so that it
    // cannot wrap first.
    if (sampleCount > UINT32_MAX / sizeof(float))
        return false;
    float* samples = static_cast<float*>(allocator.Allocate((size_t)sampleCount * sizeof(float), 4));
    if (samples == nullptr)
        return false;
    clip.m_SampleArray = samples;
    clip.m_SampleArraySize = (uint32_t)sampleCount;
    return true;
}

void AddCurveToDenseClip(kinetra::animation::DenseClip& clip, int32_t firstIndex, const AnimationCurveTpl<float>& curve) { AddCurve(clip, firstIndex, curve); }
void AddCurveToDenseClip(kinetra::animation::DenseClip& clip, int32_t firstIndex, const AnimationCurveTpl<Vector3f>& curve) { AddCurve(clip, firstIndex, curve); }
void AddCurveToDenseClip(kinetra::animation::DenseClip& clip, int32_t firstIndex, const AnimationCurveTpl<Quaternionf>& curve) { AddCurve(clip, firstIndex, curve); }
