// The Animator's operations on its controller's state: parameters by ID with their result codes
// and warnings, damped floats, layer weights and names, the state, transition and clip queries,
// and the jump to a state that the next state-machine step performs.
#include "Runtime/Animation/Animator.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "Runtime/Animation/AnimatorBindingCalls.h"
#include "Runtime/Animation/AnimatorLayerRefs.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/avatar.h"
#include "Runtime/kinetra/animation/avatarmemory.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/animation/damp.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/statemachine/statemachine.h"

namespace
{
// Bools and triggers share one storage array, so this test groups the two types whose slots index
// m_BoolValues.
bool ParameterIsBoolType(uint32_t type)
{
    return type == kinetra::kBoolType || type == kinetra::kTriggerType;
}
} // namespace

// Parameters -----------------------------------------------------------------------------------

bool Animator::IsPlayingBack() const
{
    // Recording counts as playback only while the speed is below zero; at speed 0 or above a
    // recording animator still takes writes.
    return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f);
}

// Turns a parameter ID into its description. valueIndex is the position in m_ValueArray, which
// also indexes the curve table; the storage slot is a different number, the returned constant's
// m_Index. The controller constant is dereferenced unchecked, so callers test IsInitialize first.
const kinetra::ValueConstant* Animator::FindParameter(int id, uint32_t& valueIndex) const
{
    const kinetra::ValueArrayConstant* values = m_AvatarDataSet.m_ControllerConstant->m_Values.Get();
    valueIndex = kinetra::FindValueIndex(values, (uint32_t)id);
    // All bits set is the lookup's answer for an unknown ID. valueIndex keeps that value on a null
    // return and must not be used as an index.
    if (valueIndex == 0xFFFFFFFFu)
        return nullptr;
    return &values->m_ValueArray[valueIndex];
}

// A parameter is curve-driven when the table of additional indices holds something other than -1
// at its position. A missing binding, set or table, or a position past the table's count, means no
// curve.
bool Animator::IsParameterCurveDriven(uint32_t valueIndex) const
{
    const kinetra::animation::ControllerBindingConstant* binding = AnimatorBindingCalls::GetControllerBinding(m_AvatarDataSet.m_GenericBindingConstant);
    if (binding == nullptr || binding->m_AnimationSet == nullptr)
        return false;
    const kinetra::animation::AnimationSet& set = *binding->m_AnimationSet;
    return set.m_AdditionalIndexArray != nullptr && valueIndex < set.m_AdditionalCount && set.m_AdditionalIndexArray[valueIndex] != -1;
}

// Shared path of the setters. The first check that fails names the result, so reordering the
// checks changes what callers see. For example, an integer written to a curve-driven float reports
// the curve, not the type mismatch.
template<class T>
GetSetValueResult Animator::SetParameterValue(int id, T value, bool (*acceptsType)(uint32_t))
{
    if (IsPlayingBack())
        return kAnimatorInPlaybackMode;
    // Must stay ahead of FindParameter and the value memory, which are dereferenced below without
    // null checks.
    if (!IsInitialize())
        return kAnimatorNotInitialized;
    uint32_t valueIndex = 0;
    const kinetra::ValueConstant* parameter = FindParameter(id, valueIndex);
    if (parameter == nullptr)
        return kParameterDoesNotExist;
    if (IsParameterCurveDriven(valueIndex))
        return kParameterIsControlledByCurve;
    if (!acceptsType(parameter->m_Type))
        return kParameterMismatchFailure;
    kinetra::ValueArray& values = *m_AvatarDataSet.m_ControllerMemory->m_Values;
    // The slot comes from the controller's layout, which the loader checked against the arrays.
    if constexpr (std::is_same_v<T, float>)
    {
        // acceptsType must admit just the types kept in the array that T selects, because m_Index
        // is a slot in that array. A slot past the count writes nothing, and the result is still
        // kGetSetSuccess.
        if (parameter->m_Index < values.m_FloatCount)
            values.m_FloatValues[parameter->m_Index] = value;
    }
    else if constexpr (std::is_same_v<T, int32_t>)
    {
        if (parameter->m_Index < values.m_IntCount)
            values.m_IntValues[parameter->m_Index] = value;
    }
    else
    {
        if (parameter->m_Index < values.m_BoolCount)
            values.m_BoolValues[parameter->m_Index] = value;
    }
    return kGetSetSuccess;
}

