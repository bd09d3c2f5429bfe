// State machines: states that play a blend tree per motion set, transitions between them whose
// conditions test the controller's parameters or the source state's time, the per-instance
// records, and the step that advances the current state, services a pending jump, tries the
// transitions in priority order and advances or completes the running transition. Motion set 0
// belongs to the layer that owns the machine; the others to the layers synchronised with it.
#pragma once

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

namespace kinetra
{
struct ValueArray;
struct ValueArrayConstant;

namespace memory
{
class Allocator;
}

namespace animation
{
struct BlendTreeConstant;
struct BlendTreeInput;
struct BlendTreeMemory;
struct BlendTreeOutput;
struct BlendTreeWorkspace;
}

namespace statemachine
{
enum ConditionMode : uint32_t
{
    kConditionModeIf = 1,
    kConditionModeIfNot = 2,
    kConditionModeGreater = 3,
    kConditionModeLess = 4,
    kConditionModeExitTime = 5,
    kConditionModeEquals = 6,
    kConditionModeNotEqual = 7
};

// Transition IDs as a memory keeps them: below 20000 the current state's transition of that
// index, from 20000 the any-state transition of index ID − 20000, 30000 a direct jump.
const uint32_t kAnyStateTransitionIDBase = 20000;
const uint32_t kGotoTransitionID = 30000;

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionModeIf;
    // Name ID of the parameter tested.
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    DECLARE_SERIALIZE(ConditionConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ConditionMode);
        TRANSFER(m_EventID);
        TRANSFER(m_EventThreshold);
        TRANSFER(m_ExitTime);
    }
};

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant> > m_ConditionConstantArray;
    // Index of the destination in the machine's states.
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    // The blend's length in normalized time of the source state.
    float m_TransitionDuration = 0;
    // The destination's normalized start time.
    float m_TransitionOffset = 0;
    // An atomic transition cannot be interrupted.
    bool m_Atomic = true;

    DECLARE_SERIALIZE(TransitionConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_ConditionConstantCount, m_ConditionConstantArray);
        TRANSFER(m_DestinationState);
        TRANSFER(m_ID);
        TRANSFER(m_UserID);
        TRANSFER(m_TransitionDuration);
        TRANSFER(m_TransitionOffset);
        TRANSFER(m_Atomic);
        transfer.Align();
    }
};

// The clip IDs of one blend tree's leaves in node order, and the index of the first of them in
// the machine-wide numbering of the motion set's leaves.
struct LeafInfoConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    DECLARE_SERIALIZE(LeafInfoConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_Count, m_IDArray);
        TRANSFER(m_IndexOffset);
    }
};

struct StateConstant
{
    // In priority order.
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_TransitionConstantArray;
    // Per motion set: the index of its blend tree in m_BlendTreeConstantArray (−1 for none) and
    // the leaves of that tree.
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray;
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    // The present blend trees, in motion set order.
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<animation::BlendTreeConstant> > m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    // Its sign chooses the direction of the leaves.
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    // Registers the stored field names that older data used.
    static void InitializeClass();

    DECLARE_SERIALIZE(StateConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_TransitionConstantCount, m_TransitionConstantArray);
        // One count sizes both per-motion-set arrays; stored data holds one count per array, and
        // two that differ are bad data, never a count that reaches past the shorter array.
        TRANSFER_BLOB_ONLY(m_MotionSetCount);
        uint32_t indexCount = m_MotionSetCount;
        OffsetPtrArrayTransfer<int32_t> indices(m_BlendTreeConstantIndexArray, indexCount, transfer.GetUserData());
        transfer.Transfer(indices, "m_BlendTreeConstantIndexArray");
        uint32_t leafInfoCount = m_MotionSetCount;
        OffsetPtrArrayTransfer<LeafInfoConstant> leafInfos(m_LeafInfoArray, leafInfoCount, transfer.GetUserData());
        transfer.Transfer(leafInfos, "m_LeafInfoArray");
        if (transfer.IsReading())
        {
            if (indexCount != leafInfoCount)
                FailBlobRead(transfer);
            m_MotionSetCount = indexCount < leafInfoCount ? indexCount : leafInfoCount;
        }
        TRANSFER_BLOB_ARRAY(m_BlendTreeCount, m_BlendTreeConstantArray);
        TRANSFER(m_NameID);
        TRANSFER(m_PathID);
        TRANSFER(m_TagID);
        TRANSFER(m_Speed);
        TRANSFER(m_CycleOffset);
        TRANSFER(m_IKOnFeet);
        TRANSFER(m_Loop);
        TRANSFER(m_Mirror);
        transfer.Align();
    }
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant> > m_StateConstantArray;
    // Transitions that leave from any state, in priority order.
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;

    DECLARE_SERIALIZE(StateMachineConstant)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_StateConstantCount, m_StateConstantArray);
        TRANSFER_BLOB_ARRAY(m_AnyStateTransitionConstantCount, m_AnyStateTransitionConstantArray);
        TRANSFER(m_DefaultState);
        TRANSFER(m_MotionSetCount);
    }
};

