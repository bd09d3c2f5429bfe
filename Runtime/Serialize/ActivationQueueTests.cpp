// Tests of the activation queue's storage: entries keep their addresses and their order while
// others come and go (across the chunks they lie in), the index names the newest entry of an ID
// as an index updated at every step would, and removing from the middle or the ends leaves the
// rest in order.
#include "Runtime/Serialize/ActivationQueue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<int32_t> IDsInOrder(ActivationQueue& queue)
{
    std::vector<int32_t> ids;
    queue.ForEach([&ids](ThreadedAwakeData& data) { ids.push_back(data.instanceID); });
    return ids;
}

// Removes the entry and answers its ID, read before the entry goes.
int32_t RemoveEntry(ActivationQueue& queue, ThreadedAwakeData& entry)
{
    const int32_t instanceID = entry.instanceID;
    queue.Remove(entry);
    return instanceID;
}
}

TEST(ActivationQueue, EntriesKeepTheirAddressesAndOrderWhileManyAreAdded)
{
    ActivationQueue queue;
    ThreadedAwakeData* first = &queue.Add(2);
    first->completed = true;
    std::vector<int32_t> expected { 2 };
    // Enough entries to fill many chunks of the storage.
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

TEST(ActivationQueue, EntriesStayPutWhileTheFrontPassesWholeChunks)
{
    // The loading thread holds its newest entry while the main thread integrates the oldest
    // ones, far enough for the storage to drop the chunks they lay in.
    ActivationQueue queue;
    std::vector<ThreadedAwakeData*> entries;
    for (int32_t id = 2; id <= 2 * 1000; id += 2)
    {
        entries.push_back(&queue.Add(id));
        entries.back()->completed = true;
    }
    ThreadedAwakeData* held = &queue.Add(5000);
    held->safeLoaded = true;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        ASSERT_EQ(queue.Front(), entries[i]) << i;
        EXPECT_EQ(RemoveEntry(queue, *queue.Front()), (int32_t)(2 * (i + 1))) << i;
        // Entries added meanwhile go behind the held one.
        if (i % 300 == 0)
            queue.Add(6000 + (int32_t)i * 2);
    }
    EXPECT_EQ(queue.Front(), held);
    EXPECT_EQ(held->instanceID, 5000);
    EXPECT_TRUE(held->safeLoaded);
    EXPECT_EQ(queue.Find(5000), held);
    EXPECT_EQ(IDsInOrder(queue), (std::vector<int32_t> { 5000, 6000, 6600, 7200, 7800 }));
}

