// State machines: creation and destruction of the constants and per-instance records, the lookups
// by ID, the checks of machines from data, and the stored names that older data used.
#include "Runtime/kinetra/statemachine/statemachine.h"

#include <string>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/memory/allocator.h"
#include "Runtime/kinetra/memory/blobarray.h"

namespace kinetra
{
namespace statemachine
{
namespace
{
// The records here hold no float4: 8 is their strictest member.
const size_t kStateMachineRecordAlignment = 8;

// count null references behind a count field and an array of references.
template<class T>
bool AllocateReferences(uint32_t count, uint32_t& countField, OffsetPtr<OffsetPtr<T> >& field, memory::Allocator& allocator)
{
    return memory::AllocateBlobArray(count, kStateMachineRecordAlignment, countField, field, allocator);
}

// References to the count records of source.
template<class T>
bool CopyReferences(uint32_t count, T* const* source, uint32_t& countField, OffsetPtr<OffsetPtr<T> >& field, memory::Allocator& allocator)
{
    return memory::AllocateBlobArrayCopy(count, kStateMachineRecordAlignment, source, countField, field, allocator);
}

// count null pointers.
template<class T>
bool AllocatePointers(uint32_t count, T**& field, memory::Allocator& allocator)
{
    // The field is null whenever this returns, unless the array was allocated. A count of 0
    // succeeds with a null field, so false means that the allocator failed.
    field = nullptr;
    if (count == 0)
        return true;
    field = allocator.ConstructArray<T*>(count, alignof(T*));
    return field != nullptr;
}

// Frees the pointer array only. What the pointers lead to has to be destroyed first, while the
// array can still be read.
template<class T>
void FreePointers(T**& field, memory::Allocator& allocator)
{
    if (field != nullptr)
        allocator.Deallocate(field);
    field = nullptr;
}

// As with AllocatePointers, a capacity of 0 counts as success and leaves the field null.
template<class T>
bool AllocateListArray(uint32_t capacity, T*& field, memory::Allocator& allocator)
{
    field = capacity > 0 ? allocator.ConstructArray<T>(capacity) : nullptr;
    return capacity == 0 || field != nullptr;
}

template<class T>
void FreeListArray(T*& field, memory::Allocator& allocator)
{
    if (field != nullptr)
        allocator.Deallocate(field);
    field = nullptr;
}

// motionSetCount must be the count the node was created with, because the node doesn't store the
// length of m_Lists. Also cleans up a half-built node, so m_Lists and the arrays in each list may
// be null.
void DestroyStateBlendNode(StateBlendNode* node, uint32_t motionSetCount, memory::Allocator& allocator)
{
    if (node == nullptr)
        return;
    for (uint32_t i = 0; node->m_Lists != nullptr && i < motionSetCount; ++i)
    {
        MotionSetBlendList& list = node->m_Lists[i];
        FreeListArray(list.m_LeafIndices, allocator);
        FreeListArray(list.m_Weights, allocator);
        FreeListArray(list.m_Reverse, allocator);
        FreeListArray(list.m_Mirror, allocator);
        FreeListArray(list.m_CycleOffsets, allocator);
    }
    FreeListArray(node->m_Lists, allocator);
    allocator.Deallocate(node);
}

// Makes one list per motion set, each with five parallel arrays of capacity elements. Returns
// either a complete node or null with everything released.
StateBlendNode* CreateStateBlendNode(uint32_t motionSetCount, uint32_t capacity, memory::Allocator& allocator)
{
    StateBlendNode* node = allocator.Construct<StateBlendNode>(kStateMachineRecordAlignment);
    if (node == nullptr)
        return nullptr;
    bool allocated = AllocateListArray(motionSetCount, node->m_Lists, allocator);
    for (uint32_t i = 0; allocated && i < motionSetCount; ++i)
    {
        MotionSetBlendList& list = node->m_Lists[i];
        // The chain stops at the first failure and leaves the later arrays as constructed.
        // DestroyStateBlendNode reads those pointers too, so a MotionSetBlendList must start out
        // with null ones.
        allocated = AllocateListArray(capacity, list.m_LeafIndices, allocator) && AllocateListArray(capacity, list.m_Weights, allocator) &&
            AllocateListArray(capacity, list.m_Reverse, allocator) && AllocateListArray(capacity, list.m_Mirror, allocator) &&
            AllocateListArray(capacity, list.m_CycleOffsets, allocator);
    }
    if (!allocated)
    {
        DestroyStateBlendNode(node, motionSetCount, allocator);
        return nullptr;
    }
    return node;
}

// ownerName is appended to a std::string and therefore must not be null.
void StateMachineError(const char* ownerName, const std::string& cause)
{
    ErrorString(std::string("The state machine of '") + ownerName + "' is invalid: " + cause);
}

// Checks in the order in which the data can be read: the record, its condition array, each
// condition, then the destination. The transition's owner doesn't matter here, so states and the
// any-state list share this function, and name tells them apart in the message.
bool ValidateTransition(const TransitionConstant* transition, uint32_t stateCount, const std::string& name, const char* ownerName)
{
    if (transition == nullptr)
    {
        StateMachineError(ownerName, name + " is missing");
        return false;
    }
    if (transition->m_ConditionConstantCount > 0 && transition->m_ConditionConstantArray.IsNull())
    {
        StateMachineError(ownerName, name + " has " + std::to_string(transition->m_ConditionConstantCount) + " conditions without their array");
        return false;
    }
    for (uint32_t i = 0; i < transition->m_ConditionConstantCount; ++i)
    {
        if (transition->m_ConditionConstantArray[i].IsNull())
        {
            StateMachineError(ownerName, name + " lacks its condition " + std::to_string(i));
            return false;
        }
    }
    // With a stateCount of 0 every destination fails, so a machine without states can't have
    // any-state transitions.
    if (transition->m_DestinationState >= stateCount)
    {
        StateMachineError(ownerName, name + " leads to state " + std::to_string(transition->m_DestinationState) + " of " + std::to_string(stateCount));
        return false;
    }
    return true;
}

// A state holds one blend tree index and one leaf list per motion set of its machine: the
// machine's count is what its states' stored arrays hold.
bool ValidStateMotionSets(const StateConstant* state, uint32_t index, const StateMachineConstant& machine, const char* ownerName)
{
    const std::string name = "state " + std::to_string(index);
    if (state == nullptr)
    {
        StateMachineError(ownerName, name + " is missing");
        return false;
    }
    // A state with no motion sets in a machine with none passes without its arrays. Otherwise both
    // must be there, because ValidateState indexes them up to this count without another test.
    if (state->m_MotionSetCount != machine.m_MotionSetCount ||
        (state->m_MotionSetCount > 0 && (state->m_BlendTreeConstantIndexArray.IsNull() || state->m_LeafInfoArray.IsNull())))
    {
        StateMachineError(ownerName, name + " has " + std::to_string(state->m_MotionSetCount) + " motion sets of the machine's " +
            std::to_string(machine.m_MotionSetCount));
        return false;
    }
    return true;
}

// A state's own parts, its motion sets checked before; leafTotals gathers its leaf counts per
// motion set.
bool ValidateState(const StateConstant* state, uint32_t index, const StateMachineConstant& machine, dynamic_array<uint64_t>& leafTotals,
    const char* ownerName)
{
    const std::string name = "state " + std::to_string(index);
    // Transition IDs below kAnyStateTransitionIDBase are indices into the state's own transitions.
    // A larger count would run into the IDs of the any-state transitions, and
    // GetTransitionConstant could not reach the surplus.
    if (state->m_TransitionConstantCount > kAnyStateTransitionIDBase || (state->m_TransitionConstantCount > 0 && state->m_TransitionConstantArray.IsNull()))
    {
        StateMachineError(ownerName, name + " has " + std::to_string(state->m_TransitionConstantCount) + " transitions");
        return false;
    }
    for (uint32_t t = 0; t < state->m_TransitionConstantCount; ++t)
        if (!ValidateTransition(state->m_TransitionConstantArray[t].Get(), machine.m_StateConstantCount, name + " transition " + std::to_string(t), ownerName))
            return false;
    if (state->m_BlendTreeCount > 0 && state->m_BlendTreeConstantArray.IsNull())
    {
        StateMachineError(ownerName, name + " has " + std::to_string(state->m_BlendTreeCount) + " blend trees without their array");
        return false;
    }
    for (uint32_t b = 0; b < state->m_BlendTreeCount; ++b)
    {
        const animation::BlendTreeConstant* tree = state->m_BlendTreeConstantArray[b].Get();
        if (tree == nullptr)
        {
            StateMachineError(ownerName, name + " lacks its blend tree " + std::to_string(b));
            return false;
        }
        // Each tree is checked before the motion set loop below calls GetLeafCount on it.
        if (!animation::ValidateBlendTreeConstant(*tree, ownerName))
            return false;
    }
    for (uint32_t m = 0; m < state->m_MotionSetCount; ++m)
    {
        const int32_t treeIndex = state->m_BlendTreeConstantIndexArray[m];
        const LeafInfoConstant& leaves = state->m_LeafInfoArray[m];
        // -1 stands for a motion set without a blend tree. With 2 trees the valid indices are -1,
        // 0 and 1.
        if (treeIndex < -1 || treeIndex >= (int32_t)state->m_BlendTreeCount)
        {
            StateMachineError(ownerName, name + " names blend tree " + std::to_string(treeIndex) + " of " + std::to_string(state->m_BlendTreeCount) +
                " for motion set " + std::to_string(m));
            return false;
        }
        const uint32_t treeLeaves = treeIndex >= 0 ? animation::GetLeafCount(state->m_BlendTreeConstantArray[treeIndex].Get()) : 0;
        // The stored leaf list must match the tree it was made from, and a motion set without a
        // tree must list no leaves.
        if (leaves.m_Count != treeLeaves || (leaves.m_Count > 0 && leaves.m_IDArray.IsNull()))
        {
            StateMachineError(ownerName, name + " lists " + std::to_string(leaves.m_Count) + " leaves for the " + std::to_string(treeLeaves) +
                " of motion set " + std::to_string(m));
            return false;
        }
        // Summed in 64 bits, so that adding the 32-bit counts of many states doesn't wrap.
        // ValidateStateMachineConstant compares the leaf offsets with these totals after the last
        // state.
        leafTotals[m] += leaves.m_Count;
    }
    return true;
}
}

void StateConstant::InitializeClass()
{
    // Lets a value stored under the field name m_ID load into m_PathID. Both strings have to match
    // the serialized names exactly.
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}

// Stores only the values that the mode uses; the other arguments are dropped and their fields keep
// what the constructor gave them. Two conditions that differ only in an irrelevant argument thus
// come out the same.
ConditionConstant* CreateConditionConstant(uint32_t mode, uint32_t eventID, float eventThreshold, float exitTime, memory::Allocator& allocator)
{
    ConditionConstant* condition = allocator.Construct<ConditionConstant>(alignof(ConditionConstant));
    if (condition == nullptr)
        return nullptr;
    condition->m_ConditionMode = mode;
    // The comparing modes need both an event and a threshold. If and IfNot need the event alone,
    // and ExitTime needs neither.
    const bool compares = mode == kConditionModeGreater || mode == kConditionModeLess || mode == kConditionModeEquals || mode == kConditionModeNotEqual;
    if (compares || mode == kConditionModeIf || mode == kConditionModeIfNot)
        condition->m_EventID = eventID;
    if (compares)
        condition->m_EventThreshold = eventThreshold;
    if (mode == kConditionModeExitTime)
        condition->m_ExitTime = exitTime;
    return condition;
}

void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& allocator)
{
    if (condition != nullptr)
        allocator.Deallocate(condition);
}

// The transition refers to the caller's conditions and doesn't take them over. They must outlive
// it, and DestroyTransitionConstant leaves them alone.
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, uint32_t conditionCount, uint32_t destinationState, float duration,
    float offset, bool atomic, uint32_t id, uint32_t userID, memory::Allocator& allocator)
{
    TransitionConstant* transition = allocator.Construct<TransitionConstant>(kStateMachineRecordAlignment);
    if (transition == nullptr)
        return nullptr;
    if (!CopyReferences(conditionCount, conditions, transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, allocator))
    {
        allocator.Deallocate(transition);
        return nullptr;
    }
    transition->m_DestinationState = destinationState;
    transition->m_TransitionDuration = duration;
    transition->m_TransitionOffset = offset;
    transition->m_Atomic = atomic;
    transition->m_ID = id;
    transition->m_UserID = userID;
    return transition;
}

