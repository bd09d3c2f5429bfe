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
    EXPECT_EQ(calls, (std::vector<std::string>{ "b:0", "a:0" }));
    EXPECT_TRUE(object->HasEvent(&CallListener, &a));
    object->RemoveEvent(&CallListener, &a);
    EXPECT_FALSE(object->HasEvent(&CallListener, &a));
    EXPECT_TRUE(object->HasEvent(&CallListener, &b));
    DestroySingleObject(object);
}

TEST_F(EventLists, AListenerThatRemovesItselfDuringDestructionIsNotCalledAgainAndTheRestStillAre)
{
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
    for (int i = 0; i < kListeners; ++i)
        (i % 2 == 0 ? first : second)->AddEvent(&CallListener, &listeners[(size_t)i]);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore + kListeners);
    // Every third listener of the first list leaves; the freed entries are taken again.
    for (int i = 0; i < kListeners; i += 6)
        first->RemoveEvent(&CallListener, &listeners[(size_t)i]);
    for (int i = 0; i < kListeners; i += 6)
        second->AddEvent(&CallListener, &listeners[(size_t)i]);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore + kListeners);

    first->InvokeEvent(kBecameVisibleEvent);
    std::vector<std::string> expected;
    for (int i = kListeners - 2; i >= 0; i -= 2)
        if (i % 6 != 0)
            expected.push_back(std::to_string(i) + ":0");
    EXPECT_EQ(calls, expected);

    calls.clear();
    DestroySingleObject(second);
    ASSERT_EQ(calls.size(), (size_t)(kListeners / 2 + (kListeners + 5) / 6));
    EXPECT_EQ(calls.front(), "396:2");
    DestroySingleObject(first);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore);
}