// Shared path of the getters. It checks neither playback nor curves, so values stay readable in
// both cases.
template<class T>
GetSetValueResult Animator::GetParameterValue(int id, T& out, bool (*acceptsType)(uint32_t)) const
{
    // Cleared before any return, so a failed read leaves 0 or false in the caller's variable, not
    // its old content.
    out = T();
    if (!IsInitialize())
        return kAnimatorNotInitialized;
    uint32_t valueIndex = 0;
    const kinetra::ValueConstant* parameter = FindParameter(id, valueIndex);
    if (parameter == nullptr)
        return kParameterDoesNotExist;
    if (!acceptsType(parameter->m_Type))
        return kParameterMismatchFailure;
    const kinetra::ValueArray& values = *m_AvatarDataSet.m_ControllerMemory->m_Values;
    if constexpr (std::is_same_v<T, float>)
    {
        if (parameter->m_Index < values.m_FloatCount)
            out = values.m_FloatValues[parameter->m_Index];
    }
    else if constexpr (std::is_same_v<T, int32_t>)
    {
        if (parameter->m_Index < values.m_IntCount)
            out = values.m_IntValues[parameter->m_Index];
    }
    else
    {
        if (parameter->m_Index < values.m_BoolCount)
            out = values.m_BoolValues[parameter->m_Index];
    }
    return kGetSetSuccess;
}

namespace
{
bool ParameterAcceptsFloat(uint32_t type) { return type == kinetra::kFloatType; }
bool ParameterAcceptsInt(uint32_t type) { return type == kinetra::kIntType; }
bool ParameterAcceptsBool(uint32_t type) { return ParameterIsBoolType(type); }
} // namespace

GetSetValueResult Animator::SetFloat(int id, float value)
{
    return SetParameterValue<float>(id, value, &ParameterAcceptsFloat);
}

GetSetValueResult Animator::SetInteger(int id, int value)
{
    return SetParameterValue<int32_t>(id, (int32_t)value, &ParameterAcceptsInt);
}

GetSetValueResult Animator::SetBool(int id, bool value)
{
    return SetParameterValue<bool>(id, value, &ParameterAcceptsBool);
}

GetSetValueResult Animator::SetTrigger(int id)
{
    return SetParameterValue<bool>(id, true, &ParameterAcceptsBool);
}

GetSetValueResult Animator::ResetTrigger(int id)
{
    return SetParameterValue<bool>(id, false, &ParameterAcceptsBool);
}

GetSetValueResult Animator::GetFloat(int id, float& value) const
{
    return GetParameterValue<float>(id, value, &ParameterAcceptsFloat);
}

GetSetValueResult Animator::GetInteger(int id, int& value) const
{
    // The template is called for int32_t and binds it by reference, hence the local. After a
    // failed read it holds 0, which value then receives.
    int32_t stored = 0;
    const GetSetValueResult result = GetParameterValue<int32_t>(id, stored, &ParameterAcceptsInt);
    value = (int)stored;
    return result;
}

GetSetValueResult Animator::GetBool(int id, bool& value) const
{
    return GetParameterValue<bool>(id, value, &ParameterAcceptsBool);
}

// Moves the parameter part of the way to value and stores the result. The parameter itself carries
// the progress between calls, since the damper is built anew each time. From 2 towards 4 with damp
// time 1 and step 1 it lands on 3.
GetSetValueResult Animator::SetFloatDamp(int id, float value, float dampTime, float deltaTime)
{
    if (dampTime <= 0.0f)
        return SetFloat(id, value);
    kinetra::dynamics::ScalDamp damp;
    damp.m_DampTime = dampTime;
    float current = 0.0f;
    // The result can be ignored: when this read fails, current is 0 and the closing SetFloat fails
    // too, handing its code to the caller.
    GetFloat(id, current);
    damp.m_Value = current;
    damp.Evaluate(value, deltaTime);
    return SetFloat(id, damp.m_Value);
}

