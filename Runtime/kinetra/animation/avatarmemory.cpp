// Creation and destruction of the per-instance records, and the blend trees' leaf durations.
#include "Runtime/kinetra/animation/avatarmemory.h"

#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/memory/blobarray.h"
#include "Runtime/kinetra/skeleton/skeleton.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace kinetra
{
namespace animation
{
namespace
{
// Allocates and frees the records that one animated instance needs: clip memories, avatar input,
// output, memory and workspace, controller memory and workspace, and blending states. Except for
// those built by a single Construct call, creators carry an allocated flag through ordered steps,
// and the first failure hands the half-built record to its own destroy function and yields null.
// That scheme depends on fields not yet reached reading as null or zero, so counts and pointers
// are stored in a deliberate order. UpdateLeafNodeDuration works later on finished controller
// memory, copying clip lengths from an animation set into the blend trees.
const size_t kInstanceRecordAlignment = 8;
// Motion outputs and human poses hold float4 values.
const size_t kPoseRecordAlignment = 16;

// The motion and pose a blended result of the avatar carries: both for a humanoid, a motion
// for generic root motion, neither otherwise.
bool CreateBlendedMotionAndPose(const AvatarConstant* avatar, MotionOutput*& motion, human::HumanPose*& pose, memory::Allocator& allocator)
{
    // Both outputs are cleared first because callers store them even when this returns false. If
    // the motion succeeds and the pose fails, the motion is still handed back, and the caller's
    // teardown has to free it.
    motion = nullptr;
    pose = nullptr;
    const bool humanoid = avatar->IsHumanoid();
    if (humanoid || avatar->HasGenericRootMotion())
    {
        motion = allocator.Construct<MotionOutput>(kPoseRecordAlignment);
        if (motion == nullptr)
            return false;
    }
    if (humanoid)
    {
        pose = allocator.Construct<human::HumanPose>(kPoseRecordAlignment);
        if (pose == nullptr)
            return false;
    }
    return true;
}

// The same into the offset pointers of a fixed-form blending state.
bool CreateBlendedMotionAndPose(const AvatarConstant* avatar, BlendingState<false>& state, memory::Allocator& allocator)
{
    MotionOutput* motion;
    human::HumanPose* pose;
    const bool allocated = CreateBlendedMotionAndPose(avatar, motion, pose, allocator);
    // Stored before the result is looked at, so a motion whose matching pose failed is still
    // reachable by DestroyBlendingStateParts.
    state.m_MotionBlending = motion;
    state.m_HumanPoseBlending = pose;
    return allocated;
}

// Overload for raw pointer fields. The field is taken by reference and cleared, so a repeated call
// on it does nothing. It only returns the block itself; nothing the record might point to is
// followed.
template<class T>
void FreeRecord(T*& field, memory::Allocator& allocator)
{
    if (field != nullptr)
        allocator.Deallocate(field);
    field = nullptr;
}

// Overload for offset pointer fields, with the same clearing. The address is resolved through Get
// before the field is reset, since afterwards the block could no longer be found.
template<class T>
void FreeRecord(OffsetPtr<T>& field, memory::Allocator& allocator)
{
    if (!field.IsNull())
        allocator.Deallocate(field.Get());
    field = nullptr;
}

// The value array, mask, motion and pose of a fixed-form blending state.
void DestroyBlendingStateParts(BlendingState<false>& state, memory::Allocator& allocator)
{
    // Either array can still be null here: a snapshot may have failed partway, and the workspace's
    // layer state is created without a mask. Both fields are cleared once their contents are
    // released.
    DestroyValueArray(state.m_DynamicValuesBlending.Get(), allocator);
    DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), allocator);
    state.m_DynamicValuesBlending = nullptr;
    state.m_DynamicValuesBlendingMask = nullptr;
    FreeRecord(state.m_MotionBlending, allocator);
    FreeRecord(state.m_HumanPoseBlending, allocator);
}

void DestroySkeletonPoseField(skeleton::SkeletonPose*& pose, memory::Allocator& allocator)
{
    skeleton::DestroySkeletonPose(pose, allocator);
    pose = nullptr;
}

// Leaves the result in the field even on failure, where it is null, so the calls can be chained
// with && and a later destroy sees either a real pose or null.
bool CreateSkeletonPoseField(const skeleton::Skeleton* skeleton, skeleton::SkeletonPose*& pose, memory::Allocator& allocator)
{
    pose = skeleton::CreateSkeletonPose(skeleton, allocator);
    return pose != nullptr;
}
}

