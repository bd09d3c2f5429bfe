// Turns a clip's editable curves into a muscle clip: each curve is classified as constant,
// dense or streamed, the curves of each kind are written into that part of a new clip, their
// bindings collected in the clip binding constant, and the clip wrapped in a muscle clip with the
// clip's settings. Nothing in the player builds muscle clips (they arrive prebuilt); this serves
// tools and tests, and what it builds is exactly what a stored muscle clip holds.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/kinetra/animation/clipmuscle.h"

namespace kinetra { namespace memory { class Allocator; } }

enum ClipOptType
{
    kClipOptStreamed = 0,
    kClipOptDense = 1,
    kClipOptConstant = 2,
    kClipOptCount = 3
};

struct KinetraClipBuilder
{
    // The curves are referenced, not copied: they must outlive the build.
    struct Curves
    {
        dynamic_array<const AnimationCurveTpl<Vector3f>*> positions;
        dynamic_array<const AnimationCurveTpl<Quaternionf>*> rotations;
        dynamic_array<const AnimationCurveTpl<Vector3f>*> scales;
        dynamic_array<const AnimationCurveTpl<float>*> generics;
        dynamic_array<const dynamic_array<PPtrKeyframe>*> pptrs;
        uint32_t curveCount = 0;
        uint32_t keyCount = 0;
        // One per added curve, in the order added.
        dynamic_array<KorvaEngine::Animation::GenericBinding> bindings;
    };

    KinetraClipBuilder();

    int32_t muscleIndexArray[kinetra::animation::kClipMuscleCurveCount];
    Curves curves[kClipOptCount];
    uint32_t totalBindingCount = 0;
    uint32_t totalCurveCount = 0;
    bool forceBuild = false;
    // The dense range and rate.
    float startTime;
    float stopTime;
    float sampleRate = 30.0f;
};

// The settings a muscle clip carries, named as its fields.
struct AnimationClipSettings
{
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
    bool m_Mirror = false;
};

// The kind a curve is stored as; -1 for a curve without keys.
int ClassifyCurve(const AnimationCurveTpl<Vector3f>& curve, bool forceStreamed);
int ClassifyCurve(const AnimationCurveTpl<Quaternionf>& curve, bool forceStreamed);
int ClassifyCurve(const AnimationCurveTpl<float>& curve, bool forceStreamed);

// Add all position curves first, then rotation, scale, float and last object-reference curves:
// the bindings of each kind must follow the order of its curves.
void AddPositionCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path, KinetraClipBuilder& builder, bool forceStreamed);
void AddRotationCurveToClipBuilder(const AnimationCurveTpl<Quaternionf>& curve, const KorvaStr& path, KinetraClipBuilder& builder, bool forceStreamed);
void AddScaleCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path, KinetraClipBuilder& builder, bool forceStreamed);
void AddGenericCurveToClipBuilder(const AnimationCurveTpl<float>& curve, const KorvaEngine::Animation::GenericBinding& binding, KinetraClipBuilder& builder, bool forceStreamed);
void AddPPtrCurveToClipBuilder(const dynamic_array<PPtrKeyframe>& keys, const KorvaEngine::Animation::GenericBinding& binding, KinetraClipBuilder& builder);

// The dense range of the dense curves, (0, 0) without any.
void ComputeDenseClipRange(KinetraClipBuilder& builder);
// Ranges, counts and the muscle index map; true when there is a curve to build (or forceBuild).
bool PrepareClipBuilder(KinetraClipBuilder& builder);
// The muscle clip of the prepared builder in memory of the allocator, its bindings into
// bindings; null when the allocator gives nothing.
kinetra::animation::ClipMuscleConstant* BuildMuscleClip(const KinetraClipBuilder& builder, const AnimationClipSettings& settings, bool isHumanoid,
    KorvaEngine::Animation::AnimationClipBindingConstant& bindings, kinetra::memory::Allocator& allocator);
// Copies the settings into a muscle clip and recomputes what follows from them.
void PatchMuscleClipWithInfo(const AnimationClipSettings& settings, bool isHumanoid, kinetra::animation::ClipMuscleConstant& muscleClip);
void CstToAnimationClipSettings(const kinetra::animation::ClipMuscleConstant& muscleClip, AnimationClipSettings& settings);
