// State machines traced step by step (current state, transition, blend factor, leaves): exit
// times across steps and loops, zero-length transitions, which transitions may interrupt a
// running one, any-state priority, jumps to states, trigger consumption, speeds −1 and 0, the
// conditions by parameter type, auto weights and the lists of synchronised motion sets, the
// lookups, the stored rename of the state's path ID, the checks of machines from data, creation
// that gives everything back when the allocator fails, and a moved copy that runs as the original.
#include "Runtime/kinetra/statemachine/statemachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/kinetra/animation/blendtree.h"
#include "Runtime/kinetra/generic/valuearray.h"
#include "Runtime/kinetra/memory/allocatorTestUtility.h"
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Tests/Framework/TestLogCapture.h"

using namespace kinetra::statemachine;
namespace animation = kinetra::animation;

// The state is stored as a blob that is read in place, as the moved copy test does with a plain
// cast, so these offsets are part of the data format. Adding, resizing or reordering a field stops
// the build here instead of shifting what stored machines mean.
static_assert(sizeof(StateConstant) == 112 && offsetof(StateConstant, m_BlendTreeConstantIndexArray) == 32 && offsetof(StateConstant, m_LeafInfoArray) == 48 &&
        offsetof(StateConstant, m_NameID) == 88 && offsetof(StateConstant, m_Mirror) == 110,
    "transitions, the motion set count sizing two arrays, the trees, the IDs, then the flags");
// The atomic flag starts at byte 44 of 48, so the flag and its padding take the last four bytes.
static_assert(sizeof(TransitionConstant) == 48 && offsetof(TransitionConstant, m_Atomic) == 44, "conditions, destination, IDs, timing, flag");
static_assert(sizeof(ConditionConstant) == 16, "four 4-byte fields");

namespace
{
// The parameters of the machines under test: a trigger, two bools, a float and an int.
enum Parameter : uint32_t
{
    // The order ties in with kParameterTypes, and the tests also rely on the slots that follow
    // from it. Triggers share the bool array, so Go, Run and Jump are bool slots 0, 1 and 2, while
    // Speed is float slot 0 and Count is int slot 0. Inserting a parameter moves the slots that
    // some tests write directly.
    kGo,
    kRun,
    kJump,
    kSpeed,
    kCount,
    // Its value is 5, so kMissing is 5 too and its ID, 0xA0005, belongs to no entry of the value
    // array.
    kParameterCount,
    // Not among the parameters.
    kMissing = kParameterCount
};
// Indexed by Parameter; the two must be kept in the same order.
const uint32_t kParameterTypes[kParameterCount] = { kinetra::kTriggerType, kinetra::kBoolType, kinetra::kBoolType, kinetra::kFloatType, kinetra::kIntType };
// Turns an index into an ID far from any index, for example kSpeed (3) into 0xA0003. A lookup that
// mixed up the two would find nothing rather than pass by luck.
uint32_t ParameterID(uint32_t parameter)
{
    return 0xA0000 + parameter;
}

// One condition before it becomes a ConditionConstant. The helpers below fill what their mode
// needs and leave the rest 0. An exit time therefore carries parameter 0, which MakeTransition
// turns into Go's ID; the exit time tests leave Go unset, so that ID must not matter to the mode.
struct ConditionSpec
{
    uint32_t mode;
    uint32_t parameter;
    float threshold;
    float exitTime;
};
ConditionSpec If(uint32_t parameter) { return ConditionSpec { kConditionModeIf, parameter, 0, 0 }; }
// The time is in lengths of the source state, not seconds: 0.75 is three quarters through a cycle
// and 2.5 is halfway through the third.
ConditionSpec ExitTime(float time) { return ConditionSpec { kConditionModeExitTime, 0, 0, time }; }

// A transition is written by position as conditions, destination, duration, then the two defaults.
// Its place in the list it is put into gives its ID.
struct TransitionSpec
{
    // They must hold together for the transition to start, and an empty list does not start it at
    // all.
    std::vector<ConditionSpec> conditions;
    uint32_t destination;
    // A share of the source state's length. Start makes clips last one second, so in most tests it
    // also reads as seconds.
    float duration;
    // While an atomic transition runs, no other may take over. Tests that are about interruption
    // pass false.
    bool atomic = true;
    float offset = 0;
};

// An empty pair of braces in a list of states gives a state that nothing leaves by itself, at
// speed 1, with one clip in motion set 0.
struct StateSpec
{
    // The index here is the transition's ID and also its priority: a lower index may interrupt a
    // higher one.
    std::vector<TransitionSpec> transitions;
    float speed = 1.0f;
    // Motion sets with a leaf (a clip of 1 s); the others have no blend tree.
    std::vector<bool> motion { true };
};

// What a step leaves: the state, the transition, the blend factor and the leaves of motion set 0.
struct MachineTrace
{
    uint32_t state;
    bool inTransition;
    // Expected to be 0 outside a transition, which is also the ID of a state's first transition.
    // It tells something only together with inTransition.
    uint32_t transitionId;
    uint32_t next;
    // Runs from 0, all source, to 1, all destination, and is back at 0 once the transition has
    // completed.
    float blendFactor;
    // Left holds the leaves of the current state and right those of the destination, so right is
    // empty outside a transition.
    std::vector<uint32_t> left;
    std::vector<uint32_t> right;
};

// Copies the indices out, because the next step writes its result into the same output.
std::vector<uint32_t> ListLeaves(const MotionSetBlendList& list)
{
    return std::vector<uint32_t>(list.m_LeafIndices, list.m_LeafIndices + list.m_Count);
}

// The order of calls is SetUp, MakeMachine, Start, then Step or ExpectTrace. Start makes new
// memory, workspace and output, so a test may call it again for a fresh run. Parameter values
// outlive it, and a test that needs them cleared calls SetUp again first. Nothing made here is
// destroyed one by one; it stays in m_Allocator.
class KinetraStateMachine : public ::testing::Test
{
protected:
    kinetra::memory::ChainedAllocator m_Allocator { 1 << 18 };
    kinetra::ValueArrayConstant* m_Parameters = nullptr;
    kinetra::ValueArray* m_Values = nullptr;
    StateMachineConstant* m_Machine = nullptr;
    StateMachineMemory* m_Memory = nullptr;
    StateMachineWorkspace* m_Workspace = nullptr;
    StateMachineOutput* m_Output = nullptr;
    StateMachineInput m_Input;
    // The input points at this member, so assigning a new request is enough for the next step to
    // see it. Whether the request is pending is a flag in the machine's memory, and neither SetUp
    // nor Start resets the request itself.
    GotoStateInfo m_Request;
    // One weight per motion set; two sets are the most that a machine given to Start has here.
    float m_TimingWeights[2] = { 1.0f, 0.0f };

    // Runs before each test and is also called inside tests to get values that are not raised.
    // Start binds m_Values and m_Parameters to the input and the workspace, so a call made after
    // Start needs another Start to take effect.
    void SetUp() override
    {
        m_Parameters = kinetra::CreateValueArrayConstant(kParameterTypes, kParameterCount, m_Allocator);
        // The constant is created from types alone. Conditions and blend trees find a parameter by
        // ID, so without this loop they would look for IDs that no entry has.
        for (uint32_t i = 0; i < kParameterCount; ++i)
            m_Parameters->m_ValueArray[i].m_ID = ParameterID(i);
        m_Values = kinetra::CreateValueArray(m_Parameters, m_Allocator);
    }

