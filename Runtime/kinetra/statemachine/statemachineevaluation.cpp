// One step of a state machine: the current state's time and leaves, a pending jump, the
// transitions tried in priority order, the running transition's progress and its completion.
#include "Runtime/kinetra/statemachine/statemachine.h"

#include <cmath>

#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"

namespace kinetra
{
namespace statemachine
{
namespace
{
// Whether the source state's normalized time crossed the exit time in this step, and by how much.
bool ExitTimeCrossed(float exitTime, float currentTime, float previousTime, float& overshoot)
{
    // The times keep counting across cycles, so an exit time above 1 is compared with them
    // directly and the test can succeed in one cycle only. With exit time 2.5, a step from 2.4 to
    // 2.6 crosses it with an overshoot of 0.1.
    if (exitTime > 1.0f)
    {
        // Once, in the cycle that reaches it.
        overshoot = currentTime - exitTime;
        // The lower bound is strict and the upper one inclusive, so a step that ends exactly on
        // the exit time fires and the next step, which begins there, does not fire again.
        return previousTime < exitTime && exitTime <= currentTime;
    }
    // At 1 or below the exit time is tested in each cycle, so only the fractions of the two times
    // matter.
    const float current = std::fmod(currentTime, 1.0f);
    const float previous = std::fmod(previousTime, 1.0f);
    // A state that wrapped during the step has crossed the exit time before or after the wrap.
    const bool wrapped = previous > current;
    // After a wrap the step is seen twice, once in the frame of the new cycle and once in that of
    // the old. A step from 0.9 to 1.1 has fractions 0.9 and 0.1, so low is -0.1 and high is 1.1.
    // Exit time 0.05 is met in the new cycle with overshoot 0.05; exit time 0.95 is met in the old
    // one with overshoot 0.15.
    const float low = wrapped ? previous - 1.0f : previous;
    const float high = wrapped ? current + 1.0f : current;
    if (low < exitTime && exitTime <= current)
    {
        overshoot = current - exitTime;
        return true;
    }
    // This form also catches an exit time of exactly 1, which no fraction reaches: a step that
    // ends on 1.0 has current 0 and high 1, so it fires with overshoot 0.
    if (previous < exitTime && exitTime <= high)
    {
        overshoot = high - exitTime;
        return true;
    }
    return false;
}

// A parameter condition. Each mode reads only the typed array of its parameter's own type; a
// parameter of another type, or one the values do not hold, makes the condition false.
bool ParameterConditionHolds(const ConditionConstant& condition, const ValueArrayConstant* valuesConstant, const ValueArray* values)
{
    const uint32_t index = FindValueIndex(valuesConstant, condition.m_EventID);
    if (index == 0xFFFFFFFFu)
        return false;
    // The index found here selects the parameter's description; the value itself sits at the
    // description's own m_Index in the array of its type. The two indices are not interchangeable.
    const ValueConstant& parameter = valuesConstant->m_ValueArray[index];
    const bool isBool = parameter.m_Type == kBoolType || parameter.m_Type == kTriggerType;
    const bool isInt = parameter.m_Type == kIntType;
    const bool isFloat = parameter.m_Type == kFloatType;
    switch (condition.m_ConditionMode)
    {
        case kConditionModeIf:
            return isBool && values->m_BoolValues[parameter.m_Index];
        case kConditionModeIfNot:
            return isBool && !values->m_BoolValues[parameter.m_Index];
        // Both comparisons are strict, so a value equal to the threshold satisfies neither mode.
        // Ints are converted to float because the threshold is a float.
        case kConditionModeGreater:
        case kConditionModeLess:
        {
            if (!isInt && !isFloat)
                return false;
            const float value = isInt ? (float)values->m_IntValues[parameter.m_Index] : values->m_FloatValues[parameter.m_Index];
            return condition.m_ConditionMode == kConditionModeGreater ? value > condition.m_EventThreshold : value < condition.m_EventThreshold;
        }
        // Equality and inequality accept int parameters only; a float parameter makes both modes
        // false.
        case kConditionModeEquals:
            return isInt && (float)values->m_IntValues[parameter.m_Index] == condition.m_EventThreshold;
        case kConditionModeNotEqual:
            return isInt && (float)values->m_IntValues[parameter.m_Index] != condition.m_EventThreshold;
        default:
            return false;
    }
}

// Sets the triggers that a transition's conditions test back to false.
void ConsumeTriggers(const TransitionConstant& transition, const ValueArrayConstant* valuesConstant, ValueArray* values)
{
    // Only conditions that require the trigger to be set reset it. A trigger tested with the IfNot
    // mode stays as it is, and so does a plain bool, since the type is checked before the write.
    for (uint32_t i = 0; i < transition.m_ConditionConstantCount; ++i)
    {
        const ConditionConstant& condition = *transition.m_ConditionConstantArray[i];
        if (condition.m_ConditionMode != kConditionModeIf)
            continue;
        const uint32_t index = FindValueIndex(valuesConstant, condition.m_EventID);
        if (index != 0xFFFFFFFFu && valuesConstant->m_ValueArray[index].m_Type == kTriggerType)
            values->m_BoolValues[valuesConstant->m_ValueArray[index].m_Index] = false;
    }
}

// Emptying a list resets its count alone. The old entries stay in the arrays and are overwritten
// from slot 0, so readers must stop at the count.
void ClearBlendLists(StateBlendNode* node, uint32_t motionSetCount)
{
    for (uint32_t i = 0; i < motionSetCount; ++i)
        node->m_Lists[i].m_Count = 0;
}

// Copies the parameters a blend tree reads from the machine's values into the tree's input.
void FeedBlendTreeParameters(const animation::BlendTreeConstant* tree, const ValueArrayConstant* values, const ValueArray* parameters,
    animation::BlendTreeInput* input)
{
    const ValueArrayConstant* treeParameters = tree->m_BlendEventArrayConstant.Get();
    if (treeParameters == nullptr)
        return;
    // Parameters are matched by ID because the machine and the tree number them separately: the
    // value is read at the machine's index and written at the tree's own.
    for (uint32_t k = 0; k < treeParameters->m_Count; ++k)
    {
        const ValueConstant& treeParameter = treeParameters->m_ValueArray[k];
        const uint32_t index = FindValueIndex(values, treeParameter.m_ID);
        // Only a float parameter feeds a tree; a missing one, or one of another type, feeds 0.
        float value = 0.0f;
        if (index != 0xFFFFFFFFu && values->m_ValueArray[index].m_Type == kFloatType)
            value = parameters->m_FloatValues[values->m_ValueArray[index].m_Index];
        input->m_BlendValueArray->m_FloatValues[treeParameter.m_Index] = value;
    }
}

// The result is rewritten by each transition that is tried, so it describes the chosen one only
// after a search has returned true.
struct TransitionChoice
{
    const TransitionConstant* transition = nullptr;
    uint32_t id = 0;
    TransitionOutput result;
};

// The first of transitions [0, end) that fires, with the ID base of its kind.
bool FindFiringTransition(const OffsetPtr<TransitionConstant>* transitions, TransitionWorkspace* const* workspaces, uint32_t end, uint32_t idBase,
    const TransitionInput& input, const TransitionMemory& memory, TransitionChoice& choice)
{
    // Array order is priority order, and the search stops at the first success. The end is
    // exclusive, which lets the caller leave out the running transition and those after it. The ID
    // keeps the position: any-state transition 2 gets kAnyStateTransitionIDBase + 2, which is
    // later turned back into an index by subtraction.
    for (uint32_t i = 0; i < end; ++i)
    {
        EvaluateTransition(transitions[i].Get(), &input, &choice.result, &memory, workspaces[i]);
        if (choice.result.m_DoTransition)
        {
            choice.transition = transitions[i].Get();
            choice.id = idBase + i;
            return true;
        }
    }
    return false;
}
}

// The conditions are combined with a logical and: the loop ends at the first that fails. Without
// an exit time condition the transition starts at progress 0 with no overshoot. The timing fields
// may be filled although a later condition fails, so callers must look at m_DoTransition first.
void EvaluateTransition(const TransitionConstant* transition, const TransitionInput* input, TransitionOutput* output, const TransitionMemory* memory,
    const TransitionWorkspace*)
{
    // A transition without conditions does not fire.
    output->m_DoTransition = transition->m_ConditionConstantCount > 0;
    output->m_TransitionDuration = transition->m_TransitionDuration;
    output->m_TransitionOffset = transition->m_TransitionOffset;
    output->m_NextStateStartTime = transition->m_TransitionOffset;
    output->m_TransitionStartTime = 0.0f;
    output->m_ExitTimeOvershoot = 0.0f;
    for (uint32_t i = 0; i < transition->m_ConditionConstantCount && output->m_DoTransition; ++i)
    {
        const ConditionConstant& condition = *transition->m_ConditionConstantArray[i];
        output->m_DoTransition = false;
        if (condition.m_ConditionMode != kConditionModeExitTime)
        {
            output->m_DoTransition = ParameterConditionHolds(condition, memory->m_ValuesConstant, input->m_Values);
            continue;
        }
        float overshoot = 0.0f;
        if (!ExitTimeCrossed(condition.m_ExitTime, input->m_CurrentTime, input->m_PreviousTime, overshoot))
            continue;
        output->m_DoTransition = true;
        // The transition has in effect been running since the exit time was passed, so its
        // progress starts at the overshoot measured in transition durations. Overshoot 0.05 with
        // duration 0.25 gives 0.2. A duration of 0 would divide by zero; it starts at 1 instead,
        // which is complete.
        output->m_TransitionStartTime = transition->m_TransitionDuration != 0.0f ? overshoot / transition->m_TransitionDuration : 1.0f;
        output->m_NextStateStartTime = transition->m_TransitionOffset;
        output->m_ExitTimeOvershoot = overshoot;
    }
}

// Appends the leaves of each motion set's tree to the node's lists and returns the duration
// blended over the motion sets, before the state's speed is applied. The lists must be empty on
// entry, because slots are taken from the current counts.
float DoBlendTreeEvaluation(const StateConstant* state, StateOutput* output, StateMemory* memory, StateWorkspace* workspace,
    const ValueArrayConstant* values, const StateMachineInput* input, int32_t, float weight)
{
    const uint32_t motionSetCount = state->m_MotionSetCount;
    const int32_t* treeIndices = state->m_BlendTreeConstantIndexArray.Get();
    const float* timingWeights = input->m_MotionSetTimingWeightArray;
    const bool reverse = state->m_Speed < 0.0f;
    float duration = 0.0f;
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        // A negative index means that the state has no tree in this motion set. Its list stays
        // empty, and its timing weight takes nothing from the other sets. Note that tree and
        // memory are found by tree index, but input, output and workspace by motion set.
        const int32_t treeIndex = treeIndices[i];
        if (treeIndex < 0)
            continue;
        const animation::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[treeIndex].Get();
        animation::BlendTreeInput* treeInput = workspace->m_BlendTreeInputArray[i];
        animation::BlendTreeOutput* treeOutput = workspace->m_BlendTreeOutputArray[i];
        FeedBlendTreeParameters(tree, values, input->m_Values, treeInput);
        animation::EvaluateBlendTree(tree, treeInput, memory->m_BlendTreeMemoryArray[treeIndex].Get(), treeOutput, workspace->m_BlendTreeWorkspaceArray[i]);

        // Entries come in node order, the leaf IDs too: each search continues after the last match.
        MotionSetBlendList& list = output->m_Node->m_Lists[i];
        const LeafInfoConstant& leaves = state->m_LeafInfoArray[i];
        const uint32_t* leafIDs = leaves.m_IDArray.Get();
        uint32_t searchFrom = 0;
        for (uint32_t e = 0; e < treeOutput->m_Capacity && treeOutput->m_Entries[e].m_ID != animation::kBlendTreeNoID; ++e)
        {
            const animation::BlendTreeOutputEntry& entry = treeOutput->m_Entries[e];
            // The slot is filled before the leaf is looked up, and the count grows only on a
            // match. An entry whose ID is not among the leaves is therefore overwritten by the
            // next one.
            const uint32_t slot = list.m_Count;
            list.m_Weights[slot] = entry.m_Weight * weight;
            // Reverse and mirror are combined by inequality, so a reversed entry in a state of
            // negative speed plays forward again, and two mirrorings cancel.
            list.m_Reverse[slot] = entry.m_Reverse != reverse;
            list.m_Mirror[slot] = entry.m_Mirror != state->m_Mirror;
            list.m_CycleOffsets[slot] = entry.m_CycleOffset + state->m_CycleOffset;
            for (uint32_t k = searchFrom; k < leaves.m_Count; ++k)
            {
                if (leafIDs[k] == entry.m_ID)
                {
                    // The stored index is the position in this set's leaves plus the set's offset:
                    // offset 4 and position 2 give 6.
                    list.m_LeafIndices[slot] = leaves.m_IndexOffset + k;
                    ++list.m_Count;
                    searchFrom = k + 1;
                    break;
                }
            }
        }

        // Later motion sets take precedence over earlier ones by their timing weights.
        float contribution = treeOutput->m_Duration * timingWeights[i];
        // Each later set that has a tree leaves the earlier ones only the rest of its weight. With
        // durations 2 and 4 and timing weights 1 and 0.25, the result is 2 * 0.75 + 4 * 0.25 =
        // 2.5.
        for (uint32_t k = i + 1; k < motionSetCount; ++k)
            if (treeIndices[k] >= 0)
                contribution *= 1.0f - timingWeights[k];
        duration += contribution;
    }
    return duration;
}

// Evaluates the leaves first, because the trees determine the duration by which the time step is
// divided. The time is normalized and is not wrapped here; it grows for negative speeds too, whose
// direction is carried by the reverse flags of the leaves.
void EvaluateState(const ValueArrayConstant* values, const StateConstant* state, const StateMachineInput* input, StateMachineMemory* machineMemory,
    StateOutput* output, StateMemory* memory, StateWorkspace* workspace)
{
    StateBlendNode* node = output->m_Node;
    ClearBlendLists(node, state->m_MotionSetCount);
    node->m_IKOnFeet = state->m_IKOnFeet;
    const float treeDuration = DoBlendTreeEvaluation(state, output, memory, workspace, values, input, 0, 1.0f);
    // A state of speed 0 holds its time and keeps the duration its trees have at speed 1: the
    // division would give an infinite duration, or NaN for a tree of duration 0.
    const float speed = std::fabs(state->m_Speed);
    // Written as a negation so that a NaN speed also holds the state.
    const bool holds = !(speed > 0.0f);
    const float duration = holds ? treeDuration : treeDuration / speed;
    output->m_StateDuration = duration;
    // A duration of 0 is replaced by 1 for the divisions only; the reported duration stays 0.
    const float stepDuration = duration != 0.0f ? duration : 1.0f;
    const float step = holds ? 0.0f : input->m_DeltaTime / stepDuration;

    GotoStateInfo* start = input->m_GotoStateInfo;
    // State ID 0 marks a start written by a fired transition; any other ID is a jump request,
    // which must be left for the state machine to resolve.
    if (machineMemory->m_ActiveGotoState && start->m_StateID == 0)
    {
        // A transition into this state has just started: it begins where the transition put it.
        node->m_CurrentTime = start->m_DenormalizedTimeOffset / stepDuration + start->m_NormalizedTime;
        // The offset is an absolute time and is divided by this state's own duration. An overshoot
        // of 0.1 in a source of duration 2 is 0.2, which in a destination of duration 4 adds 0.05
        // to the start time. The flag and the offset are then cleared so that the start is used
        // once.
        node->m_PreviousTime = start->m_NormalizedTime - step;
        machineMemory->m_ActiveGotoState = false;
        start->m_DenormalizedTimeOffset = 0.0f;
    }
    else
    {
        node->m_CurrentTime = memory->m_PreviousTime + step;
        node->m_PreviousTime = memory->m_PreviousTime;
    }
    // The next step continues from this time. The duration is kept as well, because a transition
    // that fires later in this step converts its overshoot with it.
    memory->m_PreviousTime = node->m_CurrentTime;
    memory->m_Duration = duration;
}

// Evaluates the current state into the left node and, during a transition, the next state into the
// right one. The order matters: transitions test the times that the current state's evaluation has
// just produced, and the next state's evaluation consumes the start that a fired transition
// writes.
void EvaluateStateMachine(const StateMachineConstant* machine, const StateMachineInput* input, StateMachineOutput* output, StateMachineMemory* memory,
    StateMachineWorkspace* workspace)
{
    const uint32_t motionSetCount = machine->m_MotionSetCount;
    float* autoWeights = memory->m_MotionSetAutoWeightArray.Get();
    output->m_BlendFactor = 0.0f;
    ClearBlendLists(output->m_Left, motionSetCount);
    ClearBlendLists(output->m_Right, motionSetCount);
    if (machine->m_StateConstantCount == 0)
    {
        for (uint32_t i = 0; i < memory->m_MotionSetCount; ++i)
            autoWeights[i] = 0.0f;
        return;
    }

    const ValueArrayConstant* values = workspace->m_ValuesConstant;
    const uint32_t current = memory->m_CurrentStateIndex;
    const StateConstant* state = machine->m_StateConstantArray[current].Get();
    StateMemory* stateMemory = memory->m_StateMemoryArray[current].Get();
    StateWorkspace* stateWorkspace = workspace->m_StateWorkspaceArray[current];
    StateOutput currentOutput;
    currentOutput.m_Node = output->m_Left;
    EvaluateState(values, state, input, memory, &currentOutput, stateMemory, stateWorkspace);

    TransitionInput transitionInput;
    transitionInput.m_Values = input->m_Values;
    transitionInput.m_StateTime = stateMemory->m_PreviousTime;
    transitionInput.m_StateDuration = currentOutput.m_StateDuration;
    transitionInput.m_CurrentTime = output->m_Left->m_CurrentTime;
    transitionInput.m_PreviousTime = output->m_Left->m_PreviousTime;

    // Both values are taken before a jump or a new transition overwrites the memory they come
    // from. A jump has no transition constant, so its pointer stays null and its completion resets
    // no triggers.
    const bool wasInTransition = memory->m_InTransition;
    const TransitionConstant* runningTransition =
        wasInTransition && memory->m_TransitionId != kGotoTransitionID ? GetTransitionConstant(machine, state, memory->m_TransitionId) : nullptr;

    // With one state playing, a motion set counts fully if that state has leaves in it and not at
    // all otherwise. The loop after the next state's evaluation adjusts this for a transition.
    for (uint32_t i = 0; i < motionSetCount; ++i)
        autoWeights[i] = output->m_Left->m_Lists[i].m_Count > 0 ? 1.0f : 0.0f;

    bool startedThisStep = false;
    GotoStateInfo* request = input->m_GotoStateInfo;
    uint32_t jumpTarget = 0xFFFFFFFFu;
    if (memory->m_ActiveGotoState)
        jumpTarget = GetStateIndex(machine, request->m_StateID);
    // A jump is handled before the transitions and does not ask whether the running one is atomic.
    // While it runs, its ID keeps the branch below from trying any transition, though another jump
    // can still replace it.
    if (jumpTarget != 0xFFFFFFFFu)
    {
        memory->m_ActiveGotoState = false;
        memory->m_InTransition = true;
        memory->m_NextStateIndex = jumpTarget;
        memory->m_TransitionId = kGotoTransitionID;
        memory->m_TransitionDuration = request->m_TransitionDuration;
        memory->m_TransitionOffset = request->m_NormalizedTime;
        memory->m_TransitionTime = request->m_TransitionTime;
        // The jump sets the destination's stored time directly and clears the flag above, so the
        // evaluation below takes its ordinary path and adds this step to it.
        memory->m_StateMemoryArray[jumpTarget]->m_PreviousTime = request->m_NormalizedTime + request->m_TransitionTime;
        memory->m_InInterruptedTransition = wasInTransition;
        startedThisStep = true;
    }
    else if (memory->m_TransitionId != kGotoTransitionID)
    {
        // What may interrupt the running transition: nothing an atomic one; for an any-state
        // transition the any-state transitions before it; for a state transition every any-state
        // transition and the state's transitions before it.
        uint32_t anyStateEnd = machine->m_AnyStateTransitionConstantCount;
        uint32_t stateEnd = state->m_TransitionConstantCount;
        // The running transition is excluded from its own interrupters by the exclusive ends. With
        // state transition 2 running, the state's transitions 0 and 1 remain; with any-state
        // transition 1 running, only any-state transition 0 does.
        if (memory->m_InTransition)
        {
            const uint32_t id = memory->m_TransitionId;
            if (IsCurrentTransitionAtomic(machine, memory))
                anyStateEnd = stateEnd = 0;
            else if (id >= kAnyStateTransitionIDBase)
            {
                anyStateEnd = id - kAnyStateTransitionIDBase;
                stateEnd = 0;
            }
            else
                stateEnd = id;
        }
        TransitionMemory transitionMemory;
        transitionMemory.m_ValuesConstant = values;
        transitionMemory.m_InTransition = memory->m_InTransition;
        TransitionChoice choice;
        // The or stops at the first success, so the state's own transitions are tried only when no
        // any-state transition has fired.
        const bool fired = FindFiringTransition(machine->m_AnyStateTransitionConstantArray.Get(), workspace->m_AnyStateTransitionWorkspaceArray, anyStateEnd,
                               kAnyStateTransitionIDBase, transitionInput, transitionMemory, choice) ||
            FindFiringTransition(state->m_TransitionConstantArray.Get(), stateWorkspace->m_TransitionWorkspaceArray, stateEnd, 0, transitionInput,
                transitionMemory, choice);
        if (fired)
        {
            // An interruption replaces the destination and the progress but not the current state,
            // so the blend goes on from the same source to the new destination.
            memory->m_InTransition = true;
            memory->m_NextStateIndex = choice.transition->m_DestinationState;
            memory->m_TransitionId = choice.id;
            memory->m_TransitionDuration = choice.result.m_TransitionDuration;
            memory->m_TransitionOffset = choice.result.m_TransitionOffset;
            memory->m_TransitionTime = choice.result.m_TransitionStartTime;
            memory->m_InInterruptedTransition = wasInTransition;
            // The destination starts where the exit time was passed.
            memory->m_ActiveGotoState = true;
            request->m_StateID = 0;
            request->m_NormalizedTime = choice.result.m_NextStateStartTime;
            // The overshoot is a fraction of the source's cycle. Multiplying by the source's
            // duration makes it an absolute time, which the destination can divide by its own
            // duration.
            request->m_DenormalizedTimeOffset = choice.result.m_ExitTimeOvershoot * stateMemory->m_Duration;
            startedThisStep = true;
        }
    }

    if (!memory->m_InTransition)
        return;
    // A transition started in this step already has its initial progress; advancing it as well
    // would count the step twice.
    if (wasInTransition && !startedThisStep)
    {
        const float sourceDuration = currentOutput.m_StateDuration != 0.0f ? currentOutput.m_StateDuration : 1.0f;
        // The transition's duration is a fraction of the source state's. With duration 0.25, a
        // source of 2 and a step of 0.1, the progress grows by 0.1 / 0.5 = 0.2. A duration of 0
        // completes at once.
        memory->m_TransitionTime += memory->m_TransitionDuration != 0.0f ? input->m_DeltaTime / (memory->m_TransitionDuration * sourceDuration) : 1.0f;
    }
    const float progress = memory->m_TransitionTime;
    // Only the output is clamped; the stored progress may pass 1 and is what the completion test
    // reads.
    output->m_BlendFactor = progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;

    const uint32_t next = memory->m_NextStateIndex;
    StateOutput nextOutput;
    nextOutput.m_Node = output->m_Right;
    EvaluateState(values, machine->m_StateConstantArray[next].Get(), input, memory, &nextOutput, memory->m_StateMemoryArray[next].Get(),
        workspace->m_StateWorkspaceArray[next]);
    // A motion set used by one of the two states fades with the blend: at factor 0.3 it gets 0.3
    // if only the next state has leaves in it and 0.7 if only the current one has. Sets used by
    // both keep 1, and sets used by neither keep 0.
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        const bool leftEmpty = output->m_Left->m_Lists[i].m_Count == 0;
        const bool rightEmpty = output->m_Right->m_Lists[i].m_Count == 0;
        if (leftEmpty && !rightEmpty)
            autoWeights[i] = output->m_BlendFactor;
        else if (!leftEmpty && rightEmpty)
            autoWeights[i] = 1.0f - output->m_BlendFactor;
    }

