// The constants an animated character is evaluated from: the avatar constant (the character's
// skeleton and, for a humanoid, the human model mapped onto it), the controller constant (layers,
// state machines, parameters), the animation set that lists per layer the clips its state
// machine can reach, and the binding constant that ties them to one object's animated values.
// Their creation, and the checks that loaders run on avatar and controller constants from data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/kinetra/generic/bitset.h"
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
struct Skeleton;
struct SkeletonPose;
struct SkeletonMask;
}
namespace human
{
struct Human;
}
namespace statemachine
{
struct StateMachineConstant;
}

namespace animation
{
struct ClipMuscleConstant;

// The state machine index of a layer that plays none.
const uint32_t kNoStateMachine = 0xFFFFFFFFu;

enum LayerBlendingMode : int32_t
{
    kLayerBlendingModeOverride = 0,
    kLayerBlendingModeAdditive = 1
};

struct alignas(16) AvatarConstant
{
    // The character's whole transform hierarchy and its reference pose (local transforms): the
    // values of transforms no clip animates and the base of the final skeleton pose.
    OffsetPtr<skeleton::Skeleton> m_AvatarSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_AvatarSkeletonPose;
    // A second pose of the avatar skeleton written by the avatar builder; no evaluation reads it.
    OffsetPtr<skeleton::SkeletonPose> m_DefaultPose;
    // The name ID of each avatar skeleton node's path.
    uint32_t m_SkeletonNameIDCount = 0;
    OffsetPtr<uint32_t> m_SkeletonNameIDArray;
    // Null for a generic avatar.
    OffsetPtr<human::Human> m_Human;
    // Per human skeleton node, the avatar node of the same name ID, or −1.
    uint32_t m_HumanSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonIndexArray;
    // Per avatar node, the human skeleton node mapped to it, or −1.
    uint32_t m_HumanSkeletonReverseIndexCount = 0;
    OffsetPtr<int32_t> m_HumanSkeletonReverseIndexArray;
    // The avatar node that carries the root motion of a generic avatar, −1 for none, and its
    // transform when the avatar was built.
    int32_t m_RootMotionBoneIndex = -1;
    math::xform m_RootMotionBoneX;
    // The chain from the avatar root down to the root motion bone, its last node, and its pose.
    OffsetPtr<skeleton::Skeleton> m_RootMotionSkeleton;
    OffsetPtr<skeleton::SkeletonPose> m_RootMotionSkeletonPose;
    // Per root motion chain node, the avatar node of the same name ID, or −1.
    uint32_t m_RootMotionSkeletonIndexCount = 0;
    OffsetPtr<int32_t> m_RootMotionSkeletonIndexArray;

    // A human whose skeleton has nodes.
    bool IsHumanoid() const;
    // Not humanoid, with a root motion bone.
    bool HasGenericRootMotion() const { return !IsHumanoid() && m_RootMotionBoneIndex != -1; }
    bool HasRootMotionBone() const { return m_RootMotionBoneIndex != -1; }

    // Registers the stored field names that older data used.
    static void InitializeClass();

    DECLARE_SERIALIZE(AvatarConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_AvatarSkeleton);
        TRANSFER(m_AvatarSkeletonPose);
        TRANSFER(m_DefaultPose);
        TRANSFER_BLOB_ARRAY(m_SkeletonNameIDCount, m_SkeletonNameIDArray);
        TRANSFER(m_Human);
        TRANSFER_BLOB_ARRAY(m_HumanSkeletonIndexCount, m_HumanSkeletonIndexArray);
        TRANSFER_BLOB_ARRAY(m_HumanSkeletonReverseIndexCount, m_HumanSkeletonReverseIndexArray);
        TRANSFER(m_RootMotionBoneIndex);
        TRANSFER(m_RootMotionBoneX);
        TRANSFER(m_RootMotionSkeleton);
        TRANSFER(m_RootMotionSkeletonPose);
        TRANSFER_BLOB_ARRAY(m_RootMotionSkeletonIndexCount, m_RootMotionSkeletonIndexArray);
        transfer.Align();
        // Older layouts lack what later versions derive from the rest.
        if constexpr (requires { transfer.IsVersionSmallerOrEqual(2); })
            if (transfer.IsReading() &&
                !ConvertOldVersion(transfer.IsVersionSmallerOrEqual(1), transfer.IsVersionSmallerOrEqual(2), static_cast<memory::Allocator*>(transfer.GetUserData())))
                FailBlobRead(transfer);
    }

private:
    // Version 1 had no root motion chain (it is the whole avatar skeleton); version 2 no reverse
    // human index array. False when the allocator gives no memory for them.
    bool ConvertOldVersion(bool version1, bool version2, memory::Allocator* allocator);
};

