// Tests of the wake-up queue: the queue each class goes to, the two wake orders, and the items
// that are skipped or loaded again when their turn comes.
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManagerTestObjects.h"

namespace
{
typedef DataFileFixture AwakeQueue;

struct QueueCase
{
    const char* name;
    int classID;
    int queue;
};
}

TEST_F(AwakeQueue, ClassesGoToTheirQueues)
{
    const QueueCase cases[] = {
        { "TimeManager", kTimeManagerClassID, AwakeFromLoadQueue::kManagersQueue },
        { "Texture2D", kTexture2DClassID, AwakeFromLoadQueue::kAssetQueue },
        { "test asset", LoadedAsset::kClassID, AwakeFromLoadQueue::kAssetQueue },
        { "Rigidbody", kRigidbodyClassID, AwakeFromLoadQueue::kDynamicsQueue },
        { "Rigidbody2D", kRigidbody2DClassID, AwakeFromLoadQueue::kDynamicsQueue },
        { "GameObject", kGameObjectClassID, AwakeFromLoadQueue::kGameObjectAndComponentQueue },
        { "MeshRenderer", kMeshRendererClassID, AwakeFromLoadQueue::kGameObjectAndComponentQueue },
        { "Animator", kAnimatorClassID, AwakeFromLoadQueue::kAnimatorQueue },
        { "TerrainData", kTerrainDataClassID, AwakeFromLoadQueue::kTerrainsQueue },
        { "MonoBehaviour", kMonoBehaviourClassID, AwakeFromLoadQueue::kMonoBehaviourQueue },
    };
    for (const QueueCase& row : cases)
        EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(row.classID), row.queue) << row.name;
}

TEST_F(AwakeQueue, ActivationKeepsTheAddedOrderAndLoadingSortsByInstanceID)
{
    std::vector<Object*> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back(Object::Produce(LoadedAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
    // Run-time IDs fall: the first produced has the highest ID.
    AwakeFromLoadQueue activation(kMemTempAlloc);
    AwakeFromLoadQueue loading(kMemTempAlloc);
    for (Object* object : objects)
    {
        activation.Add(*object);
        loading.Add(*object);
    }
    EXPECT_TRUE(activation.IsInQueue(*objects[1]));

    activation.AwakeFromLoad(kAwakeActivated);
    EXPECT_EQ(LoadedAsset::AwakeLog(), (std::vector<int> { objects[0]->GetInstanceID(), objects[1]->GetInstanceID(), objects[2]->GetInstanceID() }));
    LoadedAsset::AwakeLog().clear();
    loading.PersistentManagerAwakeFromLoad(kAwakeLoadedThreaded);
    EXPECT_EQ(LoadedAsset::AwakeLog(), (std::vector<int> { objects[2]->GetInstanceID(), objects[1]->GetInstanceID(), objects[0]->GetInstanceID() }));

    dynamic_array<PPtr<Object>, alignof(int)> extracted(kMemTempAlloc);
    loading.ExtractAllObjects(extracted);
    ASSERT_EQ(extracted.size(), 3u);
    EXPECT_EQ(extracted[0].GetInstanceID(), objects[2]->GetInstanceID());
    loading.Clear();
    EXPECT_EQ(loading.GetItemCount(AwakeFromLoadQueue::kAssetQueue), 0u);
}

TEST_F(AwakeQueue, DestroyedItemsAreSkippedOrLoadedAgainFromTheirFile)
{
    const std::string path = WriteAssets("level.assets", { 1 });
    const int storedID = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), 1);
    Object* stored = Object::IDToPointer(storedID);
    ASSERT_NE(stored, nullptr);
    Object* runtime = Object::Produce(LoadedAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*stored);
    queue.Add(*runtime);
    UnloadObject(stored);
    DestroySingleObject(runtime);
    LoadedAsset::AwakeLog().clear();
    LoadedAsset::AwakeModes().clear();

    queue.AwakeFromLoad(kAwakeActivated);
    // The stored object is read again (and woken by that load) before its own wake-up.
    EXPECT_EQ(LoadedAsset::AwakeLog(), (std::vector<int> { storedID, storedID }));
    EXPECT_EQ(LoadedAsset::AwakeModes(), (std::vector<int> { kAwakeLoadedFromDisk, kAwakeActivated }));
}

TEST(AwakeQueueOrder, ScriptsOfEqualOrderWakeByDescendingIDWhenActivated)
{
    EXPECT_TRUE(SortBehaviourByExecutionOrderAndReverseInstanceID(40, 20));
    EXPECT_FALSE(SortBehaviourByExecutionOrderAndReverseInstanceID(20, 40));
    EXPECT_TRUE(AwakeFromLoadQueue::SortBehaviourByExecutionOrderAndInstanceID(20, 40));
    AwakeFromLoadQueue::Item low { nullptr, 20, kMonoBehaviourClassID };
    AwakeFromLoadQueue::Item high { nullptr, 40, kMonoBehaviourClassID };
    EXPECT_TRUE(SortBehaviourItemByExecutionOrderAndReverseInstanceID(high, low));
    EXPECT_TRUE(SortItemByInstanceID(low, high));
}
