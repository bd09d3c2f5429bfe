// The state machine and layer steps of a character's frame, and the blends and layers they are
// made of.
#include "Runtime/kinetra/animation/avatarevaluation.h"

#include <cmath>
#include <cstring>

#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/clipmuscle.h"
#include "Runtime/kinetra/animation/curvedata.h"
#include "Runtime/kinetra/animation/motionoutput.h"
#include "Runtime/kinetra/animation/posevalues.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/human/human.h"
#include "Runtime/kinetra/human/humanpose.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace kinetra
{
namespace animation
{
namespace
{
using math::float1;
using math::float4;
using math::xform;

// A single state of this weight is copied rather than blended.
bool IsSingleFullWeight(int32_t count, const float* weights)
{
    // The count is tested first, so the weight array is not read for an empty layer. The tolerance
    // absorbs rounding: 0.9999995 still counts as full weight, 0.9999 is blended.
    return count == 1 && std::fabs(weights[0] - 1.0f) < 1e-6f;
}

// The last IK goal a target can name: 0 the motion, 1 the root, 2 to 5 the goals.
const int32_t kLastTargetIndex = 5;

// Speed of a rotation's three angles, 2·atan of each lane of its tangents.
float RotationSpeed(const float4& q, float deltaTime)
{
    // Divides by the time step without a test, so callers must rule out a zero step first, as
    // EvaluateOneLayer does.
    return (float)math::length3(math::quatAngles(q)) / deltaTime;
}

// Raises the workspace's foot speeds to those of one state: each foot goal carried by the
// state's frame motion, seen from where the foot was at the previous time.
void RaiseFootSpeeds(const MotionOutput& motion, const human::HumanPose& pose, float deltaTime, AvatarWorkspace& workspace)
{
    // The speed members are references into the workspace, so the loop below updates the workspace
    // directly and needs no copy back.
    struct Foot
    {
        const xform& previous;
        const xform& goal;
        float& speedT;
        float& speedQ;
    };
    const Foot feet[2] = {
        { motion.m_PrevLeftFootX, pose.m_GoalArray[human::kLeftFootGoal].m_X, workspace.m_LeftFootSpeedT, workspace.m_LeftFootSpeedQ },
        { motion.m_PrevRightFootX, pose.m_GoalArray[human::kRightFootGoal].m_X, workspace.m_RightFootSpeedT, workspace.m_RightFootSpeedQ },
    };
    for (const Foot& foot : feet)
    {
        // The foot's movement in the frame of its previous transform. A foot that the frame motion
        // leaves exactly where it was gives the identity here and so a speed of 0; one moved by
        // 0.1 over a step of 0.02 gives 5.
        const xform step = math::invMul(foot.previous, math::mul(motion.m_DX, foot.goal));
        const float speedT = (float)math::length3(step.t) / deltaTime;
        const float speedQ = RotationSpeed(step.q, deltaTime);
        // Only a larger speed is stored, so after several states and layers the workspace holds
        // the fastest, whatever the blend weights were. EvaluateAvatarLayers must zero the speeds
        // each frame, or an old peak would stay.
        if (speedT > foot.speedT)
            foot.speedT = speedT;
        if (speedQ > foot.speedQ)
            foot.speedQ = speedQ;
    }
}

// An additive layer's pose relative to the clip's first frame: the goals in the root's frame,
// the root carried by the motion, every value less its start value.
void MakeAdditivePose(const ClipMuscleConstant& clip, const MotionOutput& motion, human::HumanPose& pose, human::HumanPose& startPose)
{
    // The goals must be converted before the root is changed on the next step, because they are
    // taken relative to the root that the clip gave.
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = math::invMul(pose.m_RootX, goal.m_X);
    pose.m_RootX = math::mul(motion.m_MotionX, pose.m_RootX);
    // The start pose is only scratch space for this subtraction and is overwritten by the next
    // additive state.
    GetHumanPose(clip, clip.m_ValueArrayDelta.Get(), startPose);
    human::HumanPoseSub(pose, pose, startPose);
}

// The integer of the remap table at the truncated value times the stride in bytes; false when
// that lies outside the table (or the value is not a number).
bool RemapInteger(float value, const ClipBindings& bindings, int32_t stride, int32_t& integer)
{
    // The comparison is written negated because every comparison with NaN is false, so NaN is
    // rejected along with values too large. The bound also keeps the product below within 64 bits:
    // under 2^31 times a 32-bit stride stays under 2^62.
    if (stride <= 0 || bindings.m_IntegerRemap == nullptr || !(std::fabs(value) < 2147483648.0f))
        return false;
    // Truncation goes towards zero: 2.9 with a stride of 4 gives byte offset 8, and -0.5 gives 0,
    // which is still accepted.
    const int64_t offset = (int64_t)std::trunc(value) * stride;
    // The whole integer must fit in the table, not just its first byte. With 3 entries, or 12
    // bytes, offset 8 passes since 8 + 4 = 12, while offset 9 fails.
    if (offset < 0 || offset + (int64_t)sizeof(int32_t) > (int64_t)bindings.m_IntegerRemapCount * (int64_t)sizeof(int32_t))
        return false;
    // The stride need not be a multiple of four, so the offset may be unaligned for an int32_t;
    // memcpy copes with that where a plain dereference would not.
    memcpy(&integer, reinterpret_cast<const char*>(bindings.m_IntegerRemap) + offset, sizeof(int32_t));
    return true;
}

// One typed array of ValuesFromClip: each value from its curves, or its default with a clear
// read flag; what is read is also marked in the written flags when they are given.
template<class T, class FromCurves>
void ReadTypedClipValues(uint32_t count, const int16_t* indices, const OffsetPtr<T>& defaults, const OffsetPtr<T>& values, const OffsetPtr<bool>& read,
    bool* written, FromCurves fromCurves)
{
    const T* fallback = defaults.Get();
    T* out = values.Get();
    bool* readFlags = read.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        // A clip without an index table for this type is treated as if every entry were -1, so all
        // its values take their defaults.
        const int16_t b = indices != nullptr ? indices[i] : (int16_t)-1;
        T value;
        // The test for -1 comes first so that the reader is not called with a negative curve
        // index. The value stays uninitialised unless the reader returns true, which is why the
        // result is chosen by this flag.
        const bool isRead = b != -1 && fromCurves(b, value);
        readFlags[i] = isRead;
        out[i] = isRead ? value : fallback[i];
        // The read flag is replaced for each clip but the written flag is only ever raised, so it
        // gathers the union over all clips of a layer. It has to be cleared before the layer's
        // first clip.
        if (written != nullptr)
            written[i] = written[i] || isRead;
    }
}

// ValuesFromClip, also marking what it reads in the write mask when one is given: the layer's
// values written are those any of its clips read.
void ReadClipValues(const ValueArray& defaults, const ClipOutput& clipOutput, const ClipBindings& bindings, int32_t integerRemapStride, ValueArray& values,
    ValueArrayMask& readMask, ValueArrayMask* writeMask)
{
    const float* c = clipOutput.m_Values;
    // Picks the written flags of one type through a pointer to member, or null when no write mask
    // is given, which turns the marking off in ReadTypedClipValues.
    const auto writtenFlags = [writeMask](OffsetPtr<bool> ValueArrayMask::*flags) { return writeMask != nullptr ? (writeMask->*flags).Get() : nullptr; };
    ReadTypedClipValues(values.m_PositionCount, bindings.m_PositionIndex, defaults.m_PositionValues, values.m_PositionValues, readMask.m_PositionValues,
        writtenFlags(&ValueArrayMask::m_PositionValues), [c](int16_t b, float4& value) {
            // The index names the first of three consecutive curves, x, y and z; the w lane has no
            // curve and is set to 0.
            value = float4(c[b], c[b + 1], c[b + 2], 0.0f);
            return true;
        });
    // As stored: blends normalise, a single state keeps the curves' values.
    ReadTypedClipValues(values.m_QuaternionCount, bindings.m_QuaternionIndex, defaults.m_QuaternionValues, values.m_QuaternionValues,
        readMask.m_QuaternionValues, writtenFlags(&ValueArrayMask::m_QuaternionValues), [c](int16_t b, float4& value) {
            value = float4(c[b], c[b + 1], c[b + 2], c[b + 3]);
            return true;
        });
    ReadTypedClipValues(values.m_ScaleCount, bindings.m_ScaleIndex, defaults.m_ScaleValues, values.m_ScaleValues, readMask.m_ScaleValues,
        writtenFlags(&ValueArrayMask::m_ScaleValues), [c](int16_t b, float4& value) {
            // Scales also have three curves, but their w lane is 1 so that it can be divided by;
            // DeltasFromClip uses the same value.
            value = float4(c[b], c[b + 1], c[b + 2], 1.0f);
            return true;
        });
    ReadTypedClipValues(values.m_FloatCount, bindings.m_FloatIndex, defaults.m_FloatValues, values.m_FloatValues, readMask.m_FloatValues,
        writtenFlags(&ValueArrayMask::m_FloatValues), [c](int16_t b, float& value) {
            value = c[b];
            return true;
        });
    // This is the one reader that can fail: when the curve's value maps outside the remap table,
    // the entry counts as not read and keeps its default.
    ReadTypedClipValues(values.m_IntCount, bindings.m_IntIndex, defaults.m_IntValues, values.m_IntValues, readMask.m_IntValues,
        writtenFlags(&ValueArrayMask::m_IntValues),
        [c, &bindings, integerRemapStride](int16_t b, int32_t& value) { return RemapInteger(c[b], bindings, integerRemapStride, value); });
}

// The start or stop part of the deltas of the lanes curves from b, the other lanes w.
float4 DeltaVector(const ValueDelta* deltas, int16_t b, int lanes, float w, float ValueDelta::*part)
{
    // For a scale, with three lanes and w of 1, this yields (x, y, z, 1); with four lanes the
    // given w is overwritten by the fourth curve.
    float v[4] = { 0.0f, 0.0f, 0.0f, w };
    for (int lane = 0; lane < lanes; ++lane)
        v[lane] = deltas[b + lane].*part;
    return float4(v[0], v[1], v[2], v[3]);
}

// The feet pivot and the predicted avatar transform of a humanoid.
void EvaluateFeetPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory, AvatarWorkspace& workspace)
{
    MotionOutput& motion = *output.m_MotionOutput;
    // On the first evaluation there is no pivot stored by an earlier call to compare with, so the
    // motion is left unshifted.
    if (!memory.m_FirstEval)
    {
        // The frame's motion is shifted so that the pivot between the feet stays where it was.
        const float4 pivot = math::lerp(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, float1(memory.m_PivotWeight));
        float4 shift = memory.m_Pivot - pivot;
        // The correction leaves the y lane alone, so holding the pivot in place does not change
        // the body's height.
        shift.y = 0.0f;
        // The active amount fades the correction: 0 leaves the motion untouched, 1 applies the
        // shift in full.
        shift = shift * float1(input.m_FeetPivotActive) * motion.m_DX.s;
        motion.m_DX.t += math::quatMulVec(motion.m_DX.q, shift);
    }
    const float left = workspace.m_LeftFootSpeedT, right = workspace.m_RightFootSpeedT;
    // The slower foot draws the pivot, as a weight of 0 means the left foot and 1 the right. With
    // both at rest it is 0.25 / 0.5 = 0.5; with left 0 and right 1 it is 0.25 / 1.5, about 0.17,
    // close to the left. The constants keep the divisor above zero when neither foot moves.
    const float weight = (2.0f * left + 0.5f) * 0.5f / (left + 0.5f + right);
    memory.m_PivotWeight = weight < 0.0f ? 0.0f : weight > 1.0f ? 1.0f : weight;
    const human::HumanPose& pose = *output.m_HumanPoseOutput;
    // Stored for the next call, which compares it with the pivot of that frame's previous foot
    // positions. It must be made with the new weight, as both are kept together in the memory.
    memory.m_Pivot = math::lerp(pose.m_GoalArray[human::kLeftFootGoal].m_X.t, pose.m_GoalArray[human::kRightFootGoal].m_X.t, float1(memory.m_PivotWeight));
    const float1 scale(avatar.m_Human->m_Scale);
    // The human's scale applies to the translation only, as rotation and scale do not depend on
    // body size. The result goes to the workspace; the transform in the memory is read but not
    // advanced here.
    workspace.m_AvatarX = math::mul(memory.m_AvatarX, xform(motion.m_DX.t * scale, motion.m_DX.q, motion.m_DX.s));
}
}

