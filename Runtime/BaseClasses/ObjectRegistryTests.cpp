#include "Runtime/BaseClasses/ObjectTestFixture.h"

#include "Runtime/BaseClasses/InstanceIDHashMap.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace
{
typedef ObjectRegistryFixture ObjectRegistry;

Object* ProduceFromCode(int classID)
{
    return Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
}

std::vector<int> gDestroyedIDs;
void RecordDestroyed(int instanceID) { gDestroyedIDs.push_back(instanceID); }
}

TEST_F(ObjectRegistry, RuntimeObjectsGetNegativeEvenIDsInOrderAndJumpAfterTheManagers)
{
    std::vector<Object*> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back(ProduceFromCode(kTexture2DClassID));
    EXPECT_EQ(objects[0]->GetInstanceID(), -12);
    EXPECT_EQ(objects[1]->GetInstanceID(), -14);
    EXPECT_EQ(objects[2]->GetInstanceID(), -16);

    Object::DoneLoadingManagers();
    objects.push_back(ProduceFromCode(kMeshClassID));
    EXPECT_EQ(objects.back()->GetInstanceID(), -10002);
    // Once below -9999 the counter is left alone.
    Object::DoneLoadingManagers();
    objects.push_back(ProduceFromCode(kMeshClassID));
    EXPECT_EQ(objects.back()->GetInstanceID(), -10004);

    for (Object* object : objects)
        DestroySingleObject(object);
}

TEST_F(ObjectRegistry, ProducingAnAbstractOrUnknownClassGivesNullAndUsesNoID)
{
    EXPECT_EQ(ProduceFromCode(kGameManagerClassID), nullptr);
    EXPECT_EQ(ProduceFromCode(kRendererClassID), nullptr);
    EXPECT_EQ(ProduceFromCode(200), nullptr);
    Object* object = ProduceFromCode(kTexture2DClassID);
    EXPECT_EQ(object->GetInstanceID(), -12);
    DestroySingleObject(object);
}

TEST_F(ObjectRegistry, ObjectsFromTheLoadingThreadStayUnfindableUntilRegistered)
{
    struct Case
    {
        const char* name;
        ObjectCreationMode mode;
        bool findableAtOnce;
    };
    const Case cases[] = {
        { "main thread", kCreateOnMainThread, true },
        { "caller holds the lock", kCreateWithoutLock, true },
        { "loading thread", kCreateOnLoadingThread, false },
    };
    int instanceID = 40;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        instanceID += 2;
        if (test.mode == kCreateWithoutLock)
            LockObjectCreation();
        Object* object = Object::Produce(kMeshClassID, instanceID, MemLabelId(kMemBaseObjectId), test.mode);
        if (test.mode == kCreateWithoutLock)
            UnlockObjectCreation();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetInstanceID(), instanceID);
        EXPECT_EQ(object->GetClassID(), kMeshClassID);
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), test.findableAtOnce ? object : nullptr);
        if (!test.findableAtOnce)
        {
            LockObjectCreation();
            Object::RegisterInstanceIDNoLock(object);
            UnlockObjectCreation();
            EXPECT_EQ(Object::IDToPointerThreadSafe(instanceID), object);
        }
        UnloadObject(object);
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), nullptr);
    }
}

TEST_F(ObjectRegistry, DeletionMakesTheObjectUnfindableAndReportsItsID)
{
    gDestroyedIDs.clear();
    Object::RegisterDestroyedCallback(&RecordDestroyed);
    Object* object = ProduceFromCode(kTexture2DClassID);
    const int instanceID = object->GetInstanceID();
    EXPECT_TRUE(IsObjectAvailable(instanceID));

    LockObjectCreation();
    delete_object_internal_step1(object);
    UnlockObjectCreation();
    // Between the steps the object is out of the map but still allocated.
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(Object::IDToPointer(instanceID), nullptr);
    EXPECT_FALSE(IsObjectAvailable(instanceID));
    EXPECT_EQ(gDestroyedIDs, std::vector<int>{ instanceID });
    delete_object_internal_step2(object);

    // Null is ignored everywhere.
    DestroySingleObject(nullptr);
    UnloadObject(nullptr);
    delete_object_internal(nullptr);
    EXPECT_EQ(gDestroyedIDs.size(), 1u);
}

TEST_F(ObjectRegistry, RefusesTheReservedKeysAsInstanceIDs)
{
    const size_t before = Object::ms_IDToPointer->size();
    testing::internal::CaptureStdout();
    Object* empty = Object::Produce(kMeshClassID, -1, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    Object* deleted = Object::Produce(kMeshClassID, -2, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Object::ms_IDToPointer->size(), before);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(-1), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(-2), nullptr);
    UnloadObject(empty);
    UnloadObject(deleted);
    EXPECT_EQ(Object::ms_IDToPointer->size(), before);
}

