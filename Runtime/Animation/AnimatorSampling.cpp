// Animator::Sample: one clip at one time onto the Animator's hierarchy, through a throw-away
// one-state controller in the sampling data set, so that the animator's own state machines and
// evaluation data stay as they were.
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBinding.h"
#include "Runtime/Animation/AnimatorBindingCalls.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarevaluation.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/avatarposeevaluation.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/generic/crc32.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/human/humanretarget.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

PROFILER_INFORMATION(gAnimatorSample, "Animator.Sample", kProfilerAnimation);

namespace
{
// One layer, one machine, one state whose blend tree plays the clip, and no parameters.
const kinetra::animation::ControllerConstant* CreateSingleClipController(uint32_t clipID, kinetra::memory::Allocator& allocator)
{
    using namespace kinetra;
    // Each piece comes from the caller's allocator and a null ends the build. Pieces already made
    // are not released here; they stay with that allocator, which belongs to the sampling data
    // set.
    animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(clipID, allocator);
    if (tree == nullptr)
        return nullptr;
    // The state reuses the clip's ID for its own identifiers and gets no transitions, so nothing
    // could ever leave it.
    statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, clipID, clipID, 0, false, allocator);
    if (state == nullptr)
        return nullptr;
    statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator);
    animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, allocator);
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 0, allocator);
    // The defaults are laid out from the values constant, so they are made only if that exists;
    // the other results are independent and can be checked together below.
    ValueArray* defaults = values != nullptr ? CreateValueArray(values, allocator) : nullptr;
    if (machine == nullptr || layer == nullptr || values == nullptr || defaults == nullptr)
        return nullptr;
    // The full mask and a weight of one let the only layer reach the whole body undiminished.
    layer->m_BodyMask = human::FullBodyMask();
    layer->m_DefaultWeight = 1.0f;
    return animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, allocator);
}
} // namespace

