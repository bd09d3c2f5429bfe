// Tests of loading on a background thread: objects wait unregistered in the activation queue
// until the main thread integrates them within its per-frame budget, or takes one at once when
// it dereferences it, and bulk loads skip what is already loaded.
#include "Runtime/Serialize/PersistentManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/Misc/TimeSinceStartup.h"
#include "Runtime/Serialize/PersistentManagerTestObjects.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Each reading of the clock moves it on by a fixed step.
double gFakeTime = 0.0;
double gFakeTimeStep = 0.0;
double SteppingClock()
{
    gFakeTime += gFakeTimeStep;
    return gFakeTime;
}

// Waits for a flag set by the loading thread, for at most ten seconds.
bool WaitFor(const std::atomic<bool>& flag)
{
    const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The loading thread of these tests: loads one whole file, then lets the main thread integrate.
struct BackgroundLoad
{
    KorvaStr path;
    bool reserveBlock = true;
    float progress = 0.0f;
    int result = -1;
    std::atomic<bool> loaded { false };
    std::atomic<bool> finished { false };
    Thread thread;

    static void* Run(void* userData)
    {
        BackgroundLoad& load = *static_cast<BackgroundLoad*>(userData);
        LoadProgress progress(&load.progress, 0.5f, 0.0f);
        load.result = GetPersistentManager().LoadFileCompletelyThreaded(load.path, nullptr, nullptr, -1, load.reserveBlock, &progress);
        load.loaded.store(true);
        GetPersistentManager().AllowIntegrationWithTimeoutAndWait();
        load.finished.store(true);
        return nullptr;
    }
    void Start() { thread.Run(&Run, this); }
};

class ThreadedLoading : public DataFileFixture
{
protected:
    void TearDown() override
    {
        SetTimeSinceStartupSource(nullptr);
        DataFileFixture::TearDown();
    }

    // Frames of the main thread until the loading thread is done; the objects each frame woke.
    std::vector<size_t> IntegrateFrames(BackgroundLoad& load, float budget)
    {
        std::vector<size_t> perFrame;
        const std::chrono::steady_clock::time_point limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!load.finished.load() && std::chrono::steady_clock::now() < limit)
        {
            const size_t before = LoadedAsset::AwakeLog().size();
            GetPersistentManager().IntegrateThreadedObjects(budget);
            if (LoadedAsset::AwakeLog().size() != before)
                perFrame.push_back(LoadedAsset::AwakeLog().size() - before);
            else
                std::this_thread::yield();
        }
        load.thread.WaitForExit(false);
        return perFrame;
    }

    std::vector<int64_t> PathIDs(int count)
    {
        std::vector<int64_t> pathIDs;
        for (int i = 1; i <= count; ++i)
            pathIDs.push_back(i);
        return pathIDs;
    }
};
}

TEST_F(ThreadedLoading, ObjectsWaitUnregisteredUntilTheMainThreadIntegratesThemInBudget)
{
    BackgroundLoad load;
    load.path = WriteAssets("level.assets", PathIDs(12)).c_str();
    GetPersistentManager().DoneLoadingManagers();
    gFakeTimeStep = 0.001;
    SetTimeSinceStartupSource(&SteppingClock);
    load.Start();
    ASSERT_TRUE(WaitFor(load.loaded));
    EXPECT_EQ(load.result, 0);
    EXPECT_FLOAT_EQ(load.progress, 0.5f);

    // Read and woken on the loading thread, but not registered and not woken on the main one.
    const int first = 10002 + 2;
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(first), nullptr);
    EXPECT_TRUE(GetPersistentManager().FindInActivationQueue(first));
    LoadedAsset* queued = static_cast<LoadedAsset*>(GetPersistentManager().GetFromActivationQueue(first));
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->threadedAwakeCount, 1);
    EXPECT_TRUE(LoadedAsset::AwakeLog().empty());

    // A budget of 2 ms on a clock that moves 1 ms per reading wakes a few objects per frame.
    const std::vector<size_t> perFrame = IntegrateFrames(load, 0.002f);
    EXPECT_GT(perFrame.size(), 1u);
    for (size_t count : perFrame)
        EXPECT_LE(count, 3u);
    ASSERT_EQ(LoadedAsset::AwakeLog().size(), 12u);
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(LoadedAsset::AwakeLog()[(size_t)i], 10002 + 2 * (i + 1)) << i;
        EXPECT_EQ(LoadedAsset::AwakeModes()[(size_t)i], kAwakeLoadedThreaded) << i;
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(10002 + 2 * (i + 1)) != nullptr, true) << i;
    }
    EXPECT_FALSE(GetPersistentManager().HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoading, ATinyBudgetStillIntegratesOneObjectPerFrame)
{
    BackgroundLoad load;
    load.path = WriteAssets("level.assets", PathIDs(4)).c_str();
    gFakeTimeStep = 1.0;
    SetTimeSinceStartupSource(&SteppingClock);
    load.Start();
    ASSERT_TRUE(WaitFor(load.loaded));
    const std::vector<size_t> perFrame = IntegrateFrames(load, 0.002f);
    EXPECT_EQ(perFrame, (std::vector<size_t> { 1, 1, 1, 1 }));
}