TEST(ActivationQueue, AQueueThatRunsEmptyTakesEntriesAgain)
{
    struct Case
    {
        const char* name;
        int entries;
    };
    // Runs that end inside a chunk, on its last slot and just past it.
    const Case cases[] = { { "one entry", 1 }, { "a full chunk", 256 }, { "a chunk and one", 257 }, { "several chunks", 700 } };
    for (const Case& c : cases)
    {
        ActivationQueue queue;
        for (int round = 0; round < 3; ++round)
        {
            for (int i = 0; i < c.entries; ++i)
                queue.Add(2 * (i + 1));
            for (int i = 0; i < c.entries; ++i)
                EXPECT_EQ(RemoveEntry(queue, *queue.Front()), 2 * (i + 1)) << c.name << " round " << round;
            EXPECT_TRUE(queue.IsEmpty()) << c.name;
            EXPECT_EQ(queue.Front(), nullptr) << c.name;
            EXPECT_EQ(queue.Find(2), nullptr) << c.name;
        }
        ThreadedAwakeData& again = queue.Add(8);
        EXPECT_EQ(queue.Front(), &again) << c.name;
        EXPECT_EQ(queue.Find(8), &again) << c.name;
        EXPECT_EQ(IDsInOrder(queue), std::vector<int32_t> { 8 }) << c.name;
    }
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

TEST(ActivationQueue, TheIndexNamesTheNewestEntryOfAnIDHoweverLookUpsInterleave)
{
    // Steps on entries of the IDs 8 and 10: "a8" adds one, "r2" removes the third entry added,
    // "f8" looks 8 up. After every step each ID must be found where an index that took every
    // entry at once would find it: at its newest entry, or nowhere once that one was removed.
    const std::vector<std::vector<std::string> > sequences {
        { "a8", "a8", "f8", "r0", "f8" },
        { "a8", "f8", "a8", "r1", "f8" },
        { "a8", "f8", "a8", "a8", "r1", "f8" },
        { "a8", "a8", "r1", "r0", "f8" },
        { "a8", "a10", "a8", "r2", "f10", "f8", "a8", "f8" },
        { "a8", "f8", "a10", "a8", "r0", "r2", "a10", "f8", "f10" },
        { "a8", "a8", "a8", "r1", "f8", "r2", "f8", "r0", "f8" },
    };
    for (const std::vector<std::string>& steps : sequences)
    {
        ActivationQueue queue;
        std::vector<ThreadedAwakeData*> added;
        std::map<int32_t, ThreadedAwakeData*> model;
        std::string done;
        for (const std::string& step : steps)
        {
            done += step + " ";
            const int number = std::stoi(step.substr(1));
            if (step[0] == 'a')
            {
                added.push_back(&queue.Add(number));
                model[number] = added.back();
            }
            else if (step[0] == 'r')
            {
                ThreadedAwakeData* entry = added[(size_t)number];
                const int32_t id = RemoveEntry(queue, *entry);
                if (model[id] == entry)
                    model.erase(id);
            }
            for (int32_t id : { 8, 10 })
            {
                if (step[0] == 'f' || step == steps.back())
                {
                    EXPECT_EQ(queue.Find(id), model.count(id) != 0 ? model[id] : nullptr) << done << "find " << id;
                }
            }
        }
    }

    // Random runs of the same steps over four IDs, against the same model; long enough to cross
    // chunks.
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    for (int run = 0; run < 60; ++run)
    {
        ActivationQueue queue;
        std::vector<ThreadedAwakeData*> live;
        std::map<int32_t, ThreadedAwakeData*> model;
        for (int step = 0; step < 1200; ++step)
        {
            const uint32_t kind = next(3);
            const int32_t id = 2 * (int32_t)(1 + next(4));
            if (kind == 0 || live.empty())
            {
                live.push_back(&queue.Add(id));
                model[id] = live.back();
            }
            else if (kind == 1)
            {
                // Mostly the oldest, as integration removes them.
                const size_t at = next(2) == 0 ? 0 : next((uint32_t)live.size());
                ThreadedAwakeData* entry = live[at];
                live.erase(live.begin() + (std::ptrdiff_t)at);
                const int32_t removed = RemoveEntry(queue, *entry);
                if (model[removed] == entry)
                    model.erase(removed);
            }
            else
            {
                EXPECT_EQ(queue.Find(id), model.count(id) != 0 ? model[id] : nullptr) << "run " << run << " step " << step;
            }
            ASSERT_EQ(queue.Size(), live.size());
            ASSERT_EQ(queue.Front(), live.empty() ? nullptr : live.front());
        }
        for (ThreadedAwakeData* entry : live)
            EXPECT_EQ(entry->instanceID % 2, 0) << "run " << run;
    }

    // The entry left behind by a removed newer one is not found, but still waits in the queue.
    ActivationQueue queue;
    ThreadedAwakeData& older = queue.Add(8);
    queue.Remove(queue.Add(8));
    EXPECT_EQ(queue.Find(8), nullptr);
    EXPECT_EQ(queue.Front(), &older);
}

TEST(ActivationQueue, TheTableKeysAreNeverFoundAndClearEmptiesEverything)
{
    ActivationQueue queue;
    EXPECT_EQ(queue.Find(-1), nullptr);
    EXPECT_EQ(queue.Find(-2), nullptr);
    queue.Add(-1);
    queue.Add(4);
    EXPECT_EQ(queue.Find(-1), nullptr);
    EXPECT_EQ(IDsInOrder(queue), (std::vector<int32_t> { -1, 4 }));
    queue.Remove(*queue.Front());
    EXPECT_EQ(IDsInOrder(queue), std::vector<int32_t> { 4 });

    for (int32_t id = 6; id < 1000; id += 2)
        queue.Add(id);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Front(), nullptr);
    EXPECT_EQ(queue.Find(4), nullptr);
    EXPECT_TRUE(IDsInOrder(queue).empty());
    queue.Add(6);
    EXPECT_EQ(queue.Find(6), queue.Front());
}