// Answers with the setters' codes: kGetSetSuccess here means that the parameter exists and no
// curve drives it.
GetSetValueResult Animator::ParameterControlledByCurve(int id) const
{
    if (!IsInitialize())
        return kAnimatorNotInitialized;
    uint32_t valueIndex = 0;
    if (FindParameter(id, valueIndex) == nullptr)
        return kParameterDoesNotExist;
    return IsParameterCurveDriven(valueIndex) ? kParameterIsControlledByCurve : kGetSetSuccess;
}

bool Animator::HasParameter(int id) const
{
    uint32_t valueIndex = 0;
    return IsInitialize() && FindParameter(id, valueIndex) != nullptr;
}

void Animator::ValidateParameterString(GetSetValueResult result, const char* name) const
{
    // The name is an argument, never the format.
    switch (result)
    {
    case kParameterMismatchFailure:
        WarningStringIfLoggingActive(Format("Parameter type '%s' does not match.", name).c_str());
        break;
    case kParameterDoesNotExist:
        WarningStringIfLoggingActive(Format("Parameter '%s' does not exist.", name).c_str());
        break;
    case kAnimatorNotInitialized:
        WarningStringIfLoggingActive("Animator has not been initialized.");
        break;
    case kParameterIsControlledByCurve:
        WarningStringIfLoggingActive(Format("Parameter '%s' is controlled by a curve.", name).c_str());
        break;
    // kGetSetSuccess and kAnimatorInPlaybackMode end here without a message, so a caller that
    // keeps writing during playback does not fill the log.
    default:
        break;
    }
}

void Animator::ValidateParameterID(GetSetValueResult result, int id) const
{
    if (result == kGetSetSuccess || result == kAnimatorInPlaybackMode)
        return;
    ValidateParameterString(result, Format("Hash %d", id).c_str());
}

// Layers ---------------------------------------------------------------------------------------

bool Animator::ValidateLayerIndex(int layer) const
{
    // Gate for the layer calls below. An uninitialised animator fails without a message, while a
    // bad index on an initialised one logs an error.
    if (!IsInitialize())
        return false;
    const kinetra::animation::ControllerConstant& controller = *m_AvatarDataSet.m_ControllerConstant;
    // The sign is tested before the cast. With three layers, 0 to 2 pass, -1 fails the first test
    // and 3 the second.
    if (layer < 0 || (uint32_t)layer >= controller.m_LayerCount)
    {
        ErrorString("Invalid Layer Index");
        return false;
    }
    // Only the marker for "no machine" is refused here. Whether the index lies within the
    // controller's machine array is left to callers; GotoState tests it itself.
    if (controller.m_LayerArray[(size_t)layer]->m_StateMachineIndex == kinetra::animation::kNoStateMachine)
    {
        ErrorString(Format("Invalid Layer: layer %d plays no state machine", layer).c_str());
        return false;
    }
    return true;
}

int Animator::GetLayerCount() const
{
    return IsInitialize() ? (int)m_AvatarDataSet.m_ControllerConstant->m_LayerCount : 0;
}

KorvaStr Animator::GetLayerName(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return KorvaStr();
    const RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return KorvaStr();
    return controller->StringFromID(m_AvatarDataSet.m_ControllerConstant->m_LayerArray[(size_t)layer]->m_Binding);
}

float Animator::GetLayerWeight(int layer) const
{
    // The fallback treats layer 0 as fully weighted and the others as absent: without a
    // controller, layer 0 gives 1 and layer 1 gives 0.
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    const kinetra::animation::ControllerMemory& memory = *m_AvatarDataSet.m_ControllerMemory;
    if ((uint32_t)layer >= memory.m_LayerCount)
        return layer == 0 ? 1.0f : 0.0f;
    return memory.m_LayerWeights[(size_t)layer];
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (!ValidateLayerIndex(layer))
        return;
    kinetra::animation::ControllerMemory& memory = *m_AvatarDataSet.m_ControllerMemory;
    // The weight is stored as given, without clamping: 1.5 reads back as 1.5.
    if ((uint32_t)layer < memory.m_LayerCount)
        memory.m_LayerWeights[(size_t)layer] = weight;
}

