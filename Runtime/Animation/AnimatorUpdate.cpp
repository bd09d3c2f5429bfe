// The Animator's frame evaluation: the FK/move pass (state machines and layers as jobs, then
// animation events and root motion on the main thread) and the retarget/IK/write pass (one job
// per humanoid for its retarget, IK and write steps, "OnAnimatorIK" per IK layer between the IK
// layers' groups when a handler waits for it, then the notifications and animated properties on
// the main thread).
#include "Runtime/Animation/Animator.h"

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindingCalls.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDestroyCount.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarevaluation.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/avatarposeevaluation.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/animation/posevalues.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/math/quaternion.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/skeleton/skeletonpose.h"

PROFILER_INFORMATION(gAnimatorUpdate, "Animator.Update", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorFKGroup, "FK & Statemachine", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorRetargetGroup, "Retarget", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorIKGroup, "IK & Final Pose Computation", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorWriteGroup, "Write", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorSendTransformChanged, "Animator.SendTransformChanged", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorApplyProperties, "Animator.ApplyGenericAnimatedProperties", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorApplyRootMotion, "Apply Root Motion", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorEditorOnlySetDirty, "Animator.EditorOnlySetDirty", kProfilerAnimation);
PROFILER_INFORMATION(gAnimatorWriteSkeletonPose, "Animator.WriteSkeletonPose", kProfilerAnimation);
PROFILER_INFORMATION(gEvaluateAvatarSM, "EvaluateAvatarSM", kProfilerAnimation);
PROFILER_INFORMATION(gEvaluateAvatarFK, "EvaluateAvatarFK", kProfilerAnimation);
PROFILER_INFORMATION(gEvaluateAvatarIK, "EvaluateAvatarIK", kProfilerAnimation);
PROFILER_INFORMATION(gEvaluateAvatarEnd, "EvaluateAvatarEnd", kProfilerAnimation);