// Builds one clip memory per occupied slot of each layer, plus a single output shared by all of
// them. With curveCountFromSlot each memory is sized by the slot's own m_CurveCount, otherwise by
// the clip's full curve count. Returns null if any allocation fails, after releasing what was
// built.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool curveCountFromSlot, memory::Allocator& allocator)
{
    AnimationSetMemory* memory = allocator.Construct<AnimationSetMemory>(kInstanceRecordAlignment);
    if (memory == nullptr)
        return nullptr;
    const uint32_t layerCount = set->m_LayerCount;
    memory->m_LayerCount = layerCount;
    // The per-layer counts are allocated before the clip table. DestroyAnimationSetMemory relies
    // on this order: when it finds a table, it reads the counts without testing them.
    bool allocated = memory::AllocateArray(layerCount, alignof(uint32_t), memory->m_ClipPerLayer, allocator) &&
        memory::AllocateArray(layerCount, alignof(ClipMemory**), memory->m_ClipMemory, allocator);
    // The output holds every curve of the largest clip, whatever part of it a memory evaluates,
    // so that no clip's channel reads past it.
    uint32_t outputCurves = 0;
    for (uint32_t l = 0; allocated && l < layerCount; ++l)
    {
        const uint32_t slots = set->m_ClipPerLayer[l];
        allocated = memory::AllocateArray(slots, alignof(ClipMemory*), memory->m_ClipMemory[l], allocator);
        // The slot count is recorded only once the layer's table exists, so teardown never walks
        // slots of a layer whose allocation failed.
        if (allocated)
            memory->m_ClipPerLayer[l] = slots;
        for (uint32_t k = 0; allocated && k < slots; ++k)
        {
            const ClipMuscleConstant* constant = set->m_ClipConstant[l][k].m_Clip;
            // An empty slot keeps its null entry and is not a failure; slot indices therefore stay
            // aligned with those of the set.
            if (constant == nullptr || constant->m_Clip.IsNull())
                continue;
            const Clip& clip = *constant->m_Clip;
            const int32_t curves = curveCountFromSlot ? set->m_ClipConstant[l][k].m_CurveCount : (int32_t)GetClipCurveCount(clip);
            memory->m_ClipMemory[l][k] = CreateClipMemory(clip, curves, allocator);
            allocated = memory->m_ClipMemory[l][k] != nullptr;
            // Uses the full count even when the memory was sized from the slot. For example, clips
            // of 40 and 120 curves with slot counts of 25 give memories of 25 curves but an output
            // of 120. A set without clips asks for an output of 0 curves.
            if (GetClipCurveCount(clip) > outputCurves)
                outputCurves = GetClipCurveCount(clip);
        }
    }
    if (allocated)
    {
        memory->m_ClipOutput = CreateClipOutput((int32_t)outputCurves, allocator);
        allocated = memory->m_ClipOutput != nullptr;
    }
    if (!allocated)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Accepts null and also a partly built record, since the creator calls it on failure. Clip
// memories go first, then each layer's table, then the outer arrays, because each level is needed
// to reach the one below it.
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // m_LayerCount is set before any array is allocated, so the count alone doesn't prove that the
    // table exists. The null test has to come before the indexing.
    for (uint32_t l = 0; memory->m_ClipMemory != nullptr && l < memory->m_LayerCount; ++l)
    {
        const uint32_t slots = memory->m_ClipPerLayer[l];
        for (uint32_t k = 0; memory->m_ClipMemory[l] != nullptr && k < slots; ++k)
            DestroyClipMemory(memory->m_ClipMemory[l][k], allocator);
        memory::FreeArray(memory->m_ClipMemory[l], allocator);
    }
    memory::FreeArray(memory->m_ClipMemory, allocator);
    memory::FreeArray(memory->m_ClipPerLayer, allocator);
    DestroyClipOutput(memory->m_ClipOutput, allocator);
    allocator.Deallocate(memory);
}

