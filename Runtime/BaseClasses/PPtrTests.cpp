/*
 * Checks how PPtr and ImmediatePtr turn an instance ID into an object, for objects in memory,
 * objects waiting in the persistent manager's activation queue, and IDs that lead nowhere. A
 * helper thread plays the loader: it fills a queue entry, and the first dereference on the main
 * thread registers the object and wakes it. The recorder's awake lists show that this happens
 * once. PPtr looks its ID up on every use, while ImmediatePtr keeps the address after the first,
 * so the two answer differently once an object has left the ID map.
 */
#include "Runtime/BaseClasses/ObjectTestFixture.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// TEST_F uses the fixture's name as the suite name, so the alias lists these tests under
// References.
typedef ObjectRegistryFixture References;

// What the loading thread does for one stored object: produce it unregistered, let it wake on
// the thread, and leave it in the activation queue for the main thread.
RecordingObject* LoadOnLoadingThread(int instanceID)
{
    RecordingObject* loaded = nullptr;
    std::thread loader([&]() {
        PersistentManager& manager = GetPersistentManager();
        // The lock is held from the creation of the entry until its setup is done, so a thread
        // that takes the same lock does not meet an entry still without its object.
        manager.Lock();
        ThreadedAwakeData* entry = manager.CreateThreadActivationQueueEntry(instanceID);
        entry->object = Object::Produce(RecordingObject::kTestClassID, instanceID, MemLabelId(kMemBaseObjectId), kCreateOnLoadingThread);
        entry->object->SetIsPersistent(true);
        // This step marks the load as finished and runs the threaded awake on this thread. The
        // object is still not in the ID map afterwards.
        manager.SetupThreadActivationQueueObject(*entry, nullptr, false);
        loaded = static_cast<RecordingObject*>(entry->object);
        manager.Unlock();
    });
    // The lambda captures locals by reference, so the thread must end before the function returns.
    // The join also makes its write to loaded visible here.
    loader.join();
    return loaded;
}
}

TEST_F(References, APPtrAnswersTheObjectInMemoryOrNull)
{
    Object* mesh = Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    PPtr<Mesh> reference(static_cast<Mesh*>(mesh));
    EXPECT_EQ(reference.GetInstanceID(), mesh->GetInstanceID());
    EXPECT_EQ(static_cast<Mesh*>(reference), mesh);
    // An ID of an object of another class (one stored data may hold) is tested before the cast.
    PPtr<Texture2D> wrongClass(mesh->GetInstanceID());
    // ClassTestedCast compares the class first, so a Mesh ID read as a Texture2D gives null, while
    // PPtr<Object> accepts it as a base class.
    EXPECT_EQ(static_cast<Texture2D*>(wrongClass), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(mesh->GetInstanceID())), mesh);

    // A default PPtr holds ID 0, which stands for no object; -4000 is an ID under which nothing is
    // registered.
    EXPECT_EQ(static_cast<Mesh*>(PPtr<Mesh>()), nullptr);
    EXPECT_EQ(static_cast<Mesh*>(PPtr<Mesh>(-4000)), nullptr);
    // A stored object whose file cannot be read is null too.
    const int unreadable = GetPersistentManager().GetInstanceIDFromPathAndFileID("missing/file", 3);
    // IDs handed out for stored objects are positive, so the dereference below goes on to ask the
    // persistent manager.
    EXPECT_GT(unreadable, 0);
    EXPECT_EQ(static_cast<Mesh*>(PPtr<Mesh>(unreadable)), nullptr);

    // Comparison uses the IDs alone and loads nothing, so it works for IDs without an object.
    EXPECT_TRUE(PPtr<Mesh>(-20) < PPtr<Mesh>(-10));
    EXPECT_TRUE(PPtr<Mesh>(-20) == PPtr<Mesh>(-20));
    DestroySingleObject(mesh);
    // The reference still holds the ID. The new look-up finds nothing, so the result is null and
    // not a dangling address.
    EXPECT_EQ(static_cast<Mesh*>(reference), nullptr);
}

TEST_F(References, APPtrToAStoredObjectThatIsNotLoadedLoadsItOnFirstUse)
{
    const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 5);
    RecordingObject* loaded = LoadOnLoadingThread(instanceID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->threadedAwakeCount, 1);
    // A queued object is missing from the ID map, yet IsObjectAvailable counts it as available.
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), nullptr);
    EXPECT_TRUE(IsObjectAvailable(instanceID));

    // Another thread finds it in the queue without integrating it.
    Object* seenByThread = nullptr;
    std::thread other([&]() { seenByThread = InstanceIDToObjectThreadSafe(instanceID); });
    other.join();
    EXPECT_EQ(seenByThread, loaded);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), nullptr);

    PPtr<RecordingObject> reference(instanceID);
    // The conversion misses in the map, takes the object from the queue, registers it and wakes it
    // on the main thread. The lines below check each of these effects.
    EXPECT_EQ(static_cast<RecordingObject*>(reference), loaded);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(instanceID), loaded);
    EXPECT_EQ(loaded->awakeModes, std::vector<int>{ kAwakeLoadedThreaded });
    EXPECT_FALSE(GetPersistentManager().FindInActivationQueue(instanceID));

    // Later dereferences find it in memory and wake nothing again.
    EXPECT_EQ(static_cast<RecordingObject*>(reference), loaded);
    EXPECT_EQ(loaded->awakeModes.size(), 1u);
    DestroySingleObject(loaded);
}