namespace
{
Vector3f AnimatorPoseVector3(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf AnimatorPoseQuaternion(const math::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// One animator of a batch. Handlers run between the steps may destroy an animator or take it out
// of its list (and so out of the array the batch came from): each step looks it up again.
struct AnimatorBatchEntry
{
    Animator* animator;
    int32_t instanceID;
    bool wasListed;
};

// The counts that move when an object is let go or an animator leaves its list, as they were when
// the batch was taken: while they stay, every entry still points at its animator and is still
// listed, and nothing needs a look.
struct AnimatorBatchWatch
{
    uint32_t destroys;
    uint32_t removals;
};

uint32_t AnimatorListRemovals()
{
    const AnimatorManager* manager = GetAnimatorManagerPtr();
    return manager != nullptr ? manager->GetRemoveCount() : 0;
}

Animator* LiveAnimator(const AnimatorBatchEntry& entry, const AnimatorBatchWatch& watch)
{
    if (GetObjectDestroyCount() != watch.destroys && Object::IDToPointerNoThreadCheck(entry.instanceID) != entry.animator)
        return nullptr;
    if (entry.wasListed && AnimatorListRemovals() != watch.removals && !entry.animator->IsInManagerList())
        return nullptr;
    return entry.animator;
}

// The batch's animators that are still live, in batch order. Only game code (handlers,
// events, scripts) can destroy an animator or take it out of its list; when none ran since the
// entries were last checked, they are taken as they are.
void CollectLive(const dynamic_array<AnimatorBatchEntry>& entries, bool gameCodeRan, const AnimatorBatchWatch& watch, dynamic_array<Animator*>& animators)
{
    animators.resize_uninitialized(0);
    for (const AnimatorBatchEntry& entry : entries)
        if (Animator* animator = gameCodeRan ? LiveAnimator(entry, watch) : entry.animator)
            animators.push_back(animator);
}

// The main-thread steps after a job group read what the group's jobs wrote on other cores, through
// a chain of pointers per animator: the lines of the animators a few places ahead are asked for
// one link of the chain at a time, so that the misses overlap. Only while nothing was destroyed:
// then every entry still points at its animator (a cleared data set holds null pointers).
const size_t kPrefetchAhead = 8;

void PrefetchEventsAndMotion(const dynamic_array<AnimatorBatchEntry>& entries, size_t index, const AnimatorBatchWatch& watch)
{
    if (GetObjectDestroyCount() != watch.destroys)
        return;
    if (index + kPrefetchAhead < entries.size())
    {
        const Animator& animator = *entries[index + kPrefetchAhead].animator;
        __builtin_prefetch(animator.GetDataSet().m_AvatarWorkspace);
        __builtin_prefetch(animator.GetDataSet().m_AvatarMemory);
        __builtin_prefetch(animator.GetGameObjectPtr());
    }
    if (index + kPrefetchAhead / 2 < entries.size())
    {
        const kinetra::animation::AvatarWorkspace* workspace = entries[index + kPrefetchAhead / 2].animator->GetDataSet().m_AvatarWorkspace;
        if (workspace != nullptr)
            __builtin_prefetch(workspace->m_ControllerWorkspace);
    }
    if (index + kPrefetchAhead / 4 < entries.size())
    {
        const kinetra::animation::AvatarWorkspace* workspace = entries[index + kPrefetchAhead / 4].animator->GetDataSet().m_AvatarWorkspace;
        if (workspace != nullptr && workspace->m_ControllerWorkspace != nullptr)
            __builtin_prefetch(workspace->m_ControllerWorkspace->m_ClipInfoArray);
    }
}

// The same for the notifications and animated properties after the last group.
void PrefetchWriteBack(const dynamic_array<AnimatorBatchEntry>& entries, size_t index, const AnimatorBatchWatch& watch)
{
    if (GetObjectDestroyCount() != watch.destroys)
        return;
    if (index + kPrefetchAhead < entries.size())
    {
        const Animator& animator = *entries[index + kPrefetchAhead].animator;
        __builtin_prefetch(animator.GetDataSet().m_AvatarOutput);
        __builtin_prefetch(animator.GetDataSet().m_AvatarMemory);
        __builtin_prefetch(animator.GetDataSet().m_GenericBindingConstant);
        __builtin_prefetch(animator.GetGameObjectPtr());
    }
    if (index + kPrefetchAhead / 2 < entries.size())
    {
        const kinetra::animation::AvatarOutput* output = entries[index + kPrefetchAhead / 2].animator->GetDataSet().m_AvatarOutput;
        if (output != nullptr)
            __builtin_prefetch(output->m_DynamicValuesOutput);
    }
}

// A humanoid's retarget, IK and write steps, back to back in one job while its data set is in
// the cache of the core that runs them: nothing on the main thread comes between them. Then,
// when no handler of the batch waits for "OnAnimatorIK", its IK layers' passes up to the batch's
// largest layer count, each leaving the flags as the layer loop does.
struct HumanoidPoseJob
{
    Animator* animator;
    uint32_t ikLayerCount;
};

void* JobData(const HumanoidPoseJob& job)
{
    return const_cast<HumanoidPoseJob*>(&job);
}

void* JobData(Animator* animator)
{
    return animator;
}

// One job per entry; the caller's thread waits, running what the workers have not taken. Each
// step opens its own sample, in whichever job runs it.
template<class Entry>
void RunJobGroup(JobScheduler* scheduler, JobFunc step, const dynamic_array<Entry>& entries)
{
    if (entries.empty())
        return;
    if (scheduler == nullptr)
    {
        for (const Entry& entry : entries)
            step(JobData(entry));
    }
    else
    {
        const JobScheduler::JobGroupID group = scheduler->BeginGroup((int)entries.size());
        for (const Entry& entry : entries)
            scheduler->SubmitJob(group, step, JobData(entry), nullptr);
        if (group != -1)
            scheduler->WaitForGroup(group);
    }
}

void RunIKAndWrite(Animator& animator)
{
    Animator::AvatarIKAndEndStepStatic(&animator);
    Animator::AvatarWriteStepStatic(&animator);
}

void* HumanoidPoseStep(void* data)
{
    const HumanoidPoseJob& job = *static_cast<const HumanoidPoseJob*>(data);
    Animator& animator = *job.animator;
    Animator::RetargetStepStatic(&animator);
    RunIKAndWrite(animator);
    const KinetraDataSet& set = animator.GetDataSet();
    const kinetra::animation::ControllerConstant& controller = *set.m_ControllerConstant;
    kinetra::animation::ControllerWorkspace& workspace = *set.m_AvatarWorkspace->m_ControllerWorkspace;
    for (uint32_t layer = 0; layer < job.ikLayerCount; ++layer)
    {
        const bool passOn = layer < controller.m_LayerCount && controller.m_LayerArray[layer]->m_IKPass;
        workspace.m_IKAndEndPass = passOn;
        workspace.m_WritePass = passOn;
        if (passOn)
            RunIKAndWrite(animator);
    }
    return nullptr;
}

// An IK layer's pass for one humanoid: its IK step, then its write.
void* IKAndWriteStep(void* animator)
{
    RunIKAndWrite(*static_cast<Animator*>(animator));
    return nullptr;
}

bool SupportsOnAnimatorIK(const Animator& animator)
{
    const Korva::GameObject* gameObject = animator.GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & Korva::kSupportsOnAnimatorIK) != 0;
}

// Whether the object was let go while game code ran: the instance-ID map is asked only when the
// destroy count moved since it was read (destroys).
bool WasLetGo(const Object& object, int32_t instanceID, uint32_t destroys)
{
    return GetObjectDestroyCount() != destroys && Object::IDToPointerNoThreadCheck(instanceID) != &object;
}

bool IsHumanoidAvatar(const kinetra::animation::AvatarConstant* constant)
{
    return constant != nullptr && constant->IsHumanoid();
}
} // namespace

void Animator::UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove, bool doRetargetIKWrite)
{
    UpdateAvatars(animators, count, deltaTime, doFKMove, doRetargetIKWrite, GetJobScheduler());
}