// Runs each state machine of the controller once, before EvaluateAvatarLayers, which reads the
// blend nodes left in the machine outputs. Several layers may share one machine: the layer with
// motion set 0 owns it, and the others are synchronised to it.
void EvaluateAvatarSM(const AvatarConstant*, const AvatarInput* input, AvatarOutput*, AvatarMemory* memory, AvatarWorkspace* workspace,
    const ControllerConstant* controller)
{
    if (controller == nullptr)
        return;
    // Cleared once and then combined over all machines, so one machine that asks for IK on the
    // feet is enough.
    workspace->m_IKOnFeet = false;
    ControllerMemory& controllerMemory = *memory->m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace->m_ControllerWorkspace;
    // One array serves all machines in turn, so it is filled just before each evaluation and holds
    // the weights of the current machine only for that call.
    float* timingWeights = controllerWorkspace.m_MotionSetTimingWeightArray;
    for (uint32_t s = 0; s < controller->m_StateMachineCount; ++s)
    {
        // A machine that no owning layer plays has no request of its own: it must neither act on
        // another layer's request nor write its transitions' start times into it.
        statemachine::GotoStateInfo noRequest;
        statemachine::GotoStateInfo* request = &noRequest;
        // Finds all layers that play this machine. Their motion sets index the timing weights: the
        // owner counts 1, and a synchronised layer of weight 0.4 counts 0.4 if it affects timing
        // and 0 if not.
        for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
        {
            const LayerConstant& layer = *controller->m_LayerArray[l];
            if (layer.m_StateMachineIndex != s)
                continue;
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
            if (motionSet == 0)
            {
                // Requests are indexed by layer, not by machine, so the pointer can only be set
                // once the owning layer is known. Without any requests the machine keeps its local
                // empty one.
                if (input->m_GotoStateInfos != nullptr)
                    request = &input->m_GotoStateInfos[l];
                timingWeights[0] = 1.0f;
            }
            else
                timingWeights[motionSet] = layer.m_SyncedLayerAffectsTiming ? controllerMemory.m_LayerWeights[l] : 0.0f;
        }
        statemachine::StateMachineWorkspace* machineWorkspace = controllerWorkspace.m_StateMachineWorkspace[s];
        // The machine works with the controller's shared parameters: their layout is set here and
        // their current values, the same memory for every machine, are passed in the input below.
        machineWorkspace->m_ValuesConstant = controller->m_Values.Get();
        statemachine::StateMachineInput machineInput;
        machineInput.m_DeltaTime = input->m_DeltaTime;
        machineInput.m_Values = controllerMemory.m_Values.Get();
        machineInput.m_MotionSetTimingWeightArray = timingWeights;
        machineInput.m_GotoStateInfo = request;
        statemachine::StateMachineOutput* machineOutput = controllerWorkspace.m_StateMachineOutput[s];
        statemachine::EvaluateStateMachine(controller->m_StateMachineArray[s].Get(), &machineInput, machineOutput,
            controllerMemory.m_StateMachineMemory[s].Get(), machineWorkspace);
        // Both nodes of the transition count, whatever the blend factor is. Both pointers are
        // followed here, so the evaluation must leave them valid.
        workspace->m_IKOnFeet = workspace->m_IKOnFeet || machineOutput->m_Left->m_IKOnFeet || machineOutput->m_Right->m_IKOnFeet;
    }
}