TEST_F(References, AnObjectWhoseLoadIsUnfinishedIsNotActivated)
{
    const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID("level1", 9);
    PersistentManager& manager = GetPersistentManager();
    // SetupThreadActivationQueueObject is left out on purpose, so the entry has an object but its
    // load does not count as complete.
    ThreadedAwakeData* entry = manager.CreateThreadActivationQueueEntry(instanceID);
    entry->object = Object::Produce(RecordingObject::kTestClassID, instanceID, MemLabelId(kMemBaseObjectId), kCreateOnLoadingThread);
    testing::internal::CaptureStdout();
    // The refused activation gives null and logs an error, and the entry stays in the queue for
    // the second attempt.
    EXPECT_EQ(static_cast<RecordingObject*>(PPtr<RecordingObject>(instanceID)), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Internal thread activation error. Activating object that has not been fully thread loaded."), std::string::npos);

    // The address is saved now because a successful activation takes the entry out of the queue.
    Object* object = entry->object;
    manager.SetupThreadActivationQueueObject(*entry, nullptr, false);
    EXPECT_EQ(static_cast<RecordingObject*>(PPtr<RecordingObject>(instanceID)), object);
    DestroySingleObject(object);
}

TEST_F(References, AnImmediatePtrKeepsTheIDUntilFirstUseAndThenTheAddress)
{
    const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets1.assets", 2);
    RecordingObject* loaded = LoadOnLoadingThread(instanceID);

    ImmediatePtr<RecordingObject> reference;
    // The ID is stored with its low bit set: ID 6 would be held as 7, and GetInstanceID clears the
    // bit again to answer 6.
    reference.AssignInstanceID(instanceID);
    EXPECT_FALSE(reference.IsLoaded());
    EXPECT_EQ(reference.GetInstanceID(), instanceID);
    // Asking for the ID did not resolve the reference; the object still waits in the queue.
    EXPECT_TRUE(GetPersistentManager().FindInActivationQueue(instanceID));

    EXPECT_EQ(static_cast<RecordingObject*>(reference), loaded);
    EXPECT_TRUE(reference.IsLoaded());
    EXPECT_EQ(reference.GetInstanceID(), instanceID);

    // Resolved: no further look-up, so it still answers the address once the map forgot it.
    LockObjectCreation();
    // The first step removes the object from the ID map but leaves its memory in place, so its
    // address can still be compared until the second step frees it.
    delete_object_internal_step1(loaded);
    UnlockObjectCreation();
    EXPECT_EQ(static_cast<RecordingObject*>(reference), loaded);
    EXPECT_EQ(static_cast<RecordingObject*>(PPtr<RecordingObject>(instanceID)), nullptr);
    delete_object_internal_step2(loaded);
}

TEST_F(References, AnImmediatePtrToNothingBecomesNull)
{
    ImmediatePtr<Mesh> none;
    // ID 0 is held as the bare mark 1, which counts as not loaded. The first use finds no ID
    // behind it and stores a plain null, so IsLoaded turns true.
    none.AssignInstanceID(0);
    EXPECT_EQ(none.GetInstanceID(), 0);
    EXPECT_EQ(static_cast<Mesh*>(none), nullptr);
    EXPECT_TRUE(none.IsLoaded());

    ImmediatePtr<Mesh> gone;
    gone.AssignInstanceID(-5000);
    // Negative IDs survive the marking: the value passes through 32 unsigned bits, and clearing
    // the low bit gives -5000 back because it is even.
    EXPECT_EQ(gone.GetInstanceID(), -5000);
    EXPECT_EQ(static_cast<Mesh*>(gone), nullptr);

    Object* mesh = Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    // Built from an address, the reference is resolved from the start and takes the ID from the
    // object itself.
    ImmediatePtr<Mesh> direct(static_cast<Mesh*>(mesh));
    EXPECT_EQ(direct.GetInstanceID(), mesh->GetInstanceID());
    ImmediatePtr<Mesh> byID;
    byID.AssignInstanceID(mesh->GetInstanceID());
    EXPECT_EQ(static_cast<Mesh*>(byID), mesh);
    DestroySingleObject(mesh);
}