void Animator::UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove, bool doRetargetIKWrite, JobScheduler* scheduler)
{
    if (count <= 0)
        return;
    PROFILER_AUTO(gAnimatorUpdate, nullptr);
    const AnimatorBatchWatch watch { GetObjectDestroyCount(), AnimatorListRemovals() };
    // The caller's array may be a manager list that handlers change under the walk.
    dynamic_array<AnimatorBatchEntry> batch(kMemTempAlloc);
    batch.reserve((size_t)count);
    for (int i = 0; i < count; ++i)
        batch.push_back(AnimatorBatchEntry { animators[i], animators[i]->GetInstanceID(), animators[i]->IsInManagerList() });
    dynamic_array<Animator*> work(kMemTempAlloc);
    work.reserve((size_t)count);
    dynamic_array<Animator*> passing(kMemTempAlloc);
    passing.reserve((size_t)count);

    if (doFKMove)
    {
        dynamic_array<AnimatorBatchEntry> retained(kMemTempAlloc);
        retained.reserve((size_t)count);
        bool built = false;
        for (const AnimatorBatchEntry& entry : batch)
        {
            Animator* animator = built ? LiveAnimator(entry, watch) : entry.animator;
            if (animator == nullptr)
                continue;
            if (!animator->IsInitialize())
            {
                animator->CreateObject();
                built = true;
            }
            if (animator->IsInitialize())
            {
                retained.push_back(entry);
                work.push_back(animator);
            }
        }
        // Building a data set may have destroyed an animator taken before it.
        if (built)
            CollectLive(retained, true, watch, work);
        for (Animator* animator : work)
            animator->InitStep(deltaTime);
        RunJobGroup(scheduler, &Animator::FKStepStatic, work);
        for (size_t i = 0; i < retained.size(); ++i)
        {
            PrefetchEventsAndMotion(retained, i, watch);
            const AnimatorBatchEntry& entry = retained[i];
            Animator* animator = LiveAnimator(entry, watch);
            if (animator == nullptr)
                continue;
            // An event handler may have cleared or destroyed it.
            if (animator->FireAnimationEvents())
                animator = LiveAnimator(entry, watch);
            if (animator != nullptr && animator->IsInitialize())
                animator->ApplyOnAnimatorMove();
        }
    }

    if (!doRetargetIKWrite)
        return;

    // Every flag set here is still set when its group runs, unless game code in between rebuilt
    // the data set, which the steps then find off: each list holds every animator that may have
    // its flag on, and no flag is read back.
    dynamic_array<AnimatorBatchEntry> written(kMemTempAlloc);
    dynamic_array<AnimatorBatchEntry> humanoids(kMemTempAlloc);
    dynamic_array<AnimatorBatchEntry> others(kMemTempAlloc);
    dynamic_array<AnimatorBatchEntry> layerPassing(kMemTempAlloc);
    written.reserve((size_t)count);
    humanoids.reserve((size_t)count);
    layerPassing.reserve((size_t)count);
    uint32_t maxLayerCount = 0;
    bool gameCodeRan = false;
    // Whether a humanoid's handler waits for "OnAnimatorIK": then the IK layers run one after
    // the other with the messages between them; else each humanoid runs them in its pose job.
    bool ikHandlers = false;
    for (const AnimatorBatchEntry& entry : batch)
    {
        Animator* animator = LiveAnimator(entry, watch);
        if (animator == nullptr)
            continue;
        if (!animator->IsInitialize())
        {
            animator->CreateObject();
            gameCodeRan = true;
        }
        if (!animator->IsInitialize() || !animator->m_Visible)
            continue;
        KinetraDataSet& set = animator->m_AvatarDataSet;
        maxLayerCount = std::max(maxLayerCount, set.m_ControllerConstant->m_LayerCount);
        written.push_back(entry);
        kinetra::animation::ControllerWorkspace& workspace = *set.m_AvatarWorkspace->m_ControllerWorkspace;
        // The data set's avatar is the Avatar's own while it is built (a changed Avatar clears it).
        if (animator->IsHumanoidConstant())
        {
            humanoids.push_back(entry);
            workspace.m_IKAndEndPass = true;
            ikHandlers = ikHandlers || SupportsOnAnimatorIK(*animator);
        }
        else
            others.push_back(entry);
        workspace.m_WritePass = true;
    }

    CollectLive(humanoids, gameCodeRan, watch, work);
    // Game code run while the lists were built may have given an earlier humanoid a handler.
    if (gameCodeRan && !ikHandlers)
        for (const Animator* animator : work)
            ikHandlers = ikHandlers || SupportsOnAnimatorIK(*animator);
    dynamic_array<HumanoidPoseJob> poseJobs(kMemTempAlloc);
    poseJobs.reserve(work.size());
    for (Animator* animator : work)
        poseJobs.push_back(HumanoidPoseJob { animator, ikHandlers ? 0u : maxLayerCount });
    RunJobGroup(scheduler, &HumanoidPoseStep, poseJobs);

    for (uint32_t layer = 0; ikHandlers && layer < maxLayerCount; ++layer)
    {
        layerPassing.resize_uninitialized(0);
        for (const AnimatorBatchEntry& entry : humanoids)
        {
            Animator* animator = gameCodeRan ? LiveAnimator(entry, watch) : entry.animator;
            if (animator == nullptr || !animator->IsInitialize())
                continue;
            const kinetra::animation::ControllerConstant& controller = *animator->m_AvatarDataSet.m_ControllerConstant;
            const bool passOn = layer < controller.m_LayerCount && controller.m_LayerArray[layer]->m_IKPass;
            if (passOn)
            {
                Korva::GameObject* gameObject = animator->GetGameObjectPtr();
                if (gameObject != nullptr && (gameObject->GetSupportedMessages() & Korva::kSupportsOnAnimatorIK) != 0)
                {
                    MessageData data = MessageData::Int((int)layer);
                    gameObject->SendMessageAny(kAnimatorIK, data);
                    gameCodeRan = true;
                }
            }
            // The handler may have cleared the data set.
            if (gameCodeRan && (LiveAnimator(entry, watch) == nullptr || !animator->IsInitialize()))
                continue;
            kinetra::animation::ControllerWorkspace& workspace = *animator->m_AvatarDataSet.m_AvatarWorkspace->m_ControllerWorkspace;
            workspace.m_IKAndEndPass = passOn;
            workspace.m_WritePass = passOn;
            if (passOn)
                layerPassing.push_back(entry);
        }
        CollectLive(layerPassing, gameCodeRan, watch, passing);
        RunJobGroup(scheduler, &IKAndWriteStep, passing);
    }

    // The humanoids have written by now; the others write once, here.
    CollectLive(others, gameCodeRan, watch, work);
    RunJobGroup(scheduler, &Animator::AvatarWriteStepStatic, work);

    for (size_t i = 0; i < written.size(); ++i)
    {
        PrefetchWriteBack(written, i, watch);
        const AnimatorBatchEntry& entry = written[i];
        Animator* animator = LiveAnimator(entry, watch);
        if (animator == nullptr || !animator->IsInitialize())
            continue;
        Korva::GameObject* gameObject = animator->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        animator->SendTransformChangesMainThread(deltaTime);
    }
}

