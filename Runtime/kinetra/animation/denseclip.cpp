// The dense part of a clip: the frame pair around a time and the linear blend between them.
#include "Runtime/kinetra/animation/denseclip.h"

#include <cmath>
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/memory/blobarray.h"

namespace kinetra
{
namespace animation
{
namespace
{
// The two frames around a time and the fraction between them, which keeps the sign of the frame
// position: negative within one interval before the begin time.
struct DenseFramePair
{
    const float* first;
    const float* second;
    float fraction;
};

// x is kept in floats up to the clamp, so that times far outside the clip (or NaN) never reach
// an integer conversion out of its range.
uint32_t ClampDenseFrame(float frame, float lastFrame)
{
    return frame >= 0.0f ? (uint32_t)(frame <= lastFrame ? frame : lastFrame) : 0u;
}

DenseFramePair FindDenseFrames(const DenseClip& clip, float time)
{
    const float x = clip.m_SampleRate * (time - clip.m_BeginTime);
    const float frame = std::trunc(x);
    const float lastFrame = clip.m_FrameCount > 1 ? (float)(clip.m_FrameCount - 1) : 0.0f;
    const float* samples = clip.m_SampleArray.Get();
    const uint32_t curveCount = clip.m_CurveCount;
    return DenseFramePair { samples + (size_t)ClampDenseFrame(frame, lastFrame) * curveCount,
        samples + (size_t)ClampDenseFrame(frame + 1.0f, lastFrame) * curveCount, x - frame };
}
}

void DestroyDenseClip(DenseClip& clip, memory::Allocator& allocator)
{
    memory::FreeBlobArray(clip.m_SampleArraySize, clip.m_SampleArray, allocator);
    clip.m_FrameCount = 0;
    clip.m_CurveCount = 0;
}

void SampleClip(const DenseClip& clip, float time, float* output)
{
    const DenseFramePair frames = FindDenseFrames(clip, time);
    for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
        output[c] = frames.first[c] + (frames.second[c] - frames.first[c]) * frames.fraction;
}

float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time)
{
    const DenseFramePair frames = FindDenseFrames(clip, time);
    return frames.first[index] + (frames.second[index] - frames.first[index]) * frames.fraction;
}

bool ValidateDenseClip(const DenseClip& clip, const char* ownerName)
{
    const std::string owner = std::string("The dense curves of '") + ownerName + "' are invalid: ";
    if (clip.m_FrameCount < 0)
    {
        ErrorString(owner + std::to_string(clip.m_FrameCount) + " frames");
        return false;
    }
    const uint64_t expected = (uint64_t)clip.m_FrameCount * clip.m_CurveCount;
    if (clip.m_SampleArraySize != expected || (clip.m_SampleArraySize > 0 && clip.m_SampleArray.IsNull()))
    {
        ErrorString(owner + std::to_string(clip.m_SampleArraySize) + " samples for " + std::to_string(clip.m_FrameCount) + " frames of " +
            std::to_string(clip.m_CurveCount) + " curves");
        return false;
    }
    if (clip.m_CurveCount > 0 && clip.m_FrameCount == 0)
    {
        ErrorString(owner + std::to_string(clip.m_CurveCount) + " curves without a frame");
        return false;
    }
    return true;
}
}
}