    // Clip 1000 + s in motion set m of state s is leaf s of that motion set when every state has
    // motion there.
    TransitionConstant* MakeTransition(const TransitionSpec& spec)
    {
        std::vector<ConditionConstant*> conditions;
        for (const ConditionSpec& c : spec.conditions)
            conditions.push_back(CreateConditionConstant(c.mode, ParameterID(c.parameter), c.threshold, c.exitTime, m_Allocator));
        // The offset goes before the atomic flag here, the other way round from TransitionSpec. A
        // bool and a float convert to each other silently, so swapping them would still compile.
        return CreateTransitionConstant(conditions.data(), (uint32_t)conditions.size(), spec.destination, spec.duration, spec.offset, spec.atomic, 0, 0,
            m_Allocator);
    }

    // Builds the machine bottom up: transitions and trees, then the state that refers to them,
    // then the machine. State 0 is the default state. With makeTree, motion set 0 gets the
    // caller's tree and the other sets keep their single clip.
    StateMachineConstant* MakeMachine(const std::vector<StateSpec>& states, const std::vector<TransitionSpec>& anyState, uint32_t motionSets = 1,
        const std::function<animation::BlendTreeConstant*(uint32_t state)>& makeTree = nullptr)
    {
        std::vector<StateConstant*> stateConstants;
        for (uint32_t s = 0; s < states.size(); ++s)
        {
            std::vector<TransitionConstant*> transitions;
            for (const TransitionSpec& t : states[s].transitions)
                transitions.push_back(MakeTransition(t));
            // Starts with no tree for any motion set; an entry left null means that the state has
            // no motion there.
            std::vector<animation::BlendTreeConstant*> trees(motionSets, nullptr);
            // A motion list shorter than the count stands for no motion in the remaining sets. The
            // default list of one entry, in a machine of two sets, gives a clip in set 0 and
            // nothing in set 1.
            for (uint32_t m = 0; m < motionSets; ++m)
                if (m < states[s].motion.size() && states[s].motion[m])
                    trees[m] = makeTree != nullptr && m == 0 ? makeTree(s) : animation::CreateBlendTreeConstant(1000 + s, m_Allocator);
            // State s gets the name ID 100 + s and the path ID 200 + s. Jumps and lookups accept
            // either, so 101 and 201 both mean state 1.
            stateConstants.push_back(CreateStateConstant(transitions.data(), (uint32_t)transitions.size(), states[s].speed, true, false, 0.0f, trees.data(),
                motionSets, 100 + s, 200 + s, 0, true, m_Allocator));
        }
        // The ID of entry i in this list is kAnyStateTransitionIDBase + i, which keeps it apart
        // from the states' own transitions.
        std::vector<TransitionConstant*> anyTransitions;
        for (const TransitionSpec& t : anyState)
            anyTransitions.push_back(MakeTransition(t));
        return CreateStateMachineConstant(stateConstants.data(), (uint32_t)stateConstants.size(), 0, anyTransitions.data(),
            (uint32_t)anyTransitions.size(), motionSets, m_Allocator);
    }

    // Checks the machine, then makes its records and wires the input. The blend count is the
    // number of leaves a motion set may yield at once: 1 for single clips, 2 for a blend between
    // two neighbours. A failed ASSERT returns from this function, not from the test that called
    // it.
    void Start(StateMachineConstant* machine, uint32_t maxBlendCount = 1)
    {
        m_Machine = machine;
        ASSERT_TRUE(ValidateStateMachineConstant(*m_Machine, "test machine"));
        m_Memory = CreateStateMachineMemory(m_Machine, m_Allocator);
        m_Workspace = CreateStateMachineWorkspace(m_Machine, maxBlendCount, m_Allocator);
        m_Output = CreateStateMachineOutput(m_Machine, maxBlendCount, m_Allocator);
        ASSERT_TRUE(m_Memory != nullptr && m_Workspace != nullptr && m_Output != nullptr);
        // Conditions carry only parameter IDs; this constant supplies the type and slot for them.
        // It has to be set by the caller before the first step.
        m_Workspace->m_ValuesConstant = m_Parameters;
        // Every leaf's clip lasts a second.
        for (uint32_t s = 0; s < m_Machine->m_StateConstantCount; ++s)
        {
            const StateConstant* state = m_Machine->m_StateConstantArray[s].Get();
            for (uint32_t m = 0; m < m_Machine->m_MotionSetCount; ++m)
            {
                // A motion set without motion has no tree memory and yields null, which the loop
                // below takes as nothing to fill.
                animation::BlendTreeMemory* treeMemory = GetBlendTreeMemory(state, m_Memory->m_StateMemoryArray[s].Get(), (int32_t)m);
                // Durations come from outside the evaluation, so they must be there before the
                // first step. With one second per clip at speed 1, normalised time and seconds are
                // the same number, which is what the traces count on.
                for (uint32_t leaf = 0; treeMemory != nullptr && leaf < treeMemory->m_NodeCount; ++leaf)
                    treeMemory->m_NodeDurationArray[leaf] = 1.0f;
            }
        }
        // The input keeps pointers to the fixture's members, so later changes to values, weights
        // or the request reach the next step without further wiring.
        m_Input.m_Values = m_Values;
        m_Input.m_MotionSetTimingWeightArray = m_TimingWeights;
        m_Input.m_GotoStateInfo = &m_Request;
    }

    // Works for bools and triggers only. The index is a slot within the array of the parameter's
    // type: given Speed, float slot 0, this would write bool slot 0, which is Go.
    void Set(uint32_t parameter, bool value) { m_Values->m_BoolValues[m_Parameters->m_ValueArray[parameter].m_Index] = value; }
    bool Get(uint32_t parameter) const { return m_Values->m_BoolValues[m_Parameters->m_ValueArray[parameter].m_Index]; }
    StateMemory* State(uint32_t state) { return m_Memory->m_StateMemoryArray[state].Get(); }

    // Advances the machine by one step and copies the result, so that traces of earlier steps stay
    // comparable after later ones.
    MachineTrace Step(float deltaTime)
    {
        m_Input.m_DeltaTime = deltaTime;
        EvaluateStateMachine(m_Machine, &m_Input, m_Output, m_Memory, m_Workspace);
        return MachineTrace { m_Memory->m_CurrentStateIndex, m_Memory->m_InTransition, m_Memory->m_TransitionId, m_Memory->m_NextStateIndex,
            m_Output->m_BlendFactor, ListLeaves(m_Output->m_Left->m_Lists[0]), ListLeaves(m_Output->m_Right->m_Lists[0]) };
    }