// Evaluates the layers in order and merges each into the output before the next starts, since all
// share one result buffer and one write mask. The state machines must have been evaluated for this
// frame.
void EvaluateAvatarLayers(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
    AvatarWorkspace* workspace, AnimationSetMemory* setMemory)
{
    const AvatarConstant& avatar = *binding->m_Avatar;
    const ControllerConstant* controller = binding->m_Controller;
    const AnimationSet* set = binding->m_AnimationSet;
    ControllerWorkspace* controllerWorkspace = workspace->m_ControllerWorkspace;
    ControllerMemory* controllerMemory = memory->m_ControllerMemory.Get();
    const bool humanoid = avatar.IsHumanoid();
    const bool withMotion = humanoid || avatar.HasGenericRootMotion();

    if (controllerWorkspace != nullptr)
    {
        // Every value starts out as needing its default. Merging the layers narrows this mask, and
        // whatever is still set at the end is filled from the defaults.
        SetValueMask(controllerWorkspace->m_DefaultValuesMask, true);
        // EvaluateBlendNode appends one entry per clip played, over all layers, so the count
        // restarts here once per frame and not per layer.
        controllerWorkspace->m_ClipInfoCount = 0;
    }
    // Done before any layer runs, so that an avatar without a usable controller ends the frame
    // with cleared motion and not with that of the last frame.
    if (withMotion)
        MotionOutputClear(output->m_MotionOutput);
    if (humanoid)
    {
        // RaiseFootSpeeds only ever raises these, so each frame has to begin at zero.
        workspace->m_LeftFootSpeedT = workspace->m_LeftFootSpeedQ = 0.0f;
        workspace->m_RightFootSpeedT = workspace->m_RightFootSpeedQ = 0.0f;
    }

    if (controller != nullptr && controllerWorkspace != nullptr && controllerMemory != nullptr && controllerMemory->m_StateMachineCount > 0)
    {
        BlendingState<false>& layerResult = controllerWorkspace->m_LayerBlendingState;
        for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
        {
            const LayerConstant& layer = *controller->m_LayerArray[l];
            if (layer.m_StateMachineIndex == kNoStateMachine)
                continue;
            const statemachine::StateMachineMemory& machineMemory = *controllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex];
            // The base layer always plays at full weight, and its stored weight is ignored. For
            // the others the layer weight is scaled by the automatic weight of their motion set:
            // 0.5 times 0.8 gives 0.4.
            const float weight = l == 0 ? 1.0f : controllerMemory->m_LayerWeights[l] * machineMemory.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
            const bool additive = layer.m_LayerBlendingMode == kLayerBlendingModeAdditive;

            bool valuesInOutput = false;
            // Only layer 0 is given the output, as nothing has been merged there yet; a later
            // layer writing straight into it would destroy the layers below.
            const uint32_t stateCount =
                EvaluateOneLayer(binding, input, (int32_t)l, &layerResult, memory, workspace, l == 0 ? output : nullptr, setMemory, valuesInOutput);
            // Only what the layer's clips can animate counts as written.
            if (set->m_DynamicValuesMaskArray[l] != nullptr)
                AndValueMask(controllerWorkspace->m_LayerWriteMask, set->m_DynamicValuesMaskArray[l]);
            // The values already lie in the output, so merging is skipped and only the mask is
            // brought up to date: written flags 1, 0, 1 leave defaults due for 0, 1, 0. This can
            // replace the whole mask because only layer 0, the first, gets here.
            if (valuesInOutput)
            {
                CopyValueMask(controllerWorkspace->m_DefaultValuesMask, controllerWorkspace->m_LayerWriteMask);
                InvertValueMask(controllerWorkspace->m_DefaultValuesMask);
            }
            else
                ValueArrayAdd(binding->m_DynamicValuesDefault, layerResult.m_DynamicValuesBlending.Get(), controllerWorkspace->m_LayerWriteMask, weight, additive,
                    output->m_DynamicValuesOutput, controllerWorkspace->m_DefaultValuesMask);

            if (withMotion)
            {
                // With no state played, the base layer's shared result holds nothing from this
                // frame, so the output is cleared and the buffer is not read.
                if (stateCount == 0 && l == 0)
                    MotionOutputClear(output->m_MotionOutput);
                else
                {
                    // The layer mask array is optional; without it, or without a root motion bone,
                    // no layer is treated as a root motion layer.
                    const bool rootMotionLayer = avatar.HasRootMotionBone() && binding->m_RootMotionLayerMask != nullptr && binding->m_RootMotionLayerMask[l];
                    AddMotionLayer(*layerResult.m_MotionBlending, (int32_t)l, weight, additive, *output->m_MotionOutput, rootMotionLayer, humanoid, layer.m_BodyMask);
                }
            }
            if (humanoid)
            {
                if (stateCount == 0 && l == 0)
                {
                    // The base pose is cleared along with the pose, as AddHumanLayer would have
                    // set both for layer 0.
                    human::HumanPoseClear(*output->m_HumanPoseOutput);
                    human::HumanPoseClear(*output->m_HumanPoseBaseOutput);
                }
                else
                    AddHumanLayer(*avatar.m_Human, *layerResult.m_HumanPoseBlending, layer.m_BodyMask, (int32_t)l, weight, additive, *output->m_HumanPoseOutput,
                        *output->m_HumanPoseBaseOutput);
            }
        }
        // Fills the values that no layer has written. It must follow the last layer, since the
        // mask is only complete then.
        ValueArrayCopy(binding->m_DynamicValuesDefault, output->m_DynamicValuesOutput, controllerWorkspace->m_DefaultValuesMask);
        // Animated values that drive parameters.
        if (controller->m_Values.Get() != nullptr && set->m_AdditionalIndexArray != nullptr)
            ValueArrayCopy(binding->m_DynamicValuesConstant, output->m_DynamicValuesOutput, controller->m_Values.Get(), controllerMemory->m_Values.Get(),
                set->m_AdditionalIndexArray);
    }

    // Needs the merged motion and pose and the foot speeds of all states, so it comes last. It
    // also runs without a controller; the speeds are then zero and the pivot weight becomes 0.5.
    if (humanoid)
        EvaluateFeetPivot(avatar, *input, *output, *memory, *workspace);
}