void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& allocator)
{
    if (transition == nullptr)
        return;
    // Releases the array of references; the conditions themselves are left for
    // DestroyConditionConstant.
    memory::FreeBlobArray(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, allocator);
    allocator.Deallocate(transition);
}

// blendTrees has one entry per motion set, and null means that the set has no tree. The state
// refers to the caller's transitions and trees but owns its index array and leaf lists. The leaf
// offsets are not known yet: CreateStateMachineConstant fills them in when the state joins a
// machine.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount, float speed, bool ikOnFeet, bool mirror,
    float cycleOffset, animation::BlendTreeConstant* const* blendTrees, uint32_t motionSetCount, uint32_t nameID, uint32_t pathID, uint32_t tagID,
    bool loop, memory::Allocator& allocator)
{
    StateConstant* state = allocator.Construct<StateConstant>(kStateMachineRecordAlignment);
    if (state == nullptr)
        return nullptr;
    // Only present trees get a slot, so the tree array can be shorter than the motion set count. A
    // tree passed for two motion sets is counted twice and gets two slots.
    uint32_t presentTrees = 0;
    for (uint32_t i = 0; i < motionSetCount; ++i)
        presentTrees += blendTrees[i] != nullptr ? 1 : 0;
    bool allocated = CopyReferences(transitionCount, transitions, state->m_TransitionConstantCount, state->m_TransitionConstantArray, allocator) &&
        memory::AllocateBlobElements(motionSetCount, alignof(int32_t), state->m_BlendTreeConstantIndexArray, allocator) &&
        memory::AllocateBlobElements(motionSetCount, kStateMachineRecordAlignment, state->m_LeafInfoArray, allocator) &&
        AllocateReferences(presentTrees, state->m_BlendTreeCount, state->m_BlendTreeConstantArray, allocator);
    // The count is set only once the arrays exist, because DestroyStateConstant walks the leaf
    // lists up to it.
    if (allocated)
        state->m_MotionSetCount = motionSetCount;
    // Packs the trees and records where each went: for the input A, null, B the tree array becomes
    // A, B and the index array 0, -1, 1.
    for (uint32_t i = 0, tree = 0; allocated && i < motionSetCount; ++i)
    {
        if (blendTrees[i] == nullptr)
        {
            state->m_BlendTreeConstantIndexArray[i] = -1;
            continue;
        }
        state->m_BlendTreeConstantIndexArray[i] = (int32_t)tree;
        state->m_BlendTreeConstantArray[tree++] = blendTrees[i];
        LeafInfoConstant& leaves = state->m_LeafInfoArray[i];
        // Each motion set gets its own copy of the leaf IDs, sized by the tree's leaf count. The
        // fill is skipped for a tree without leaves.
        allocated = memory::AllocateBlobArray(animation::GetLeafCount(blendTrees[i]), alignof(uint32_t), leaves.m_Count, leaves.m_IDArray, allocator);
        if (allocated && leaves.m_Count > 0)
            animation::FillLeafIDArray(blendTrees[i], leaves.m_IDArray.Get());
    }
    if (!allocated)
    {
        // The failure may have come at any step, so the ordinary destroy function releases
        // whatever exists, including the leaf lists already made.
        DestroyStateConstant(state, allocator);
        return nullptr;
    }
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;
    return state;
}

