// The streamed part of a clip: cubic segments of S curves in one time-ordered key stream, read
// forward through a per-instance key cache, so that playing forward costs only the keys crossed
// since the last evaluation.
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
// The key stream, in 32-bit words: frames in ascending time, each its time (float bits), its key
// count k and k keys of five words (curve index, then the floats a, b, c, d of the segment
// ((a·Δ + b)·Δ + c)·Δ + d, Δ = t − frame time). The first frame, at −3.4028235e38, holds a key for
// every curve; the stream ends with a frame of time +infinity and no keys.
struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    DECLARE_SERIALIZE(StreamedClip)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(dataSize, data);
        TRANSFER(curveCount);
    }
};

// A curve's current segment: its start time and coefficients.
struct StreamedClipKeyCache
{
    float time = 0;
    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;
};

struct StreamedClipMemory
{
    StreamedClipKeyCache* m_KeyCache = nullptr;
    int32_t m_CurveCount = 0;
    // The time of the last seek; −infinity when nothing of the stream is applied.
    float m_SeekTime = 0;
    // Byte offset of the first frame not yet applied.
    int32_t m_ReadByteOffset = 0;
};

// The key cache for the clip's S curves (none for 0), rewound; false, with nothing allocated,
// when the allocator fails.
bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator);
void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator);
// Frees the key stream.
void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& allocator);

// Brings the key cache to time: the same time changes nothing, an earlier one replays the stream
// from its start, a later one applies the frames up to and including time.
void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
// Seeks, then writes the S curve values.
void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output);
float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time);
// A curve's value at the time from its current segment.
inline float EvaluateStreamedKey(const StreamedClipKeyCache& key, float time)
{
    const float delta = time - key.time;
    return ((key.a * delta + key.b) * delta + key.c) * delta + key.d;
}
// A curve's value at the time from a key cache that SeekClip has brought to that time.
inline float SampleSeekedClipAtIndex(const StreamedClipMemory& memory, int32_t index, float time) { return EvaluateStreamedKey(memory.m_KeyCache[index], time); }

// Whether the stream can be walked: every frame inside the words, times ascending, curve indices
// below curveCount, and the +infinity end frame. A clip loader calls this once; a bad stream gets
// an error naming the owner and false.
bool ValidateStreamedClip(const StreamedClip& clip, const char* ownerName);
}
}