// Gathers the states of both transition nodes into one packed array, with the current node's
// first, and then blends values, motion and pose over it with the same factors. It returns the
// number of states, 0 when the layer played nothing; valuesInOutput tells the caller that the
// values need no merging.
uint32_t EvaluateOneLayer(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex, BlendingState<false>* result,
    AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output, AnimationSetMemory* setMemory, bool& valuesInOutput)
{
    const AvatarConstant& avatar = *binding->m_Avatar;
    const LayerConstant& layer = *binding->m_Controller->m_LayerArray[layerIndex];
    ControllerMemory& controllerMemory = *memory->m_ControllerMemory;
    ControllerWorkspace& controllerWorkspace = *workspace->m_ControllerWorkspace;
    BlendingState<true>& states = *controllerWorkspace.m_BlendingState;
    const statemachine::StateMachineMemory& machineMemory = *controllerMemory.m_StateMachineMemory[layer.m_StateMachineIndex];
    const statemachine::StateMachineOutput& machineOutput = *controllerWorkspace.m_StateMachineOutput[layer.m_StateMachineIndex];
    BlendingState<false>& snapshot = controllerMemory.m_InteruptedTransitionsBlendingStateArray[layerIndex];
    const bool humanoid = avatar.IsHumanoid();
    const bool withMotion = humanoid || avatar.HasGenericRootMotion();
    const bool rootMotionBone = avatar.HasRootMotionBone();
    const bool additive = layer.m_LayerBlendingMode == kLayerBlendingModeAdditive;
    const HumanPoseMask& mask = layer.m_BodyMask;
    float* factors = states.m_BlendFactor;

    uint32_t count = 0;
    // Reading the clips only raises flags, so without this reset the layer would appear to write
    // what the layer before it wrote.
    SetValueMask(controllerWorkspace.m_LayerWriteMask, false);
    if (!machineMemory.m_InInterruptedTransition)
        EvaluateBlendNode(binding, input, layerIndex, additive, true, count, &controllerMemory, workspace, output, setMemory, factors);
    else if (states.m_Size > 0)
    {
        // The interrupted transition's last result stands in for the current state. It goes
        // where a first state goes, into the output's values for layer 0, which is where the
        // blend reads state 0 from.
        factors[0] = 1.0f - machineOutput.m_BlendFactor;
        ValueArray* firstValues = output != nullptr ? output->m_DynamicValuesOutput : states.m_DynamicValuesBlending[0];
        ValueArrayCopy(snapshot.m_DynamicValuesBlending.Get(), firstValues, snapshot.m_DynamicValuesBlendingMask.Get());
        // The values held by the snapshot count as written even if no clip of the next state reads
        // them; without this they would drop to their defaults at once when the transition is
        // interrupted.
        CopyValueMask(controllerWorkspace.m_LayerWriteMask, snapshot.m_DynamicValuesBlendingMask.Get());
        if (withMotion)
            MotionOutputCopy(states.m_MotionBlending[0], snapshot.m_MotionBlending.Get(), rootMotionBone, humanoid, mask);
        if (humanoid)
            human::HumanPoseCopy(*states.m_HumanPoseBlending[0], *snapshot.m_HumanPoseBlending);
        // The next node's states start at index 1. That also keeps them out of layer 0's output,
        // which takes only state 0.
        count = 1;
    }
    // The count goes on from the first node, so no state is overwritten. With a blend factor of
    // 0.25 the first node's states share 0.75 and these share 0.25.
    EvaluateBlendNode(binding, input, layerIndex, additive, false, count, &controllerMemory, workspace, output, setMemory, factors);

    // During a transition the blended result is saved every frame, so that it is at hand if the
    // transition gets interrupted. An older snapshot has already been copied to state 0 above, so
    // overwriting it now is harmless to this frame's blend.
    const bool inTransition = machineMemory.m_InTransition;
    valuesInOutput = BlendDynamicStates(*binding->m_DynamicValuesDefault, *controllerWorkspace.m_LayerWriteMask, states.m_DynamicValuesBlending, factors,
        (int32_t)count, *result->m_DynamicValuesBlending, inTransition ? snapshot.m_DynamicValuesBlending.Get() : nullptr,
        inTransition ? snapshot.m_DynamicValuesBlendingMask.Get() : nullptr, output, additive);
    if (withMotion)
        BlendMotionStates(states.m_MotionBlending, factors, (int32_t)count, result->m_MotionBlending.Get(),
            inTransition ? snapshot.m_MotionBlending.Get() : nullptr, rootMotionBone, humanoid, mask);
    if (humanoid)
    {
        BlendHumanStates(states.m_HumanPoseBlending, factors, (int32_t)count, result->m_HumanPoseBlending.Get(),
            inTransition ? snapshot.m_HumanPoseBlending.Get() : nullptr);
        // The speeds are divided by the time step. A frame without elapsed time leaves them at the
        // zero set for the frame.
        if (input->m_DeltaTime != 0.0f)
            for (uint32_t k = 0; k < count; ++k)
                RaiseFootSpeeds(*states.m_MotionBlending[k], *states.m_HumanPoseBlending[k], input->m_DeltaTime, *workspace);
    }
    return count;
}