void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    // The leaf lists go first, since they are reached through m_LeafInfoArray, and that array may
    // be null if creation stopped early. Transitions and blend trees are only referred to, so just
    // their reference arrays are freed.
    LeafInfoConstant* leaves = state->m_LeafInfoArray.Get();
    for (uint32_t i = 0; leaves != nullptr && i < state->m_MotionSetCount; ++i)
        memory::FreeBlobArray(leaves[i].m_Count, leaves[i].m_IDArray, allocator);
    memory::FreeBlobElements(state->m_LeafInfoArray, allocator);
    memory::FreeBlobElements(state->m_BlendTreeConstantIndexArray, allocator);
    state->m_MotionSetCount = 0;
    memory::FreeBlobArray(state->m_TransitionConstantCount, state->m_TransitionConstantArray, allocator);
    memory::FreeBlobArray(state->m_BlendTreeCount, state->m_BlendTreeConstantArray, allocator);
    allocator.Deallocate(state);
}

// Refers to the caller's states and transitions, and also writes into the states: their leaf
// offsets are set for this machine. Building a second machine from the same states would overwrite
// them.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount, uint32_t defaultState,
    TransitionConstant* const* anyStateTransitions, uint32_t anyStateTransitionCount, uint32_t motionSetCount, memory::Allocator& allocator)
{
    StateMachineConstant* machine = allocator.Construct<StateMachineConstant>(kStateMachineRecordAlignment);
    if (machine == nullptr)
        return nullptr;
    if (!CopyReferences(stateCount, states, machine->m_StateConstantCount, machine->m_StateConstantArray, allocator) ||
        !CopyReferences(anyStateTransitionCount, anyStateTransitions, machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray,
            allocator))
    {
        // The first copy may have succeeded when the second fails, so the destroy function is used
        // instead of freeing the record alone.
        DestroyStateMachineConstant(machine, allocator);
        return nullptr;
    }
    machine->m_DefaultState = defaultState;
    machine->m_MotionSetCount = motionSetCount;
    // Each motion set numbers its leaves across the states, in state order.
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        // With 3, 0 and 2 leaves in three states the offsets become 0, 3 and 3, and the next free
        // index is 5. A state's leaf i then has the machine-wide index m_IndexOffset + i.
        uint32_t offset = 0;
        for (uint32_t s = 0; s < stateCount; ++s)
        {
            // A state may hold fewer motion sets than the machine here; its leaf array must not be
            // read past its own count.
            if (m >= states[s]->m_MotionSetCount)
                continue;
            LeafInfoConstant& leaves = states[s]->m_LeafInfoArray[m];
            leaves.m_IndexOffset = offset;
            offset += leaves.m_Count;
        }
    }
    return machine;
}