void Animator::SendTransformChangesMainThread(float deltaTime)
{
    KinetraDataSet& set = m_AvatarDataSet;
    Transform* transform = GetGameObjectPtr()->GetComponentT<Transform>();
    if (m_HasTransformHierarchy)
    {
        if (transform != nullptr)
        {
            PROFILER_AUTO(gAnimatorSendTransformChanged, this);
            const kinetra::animation::AvatarConstant* avatar = set.m_AvatarConstant;
            const bool hasRoot = IsHumanoidAvatar(avatar) || (avatar != nullptr && avatar->HasRootMotionBone());
            AnimatorBindingCalls::SendTransformChanges(*transform, set.m_GenericBindingConstant, set.m_AvatarBindingConstant, hasRoot);
        }
    }
    else if (set.m_AvatarConstant != nullptr && set.m_AvatarMemory->m_SkeletonPoseOutputReady && set.m_AvatarOutput->m_SkeletonPoseOutput != nullptr)
        AnimatorBindingCalls::WriteFlattenedTransforms(set.m_AvatarBindingConstant, *set.m_AvatarOutput->m_SkeletonPoseOutput, set.m_AvatarConstant);
    if (set.m_AvatarOutput->m_DynamicValuesOutput != nullptr)
    {
        PROFILER_AUTO(gAnimatorApplyProperties, this);
        AnimatorBindingCalls::WriteAnimatedProperties(set.m_GenericBindingConstant, *set.m_AvatarOutput->m_DynamicValuesOutput);
    }
    Record(deltaTime);
    // A zero step (a script's Update(0)) keeps the animator in its first evaluation.
    if (deltaTime != 0.0f && set.m_AvatarMemory != nullptr)
        set.m_AvatarMemory->m_FirstEval = false;
}