// Evaluates the clips of one node of the transition and appends one state per clip, from
// stateCount onwards. For each state it fills the values, the motion and pose where the avatar has
// them, the blend factor and a clip info entry.
void EvaluateBlendNode(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex, bool additive, bool firstNode,
    uint32_t& stateCount, ControllerMemory*, AvatarWorkspace* workspace, AvatarOutput* output, AnimationSetMemory* setMemory, float* blendFactors)
{
    const LayerConstant& layer = *binding->m_Controller->m_LayerArray[layerIndex];
    if (layer.m_StateMachineIndex == kNoStateMachine)
        return;
    ControllerWorkspace& controllerWorkspace = *workspace->m_ControllerWorkspace;
    const statemachine::StateMachineOutput& machineOutput = *controllerWorkspace.m_StateMachineOutput[layer.m_StateMachineIndex];
    const statemachine::StateBlendNode& node = firstNode ? *machineOutput.m_Left : *machineOutput.m_Right;
    // A node holds one clip list per motion set, so synchronised layers share the node's times but
    // play their own clips.
    const statemachine::MotionSetBlendList& list = node.m_Lists[layer.m_StateMachineMotionSetIndex];
    if (list.m_Count == 0)
        return;

    const AvatarConstant& avatar = *binding->m_Avatar;
    const AnimationSet& set = *binding->m_AnimationSet;
    const bool humanoid = avatar.IsHumanoid();
    const bool rootMotion = avatar.HasGenericRootMotion();
    BlendingState<true>& states = *controllerWorkspace.m_BlendingState;
    ClipOutput& clipOutput = *setMemory->m_ClipOutput;
    const AnimationSetClip* slots = set.m_ClipConstant[layerIndex];
    const uint32_t slotCount = set.m_ClipPerLayer[layerIndex];

    // A synchronised layer whose other node has no motion of the owning layer plays this node whole.
    const statemachine::StateBlendNode& otherNode = firstNode ? *machineOutput.m_Right : *machineOutput.m_Left;
    // The two nodes' shares add up to 1: a blend factor of 0.25 gives the current node 0.75 and
    // the next 0.25.
    float nodeWeight = firstNode ? 1.0f - machineOutput.m_BlendFactor : machineOutput.m_BlendFactor;
    if (layerIndex > 0 && otherNode.m_Lists[0].m_Count == 0)
        nodeWeight = 1.0f;

    // The state arrays have a fixed size; clips beyond it are not evaluated.
    for (uint32_t i = 0; i < list.m_Count && stateCount < states.m_Size; ++i)
    {
        // Leaf numbers come from the state machine, slots from the binding layer.
        const uint32_t leaf = list.m_LeafIndices[i];
        // A leaf without a clip is passed over without using up a state, so the states stay
        // packed. Its weight is not handed to the other clips here.
        if (leaf >= slotCount || slots[leaf].m_Clip == nullptr || setMemory->m_ClipMemory[layerIndex][leaf] == nullptr)
            continue;
        const AnimationSetClip& slot = slots[leaf];
        const ClipMuscleConstant& clip = *slot.m_Clip;
        ClipMemory& clipMemory = *setMemory->m_ClipMemory[layerIndex][leaf];
        const uint32_t n = stateCount;

        ClipMuscleInput muscleInput;
        muscleInput.m_Time = node.m_CurrentTime;
        muscleInput.m_PreviousTime = node.m_PreviousTime;
        muscleInput.m_Reverse = list.m_Reverse[i];
        muscleInput.m_Mirror = list.m_Mirror[i];
        muscleInput.m_CycleOffset = list.m_CycleOffsets[i];
        // Only the motion is evaluated at this point. For a humanoid, EvaluateClipMuscle later
        // goes on with the same motion output, using the curve values that EvaluateClip has
        // sampled in between.
        if (humanoid)
            EvaluateClipMusclePrevTime(clip, muscleInput, *states.m_MotionBlending[n], clipMemory);
        else if (rootMotion)
            EvaluateClipRootMotionDeltaX(clip, muscleInput, *states.m_MotionBlending[n], clipMemory);

        // Layer 0's first state is written straight into the output.
        ValueArray& values = output != nullptr && n == 0 ? *output->m_DynamicValuesOutput : *states.m_DynamicValuesBlending[n];
        // The clip's own offset and the list's are summed, for instance 0.25 and 0.5 to 0.75. The
        // muscle input above carries only the list's part, as those functions are also given the
        // clip.
        const float cycleOffset = clip.m_CycleOffset + list.m_CycleOffsets[i];
        float normalizedTime, cycles;
        ClipInput clipInput;
        clipInput.m_Time =
            ComputeClipTime(node.m_CurrentTime, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime, list.m_Reverse[i], normalizedTime, cycles);
        // The output buffer is shared by all clips of the set memory, so everything needed from it
        // must be taken before the next clip is evaluated.
        EvaluateClip(*clip.m_Clip, clipInput, clipMemory, clipOutput);
        ReadClipValues(*binding->m_DynamicValuesDefault, clipOutput, slot.m_Bindings, set.m_IntegerRemapStride, values, *controllerWorkspace.m_ClipReadMask,
            controllerWorkspace.m_LayerWriteMask);
        // Loop blending needs a clip that really loops; the flag alone is not enough.
        const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
        // The start and stop values are scratch for this one clip and are used only by the two
        // steps at the end of the loop body, under the same conditions.
        if (additive || loopBlend)
            DeltasFromClip(clip, slot.m_Bindings, *controllerWorkspace.m_ClipReadMask, *controllerWorkspace.m_ClipStartValues, *controllerWorkspace.m_ClipStopValues);

        if (humanoid)
        {
            ClipMuscleInput targetInput = muscleInput;
            // Out of range targets are clamped and not refused: -1 becomes 0, the motion, and 7
            // becomes 5, the last goal.
            targetInput.m_TargetIndex = input->m_TargetIndex < 0 ? 0 : input->m_TargetIndex > kLastTargetIndex ? kLastTargetIndex : input->m_TargetIndex;
            targetInput.m_TargetTime = input->m_TargetTime;
            EvaluateClipMuscle(clip, targetInput, clipOutput.m_Values, *states.m_MotionBlending[n], *states.m_HumanPoseBlending[n], clipMemory);
            if (additive)
                MakeAdditivePose(clip, *states.m_MotionBlending[n], *states.m_HumanPoseBlending[n], *workspace->m_HumanPoseWs);
        }
        else if (rootMotion)
            ComputeRootMotion(binding, *states.m_MotionBlending[n], values, workspace);
        if (humanoid || rootMotion)
        {
            const int32_t gravityIndex = set.m_GravityWeightIndex;
            const ValueArrayMask& readMask = *controllerWorkspace.m_ClipReadMask;
            // A value the clip did not read holds only the default, so the read flag decides
            // whether it is animated. Otherwise the weight follows the clip's setting for the
            // vertical position, 1 or 0.
            const bool gravityAnimated = gravityIndex >= 0 && (uint32_t)gravityIndex < readMask.m_FloatCount && readMask.m_FloatValues[gravityIndex];
            // Must be set after the motion has been evaluated and before the additive step below,
            // which would turn the animated weight into a difference.
            states.m_MotionBlending[n]->m_GravityWeight = gravityAnimated ? values.m_FloatValues[gravityIndex] : clip.m_LoopBlendPositionY ? 1.0f : 0.0f;
        }
        // Additive values are differences to the clip's first frame.
        if (additive)
            ValueArraySub(controllerWorkspace.m_ClipStartValues, &values, controllerWorkspace.m_ClipReadMask);
        if (loopBlend)
            ValueArrayLoop(controllerWorkspace.m_ClipStartValues, controllerWorkspace.m_ClipStopValues, &values, normalizedTime, controllerWorkspace.m_ClipReadMask);

        // With a blend factor of 0.25, a clip of list weight 0.5 in the current node gets 0.75
        // times 0.5, or 0.375.
        blendFactors[n] = nodeWeight * list.m_Weights[i];
        // The entries of all layers go into one array, so it needs room for every state played in
        // the frame.
        ClipInfo& info = controllerWorkspace.m_ClipInfoArray[controllerWorkspace.m_ClipInfoCount++];
        info.m_ClipIndex = slot.m_ClipIndex;
        info.m_LayerIndex = layerIndex;
        info.m_Weight = blendFactors[n];
        // These two only satisfy the call; the loop blend uses the normalised time of the current
        // sample.
        float previousNormalizedTime, previousCycles;
        info.m_PreviousTime = ComputeClipTime(node.m_PreviousTime, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime, list.m_Reverse[i],
            previousNormalizedTime, previousCycles);
        info.m_Time = clipInput.m_Time;
        info.m_Reverse = list.m_Reverse[i];
        // Advanced only once the state is complete, so a skipped leaf leaves no half-filled state
        // in the blend.
        ++stateCount;
    }
}

