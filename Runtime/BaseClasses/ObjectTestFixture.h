// Test support: a fixture that gives every test a fresh class and object registry with all
// engine classes registered and a persistent manager, and a recording class for the tests that
// observe awake calls.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"

// Class ID 7 is unused by the engine; the tests register this recorder under it.
class RecordingObject : public NamedObject
{
public:
    enum { kTestClassID = 7 };
    typedef NamedObject Super;
    static constexpr int GetClassIDStatic() { return kTestClassID; }

    RecordingObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeModes.push_back((int)mode); }
    void AwakeFromLoadThreaded() override { ++threadedAwakeCount; }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<RecordingObject>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(kNamedObjectClassID) == nullptr)
            NamedObject::RegisterClass();
        Object::RegisterClass(kTestClassID, kNamedObjectClassID, "RecordingObject", (int)sizeof(RecordingObject), &PRODUCE, false);
    }

    std::vector<int> awakeModes;
    int threadedAwakeCount = 0;

protected:
    int GetClassIDVirtualInternal() const override { return kTestClassID; }
};

class ObjectRegistryFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        QueueExtraClasses();
        RegisterAllClasses();
        RegisterInitializeClassCallback(RecordingObject::kTestClassID, &RecordingObject::RegisterClass, nullptr, nullptr, nullptr);
        ChangeQueuedClasses();
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();
    }

    void TearDown() override
    {
        CleanupPersistentManager();
        Object::RegisterDestroyedCallback(nullptr);
    }

    // Tests that change the callback queue before the classes are built override this.
    virtual void QueueExtraClasses() {}
    // Runs once the engine's classes are queued: a test may take an engine class out again.
    virtual void ChangeQueuedClasses() {}
};