void Animator::Update(float deltaTime)
{
    Animator* self = this;
    UpdateAvatars(&self, 1, deltaTime, true, true);
}

bool Animator::Prepare()
{
    if (!IsInitialize())
        CreateObject();
    return IsInitialize();
}

void Animator::EvaluateSM()
{
    if (!Prepare())
        return;
    const KinetraDataSet& set = m_AvatarDataSet;
    kinetra::animation::EvaluateAvatarSM(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace,
        set.m_ControllerConstant);
}

void Animator::InitStep(float deltaTime)
{
    if (!IsInitialize())
        return;
    // Rewinding at a negative speed steps the recorder's cursor back instead.
    if (IsAutoPlayingBack())
        SetPlaybackTimeInternal(m_AvatarPlayback.CursorTime() + m_Speed * deltaTime);
    else
        m_AvatarDataSet.m_AvatarInput->m_DeltaTime = m_Speed * deltaTime;
    // A played-back animator moves only by the offset the last restored frame left.
    if (IsPlayingBack())
    {
        m_AvatarDataSet.m_AvatarInput->m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0.0f;
    }
}

// Each job entry opens its sample around its step.
void* Animator::FKStepStatic(void* animator)
{
    PROFILER_AUTO(gAnimatorFKGroup, nullptr);
    static_cast<Animator*>(animator)->FKStep();
    return nullptr;
}

void* Animator::RetargetStepStatic(void* animator)
{
    PROFILER_AUTO(gAnimatorRetargetGroup, nullptr);
    static_cast<Animator*>(animator)->RetargetStep();
    return nullptr;
}

void* Animator::AvatarIKAndEndStepStatic(void* animator)
{
    PROFILER_AUTO(gAnimatorIKGroup, nullptr);
    static_cast<Animator*>(animator)->AvatarIKAndEndStep();
    return nullptr;
}

