// The per-instance records around an avatar and a controller: the input the caller sets every
// frame, the output of the evaluation, the memories kept from frame to frame (relocatable, so
// that the recorder copies them whole), the workspaces, the clip memories of the animation set
// and the clip records the caller fires events from. Also the leaf durations of the blend trees,
// written once the controller memory exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/math/xform.h"

namespace kinetra
{
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

namespace memory
{
class Allocator;
}
namespace skeleton
{
struct SkeletonPose;
}
namespace human
{
struct HumanPose;
}
namespace statemachine
{
struct GotoStateInfo;
struct StateMachineMemory;
struct StateMachineOutput;
struct StateMachineWorkspace;
}

namespace animation
{
struct AnimationSet;
struct AvatarConstant;
struct ClipMemory;
struct ClipOutput;
struct ControllerConstant;
struct MotionOutput;

// The clip memories of one instance: per layer one per slot (null where the slot has no clip),
// and one clip output for the largest curve count of all slots.
struct AnimationSetMemory
{
    uint32_t m_LayerCount = 0;
    uint32_t* m_ClipPerLayer = nullptr;
    ClipMemory*** m_ClipMemory = nullptr;
    ClipOutput* m_ClipOutput = nullptr;
};

// Set by the caller before each frame's evaluation.
struct AvatarInput
{
    // One jump request per layer, attached by the caller when a controller is bound; the request
    // of a state machine's owning layer is passed to that state machine.
    statemachine::GotoStateInfo* m_GotoStateInfos = nullptr;
    // Seconds to advance.
    float m_DeltaTime = 0.0f;
    // What the clips report as target for target matching, clamped to 0 … 5 where used.
    int32_t m_TargetIndex = -1;
    // The normalised clip time at which the target is taken.
    float m_TargetTime = 1.0f;
    // How much of the feet pivot correction moves the motion, 0 … 1.
    float m_FeetPivotActive = 1.0f;
    // The feet's IK goals move no faster than the animated feet.
    bool m_StabilizeFeet = false;
    // Every layer, not only those that include the root, moves the centre of mass.
    bool m_LayersAffectMassCenter = false;
};

// Plain pointers; each part exists only where the avatar needs it.
struct AvatarOutput
{
    // This frame's animated values; attached by the caller in the binding's value layout.
    ValueArray* m_DynamicValuesOutput = nullptr;
    // The final local pose of the avatar skeleton.
    skeleton::SkeletonPose* m_SkeletonPoseOutput = nullptr;
    // The blended motion of this frame.
    MotionOutput* m_MotionOutput = nullptr;
    // The pose of layer 0 and of the layers whose body mask includes the root (the centre of
    // mass follows it), and the pose of all layers.
    human::HumanPose* m_HumanPoseBaseOutput = nullptr;
    human::HumanPose* m_HumanPoseOutput = nullptr;
};

// One blended result, in two forms: the fixed form (relocatable; a layer's result, and its
// snapshot while in a transition) and the array form (the states being blended in one layer).
template<bool kArrayForm>
struct BlendingState;

template<>
struct BlendingState<false>
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    // Null unless humanoid or generic root motion.
    OffsetPtr<MotionOutput> m_MotionBlending;
    // Null unless humanoid.
    OffsetPtr<human::HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0.0f;

    DECLARE_SERIALIZE(BlendingState)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_DynamicValuesBlending);
        TRANSFER(m_DynamicValuesBlendingMask);
        TRANSFER(m_MotionBlending);
        TRANSFER(m_HumanPoseBlending);
        TRANSFER(m_BlendFactor);
    }
};

template<>
struct BlendingState<true>
{
    ValueArray** m_DynamicValuesBlending = nullptr;
    // Null unless with motion (humanoid or generic root motion), and null unless humanoid.
    MotionOutput** m_MotionBlending = nullptr;
    human::HumanPose** m_HumanPoseBlending = nullptr;
    float* m_BlendFactor = nullptr;
    uint32_t m_Size = 0;
};

