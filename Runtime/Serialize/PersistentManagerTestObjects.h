// Test support: a stored asset class that records where it was woken, and a fixture that
// writes data files with the data-file builder into the test's temporary folder and gives each
// test a fresh object registry and persistent manager.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestFixture.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

#include <unistd.h>

// Class ID 22 is unused by the engine.
class LoadedAsset : public EditorExtension
{
    SERIALIZE_TEST_OBJECT(LoadedAsset, 22)

    int m_Value = 0;
    PPtr<Object> m_Target;
    // Written on the loading thread, read by the main thread after integration.
    int threadedAwakeCount = 0;

    // Main thread only: the instance IDs in the order they were woken, and their modes.
    static std::vector<int>& AwakeLog() { return s_AwakeLog; }
    static std::vector<int>& AwakeModes() { return s_AwakeModes; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        s_AwakeLog.push_back(GetInstanceID());
        s_AwakeModes.push_back((int)mode);
    }
    void AwakeFromLoadThreaded() override { ++threadedAwakeCount; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
        transfer.TransferWithTypeString(m_Target, "m_Target", "PPtr<Object>");
    }

private:
    static inline std::vector<int> s_AwakeLog;
    static inline std::vector<int> s_AwakeModes;
};

class DataFileFixture : public ObjectRegistryFixture
{
protected:
    void QueueExtraClasses() override
    {
        RegisterSerializeTestClasses();
        RegisterInitializeClassCallback(LoadedAsset::kClassID, &LoadedAsset::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        ObjectRegistryFixture::SetUp();
        InitializeStdConverters();
        LoadedAsset::AwakeLog().clear();
        LoadedAsset::AwakeModes().clear();
    }
    void TearDown() override
    {
        dynamic_array<Object*, alignof(Object*)> loaded(kMemTempAlloc);
        Object::FindObjectsOfType(LoadedAsset::kClassID, &loaded, false);
        for (Object* object : loaded)
            UnloadObject(object);
        ObjectRegistryFixture::TearDown();
        CleanupStdConverters();
        for (const std::string& path : m_Written)
            std::remove(path.c_str());
    }

    // A path in the temporary folder, unique to the test, removed afterwards.
    std::string TempPath(const char* name)
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string path = testing::TempDir() + "PersistentManager_" + std::to_string(getpid()) + "_" + test->name() + "_" + name;
        m_Written.push_back(path);
        return path;
    }

    // Assets with the given path IDs, each storing its path ID times 10 as its value.
    static void AddAssets(DataFileBuilder& builder, const std::vector<int64_t>& pathIDs)
    {
        for (int64_t pathID : pathIDs)
        {
            LoadedAsset asset(kMemBaseObject, kCreateWithoutLock);
            asset.m_Value = (int)(pathID * 10);
            builder.AddValue(pathID, LoadedAsset::kClassID, "LoadedAsset", asset);
        }
    }

    std::string WriteAssets(const char* name, const std::vector<int64_t>& pathIDs)
    {
        DataFileBuilder builder;
        AddAssets(builder, pathIDs);
        const std::string path = TempPath(name);
        EXPECT_TRUE(builder.WriteToFile(path));
        return path;
    }

    static LoadedAsset* Loaded(int instanceID) { return dynamic_instanceID_cast<LoadedAsset*>(instanceID); }

    std::vector<std::string> m_Written;
};