// Blends the layer's values under its write mask. Returns true when they were left in the output,
// in which case the result array is not written and the caller must not merge it.
bool BlendDynamicStates(const ValueArray& defaults, const ValueArrayMask& mask, ValueArray** states, float* weights, int32_t count, ValueArray& result,
    ValueArray* snapshot, ValueArrayMask* snapshotMask, AvatarOutput* output, bool additive)
{
    bool inOutput = false;
    const ValueArray* blended = &result;
    if (IsSingleFullWeight(count, weights))
    {
        // For layer 0 the single state was written into the output when it was read, so there is
        // nothing to copy.
        if (output != nullptr)
        {
            inOutput = true;
            blended = output->m_DynamicValuesOutput;
        }
        else
            ValueArrayCopy(states[0], &result, &mask);
    }
    else if (count >= 1)
    {
        // Layer 0's first state lies in the output.
        ValueArray* first = states[0];
        // The blend reads through the state pointers, so the first one is pointed at the output
        // for the call. It has to be put back afterwards, because the array belongs to the
        // workspace and later layers use it.
        if (output != nullptr)
            states[0] = output->m_DynamicValuesOutput;
        // The states of an additive layer are differences, so the absolute defaults are not passed
        // to their blend.
        ValueArrayBlend(additive ? nullptr : &defaults, &result, states, weights, (uint32_t)count, &mask);
        states[0] = first;
    }
    else
        ValueArrayCopy(&defaults, &result, &mask);
    if (snapshot != nullptr)
    {
        // The snapshot takes the layer's values from where they were left.
        ValueArrayCopy(blended, snapshot, &mask);
        // The values are only meaningful together with this mask, by which EvaluateOneLayer
        // restores them after an interruption.
        CopyValueMask(snapshotMask, &mask);
    }
    return inOutput;
}