void* Animator::AvatarWriteStepStatic(void* animator)
{
    PROFILER_AUTO(gAnimatorWriteGroup, nullptr);
    static_cast<Animator*>(animator)->AvatarWriteStep();
    return nullptr;
}

void Animator::FKStep()
{
    using namespace kinetra;
    PROFILER_AUTO(gEvaluateAvatarFK, this);
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_DeltaRotation = Quaternionf::identity;
    const KinetraDataSet& set = m_AvatarDataSet;
    const animation::AvatarConstant* avatar = set.m_AvatarConstant;
    {
        PROFILER_AUTO(gEvaluateAvatarSM, this);
        animation::EvaluateAvatarSM(avatar, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace, set.m_ControllerConstant);
    }
    animation::EvaluateAvatarLayers(AnimatorBindingCalls::GetControllerBinding(set.m_GenericBindingConstant), set.m_AvatarInput, set.m_AvatarOutput,
        set.m_AvatarMemory, set.m_AvatarWorkspace, set.m_AnimationSetMemory);

    animation::MotionOutput* motion = set.m_AvatarOutput->m_MotionOutput;
    const math::xform& avatarX = set.m_AvatarMemory->m_AvatarX;
    const bool humanoid = IsHumanoidAvatar(avatar);
    if (motion == nullptr || (!humanoid && avatar->m_RootMotionBoneIndex == -1))
        return;
    const math::float4 avatarRotation = math::quatNormalize(avatarX.q);
    if (humanoid)
    {
        const float humanScale = avatar->m_Human->m_Scale;
        motion->m_TargetX.t = motion->m_TargetX.t * math::float1(humanScale);
        // Target matching edits this pass's root delta before it is taken.
        TargetMatch(m_MustCompleteMatch);
        m_MustCompleteMatch = false;
        m_DeltaPosition = AnimatorPoseVector3(math::quatMulVec(avatarRotation, math::float1(humanScale) * avatarX.s * motion->m_DX.t));
    }
    else
        m_DeltaPosition = AnimatorPoseVector3(math::quatMulVec(avatarRotation, avatarX.s * motion->m_DX.t));
    m_DeltaRotation = AnimatorPoseQuaternion(math::quatNormalize(motion->m_DX.q));

    animation::EvaluateAvatarX(avatar, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace);

    if (humanoid)
    {
        const math::xform& movedX = set.m_AvatarMemory->m_AvatarX;
        m_TargetPosition = AnimatorPoseVector3(movedX.t + math::quatMulVec(movedX.q, motion->m_TargetX.t * movedX.s));
        m_TargetRotation = AnimatorPoseQuaternion(math::quatNormalize(math::quatMul(movedX.q, motion->m_TargetX.q)));
        m_PivotPosition = AnimatorPoseVector3(movedX.t + math::quatMulVec(movedX.q, set.m_AvatarMemory->m_Pivot * movedX.s));
    }
}

void Animator::RetargetStep()
{
    const KinetraDataSet& set = m_AvatarDataSet;
    kinetra::animation::EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace,
        set.m_ControllerConstant);
}

void Animator::AvatarIKAndEndStep()
{
    const KinetraDataSet& set = m_AvatarDataSet;
    if (!set.m_AvatarWorkspace->m_ControllerWorkspace->m_IKAndEndPass)
        return;
    {
        PROFILER_AUTO(gEvaluateAvatarIK, this);
        kinetra::animation::EvaluateAvatarIK(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace,
            set.m_ControllerConstant);
    }
    PROFILER_AUTO(gEvaluateAvatarEnd, this);
    kinetra::animation::EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace,
        set.m_ControllerConstant);
}

