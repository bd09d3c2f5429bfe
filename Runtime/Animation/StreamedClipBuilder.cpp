// Building the key stream of a muscle clip's streamed part.
#include "Runtime/Animation/StreamedClipBuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/kinetra/animation/streamedclip.h"
#include "Runtime/kinetra/memory/allocator.h"

using namespace KorvaEngine::Animation;

namespace
{
// Collects cubic segments from float, vector, rotation, integer and object-reference curves and
// writes them as one stream of words ordered by time. A caller creates a builder, adds curves
// under their own indexes in whatever order suits it, has the stream written and destroys the
// builder. Adding only appends keys; the sort in the last step puts them in order. Constant
// segments carry the held stretches before a first key and after a last one, and the steps of
// integer curves.
const float kLowestTime = -std::numeric_limits<float>::max();

void AddConstantKey(StreamedClipBuilder& builder, float time, int32_t curveIndex, float value)
{
    // With the other three coefficients zero the cubic is just coeff[3], so the value holds until
    // the curve's next key.
    BuildCurveKey key {};
    key.time = time;
    key.curveIndex = curveIndex;
    key.coeff[3] = value;
    builder.keys.push_back(key);
}

template<class T>
void AddCurve(StreamedClipBuilder& builder, int32_t firstIndex, const AnimationCurveTpl<T>& curve)
{
    const int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return;
    const int components = TToArray::CoordinateCount<T>();
    const KeyframeTpl<T>& first = curve.GetKey(0);
    // A curve starting at 2 s needs this lead-in to have a value at 0 s. One that starts at the
    // lowest float already covers that stretch.
    if (first.time != kLowestTime)
        for (int c = 0; c < components; ++c)
            AddConstantKey(builder, kLowestTime, firstIndex + c, TToArray::Index(first.value, c));
    typename AnimationCurveTpl<T>::Cache cache;
    // Three Vector3f keys give 3 lead-in entries, 2 segments of 3 components and 3 closing
    // entries, 12 in all.
    for (int s = 1; s < keyCount; ++s)
    {
        // The coefficients the curve itself evaluates the segment with.
        curve.CalculateCacheData(cache, s - 1, s, 0.0f);
        for (int c = 0; c < components; ++c)
        {
            BuildCurveKey key;
            // The segment counts its time from its left key, so that key's time is stored.
            key.time = curve.GetKey(s - 1).time;
            key.curveIndex = firstIndex + c;
            for (int k = 0; k < 4; ++k)
                key.coeff[k] = TToArray::Index(cache.coeff[k], c);
            builder.keys.push_back(key);
        }
    }
    const KeyframeTpl<T>& last = curve.GetKey(keyCount - 1);
    for (int c = 0; c < components; ++c)
        AddConstantKey(builder, last.time, firstIndex + c, TToArray::Index(last.value, c));
}

bool KeyPrecedes(const BuildCurveKey& a, const BuildCurveKey& b)
{
    // Equal times must end up side by side, because the stream writer gathers neighbours into one
    // frame.
    if (a.time != b.time)
        return a.time < b.time;
    return a.curveIndex < b.curveIndex;
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}
}

StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t keyCapacity)
{
    StreamedClipBuilder* builder = KORVA_NEW(StreamedClipBuilder, kMemTempAlloc);
    builder->curveCount = curveCount;
    builder->keys.reserve(keyCapacity);
    return builder;
}

void DestroyStreamedClipBuilder(StreamedClipBuilder* builder)
{
    KORVA_DELETE(builder, kMemTempAlloc);
}

void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstIndex, const AnimationCurveTpl<float>& curve) { AddCurve(builder, firstIndex, curve); }
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstIndex, const AnimationCurveTpl<Vector3f>& curve) { AddCurve(builder, firstIndex, curve); }
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstIndex, const AnimationCurveTpl<Quaternionf>& curve) { AddCurve(builder, firstIndex, curve); }

void AddIntegerCurveToStreamedClip(StreamedClipBuilder& builder, int32_t curveIndex, const float* times, const int32_t* values, uint32_t count)
{
    // times[0] is not used: with times 0 and 1 and values 5 and 7, the curve is 5 at all times
    // before 1 s and 7 from then on.
    for (uint32_t i = 0; i < count; ++i)
        AddConstantKey(builder, i == 0 ? kLowestTime : times[i], curveIndex, (float)values[i]);
}

void AddMappedPPtrCurveToStreamedClip(StreamedClipBuilder& builder, int32_t curveIndex, AnimationClipBindingConstant& bindings, const dynamic_array<PPtrKeyframe>& keys)
{
    const uint32_t count = (uint32_t)keys.size();
    dynamic_array<float> times(count, kMemTempAlloc);
    dynamic_array<int32_t> values(count, kMemTempAlloc);
    // Read before the loop appends, so the values are positions in the whole mapping: with 4
    // entries there already, three keys become 4, 5 and 6.
    const int32_t mapped = (int32_t)bindings.pptrCurveMapping.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        times[i] = keys[i].time;
        values[i] = mapped + (int32_t)i;
        bindings.pptrCurveMapping.push_back(keys[i].value);
    }
    AddIntegerCurveToStreamedClip(builder, curveIndex, times.data(), values.data(), count);
}

void ConvertCacheToBuildKeys(const AnimationCurveTpl<float>::Cache& cache, int32_t curveIndex, StreamedClipBuilder& builder)
{
    BuildCurveKey key;
    key.time = cache.time;
    key.curveIndex = curveIndex;
    for (int k = 0; k < 4; ++k)
        key.coeff[k] = cache.coeff[k];
    builder.keys.push_back(key);
}

bool CreateStreamClipConstant(StreamedClipBuilder& builder, kinetra::animation::StreamedClip& clip, kinetra::memory::Allocator& allocator)
{
    std::sort(builder.keys.begin(), builder.keys.end(), KeyPrecedes);
    dynamic_array<uint32_t> words(kMemTempAlloc);
    words.reserve(builder.keys.size() * 6 + 2);
    for (size_t first = 0; first < builder.keys.size();)
    {
        size_t end = first + 1;
        // The comparison is exact, so times that differ in the last bit get frames of their own.
        while (end < builder.keys.size() && builder.keys[end].time == builder.keys[first].time)
            ++end;
        // A frame takes 2 words and 5 more per key, so two curves with a key at the same time take
        // 12.
        words.push_back(FloatBits(builder.keys[first].time));
        words.push_back((uint32_t)(end - first));
        for (size_t i = first; i < end; ++i)
        {
            words.push_back((uint32_t)builder.keys[i].curveIndex);
            for (int k = 0; k < 4; ++k)
                words.push_back(FloatBits(builder.keys[i].coeff[k]));
        }
        first = end;
    }
    // The closing frame has no keys and lies after any finite time, which stops a forward reader.
    words.push_back(FloatBits(std::numeric_limits<float>::infinity()));
    words.push_back(0);

    // The block comes from the allocator, so it outlives the builder. The clip is left untouched
    // when the allocation fails.
    uint32_t* block = static_cast<uint32_t*>(allocator.Allocate(words.size() * sizeof(uint32_t), 4));
    if (block == nullptr)
        return false;
    memcpy(block, words.data(), words.size() * sizeof(uint32_t));
    clip.data = block;
    // Counted in words, not bytes: one frame of one key and the closing frame make 9.
    clip.dataSize = (uint32_t)words.size();
    clip.curveCount = builder.curveCount;
    return true;
}
