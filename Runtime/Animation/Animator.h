// Animator: the engine class with class ID 95, derived from Behaviour. It binds an Avatar and a
// controller asset to its game object's hierarchy, keeps the per-instance evaluation data set
// built from them, joins the animator manager's lists and tracks renderer visibility. The frame
// evaluation itself is in AnimatorUpdate.cpp.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimatorInfo.h"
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
struct ValueConstant;
namespace human
{
struct HumanPose;
}
namespace animation
{
struct AnimationSetMemory;
struct BlendTreeNodeConstant;
struct BlendTreeWorkspace;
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

// Result of every parameter operation; 1 to 4 have a warning text, 5 is silent.
enum GetSetValueResult : int32_t
{
    kGetSetSuccess = 0,
    kParameterMismatchFailure = 1,
    kParameterDoesNotExist = 2,
    kAnimatorNotInitialized = 3,
    kParameterIsControlledByCurve = 4,
    kAnimatorInPlaybackMode = 5
};

// How much of a match target's position (per axis) and rotation the match steers towards.
struct MatchTargetWeightMask
{
    Vector3f m_PositionXYZWeight = Vector3f(1.0f, 1.0f, 1.0f);
    float m_RotationWeight = 0.0f;
};

// The first layer that owns its state machine (not a synchronised one) and holds the state.
bool GetLayerAndStateIndex(const kinetra::animation::ControllerConstant* controller, uint32_t stateID, int& layer, uint32_t& stateIndex);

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
    // The frame step; Behaviour's own Update stays callable beside it.
    using Behaviour::Update;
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
    // True when an event was sent: its receivers may have changed anything.
    bool FireAnimationEvents();
    void ApplyOnAnimatorMove();
    void ApplyBuiltinRootMotion();
    void ApplyOnAnimatorIK(int layer);
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }

    // Samples clip at time onto the animated hierarchy; false when the Animator cannot, and the
    // legacy binder samples it instead.
    bool Sample(AnimationClip& clip, float time);

    // Parameters, layers and states (AnimatorParameters.cpp). Parameter operations return a
    // code and log nothing; callers log it with ValidateParameterString or ValidateParameterID.
    enum RecorderMode : int32_t
    {
        kRecorderOff = 0,
        kRecorderPlayback = 1,
        kRecorderRecord = 2
    };
    GetSetValueResult SetFloat(int id, float value);
    GetSetValueResult SetInteger(int id, int value);
    GetSetValueResult SetBool(int id, bool value);
    GetSetValueResult SetTrigger(int id);
    GetSetValueResult ResetTrigger(int id);
    GetSetValueResult GetFloat(int id, float& value) const;
    GetSetValueResult GetInteger(int id, int& value) const;
    GetSetValueResult GetBool(int id, bool& value) const;
    GetSetValueResult SetFloatDamp(int id, float value, float dampTime, float deltaTime);
    GetSetValueResult ParameterControlledByCurve(int id) const;
    bool HasParameter(int id) const;
    void ValidateParameterString(GetSetValueResult result, const char* name) const;
    void ValidateParameterID(GetSetValueResult result, int id) const;
    // Playing back a recording: parameter writes are refused.
    bool IsPlayingBack() const;
    int32_t GetRecorderMode() const { return m_RecorderMode; }

    bool ValidateLayerIndex(int layer) const;
    int GetLayerCount() const;
    KorvaStr GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    bool GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info) const;
    bool GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const;
    bool GetAnimationClipState(int layer, bool current, dynamic_array<AnimationInfo>& infos) const;
    bool IsInTransition(int layer) const;
    // Without validation: the set is initialised and the layer below the count.
    bool IsInTransitionInternal(int layer) const;
    KorvaStr GetAnimatorStateName(int layer, bool current) const;
    uint32_t GetLayerClipOffset(int layer) const;
    void GetRootBlendTreeConstantAndWorkspace(int layer, int stateID, const kinetra::animation::BlendTreeNodeConstant*& node,
        kinetra::animation::BlendTreeWorkspace*& workspace) const;
    // The next FK pass jumps there; a normalized time of negative infinity leaves a playing state alone.
    void GotoState(int layer, int stateID, float normalizedTime, float transitionDuration, float transitionTime);

    // Humanoid body, IK goals, look-at and target matching (AnimatorHumanoid.cpp).
    Vector3f GetAvatarPosition() const;
    void SetAvatarPosition(const Vector3f& position);
    Quaternionf GetAvatarRotation() const;
    void SetAvatarRotation(const Quaternionf& rotation);
    Vector3f GetAvatarScale() const;
    void SetAvatarScale(const Vector3f& scale);
    const Vector3f& GetPivotPosition() const { return m_PivotPosition; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    Quaternionf GetTargetRotation() const;
    float GetGravityWeight() const;
    float GetPivotWeight() const;
    float GetFeetPivotActive() const;
    void SetFeetPivotActive(float value);
    bool GetStabilizeFeet() const;
    void SetStabilizeFeet(bool value);
    bool GetLayersAffectMassCenter() const;
    void SetLayersAffectMassCenter(bool value);
    float GetHumanScale() const;
    float GetLeftFeetBottomHeight() const;
    float GetRightFeetBottomHeight() const;

    Vector3f GetBodyPosition() const;
    void SetBodyPosition(const Vector3f& position);
    Quaternionf GetBodyRotation() const;
    void SetBodyRotation(const Quaternionf& rotation);
    Vector3f GetGoalPosition(int goal) const;
    void SetGoalPosition(int goal, const Vector3f& position);
    Quaternionf GetGoalRotation(int goal) const;
    void SetGoalRotation(int goal, const Quaternionf& rotation);
    float GetGoalWeightPosition(int goal) const;
    void SetGoalWeightPosition(int goal, float weight);
    float GetGoalWeightRotation(int goal) const;
    void SetGoalWeightRotation(int goal, float weight);
    void SetLookAtPosition(const Vector3f& position);
    void SetLookAtClampWeight(float weight);
    void SetLookAtBodyWeight(float weight);
    void SetLookAtHeadWeight(float weight);
    void SetLookAtEyesWeight(float weight);

    Transform* GetBoneTransform(int humanBoneID);
    bool IsBoneTransform(const Transform* transform) const;
    bool GetMuscleValue(uint32_t muscleCurveID, float* value) const;

    void MatchTarget(const Vector3f& position, const Quaternionf& rotation, int targetIndex, const MatchTargetWeightMask& mask, float startNormalizedTime,
        float targetNormalizedTime);
    void InterruptMatchTarget(bool completeMatch);
    bool IsMatchingTarget() const;
    void SetTarget(int targetIndex, float targetNormalizedTime);
    // Run by the FK step: steers this pass's root delta towards the match target.
    void TargetMatch(bool complete);
    bool ShouldInterruptMatchTarget() const { return m_MustCompleteMatch; }

    // The main-thread end of a write: notifications, flattened transforms, animated properties.
    void SendTransformChangesMainThread(float deltaTime);

    // Recorder and playback (AnimatorRecorder.cpp); the modes are declared with the parameters.
    void StartRecording(int frameCount);
    void StopRecording();
    void StartPlayback();
    void StopPlayback();
    float GetPlaybackTime() const;
    void SetPlaybackTime(float time);
    float GetRecorderStartTime() const { return m_AvatarPlayback.StartTime(); }
    float GetRecorderStopTime() const { return m_AvatarPlayback.StopTime(); }
    bool IsAutoPlayingBack() const;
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
    // The sampling data set has everything Sample evaluates.
    static bool IsSamplingSetComplete(const KinetraDataSet& set);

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

    // Parameters, layers, states and humanoid helpers.
    const kinetra::ValueConstant* FindParameter(int id, uint32_t& valueIndex) const;
    bool IsParameterCurveDriven(uint32_t valueIndex) const;
    template<class T>
    GetSetValueResult SetParameterValue(int id, T value, bool (*acceptsType)(uint32_t));
    template<class T>
    GetSetValueResult GetParameterValue(int id, T& value, bool (*acceptsType)(uint32_t)) const;
    kinetra::human::HumanPose* GetHumanPoseOutput() const;
    void SetLookAtWeightLane(int lane, float weight);

    // Recorder mode (kept by the recorder) and the pending target match.
    int32_t m_RecorderMode = kRecorderOff;
    float m_MatchStartTime = -1.0f;
    int32_t m_MatchStateID = -1;
    Vector3f m_MatchPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_MatchRotation = Quaternionf::identity;
    MatchTargetWeightMask m_MatchTargetMask;
    bool m_MustCompleteMatch = false;

    friend struct AnimatorTestAccess;

    // Recorder and playback.
    bool CopyFrameIntoAvatarMemory(const kinetra::animation::AvatarMemory& frame);
    kinetra::memory::Allocator& PlaybackBlockAllocator();
    void ReleasePlaybackBlock(kinetra::animation::AvatarMemory* block);
    AvatarPlayback m_AvatarPlayback;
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
