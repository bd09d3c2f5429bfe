// The first two steps of a character's frame: EvaluateAvatarSM advances every state machine of
// the controller, EvaluateAvatarLayers turns their results into the frame's animated values,
// motion and human poses (per layer the clips of the states being played, blended into one
// result, the layers combined by weight, mode and mask) and, for a humanoid, keeps the feet pivot
// and predicts the avatar transform. The helpers they are built from are declared for tests and
// for the later steps. Nothing here allocates: every array was sized when the records were made.
#pragma once

#include <cstdint>

#include "Runtime/kinetra/generic/bitset.h"

namespace kinetra
{
struct ValueArray;
struct ValueArrayMask;

namespace human
{
struct Human;
struct HumanPose;
}

namespace animation
{
struct AnimationSetMemory;
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct ClipBindings;
struct ClipMuscleConstant;
struct ClipOutput;
struct ControllerBindingConstant;
struct ControllerConstant;
struct ControllerMemory;
struct MotionOutput;
template<bool kArrayForm>
struct BlendingState;

// Nothing without a controller; else one step of every state machine, in index order, into the
// controller workspace's outputs, and whether any asks for IK on the feet.
void EvaluateAvatarSM(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory, AvatarWorkspace* workspace,
    const ControllerConstant* controller);
// The output's values, motion and human poses from the state machines' results; the animated
// values that drive parameters written back to the controller memory; for a humanoid the feet
// pivot and the workspace's predicted avatar transform.
void EvaluateAvatarLayers(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
    AvatarWorkspace* workspace, AnimationSetMemory* setMemory);

// One layer's states blended into result; the number of states. The output is given for layer 0
// only, whose first state is written straight into its values; valuesInOutput tells whether the
// layer's values were left there.
uint32_t EvaluateOneLayer(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex, BlendingState<false>* result,
    AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output, AnimationSetMemory* setMemory, bool& valuesInOutput);
// The leaves of one node (the current state, or the next one in a transition) into the next
// states of the controller workspace's array-form blending state.
void EvaluateBlendNode(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex, bool additive, bool firstNode,
    uint32_t& stateCount, ControllerMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output, AnimationSetMemory* setMemory, float* blendFactors);

// The layer's values from its states: a single full-weight state is copied (left where it is
// when it is the output's, the answer then true), several are blended, none give the defaults.
// A snapshot, when given, receives the result and the mask.
bool BlendDynamicStates(const ValueArray& defaults, const ValueArrayMask& mask, ValueArray** states, float* weights, int32_t count, ValueArray& result,
    ValueArray* snapshot, ValueArrayMask* snapshotMask, AvatarOutput* output, bool additive);
// The pose and the motion of a layer from its states, copied for a single full-weight state,
// blended for several, left for none; and copied into the snapshot's when given.
void BlendHumanStates(human::HumanPose** poses, float* weights, int32_t count, human::HumanPose* result, human::HumanPose* snapshot);
void BlendMotionStates(MotionOutput** motions, float* weights, int32_t count, MotionOutput* result, MotionOutput* snapshot, bool rootMotionLayer,
    bool humanoid, const HumanPoseMask& mask);
// One layer's result into the output: layer 0 copies, a later layer of weight above 0 adds or
// blends over the selected parts.
void AddHumanLayer(const human::Human& human, const human::HumanPose& layerPose, const HumanPoseMask& mask, int32_t layerIndex, float weight,
    bool additive, human::HumanPose& pose, human::HumanPose& basePose);
void AddMotionLayer(const MotionOutput& layerMotion, int32_t layerIndex, float weight, bool additive, MotionOutput& result, bool rootMotionLayer,
    bool humanoid, const HumanPoseMask& mask);

// The animated values a clip animates, from its evaluated curves; the others take their
// defaults and a clear read flag. An integer is picked from the slot's remap table at the
// truncated curve value times the stride, in bytes; outside the table it keeps its default.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant& clip, const ClipOutput& clipOutput, const ClipBindings& bindings,
    int32_t integerRemapStride, ValueArray& values, ValueArrayMask& readMask);
// The clip's first- and last-frame values of the float and transform values it animates.
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask& readMask, ValueArray& startValues,
    ValueArray& stopValues);
}
}