// The avatar constant is not used; the record has the same shape for every avatar. No goto array
// is allocated here, yet DestroyAvatarInput releases whichever one the input holds by then, so the
// input owns it.
AvatarInput* CreateAvatarInput(const AvatarConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarInput>(kInstanceRecordAlignment);
}

void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    memory::FreeArray(input->m_GotoStateInfos, allocator);
    allocator.Deallocate(input);
}

// Creates only the parts this avatar can produce. A skeleton pose needs a non-empty skeleton, and
// is left out for a non-human avatar with a transform hierarchy. A motion needs a human or a root
// motion bone, and the two human poses need a human. Users must expect the remaining fields to be
// null, m_DynamicValuesOutput included.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hasTransformHierarchy, memory::Allocator& allocator)
{
    AvatarOutput* output = allocator.Construct<AvatarOutput>(kInstanceRecordAlignment);
    if (output == nullptr)
        return nullptr;
    const skeleton::Skeleton* avatarSkeleton = constant->m_AvatarSkeleton.Get();
    const bool hasHuman = !constant->m_Human.IsNull();
    bool allocated = true;
    // An instance with a transform hierarchy writes a generic pose straight to its transforms.
    if (avatarSkeleton != nullptr && avatarSkeleton->m_Count > 0 && (!hasTransformHierarchy || hasHuman))
        allocated = CreateSkeletonPoseField(avatarSkeleton, output->m_SkeletonPoseOutput, allocator);
    if (allocated && (hasHuman || constant->HasRootMotionBone()))
    {
        output->m_MotionOutput = allocator.Construct<MotionOutput>(kPoseRecordAlignment);
        allocated = output->m_MotionOutput != nullptr;
    }
    if (allocated && hasHuman)
    {
        output->m_HumanPoseBaseOutput = allocator.Construct<human::HumanPose>(kPoseRecordAlignment);
        output->m_HumanPoseOutput = allocator.Construct<human::HumanPose>(kPoseRecordAlignment);
        // Both poses are requested before either is checked. If just one succeeds,
        // DestroyAvatarOutput frees that one and skips the null field.
        allocated = output->m_HumanPoseBaseOutput != nullptr && output->m_HumanPoseOutput != nullptr;
    }
    if (!allocated)
    {
        DestroyAvatarOutput(output, allocator);
        return nullptr;
    }
    return output;
}

// Also releases m_DynamicValuesOutput, which CreateAvatarOutput does not fill. An array placed
// there belongs to the output and must come from the same allocator as the rest.
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_DynamicValuesOutput, allocator);
    DestroySkeletonPoseField(output->m_SkeletonPoseOutput, allocator);
    FreeRecord(output->m_MotionOutput, allocator);
    FreeRecord(output->m_HumanPoseBaseOutput, allocator);
    FreeRecord(output->m_HumanPoseOutput, allocator);
    allocator.Deallocate(output);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<AvatarMemory>(alignof(AvatarMemory));
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    if (memory != nullptr)
        allocator.Deallocate(memory);
}

