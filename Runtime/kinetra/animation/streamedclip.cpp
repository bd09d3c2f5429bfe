// The streamed part of a clip: its key cache, the forward walk over the key stream and the
// evaluation of the cached segments, four curves to a vector.
#include "Runtime/kinetra/animation/streamedclip.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/math/float4.h"
#include "Runtime/kinetra/memory/blobarray.h"

namespace kinetra
{
namespace animation
{
namespace
{
// A frame header is two words, a key five.
const uint32_t kStreamFrameHeaderWords = 2;
const uint32_t kStreamKeyWords = 5;
const uint32_t kStreamEndFrameTimeBits = 0x7F800000u;

float StreamWordAsFloat(uint32_t word)
{
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}

void RewindStreamedClipMemory(StreamedClipMemory& memory)
{
    memory.m_SeekTime = -std::numeric_limits<float>::infinity();
    memory.m_ReadByteOffset = 0;
}

void StreamedClipError(const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The streamed curves of '") + ownerName + "' are invalid: " + cause);
}
}

bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator)
{
    memory.m_KeyCache = nullptr;
    memory.m_CurveCount = 0;
    RewindStreamedClipMemory(memory);
    if (clip.curveCount > 0)
    {
        memory.m_KeyCache = allocator.ConstructArray<StreamedClipKeyCache>(clip.curveCount, alignof(StreamedClipKeyCache));
        if (memory.m_KeyCache == nullptr)
            return false;
    }
    memory.m_CurveCount = (int32_t)clip.curveCount;
    return true;
}

void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator)
{
    if (memory.m_KeyCache != nullptr)
        allocator.Deallocate(memory.m_KeyCache);
    memory.m_KeyCache = nullptr;
    memory.m_CurveCount = 0;
}

void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& allocator)
{
    memory::FreeBlobArray(clip.dataSize, clip.data, allocator);
    clip.curveCount = 0;
}

void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    if (time == memory.m_SeekTime)
        return;
    if (time < memory.m_SeekTime)
        RewindStreamedClipMemory(memory);
    const uint32_t* words = clip.data.Get();
    uint32_t position = (uint32_t)memory.m_ReadByteOffset / sizeof(uint32_t);
    StreamedClipKeyCache* cache = memory.m_KeyCache;
    for (;;)
    {
        const uint32_t* frame = words + position;
        // The end frame stops the walk at every time, +infinity included.
        if (frame[0] == kStreamEndFrameTimeBits)
            break;
        const float frameTime = StreamWordAsFloat(frame[0]);
        if (!(time >= frameTime))
            break;
        const uint32_t keyCount = frame[1];
        const uint32_t* key = frame + kStreamFrameHeaderWords;
        for (uint32_t k = 0; k < keyCount; ++k, key += kStreamKeyWords)
        {
            StreamedClipKeyCache& entry = cache[key[0]];
            entry.time = frameTime;
            entry.a = StreamWordAsFloat(key[1]);
            entry.b = StreamWordAsFloat(key[2]);
            entry.c = StreamWordAsFloat(key[3]);
            entry.d = StreamWordAsFloat(key[4]);
        }
        position += kStreamFrameHeaderWords + kStreamKeyWords * keyCount;
    }
    memory.m_ReadByteOffset = (int32_t)(position * sizeof(uint32_t));
    memory.m_SeekTime = time;
}

static_assert(sizeof(StreamedClipKeyCache) == 5 * sizeof(float), "the key cache is read as consecutive floats");

