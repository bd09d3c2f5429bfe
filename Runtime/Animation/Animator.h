// Animator: the engine class with class ID 95, derived from Behaviour. It binds an Avatar and a
// controller asset to its game object's hierarchy, keeps the per-instance evaluation data set
// built from them, joins the animator manager's lists and tracks renderer visibility. The frame
// evaluation itself is in AnimatorUpdate.cpp.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/memory/kinetraallocator.h"

class AnimationClip;
class AnimatorController;
class AnimatorOverrideController;
class JobScheduler;
class Avatar;
class Renderer;
class RuntimeAnimatorController;
class Transform;

namespace kinetra
{
namespace animation
{
struct AnimationSetMemory;
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ControllerConstant;
struct ControllerMemory;
}
namespace skeleton
{
struct SkeletonPose;
}
namespace memory
{
class Allocator;
}
}

namespace KorvaEngine
{
namespace Animation
{
struct AnimationSetBindings;
struct AnimatorGenericBindingConstant;
struct AvatarBindingConstant;
}
}

typedef dynamic_array<PPtr<AnimationClip> > AnimationClipVector;

// One animator's evaluation state; every step reads and writes it. The avatar and controller
// constants are borrowed from the assets, except an avatar constant made for an animator without
// an avatar (m_OwnsAvatarConstant).
struct KinetraDataSet
{
    kinetra::animation::AvatarConstant* m_AvatarConstant = nullptr;
    kinetra::animation::AvatarInput* m_AvatarInput = nullptr;
    kinetra::animation::AvatarOutput* m_AvatarOutput = nullptr;
    kinetra::animation::AvatarMemory* m_AvatarMemory = nullptr;
    kinetra::animation::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    const kinetra::animation::ControllerConstant* m_ControllerConstant = nullptr;
    kinetra::animation::ControllerMemory* m_ControllerMemory = nullptr;
    kinetra::animation::AnimationSetMemory* m_AnimationSetMemory = nullptr;
    KorvaEngine::Animation::AnimatorGenericBindingConstant* m_GenericBindingConstant = nullptr;
    KorvaEngine::Animation::AvatarBindingConstant* m_AvatarBindingConstant = nullptr;
    // The avatar memory's byte size once the recorder replaced it by one block; 0 otherwise.
    uint64_t m_AvatarMemorySize = 0;
    bool m_OwnsAvatarConstant = false;

    void Reset() { *this = KinetraDataSet(); }
};

// A data set whose members all come from one chained allocator: reset at once by dropping the
// chain, nothing destroyed member by member.
struct AutoKinetraDataSet
{
    AutoKinetraDataSet();
    ~AutoKinetraDataSet() { Reset(); }
    AutoKinetraDataSet(const AutoKinetraDataSet&) = delete;
    AutoKinetraDataSet& operator=(const AutoKinetraDataSet&) = delete;

    // Drops the bound objects' callbacks first: they point into the chain.
    void Reset();

    kinetra::memory::ChainedAllocator m_Allocator;
    KinetraDataSet m_DataSet;
};

class Animator : public Behaviour
{
    REGISTER_DERIVED_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingMode : int32_t
    {
        kCullingModeAlwaysAnimate = 0,
        kCullingModeBasedOnRenderers = 1
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    virtual void TransformChanged(int flags);

    // Joins or leaves the manager as the controller and the behaviour's state say.
    void UpdateInManager();
    bool IsInManagerList() const { return m_AnimatorManagerIndex != -1 || m_FixedAnimatorManagerIndex != -1; }
    int32_t GetAnimatorManagerIndex() const { return m_AnimatorManagerIndex; }
    int32_t GetFixedAnimatorManagerIndex() const { return m_FixedAnimatorManagerIndex; }
    void SetAnimatorManagerIndex(int32_t index) { m_AnimatorManagerIndex = index; }
    void SetFixedAnimatorManagerIndex(int32_t index) { m_FixedAnimatorManagerIndex = index; }

    // The data set.
    void CreateObject();
    void ClearObject();
    void SetupAvatarKinetraDataSet(kinetra::animation::AvatarConstant* constant, kinetra::memory::Allocator& allocator, KinetraDataSet& dataSet);
    void SetupControllerKinetraDataSet(const kinetra::animation::ControllerConstant* constant, const KorvaEngine::Animation::AnimationSetBindings& bindings,
        kinetra::memory::Allocator& allocator, KinetraDataSet& dataSet);
    bool IsInitialize() const { return m_AvatarDataSet.m_AvatarMemory != nullptr && m_AvatarDataSet.m_ControllerMemory != nullptr; }
    bool IsAvatarInitialize() const { return m_AvatarDataSet.m_AvatarMemory != nullptr; }
    const kinetra::animation::AvatarConstant* GetAvatarConstant();
    const kinetra::skeleton::SkeletonPose* GetGlobalSpaceSkeletonPose() const;
    const KinetraDataSet& GetDataSet() const { return m_AvatarDataSet; }
    KinetraDataSet& GetDataSet() { return m_AvatarDataSet; }

    // Assets.
    void SetAvatar(Avatar* avatar);
    Avatar* GetAvatar() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    AnimatorController* GetAnimatorController() const;
    AnimatorOverrideController* GetAnimatorOverrideController() const;
    AnimationClipVector GetAnimationClips() const;
    KorvaEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() const;
    Transform* GetAvatarRoot();

    // Settings.
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    CullingMode GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(CullingMode mode);
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool value);
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool GetLogWarnings() const { return m_LogWarnings; }
    void SetLogWarnings(bool log) { m_LogWarnings = log; }
    bool GetFireEvents() const { return m_FireEvents; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }

