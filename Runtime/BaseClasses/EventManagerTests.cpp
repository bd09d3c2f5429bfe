/*
 * Exercises the per-object event lists through the object's own calls (add, remove, query, invoke)
 * and through its destruction. Each callback appends its name and the event code to a vector the
 * test owns, so order, skipped listeners and codes are all checked by comparing strings such as
 * "a:0". The manager's live entry count, taken before and after, shows whether the entries went
 * back to the pool. Listeners are locals handed over by address, so they have to outlive the
 * object, whose destruction still calls them.
 */
#include "Runtime/BaseClasses/ObjectTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
typedef ObjectRegistryFixture EventLists;

struct Listener
{
    std::string name;
    std::vector<std::string>* calls;
    bool removeSelf;
};

// The call is recorded before the listener takes itself off, so a self-removing listener still
// shows up once in the record.
void CallListener(void* userData, void* sender, int eventCode)
{
    Listener* listener = static_cast<Listener*>(userData);
    listener->calls->push_back(listener->name + ":" + std::to_string(eventCode));
    if (listener->removeSelf)
        static_cast<Object*>(sender)->RemoveEvent(&CallListener, listener);
}

Object* ProduceMesh()
{
    return Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}
}

TEST_F(EventLists, NewestListenerIsCalledFirst)
{
    Object* object = ProduceMesh();
    std::vector<std::string> calls;
    Listener a = { "a", &calls, false };
    Listener b = { "b", &calls, false };
    object->AddEvent(&CallListener, &a);
    object->AddEvent(&CallListener, &b);
    object->InvokeEvent(kBecameVisibleEvent);
    // A new entry becomes the head of the list, so b, added last, is met first. The 0 is
    // kBecameVisibleEvent.
    EXPECT_EQ(calls, (std::vector<std::string>{ "b:0", "a:0" }));
    EXPECT_TRUE(object->HasEvent(&CallListener, &a));
    object->RemoveEvent(&CallListener, &a);
    EXPECT_FALSE(object->HasEvent(&CallListener, &a));
    EXPECT_TRUE(object->HasEvent(&CallListener, &b));
    DestroySingleObject(object);
}

TEST_F(EventLists, AListenerThatRemovesItselfDuringDestructionIsNotCalledAgainAndTheRestStillAre)
{
    // The manager serves every object of the process, so the count is compared with its value at
    // the start and not with zero.
    const size_t entriesBefore = GetEventManager().GetLiveEntryCount();
    Object* object = ProduceMesh();
    std::vector<std::string> calls;
    Listener stays = { "stays", &calls, false };
    Listener leaves = { "leaves", &calls, true };
    Listener last = { "last", &calls, false };
    object->AddEvent(&CallListener, &stays);
    object->AddEvent(&CallListener, &leaves);
    object->AddEvent(&CallListener, &last);
    DestroySingleObject(object);
    // Destruction sends kWillDestroyEvent (2) from the head. The middle entry unlinks itself
    // during the walk, yet its kept next link still leads on to "stays".
    EXPECT_EQ(calls, (std::vector<std::string>{ "last:2", "leaves:2", "stays:2" }));
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore);
}

TEST_F(EventLists, RemovingAPairAddedTwiceRemovesOneEntry)
{
    Object* object = ProduceMesh();
    std::vector<std::string> calls;
    Listener twice = { "twice", &calls, false };
    object->AddEvent(&CallListener, &twice);
    object->AddEvent(&CallListener, &twice);
    object->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_EQ(calls.size(), 2u);
    // RemoveEvent stops at the first entry that matches both function and data, so the second copy
    // stays and is called once more below.
    object->RemoveEvent(&CallListener, &twice);
    EXPECT_TRUE(object->HasEvent(&CallListener, &twice));
    calls.clear();
    object->InvokeEvent(kBecameInvisibleEvent);
    EXPECT_EQ(calls, std::vector<std::string>{ "twice:1" });
    // A pair that is not in the list changes nothing.
    Listener stranger = { "stranger", &calls, false };
    object->RemoveEvent(&CallListener, &stranger);
    EXPECT_TRUE(object->HasEvent(&CallListener, &twice));
    DestroySingleObject(object);
}

