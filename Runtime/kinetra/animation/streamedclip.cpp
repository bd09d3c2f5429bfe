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

float EvaluateStreamedKey(const StreamedClipKeyCache& key, float time)
{
    const float delta = time - key.time;
    return ((key.a * delta + key.b) * delta + key.c) * delta + key.d;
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

void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
{
    SeekClip(clip, memory, time);
    const StreamedClipKeyCache* cache = memory.m_KeyCache;
    const uint32_t count = clip.curveCount;
    const math::float4 t(_mm_set1_ps(time));
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const StreamedClipKeyCache* key = cache + i;
        const math::float4 delta = t - math::float4(key[0].time, key[1].time, key[2].time, key[3].time);
        const math::float4 a(key[0].a, key[1].a, key[2].a, key[3].a);
        const math::float4 b(key[0].b, key[1].b, key[2].b, key[3].b);
        const math::float4 c(key[0].c, key[1].c, key[2].c, key[3].c);
        const math::float4 d(key[0].d, key[1].d, key[2].d, key[3].d);
        _mm_storeu_ps(output + i, (((a * delta + b) * delta + c) * delta + d).v);
    }
    for (; i < count; ++i)
        output[i] = EvaluateStreamedKey(cache[i], time);
}

float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int32_t index, float time)
{
    SeekClip(clip, memory, time);
    return EvaluateStreamedKey(memory.m_KeyCache[index], time);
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