void Animator::AvatarWriteStep()
{
    using namespace kinetra;
    const KinetraDataSet& set = m_AvatarDataSet;
    animation::ControllerWorkspace& workspace = *set.m_AvatarWorkspace->m_ControllerWorkspace;
    if (!workspace.m_WritePass)
        return;
    workspace.m_WritePass = false;
    const animation::AvatarConstant* avatar = set.m_AvatarConstant;
    const bool humanoid = IsHumanoidAvatar(avatar);
    const bool hasRoot = humanoid || avatar->m_RootMotionBoneIndex != -1;
    const animation::AvatarOutput& output = *set.m_AvatarOutput;

    if (m_HasTransformHierarchy)
    {
        if (humanoid && output.m_SkeletonPoseOutput != nullptr)
            AnimatorBindingCalls::WriteHumanTransforms(set.m_AvatarBindingConstant, *output.m_SkeletonPoseOutput);
        if (output.m_DynamicValuesOutput != nullptr)
        {
            Transform* own = hasRoot ? GetGameObjectPtr()->GetComponentT<Transform>() : nullptr;
            AnimatorBindingCalls::WriteGenericTransforms(set.m_GenericBindingConstant, *output.m_DynamicValuesOutput, own);
        }
        return;
    }

    // A flattened hierarchy: one global pose for the exposed transforms.
    const skeleton::Skeleton* skeletonNodes = avatar->m_AvatarSkeleton.Get();
    if (skeletonNodes == nullptr || skeletonNodes->m_Count == 0 || output.m_SkeletonPoseOutput == nullptr || avatar->m_AvatarSkeletonPose.IsNull() ||
        output.m_DynamicValuesOutput == nullptr)
        return;
    PROFILER_AUTO(gAnimatorWriteSkeletonPose, this);
    const animation::ControllerBindingConstant* binding = AnimatorBindingCalls::GetControllerBinding(set.m_GenericBindingConstant);
    skeleton::SkeletonPose& pose = *output.m_SkeletonPoseOutput;
    animation::SkeletonPoseFromValue(*skeletonNodes, *avatar->m_AvatarSkeletonPose, *output.m_DynamicValuesOutput, binding != nullptr ? binding->m_SkeletonTQSMap : nullptr,
        pose, humanoid ? avatar->m_HumanSkeletonReverseIndexArray.Get() : nullptr, hasRoot);
    if (!humanoid)
        pose.m_X[0] = set.m_AvatarMemory->m_AvatarX;
    skeleton::SkeletonPoseComputeGlobal(skeletonNodes, &pose, &pose);
    set.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

bool Animator::FireAnimationEvents()
{
    if (!m_FireEvents || !IsInitialize())
        return false;
    const kinetra::animation::ControllerWorkspace* workspace = m_AvatarDataSet.m_AvatarWorkspace->m_ControllerWorkspace;
    const uint32_t eventCount = workspace->m_ClipInfoCount;
    if (eventCount == 0)
        return false;
    // Copies of the clip list and of the evaluated clips: a handler may change the controller or
    // clear the data set, and the workspace with it. Lists of a few entries, the usual case,
    // are copied to the stack: this runs for every animator in every frame.
    const size_t kCopiesOnStack = 8;
    PPtr<AnimationClip> clipsOnStack[kCopiesOnStack];
    AnimationClipVector clipsOnHeap(kMemTempAlloc);
    const PPtr<AnimationClip>* clips = clipsOnStack;
    size_t clipCount = 0;
    if (const AnimatorController* controller = GetAnimatorController())
    {
        const AnimationClipVector& listed = controller->GetAnimationClipList();
        clipCount = listed.size();
        if (clipCount <= kCopiesOnStack)
            std::copy(listed.begin(), listed.end(), clipsOnStack);
        else
        {
            clipsOnHeap = listed;
            clips = clipsOnHeap.data();
        }
    }
    else
    {
        clipsOnHeap = GetAnimationClips();
        clips = clipsOnHeap.data();
        clipCount = clipsOnHeap.size();
    }
    kinetra::animation::ClipInfo infosOnStack[kCopiesOnStack];
    dynamic_array<kinetra::animation::ClipInfo> infosOnHeap(kMemTempAlloc);
    const kinetra::animation::ClipInfo* infos = infosOnStack;
    if (eventCount <= kCopiesOnStack)
        std::copy(workspace->m_ClipInfoArray, workspace->m_ClipInfoArray + eventCount, infosOnStack);
    else
    {
        infosOnHeap.assign(workspace->m_ClipInfoArray, workspace->m_ClipInfoArray + eventCount);
        infos = infosOnHeap.data();
    }
    const int32_t instanceID = GetInstanceID();
    bool fired = false;
    for (uint32_t i = 0; i < eventCount; ++i)
    {
        const kinetra::animation::ClipInfo& info = infos[i];
        if (info.m_ClipIndex < 0 || (size_t)info.m_ClipIndex >= clipCount)
            continue;
        AnimationClip* clip = ResolveReference(clips[(size_t)info.m_ClipIndex]);
        if (clip == nullptr || !clip->HasAnimationEvents())
            continue;
        fired = true;
        const uint32_t destroys = GetObjectDestroyCount();
        if (info.m_Reverse)
            clip->FireAnimationEvents(info.m_Time, info.m_PreviousTime, *this);
        else
            clip->FireAnimationEvents(info.m_PreviousTime, info.m_Time, *this);
        // The event may have destroyed this animator.
        if (WasLetGo(*this, instanceID, destroys) || !m_FireEvents)
            return true;
    }
    return fired;
}

void Animator::ApplyOnAnimatorMove()
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    if (IsPlayingBack())
    {
        // The recorded position, not root motion.
        if (IsAvatarInitialize())
        {
            const math::xform& avatarX = m_AvatarDataSet.m_AvatarMemory->m_AvatarX;
            transform->SetPositionAndRotation(AnimatorPoseVector3(avatarX.t), AnimatorPoseQuaternion(math::quatNormalize(avatarX.q)));
        }
        return;
    }
    const int32_t instanceID = GetInstanceID();
    if ((gameObject->GetSupportedMessages() & Korva::kSupportsOnAnimatorMove) != 0)
    {
        MessageData data;
        const uint32_t destroys = GetObjectDestroyCount();
        gameObject->SendMessageAny(kAnimatorMove, data);
        // The handler may have destroyed the animator or cleared its data set.
        if (WasLetGo(*this, instanceID, destroys))
            return;
    }
    else if (m_ApplyRootMotion)
        ApplyBuiltinRootMotion();
    // The next evaluation starts where the object really is.
    if (!IsAvatarInitialize())
        return;
    math::xform& avatarX = m_AvatarDataSet.m_AvatarMemory->m_AvatarX;
    avatarX.t = math::float4(transform->GetPosition().x, transform->GetPosition().y, transform->GetPosition().z, 0.0f);
    const Quaternionf rotation = transform->GetRotation();
    avatarX.q = math::float4(rotation.x, rotation.y, rotation.z, rotation.w);
}

