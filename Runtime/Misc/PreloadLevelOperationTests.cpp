// Bundle asset loads of the level operation: an asset's preload range read on the loading thread
// and integrated frame by frame, names found lower-cased, finished operations for assets that are
// missing or loaded already, the synchronous load, and ranges that leave the preload table.
#include "Runtime/Misc/PreloadLevelOperation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// Four stored objects with values 1 to 4 stand behind a bundle whose preload table lists them in
// the same order, so slot n of the table, of m_IDs and of Loaded() is the same object. Each test
// starts with none of them in memory.
class BundleLoadingTest : public LoadingFixture
{
protected:
    void SetUp() override
    {
        LoadingFixture::SetUp();
        DataFileBuilder builder;
        for (int i = 1; i <= 4; ++i)
        {
            LoadedAsset* asset = static_cast<LoadedAsset*>(Produce(LoadedAsset::kClassID));
            asset->m_Value = i;
            builder.AddObject(i, *asset);
            // Destroyed once it is stored, so that later only a load from the file can bring the
            // object back.
            DestroySingleObject(asset);
        }
        ASSERT_TRUE(builder.WriteToFile("bundle.assets"));
        for (int i = 1; i <= 4; ++i)
            m_IDs.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID("bundle.assets", i));

        m_Bundle = static_cast<AssetBundle*>(Produce(kAssetBundleClassID));
        for (int id : m_IDs)
            m_Bundle->m_PreloadTable.push_back(PPtr<Object>(id));
        // Info takes first table slot, number of slots, then the slot of the asset itself: the
        // main asset needs slots 0 and 1, "hero" needs 2 and 3, and "overlong" asks for 100 slots
        // from slot 3, of which the table has one.
        m_Bundle->m_MainAsset = Info(0, 2, 0);
        m_Bundle->m_Container.insert({ "hero", Info(2, 2, 2) });
        m_Bundle->m_Container.insert({ "Shouted", Info(0, 4, 0) });
        m_Bundle->m_Container.insert({ "overlong", Info(3, 100, 3) });
    }

    // assetSlot counts from the start of the table and not from the start of the range, so "hero"
    // gives 2 and not 0.
    AssetBundle::AssetInfo Info(int index, int size, int assetSlot)
    {
        AssetBundle::AssetInfo info;
        info.preloadIndex = index;
        info.preloadSize = size;
        info.asset = m_IDs[(size_t)assetSlot];
        return info;
    }

    std::vector<bool> Loaded() const
    {
        std::vector<bool> loaded;
        for (int id : m_IDs)
            loaded.push_back(Object::IDToPointerNoThreadCheck(id) != nullptr);
        return loaded;
    }

    // The test has no player loop, so it drives UpdatePreloading itself. The deadline turns a load
    // that never finishes into a false result instead of a hang.
    bool RunUntilDone(PreloadLevelOperation* operation)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
            GetPreloadManager().UpdatePreloading();
        return operation->IsDone();
    }

    std::vector<int> m_IDs;
    AssetBundle* m_Bundle = nullptr;
};
}

TEST_F(BundleLoadingTest, LoadsTheAssetsPreloadRangeInTheBackground)
{
    struct Row { const char* name; const char* assetName; std::vector<bool> loaded; };
    const Row rows[] = {
        { "main asset", "", { true, true, false, false } },
        { "by lower-cased name", "HERO", { false, false, true, true } },
        { "range cut at the table's end", "overlong", { false, false, false, true } },
    };
    for (const Row& row : rows)
    {
        // Each row must start with nothing loaded. "hero" leaves slot 3 in memory, and slot 3 is
        // the asset of "overlong", so without this the last row would get a finished operation
        // that loads nothing.
        for (int id : m_IDs)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                UnloadObject(object);
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadAssetBundle(*m_Bundle, row.assetName);
        // The debug name keeps the name as the caller wrote it, "HERO" here, though the lookup
        // finds the lower-cased entry.
        EXPECT_EQ(std::string("Loading asset bundle asset: ") + row.assetName, operation->GetDebugName().c_str()) << row.name;
        // Without a level path there is no main-thread step of its own; the objects are integrated
        // while the loading thread waits.
        EXPECT_FALSE(operation->HasIntegrateMainThread()) << row.name;
        EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued()) << row.name;
        ASSERT_TRUE(RunUntilDone(operation)) << row.name;
        EXPECT_EQ(1.0f, operation->GetProgress()) << row.name;
        // Compares all four slots, so an object loaded from outside the range fails the row just
        // as a missing one does.
        EXPECT_EQ(row.loaded, Loaded()) << row.name;
        operation->Release();
    }
}

TEST_F(BundleLoadingTest, NothingToLoadGivesAFinishedOperationAndQueuesNothing)
{
    struct Row { const char* name; const char* assetName; };
    const Row rows[] = {
        { "name the bundle lacks", "villain" },
        // Stored names are compared as stored: one holding upper-case letters is never found.
        { "stored name with capitals", "Shouted" },
        { "asset already loaded", "" },
    };
    // Loads slot 0, the main asset, for the row with the empty name. Its range also holds slot 1,
    // which is left unloaded on purpose: the asset alone decides whether there is anything to do.
    ASSERT_NE(nullptr, ReadObjectFromPersistentManager(m_IDs[0]));
    for (const Row& row : rows)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadAssetBundle(*m_Bundle, row.assetName);
        EXPECT_TRUE(operation->IsDone()) << row.name;
        EXPECT_EQ(1.0f, operation->GetProgress()) << row.name;
        EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued()) << row.name;
        operation->Release();
    }
    // Slot 0 comes from the direct read above; the other three show that no row loaded anything,
    // not even slot 1 of the main asset's range.
    EXPECT_EQ((std::vector<bool> { true, false, false, false }), Loaded());
}

TEST_F(BundleLoadingTest, SynchronousPreloadLoadsTheRangeAtOnce)
{
    PreloadLevelOperation::PreloadBundleSync(*m_Bundle, "hero");
    // Checked with no UpdatePreloading call in between, so the objects must be there when the call
    // returns.
    EXPECT_EQ((std::vector<bool> { false, false, true, true }), Loaded());
    PreloadLevelOperation::PreloadBundleSync(*m_Bundle, "villain");
    // An unknown name returns early and leaves what is loaded as it was.
    EXPECT_EQ((std::vector<bool> { false, false, true, true }), Loaded());
}

TEST(PreloadLevelOperation, DummyIsFinishedAndLevelOperationsKeepTheirFlags)
{
    PreloadLevelOperation* dummy = PreloadLevelOperation::CreateDummy();
    EXPECT_TRUE(dummy->IsDone());
    EXPECT_EQ(1.0f, dummy->GetProgress());
    // These two flags are the constructor's defaults, which CreateDummy leaves alone.
    EXPECT_TRUE(dummy->GetAllowSceneActivation());
    EXPECT_FALSE(dummy->MustCompleteNextFrame());
    // The activation flag is independent of the done state, so it can still be changed on a
    // finished operation.
    dummy->SetAllowSceneActivation(false);
    EXPECT_FALSE(dummy->GetAllowSceneActivation());
    dummy->Release();
}