// Holds scratch poses: three body poses and a human pose for a humanoid, and two poses of the root
// motion chain for generic root motion. The body poses are built on the human's skeleton, while
// the avatar skeleton is only tested for presence.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = allocator.Construct<AvatarWorkspace>(alignof(AvatarWorkspace));
    if (workspace == nullptr)
        return nullptr;
    bool allocated = true;
    if (constant->IsHumanoid() && !constant->m_AvatarSkeleton.IsNull())
    {
        const skeleton::Skeleton* humanSkeleton = constant->m_Human->m_Skeleton.Get();
        allocated = CreateSkeletonPoseField(humanSkeleton, workspace->m_BodySkeletonPoseWs, allocator) &&
            CreateSkeletonPoseField(humanSkeleton, workspace->m_BodySkeletonPoseWsA, allocator) &&
            CreateSkeletonPoseField(humanSkeleton, workspace->m_BodySkeletonPoseWsB, allocator);
        if (allocated)
        {
            workspace->m_HumanPoseWs = allocator.Construct<human::HumanPose>(kPoseRecordAlignment);
            allocated = workspace->m_HumanPoseWs != nullptr;
        }
    }
    const skeleton::Skeleton* chain = constant->m_RootMotionSkeleton.Get();
    // A missing chain is not an error. The two chain poses then stay null and the workspace is
    // still returned.
    if (allocated && constant->HasGenericRootMotion() && chain != nullptr)
        allocated = CreateSkeletonPoseField(chain, workspace->m_RootMotionSkeletonPoseWsA, allocator) &&
            CreateSkeletonPoseField(chain, workspace->m_RootMotionSkeletonPoseWsB, allocator);
    if (!allocated)
    {
        DestroyAvatarWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroySkeletonPoseField(workspace->m_BodySkeletonPoseWs, allocator);
    DestroySkeletonPoseField(workspace->m_BodySkeletonPoseWsA, allocator);
    DestroySkeletonPoseField(workspace->m_BodySkeletonPoseWsB, allocator);
    DestroySkeletonPoseField(workspace->m_RootMotionSkeletonPoseWsA, allocator);
    DestroySkeletonPoseField(workspace->m_RootMotionSkeletonPoseWsB, allocator);
    FreeRecord(workspace->m_HumanPoseWs, allocator);
    allocator.Deallocate(workspace);
}