    // Tests.
    bool IsValid() const { return m_Controller.GetInstanceID() != 0; }
    bool IsHuman() const;
    bool HasRootMotion() const;
    bool IsOptimizable() const;
    bool SupportsOnAnimatorMove() const;

    // Culling.
    void InitializeVisibilityCulling();
    void RecomputeContainedRenderersRecurse(Transform& transform);
    static void AnimatorVisibilityCallback(void* userData, void* sender, int event);
    void ClearContainedRenderers();
    void RemoveContainedRenderer(Renderer* renderer);
    bool IsAnyRendererVisible() const;
    void SetVisibleRenderers(bool visible);
    bool GetVisible() const { return m_Visible; }
    const dynamic_array<Renderer*>& GetContainedRenderers() const { return m_ContainedRenderers; }

    void OnAddComponent(Object* component);

    // Diagnostics.
    KorvaStr GetPerformanceHints() const;
    void WarningStringIfLoggingActive(const char* text) const;

    // Frame evaluation (AnimatorUpdate.cpp).
    static void UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove, bool doRetargetIKWrite);
    // The same passes with the jobs on the given scheduler (null: all on the calling thread).
    static void UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove, bool doRetargetIKWrite, JobScheduler* scheduler);
    void Update(float deltaTime);
    bool Prepare();
    void EvaluateSM();
    void InitStep(float deltaTime);
    static void* FKStepStatic(void* animator);
    static void* RetargetStepStatic(void* animator);
    static void* AvatarIKAndEndStepStatic(void* animator);
    static void* AvatarWriteStepStatic(void* animator);
    void FKStep();
    void RetargetStep();
    void AvatarIKAndEndStep();
    void AvatarWriteStep();
    void FireAnimationEvents();
    void ApplyOnAnimatorMove();
    void ApplyBuiltinRootMotion();
    void ApplyOnAnimatorIK(int layer);
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }

    // Samples clip at time onto the animated hierarchy; false when the Animator cannot, and the
    // legacy binder samples it instead.
    bool Sample(AnimationClip& clip, float time);

    // The main-thread end of a write: notifications, flattened transforms, animated properties.
    void SendTransformChangesMainThread(float deltaTime);

    // Recorder and playback (AnimatorRecorder.cpp).
    enum RecorderMode : int32_t
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2
    };
    void StartRecording(int frameCount);
    void StopRecording();
    void StartPlayback();
    void StopPlayback();
    float GetPlaybackTime() const;
    void SetPlaybackTime(float time);
    float GetRecorderStartTime() const { return m_AvatarPlayback.StartTime(); }
    float GetRecorderStopTime() const { return m_AvatarPlayback.StopTime(); }
    bool IsPlayingBack() const;
    bool IsAutoPlayingBack() const;
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    float GetPlaybackDeltaTime() const { return m_PlaybackDeltaTime; }
    void PrepareForPlayback();
    void SetPlaybackTimeInternal(float time);
    void Record(float deltaTime);
    const AvatarPlayback& GetAvatarPlayback() const { return m_AvatarPlayback; }
    // Where playback blocks come from (the animator's own allocator unless replaced, which lets a
    // failing allocation be observed).
    void SetPlaybackBlockAllocator(kinetra::memory::Allocator* allocator) { m_PlaybackBlockAllocator = allocator; }

private:
    bool IsHumanoidConstant() const;

    int32_t m_AnimatorManagerIndex;
    int32_t m_FixedAnimatorManagerIndex;
    bool m_Visible;
    CullingMode m_CullingMode;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    kinetra::memory::KinetraAllocator m_KinetraAllocator;
    KinetraDataSet m_AvatarDataSet;
    AutoKinetraDataSet m_SamplingDataSet;
    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_PivotPosition;
    Vector3f m_TargetPosition;
    Quaternionf m_TargetRotation;
    bool m_ApplyRootMotion;
    bool m_AnimatePhysics;
    float m_Speed;
    bool m_LogWarnings;
    bool m_FireEvents;
    dynamic_array<Renderer*> m_ContainedRenderers;
    UserListNode m_AvatarUser;
    UserListNode m_ControllerUser;
    bool m_HasTransformHierarchy;

    // Recorder and playback.
    bool CopyFrameIntoAvatarMemory(const kinetra::animation::AvatarMemory& frame);
    kinetra::memory::Allocator& PlaybackBlockAllocator();
    void ReleasePlaybackBlock(kinetra::animation::AvatarMemory* block);
    AvatarPlayback m_AvatarPlayback;
    int32_t m_RecorderMode = kRecorderOff;
    float m_PlaybackDeltaTime = 0.0f;
    float m_PlaybackTime = 0.0f;
    kinetra::memory::Allocator* m_PlaybackBlockAllocator = nullptr;
};

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    // Other modes are kept as stored; they act as "always animate".
    int32_t cullingMode = (int32_t)m_CullingMode;
    transfer.Transfer(cullingMode, "m_CullingMode");
    m_CullingMode = (CullingMode)cullingMode;
    // No alignment after the three flags: the stored layout ends on them.
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kMetaDontAnimate);
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics", kMetaDontAnimate);
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kMetaDontAnimate);
}
