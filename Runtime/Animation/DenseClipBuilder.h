// The dense part of a muscle clip as it is built: every dense curve sampled at a fixed rate over
// one time range, frame by frame.
#pragma once

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace kinetra
{
namespace memory { class Allocator; }
namespace animation { struct DenseClip; }
}

// (end − begin) · rate frames rounded up, at least 1, each of curveCount samples (not cleared);
// false when the allocator gives nothing.
bool CreateDenseClip(kinetra::animation::DenseClip& clip, uint32_t curveCount, float begin, float end, float sampleRate, kinetra::memory::Allocator& allocator);
// Samples the curve, clamped to its keys, into every frame at firstIndex and the next components.
void AddCurveToDenseClip(kinetra::animation::DenseClip& clip, int32_t firstIndex, const AnimationCurveTpl<float>& curve);
void AddCurveToDenseClip(kinetra::animation::DenseClip& clip, int32_t firstIndex, const AnimationCurveTpl<Vector3f>& curve);
void AddCurveToDenseClip(kinetra::animation::DenseClip& clip, int32_t firstIndex, const AnimationCurveTpl<Quaternionf>& curve);
