// The memory statistics as the object registry feeds them: asset lists, scene and asset counts,
// the move between them when persistence changes, and registration from several threads.
#include "Runtime/Profiler/MemoryProfilerStats.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Profiler/ProfilerStats.h"
#include "Tests/Framework/TestLogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Holds the process-wide statistics instance for the length of one test. Objects made through Make
// are remembered in m_Objects, so a test that destroys one itself must also take it out of that
// list.
class MemoryProfilerStatsTest : public ObjectRegistryFixture
{
protected:
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        InitializeMemoryProfilerStats();
    }
    void TearDown() override
    {
        // Destroying an object takes it out of the statistics, so this has to happen while the
        // instance still exists.
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        CleanupMemoryProfilerStats();
        ObjectRegistryFixture::TearDown();
    }
    // Returns null when Produce does, and only real objects are remembered, so TearDown never
    // meets a null entry. Callers check the result before they use it.
    Object* Make(int classID)
    {
        Object* object = Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }
    MemoryProfilerStats& Stats() { return *GetMemoryProfilerStatsPtr(); }
    std::vector<Object*> m_Objects;
};
}

TEST_F(MemoryProfilerStatsTest, RegisteredObjectsAreListedAndCountedAsSceneObjectsOrAssets)
{
    // These three counts are compared with their starting values, so objects alive before the test
    // do not disturb them. The mesh list is compared with plain numbers and therefore has to start
    // out empty.
    const int scene = Stats().GetSceneObjectCount();
    const int assets = Stats().GetAssetCount();
    const int gameObjects = Stats().GetGameObjectCount();
    Object* mesh = Make(kMeshClassID);
    Object* gameObject = Make(kGameObjectClassID);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_EQ(Stats().SummarizeList(MemoryProfilerStats::kMeshes).count, 1);
    EXPECT_EQ(Stats().GetSceneObjectCount(), scene + 2);
    EXPECT_EQ(Stats().GetGameObjectCount(), gameObjects + 1);

    // The flag moves the mesh from one count to the other: scene + 2 becomes scene + 1, and assets
    // becomes assets + 1.
    mesh->SetIsPersistent(true);
    EXPECT_EQ(Stats().GetAssetCount(), assets + 1);
    EXPECT_EQ(Stats().GetSceneObjectCount(), scene + 1);
    mesh->SetIsPersistent(true); // unchanged flag: nothing moves
    EXPECT_EQ(Stats().GetAssetCount(), assets + 1);

    MemoryStats collected;
    CollectMemoryAllocationStats(collected);
    EXPECT_EQ(collected.meshCount, 1);
    EXPECT_EQ(collected.assetCount, assets + 1);
    EXPECT_EQ(collected.gameObjectCount, gameObjects + 1);
    EXPECT_EQ(collected.totalObjectsCount, Object::GetLiveObjectCount());
    // The array is indexed by class ID, so its length is asserted before the element is read.
    ASSERT_GT(collected.classCount.size(), (size_t)kMeshClassID);
    EXPECT_EQ(collected.classCount[kMeshClassID], 1);
    EXPECT_GT(collected.bytesUsedKorva, 0);
    EXPECT_EQ(collected.bytesUsedTotal, collected.bytesUsedMono + collected.bytesUsedKorva + collected.bytesUsedGFX + collected.bytesUsedProfiler);

    DestroySingleObject(mesh);
    // The mesh was made first and is the front element. Left in the list, it would be destroyed a
    // second time in TearDown.
    m_Objects.erase(m_Objects.begin());
    EXPECT_EQ(Stats().SummarizeList(MemoryProfilerStats::kMeshes).count, 0);
    EXPECT_EQ(Stats().GetAssetCount(), assets);
}

TEST_F(MemoryProfilerStatsTest, UnlistedObjectIsReportedByClassAndStillUncounted)
{
    Object* mesh = Make(kMeshClassID);
    ASSERT_NE(mesh, nullptr);
    // The new mesh was entered in the process-wide instance, not in this local one, whose mesh
    // list is empty.
    MemoryProfilerStats other;
    TestLogCapture log;
    other.UnregisterObject(mesh);
    EXPECT_EQ(log.Count("An object that was removed, was not found in the object list for that type (Mesh)"), 1);
    // The scene count drops although the list had no such object: 0 becomes -1.
    EXPECT_EQ(other.GetSceneObjectCount(), -1);
}

TEST_F(MemoryProfilerStatsTest, ObjectsEnteredFromSeveralThreadsAreAllCounted)
{
    const int kThreads = 4;
    const int kPerThread = 50;
    std::vector<Object*> meshes;
    // Even indices are meshes, odd ones game objects. Each thread's range starts at a multiple of
    // 50, which is even, so the parity of its own i also tells the class: the 25 objects each
    // thread removes are all meshes.
    for (int i = 0; i < kThreads * kPerThread; ++i)
        meshes.push_back(Make(i % 2 == 0 ? kMeshClassID : kGameObjectClassID));
    // A separate instance starts at zero, so the totals below need no starting values.
    MemoryProfilerStats stats;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // Enter all, remove every other one: the lists see inserts and removals at once.
            for (int i = 0; i < kPerThread; ++i)
                stats.RegisterObject(meshes[(size_t)(t * kPerThread + i)]);
            for (int i = 0; i < kPerThread; i += 2)
                stats.UnregisterObject(meshes[(size_t)(t * kPerThread + i)]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Of 200 objects entered, the 100 meshes were removed again and the 100 game objects remain.
    EXPECT_EQ(stats.SummarizeList(MemoryProfilerStats::kMeshes).count, 0);
    EXPECT_EQ(stats.GetSceneObjectCount(), kThreads * kPerThread / 2);
    EXPECT_EQ(stats.GetGameObjectCount(), kThreads * kPerThread / 2);
    dynamic_array<int> counts{MemLabelId(kMemProfilerId)};
    stats.CopyClassCounts(counts);
    EXPECT_EQ(counts[kGameObjectClassID], kThreads * kPerThread / 2);
    EXPECT_EQ(counts[kMeshClassID], 0);
}