// States ---------------------------------------------------------------------------------------

bool Animator::GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info) const
{
    // Reset first, so a false return leaves a default info and not the fields of an earlier query.
    info = AnimatorStateInfo();
    if (!ValidateLayerIndex(layer))
        return false;
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, layer);
    uint32_t index = 0;
    if (refs.memory == nullptr || !SelectAnimatorStateIndex(refs, current, index))
        return false;
    const kinetra::statemachine::StateConstant& state = *refs.machine->m_StateConstantArray[index];
    const kinetra::statemachine::StateMemory& memory = *refs.memory->m_StateMemoryArray[index];
    info.m_Name = state.m_NameID;
    info.m_Path = state.m_PathID;
    info.m_NormalizedTime = memory.m_PreviousTime;
    info.m_Length = memory.m_Duration;
    info.m_Tag = state.m_TagID;
    info.m_Loop = state.m_Loop ? 1 : 0;
    return true;
}

// Succeeds only while the machine is in a transition. Unlike IsInTransition, it has no test that
// turns a synchronised layer away.
bool Animator::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const
{
    info = AnimatorTransitionInfo();
    if (!ValidateLayerIndex(layer))
        return false;
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, layer);
    if (refs.memory == nullptr || !refs.memory->m_InTransition)
        return false;
    const uint32_t currentIndex = refs.memory->m_CurrentStateIndex;
    const kinetra::statemachine::StateConstant* state =
        currentIndex < refs.machine->m_StateConstantCount ? refs.machine->m_StateConstantArray[currentIndex].Get() : nullptr;
    const kinetra::statemachine::TransitionConstant* transition =
        state != nullptr ? kinetra::statemachine::GetTransitionConstant(refs.machine, state, refs.memory->m_TransitionId) : nullptr;
    // Without a transition constant the IDs keep their defaults, yet the call succeeds and still
    // reports the time.
    if (transition != nullptr)
    {
        info.m_Name = transition->m_ID;
        info.m_UserName = transition->m_UserID;
    }
    info.m_NormalizedTime = refs.memory->m_TransitionTime;
    return true;
}

bool Animator::IsInTransition(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    return IsInTransitionInternal(layer);
}

// Takes the layer as already validated, which IsInTransition does; other callers have to check the
// index themselves.
bool Animator::IsInTransitionInternal(int layer) const
{
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, layer);
    // A synchronised layer shares its machine and so its transitions with the owning layer.
    if (refs.memory == nullptr || refs.layer->m_StateMachineMotionSetIndex != 0)
        return false;
    return refs.memory->m_InTransition;
}

// False means that the query could not be answered. True with an empty list means that no state
// plays on the requested side, such as the next state outside a transition.
bool Animator::GetAnimationClipState(int layer, bool current, dynamic_array<AnimationInfo>& infos) const
{
    infos.resize_uninitialized(0);
    if (!ValidateLayerIndex(layer))
        return false;
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, layer);
    const kinetra::animation::ControllerWorkspace* workspace = m_AvatarDataSet.m_AvatarWorkspace->m_ControllerWorkspace;
    if (refs.memory == nullptr || workspace == nullptr || refs.machineIndex >= workspace->m_StateMachineCount)
        return false;
    // The output belongs to the machine, and the motion set picks the layer's part of it. Two
    // layers on one machine share states and blend factor but get different leaves.
    const kinetra::statemachine::StateMachineOutput& output = *workspace->m_StateMachineOutput[refs.machineIndex];
    const uint32_t motionSet = refs.layer->m_StateMachineMotionSetIndex;
    if (motionSet >= output.m_MotionSetCount)
        return false;
    // The left side keeps what the right has not yet taken: at a blend of 0.25 the current state
    // weighs 0.75 and the next 0.25.
    const float blend = output.m_BlendFactor;
    const kinetra::statemachine::StateBlendNode* node = nullptr;
    float nodeWeight = 0.0f;
    if (current)
    {
        node = output.m_Left;
        nodeWeight = 1.0f - blend;
    }
    else if (refs.memory->m_InTransition)
    {
        node = output.m_Right;
        nodeWeight = blend;
    }
    if (node == nullptr)
        return true;

    const kinetra::statemachine::MotionSetBlendList& leaves = node->m_Lists[motionSet];
    const AnimationClipVector clips = GetAnimationClips();
    const uint32_t offset = GetLayerClipOffset(layer);
    // Resizing leaves the entries unset, so the loop has to fill both fields of each one, even
    // where the clip is gone.
    infos.resize_uninitialized(leaves.m_Count);
    for (uint32_t i = 0; i < leaves.m_Count; ++i)
    {
        // The leaf's slot comes from controller data: one past the clip list is a clip that is gone.
        const size_t slot = (size_t)offset + leaves.m_LeafIndices[i];
        infos[i].m_ClipInstanceID = slot < clips.size() ? clips[slot].GetInstanceID() : 0;
        infos[i].m_Weight = leaves.m_Weights[i] * nodeWeight;
    }
    return true;
}