// Per-instance records.

struct StateMemory
{
    // One per present blend tree of the state, in the same order.
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<animation::BlendTreeMemory> > m_BlendTreeMemoryArray;
    // The normalized time and the duration in seconds after the last evaluation.
    float m_PreviousTime = 0;
    float m_Duration = 0;

    DECLARE_SERIALIZE(StateMemory)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_BlendTreeCount, m_BlendTreeMemoryArray);
        TRANSFER(m_PreviousTime);
        TRANSFER(m_Duration);
    }
};

struct StateMachineMemory
{
    // Per motion set, how much the machine's current leaves weigh.
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_StateMemoryCount = 0;
    OffsetPtr<OffsetPtr<StateMemory> > m_StateMemoryArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    // Progress of the running transition: 0 at its start, complete at 1.
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    // A jump request is pending, or a fired transition hands its start time to the destination.
    bool m_ActiveGotoState = false;

    DECLARE_SERIALIZE(StateMachineMemory)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_MotionSetCount, m_MotionSetAutoWeightArray);
        TRANSFER_BLOB_ARRAY(m_StateMemoryCount, m_StateMemoryArray);
        TRANSFER(m_CurrentStateIndex);
        TRANSFER(m_NextStateIndex);
        TRANSFER(m_TransitionId);
        TRANSFER(m_TransitionTime);
        TRANSFER(m_TransitionDuration);
        TRANSFER(m_TransitionOffset);
        TRANSFER(m_InInterruptedTransition);
        TRANSFER(m_InTransition);
        TRANSFER(m_ActiveGotoState);
        transfer.Align();
    }
};

struct TransitionWorkspace
{
    uint32_t m_ConditionCount = 0;
};

struct StateWorkspace
{
    // One per transition of the state.
    TransitionWorkspace** m_TransitionWorkspaceArray = nullptr;
    // One per motion set, null where the state has no blend tree.
    animation::BlendTreeInput** m_BlendTreeInputArray = nullptr;
    animation::BlendTreeOutput** m_BlendTreeOutputArray = nullptr;
    animation::BlendTreeWorkspace** m_BlendTreeWorkspaceArray = nullptr;
    uint32_t m_TransitionWorkspaceCount = 0;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineWorkspace
{
    StateWorkspace** m_StateWorkspaceArray = nullptr;
    uint32_t m_StateWorkspaceCount = 0;
    TransitionWorkspace** m_AnyStateTransitionWorkspaceArray = nullptr;
    uint32_t m_AnyStateTransitionWorkspaceCount = 0;
    // Where conditions and blend trees look parameters up; the caller sets it before each step.
    const ValueArrayConstant* m_ValuesConstant = nullptr;
};

// A layer's jump request, owned by the caller: the state's path or name ID, its normalized start
// time, the transition's duration and initial progress, and seconds added to the start time
// (consumed on use). The machine also hands a fired transition's start time to the destination
// through it, with a state ID of 0.
struct GotoStateInfo
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_DenormalizedTimeOffset = 0;
};
static_assert(sizeof(GotoStateInfo) == 20, "a layer's request is five 4-byte fields");

struct StateMachineInput
{
    float m_DeltaTime = 0;
    // The parameters; triggers are consumed in them.
    ValueArray* m_Values = nullptr;
    // Per motion set, how much its duration counts in a state's duration.
    float* m_MotionSetTimingWeightArray = nullptr;
    // The owning layer's request; never null.
    GotoStateInfo* m_GotoStateInfo = nullptr;
};

// The weighted leaves of one motion set, with a capacity fixed at creation.
struct MotionSetBlendList
{
    uint32_t m_Count = 0;
    uint32_t* m_LeafIndices = nullptr;
    float* m_Weights = nullptr;
    bool* m_Reverse = nullptr;
    bool* m_Mirror = nullptr;
    float* m_CycleOffsets = nullptr;
};

struct StateBlendNode
{
    // One list per motion set.
    MotionSetBlendList* m_Lists = nullptr;
    // The state's normalized time after and before the step.
    float m_CurrentTime = 0;
    float m_PreviousTime = 0;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    // The weight of the next state.
    float m_BlendFactor = 0;
    // The current state and, during a transition, the next one.
    StateBlendNode* m_Left = nullptr;
    StateBlendNode* m_Right = nullptr;
    uint32_t m_MotionSetCount = 0;
};

struct StateOutput
{
    float m_StateDuration = 0;
    StateBlendNode* m_Node = nullptr;
};

struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_StateTime = 0;
    float m_StateDuration = 0;
    // The source state's normalized times after and before the step.
    float m_CurrentTime = 0;
    float m_PreviousTime = 0;
};

struct TransitionMemory
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    bool m_InTransition = false;
};

struct TransitionOutput
{
    bool m_DoTransition = false;
    // The progress the transition starts with.
    float m_TransitionStartTime = 0;
    // The destination's normalized start time.
    float m_NextStateStartTime = 0;
    // How far the source's normalized time went past the exit time.
    float m_ExitTimeOvershoot = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
};