TEST_F(ObjectRegistry, FindsObjectsOfAClassAndItsSubclasses)
{
    std::vector<Object*> objects;
    const int classes[] = { kTexture2DClassID, kMeshClassID, kCubemapClassID, kRenderTextureClassID, kMeshClassID, kTexture2DClassID };
    for (int classID : classes)
        objects.push_back(ProduceFromCode(classID));

    EXPECT_EQ(Object::FindObjectsOfType(kTextureClassID, nullptr, false), 4);
    EXPECT_EQ(Object::FindObjectsOfType(kMeshClassID, nullptr, false), 2);
    EXPECT_EQ(Object::FindObjectsOfType(kNamedObjectClassID, nullptr, false), 6);
    EXPECT_EQ(Object::FindObjectsOfType(kTransformClassID, nullptr, false), 0);

    // Appended to what the list held, then sorted as a whole.
    dynamic_array<Object*> found(kMemTempAlloc);
    found.push_back(objects[1]);
    EXPECT_EQ(Object::FindObjectsOfType(kTexture2DClassID, &found, true), 3);
    ASSERT_EQ(found.size(), 4u);
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_LT(found[i - 1]->GetInstanceID(), found[i]->GetInstanceID());

    dynamic_array<int> ids(kMemTempAlloc);
    EXPECT_EQ(Object::FindAllDerivedObjects(kTextureClassID, &ids, true), 4);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()),
        (std::vector<int>{ objects[5]->GetInstanceID(), objects[3]->GetInstanceID(), objects[2]->GetInstanceID(), objects[0]->GetInstanceID() }));

    for (Object* object : objects)
        DestroySingleObject(object);
    EXPECT_EQ(Object::FindObjectsOfType(kObjectClassID, nullptr, false), 0);
}

TEST_F(ObjectRegistry, CastFromAnInstanceIDTestsTheClass)
{
    Object* mesh = ProduceFromCode(kMeshClassID);
    Object* texture = ProduceFromCode(kCubemapClassID);
    EXPECT_EQ(dynamic_instanceID_cast<Texture*>(mesh->GetInstanceID()), nullptr);
    EXPECT_EQ(dynamic_instanceID_cast<Mesh*>(mesh->GetInstanceID()), mesh);
    EXPECT_EQ(dynamic_instanceID_cast<Texture*>(texture->GetInstanceID()), texture);
    EXPECT_EQ(dynamic_instanceID_cast<Texture2D*>(texture->GetInstanceID()), texture);
    EXPECT_EQ(dynamic_instanceID_cast<Object*>(texture->GetInstanceID()), texture);
    EXPECT_EQ(dynamic_instanceID_cast<Object*>(0), nullptr);
    EXPECT_EQ(dynamic_instanceID_cast<Object*>(-400), nullptr);
    DestroySingleObject(mesh);
    DestroySingleObject(texture);
}

TEST_F(ObjectRegistry, CheckInstanceIDsLoadedClearsTheLoadedOnes)
{
    Object* object = ProduceFromCode(kMeshClassID);
    int ids[] = { object->GetInstanceID(), 1234, -600 };
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(ids, 3);
    UnlockObjectCreation();
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 1234);
    EXPECT_EQ(ids[2], -600);
    DestroySingleObject(object);
}

TEST(InstanceIDMap, HoldsSixtyFiveThousandObjectsBeforeItsFirstRebuild)
{
    InstanceIdToObjectPtrHashMap map;
    EXPECT_EQ(map.bucket_count(), 131072u);
    Object* const anyObject = reinterpret_cast<Object*>(uintptr_t(16));
    for (int i = 1; i <= 65536; ++i)
        map.insert(std::make_pair(-2 * i - 10, anyObject));
    EXPECT_EQ(map.size(), 65536u);
    EXPECT_EQ(map.bucket_count(), 131072u);
    map.insert(std::make_pair(2, anyObject));
    EXPECT_EQ(map.bucket_count(), 262144u);
}

TEST(InstanceIDMap, HashesWithTheJenkinsIntegerHash)
{
    InstanceIDHashFunctor hash;
    // Reference values of the 32-bit mix, worked out by hand from its six steps.
    auto reference = [](uint32_t a) {
        a = a * 0x1001u + 0x7ED55D16u;
        a = a ^ 0xC761C23Cu ^ (a >> 19);
        a = a * 33u + 0x165667B1u;
        a = (a + 0xD3A2646Cu) ^ (a << 9);
        a = a * 9u + 0xFD7046C5u;
        a = a ^ 0xB55A4F09u ^ (a >> 16);
        return a;
    };
    const int32_t ids[] = { 0, 2, -12, -10002, 10002, 0x7FFFFFFE };
    for (int32_t id : ids)
        EXPECT_EQ(hash(id), reference((uint32_t)id)) << id;
}