// Clips are numbered layer by layer, then state by state, counting just the leaves of each layer's
// own motion set. The offset is the sum over the layers before this one: with 2, 1 and 2 leaves
// the layers start at 0, 2 and 3. A clip list in another order would pair leaves with the wrong
// clips.
uint32_t Animator::GetLayerClipOffset(int layer) const
{
    if (!IsInitialize())
        return 0;
    const kinetra::animation::ControllerConstant& controller = *m_AvatarDataSet.m_ControllerConstant;
    uint32_t offset = 0;
    // The count bounds the loop, so a layer past the last one, or a negative one after the cast,
    // gives the total over all layers.
    for (uint32_t l = 0; l < (uint32_t)layer && l < controller.m_LayerCount; ++l)
    {
        const kinetra::animation::LayerConstant& constant = *controller.m_LayerArray[l];
        if (constant.m_StateMachineIndex == kinetra::animation::kNoStateMachine || constant.m_StateMachineIndex >= controller.m_StateMachineCount)
            continue;
        const kinetra::statemachine::StateMachineConstant& machine = *controller.m_StateMachineArray[constant.m_StateMachineIndex];
        const uint32_t motionSet = constant.m_StateMachineMotionSetIndex;
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const kinetra::statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
            if (motionSet < state.m_MotionSetCount)
                offset += state.m_LeafInfoArray[motionSet].m_Count;
        }
    }
    return offset;
}

KorvaStr Animator::GetAnimatorStateName(int layer, bool current) const
{
    if (!ValidateLayerIndex(layer))
        return KorvaStr();
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, layer);
    uint32_t index = 0;
    const RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (refs.memory == nullptr || controller == nullptr || !SelectAnimatorStateIndex(refs, current, index))
        return KorvaStr();
    // Looked up by path ID, so the result reads like "Base.Idle" and not "Idle".
    return controller->StringFromID(refs.machine->m_StateConstantArray[index]->m_PathID);
}

// Finds the root of a state's blend tree for the layer's motion set, and its workspace. Both
// outputs are written only on a match and there is no result code, so callers should initialise
// them first and test them afterwards.
void Animator::GetRootBlendTreeConstantAndWorkspace(int layer, int stateID, const kinetra::animation::BlendTreeNodeConstant*& node,
    kinetra::animation::BlendTreeWorkspace*& workspace) const
{
    if (!ValidateLayerIndex(layer))
        return;
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, layer);
    const kinetra::animation::ControllerWorkspace* controllerWorkspace = m_AvatarDataSet.m_AvatarWorkspace->m_ControllerWorkspace;
    if (refs.memory == nullptr || controllerWorkspace == nullptr || refs.machineIndex >= controllerWorkspace->m_StateMachineCount)
        return;
    const int32_t motionSet = (int32_t)refs.layer->m_StateMachineMotionSetIndex;
    const kinetra::statemachine::StateMachineWorkspace& machineWorkspace = *controllerWorkspace->m_StateMachineWorkspace[refs.machineIndex];
    // The scan goes on after a match: if several states qualify, the last one sets the outputs.
    for (uint32_t s = 0; s < refs.machine->m_StateConstantCount; ++s)
    {
        const kinetra::statemachine::StateConstant* state = refs.machine->m_StateConstantArray[s].Get();
        if (state->m_PathID != (uint32_t)stateID && state->m_NameID != (uint32_t)stateID)
            continue;
        const kinetra::animation::BlendTreeConstant* tree = kinetra::statemachine::GetBlendTreeConstant(state, motionSet);
        if (tree == nullptr || tree->m_NodeCount == 0 || s >= machineWorkspace.m_StateWorkspaceCount)
            continue;
        const kinetra::statemachine::StateWorkspace& stateWorkspace = *machineWorkspace.m_StateWorkspaceArray[s];
        if ((uint32_t)motionSet >= stateWorkspace.m_MotionSetCount)
            continue;
        node = tree->m_NodeArray[0].Get();
        workspace = stateWorkspace.m_BlendTreeWorkspaceArray[motionSet];
    }
}