// The state of one instance's controller; part of the recorded avatar memory.
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineMemory> > m_StateMachineMemory;
    // Sizes the two arrays that follow.
    uint32_t m_LayerCount = 0;
    // Each layer's last blended result while in a transition, for when the transition is interrupted.
    OffsetPtr<BlendingState<false> > m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    // The parameters.
    OffsetPtr<ValueArray> m_Values;

    DECLARE_SERIALIZE(ControllerMemory)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_StateMachineCount, m_StateMachineMemory);
        // One count sizes both per-layer arrays.
        TRANSFER_BLOB_ONLY(m_LayerCount);
        OffsetPtrArrayTransfer<BlendingState<false> > snapshots(m_InteruptedTransitionsBlendingStateArray, m_LayerCount);
        transfer.Transfer(snapshots, "m_InteruptedTransitionsBlendingStateArray");
        OffsetPtrArrayTransfer<float> weights(m_LayerWeights, m_LayerCount);
        transfer.Transfer(weights, "m_LayerWeights");
        TRANSFER(m_Values);
    }
};

struct alignas(16) AvatarMemory
{
    // Linked by the caller when a controller is attached.
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    // The character's accumulated root transform.
    math::xform m_AvatarX;
    // The feet's IK goals after the last IK step.
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    // The feet pivot of the last frame, and the blend from the left (0) to the right (1) foot.
    math::float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    // Just created or reset: the pivot correction and the feet stabilisation wait for a frame.
    // Only the caller clears it, after a completed frame.
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;

    DECLARE_SERIALIZE(AvatarMemory)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ControllerMemory);
        TRANSFER(m_AvatarX);
        TRANSFER(m_LeftFootX);
        TRANSFER(m_RightFootX);
        TRANSFER(m_Pivot);
        TRANSFER(m_PivotWeight);
        TRANSFER(m_FirstEval);
        TRANSFER(m_SkeletonPoseOutputReady);
        transfer.Align();
    }
};

// One clip evaluated this frame.
struct ClipInfo
{
    int32_t m_ClipIndex = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0.0f;
    // Clip seconds of the previous and the current evaluation.
    float m_PreviousTime = 0.0f;
    float m_Time = 0.0f;
    // The leaf plays backwards: events fire from m_Time to m_PreviousTime.
    bool m_Reverse = false;
};

// Scratch of one instance's controller.
struct ControllerWorkspace
{
    statemachine::StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    statemachine::StateMachineOutput** m_StateMachineOutput = nullptr;
    uint32_t m_StateMachineCount = 0;
    // Per motion set, how much it takes part in its state machine's timing.
    float* m_MotionSetTimingWeightArray = nullptr;
    // The states of the layer being evaluated, and their blended result (its mask stays null).
    BlendingState<true>* m_BlendingState = nullptr;
    BlendingState<false> m_LayerBlendingState;
    uint32_t m_ClipInfoCount = 0;
    ClipInfo* m_ClipInfoArray = nullptr;
    // The current clip's values at its first and last frame.
    ValueArray* m_ClipStartValues = nullptr;
    ValueArray* m_ClipStopValues = nullptr;
    // The values the current clip animates, those any state of the current layer animates, and
    // those no layer has written yet this frame.
    ValueArrayMask* m_ClipReadMask = nullptr;
    ValueArrayMask* m_LayerWriteMask = nullptr;
    ValueArrayMask* m_DefaultValuesMask = nullptr;
    // The caller's pass flags: the instances whose IK and end steps run, and those whose results
    // it writes to the scene. No evaluation step reads them.
    bool m_IKAndEndPass = false;
    bool m_WritePass = false;
};