void BlendHumanStates(human::HumanPose** poses, float* weights, int32_t count, human::HumanPose* result, human::HumanPose* snapshot)
{
    // Without any state the result is not touched; for layer 0 EvaluateAvatarLayers then clears
    // the outputs and does not read it.
    if (IsSingleFullWeight(count, weights))
        human::HumanPoseCopy(*result, *poses[0]);
    else if (count >= 1)
        human::HumanPoseBlend(*result, poses, weights, (uint32_t)count);
    if (snapshot != nullptr)
        human::HumanPoseCopy(*snapshot, *result);
}

void BlendMotionStates(MotionOutput** motions, float* weights, int32_t count, MotionOutput* result, MotionOutput* snapshot, bool rootMotionLayer,
    bool humanoid, const HumanPoseMask& mask)
{
    // Follows the same three cases as BlendHumanStates: copy a single full state, blend several or
    // a partial one, and leave the result alone for none.
    if (IsSingleFullWeight(count, weights))
        MotionOutputCopy(result, motions[0], rootMotionLayer, humanoid, mask);
    else if (count >= 1)
        MotionOutputBlend(result, motions, weights, (uint32_t)count, rootMotionLayer, humanoid, mask);
    // Taken from the finished result, so it has to follow the blend.
    if (snapshot != nullptr)
        MotionOutputCopy(snapshot, result, rootMotionLayer, humanoid, mask);
}