TEST_F(EventLists, ListsLongerThanOnePoolBubbleKeepEveryEntryAndReturnThemAll)
{
    const size_t entriesBefore = GetEventManager().GetLiveEntryCount();
    Object* first = ProduceMesh();
    Object* second = ProduceMesh();
    std::vector<std::string> calls;
    // Interleaved lists of a few hundred entries each span several pool bubbles.
    const int kListeners = 400;
    std::vector<Listener> listeners;
    listeners.reserve(kListeners);
    for (int i = 0; i < kListeners; ++i)
        listeners.push_back({ std::to_string(i), &calls, false });
    // Even numbers go to the first object and odd ones to the second. Addresses are taken only
    // after the vector has been filled, because growth could move its elements.
    for (int i = 0; i < kListeners; ++i)
        (i % 2 == 0 ? first : second)->AddEvent(&CallListener, &listeners[(size_t)i]);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore + kListeners);
    // Every third listener of the first list leaves; the freed entries are taken again.
    for (int i = 0; i < kListeners; i += 6)
        first->RemoveEvent(&CallListener, &listeners[(size_t)i]);
    // The 67 listeners 0, 6, ... 396 move over to the second object, so the total of handed-out
    // entries is 400 again.
    for (int i = 0; i < kListeners; i += 6)
        second->AddEvent(&CallListener, &listeners[(size_t)i]);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore + kListeners);

    first->InvokeEvent(kBecameVisibleEvent);
    std::vector<std::string> expected;
    // Newest first means counting down from 398 over the even numbers. Multiples of six are left
    // out because they now belong to the second object.
    for (int i = kListeners - 2; i >= 0; i -= 2)
        if (i % 6 != 0)
            expected.push_back(std::to_string(i) + ":0");
    EXPECT_EQ(calls, expected);

    calls.clear();
    DestroySingleObject(second);
    // The second object holds its own 200 odd listeners plus the 67 that moved: 400 / 2 + 405 / 6
    // = 267.
    ASSERT_EQ(calls.size(), (size_t)(kListeners / 2 + (kListeners + 5) / 6));
    // 396 was the last one added to the second object, so it stands at the head.
    EXPECT_EQ(calls.front(), "396:2");
    DestroySingleObject(first);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore);
}

namespace
{
// Removes another listener, or deletes the sender with its whole list.
struct Remover
{
    std::vector<std::string>* calls;
    Listener* victim;
    bool deleteSender;
};

void CallRemover(void* userData, void* sender, int eventCode)
{
    Remover* remover = static_cast<Remover*>(userData);
    remover->calls->push_back("remover:" + std::to_string(eventCode));
    Object* object = static_cast<Object*>(sender);
    if (remover->deleteSender)
    {
        // Cleared before the deletion, because the deletion calls this same remover again with
        // event 2; that inner call must not delete the object a second time.
        remover->deleteSender = false;
        DestroySingleObject(object);
    }
    else
        object->RemoveEvent(&CallListener, remover->victim);
}
}

// A removed entry goes back to the pool only once the walk is over; until then it is skipped, so
// the walk neither calls a listener that was taken off nor reads a freed entry.
TEST_F(EventLists, ListenersRemovedByAnotherListenerDuringTheWalkAreNotCalled)
{
    struct Case
    {
        const char* name;
        bool deleteSender;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { "removes the next listener", false, { "remover:0", "after:0" } },
        // The deletion sends event 2 to the listeners still listed, then drops the whole list
        // while the first walk stands on it.
        { "deletes the sender", true, { "remover:0", "remover:2", "after:2" } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t entriesBefore = GetEventManager().GetLiveEntryCount();
        Object* object = ProduceMesh();
        std::vector<std::string> calls;
        Listener after = { "after", &calls, false };
        Listener victim = { "victim", &calls, false };
        Remover remover = { &calls, &victim, c.deleteSender };
        object->AddEvent(&CallListener, &after);
        object->AddEvent(&CallListener, &victim);
        object->AddEvent(&CallRemover, &remover);
        if (c.deleteSender)
        {
            // With the victim gone beforehand, the list is remover, then after, and the remover's
            // second call finds no entry to remove.
            object->RemoveEvent(&CallListener, &victim);
            object->InvokeEvent(kBecameVisibleEvent);
        }
        else
        {
            object->InvokeEvent(kBecameVisibleEvent);
            EXPECT_FALSE(object->HasEvent(&CallListener, &victim));
            DestroySingleObject(object);
            // Destroying the object adds "remover:2" and "after:2" to the record. Both are dropped
            // so that the comparison sees just the first walk.
            calls.pop_back();
            calls.pop_back();
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore);
    }
}