// Returns true once the clip's transforms and properties have all been written. False means the
// caller still has to sample the clip's curves or that nothing could be done; in one case the
// avatar's default pose has been written even so.
bool Animator::Sample(AnimationClip& clip, float time)
{
    PROFILER_AUTO(gAnimatorSample, this);
    if (!clip.IsAnimatorMotion())
        return false;
    Korva::GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetComponentT<Transform>() : nullptr;
    if (transform == nullptr)
        return false;

    // Nothing carries over from the last call.
    m_SamplingDataSet.Reset();
    KinetraDataSet& set = m_SamplingDataSet.m_DataSet;
    kinetra::memory::Allocator& allocator = m_SamplingDataSet.m_Allocator;
    Avatar* avatar = GetAvatar();
    // The avatar part of the set comes first, also when there is no avatar and a null asset is
    // passed. The controller part is added to the same set further down, once a controller exists.
    SetupAvatarKinetraDataSet(avatar != nullptr ? avatar->GetAsset() : nullptr, allocator, set);
    if (set.m_AvatarConstant == nullptr || set.m_AvatarMemory == nullptr || set.m_AvatarOutput == nullptr || set.m_AvatarWorkspace == nullptr)
        return false;
    const kinetra::animation::AvatarConstant& constant = *set.m_AvatarConstant;
    // Both pose outputs belong to the condition because the humanoid paths below dereference them
    // without asking again.
    const bool humanoid = constant.IsHumanoid() && set.m_AvatarOutput->m_HumanPoseOutput != nullptr && set.m_AvatarOutput->m_SkeletonPoseOutput != nullptr;

    const kinetra::animation::ClipMuscleConstant* muscleClip = clip.GetRuntimeAsset();
    if (muscleClip == nullptr || muscleClip->m_Clip.IsNull())
    {
        // Only a humanoid has a default pose to lay down; for other rigs the hierarchy is left
        // untouched.
        if (!humanoid || set.m_AvatarBindingConstant == nullptr)
            return false;
        // The avatar's default pose, then the caller samples the clip's curves.
        kinetra::human::HumanPose defaultPose;
        kinetra::human::RetargetTo(constant.m_Human.Get(), &defaultPose, nullptr, math::xform(), set.m_AvatarOutput->m_HumanPoseOutput,
            set.m_AvatarWorkspace->m_BodySkeletonPoseWs, set.m_AvatarWorkspace->m_BodySkeletonPoseWsA);
        // Turns the human pose into the skeleton pose that the next call reads. The controller
        // argument is null because none has been built on this path.
        kinetra::animation::EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace, nullptr);
        KorvaEngine::Animation::SetHumanTransformPropertyValues(*set.m_AvatarBindingConstant, *set.m_AvatarOutput->m_SkeletonPoseOutput);
        KorvaEngine::Animation::SetTransformPropertyApplyMainThread(*transform, *set.m_AvatarBindingConstant, false, ~0);
        // Still false after writing the pose, since none of the clip's own curves have been
        // applied yet.
        return false;
    }

    // The ID has to identify the clip only inside this one-clip controller, so another clip of the
    // same name elsewhere cannot clash with it.
    const uint32_t clipID = kinetra::processCRC32(clip.GetName());
    const kinetra::animation::ControllerConstant* controller = CreateSingleClipController(clipID, allocator);
    if (controller == nullptr)
        return false;
    AnimationClipVector clips(kMemTempAlloc);
    clips.push_back(PPtr<AnimationClip>(&clip));
    const KorvaEngine::Animation::AnimationSetBindings* bindings = KorvaEngine::Animation::CreateAnimationSetBindings(controller, clips, allocator);
    if (bindings == nullptr || bindings->animationSet == nullptr)
        return false;
    // Gives the set the controller memory, clip memory and generic bindings laid out for this one
    // clip. The evaluation below works on these and not on the animator's own data.
    SetupControllerKinetraDataSet(controller, *bindings, allocator, set);
    const kinetra::animation::ControllerBindingConstant* binding = AnimatorBindingCalls::GetControllerBinding(set.m_GenericBindingConstant);
    if (!IsSamplingSetComplete(set) || binding == nullptr)
        return false;

    const kinetra::animation::AnimationSet& animationSet = *bindings->animationSet;
    kinetra::animation::AnimationSetMemory& setMemory = *set.m_AnimationSetMemory;
    // Guards the [0][0] accesses below. The layer count is tested first because the later tests
    // index the first layer.
    if (setMemory.m_LayerCount == 0 || animationSet.m_ClipPerLayer[0] == 0 || setMemory.m_ClipMemory[0][0] == nullptr || setMemory.m_ClipOutput == nullptr)
        return false;
    kinetra::animation::ControllerWorkspace& workspace = *set.m_AvatarWorkspace->m_ControllerWorkspace;
    kinetra::ValueArray& values = *set.m_AvatarOutput->m_DynamicValuesOutput;

    kinetra::animation::ClipInput input;
    // The time is handed on as given, with no wrapping or clamping at this level.
    input.m_Time = time;
    // The clip is evaluated directly and no state machine is stepped. The controller serves to
    // give the clip its bindings, memory and value layout.
    kinetra::animation::EvaluateClip(*muscleClip->m_Clip, input, *setMemory.m_ClipMemory[0][0], *setMemory.m_ClipOutput);
    // The mask lives in the workspace and is cleared before ValuesFromClip receives it, so no
    // earlier marks can count as values read from this clip.
    kinetra::SetValueMask(workspace.m_ClipReadMask, false);
    kinetra::animation::ValuesFromClip(*binding->m_DynamicValuesDefault, *muscleClip, *setMemory.m_ClipOutput, animationSet.m_ClipConstant[0][0].m_Bindings,
        animationSet.m_IntegerRemapStride, values, *workspace.m_ClipReadMask);
    // The base pose output is asked for here because only this branch writes to it.
    if (humanoid && set.m_AvatarOutput->m_HumanPoseBaseOutput != nullptr)
    {
        kinetra::animation::GetHumanPose(*muscleClip, setMemory.m_ClipOutput->m_Values, *set.m_AvatarOutput->m_HumanPoseOutput);
        // Both human pose outputs hold the sampled pose before retargeting starts.
        // EvaluateAvatarEnd must come last, as it completes the skeleton pose written to the
        // transforms below.
        kinetra::human::HumanPoseCopy(*set.m_AvatarOutput->m_HumanPoseBaseOutput, *set.m_AvatarOutput->m_HumanPoseOutput);
        kinetra::animation::EvaluateAvatarRetarget(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace, controller);
        kinetra::animation::EvaluateAvatarEnd(set.m_AvatarConstant, set.m_AvatarInput, set.m_AvatarOutput, set.m_AvatarMemory, set.m_AvatarWorkspace, controller);
    }
    // Brings the sampling set's controller memory in line with the sampled values; the animator's
    // own controller memory is a different one and does not change.
    kinetra::ValueArrayCopy(&values, set.m_ControllerMemory->m_Values.Get());

    // All on this thread: the transforms, their notifications, then the properties.
    if (humanoid)
        AnimatorBindingCalls::WriteHumanTransforms(set.m_AvatarBindingConstant, *set.m_AvatarOutput->m_SkeletonPoseOutput);
    AnimatorBindingCalls::WriteGenericTransforms(set.m_GenericBindingConstant, values, nullptr);
    // Sent once after both kinds of transform have been written, with both binding sets, so
    // listeners find the whole pose in place and not half of it.
    AnimatorBindingCalls::SendTransformChanges(*transform, set.m_GenericBindingConstant, set.m_AvatarBindingConstant, false);
    AnimatorBindingCalls::WriteAnimatedProperties(set.m_GenericBindingConstant, values);
    return true;
}

// Covers the pointers that Sample dereferences for any kind of rig. The workspace and the output
// are tested before their members, so the order of the terms matters. The human poses are left to
// the humanoid condition in Sample, because a generic rig can do without them.
bool Animator::IsSamplingSetComplete(const KinetraDataSet& set)
{
    return set.m_AvatarMemory != nullptr && set.m_ControllerMemory != nullptr && set.m_AnimationSetMemory != nullptr && set.m_AvatarWorkspace != nullptr &&
        set.m_AvatarWorkspace->m_ControllerWorkspace != nullptr && set.m_AvatarOutput != nullptr && set.m_AvatarOutput->m_DynamicValuesOutput != nullptr &&
        set.m_GenericBindingConstant != nullptr;
}
