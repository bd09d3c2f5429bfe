// Test support for clips made from curves by the clip builder, as the importer makes them:
// constant and straight curves, the set of a clip's curves, and a clip's muscle clip built from
// that set.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipTestAccess.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/KinetraClipBuilder.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

typedef AnimationCurveTpl<Vector3f> Vector3Curve;
typedef AnimationCurveTpl<Quaternionf> RotationCurve;

inline Vector3Curve ConstantVector(const Vector3f& value)
{
    Vector3Curve curve;
    curve.AddKey(KeyframeTpl<Vector3f>(0.0f, value));
    curve.AddKey(KeyframeTpl<Vector3f>(1.0f, value));
    return curve;
}

inline RotationCurve ConstantRotation(const Quaternionf& value)
{
    RotationCurve curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, value));
    curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, value));
    return curve;
}

// From `from` at 0 to `to` at 1, straight.
template<class T>
AnimationCurveTpl<T> Line(const T& from, const T& to)
{
    AnimationCurveTpl<T> curve;
    KeyframeTpl<T> first(0.0f, from), last(1.0f, to);
    first.outSlope = last.inSlope = first.inSlope = last.outSlope = to - from;
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

// A clip's curves, added in the builder's order: positions, rotations, scales, then floats.
struct ClipCurves
{
    std::vector<std::pair<const char*, Vector3Curve> > positions;
    std::vector<std::pair<const char*, RotationCurve> > rotations;
    std::vector<std::pair<const char*, Vector3Curve> > scales;
    std::vector<std::pair<KorvaEngine::Animation::GenericBinding, AnimationCurve> > floats;
    // Varying curves are streamed, else dense.
    bool streamed = true;

    ClipCurves Position(const char* path, const Vector3Curve& curve) const { ClipCurves c = *this; c.positions.emplace_back(path, curve); return c; }
    ClipCurves Rotation(const char* path, const RotationCurve& curve) const { ClipCurves c = *this; c.rotations.emplace_back(path, curve); return c; }
    ClipCurves Scale(const char* path, const Vector3Curve& curve) const { ClipCurves c = *this; c.scales.emplace_back(path, curve); return c; }
    ClipCurves Float(const KorvaEngine::Animation::GenericBinding& binding, const AnimationCurve& curve) const { ClipCurves c = *this; c.floats.emplace_back(binding, curve); return c; }
};

// The clip named and given the muscle clip the builder makes of the curves (which must outlive
// the clip's use of them).
inline void BuildClipFromCurves(AnimationClip& clip, const char* name, const ClipCurves& curves)
{
    KinetraClipBuilder builder;
    for (const auto& curve : curves.positions)
        AddPositionCurveToClipBuilder(curve.second, curve.first, builder, curves.streamed);
    for (const auto& curve : curves.rotations)
        AddRotationCurveToClipBuilder(curve.second, curve.first, builder, curves.streamed);
    for (const auto& curve : curves.scales)
        AddScaleCurveToClipBuilder(curve.second, curve.first, builder, curves.streamed);
    for (const auto& curve : curves.floats)
        AddGenericCurveToClipBuilder(curve.second, curve.first, builder, curves.streamed);
    EXPECT_TRUE(PrepareClipBuilder(builder));
    clip.SetName(name);
    kinetra::animation::ClipMuscleConstant* muscleClip = BuildMuscleClip(builder, AnimationClipSettings(), false, AnimationClipTestAccess::GetBindings(clip),
        AnimationClipTestAccess::GetAllocator(clip));
    EXPECT_NE(muscleClip, nullptr);
    AnimationClipTestAccess::SetMuscleClip(clip, muscleClip, 8192);
}