void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
{
    SeekClip(clip, memory, time);
    const StreamedClipKeyCache* cache = memory.m_KeyCache;
    const uint32_t count = clip.curveCount;
    const math::float4 t(_mm_set1_ps(time));
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // Four entries are twenty floats, five registers: (t0 a0 b0 c0) (d0 t1 a1 b1) (c1 d1 t2 a2)
        // (b2 c2 d2 t3) (a3 b3 c3 d3), turned into one register per field by pairs of lanes.
        const float* fields = &cache[i].time;
        const __m128 v0 = _mm_loadu_ps(fields);
        const __m128 v1 = _mm_loadu_ps(fields + 4);
        const __m128 v2 = _mm_loadu_ps(fields + 8);
        const __m128 v3 = _mm_loadu_ps(fields + 12);
        const __m128 v4 = _mm_loadu_ps(fields + 16);
        const auto gather = [](__m128 lowPair, __m128 highPair) { return math::float4(_mm_shuffle_ps(lowPair, highPair, _MM_SHUFFLE(2, 0, 2, 0))); };
        const math::float4 delta = t - gather(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(1, 1, 0, 0)), _mm_shuffle_ps(v2, v3, _MM_SHUFFLE(3, 3, 2, 2)));
        const math::float4 a = gather(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 2, 1, 1)), _mm_shuffle_ps(v2, v4, _MM_SHUFFLE(0, 0, 3, 3)));
        const math::float4 b = gather(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 3, 2, 2)), _mm_shuffle_ps(v3, v4, _MM_SHUFFLE(1, 1, 0, 0)));
        const math::float4 c = gather(_mm_shuffle_ps(v0, v2, _MM_SHUFFLE(0, 0, 3, 3)), _mm_shuffle_ps(v3, v4, _MM_SHUFFLE(2, 2, 1, 1)));
        const math::float4 d = gather(_mm_shuffle_ps(v1, v2, _MM_SHUFFLE(1, 1, 0, 0)), _mm_shuffle_ps(v3, v4, _MM_SHUFFLE(3, 3, 2, 2)));
        _mm_storeu_ps(output + i, (((a * delta + b) * delta + c) * delta + d).v);
    }
    for (; i < count; ++i)
        output[i] = EvaluateStreamedKey(cache[i], time);
}

float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time)
{
    SeekClip(clip, memory, time);
    return SampleSeekedClipAtIndex(memory, index, time);
}


bool ValidateStreamedClip(const StreamedClip& clip, const char* ownerName)
{
    const uint32_t wordCount = clip.dataSize;
    if (wordCount > 0 && clip.data.IsNull())
    {
        StreamedClipError(ownerName, std::to_string(wordCount) + " words without their array");
        return false;
    }
    // An empty clip has nothing to walk; curves need at least the end frame.
    if (wordCount == 0 && clip.curveCount == 0)
        return true;
    // The walk keeps byte offsets in an int32.
    if (wordCount > (uint32_t)std::numeric_limits<int32_t>::max() / sizeof(uint32_t))
    {
        StreamedClipError(ownerName, std::to_string(wordCount) + " words are more than a stream can hold");
        return false;
    }
    const uint32_t* words = clip.data.Get();
    float previousTime = -std::numeric_limits<float>::infinity();
    uint32_t position = 0;
    for (;;)
    {
        if (wordCount - position < kStreamFrameHeaderWords)
        {
            StreamedClipError(ownerName, "the stream of " + std::to_string(wordCount) + " words ends without its end frame");
            return false;
        }
        const float frameTime = StreamWordAsFloat(words[position]);
        const uint32_t keyCount = words[position + 1];
        if (!(frameTime >= previousTime))
        {
            StreamedClipError(ownerName, "the frame at word " + std::to_string(position) + " goes back in time");
            return false;
        }
        const uint32_t keysStart = position + kStreamFrameHeaderWords;
        if (keyCount > (wordCount - keysStart) / kStreamKeyWords)
        {
            StreamedClipError(ownerName, "the " + std::to_string(keyCount) + " keys of the frame at word " + std::to_string(position) +
                " run past the " + std::to_string(wordCount) + " words");
            return false;
        }
        if (words[position] == kStreamEndFrameTimeBits)
        {
            if (keyCount != 0)
            {
                StreamedClipError(ownerName, "the end frame holds keys");
                return false;
            }
            return true;
        }
        if (keyCount == 0)
        {
            StreamedClipError(ownerName, "the frame at word " + std::to_string(position) + " holds no key");
            return false;
        }
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            const uint32_t curve = words[keysStart + k * kStreamKeyWords];
            if (curve >= clip.curveCount)
            {
                StreamedClipError(ownerName, "a key of the frame at word " + std::to_string(position) + " names curve " + std::to_string(curve) +
                    " of " + std::to_string(clip.curveCount));
                return false;
            }
        }
        previousTime = frameTime;
        position = keysStart + keyCount * kStreamKeyWords;
    }
}
}
}