struct LayerConstant
{
    // The state machine this layer plays, kNoStateMachine for none (the layer is skipped), and
    // its motion set: 0 for the layer that owns the machine, 1 and up for synchronised layers.
    uint32_t m_StateMachineIndex = kNoStateMachine;
    uint32_t m_StateMachineMotionSetIndex = 0;
    // The human parts and the transforms (path ID and weight; null for all) this layer affects.
    HumanPoseMask m_BodyMask;
    OffsetPtr<skeleton::SkeletonMask> m_SkeletonMask;
    // Name ID of the layer.
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendingModeOverride;
    // The weight a new instance starts with.
    float m_DefaultWeight = 0.0f;
    // The caller runs its IK step for this layer; no evaluation step reads it.
    bool m_IKPass = true;
    // A synchronised layer's weight takes part in the timing of the shared state machine.
    bool m_SyncedLayerAffectsTiming = false;

    DECLARE_SERIALIZE(LayerConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateMachineIndex);
        TRANSFER(m_StateMachineMotionSetIndex);
        TRANSFER(m_BodyMask);
        TRANSFER(m_SkeletonMask);
        TRANSFER(m_Binding);
        // Stored under the name of an enum field read as its integer.
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        TRANSFER(m_DefaultWeight);
        TRANSFER(m_IKPass);
        TRANSFER(m_SyncedLayerAffectsTiming);
        transfer.Align();
    }
};

struct ControllerConstant
{
    // Layer 0 first.
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant> > m_LayerArray;
    // Several layers may share one.
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineConstant> > m_StateMachineArray;
    // The layout of the parameters and their default values.
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    // Registers the stored field names that older data used.
    static void InitializeClass();

    DECLARE_SERIALIZE(ControllerConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_LayerCount, m_LayerArray);
        TRANSFER_BLOB_ARRAY(m_StateMachineCount, m_StateMachineArray);
        TRANSFER(m_Values);
        TRANSFER(m_DefaultValues);
    }
};

static_assert(sizeof(AvatarConstant) == 256 && alignof(AvatarConstant) == 16, "AvatarConstant is a stored record of 256 bytes");
static_assert(offsetof(AvatarConstant, m_SkeletonNameIDArray) == 56 && offsetof(AvatarConstant, m_Human) == 72 &&
        offsetof(AvatarConstant, m_HumanSkeletonReverseIndexArray) == 120 && offsetof(AvatarConstant, m_RootMotionBoneIndex) == 136 &&
        offsetof(AvatarConstant, m_RootMotionBoneX) == 144 && offsetof(AvatarConstant, m_RootMotionSkeleton) == 192 &&
        offsetof(AvatarConstant, m_RootMotionSkeletonIndexCount) == 224 && offsetof(AvatarConstant, m_RootMotionSkeletonIndexArray) == 232,
    "AvatarConstant fields at their stored offsets");
static_assert(sizeof(LayerConstant) == 48 && alignof(LayerConstant) == 8 && offsetof(LayerConstant, m_BodyMask) == 8 &&
        offsetof(LayerConstant, m_SkeletonMask) == 16 && offsetof(LayerConstant, m_Binding) == 32 && offsetof(LayerConstant, m_IKPass) == 44 &&
        offsetof(LayerConstant, m_SyncedLayerAffectsTiming) == 45,
    "LayerConstant is a stored record of 48 bytes");
static_assert(sizeof(ControllerConstant) == 80 && alignof(ControllerConstant) == 8 && offsetof(ControllerConstant, m_StateMachineCount) == 24 &&
        offsetof(ControllerConstant, m_Values) == 48 && offsetof(ControllerConstant, m_DefaultValues) == 64,
    "ControllerConstant is a stored record of 80 bytes");

// Per value of each kind of the animated values, the first clip curve that animates it (three for
// a position or scale, four for a rotation), −1 where the clip does not; null where there are no
// values of a kind. Integer values are picked from the clip's integer remap table by their curve.
struct ClipBindings
{
    const int16_t* m_PositionIndex = nullptr;
    const int16_t* m_QuaternionIndex = nullptr;
    const int16_t* m_ScaleIndex = nullptr;
    const int16_t* m_FloatIndex = nullptr;
    const int16_t* m_IntIndex = nullptr;
    const int32_t* m_IntegerRemap = nullptr;
    uint32_t m_IntegerRemapCount = 0;
};

// One clip a layer's state machine can reach.
struct AnimationSetClip
{
    // Null for a slot without a clip.
    const ClipMuscleConstant* m_Clip = nullptr;
    // Position of the clip in the controller's clip list.
    int32_t m_ClipIndex = -1;
    // How many of the clip's curves are evaluated.
    int32_t m_CurveCount = 0;
    ClipBindings m_Bindings;
};