void Animator::ApplyBuiltinRootMotion()
{
    PROFILER_AUTO(gAnimatorApplyRootMotion, this);
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    const kinetra::animation::AvatarMemory* memory = m_AvatarDataSet.m_AvatarMemory;
    const kinetra::animation::AvatarOutput* output = m_AvatarDataSet.m_AvatarOutput;
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation = memory != nullptr ? AnimatorPoseQuaternion(math::quatNormalize(memory->m_AvatarX.q)) : Quaternionf::identity;
    motion.gravityWeight = output != nullptr && output->m_MotionOutput != nullptr ? output->m_MotionOutput->m_GravityWeight : 0.0f;
    motion.didApply = false;
    const Vector3f position = memory != nullptr ? AnimatorPoseVector3(memory->m_AvatarX.t) : Vector3f(0.0f, 0.0f, 0.0f);
    const int32_t instanceID = GetInstanceID();
    MessageData data = MessageData::Pointer(kAnimatorMoveBuiltin.parameterType, &motion);
    const uint32_t destroys = GetObjectDestroyCount();
    gameObject->SendMessageAny(kAnimatorMoveBuiltin, data);
    if (motion.didApply || WasLetGo(*this, instanceID, destroys))
        return;
    if (Transform* transform = gameObject->GetComponentT<Transform>())
        transform->SetPositionAndRotation(position, motion.targetRotation);
}

void Animator::ApplyOnAnimatorIK(int layer)
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || (gameObject->GetSupportedMessages() & Korva::kSupportsOnAnimatorIK) == 0)
        return;
    MessageData data = MessageData::Int(layer);
    gameObject->SendMessageAny(kAnimatorIK, data);
}