    // Runs one step per expected trace; the next state is compared only during a transition.
    void ExpectTrace(float deltaTime, const std::vector<MachineTrace>& expected)
    {
        // The steps go on from wherever the machine stands, so consecutive calls form one longer
        // run and the parameters can be changed between them.
        for (size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const MachineTrace actual = Step(deltaTime);
            const MachineTrace& want = expected[i];
            EXPECT_EQ(actual.state, want.state);
            EXPECT_EQ(actual.inTransition, want.inTransition);
            EXPECT_EQ(actual.transitionId, want.transitionId);
            if (want.inTransition)
            {
                EXPECT_EQ(actual.next, want.next);
            }
            EXPECT_NEAR(actual.blendFactor, want.blendFactor, 1e-5f);
            EXPECT_EQ(actual.left, want.left);
            EXPECT_EQ(actual.right, want.right);
        }
    }
};

TEST_F(KinetraStateMachine, ExitTimeStartsTheTransitionWithItsOvershoot)
{
    // From 0.7 to 0.8 the exit time 0.75 passes with 0.05 to spare: start progress 0.05 / 0.2.
    Start(MakeMachine({ StateSpec { { TransitionSpec { { ExitTime(0.75f) }, 1, 0.2f } } }, StateSpec {} }, {}));
    // Places the source just before its exit time without running up to it; the next step advances
    // from this time.
    State(0)->m_PreviousTime = 0.7f;
    // Progress grows by 0.1 / 0.2 = 0.5 per step: 0.25, 0.75, then 1.25, which completes the
    // transition in the third step. The fourth step shows that the destination stays.
    ExpectTrace(0.1f, {
                          { 0, true, 0, 1, 0.25f, { 0 }, { 1 } },
                          { 0, true, 0, 1, 0.75f, { 0 }, { 1 } },
                          { 1, false, 0, 0, 0.0f, { 1 }, {} },
                          { 1, false, 0, 0, 0.0f, { 1 }, {} },
                      });
    // The destination started at the overshoot: 0.05 of the source's second past its offset 0,
    // and ran on from there.
    EXPECT_NEAR(State(1)->m_PreviousTime, 0.05f + 0.3f, 1e-5f);
}

// Covers which exit times lie inside a step when the state's time wraps, and how much of the step
// is left over for the transition.
TEST_F(KinetraStateMachine, ExitTimesAcrossALoop)
{
    struct Case
    {
        const char* name;
        // Below 1 it counts in each cycle; from is the unwrapped time before the step, and the
        // overshoot is the part of the step after the exit time.
        float exitTime;
        float from;
        float step;
        bool fires;
        float overshoot;
    };
    // The step 0.9 to 1.1 passes 0.95 with 0.15 left and 1.05 with 0.05 left, while the next 0.5
    // comes at 1.5. A step includes its end and excludes its start, so an exit time on the border
    // of two steps fires in the first and not again in the second. The last row runs 1.25 to 1.75
    // and passes 1.5 with 0.25 left.
    const Case cases[] = {
        { "0.05 after the wrap", 0.05f, 0.9f, 0.2f, true, 0.05f },
        { "0.95 before the wrap", 0.95f, 0.9f, 0.2f, true, 0.15f },
        { "0.5 not crossed by 0.9 → 1.1", 0.5f, 0.9f, 0.2f, false, 0 },
        { "0.75 on the step's end", 0.75f, 0.5f, 0.25f, true, 0.0f },
        { "0.75 on the step's start", 0.75f, 0.75f, 0.25f, false, 0 },
        { "0.5 in the second cycle", 0.5f, 1.25f, 0.5f, true, 0.25f },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A new machine and new memory per row, so a transition left running by one row does not
        // reach the next.
        Start(MakeMachine({ StateSpec { { TransitionSpec { { ExitTime(row.exitTime) }, 1, 0.5f } } }, StateSpec {} }, {}));
        State(0)->m_PreviousTime = row.from;
        const MachineTrace trace = Step(row.step);
        EXPECT_EQ(trace.inTransition, row.fires);
        if (row.fires)
        {
            // Transition time is progress, not seconds: an overshoot of 0.15 over a duration of
            // 0.5 gives 0.3. The destination's own time, checked next, starts at the plain 0.15.
            EXPECT_NEAR(m_Memory->m_TransitionTime, row.overshoot / 0.5f, 1e-5f);
            EXPECT_NEAR(m_Output->m_Right->m_CurrentTime, row.overshoot, 1e-5f);
        }
    }

    // An exit time above 1 fires once, in the step whose unwrapped time passes it.
    Start(MakeMachine({ StateSpec { { TransitionSpec { { ExitTime(2.5f) }, 1, 0.5f } } }, StateSpec {} }, {}));
    // Ten steps of 0.25 end exactly at 2.5, as quarters add up without rounding, so the firing
    // step has index 9. If only the fraction were compared, the transition would fire at 0.5, in
    // the step with index 1.
    int firingStep = -1;
    for (int step = 0; step < 10 && firingStep < 0; ++step)
        if (Step(0.25f).inTransition)
            firingStep = step;
    EXPECT_EQ(firingStep, 9);

    // A transition without conditions never fires.
    Start(MakeMachine({ StateSpec { { TransitionSpec { {}, 1, 0.5f } } }, StateSpec {} }, {}));
    // Eight quarters run through two whole cycles, so a loop's end does not set it off either.
    for (int step = 0; step < 8; ++step)
        EXPECT_FALSE(Step(0.25f).inTransition);
}

TEST_F(KinetraStateMachine, AZeroLengthTransitionCompletesInItsStep)
{
    // The first step ends at 0.3 and the second passes 0.5 on its way to 0.6. With no duration the
    // transition is over in that same step: the trace goes from state 0 to state 1 without showing
    // a transition between them, and the destination stands at the overshoot of 0.1.
    Start(MakeMachine({ StateSpec { { TransitionSpec { { ExitTime(0.5f) }, 1, 0.0f } } }, StateSpec {} }, {}));
    ExpectTrace(0.3f, {
                          { 0, false, 0, 0, 0.0f, { 0 }, {} },
                          { 1, false, 0, 0, 0.0f, { 1 }, {} },
                      });
    EXPECT_NEAR(State(1)->m_PreviousTime, 0.1f, 1e-5f);
}

TEST_F(KinetraStateMachine, WhatMayInterruptARunningTransition)
{
    // State 0 leaves by transitions 0 … 3 (on Run, Jump, Go and the float above 1) to states 1 … 4;
    // the any-state transition (on the int not 0) leads to state 5. Transition 2 runs first.
    struct Case
    {
        const char* name;
        // The flag of transition 2, the one that is running when the row's parameter is raised.
        bool atomic;
        // Writes the slots directly: bool 0 is Go, 1 is Run, 2 is Jump, and Speed and Count are
        // slot 0 of their own arrays.
        std::function<void(kinetra::ValueArray*)> raise;
        // The transition expected to run after the raise. An ID of 2 means that nothing took over.
        uint32_t transitionId;
        uint32_t next;
    };
    // While transition 2 runs, transitions of a lower index and those from any state may replace
    // it, but not one of a higher index. Its own conditions still hold and do not restart it. The
    // atomic row raises two that would otherwise take over, and neither does.
    const Case cases[] = {
        { "state transition 0", false, [](kinetra::ValueArray* v) { v->m_BoolValues[1] = true; }, 0, 1 },
        { "state transition 1", false, [](kinetra::ValueArray* v) { v->m_BoolValues[2] = true; }, 1, 2 },
        { "any-state transition", false, [](kinetra::ValueArray* v) { v->m_IntValues[0] = 3; }, kAnyStateTransitionIDBase, 5 },
        { "transition 2 itself", false, [](kinetra::ValueArray* v) { v->m_BoolValues[0] = true; }, 2, 3 },
        { "state transition 3", false, [](kinetra::ValueArray* v) { v->m_FloatValues[0] = 2.0f; }, 2, 3 },
        { "nothing, atomic", true, [](kinetra::ValueArray* v) { v->m_BoolValues[1] = true; v->m_IntValues[0] = 3; }, 2, 3 },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Clears what the row before has raised; otherwise Run would still be set and transition 0
        // would start first.
        SetUp();
        const ConditionSpec overOne { kConditionModeGreater, kSpeed, 1.0f, 0 };
        // The int starts at 0, so the any-state transition stays shut until a row raises it.
        const ConditionSpec notZero { kConditionModeNotEqual, kCount, 0.0f, 0 };
        // Transition i leads to state i + 1, so the ID and the destination in a row confirm each
        // other.
        const StateSpec source { {
            TransitionSpec { { If(kRun) }, 1, 1.0f, false },
            TransitionSpec { { If(kJump) }, 2, 1.0f, false },
            TransitionSpec { { If(kGo) }, 3, 1.0f, row.atomic },
            TransitionSpec { { overOne }, 4, 1.0f, false },
        } };
        Start(MakeMachine({ source, {}, {}, {}, {}, {} }, { TransitionSpec { { notZero }, 5, 1.0f, false } }));
        Set(kGo, true);
        const MachineTrace started = Step(0.1f);
        // The rest of the row means nothing unless transition 2 is the one running, so the test
        // stops here if it is not.
        ASSERT_EQ(started.transitionId, 2u);
        // Transition 2 runs to state 3 with its trigger still set (it is consumed on completion).
        EXPECT_TRUE(Get(kGo));
        row.raise(m_Values);
        const MachineTrace trace = Step(0.1f);
        EXPECT_TRUE(trace.inTransition);
        EXPECT_EQ(trace.transitionId, row.transitionId);
        EXPECT_EQ(trace.next, row.next);
        // The source stays the current state.
        EXPECT_EQ(trace.state, 0u);
        // Set when another transition has replaced the running one; it stays clear where
        // transition 2 goes on.
        EXPECT_EQ(m_Memory->m_InInterruptedTransition, row.transitionId != 2);
    }
}

TEST_F(KinetraStateMachine, TheFirstFiringAnyStateTransitionWins)
{
    // Run opens the state's own transition, to state 3, and the second any-state one, to state 2.
    // Jump opens the first any-state one, to state 1. The destination therefore shows which of
    // them was chosen.
    Start(MakeMachine({ StateSpec { { TransitionSpec { { If(kRun) }, 3, 0.5f } } }, {}, {}, {} },
        { TransitionSpec { { If(kJump) }, 1, 0.5f }, TransitionSpec { { If(kRun) }, 2, 0.5f } }));
    Set(kRun, true);
    Set(kJump, true);
    // A transition opened by a bool has no overshoot, so its first step shows a blend factor of 0,
    // unlike one that starts at an exit time.
    ExpectTrace(0.1f, { { 0, true, kAnyStateTransitionIDBase, 1, 0.0f, { 0 }, { 1 } } });
    // Later the first no longer holds: the second any-state transition still beats the state's.
    SetUp();
    Start(MakeMachine({ StateSpec { { TransitionSpec { { If(kRun) }, 3, 0.5f } } }, {}, {}, {} },
        { TransitionSpec { { If(kJump) }, 1, 0.5f }, TransitionSpec { { If(kRun) }, 2, 0.5f } }));
    Set(kRun, true);
    ExpectTrace(0.1f, { { 0, true, kAnyStateTransitionIDBase + 1, 2, 0.0f, { 0 }, { 2 } } });
}

TEST_F(KinetraStateMachine, JumpsToStates)
{
    Start(MakeMachine({ {}, {}, {} }, { TransitionSpec { { If(kRun) }, 1, 0.25f } }));
    // An ID no state has stays pending.
    m_Request.m_StateID = 999;
    // The flag marks the request as pending. The machine clears it once it has taken the jump, and
    // the test sets it by hand.
    m_Memory->m_ActiveGotoState = true;
    // With nowhere to go, the machine runs on in state 0 as if nothing had been asked for.
    ExpectTrace(0.25f, { { 0, false, 0, 0, 0.0f, { 0 }, {} } });
    EXPECT_TRUE(m_Memory->m_ActiveGotoState);

    // State 2 by its path ID: a transition of ID 30000 over half the source's length, starting
    // at 0.5 of the destination.
    m_Request = GotoStateInfo { 202, 0.5f, 0.5f, 0.0f, 0.0f };
    // The flag is still set from the request that found no state, so changing the request's
    // content is enough to make the jump start now.
    ExpectTrace(0.25f, { { 0, true, kGotoTransitionID, 2, 0.0f, { 0 }, { 2 } } });
    EXPECT_FALSE(m_Memory->m_ActiveGotoState);
    // The destination already advances in the step that starts the jump: 0.5 plus the step's 0.25.
    // The blend factor is still 0 in that step.
    EXPECT_NEAR(m_Output->m_Right->m_CurrentTime, 0.75f, 1e-6f);
    // Nothing interrupts it, not even an any-state transition that holds.
    Set(kRun, true);
    // Half of the source's one second is 0.5 s, so each step adds 0.5 and the second one completes
    // the jump. Run holds all along, yet the completing step does not start another transition;
    // that waits for the step after it.
    ExpectTrace(0.25f, {
                           { 0, true, kGotoTransitionID, 2, 0.5f, { 0 }, { 2 } },
                           { 2, false, 0, 0, 0.0f, { 2 }, {} },
                       });
    // Afterwards transitions are tried again.
    ExpectTrace(0.25f, { { 2, true, kAnyStateTransitionIDBase, 1, 0.0f, { 2 }, { 1 } } });
}

TEST_F(KinetraStateMachine, TriggersAreConsumedByTransitionsThatCompleteLater)
{
    // Go (a trigger) and Run (a bool) both open the transition.
    Start(MakeMachine({ StateSpec { { TransitionSpec { { If(kGo), If(kRun) }, 1, 0.5f } } }, {} }, {}));
    Set(kGo, true);
    Set(kRun, true);
    // The starting step counts as progress 0 and the next adds 0.25 / 0.5, so two steps leave the
    // transition half done.
    ExpectTrace(0.25f, {
                           { 0, true, 0, 1, 0.0f, { 0 }, { 1 } },
                           { 0, true, 0, 1, 0.5f, { 0 }, { 1 } },
                       });
    // Still set halfway: a trigger is reset when the transition completes, not when it starts.
    EXPECT_TRUE(Get(kGo));
    ExpectTrace(0.25f, { { 1, false, 0, 0, 0.0f, { 1 }, {} } });
    // Only the trigger is reset. Run opened the same transition and keeps its value, as bools
    // belong to whoever sets them.
    EXPECT_FALSE(Get(kGo));
    EXPECT_TRUE(Get(kRun));

    // One that starts and completes within a step (an exit time with no duration) consumes none.
    SetUp();
    // The step from 0 to 0.25 passes 0.2, and with no duration the transition starts and ends
    // there, a path that leaves Go set.
    Start(MakeMachine({ StateSpec { { TransitionSpec { { If(kGo), ExitTime(0.2f) }, 1, 0.0f } } }, {} }, {}));
    Set(kGo, true);
    ExpectTrace(0.25f, { { 1, false, 0, 0, 0.0f, { 1 }, {} } });
    EXPECT_TRUE(Get(kGo));
}

TEST_F(KinetraStateMachine, SpeedsOfMinusOneAndZero)
{
    // State 0 plays backwards. State 1 stands still and can be left by Run.
    StateSpec backward;
    backward.speed = -1.0f;
    StateSpec held;
    held.speed = 0.0f;
    held.transitions = { TransitionSpec { { If(kRun) }, 0, 0.5f } };
    Start(MakeMachine({ backward, held }, {}));
    Step(0.25f);
    // Backwards: the leaf's reverse flag is inverted, the time advances as at speed 1.
    EXPECT_TRUE(m_Output->m_Left->m_Lists[0].m_Reverse[0]);
    EXPECT_NEAR(m_Output->m_Left->m_CurrentTime, 0.25f, 1e-6f);

    // Speed 0 holds the time and keeps a finite duration, so a transition out of it runs its course.
    m_Request = GotoStateInfo { 101, 0.4f, 0.0f, 1.0f, 0.0f };
    // The request names state 1 by its name ID, with a transition of no length, so a single step
    // is enough to arrive there.
    m_Memory->m_ActiveGotoState = true;
    Step(0.25f);
    ASSERT_EQ(m_Memory->m_CurrentStateIndex, 1u);
    // Four steps add up to a whole second, a full cycle at speed 1, and none of it may reach the
    // time. The comparison is exact because the time is held, not added to.
    for (int i = 0; i < 4; ++i)
    {
        Step(0.25f);
        EXPECT_EQ(m_Output->m_Left->m_CurrentTime, 0.4f + 1.0f);
        // A clip length divided by a speed of 0 would be infinite, and a transition whose duration
        // is a share of that would make no progress.
        EXPECT_EQ(State(1)->m_Duration, 1.0f);
    }
    Set(kRun, true);
    // The held state counts as one second long, so half of it is 0.5 s and each step adds 0.5 of
    // progress. The third step completes the transition.
    ExpectTrace(0.25f, {
                           { 1, true, 0, 0, 0.0f, { 1 }, { 0 } },
                           { 1, true, 0, 0, 0.5f, { 1 }, { 0 } },
                           { 0, false, 0, 0, 0.0f, { 0 }, {} },
                       });
    EXPECT_FALSE(std::isnan(State(0)->m_PreviousTime));

    // A held state whose clips last nothing keeps its time too (0 / 0 would make it NaN).
    GetBlendTreeMemory(m_Machine->m_StateConstantArray[1].Get(), State(1), 0)->m_NodeDurationArray[0] = 0.0f;
    // With Run still set, the held state would be left again at once and its time could not be
    // observed.
    Set(kRun, false);
    m_Request = GotoStateInfo { 101, 0.25f, 0.0f, 1.0f, 0.0f };
    m_Memory->m_ActiveGotoState = true;
    Step(0.25f);
    ASSERT_EQ(m_Memory->m_CurrentStateIndex, 1u);
    Step(0.25f);
    // The request's 0.25 and 1.0 add up to 1.25, and neither the zero duration nor the zero speed
    // changes that in the second step.
    EXPECT_EQ(m_Output->m_Left->m_CurrentTime, 1.25f);
    EXPECT_EQ(State(1)->m_Duration, 0.0f);
}

// Runs one transition with one condition per row, without a machine, so the transition's answer is
// the condition's answer.
TEST(KinetraTransition, ConditionsReadOnlyTheirParameterType)
{
    kinetra::memory::ChainedAllocator allocator(8192);
    kinetra::ValueArrayConstant* parameters = kinetra::CreateValueArrayConstant(kParameterTypes, kParameterCount, allocator);
    for (uint32_t i = 0; i < kParameterCount; ++i)
        parameters->m_ValueArray[i].m_ID = ParameterID(i);
    kinetra::ValueArray* values = kinetra::CreateValueArray(parameters, allocator);
    // The trigger and bools true, the float 2.5, the int 3; the slot-0 entries of the other
    // arrays hold values that would make a mismatched read hold.
    values->m_BoolValues[0] = values->m_BoolValues[1] = values->m_BoolValues[2] = true;
    values->m_FloatValues[0] = 2.5f;
    values->m_IntValues[0] = 3;
    struct Case
    {
        const char* name;
        uint32_t mode;
        uint32_t parameter;
        float threshold;
        bool holds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A mode that does not fit the parameter's type does not hold, and neither does its opposite:
    // "if not" on a float is false rather than the negation of a false "if". Equals and not equal
    // are for ints, so 2.5 against 2.5 on the float fails. A NaN threshold follows IEEE rules, by
    // which greater is false and not equal is true.
    const Case cases[] = {
        { "if on a bool", kConditionModeIf, kRun, 0, true },
        { "if on a trigger", kConditionModeIf, kGo, 0, true },
        { "if not on a bool", kConditionModeIfNot, kRun, 0, false },
        { "if on an int", kConditionModeIf, kCount, 0, false },
        { "if not on a float", kConditionModeIfNot, kSpeed, 0, false },
        { "greater on a float", kConditionModeGreater, kSpeed, 2.0f, true },
        { "greater on an int", kConditionModeGreater, kCount, 2.0f, true },
        { "less on a float", kConditionModeLess, kSpeed, 2.0f, false },
        { "less on an int", kConditionModeLess, kCount, 4.0f, true },
        { "greater on a bool", kConditionModeGreater, kRun, 0.0f, false },
        { "greater than NaN", kConditionModeGreater, kSpeed, nan, false },
        { "equals on an int", kConditionModeEquals, kCount, 3.0f, true },
        { "equals on a float", kConditionModeEquals, kSpeed, 2.5f, false },
        { "not equal on an int", kConditionModeNotEqual, kCount, 3.0f, false },
        { "not equal to NaN", kConditionModeNotEqual, kCount, nan, true },
        { "not equal on a bool", kConditionModeNotEqual, kRun, 5.0f, false },
        { "a parameter the values lack", kConditionModeIf, kMissing, 0, false },
        { "an unknown mode", 9, kRun, 0, false },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        ConditionConstant* condition = CreateConditionConstant(row.mode, ParameterID(row.parameter), row.threshold, 0.0f, allocator);
        // Puts the parameter's ID in place directly, so that the unknown mode is what keeps this
        // row from holding and not a parameter that was not found.
        if (row.mode == 9)
            condition->m_EventID = ParameterID(row.parameter);
        TransitionConstant* transition = CreateTransitionConstant(&condition, 1, 0, 0.5f, 0.0f, true, 0, 0, allocator);
        TransitionInput input;
        input.m_Values = values;
        TransitionMemory memory;
        // Without a machine there is no workspace to carry the parameters' types and slots, so
        // they are handed over in the transition's memory.
        memory.m_ValuesConstant = parameters;
        TransitionOutput output;
        EvaluateTransition(transition, &input, &output, &memory, nullptr);
        EXPECT_EQ(output.m_DoTransition, row.holds);
    }
}

TEST_F(KinetraStateMachine, AutoWeightsAndTheListsOfEveryMotionSet)
{
    // Motion set 1 has motion in state 1 only.
    StateSpec first;
    // The auto weight of a motion set says how much of the current blend has motion there. Here
    // set 0 has motion in both states, so its weight stays 1 through a transition, while the
    // weight of set 1 follows the blend factor.
    first.motion = { true, false };
    first.transitions = { TransitionSpec { { If(kRun) }, 1, 0.5f } };
    StateSpec second;
    second.motion = { true, true };
    second.transitions = { TransitionSpec { { If(kJump) }, 0, 0.5f } };
    Start(MakeMachine({ first, second }, {}, 2));
    // Looks the value up at the time of the call, so one lambda serves the checks after each step.
    auto autoWeight = [&](uint32_t m) { return m_Memory->m_MotionSetAutoWeightArray[m]; };
    Step(0.25f);
    EXPECT_EQ(autoWeight(0), 1.0f);
    EXPECT_EQ(autoWeight(1), 0.0f);
    Set(kRun, true);
    // The first step starts the transition at progress 0 and the second brings it to 0.25 / 0.5.
    Step(0.25f);
    Step(0.25f);
    EXPECT_NEAR(m_Output->m_BlendFactor, 0.5f, 1e-6f);
    EXPECT_EQ(autoWeight(0), 1.0f);
    // Halfway from state 0 with nothing in set 1 to state 1 with motion there: 0 × 0.5 + 1 × 0.5.
    EXPECT_NEAR(autoWeight(1), 0.5f, 1e-6f);
    // Motion set 1's leaves are numbered over the states that have one: state 1's is leaf 0.
    EXPECT_EQ(ListLeaves(m_Output->m_Right->m_Lists[1]), std::vector<uint32_t> { 0 });
    // Cleared before the machine returns to state 0, where a Run that still held would start the
    // transition again.
    Set(kRun, false);
    Step(0.25f);
    ASSERT_EQ(m_Memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(autoWeight(1), 1.0f);
    // After completion the other node holds no list of any motion set.
    EXPECT_EQ(m_Output->m_Right->m_Lists[0].m_Count, 0u);
    EXPECT_EQ(m_Output->m_Right->m_Lists[1].m_Count, 0u);
    // Back to state 0: set 1 fades out with the blend factor.
    Set(kJump, true);
    Step(0.25f);
    Step(0.25f);
    // The opposite direction: 1 × 0.5 from state 1, which is being left, and 0 from state 0.
    EXPECT_NEAR(autoWeight(1), 0.5f, 1e-6f);
    // On completion the node that held state 1's leaves of both motion sets is emptied whole.
    Set(kJump, false);
    Step(0.25f);
    ASSERT_EQ(m_Memory->m_CurrentStateIndex, 0u);
    EXPECT_EQ(m_Output->m_Right->m_Lists[0].m_Count, 0u);
    EXPECT_EQ(m_Output->m_Right->m_Lists[1].m_Count, 0u);
    EXPECT_EQ(autoWeight(1), 0.0f);

    // A machine without states weighs nothing.
    StateMachineConstant* empty = CreateStateMachineConstant(nullptr, 0, 0, nullptr, 0, 2, m_Allocator);
    StateMachineMemory* memory = CreateStateMachineMemory(empty, m_Allocator);
    // Set to 1 beforehand, so the zeros below must have been written by the evaluation and are not
    // left over from creation.
    memory->m_MotionSetAutoWeightArray[0] = memory->m_MotionSetAutoWeightArray[1] = 1.0f;
    EvaluateStateMachine(empty, &m_Input, CreateStateMachineOutput(empty, 1, m_Allocator), memory, CreateStateMachineWorkspace(empty, 1, m_Allocator));
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray[1], 0.0f);
}

TEST_F(KinetraStateMachine, BlendTreesReadFloatParametersOnly)
{
    // State 0 plays a 1D blend on the parameter "Speed" (a float) and state 1 one on "Count" (an
    // int), between clips at thresholds 0 and 1.
    auto makeTree = [&](uint32_t state) {
        // Indices into the nodes array below, in which the blend is node 0 and its two clips are
        // nodes 1 and 2.
        const uint32_t children[] = { 1, 2 };
        const float thresholds[] = { 0.0f, 1.0f };
        // Clip IDs differ between the states (10 and 11, then 12 and 13), so the four clips become
        // four leaves: 0 and 1 for state 0, 2 and 3 for state 1.
        animation::BlendTreeNodeConstant* nodes[] = {
            animation::CreateBlendTreeNodeConstant(ParameterID(state == 0 ? kSpeed : kCount), 2, children, thresholds, m_Allocator),
            animation::CreateBlendTreeNodeConstant(10 + 2 * state, 1.0f, false, 0.0f, m_Allocator),
            animation::CreateBlendTreeNodeConstant(11 + 2 * state, 1.0f, false, 0.0f, m_Allocator),
        };
        return animation::CreateBlendTreeConstant(nodes, 3, m_Allocator);
    };
    // Two clips can play at once here, so the output and the workspace need room for two leaves.
    Start(MakeMachine({ StateSpec { { TransitionSpec { { If(kRun) }, 1, 0.0f } } }, StateSpec {} }, {}, 1, makeTree), 2);
    // At 0.25 between the thresholds 0 and 1, the first clip gets 0.75 and the second 0.25.
    m_Values->m_FloatValues[0] = 0.25f;
    // An int of 1 would select the second clip, leaf 3, if it were read as a number. That makes
    // the expected leaf 2 below prove that it was not.
    m_Values->m_IntValues[0] = 1;
    Step(0.1f);
    const MotionSetBlendList& blended = m_Output->m_Left->m_Lists[0];
    ASSERT_EQ(blended.m_Count, 2u);
    EXPECT_EQ(blended.m_LeafIndices[0], 0u);
    EXPECT_NEAR(blended.m_Weights[0], 0.75f, 1e-6f);
    EXPECT_EQ(blended.m_LeafIndices[1], 1u);
    EXPECT_NEAR(blended.m_Weights[1], 0.25f, 1e-6f);
    // The int parameter reaches its tree as 0, whatever its value: only the first clip plays.
    Set(kRun, true);
    Step(0.1f);
    Step(0.1f);
    ASSERT_EQ(m_Memory->m_CurrentStateIndex, 1u);
    EXPECT_EQ(ListLeaves(m_Output->m_Left->m_Lists[0]), std::vector<uint32_t> { 2 });
}

TEST_F(KinetraStateMachine, LookupsByID)
{
    // State 1's path ID is state 2's name ID: the lower index wins.
    StateMachineConstant* machine = MakeMachine({ StateSpec { { TransitionSpec { { If(kRun) }, 1, 0.5f, false } } }, {}, {} },
        { TransitionSpec { { If(kRun) }, 2, 0.5f } });
    machine->m_StateConstantArray[1]->m_PathID = 555;
    machine->m_StateConstantArray[2]->m_NameID = 555;
    // The search goes state by state and compares both IDs of one before moving on. Trying all
    // name IDs first would give 2.
    EXPECT_EQ(GetStateIndex(machine, 555), 1u);
    EXPECT_EQ(GetStateIndex(machine, 202), 2u);
    EXPECT_EQ(GetStateIndex(machine, 200), 0u);
    // The value for an ID that no state has; it must be checked before it is used as an index.
    EXPECT_EQ(GetStateIndex(machine, 7), 0xFFFFFFFFu);
    const StateConstant* state = machine->m_StateConstantArray[0].Get();
    EXPECT_EQ(GetTransitionConstant(machine, state, 0), state->m_TransitionConstantArray[0].Get());
    // State 0 has a single transition, so index 1 is just past the end and gives null rather than
    // a neighbour.
    EXPECT_EQ(GetTransitionConstant(machine, state, 1), nullptr);
    EXPECT_EQ(GetTransitionConstant(machine, state, kAnyStateTransitionIDBase), machine->m_AnyStateTransitionConstantArray[0].Get());
    EXPECT_EQ(GetTransitionConstant(machine, state, kAnyStateTransitionIDBase + 1), nullptr);
    // A jump comes from a request and has no constant, so callers must be ready for null while one
    // is running.
    EXPECT_EQ(GetTransitionConstant(machine, state, kGotoTransitionID), nullptr);
    StateMachineMemory* memory = CreateStateMachineMemory(machine, m_Allocator);
    // The current transition is set by hand, as no step is run here. Transition 0 was made with
    // the atomic flag off and the any-state one with the default, on.
    memory->m_TransitionId = 0;
    EXPECT_FALSE(IsCurrentTransitionAtomic(machine, memory));
    memory->m_TransitionId = kAnyStateTransitionIDBase;
    EXPECT_TRUE(IsCurrentTransitionAtomic(machine, memory));
    memory->m_TransitionId = kGotoTransitionID;
    // A jump counts as not atomic here although nothing interrupts it in JumpsToStates, so this
    // answer alone does not tell whether a running jump can be interrupted.
    EXPECT_FALSE(IsCurrentTransitionAtomic(machine, memory));
    StateMachineWorkspace* workspace = CreateStateMachineWorkspace(machine, 1, m_Allocator);
    // Workspaces are found by the same IDs as the constants: below the base in the state's own
    // array, from the base on in the machine's.
    EXPECT_EQ(GetTransitionWorkspace(workspace, workspace->m_StateWorkspaceArray[0], 0), workspace->m_StateWorkspaceArray[0]->m_TransitionWorkspaceArray[0]);
    EXPECT_EQ(GetTransitionWorkspace(workspace, workspace->m_StateWorkspaceArray[0], kAnyStateTransitionIDBase), workspace->m_AnyStateTransitionWorkspaceArray[0]);
}

TEST(KinetraStateConstant, StoredIDsReadIntoThePathIDAfterTheAnimatorsClassInitialisation)
{
    // The conversion is registered by this call. Data stored under the old name m_ID depends on it
    // to arrive in m_PathID.
    Animator::InitializeClass();
    const OldFieldNameSet* oldNames = GetAllowedNameConversions("StateConstant", "m_PathID");
    ASSERT_NE(oldNames, nullptr);
    EXPECT_EQ(oldNames->count(ConversionNameString("m_ID")), 1u);
}

TEST_F(KinetraStateMachine, ChecksOfMachinesFromData)
{
    struct Case
    {
        const char* name;
        std::function<void(StateMachineConstant*)> mutate;
        // A part of the expected log text, or null for the one machine that must pass.
        const char* message;
    };
    // Most rows damage one field of a machine with two states, two motion sets, a transition in
    // each state and one from any state. In each set state 0 has leaf 0 and state 1 has leaf 1, so
    // a leaf offset of 2 is just past the end. A tree index of -1 means no tree, which then
    // contradicts the one listed leaf.
    const Case cases[] = {
        { "a well-formed machine", [](StateMachineConstant*) {}, nullptr },
        { "the default state past the states", [](StateMachineConstant* m) { m->m_DefaultState = 2; }, "the default state 2 is not among the 2 states" },
        { "a missing state", [](StateMachineConstant* m) { m->m_StateConstantArray[1] = nullptr; }, "state 1 is missing" },
        { "a destination past the states", [](StateMachineConstant* m) { m->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 2; },
            "state 0 transition 0 leads to state 2 of 2" },
        { "an any-state destination past the states", [](StateMachineConstant* m) { m->m_AnyStateTransitionConstantArray[0]->m_DestinationState = 9; },
            "any-state transition 0 leads to state 9 of 2" },
        { "a missing condition", [](StateMachineConstant* m) { m->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_ConditionConstantArray[0] = nullptr; },
            "lacks its condition 0" },
        { "a motion set count unlike the machine's", [](StateMachineConstant* m) { m->m_MotionSetCount = 3; }, "has 2 motion sets of the machine's 3" },
        // Checked against the states' stored arrays before anything is sized by it.
        { "a motion set count of 2^32-1", [](StateMachineConstant* m) { m->m_MotionSetCount = 0xFFFFFFFFu; }, "has 2 motion sets of the machine's 4294967295" },
        { "a motion set count of 2^31-1", [](StateMachineConstant* m) { m->m_MotionSetCount = 0x7FFFFFFFu; }, "has 2 motion sets of the machine's 2147483647" },
        { "a blend tree index past the trees", [](StateMachineConstant* m) { m->m_StateConstantArray[1]->m_BlendTreeConstantIndexArray[0] = 2; },
            "names blend tree 2 of 2" },
        { "leaves without a tree", [](StateMachineConstant* m) { m->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[1] = -1; },
            "lists 1 leaves for the 0 of motion set 1" },
        { "a leaf offset past the motion set's leaves", [](StateMachineConstant* m) { m->m_StateConstantArray[1]->m_LeafInfoArray[0].m_IndexOffset = 2; },
            "start at 2, past the 2 of motion set 0" },
        { "a bad blend tree", [](StateMachineConstant* m) { m->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0] = nullptr; },
            "node 0 is missing" },
        { "more transitions than their IDs hold", [](StateMachineConstant* m) { m->m_AnyStateTransitionConstantCount = 10001; }, "10001 transitions from any state" },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        StateSpec state;
        state.motion = { true, true };
        state.transitions = { TransitionSpec { { If(kRun) }, 1, 0.5f } };
        StateMachineConstant* machine = MakeMachine({ state, state }, { TransitionSpec { { If(kGo) }, 0, 0.5f } }, 2);
        // Some rows raise a count far above what its array holds, so the check has to reject the
        // count before walking the array by it.
        row.mutate(machine);
        // Begins after the machine has been built, so that the captured text comes from the check.
        TestLogCapture log;
        EXPECT_EQ(ValidateStateMachineConstant(*machine, "Base Layer"), row.message == nullptr);
        if (row.message != nullptr)
        {
            // The name passed in must appear in the message, which lets a reader of the log find
            // the machine concerned.
            EXPECT_TRUE(log.Contains("'Base Layer'")) << log.Text();
            EXPECT_TRUE(log.Contains(row.message)) << log.Text();
        }
    }
}

// Starts with a budget of 0 and raises it by one per round until the whole chain can be made, so
// the creation functions are made to fail at one point after another.
TEST(KinetraStateMachineCreation, GivesEverythingBackWhenTheAllocatorFails)
{
    bool made = false;
    for (int budget = 0; !made; ++budget)
    {
        SCOPED_TRACE(budget);
        kinetra_test::BudgetAllocator allocator(budget);
        // Each object is created only if the one before it exists. After the first failure all the
        // later pointers are null, which is why the Destroy functions below must accept null.
        ConditionConstant* condition = CreateConditionConstant(kConditionModeIf, 1, 0, 0, allocator);
        TransitionConstant* transition = condition != nullptr ? CreateTransitionConstant(&condition, 1, 1, 0.5f, 0, true, 0, 0, allocator) : nullptr;
        // The second entry stays null, so a motion set without a tree goes through creation and
        // destruction as well.
        animation::BlendTreeConstant* trees[2] = {};
        trees[0] = transition != nullptr ? animation::CreateBlendTreeConstant(7, allocator) : nullptr;
        StateConstant* states[2] = {};
        states[0] = trees[0] != nullptr ? CreateStateConstant(&transition, 1, 1, true, false, 0, trees, 2, 1, 2, 3, false, allocator) : nullptr;
        states[1] = states[0] != nullptr ? CreateStateConstant(nullptr, 0, 1, true, false, 0, trees, 2, 4, 5, 6, false, allocator) : nullptr;
        // The same transition serves state 0 and the any-state list, and both states share a tree.
        // Creating a machine therefore does not hand it ownership of its parts.
        StateMachineConstant* machine = states[1] != nullptr ? CreateStateMachineConstant(states, 2, 0, &transition, 1, 2, allocator) : nullptr;
        StateMachineMemory* memory = machine != nullptr ? CreateStateMachineMemory(machine, allocator) : nullptr;
        StateMachineWorkspace* workspace = memory != nullptr ? CreateStateMachineWorkspace(machine, 1, allocator) : nullptr;
        StateMachineOutput* output = workspace != nullptr ? CreateStateMachineOutput(machine, 1, allocator) : nullptr;
        StateMachineInput* input = output != nullptr ? CreateStateMachineInput(machine, allocator) : nullptr;
        StateOutput* stateOutput = input != nullptr ? CreateStateOutput(allocator) : nullptr;
        // The last link of the chain exists only if all before it do, so it alone decides whether
        // the loop ends.
        made = stateOutput != nullptr;
        DestroyStateOutput(stateOutput, allocator);
        DestroyStateMachineInput(input, allocator);
        DestroyStateMachineOutput(output, allocator);
        DestroyStateMachineWorkspace(workspace, allocator);
        DestroyStateMachineMemory(memory, allocator);
        // Destroying the machine leaves its states, trees, transitions and conditions alone, so
        // they are destroyed separately, once each, from the outermost object inwards.
        DestroyStateMachineConstant(machine, allocator);
        DestroyStateConstant(states[0], allocator);
        DestroyStateConstant(states[1], allocator);
        animation::DestroyBlendTreeConstant(trees[0], allocator);
        DestroyTransitionConstant(transition, allocator);
        DestroyConditionConstant(condition, allocator);
        // Checked in the failing rounds too: a creation function that fails halfway has to return
        // what it had already allocated.
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }
}

TEST_F(KinetraStateMachine, AMovedCopyRunsAsTheOriginal)
{
    StateSpec first;
    first.motion = { true, true };
    first.transitions = { TransitionSpec { { ExitTime(0.5f) }, 1, 0.5f } };
    StateSpec second = first;
    second.transitions = { TransitionSpec { { ExitTime(0.75f) }, 0, 0.25f } };
    StateMachineConstant* original = MakeMachine({ first, second }, {}, 2);
    size_t size = 0;
    // Writes the machine and all it refers to into one block and reports the size, so the whole
    // can be moved with a single memcpy.
    StateMachineConstant* copy = CopyBlob(*original, m_Allocator, size);
    ASSERT_NE(copy, nullptr);
    // Rounds the size up to whole 8-byte words and adds two in front. A size of 100 would give 13
    // + 2 words, that is 104 bytes after the 16 that are skipped. The copy thus starts on a word
    // boundary.
    std::vector<uint64_t> moved((size + 7) / 8 + 2);
    memcpy(moved.data() + 2, copy, size);
    // Destroys the block the bytes came from. A reference that still held an absolute address
    // would now lead to 0xCD bytes, so the run below works only if references are relative to
    // where they are stored.
    memset(static_cast<void*>(copy), 0xCD, size);
    StateMachineConstant* relocated = reinterpret_cast<StateMachineConstant*>(moved.data() + 2);
    // State 0 has one leaf in motion set 1, so state 1's begins at 1. Reading it goes through two
    // references of the moved block.
    EXPECT_EQ(relocated->m_StateConstantArray[1]->m_LeafInfoArray[1].m_IndexOffset, 1u);

    std::vector<MachineTrace> traces[2];
    for (int run = 0; run < 2; ++run)
    {
        // Start also runs the checks on the machine, so the moved block has to pass them as well.
        Start(run == 0 ? original : relocated);
        // Twelve steps make 1.8 s. State 0 passes 0.5 in the fourth, from 0.45 to 0.6, and the
        // transition, at 0.2 and then 0.3 more per step, completes in the seventh. State 1 then
        // passes 0.75 in the ninth, so both transitions are exercised.
        for (int step = 0; step < 12; ++step)
            traces[run].push_back(Step(0.15f));
    }
    for (size_t i = 0; i < traces[0].size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(traces[1][i].state, traces[0][i].state);
        // Compared without tolerance: the same constants and the same steps must give the same
        // bits.
        EXPECT_EQ(traces[1][i].blendFactor, traces[0][i].blendFactor);
        EXPECT_EQ(traces[1][i].left, traces[0][i].left);
        EXPECT_EQ(traces[1][i].right, traces[0][i].right);
    }
    // Both states were visited.
    EXPECT_TRUE(std::any_of(traces[0].begin(), traces[0].end(), [](const MachineTrace& t) { return t.state == 1; }));
}
}