// Built per controller and filled by the binding layer, which matches clip curves to the
// animated object; plain pointers.
struct AnimationSet
{
    // The capacity of the per-layer blending arrays: twice the largest leaf count of any blend
    // tree of any state, at least 2.
    uint32_t m_MaxBlendState = 0;
    uint32_t m_LayerCount = 0;
    // Per layer, its slots in the numbering of its motion set's leaves.
    uint32_t* m_ClipPerLayer = nullptr;
    AnimationSetClip** m_ClipConstant = nullptr;
    // Per controller parameter, the animated value that drives it, or −1.
    uint32_t m_AdditionalCount = 0;
    int32_t* m_AdditionalIndexArray = nullptr;
    // Every value the clips of this controller animate, and per layer the values its clips animate.
    ValueArrayConstant* m_DynamicFullValuesConstant = nullptr;
    ValueArrayMask** m_DynamicValuesMaskArray = nullptr;
    // The float value of the curve named "GravityWeight", −1 when none.
    int32_t m_GravityWeightIndex = -1;
    // Byte stride of the integer remap tables.
    int32_t m_IntegerRemapStride = -1;
};

// The position, rotation and scale values of one avatar skeleton node, −1 where not animated.
struct SkeletonTQSMap
{
    int32_t m_TIndex = -1;
    int32_t m_QIndex = -1;
    int32_t m_SIndex = -1;
};

// Ties a controller, an avatar and an animation set to the animated values of one object; built
// by the binding layer.
struct ControllerBindingConstant
{
    const ValueArrayConstant* m_DynamicValuesConstant = nullptr;
    // The object's state when it was bound.
    const ValueArray* m_DynamicValuesDefault = nullptr;
    // One per avatar skeleton node.
    const SkeletonTQSMap* m_SkeletonTQSMap = nullptr;
    // Per controller layer: its skeleton mask gives the root motion bone a weight above 0.
    const bool* m_RootMotionLayerMask = nullptr;
    const AvatarConstant* m_Avatar = nullptr;
    const ControllerConstant* m_Controller = nullptr;
    const AnimationSet* m_AnimationSet = nullptr;
};

// Creation and destruction. A Create returns null, having given back what it took, when the
// allocator fails; a Destroy ignores null and frees only what its Create allocated.

// Links the given records. A human gets the two index arrays between its skeleton and the avatar
// skeleton; a root motion bone of a non-humanoid the index array of the root motion chain.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* skeleton, skeleton::SkeletonPose* skeletonPose, skeleton::SkeletonPose* defaultPose,
    human::Human* human, skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex, const math::xform& rootMotionBoneX,
    memory::Allocator& allocator);
// The index arrays and the record, not the skeletons, poses or human.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
void ClearAvatarConstant(AvatarConstant* constant);

// Links the layers, state machines, parameter layout and defaults.
ControllerConstant* CreateControllerConstant(uint32_t layerCount, LayerConstant* const* layers, uint32_t stateMachineCount,
    statemachine::StateMachineConstant* const* stateMachines, ValueArrayConstant* values, ValueArray* defaultValues, memory::Allocator& allocator);
void DestroyControllerConstant(ControllerConstant* controller, memory::Allocator& allocator);
// A layer of the state machine and motion set with an empty body mask, no skeleton mask (every
// transform), override blending and an IK pass; the caller sets the name ID and default weight.
LayerConstant* CreateLayerConstant(uint32_t stateMachineIndex, uint32_t motionSetIndex, memory::Allocator& allocator);
void DestroyLayerConstant(LayerConstant* layer, memory::Allocator& allocator);

// Empty slots for every leaf a layer's state machine can play, for the binding layer to fill.
AnimationSet* CreateAnimationSet(const ControllerConstant* controller, memory::Allocator& allocator);
// The slots, the masks, the value constant and the record; the clips' bindings are the binding layer's.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);

// The checks a loader runs on a constant from data before it is evaluated. A bad constant gets
// one error naming the owner and the cause, and false.
// The skeletons, poses and human valid, every index array as long as the skeleton it maps from
// and pointing into the one it maps to, the root motion bone inside the avatar skeleton and its
// chain a valid chain of nodes.
bool ValidateAvatarConstant(const AvatarConstant& constant, const char* ownerName);
// Every layer's state machine and motion set among the controller's, the state machines and the
// parameter layout valid, and default values laid out as the parameters are.
bool ValidateControllerConstant(const ControllerConstant& controller, const char* ownerName);
}
}
