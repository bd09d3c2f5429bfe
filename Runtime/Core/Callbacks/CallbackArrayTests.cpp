// Tests of the callback arrays, the global callbacks and the player-loop callback table.
#include "Runtime/Core/Callbacks/CallbackArray.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Shared by the tests below: each callback appends its digit, so the string shows which ran and in
// what order. It is cleared before each sequence that is checked.
std::string gCalls;
void First() { gCalls += "1"; }
void Second() { gCalls += "2"; }
void Third() { gCalls += "3"; }
}

TEST(CallbackArray, RegisterFillsTheFirstEmptySlotAndAnswersSixWhenFull)
{
    CallbackArray callbacks;
    EXPECT_EQ(callbacks.Register(First), 0);
    EXPECT_EQ(callbacks.Register(Second), 1);
    // The same function may hold several slots, and is then called once for each.
    EXPECT_EQ(callbacks.Register(First), 2);
    for (int i = 3; i < CallbackArray::kMaxCallback; ++i)
        EXPECT_EQ(callbacks.Register(Third), i);
    EXPECT_EQ(callbacks.Register(Second), CallbackArray::kMaxCallback);

    gCalls.clear();
    callbacks.Invoke();
    // Slots 0 to 2 hold First, Second, First and slots 3 to 5 hold Third. The refused Second adds
    // no further digit.
    EXPECT_EQ(gCalls, "121333");

    // Both slots holding First are cleared; the next registration takes the first free one.
    callbacks.Unregister(First);
    gCalls.clear();
    callbacks.Invoke();
    EXPECT_EQ(gCalls, "2333");
    EXPECT_EQ(callbacks.Register(Third), 0);
}

TEST(CallbackArray, GlobalCallbacksAndPlayerLoopSlotsStartEmpty)
{
    gCalls.clear();
    GlobalCallbacks& global = GlobalCallbacks::Get();
    EXPECT_EQ(&global, &GlobalCallbacks::Get());
    global.didLoadLevel.Invoke();
    EXPECT_EQ(global.didUnloadScene.Register(Second), 0);
    global.didUnloadScene.Invoke();
    // The instance outlives the test, so the slot is emptied again for whatever runs later in the
    // process.
    global.didUnloadScene.Unregister(Second);
    EXPECT_EQ(gCalls, "2");

    gCalls.clear();
    CallPlayerLoopCallback(gPlayerLoopCallbacks.NavMeshUpdate);
    EXPECT_EQ(gCalls, "");
    gPlayerLoopCallbacks.PhysicsFixedUpdate = First;
    CallPlayerLoopCallback(gPlayerLoopCallbacks.PhysicsFixedUpdate);
    gPlayerLoopCallbacks.PhysicsFixedUpdate = nullptr;
    EXPECT_EQ(gCalls, "1");
    // Pins the table to fifteen function pointers, so adding or removing a slot fails here.
    EXPECT_EQ(sizeof(PlayerLookCallbacks), 15 * sizeof(void (*)()));
}