// Builds the state that lasts between updates: parameter values, layer weights, one machine memory
// per state machine and one blending snapshot per layer. The snapshots are sized by the values
// argument, whereas m_Values follows the controller's own value layout, so the two must not be
// mixed up.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet*,
    const ValueArrayConstant* values, memory::Allocator& allocator)
{
    ControllerMemory* memory = allocator.Construct<ControllerMemory>(kInstanceRecordAlignment);
    if (memory == nullptr)
        return nullptr;
    const uint32_t layerCount = controller->m_LayerCount;
    memory->m_LayerCount = layerCount;
    bool allocated = memory::AllocateBlobArray(controller->m_StateMachineCount, kInstanceRecordAlignment, memory->m_StateMachineCount,
                         memory->m_StateMachineMemory, allocator) &&
        memory::AllocateBlobElements(layerCount, kInstanceRecordAlignment, memory->m_InteruptedTransitionsBlendingStateArray, allocator) &&
        memory::AllocateBlobElements(layerCount, alignof(float), memory->m_LayerWeights, allocator);
    if (allocated)
    {
        memory->m_Values = CreateValueArray(controller->m_Values.Get(), allocator);
        allocated = !memory->m_Values.IsNull();
    }
    // The defaults are copied over the new array, which was created from the controller's
    // m_Values, so both need the same layout. Without defaults, the array keeps the contents it
    // was created with.
    if (allocated && !controller->m_DefaultValues.IsNull())
        ValueArrayCopy(controller->m_DefaultValues.Get(), memory->m_Values.Get());
    for (uint32_t l = 0; allocated && l < layerCount; ++l)
    {
        memory->m_LayerWeights[l] = controller->m_LayerArray[l]->m_DefaultWeight;
        BlendingState<false>& snapshot = memory->m_InteruptedTransitionsBlendingStateArray[l];
        snapshot.m_DynamicValuesBlending = CreateValueArray(values, allocator);
        snapshot.m_DynamicValuesBlendingMask = CreateValueArrayMask(values, allocator);
        // The offset pointers are tested before the motion and pose are requested. On failure this
        // layer's partial snapshot is already in the array, so DestroyControllerMemory releases it
        // with the finished ones.
        allocated = !snapshot.m_DynamicValuesBlending.IsNull() && !snapshot.m_DynamicValuesBlendingMask.IsNull() &&
            CreateBlendedMotionAndPose(avatar, snapshot, allocator);
    }
    for (uint32_t s = 0; allocated && s < memory->m_StateMachineCount; ++s)
    {
        memory->m_StateMachineMemory[s] = statemachine::CreateStateMachineMemory(controller->m_StateMachineArray[s].Get(), allocator);
        allocated = !memory->m_StateMachineMemory[s].IsNull();
    }
    if (!allocated)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Contents are released before the arrays that hold them, as the snapshots and machine memories
// are reachable only through those arrays. Snapshots are guarded by a null test because
// m_LayerCount is stored before their array is allocated.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    BlendingState<false>* snapshots = memory->m_InteruptedTransitionsBlendingStateArray.Get();
    for (uint32_t l = 0; snapshots != nullptr && l < memory->m_LayerCount; ++l)
        DestroyBlendingStateParts(snapshots[l], allocator);
    for (uint32_t s = 0; s < memory->m_StateMachineCount; ++s)
        statemachine::DestroyStateMachineMemory(memory->m_StateMachineMemory[s].Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    memory->m_Values = nullptr;
    memory::FreeBlobArray(memory->m_StateMachineCount, memory->m_StateMachineMemory, allocator);
    memory::FreeBlobElements(memory->m_InteruptedTransitionsBlendingStateArray, allocator);
    memory::FreeBlobElements(memory->m_LayerWeights, allocator);
    memory->m_LayerCount = 0;
    allocator.Deallocate(memory);
}

// Builds the scratch data for evaluating a controller. The set supplies m_MaxBlendState, which
// bounds how many blended entries are prepared, so a set with a larger maximum needs a new
// workspace. The value arrays and masks all share the layout given by values.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet* set,
    const ValueArrayConstant* values, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = allocator.Construct<ControllerWorkspace>(kInstanceRecordAlignment);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machineCount = controller->m_StateMachineCount;
    const uint32_t maxBlendState = set->m_MaxBlendState;
    // One timing weight array serves all machines, so it takes the largest motion set count:
    // machines with 1, 3 and 2 sets give 3 entries.
    uint32_t motionSets = 0;
    for (uint32_t s = 0; s < machineCount; ++s)
        if (controller->m_StateMachineArray[s]->m_MotionSetCount > motionSets)
            motionSets = controller->m_StateMachineArray[s]->m_MotionSetCount;
    bool allocated = memory::AllocateArray(machineCount, alignof(void*), workspace->m_StateMachineWorkspace, allocator) &&
        memory::AllocateArray(machineCount, alignof(void*), workspace->m_StateMachineOutput, allocator) &&
        memory::AllocateArray(motionSets, alignof(float), workspace->m_MotionSetTimingWeightArray, allocator);
    // Published only after all three arrays exist, because the destroy loop indexes the output and
    // workspace tables by this count without null tests.
    if (allocated)
        workspace->m_StateMachineCount = machineCount;
    for (uint32_t s = 0; allocated && s < machineCount; ++s)
    {
        const statemachine::StateMachineConstant* machine = controller->m_StateMachineArray[s].Get();
        // Both results are stored before either is checked, so if only one succeeds it is still
        // found and released.
        workspace->m_StateMachineOutput[s] = statemachine::CreateStateMachineOutput(machine, maxBlendState, allocator);
        workspace->m_StateMachineWorkspace[s] = statemachine::CreateStateMachineWorkspace(machine, maxBlendState, allocator);
        allocated = workspace->m_StateMachineOutput[s] != nullptr && workspace->m_StateMachineWorkspace[s] != nullptr;
    }

    const bool humanoid = avatar->IsHumanoid();
    if (allocated)
    {
        workspace->m_BlendingState = CreateBlendingState(maxBlendState, avatar->HasRootMotionBone(), humanoid, allocator);
        allocated = workspace->m_BlendingState != nullptr;
    }
    BlendingState<true>* states = workspace->m_BlendingState;
    for (uint32_t k = 0; allocated && k < maxBlendState; ++k)
    {
        states->m_DynamicValuesBlending[k] = CreateValueArray(values, allocator);
        // Fresh locals are needed because the pointer arrays may be absent for this avatar.
        // Whatever was created is stored even when the call failed; otherwise a motion whose pose
        // failed would be lost before teardown.
        MotionOutput* motion = nullptr;
        human::HumanPose* pose = nullptr;
        allocated = states->m_DynamicValuesBlending[k] != nullptr && CreateBlendedMotionAndPose(avatar, motion, pose, allocator);
        // The pointer arrays exist whenever their elements do.
        if (motion != nullptr)
            states->m_MotionBlending[k] = motion;
        if (pose != nullptr)
            states->m_HumanPoseBlending[k] = pose;
    }

    BlendingState<false>& layerState = workspace->m_LayerBlendingState;
    if (allocated)
    {
        layerState.m_DynamicValuesBlending = CreateValueArray(values, allocator);
        // This state gets no mask of its own, unlike the snapshots in the controller memory, so
        // m_DynamicValuesBlendingMask is not to be read here without a null check.
        allocated = !layerState.m_DynamicValuesBlending.IsNull() &&
            CreateBlendedMotionAndPose(avatar, layerState, allocator);
    }
    if (allocated)
    {
        workspace->m_ClipStartValues = CreateValueArray(values, allocator);
        workspace->m_ClipStopValues = CreateValueArray(values, allocator);
        workspace->m_ClipReadMask = CreateValueArrayMask(values, allocator);
        workspace->m_LayerWriteMask = CreateValueArrayMask(values, allocator);
        workspace->m_DefaultValuesMask = CreateValueArrayMask(values, allocator);
        // The clip info array has room for the maximum blend count in every layer: 4 blended
        // entries and 3 layers make 12 elements.
        allocated = workspace->m_ClipStartValues != nullptr && workspace->m_ClipStopValues != nullptr && workspace->m_ClipReadMask != nullptr &&
            workspace->m_LayerWriteMask != nullptr && workspace->m_DefaultValuesMask != nullptr &&
            memory::AllocateArray(maxBlendState * controller->m_LayerCount, alignof(ClipInfo), workspace->m_ClipInfoArray, allocator);
    }
    if (!allocated)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The count is zero until the machine tables are complete, so a workspace that failed earlier
    // skips this loop. Single entries may still be null if creation stopped partway through the
    // machines.
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s)
    {
        statemachine::DestroyStateMachineOutput(workspace->m_StateMachineOutput[s], allocator);
        statemachine::DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[s], allocator);
    }
    workspace->m_StateMachineCount = 0;
    DestroyBlendingState(workspace->m_BlendingState, allocator);
    workspace->m_BlendingState = nullptr;
    DestroyBlendingStateParts(workspace->m_LayerBlendingState, allocator);
    memory::FreeArray(workspace->m_ClipInfoArray, allocator);
    memory::FreeArray(workspace->m_MotionSetTimingWeightArray, allocator);
    memory::FreeArray(workspace->m_StateMachineWorkspace, allocator);
    memory::FreeArray(workspace->m_StateMachineOutput, allocator);
    DestroyValueArray(workspace->m_ClipStartValues, allocator);
    DestroyValueArray(workspace->m_ClipStopValues, allocator);
    DestroyValueArrayMask(workspace->m_ClipReadMask, allocator);
    DestroyValueArrayMask(workspace->m_LayerWriteMask, allocator);
    DestroyValueArrayMask(workspace->m_DefaultValuesMask, allocator);
    allocator.Deallocate(workspace);
}