// Merges one layer into the final pose, and into a second pose that takes only the layers which
// move the root. Layers must be added in order, as the first replaces both poses and the later
// ones build on them.
void AddHumanLayer(const human::Human& human, const human::HumanPose& layerPose, const HumanPoseMask& mask, int32_t layerIndex, float weight,
    bool additive, human::HumanPose& pose, human::HumanPose& basePose)
{
    // The weight is ignored here, as the base layer is always whole.
    if (layerIndex == 0)
    {
        human::HumanPoseCopy(basePose, layerPose, mask);
        human::HumanPoseCopy(pose, layerPose, mask);
        return;
    }
    // Written negated so that a NaN weight is skipped as well as zero and negative ones.
    if (!(weight > 0.0f))
        return;
    // A hand the human lacks has no finger values to layer.
    HumanPoseMask handMask = mask;
    // Changes a local copy; the layer's own mask is constant data shared by every evaluation.
    if (!human.m_HasLeftHand)
        handMask.reset(kMaskLeftHand);
    if (!human.m_HasRightHand)
        handMask.reset(kMaskRightHand);
    // Both functions take the same arguments, so one choice serves the two calls below and keeps
    // pose and base pose in the same blending mode.
    const auto addLayer = additive ? &human::HumanPoseAddAdditiveLayer : &human::HumanPoseAddOverrideLayer;
    addLayer(pose, layerPose, weight, handMask);
    // The centre of mass follows only the layers that move the root.
    if (handMask.test(kMaskRootIndex))
        addLayer(basePose, layerPose, weight, handMask);
}

void AddMotionLayer(const MotionOutput& layerMotion, int32_t layerIndex, float weight, bool additive, MotionOutput& result, bool rootMotionLayer,
    bool humanoid, const HumanPoseMask& mask)
{
    // The first layer replaces the whole motion, without regard to weight or mask, which gives the
    // later layers a defined start.
    if (layerIndex == 0)
    {
        result = layerMotion;
        return;
    }
    if (!(weight > 0.0f))
        return;
    if (additive)
        MotionAddAdditiveLayer(&result, &layerMotion, weight, rootMotionLayer, humanoid, mask);
    else
        MotionAddOverrideLayer(&result, &layerMotion, weight, rootMotionLayer, humanoid, mask);
}

// Reads one clip's values without gathering a write mask, for callers that only need to know what
// this clip has read.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant&, const ClipOutput& clipOutput, const ClipBindings& bindings,
    int32_t integerRemapStride, ValueArray& values, ValueArrayMask& readMask)
{
    ReadClipValues(defaults, clipOutput, bindings, integerRemapStride, values, readMask, nullptr);
}

// Fills the start and stop values for just the entries flagged in the read mask; the rest keep
// what they held. The mask must come from reading the same clip with the same bindings. Integers
// are not handled, so they get no start or stop.
void DeltasFromClip(const ClipMuscleConstant& clip, const ClipBindings& bindings, const ValueArrayMask& readMask, ValueArray& startValues,
    ValueArray& stopValues)
{
    const ValueDelta* d = clip.m_ValueArrayDelta.Get();
    const auto vectors = [d](uint32_t count, const OffsetPtr<bool>& read, const int16_t* indices, int lanes, float w, const OffsetPtr<float4>& starts,
                             const OffsetPtr<float4>& stops) {
        for (uint32_t i = 0; i < count; ++i)
        {
            // This test also protects the index lookup: a set flag means that the index table
            // exists and the entry is not -1.
            if (!read[i])
                continue;
            starts[i] = DeltaVector(d, indices[i], lanes, w, &ValueDelta::m_Start);
            stops[i] = DeltaVector(d, indices[i], lanes, w, &ValueDelta::m_Stop);
        }
    };
    vectors(startValues.m_PositionCount, readMask.m_PositionValues, bindings.m_PositionIndex, 3, 0.0f, startValues.m_PositionValues, stopValues.m_PositionValues);
    vectors(startValues.m_QuaternionCount, readMask.m_QuaternionValues, bindings.m_QuaternionIndex, 4, 0.0f, startValues.m_QuaternionValues,
        stopValues.m_QuaternionValues);
    // A w lane of 1 as the clip's own scale values have: differences and loop corrections divide by it.
    vectors(startValues.m_ScaleCount, readMask.m_ScaleValues, bindings.m_ScaleIndex, 3, 1.0f, startValues.m_ScaleValues, stopValues.m_ScaleValues);
    // Floats have one curve each, so their deltas are taken directly, under the same rule that the
    // flag is tested before the index is used.
    for (uint32_t i = 0; i < startValues.m_FloatCount; ++i)
    {
        if (!readMask.m_FloatValues[i])
            continue;
        const int16_t b = bindings.m_FloatIndex[i];
        startValues.m_FloatValues[i] = d[b].m_Start;
        stopValues.m_FloatValues[i] = d[b].m_Stop;
    }
}
}
}