namespace
{
TEST_F(KinetraStateMachine, OneConstantServesSeveralThreadsAtOnce)
{
    // Two states that leave each other by exit times, each blending two clips by the float.
    auto makeTree = [&](uint32_t state) {
        const uint32_t children[] = { 1, 2 };
        const float thresholds[] = { 0.0f, 1.0f };
        animation::BlendTreeNodeConstant* nodes[] = {
            animation::CreateBlendTreeNodeConstant(ParameterID(kSpeed), 2, children, thresholds, m_Allocator),
            animation::CreateBlendTreeNodeConstant(10 + 2 * state, 1.0f, false, 0.0f, m_Allocator),
            animation::CreateBlendTreeNodeConstant(11 + 2 * state, 1.0f, false, 0.0f, m_Allocator),
        };
        return animation::CreateBlendTreeConstant(nodes, 3, m_Allocator);
    };
    // Held as const, since the threads share it: whatever changes during a run belongs in the
    // memory, workspace and output that each thread makes for itself.
    const StateMachineConstant* machine = MakeMachine({ StateSpec { { TransitionSpec { { ExitTime(0.8f) }, 1, 0.3f } } },
                                                          StateSpec { { TransitionSpec { { ExitTime(0.6f) }, 0, 0.2f } } } },
        {}, 1, makeTree);
    const kinetra::ValueArrayConstant* parameters = m_Parameters;
    // Each thread runs its own records over the shared constants: the states, leaves and weights
    // of every step.
    auto run = [machine, parameters](std::vector<float>* trace) {
        // Each run has its own allocator, as the fixture's would otherwise be used by several
        // threads at once.
        kinetra::memory::ChainedAllocator allocator(1 << 14);
        StateMachineMemory* memory = CreateStateMachineMemory(machine, allocator);
        StateMachineWorkspace* workspace = CreateStateMachineWorkspace(machine, 2, allocator);
        StateMachineOutput* output = CreateStateMachineOutput(machine, 2, allocator);
        kinetra::ValueArray* values = kinetra::CreateValueArray(parameters, allocator);
        workspace->m_ValuesConstant = parameters;
        for (uint32_t s = 0; s < machine->m_StateConstantCount; ++s)
        {
            animation::BlendTreeMemory* treeMemory = GetBlendTreeMemory(machine->m_StateConstantArray[s].Get(), memory->m_StateMemoryArray[s].Get(), 0);
            // The two clips differ in length, so the float affects the timing of the exit times as
            // well as the leaf weights.
            treeMemory->m_NodeDurationArray[0] = 1.0f;
            treeMemory->m_NodeDurationArray[1] = 2.0f;
        }
        GotoStateInfo request;
        float timing[1] = { 1.0f };
        StateMachineInput input;
        input.m_Values = values;
        input.m_MotionSetTimingWeightArray = timing;
        input.m_GotoStateInfo = &request;
        input.m_DeltaTime = 0.05f;
        // 400 steps of 0.05 s make 20 s, long enough for the states to take turns many times while
        // the threads overlap.
        for (int step = 0; step < 400; ++step)
        {
            // The sine is shifted and scaled to stay between 0 and 1, the thresholds of the blend,
            // so the weights keep changing throughout the run.
            values->m_FloatValues[0] = 0.5f + 0.5f * std::sin(0.05f * (float)step);
            EvaluateStateMachine(machine, &input, output, memory, workspace);
            trace->push_back((float)memory->m_CurrentStateIndex);
            trace->push_back(output->m_BlendFactor);
            // The lists vary in length, so a run with an extra or a missing leaf also differs in
            // the length of its trace.
            for (const StateBlendNode* node : { output->m_Left, output->m_Right })
                for (uint32_t i = 0; i < node->m_Lists[0].m_Count; ++i)
                {
                    trace->push_back((float)node->m_Lists[0].m_LeafIndices[i]);
                    trace->push_back(node->m_Lists[0].m_Weights[i]);
                }
        }
    };
    std::vector<float> traces[4];
    std::vector<std::thread> threads;
    // The vectors already exist in a fixed array, so the pointer each thread receives stays valid
    // while the others are started.
    for (std::vector<float>& trace : traces)
        threads.emplace_back(run, &trace);
    // All threads must have ended before their traces are read below.
    for (std::thread& thread : threads)
        thread.join();
    std::vector<float> alone;
    // The same run on the test's own thread, with no other running, gives the reference.
    run(&alone);
    // Exact equality of all the floats: a value that leaked from one run into another would show
    // up as a difference here.
    for (const std::vector<float>& trace : traces)
        EXPECT_EQ(trace, alone);
}
}