// Allocates the pointer arrays and blend factors only; the caller fills in the value arrays,
// motions and poses, which the state then owns. The motion array exists with withMotion or
// humanoid, the pose array with humanoid alone.
BlendingState<true>* CreateBlendingState(uint32_t count, bool withMotion, bool humanoid, memory::Allocator& allocator)
{
    BlendingState<true>* state = allocator.Construct<BlendingState<true> >(kInstanceRecordAlignment);
    if (state == nullptr)
        return nullptr;
    bool allocated = memory::AllocateArray(count, alignof(ValueArray*), state->m_DynamicValuesBlending, allocator) &&
        memory::AllocateArray(count, alignof(float), state->m_BlendFactor, allocator);
    if (allocated && (withMotion || humanoid))
        allocated = memory::AllocateArray(count, alignof(MotionOutput*), state->m_MotionBlending, allocator);
    if (allocated && humanoid)
        allocated = memory::AllocateArray(count, alignof(human::HumanPose*), state->m_HumanPoseBlending, allocator);
    if (!allocated)
    {
        DestroyBlendingState(state, allocator);
        return nullptr;
    }
    // Set last, so that DestroyBlendingState on the failure path visits no elements of arrays that
    // were never allocated.
    state->m_Size = count;
    return state;
}

void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    // Runs over the full size even if the caller filled only some entries, so unfilled ones have
    // to be null. The motion and pose arrays are optional and are tested before indexing.
    for (uint32_t k = 0; k < state->m_Size; ++k)
    {
        DestroyValueArray(state->m_DynamicValuesBlending[k], allocator);
        if (state->m_MotionBlending != nullptr)
            FreeRecord(state->m_MotionBlending[k], allocator);
        if (state->m_HumanPoseBlending != nullptr)
            FreeRecord(state->m_HumanPoseBlending[k], allocator);
    }
    memory::FreeArray(state->m_DynamicValuesBlending, allocator);
    memory::FreeArray(state->m_MotionBlending, allocator);
    memory::FreeArray(state->m_HumanPoseBlending, allocator);
    memory::FreeArray(state->m_BlendFactor, allocator);
    allocator.Deallocate(state);
}

