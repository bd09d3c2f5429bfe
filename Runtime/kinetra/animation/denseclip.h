// The dense part of a clip: D curves sampled in frames at a fixed rate and interpolated linearly
// between two frames.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace kinetra
{
namespace memory
{
class Allocator;
}

namespace animation
{
struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    // Frames per second.
    float m_SampleRate = 0;
    // Time of frame 0 in seconds.
    float m_BeginTime = 0;
    // Frame by frame: curve c of frame f is element f·D + c.
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    DECLARE_SERIALIZE(DenseClip)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        TRANSFER_BLOB_ARRAY(m_SampleArraySize, m_SampleArray);
    }
};

// Frees the samples.
void DestroyDenseClip(DenseClip& clip, memory::Allocator& allocator);

// The D values at time: from the two frames around it, the last frame at or after the end, frame 0
// more than one frame interval before the begin time and extrapolated from frames 0 and 1 within
// that interval.
void SampleClip(const DenseClip& clip, float time, float* output);
float SampleClipAtIndex(const DenseClip& clip, int32_t index, float time);

// Whether the samples are frames × curves and curves have a frame to read; a bad clip gets an
// error naming the owner and false.
bool ValidateDenseClip(const DenseClip& clip, const char* ownerName);
}
}