void DestroyStateMachineConstant(StateMachineConstant* machine, memory::Allocator& allocator)
{
    if (machine == nullptr)
        return;
    // Frees the two reference arrays but not the states and transitions, which
    // CreateStateMachineConstant received from its caller.
    memory::FreeBlobArray(machine->m_StateConstantCount, machine->m_StateConstantArray, allocator);
    memory::FreeBlobArray(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray, allocator);
    allocator.Deallocate(machine);
}

// Makes one blend tree memory per tree of the state, in the same order. GetBlendTreeMemory relies
// on this when it uses the constant's tree index on the memory array.
StateMemory* CreateStateMemory(const StateConstant* state, const StateMachineConstant*, memory::Allocator& allocator)
{
    StateMemory* memory = allocator.Construct<StateMemory>(kStateMachineRecordAlignment);
    if (memory == nullptr)
        return nullptr;
    bool allocated = AllocateReferences(state->m_BlendTreeCount, memory->m_BlendTreeCount, memory->m_BlendTreeMemoryArray, allocator);
    for (uint32_t i = 0; allocated && i < state->m_BlendTreeCount; ++i)
    {
        animation::BlendTreeMemory* treeMemory = animation::CreateBlendTreeMemory(state->m_BlendTreeConstantArray[i].Get(), allocator);
        // Stored before the null test, so that the cleanup finds every tree memory made so far.
        memory->m_BlendTreeMemoryArray[i] = treeMemory;
        allocated = treeMemory != nullptr;
    }
    if (!allocated)
    {
        DestroyStateMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyStateMemory(StateMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // Unlike the constants, a memory record owns what it refers to, so the tree memories are
    // destroyed before the array that leads to them.
    for (uint32_t i = 0; i < memory->m_BlendTreeCount; ++i)
        animation::DestroyBlendTreeMemory(memory->m_BlendTreeMemoryArray[i].Get(), allocator);
    memory::FreeBlobArray(memory->m_BlendTreeCount, memory->m_BlendTreeMemoryArray, allocator);
    allocator.Deallocate(memory);
}

// Builds the whole tree of per-instance records, one state memory per state and in state order, so
// that a state index works on the constants and on the memory alike. If one part fails, everything
// made before it is released.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* machine, memory::Allocator& allocator)
{
    StateMachineMemory* memory = allocator.Construct<StateMachineMemory>(kStateMachineRecordAlignment);
    if (memory == nullptr)
        return nullptr;
    bool allocated = memory::AllocateBlobArray(machine->m_MotionSetCount, alignof(float), memory->m_MotionSetCount, memory->m_MotionSetAutoWeightArray, allocator) &&
        AllocateReferences(machine->m_StateConstantCount, memory->m_StateMemoryCount, memory->m_StateMemoryArray, allocator);
    for (uint32_t i = 0; allocated && i < machine->m_StateConstantCount; ++i)
    {
        StateMemory* state = CreateStateMemory(machine->m_StateConstantArray[i].Get(), machine, allocator);
        memory->m_StateMemoryArray[i] = state;
        allocated = state != nullptr;
    }
    if (!allocated)
    {
        DestroyStateMachineMemory(memory, allocator);
        return nullptr;
    }
    // A new instance starts in the default state. ValidateStateMachineConstant has a machine with
    // states keep this index below the state count.
    memory->m_CurrentStateIndex = machine->m_DefaultState;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // After a failed creation the later references are still null, which DestroyStateMemory
    // accepts.
    for (uint32_t i = 0; i < memory->m_StateMemoryCount; ++i)
        DestroyStateMemory(memory->m_StateMemoryArray[i].Get(), allocator);
    memory::FreeBlobArray(memory->m_StateMemoryCount, memory->m_StateMemoryArray, allocator);
    memory::FreeBlobArray(memory->m_MotionSetCount, memory->m_MotionSetAutoWeightArray, allocator);
    allocator.Deallocate(memory);
}

// Reads the transition without a null test; in a validated machine ValidateTransition has ruled
// out missing ones.
TransitionWorkspace* CreateTransitionWorkspace(const TransitionConstant* transition, memory::Allocator& allocator)
{
    TransitionWorkspace* workspace = allocator.Construct<TransitionWorkspace>(alignof(TransitionWorkspace));
    if (workspace != nullptr)
        workspace->m_ConditionCount = transition->m_ConditionConstantCount;
    return workspace;
}

void DestroyTransitionWorkspace(TransitionWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace != nullptr)
        allocator.Deallocate(workspace);
}

// The three blend tree arrays here are indexed by motion set, while the tree memories in
// StateMemory are indexed by tree. For trees A, null, B the workspace arrays have three entries
// with a null in the middle, and the memory array has two.
StateWorkspace* CreateStateWorkspace(const StateConstant* state, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateWorkspace* workspace = allocator.Construct<StateWorkspace>(kStateMachineRecordAlignment);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t transitions = state->m_TransitionConstantCount;
    const uint32_t motionSets = state->m_MotionSetCount;
    bool allocated = AllocatePointers(transitions, workspace->m_TransitionWorkspaceArray, allocator) &&
        AllocatePointers(motionSets, workspace->m_BlendTreeInputArray, allocator) && AllocatePointers(motionSets, workspace->m_BlendTreeOutputArray, allocator) &&
        AllocatePointers(motionSets, workspace->m_BlendTreeWorkspaceArray, allocator);
    // Set only after all four arrays exist: DestroyStateWorkspace indexes them up to these counts
    // and would otherwise read through a null array.
    if (allocated)
    {
        workspace->m_TransitionWorkspaceCount = transitions;
        workspace->m_MotionSetCount = motionSets;
    }
    for (uint32_t i = 0; allocated && i < transitions; ++i)
    {
        workspace->m_TransitionWorkspaceArray[i] = CreateTransitionWorkspace(state->m_TransitionConstantArray[i].Get(), allocator);
        allocated = workspace->m_TransitionWorkspaceArray[i] != nullptr;
    }
    for (uint32_t i = 0; allocated && i < motionSets; ++i)
    {
        const animation::BlendTreeConstant* tree = GetBlendTreeConstant(state, (int32_t)i);
        // A motion set without a tree is no failure. Its three entries stay null, and allocated
        // stays true.
        if (tree == nullptr)
            continue;
        workspace->m_BlendTreeInputArray[i] = animation::CreateBlendTreeInput(tree, allocator);
        workspace->m_BlendTreeOutputArray[i] = animation::CreateBlendTreeOutput(tree, maxBlendCount, allocator);
        workspace->m_BlendTreeWorkspaceArray[i] = animation::CreateBlendTreeWorkspace(tree, allocator);
        // All three results are stored before any is tested, so when one fails the others are
        // still found by the cleanup.
        allocated = workspace->m_BlendTreeInputArray[i] != nullptr && workspace->m_BlendTreeOutputArray[i] != nullptr &&
            workspace->m_BlendTreeWorkspaceArray[i] != nullptr;
    }
    if (!allocated)
    {
        DestroyStateWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_TransitionWorkspaceCount; ++i)
        DestroyTransitionWorkspace(workspace->m_TransitionWorkspaceArray[i], allocator);
    // For a motion set without a tree, or one not reached before a failure, these three calls
    // receive null pointers.
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        animation::DestroyBlendTreeInput(workspace->m_BlendTreeInputArray[i], allocator);
        animation::DestroyBlendTreeOutput(workspace->m_BlendTreeOutputArray[i], allocator);
        animation::DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaceArray[i], allocator);
    }
    // The pointer arrays go after the objects they lead to. FreePointers takes null, so arrays
    // that were never allocated need no test here.
    FreePointers(workspace->m_TransitionWorkspaceArray, allocator);
    FreePointers(workspace->m_BlendTreeInputArray, allocator);
    FreePointers(workspace->m_BlendTreeOutputArray, allocator);
    FreePointers(workspace->m_BlendTreeWorkspaceArray, allocator);
    allocator.Deallocate(workspace);
}