// Stops at the first layer whose machine knows the ID, so a state present in two machines resolves
// to the lower layer. On failure layer and stateIndex keep their old values, which GotoState
// relies on.
bool GetLayerAndStateIndex(const kinetra::animation::ControllerConstant* controller, uint32_t stateID, int& layer, uint32_t& stateIndex)
{
    if (controller == nullptr)
        return false;
    for (uint32_t l = 0; l < controller->m_LayerCount; ++l)
    {
        const kinetra::animation::LayerConstant& constant = *controller->m_LayerArray[l];
        // Synchronised layers play the states of the layer they follow.
        if (constant.m_StateMachineMotionSetIndex != 0 || constant.m_StateMachineIndex >= controller->m_StateMachineCount)
            continue;
        const uint32_t found = kinetra::statemachine::GetStateIndex(controller->m_StateMachineArray[constant.m_StateMachineIndex].Get(), stateID);
        if (found != 0xFFFFFFFFu)
        {
            layer = (int)l;
            stateIndex = found;
            return true;
        }
    }
    return false;
}

// Records a request and does not change the current state itself. Every early return comes before
// the first write, so a refused call leaves no partial request behind.
void Animator::GotoState(int layer, int stateID, float normalizedTime, float transitionDuration, float transitionTime)
{
    if (!IsInitialize())
        return;
    const kinetra::animation::ControllerConstant& controller = *m_AvatarDataSet.m_ControllerConstant;
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        else
        {
            uint32_t stateIndex = 0;
            // After a failed search layer is still -1, so ValidateLayerIndex below logs its own
            // error and ends the call: one unknown state gives two messages.
            if (!GetLayerAndStateIndex(&controller, (uint32_t)stateID, layer, stateIndex))
                ErrorString("Animator.GotoState: State could not be found");
        }
    }
    if (!ValidateLayerIndex(layer))
        return;
    const kinetra::animation::LayerConstant& constant = *controller.m_LayerArray[(size_t)layer];
    if (constant.m_StateMachineIndex >= controller.m_StateMachineCount)
    {
        ErrorString("Animator.GotoState: Cannot find statemachine");
        return;
    }
    // A synchronised layer follows another layer's machine, so the jump has to be requested on the
    // layer with motion set 0.
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        ErrorString("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    const AnimatorLayerRefs refs = GetAnimatorLayerRefs(m_AvatarDataSet, layer);
    if (refs.memory == nullptr || m_AvatarDataSet.m_AvatarInput->m_GotoStateInfos == nullptr)
        return;
    // Negative infinity: start the state unless it already plays.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        const uint32_t current = refs.memory->m_CurrentStateIndex;
        if (current < refs.machine->m_StateConstantCount)
        {
            // The caller's ID may be the short name or the full path, so both are compared. On a
            // match neither flag nor request is touched.
            const kinetra::statemachine::StateConstant& state = *refs.machine->m_StateConstantArray[current];
            if (state.m_NameID == (uint32_t)stateID || state.m_PathID == (uint32_t)stateID)
                return;
        }
        normalizedTime = 0.0f;
    }
    // The flag sits with the machine and the request with the layer's input, so the two have to be
    // set together.
    refs.memory->m_ActiveGotoState = true;
    kinetra::statemachine::GotoStateInfo& request = m_AvatarDataSet.m_AvatarInput->m_GotoStateInfos[(size_t)layer];
    request.m_StateID = (uint32_t)stateID;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}