    if (memory->m_TransitionTime < 1.0f)
        return;
    // Completion: a transition that started in an earlier step consumes the triggers it tests.
    if (runningTransition != nullptr)
        ConsumeTriggers(*runningTransition, values, input->m_Values);
    memory->m_InTransition = false;
    memory->m_InInterruptedTransition = false;
    memory->m_TransitionTime = 0.0f;
    // The ID must be reset because a leftover jump ID would block the transitions of later steps.
    // 0 is also the ID of the state's first transition, so m_InTransition alone tells whether one
    // is running.
    memory->m_TransitionId = 0;
    memory->m_TransitionDuration = 0.0f;
    memory->m_TransitionOffset = 0.0f;
    memory->m_CurrentStateIndex = next;
    // The next state's node becomes the current one; every list of the other is emptied, so that
    // no motion set keeps stale leaves.
    MotionSetBlendList* formerLists = output->m_Left->m_Lists;
    *output->m_Left = *output->m_Right;
    // The copy has made both nodes point to the same lists. Giving the right node the left one's
    // former array keeps them apart; without it, the clearing below would empty the new current
    // state's leaves.
    output->m_Right->m_Lists = formerLists;
    ClearBlendLists(output->m_Right, motionSetCount);
    // The left node now holds the state that was blended in, so the factor returns to 0 in the
    // same step.
    output->m_BlendFactor = 0.0f;
}
}
}
