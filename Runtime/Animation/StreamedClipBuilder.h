// The streamed part of a muscle clip as it is built: one cubic segment per curve and key, sorted
// by time and curve, then written as the key stream that the Animator reads forward (frames of a
// time, a key count and per key the curve index and four coefficients, closed by +infinity).
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/AnimationCurve.h"

namespace kinetra
{
namespace memory { class Allocator; }
namespace animation { struct StreamedClip; }
}

// One segment of one scalar curve: ((c0·d + c1)·d + c2)·d + c3 with d = t − time.
struct BuildCurveKey
{
    float time;
    int32_t curveIndex;
    float coeff[4];
};

struct StreamedClipBuilder
{
    dynamic_array<BuildCurveKey> keys { kMemTempAlloc };
    uint32_t curveCount = 0;
};

StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t keyCapacity);
void DestroyStreamedClipBuilder(StreamedClipBuilder* builder);

// Segments of a curve of at least one key, its components at firstIndex, firstIndex + 1, ...:
// the first value from the lowest float on, each key's segment, the last value held after it.
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstIndex, const AnimationCurveTpl<float>& curve);
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstIndex, const AnimationCurveTpl<Vector3f>& curve);
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int32_t firstIndex, const AnimationCurveTpl<Quaternionf>& curve);
// A stepped integer curve: the first value from the lowest float on, each value to the next key.
void AddIntegerCurveToStreamedClip(StreamedClipBuilder& builder, int32_t curveIndex, const float* times, const int32_t* values, uint32_t count);
// An object-reference curve: its keys' objects are appended to the mapping and the curve steps
// through their indexes in it.
void AddMappedPPtrCurveToStreamedClip(StreamedClipBuilder& builder, int32_t curveIndex, KorvaEngine::Animation::AnimationClipBindingConstant& bindings, const dynamic_array<PPtrKeyframe>& keys);
// One key from a float curve's evaluation cache.
void ConvertCacheToBuildKeys(const AnimationCurveTpl<float>::Cache& cache, int32_t curveIndex, StreamedClipBuilder& builder);
// Sorts the keys and writes the stream into the clip, in memory of the allocator; false when the
// allocator gives nothing.
bool CreateStreamClipConstant(StreamedClipBuilder& builder, kinetra::animation::StreamedClip& clip, kinetra::memory::Allocator& allocator);