TEST_F(ObjectRegistry, OtherThreadsProduceFindAndDestroyWhileTheMainThreadReads)
{
    // Enough objects from the workers that the map is rebuilt while the main thread reads it.
    const int kWorkers = 4;
    const int kObjectsPerWorker = 40000;
    std::vector<Object*> mainObjects;
    for (int i = 0; i < 500; ++i)
        mainObjects.push_back(ProduceFromCode(kMeshClassID));

    std::atomic<int> workersDone(0);
    std::atomic<int> workerFailures(0);
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
    {
        workers.emplace_back([&]() {
            std::vector<Object*> own;
            own.reserve(kObjectsPerWorker);
            for (int i = 0; i < kObjectsPerWorker; ++i)
                own.push_back(Object::Produce(kTexture2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            for (Object* object : own)
                if (Object::IDToPointerThreadSafe(object->GetInstanceID()) != object || InstanceIDToObjectThreadSafe(object->GetInstanceID()) != object)
                    ++workerFailures;
            for (Object* object : own)
            {
                const int instanceID = object->GetInstanceID();
                DestroySingleObject(object);
                if (Object::IDToPointerNoThreadCheck(instanceID) != nullptr)
                    ++workerFailures;
            }
            ++workersDone;
        });
    }

    long lookups = 0;
    int mainFailures = 0;
    while (workersDone.load() < kWorkers)
    {
        for (Object* object : mainObjects)
        {
            if (Object::IDToPointerNoThreadCheck(object->GetInstanceID()) != object)
                ++mainFailures;
            ++lookups;
        }
    }
    for (std::thread& worker : workers)
        worker.join();

    EXPECT_EQ(workerFailures.load(), 0);
    EXPECT_EQ(mainFailures, 0);
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(Object::FindObjectsOfType(kTexture2DClassID, nullptr, false), 0);
    for (Object* object : mainObjects)
        DestroySingleObject(object);
}

namespace
{
struct ListenerLog
{
    std::vector<int> events;
    int instanceIDSeen = 0;
};

void RecordEvent(void* userData, void* sender, int eventCode)
{
    ListenerLog* log = static_cast<ListenerLog*>(userData);
    log->events.push_back(eventCode);
    log->instanceIDSeen = static_cast<Object*>(sender)->GetInstanceID();
}
}

TEST_F(ObjectRegistry, ListenersHearTheDestructionOnceWhileTheIDIsSetAndLeaveNoEntries)
{
    const size_t entriesBefore = GetEventManager().GetLiveEntryCount();
    Object* object = ProduceFromCode(kMeshClassID);
    const int instanceID = object->GetInstanceID();
    ListenerLog first, second;
    object->AddEvent(&RecordEvent, &first);
    object->AddEvent(&RecordEvent, &second);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore + 2);
    DestroySingleObject(object);
    EXPECT_EQ(first.events, std::vector<int>{ kWillDestroyEvent });
    EXPECT_EQ(second.events, std::vector<int>{ kWillDestroyEvent });
    EXPECT_EQ(first.instanceIDSeen, instanceID);
    EXPECT_EQ(GetEventManager().GetLiveEntryCount(), entriesBefore);
}

TEST_F(ObjectRegistry, ProducedObjectIsAnAllocationRootOnlyWhileItIsConstructed)
{
    ProfilerAllocationHeader* rootBefore = get_current_allocation_root_header_internal();
    Object* mesh = Object::Produce(kMeshClassID, 0, MemLabelId(kMemGeometryId), kCreateOnMainThread);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(get_current_allocation_root_header_internal(), rootBefore);
    DestroySingleObject(mesh);
    // A block allocated after the object is gone must not be charged to it.
    void* block = KORVA_MALLOC(kMemDefault, 64);
    EXPECT_NE(block, nullptr);
    KORVA_FREE(kMemDefault, block);
}

// An object registered under an ID that names a live object is refused, and deleting it later
// leaves the live object's entry alone.
TEST_F(ObjectRegistry, ADuplicateInstanceIDIsRefusedAndItsDeletionKeepsTheLiveEntry)
{
    Object* live = ProduceFromCode(kTexture2DClassID);
    const int instanceID = live->GetInstanceID();
    SerializeTest::LogCapture log;
    Object* duplicate = Object::Produce(kMeshClassID, instanceID, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(log.Count("already names a live object of the class Texture2D"), 1);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), live);
    DestroySingleObject(duplicate);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), live);
    DestroySingleObject(live);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), nullptr);
}

// The counter stops at the last even ID instead of wrapping into the positive IDs of file objects.
TEST_F(ObjectRegistry, TheRuntimeIDCounterStopsAtItsLastIDInsteadOfWrapping)
{
    const int lowest = std::numeric_limits<int>::min();
    Object::SetRuntimeInstanceIDCounter(lowest + 4);
    Object* second = ProduceFromCode(kTexture2DClassID);
    Object* last = ProduceFromCode(kTexture2DClassID);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(second->GetInstanceID(), lowest + 2);
    EXPECT_EQ(last->GetInstanceID(), lowest);
    SerializeTest::LogCapture log;
    EXPECT_EQ(ProduceFromCode(kTexture2DClassID), nullptr);
    EXPECT_EQ(log.Count("The run-time instance IDs are used up"), 1);
    EXPECT_EQ(Object::GetRuntimeInstanceIDCounter(), lowest);
    DestroySingleObject(second);
    DestroySingleObject(last);
}