TEST_F(ThreadedLoading, DereferencingAQueuedObjectIntegratesItAtOnce)
{
    BackgroundLoad load;
    load.path = WriteAssets("level.assets", PathIDs(3)).c_str();
    load.reserveBlock = false;
    load.Start();
    ASSERT_TRUE(WaitFor(load.loaded));
    const int third = GetPersistentManager().GetInstanceIDFromPathAndFileID(load.path, 3);
    LoadedAsset* asset = Loaded(third);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_Value, 30);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(LoadedAsset::AwakeModes(), std::vector<int> { kAwakeLoadedThreaded });
    EXPECT_FALSE(GetPersistentManager().FindInActivationQueue(third));
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(third), asset);
    IntegrateFrames(load, 1.0f);
    EXPECT_EQ(LoadedAsset::AwakeLog().size(), 3u);
}

TEST_F(ThreadedLoading, ADereferenceFromTheMiddleLeavesTheOthersToIntegrateInTheirOrder)
{
    BackgroundLoad load;
    load.path = WriteAssets("level.assets", PathIDs(5)).c_str();
    load.reserveBlock = false;
    load.Start();
    ASSERT_TRUE(WaitFor(load.loaded));
    PersistentManager& manager = GetPersistentManager();
    std::vector<int> ids;
    for (int localID = 1; localID <= 5; ++localID)
        ids.push_back(manager.GetInstanceIDFromPathAndFileID(load.path, localID));
    ASSERT_NE(Loaded(ids[2]), nullptr);
    ASSERT_NE(Loaded(ids[1]), nullptr);
    EXPECT_FALSE(manager.FindInActivationQueue(ids[1]));
    EXPECT_TRUE(manager.FindInActivationQueue(ids[3]));
    IntegrateFrames(load, 1.0f);
    EXPECT_EQ(LoadedAsset::AwakeLog(), (std::vector<int> { ids[2], ids[1], ids[0], ids[3], ids[4] }));
    EXPECT_FALSE(manager.HasThreadedObjectsToIntegrate());
}

TEST_F(DataFileFixture, BulkLoadsSkipWhatIsLoadedAndStepProgressForEveryID)
{
    const std::string pathText = WriteAssets("level.assets", { 1, 2, 3 });
    const KorvaStr path(pathText.c_str());
    PersistentManager& manager = GetPersistentManager();
    const int one = manager.GetInstanceIDFromPathAndFileID(path, 1);
    const int two = manager.GetInstanceIDFromPathAndFileID(path, 2);
    const int three = manager.GetInstanceIDFromPathAndFileID(path, 3);
    ASSERT_NE(Loaded(one), nullptr);

    struct Loader
    {
        int32_t ids[6];
        float progress = 0.0f;
        Object* onDemand = nullptr;
        static void* Run(void* userData)
        {
            Loader& loader = *static_cast<Loader*>(userData);
            PersistentManager& manager = GetPersistentManager();
            // Read on demand first (as a reference dereferenced on this thread would be).
            loader.onDemand = manager.ReadObjectThreaded(loader.ids[2]);
            LoadProgress progress(&loader.progress, 0.5f, 6.0f);
            manager.LoadObjectsThreaded(loader.ids, 6, &progress);
            return nullptr;
        }
    };
    // 0, a loaded object, an ID mapping to nothing, duplicates of the on-demand object.
    Loader loader { { 0, one, two, 987654, two, three } };
    Thread thread;
    thread.Run(&Loader::Run, &loader);
    thread.WaitForExit(false);

    EXPECT_FLOAT_EQ(loader.progress, 0.5f);
    ASSERT_NE(loader.onDemand, nullptr);
    EXPECT_EQ(manager.GetFromActivationQueue(two), loader.onDemand);
    ASSERT_TRUE(manager.HasThreadedObjectsToIntegrate());
    manager.IntegrateAllThreadedObjects();
    LoadedAsset* second = static_cast<LoadedAsset*>(Object::IDToPointerNoThreadCheck(two));
    ASSERT_EQ(second, loader.onDemand);
    // Read once, whatever the list repeated.
    EXPECT_EQ(second->threadedAwakeCount, 1);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(three), nullptr);
    EXPECT_EQ(LoadedAsset::AwakeLog(), (std::vector<int> { one, two, three }));
}

TEST(LoadProgress, EveryStepWritesDoneTimesWeightOverTotal)
{
    float value = -1.0f;
    LoadProgress empty(&value, 0.25f, 0.0f);
    empty.ItemProcessed();
    EXPECT_FLOAT_EQ(value, 1.0f);
    LoadProgress two(&value, 0.5f, 2.0f);
    two.ItemProcessed();
    EXPECT_FLOAT_EQ(value, 0.25f);
    two.ItemProcessed();
    two.ItemProcessed();
    EXPECT_FLOAT_EQ(value, 0.5f);
}
