// The update lists: call order by queue and by adding, and what removing and adding during a
// walk does to the running pass and the next one.
#include "Runtime/GameCode/BehaviourManager.h"

#include <array>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/BehaviourTestFixture.h"

namespace
{
// Each test makes behaviours with Make, adds them and compares the log that Pass returns, which is
// the call order of a single Update. Most of them run two passes: the first shows what a change
// does to the walk in progress, the second what it leaves in the lists. Changes during a walk come
// from an onUpdate hook that clears itself, so they happen in the first pass alone. The allocation
// test compares counts per memory label instead of calls.
typedef std::vector<std::string> Calls;

// Kept on the stack so that taking the counts allocates nothing itself.
typedef std::array<int, kMemLabelCount> LabelCounts;

LabelCounts AllocationCountsByLabel()
{
    LabelCounts counts;
    for (int label = 0; label < kMemLabelCount; ++label)
        counts[(size_t)label] = GetMemoryManager().GetAllocCount(MemLabelId((MemLabelIdentifier)label));
    return counts;
}
typedef BehaviourListFixture BehaviourLists;
}

TEST_F(BehaviourLists, BehavioursOfOneQueueRunInTheOrderTheyWereAddedInEveryPass)
{
    RecordingBehaviour& a = Make("A");
    RecordingBehaviour& b = Make("B");
    a.Add();
    b.Add();
    EXPECT_EQ(Pass(), (Calls{ "A", "B" }));
    EXPECT_EQ(Pass(), (Calls{ "A", "B" }));
}

// The queues are added in descending order, so the expected result can only come from the map's
// key order, not from the order of adding.
TEST_F(BehaviourLists, QueuesRunInAscendingIndexNegativeFirst)
{
    Make("five", 5).Add();
    Make("zero", 0).Add();
    Make("engine", -1).Add();
    Make("early", -100).Add();
    EXPECT_EQ(Pass(), (Calls{ "early", "engine", "zero", "five" }));
}

// A is moved to the active list before its call, while B and C are still on the walk list. Adding
// B again therefore takes it out of the walk and into the pending list: the first pass logs A, C
// and the second A, C, B. Removing A from its own call comes too late for the first pass.
TEST_F(BehaviourLists, ChangesDuringTheWalkFollowTheWalkList)
{
    struct Case
    {
        const char* name;
        // What A does during its call, given A, B and C of one queue.
        std::function<void(RecordingBehaviour& a, RecordingBehaviour& b, RecordingBehaviour& c)> change;
        Calls firstPass;
        Calls secondPass;
    };
    const Case cases[] = {
        { "A removes C", [](RecordingBehaviour&, RecordingBehaviour&, RecordingBehaviour& c) { c.Remove(); }, { "A", "B" }, { "A", "B" } },
        { "A removes and re-adds B", [](RecordingBehaviour&, RecordingBehaviour& b, RecordingBehaviour&) { b.Remove(); b.Add(); }, { "A", "C" }, { "A", "C", "B" } },
        { "A re-adds B without removing it", [](RecordingBehaviour&, RecordingBehaviour& b, RecordingBehaviour&) { b.Add(); }, { "A", "C" }, { "A", "C", "B" } },
        { "A removes itself", [](RecordingBehaviour& a, RecordingBehaviour&, RecordingBehaviour&) { a.Remove(); }, { "A", "B", "C" }, { "B", "C" } },
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Every row starts with new managers. m_Behaviours is emptied because TearDown has deleted
        // what it points to and would otherwise delete it again.
        TearDown();
        m_Behaviours.clear();
        SetUp();
        RecordingBehaviour& a = Make("A");
        RecordingBehaviour& b = Make("B");
        RecordingBehaviour& c = Make("C");
        a.Add();
        b.Add();
        c.Add();
        a.onUpdate = [&]() {
            row.change(a, b, c);
            a.onUpdate = nullptr;
        };
        EXPECT_EQ(Pass(), row.firstPass);
        EXPECT_EQ(Pass(), row.secondPass);
    }
}

// Queue 3 enters the map during the walk, and the loop does reach it, but its node is still on the
// pending list. Only the IntegrateLists call at the start of the next pass makes it active.
TEST_F(BehaviourLists, ABehaviourAddedDuringTheWalkRunsFromTheNextPassAtTheEndOfItsQueue)
{
    RecordingBehaviour& a = Make("A");
    RecordingBehaviour& b = Make("B");
    RecordingBehaviour& late = Make("late");
    RecordingBehaviour& laterQueue = Make("queue 3", 3);
    a.Add();
    b.Add();
    a.onUpdate = [&]() {
        late.Add();
        laterQueue.Add();
        a.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(), (Calls{ "A", "B" }));
    EXPECT_EQ(Pass(), (Calls{ "A", "B", "late", "queue 3" }));
}

// When its hook runs, A is already on the active list. Removing and adding moves it to pending,
// which the next pass appends after B.
TEST_F(BehaviourLists, ABehaviourThatRemovesAndAddsItselfMovesToTheEndOfItsQueue)
{
    RecordingBehaviour& a = Make("A");
    RecordingBehaviour& b = Make("B");
    a.Add();
    b.Add();
    a.onUpdate = [&]() {
        a.Remove();
        a.Add();
        a.onUpdate = nullptr;
    };
    EXPECT_EQ(Pass(), (Calls{ "A", "B" }));
    EXPECT_EQ(Pass(), (Calls{ "B", "A" }));
}

TEST_F(BehaviourLists, RemovingThroughAnyManagerUnlinksTheNodeAndRemovingTwiceIsHarmless)
{
    RecordingBehaviour& a = Make("A");
    a.Add();
    GetLateBehaviourManager().RemoveBehaviour(a.UpdateNode());
    EXPECT_FALSE(a.UpdateNode().IsInList());
    GetBehaviourManager().RemoveBehaviour(a.UpdateNode());
    EXPECT_EQ(Pass(), Calls{});
}

TEST_F(BehaviourLists, EachManagerCallsItsOwnMethodAndTheUpdateManagerCallsNothing)
{
    RecordingBehaviour& a = Make("A");
    a.AddToManager();
    GetFixedBehaviourManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    GetUpdateManager().Update();
    // The log is read directly because Pass would clear it and run only one of the managers.
    EXPECT_EQ(m_Log, (Calls{ "fixed A", "A", "late A" }));
}

TEST_F(BehaviourLists, DestroyingAManagerLeavesItsNodesUnlinked)
{
    RecordingBehaviour& a = Make("A");
    RecordingBehaviour& b = Make("B");
    a.Add();
    b.Add();
    Pass();
    ReleaseInstanceBehaviourManager();
    EXPECT_FALSE(a.UpdateNode().IsInList());
    EXPECT_FALSE(b.UpdateNode().IsInList());
    CreateInstanceBehaviourManager();
}

TEST_F(BehaviourLists, AWalkLeavesEveryLabelsAllocationCountUnchanged)
{
    for (int i = 0; i < 100; ++i)
        Make("B" + std::to_string(i), i % 3 - 1).Add();
    // This pass does the growing: queue -1 holds 34 behaviours, and a hint array too short for
    // them gets room for 68, so the measured pass fits.
    Pass();
    m_Log.reserve(1000);
    for (RecordingBehaviour* behaviour : m_Behaviours)
        behaviour->log = nullptr;

    const LabelCounts before = AllocationCountsByLabel();
    GetBehaviourManager().Update();
    EXPECT_EQ(AllocationCountsByLabel(), before);
}
