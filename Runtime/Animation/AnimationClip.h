// AnimationClip: the animation asset (class ID 74, derived from Motion). It holds the curve sets
// of legacy playback, its events in time order, its settings and, for clips the Animator plays,
// a prebuilt muscle clip with the bindings of its curves in memory of its own allocator.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/kinetra/memory/chainedallocator.h"

class AnimationState;
class MonoScript;
class CompressedAnimationCurve;
namespace kinetra { namespace animation { struct ClipMuscleConstant; } }

enum AnimationClipType
{
    kAnimationTypeLegacy = 1,
    kAnimationTypeGeneric = 2,
    kAnimationTypeHumanoid = 3,
};

// One key of an object-reference curve.
struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    DECLARE_SERIALIZE(PPtrKeyframe)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
    }
};

// Counts of a clip's muscle-clip curves by what they drive.
struct AnimationClipStats
{
    int32_t size;
    int32_t positionCurves;
    int32_t rotationCurves;
    int32_t scaleCurves;
    int32_t muscleCurves;
    int32_t genericCurves;
    int32_t pptrCurves;
    int32_t totalCurves;
};

class AnimationClip : public Motion
{
    REGISTER_DERIVED_CLASS(AnimationClip, Motion)
    DECLARE_OBJECT_SERIALIZE()
public:
    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    // The curve records; hash is the legacy binder's cache, 0 until it computes it, never stored.
    struct QuaternionCurve
    {
        KorvaStr path;
        AnimationCurveTpl<Quaternionf> curve;
        int32_t hash = 0;

        DECLARE_SERIALIZE(QuaternionCurve)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(curve);
            TRANSFER(path);
        }
    };
    struct Vector3Curve
    {
        KorvaStr path;
        AnimationCurveTpl<Vector3f> curve;
        int32_t hash = 0;

        DECLARE_SERIALIZE(Vector3Curve)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(curve);
            TRANSFER(path);
        }
    };
    struct FloatCurve
    {
        KorvaStr path;
        KorvaStr attribute;
        int32_t classID = 0;
        PPtr<MonoScript> script;
        AnimationCurve curve;
        int32_t hash = 0;

        DECLARE_SERIALIZE(FloatCurve)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(curve);
            TRANSFER(attribute);
            TRANSFER(path);
            TRANSFER(classID);
            TRANSFER(script);
        }
    };
    struct PPtrCurve
    {
        KorvaStr path;
        KorvaStr attribute;
        int32_t classID = 0;
        PPtr<MonoScript> script;
        dynamic_array<PPtrKeyframe> curve;

        DECLARE_SERIALIZE(PPtrCurve)
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            TRANSFER(curve);
            TRANSFER(attribute);
            TRANSFER(path);
            TRANSFER(classID);
            TRANSFER(script);
        }
    };

    typedef std::vector<QuaternionCurve, stl_allocator<QuaternionCurve, kMemAnimationId> > QuaternionCurves;
    typedef std::vector<Vector3Curve, stl_allocator<Vector3Curve, kMemAnimationId> > Vector3Curves;
    typedef std::vector<FloatCurve, stl_allocator<FloatCurve, kMemAnimationId> > FloatCurves;
    typedef std::vector<PPtrCurve, stl_allocator<PPtrCurve, kMemAnimationId> > PPtrCurves;
    typedef std::vector<AnimationEvent, stl_allocator<AnimationEvent, kMemAnimationId> > Events;
    typedef std::vector<CompressedAnimationCurve, stl_allocator<CompressedAnimationCurve, kMemAnimationId> > CompressedCurves;
    typedef List<AnimationState> AnimationStateList;
    // Told of every change of a clip with the clip's states; the clip is null when it is destroyed.
    typedef void DidModifyClipCallback(AnimationClip* clip, AnimationStateList& states);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    virtual bool IsAnimatorMotion() const;
    bool IsHumanMotion() const { return m_AnimationType == kAnimationTypeHumanoid; }

    // Queries.
    // (start, stop) of the curves and events, computed on first use after a change.
    std::pair<float, float> GetRange();
    // The muscle clip, while the clip has a usable one; else null.
    kinetra::animation::ClipMuscleConstant* GetRuntimeAsset() const;
    bool HasAnimationEvents() const { return !m_Events.empty(); }
    bool GetCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute, AnimationCurve* outCurve);
    void GetStats(AnimationClipStats& stats) const;

    float GetSampleRate() const { return m_SampleRate; }
    // The cached range stays and nobody is told.
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int mode) { m_WrapMode = mode; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    bool GetCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool use) { m_UseHighQualityCurve = use; }
    int GetAnimationType() const { return m_AnimationType; }
    void SetAnimationType(int type) { m_AnimationType = type; }
    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    const Events& GetEvents() const { return m_Events; }
    AnimationStateList& GetPlayingStates() { return m_PlayingStates; }
    const KorvaEngine::Animation::AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }

    // Editing, on the main thread.
    // Sets (curve given) or removes (null) the curve of one animated property; the last
    // argument has no effect.
    void SetCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute, const AnimationCurve* curve, bool legacy);
    void ClearCurves();
    // Appended as new records, without looking for one of the same path and without notice.
    void AddFloatCurve(const AnimationCurve& curve, const KorvaStr& path, int classID, const KorvaStr& attribute);
    void AddPositionCurve(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path);
    void AddRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const KorvaStr& path);
    void AddScaleCurve(const AnimationCurveTpl<Vector3f>& curve, const KorvaStr& path);
    // Inserts a copy before the events of the same or a later time.
    void AddRuntimeEvent(const AnimationEvent& event);
    void EnsureQuaternionContinuity();
    // Tells users and the clip's states of a change; the muscle clip goes when cleanup is set.
    void ClipWasModified(bool cleanupKinetraData);
    void ClipWasModifiedAndUpdateMuscleRange() { ClipWasModified(true); }
    void UpdateMuscleClipRange() {}
    void CleanupKinetraData();
    // The rotation curves packed for the stored form, one record per curve, and back.
    void CompressCurves(CompressedCurves& compressed);
    void DecompressCurves(const CompressedCurves& compressed);
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    // Fires the events passed from lastTime to currentTime (a wrap when currentTime is
    // smaller) on the source's game object.
    void FireAnimationEvents(float lastTime, float currentTime, Korva::Component& source);

private:
    friend struct AnimationClipTestAccess;
    // A new record with an empty curve and hash 0.
    FloatCurve& AppendFloatCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute);
    FloatCurves::iterator FindFloatCurve(const KorvaStr& path, int classID, PPtr<MonoScript> script, const KorvaStr& attribute);
    // Parts of the stored form (AnimationClip.cpp).
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferMuscleClip(TransferFunction& transfer);
    // Old layouts name the muscle clip's curves only in its value array.
    void AppendBindingsFromValueArray();
    // After a read: a muscle clip that could not be read, or that fails its checks, is dropped.
    void CheckMuscleClipAfterRead(bool readFailed);

    kinetra::memory::ChainedAllocator m_ClipAllocator;
    AnimationStateList m_PlayingStates;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    int32_t m_AnimationType = kAnimationTypeLegacy;
    kinetra::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    KorvaEngine::Animation::AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_TimeRange { 0.0f, 0.0f };
    AABB m_Bounds { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f) };
};