// Creation and destruction. Each Create returns null, having given back what it took, when the
// allocator fails; each Destroy ignores null and frees only what its Create allocated.

ConditionConstant* CreateConditionConstant(uint32_t mode, uint32_t eventID, float eventThreshold, float exitTime, memory::Allocator& allocator);
void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& allocator);
// Refers to the conditions (a null entry stays a null reference).
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, uint32_t conditionCount, uint32_t destinationState, float duration,
    float offset, bool atomic, uint32_t id, uint32_t userID, memory::Allocator& allocator);
void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& allocator);
// Refers to the transitions and to the blend trees (null where a motion set has none).
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed, bool ikOnFeet, bool mirror,
    float cycleOffset, animation::BlendTreeConstant* const* blendTrees, uint32_t motionSetCount, uint32_t nameID, uint32_t pathID, uint32_t tagID,
    bool loop, memory::Allocator& allocator);
void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator);
// Refers to the states and transitions; numbers the states' leaves machine-wide.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount, uint32_t defaultState,
    TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount, uint32_t motionSetCount, memory::Allocator& allocator);
void DestroyStateMachineConstant(StateMachineConstant* machine, memory::Allocator& allocator);

StateMemory* CreateStateMemory(const StateConstant* state, const StateMachineConstant* machine, memory::Allocator& allocator);
void DestroyStateMemory(StateMemory* memory, memory::Allocator& allocator);
// At the default state, every time 0.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* machine, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);

TransitionWorkspace* CreateTransitionWorkspace(const TransitionConstant* transition, memory::Allocator& allocator);
void DestroyTransitionWorkspace(TransitionWorkspace* workspace, memory::Allocator& allocator);
// Blend tree outputs of maxBlendCount entries, the largest blend count of the machine's trees.
StateWorkspace* CreateStateWorkspace(const StateConstant* state, uint32_t maxBlendCount, memory::Allocator& allocator);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* machine, uint32_t maxBlendCount, memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);

StateMachineInput* CreateStateMachineInput(const StateMachineConstant* machine, memory::Allocator& allocator);
void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& allocator);
// Two nodes, each with a blend list of maxBlendCount entries per motion set.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* machine, uint32_t maxBlendCount, memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
StateOutput* CreateStateOutput(memory::Allocator& allocator);
void DestroyStateOutput(StateOutput* output, memory::Allocator& allocator);

// Lookups.

// The first state whose path ID or name ID is id (path ID first); 0xFFFFFFFF when none.
uint32_t GetStateIndex(const StateMachineConstant* machine, uint32_t id);
// The transition a memory's transition ID names from the state; null when it names none.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant* machine, const StateConstant* state, uint32_t transitionID);
TransitionWorkspace* GetTransitionWorkspace(StateMachineWorkspace* machineWorkspace, StateWorkspace* stateWorkspace, uint32_t transitionID);
// Whether the running transition, looked up in the current state, is atomic; false when the
// memory's transition ID names none.
bool IsCurrentTransitionAtomic(const StateMachineConstant* machine, const StateMachineMemory* memory);
// The motion set's blend tree and its memory; null where the state has none.
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant* state, int32_t motionSet);
animation::BlendTreeMemory* GetBlendTreeMemory(const StateConstant* state, StateMemory* memory, int32_t motionSet);

// The checks a machine from data passes before it is evaluated: states and transitions present,
// destinations and the default state among the states, transition counts inside their ID
// ranges, blend tree indices and leaf lists that match the trees, leaf offsets inside the
// machine-wide numbering, and valid blend trees. A bad machine gets an error naming the owner
// and false.
bool ValidateStateMachineConstant(const StateMachineConstant& machine, const char* ownerName);

// Evaluation.

// One step of the machine.
void EvaluateStateMachine(const StateMachineConstant* machine, const StateMachineInput* input, StateMachineOutput* output, StateMachineMemory* memory,
    StateMachineWorkspace* workspace);
// Advances the state's time and lists its leaves into the output's node.
void EvaluateState(const ValueArrayConstant* values, const StateConstant* state, const StateMachineInput* input, StateMachineMemory* machineMemory,
    StateOutput* output, StateMemory* memory, StateWorkspace* workspace);
// Evaluates the state's blend trees into the node's lists, each leaf weighted by weight; returns
// the state's duration at speed 1, later motion sets taking precedence by their timing weights.
float DoBlendTreeEvaluation(const StateConstant* state, StateOutput* output, StateMemory* memory, StateWorkspace* workspace,
    const ValueArrayConstant* values, const StateMachineInput* input, int32_t, float weight);
// Whether every condition of the transition holds, and where it starts.
void EvaluateTransition(const TransitionConstant* transition, const TransitionInput* input, TransitionOutput* output, const TransitionMemory* memory,
    const TransitionWorkspace* workspace);
}
}
