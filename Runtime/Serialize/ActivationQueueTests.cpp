// Tests of the activation queue's storage: entries keep their addresses and their order while
// others come and go, the index names the newest entry of an ID, and removing from the middle
// or the ends leaves the rest in order.
#include "Runtime/Serialize/ActivationQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int32_t> IDsInOrder(ActivationQueue& queue)
{
    std::vector<int32_t> ids;
    queue.ForEach([&ids](ThreadedAwakeData& data) { ids.push_back(data.instanceID); });
    return ids;
}
}

TEST(ActivationQueue, EntriesKeepTheirAddressesAndOrderWhileManyAreAdded)
{
    ActivationQueue queue;
    ThreadedAwakeData* first = &queue.Add(2);
    first->completed = true;
    std::vector<int32_t> expected { 2 };
    // Enough entries to fill many blocks of the storage.
    for (int32_t id = 4; id <= 4000; id += 2)
    {
        queue.Add(id);
        expected.push_back(id);
    }
    ThreadedAwakeData* last = &queue.Add(4002);
    EXPECT_EQ(queue.Find(4002), last);
    expected.push_back(4002);
    EXPECT_EQ(queue.Find(2), first);
    EXPECT_TRUE(first->completed);
    EXPECT_EQ(queue.Front(), first);
    EXPECT_EQ(queue.Size(), expected.size());
    EXPECT_EQ(IDsInOrder(queue), expected);
}

TEST(ActivationQueue, RemovingAnywhereLeavesTheOthersInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> removed;
        std::vector<int32_t> left;
    };
    const Case cases[] = {
        { "front", { 2 }, { 4, 6, 8, 10 } },
        { "back", { 10 }, { 2, 4, 6, 8 } },
        { "middle", { 6 }, { 2, 4, 8, 10 } },
        { "middle, then the front up to the hole", { 4, 2 }, { 6, 8, 10 } },
        { "middle, then the back down to the hole", { 8, 10 }, { 2, 4, 6 } },
        { "everything, middle first", { 6, 2, 10, 4, 8 }, {} },
    };
    for (const Case& c : cases)
    {
        ActivationQueue queue;
        std::vector<ThreadedAwakeData*> entries;
        for (int32_t id = 2; id <= 10; id += 2)
            entries.push_back(&queue.Add(id));
        for (int32_t id : c.removed)
            queue.Remove(*queue.Find(id));
        EXPECT_EQ(IDsInOrder(queue), c.left) << c.name;
        EXPECT_EQ(queue.Size(), c.left.size()) << c.name;
        EXPECT_EQ(queue.IsEmpty(), c.left.empty()) << c.name;
        for (int32_t id : c.removed)
            EXPECT_EQ(queue.Find(id), nullptr) << c.name << " " << id;
        for (int32_t id : c.left)
            EXPECT_EQ(queue.Find(id), entries[(size_t)(id / 2 - 1)]) << c.name << " " << id;
        if (c.left.empty())
            EXPECT_EQ(queue.Front(), nullptr) << c.name;
        else
            EXPECT_EQ(queue.Front()->instanceID, c.left.front()) << c.name;
        // The queue goes on taking entries at its end.
        queue.Add(12);
        EXPECT_EQ(IDsInOrder(queue).back(), 12) << c.name;
    }
}

TEST(ActivationQueue, TheIndexNamesTheNewestEntryOfAnID)
{
    ActivationQueue queue;
    ThreadedAwakeData& older = queue.Add(8);
    ThreadedAwakeData& newer = queue.Add(8);
    EXPECT_EQ(queue.Find(8), &newer);
    // Integrating the older one keeps the newer one found.
    queue.Remove(older);
    EXPECT_EQ(queue.Find(8), &newer);

    ThreadedAwakeData& again = queue.Add(8);
    queue.Remove(again);
    // The entry left behind is no longer found by its ID, but still waits in the queue.
    EXPECT_EQ(queue.Find(8), nullptr);
    EXPECT_EQ(IDsInOrder(queue), std::vector<int32_t> { 8 });
    EXPECT_EQ(queue.Front(), &newer);
}

TEST(ActivationQueue, TheTableKeysAreNeverFoundAndClearEmptiesEverything)
{
    ActivationQueue queue;
    EXPECT_EQ(queue.Find(-1), nullptr);
    EXPECT_EQ(queue.Find(-2), nullptr);
    queue.Reserve(100);
    queue.Add(-1);
    queue.Add(4);
    EXPECT_EQ(queue.Find(-1), nullptr);
    EXPECT_EQ(IDsInOrder(queue), (std::vector<int32_t> { -1, 4 }));
    queue.Remove(*queue.Front());
    EXPECT_EQ(IDsInOrder(queue), std::vector<int32_t> { 4 });

    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Front(), nullptr);
    EXPECT_EQ(queue.Find(4), nullptr);
    queue.Add(6);
    EXPECT_EQ(queue.Find(6), queue.Front());
}