// Makes a workspace for every state and every any-state transition, at the same indices as in the
// constant. maxBlendCount is handed down to the blend tree outputs of each state.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* machine, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = allocator.Construct<StateMachineWorkspace>(kStateMachineRecordAlignment);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t states = machine->m_StateConstantCount;
    const uint32_t anyStateTransitions = machine->m_AnyStateTransitionConstantCount;
    bool allocated = AllocatePointers(states, workspace->m_StateWorkspaceArray, allocator) &&
        AllocatePointers(anyStateTransitions, workspace->m_AnyStateTransitionWorkspaceArray, allocator);
    // As in CreateStateWorkspace, the counts follow the arrays because the destroy function trusts
    // them.
    if (allocated)
    {
        workspace->m_StateWorkspaceCount = states;
        workspace->m_AnyStateTransitionWorkspaceCount = anyStateTransitions;
    }
    for (uint32_t i = 0; allocated && i < states; ++i)
    {
        workspace->m_StateWorkspaceArray[i] = CreateStateWorkspace(machine->m_StateConstantArray[i].Get(), maxBlendCount, allocator);
        allocated = workspace->m_StateWorkspaceArray[i] != nullptr;
    }
    for (uint32_t i = 0; allocated && i < anyStateTransitions; ++i)
    {
        workspace->m_AnyStateTransitionWorkspaceArray[i] = CreateTransitionWorkspace(machine->m_AnyStateTransitionConstantArray[i].Get(), allocator);
        allocated = workspace->m_AnyStateTransitionWorkspaceArray[i] != nullptr;
    }
    if (!allocated)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateWorkspaceCount; ++i)
        DestroyStateWorkspace(workspace->m_StateWorkspaceArray[i], allocator);
    for (uint32_t i = 0; i < workspace->m_AnyStateTransitionWorkspaceCount; ++i)
        DestroyTransitionWorkspace(workspace->m_AnyStateTransitionWorkspaceArray[i], allocator);
    FreePointers(workspace->m_StateWorkspaceArray, allocator);
    FreePointers(workspace->m_AnyStateTransitionWorkspaceArray, allocator);
    allocator.Deallocate(workspace);
}