struct alignas(16) AvatarWorkspace
{
    // Poses of the human skeleton: local (retargeting, IK, end step), global, scratch.
    skeleton::SkeletonPose* m_BodySkeletonPoseWs = nullptr;
    skeleton::SkeletonPose* m_BodySkeletonPoseWsA = nullptr;
    skeleton::SkeletonPose* m_BodySkeletonPoseWsB = nullptr;
    // Poses of the root motion chain: local and global.
    skeleton::SkeletonPose* m_RootMotionSkeletonPoseWsA = nullptr;
    skeleton::SkeletonPose* m_RootMotionSkeletonPoseWsB = nullptr;
    human::HumanPose* m_HumanPoseWs = nullptr;
    // Attached by the caller.
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    // The avatar transform predicted for the end of this frame.
    math::xform m_AvatarX;
    // The largest speed of each foot among this frame's clips, in units and radians per second.
    float m_LeftFootSpeedT = 0.0f;
    float m_LeftFootSpeedQ = 0.0f;
    float m_RightFootSpeedT = 0.0f;
    float m_RightFootSpeedQ = 0.0f;
    // Some state machine asks for IK on the feet this frame.
    bool m_IKOnFeet = false;
};

static_assert(sizeof(AvatarMemory) == 192 && alignof(AvatarMemory) == 16 && offsetof(AvatarMemory, m_AvatarX) == 16 &&
        offsetof(AvatarMemory, m_Pivot) == 160 && offsetof(AvatarMemory, m_PivotWeight) == 176 && offsetof(AvatarMemory, m_FirstEval) == 180 &&
        offsetof(AvatarMemory, m_SkeletonPoseOutputReady) == 181,
    "AvatarMemory is a record of 192 bytes");
static_assert(sizeof(ControllerMemory) == 80 && alignof(ControllerMemory) == 8 && offsetof(ControllerMemory, m_LayerCount) == 24 &&
        offsetof(ControllerMemory, m_InteruptedTransitionsBlendingStateArray) == 32 && offsetof(ControllerMemory, m_LayerWeights) == 48 &&
        offsetof(ControllerMemory, m_Values) == 64,
    "ControllerMemory is a record of 80 bytes");
static_assert(sizeof(BlendingState<false>) == 72 && offsetof(BlendingState<false>, m_BlendFactor) == 64, "a fixed-form BlendingState is 72 bytes");
static_assert(sizeof(ClipInfo) == 24 && alignof(ClipInfo) == 4, "ClipInfo is a record of 24 bytes");

// Creation and destruction. A Create returns null, having given back what it took, when the
// allocator fails; a Destroy ignores null and frees only what its Create allocated.

// A clip memory per slot with a clip, evaluating the slot's curve count when
// curveCountFromSlot is set (the binding layer bound every curve), else every curve.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool curveCountFromSlot, memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(const AvatarConstant* constant, memory::Allocator& allocator);
// Also frees the jump requests the input points to.
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);

// A skeleton pose when the avatar skeleton has nodes and the instance has no transform
// hierarchy or the avatar has a human; a motion output when the avatar has a human or a root
// motion bone; both human poses for a human. The animated values are the caller's to attach.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* constant, bool hasTransformHierarchy, memory::Allocator& allocator);
// Also the value array attached to it.
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

AvatarMemory* CreateAvatarMemory(const AvatarConstant* constant, memory::Allocator& allocator);
// The record only: the controller memory has its own Destroy.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);

// The human skeleton's poses and a human pose for a humanoid with an avatar skeleton, the root
// motion chain's poses for generic root motion.
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);

// The state machine memories, the parameters at their defaults, the layer weights at the
// layers' defaults and a snapshot per layer in the animated values' layout.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet* set,
    const ValueArrayConstant* values, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);

// Every state machine's output and workspace, the blending states of the animation set's
// capacity, the clip records and the value arrays and masks of the animated values' layout.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet* set,
    const ValueArrayConstant* values, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);

// The array form's pointer and weight arrays (elements null, for the owner to fill).
BlendingState<true>* CreateBlendingState(uint32_t count, bool withMotion, bool humanoid, memory::Allocator& allocator);
// Every element's value array, motion output and pose, the arrays and the record.
void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator);

// Writes into each state's blend tree memory the durations of its leaves' clips (0 for a slot
// without a clip), for every layer that plays a state machine.
void UpdateLeafNodeDuration(const ControllerConstant& controller, const AnimationSet& set, ControllerMemory& memory);
}
}