// Writes each clip's length into the matching leaf of every blend tree the layers refer to. The
// memory must have been created from this controller, and the set must have at least as many
// layers, since layer l of the controller reads layer l of the set. Run it again when the set's
// clips change, as the durations are copies.
void UpdateLeafNodeDuration(const ControllerConstant& controller, const AnimationSet& set, ControllerMemory& memory)
{
    for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
    {
        const LayerConstant& layer = *controller.m_LayerArray[l];
        // Layers without a machine have no trees to update. Several layers may name the same
        // machine; their motion set index then selects which tree of each state is written.
        if (layer.m_StateMachineIndex == kNoStateMachine || layer.m_StateMachineIndex >= controller.m_StateMachineCount)
            continue;
        const statemachine::StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
        statemachine::StateMachineMemory& machineMemory = *memory.m_StateMachineMemory[layer.m_StateMachineIndex];
        const int32_t motionSet = (int32_t)layer.m_StateMachineMotionSetIndex;
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const statemachine::StateConstant* state = machine.m_StateConstantArray[s].Get();
            // The cast back to unsigned restores the original index, so a value too large for
            // int32_t is rejected here rather than passing as negative.
            if ((uint32_t)motionSet >= state->m_MotionSetCount)
                continue;
            BlendTreeMemory* treeMemory = statemachine::GetBlendTreeMemory(state, machineMemory.m_StateMemoryArray[s].Get(), motionSet);
            if (treeMemory == nullptr)
                continue;
            const statemachine::LeafInfoConstant& leaves = state->m_LeafInfoArray[motionSet];
            // Bounded by both counts, so a tree with fewer nodes than listed leaves is not written
            // past its end. Nodes beyond the leaves keep their durations.
            for (uint32_t j = 0; j < leaves.m_Count && j < treeMemory->m_NodeCount; ++j)
            {
                const uint32_t slot = leaves.m_IndexOffset + j;
                // Leaves map to consecutive slots: offset 4 with 3 leaves reads slots 4, 5 and 6.
                // If the layer has only 6 slots, slot 6 is out of range and its leaf gets no clip.
                const ClipMuscleConstant* clip = slot < set.m_ClipPerLayer[l] ? set.m_ClipConstant[l][slot].m_Clip : nullptr;
                // A clip running from 0.5 to 2.0 gives 1.5. Leaves without a clip are written as
                // 0, which also overwrites a duration left by a previous set.
                treeMemory->m_NodeDurationArray[j] = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
            }
        }
    }
}
}
}