StateMachineInput* CreateStateMachineInput(const StateMachineConstant*, memory::Allocator& allocator)
{
    return allocator.Construct<StateMachineInput>(kStateMachineRecordAlignment);
}

void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

// Makes two blend nodes of the same shape, each with a list of up to maxBlendCount entries per
// motion set.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* machine, uint32_t maxBlendCount, memory::Allocator& allocator)
{
    StateMachineOutput* output = allocator.Construct<StateMachineOutput>(kStateMachineRecordAlignment);
    if (output == nullptr)
        return nullptr;
    // Set before the nodes are made, because DestroyStateMachineOutput needs this count to free
    // their lists.
    output->m_MotionSetCount = machine->m_MotionSetCount;
    output->m_Left = CreateStateBlendNode(machine->m_MotionSetCount, maxBlendCount, allocator);
    // The right node is tried only if the left one exists, so testing the right one below covers
    // both.
    output->m_Right = output->m_Left != nullptr ? CreateStateBlendNode(machine->m_MotionSetCount, maxBlendCount, allocator) : nullptr;
    if (output->m_Right == nullptr)
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyStateBlendNode(output->m_Left, output->m_MotionSetCount, allocator);
    DestroyStateBlendNode(output->m_Right, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

StateOutput* CreateStateOutput(memory::Allocator& allocator)
{
    return allocator.Construct<StateOutput>(kStateMachineRecordAlignment);
}

void DestroyStateOutput(StateOutput* output, memory::Allocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

// Takes a path ID or a name ID and returns the first state for which either matches. State order
// decides, not the kind of ID: if state 0 has the name ID 7 and state 2 the path ID 7, the result
// for 7 is 0. Callers must test for 0xFFFFFFFF, the result when nothing matches, before using it
// as an index.
uint32_t GetStateIndex(const StateMachineConstant* machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine->m_StateConstantCount; ++i)
    {
        const StateConstant& state = *machine->m_StateConstantArray[i];
        if (state.m_PathID == id || state.m_NameID == id)
            return i;
    }
    return 0xFFFFFFFFu;
}

// Splits the ID range in three: below kAnyStateTransitionIDBase the ID indexes the state's
// transitions, from there up to kGotoTransitionID the machine's any-state ones, and from
// kGotoTransitionID on there is no constant. An index past its array also gives null, so callers
// have to expect it.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant* machine, const StateConstant* state, uint32_t transitionID)
{
    if (transitionID < kAnyStateTransitionIDBase)
        return transitionID < state->m_TransitionConstantCount ? state->m_TransitionConstantArray[transitionID].Get() : nullptr;
    // Can't wrap, since smaller IDs have returned above. The base itself gives index 0 and the
    // base plus 2 gives index 2.
    const uint32_t anyState = transitionID - kAnyStateTransitionIDBase;
    if (transitionID < kGotoTransitionID && anyState < machine->m_AnyStateTransitionConstantCount)
        return machine->m_AnyStateTransitionConstantArray[anyState].Get();
    return nullptr;
}

// Uses the same ID split as GetTransitionConstant but without its bounds tests. The ID must name
// an existing transition, and one from kGotoTransitionID on has no workspace to return.
TransitionWorkspace* GetTransitionWorkspace(StateMachineWorkspace* machineWorkspace, StateWorkspace* stateWorkspace, uint32_t transitionID)
{
    if (transitionID < kAnyStateTransitionIDBase)
        return stateWorkspace->m_TransitionWorkspaceArray[transitionID];
    return machineWorkspace->m_AnyStateTransitionWorkspaceArray[transitionID - kAnyStateTransitionIDBase];
}

// Reads the current state before anything else, so the machine needs at least one state. An ID
// without a constant, such as kGotoTransitionID, counts as not atomic.
bool IsCurrentTransitionAtomic(const StateMachineConstant* machine, const StateMachineMemory* memory)
{
    const StateConstant* state = machine->m_StateConstantArray[memory->m_CurrentStateIndex].Get();
    const TransitionConstant* transition = GetTransitionConstant(machine, state, memory->m_TransitionId);
    return transition != nullptr && transition->m_Atomic;
}

// Goes from motion set to tree through the index array and returns null for the index -1.
// motionSet isn't checked and must lie within the state's motion set count.
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant* state, int32_t motionSet)
{
    const int32_t index = state->m_BlendTreeConstantIndexArray[motionSet];
    return index >= 0 ? state->m_BlendTreeConstantArray[index].Get() : nullptr;
}

// The index comes from the constant and is used on the memory, so memory must have been created
// from this same state.
animation::BlendTreeMemory* GetBlendTreeMemory(const StateConstant* state, StateMemory* memory, int32_t motionSet)
{
    const int32_t index = state->m_BlendTreeConstantIndexArray[motionSet];
    return index >= 0 ? memory->m_BlendTreeMemoryArray[index].Get() : nullptr;
}

// Accepts a machine only if its counts, arrays, indices and leaf offsets agree, and reports the
// first problem it finds. The order matters: each step reads only what an earlier one has checked.
// Functions such as GetStateIndex and CreateStateMachineWorkspace then use the states without null
// tests.
bool ValidateStateMachineConstant(const StateMachineConstant& machine, const char* ownerName)
{
    const uint32_t stateCount = machine.m_StateConstantCount;
    if ((stateCount > 0 && machine.m_StateConstantArray.IsNull()) ||
        (machine.m_AnyStateTransitionConstantCount > 0 && machine.m_AnyStateTransitionConstantArray.IsNull()))
    {
        StateMachineError(ownerName, "states or transitions without their array");
        return false;
    }
    // A machine without states is accepted, and its default state is not looked at: even 0 would
    // fail the comparison with a count of 0.
    if (stateCount > 0 && machine.m_DefaultState >= stateCount)
    {
        StateMachineError(ownerName, "the default state " + std::to_string(machine.m_DefaultState) + " is not among the " + std::to_string(stateCount) + " states");
        return false;
    }
    // Any-state IDs run from kAnyStateTransitionIDBase up to, but not including,
    // kGotoTransitionID. One transition more would take the ID kGotoTransitionID, for which
    // GetTransitionConstant returns null.
    if (machine.m_AnyStateTransitionConstantCount > kGotoTransitionID - kAnyStateTransitionIDBase)
    {
        StateMachineError(ownerName, std::to_string(machine.m_AnyStateTransitionConstantCount) + " transitions from any state");
        return false;
    }
    for (uint32_t t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
        if (!ValidateTransition(machine.m_AnyStateTransitionConstantArray[t].Get(), stateCount, "any-state transition " + std::to_string(t), ownerName))
            return false;
    // The machine's motion set count sizes the leaf totals only once its states hold that many.
    for (uint32_t s = 0; s < stateCount; ++s)
        if (!ValidStateMotionSets(machine.m_StateConstantArray[s].Get(), s, machine, ownerName))
            return false;
    // Without states nothing has confirmed the machine's motion set count, so return before it
    // sizes an array.
    if (stateCount == 0)
        return true;
    // One total per motion set, starting at 0, which ValidateState adds to. The totals are
    // complete only after the loop over all states, so the offsets need a second pass.
    dynamic_array<uint64_t> leafTotals(machine.m_MotionSetCount, 0, kMemTempAlloc);
    for (uint32_t s = 0; s < stateCount; ++s)
        if (!ValidateState(machine.m_StateConstantArray[s].Get(), s, machine, leafTotals, ownerName))
            return false;
    // A leaf's machine-wide index selects one of the motion set's leaf slots.
    for (uint32_t s = 0; s < stateCount; ++s)
    {
        const StateConstant& state = *machine.m_StateConstantArray[s];
        for (uint32_t m = 0; m < state.m_MotionSetCount; ++m)
        {
            const LeafInfoConstant& leaves = state.m_LeafInfoArray[m];
            // With 3 and 2 leaves in two states the total is 5: the second state may start at 3,
            // as 3 + 2 = 5, but not at 4. The sum is taken in 64 bits, since in 32 bits an offset
            // of 0xFFFFFFFF plus 1 leaf would wrap to 0 and pass.
            if ((uint64_t)leaves.m_IndexOffset + leaves.m_Count > leafTotals[m])
            {
                StateMachineError(ownerName, "the leaves of state " + std::to_string(s) + " start at " + std::to_string(leaves.m_IndexOffset) +
                    ", past the " + std::to_string(leafTotals[m]) + " of motion set " + std::to_string(m));
                return false;
            }
        }
    }
    return true;
}
}
}
