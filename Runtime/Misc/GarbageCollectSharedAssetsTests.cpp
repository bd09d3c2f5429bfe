// Unloading unused assets: what is kept (assets reached from scene components, don't-save
// objects and what they reach, bundles, managers, scene hierarchies) and what goes (chains of
// assets nothing reaches, unattached script objects), with candidate IDs on both sides of the
// direct-table limit; and the reference report's groups.
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"

namespace
{
class GarbageCollectTest : public LoadingFixture
{
protected:
    // Every manager slot filled (from code): managers are neither scene objects nor stored.
    void SetUp() override
    {
        LoadingFixture::SetUp();
        // Console lines stay on the console: the player settings that LoadManagers finds keep
        // the player log off.
        PlayerSettings* player = static_cast<PlayerSettings*>(Produce(kPlayerSettingsClassID));
        player->SetUsePlayerLog(false);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, player);
        AwakeFromLoadQueue empty(kMemTempAlloc);
        LoadManagers(empty);
    }

    // A stored object (persistent, positive ID) as a loaded file would give it.
    Object* Stored(int classID, int instanceID)
    {
        Object* object = Object::Produce(classID, instanceID, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        object->SetIsPersistent(true);
        return object;
    }

    LoadedAsset* StoredAsset(int instanceID, Object* target)
    {
        LoadedAsset* asset = static_cast<LoadedAsset*>(Stored(LoadedAsset::kClassID, instanceID));
        asset->m_Target = target;
        return asset;
    }

    static bool Alive(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }
};
}

TEST_F(GarbageCollectTest, KeepsWhatRootsReachAndDeletesTheRestOnBothSidesOfTheTableLimit)
{
    struct Row { const char* name; int firstID; };
    const Row rows[] = { { "direct table up to 63999", 63980 }, { "hash map from 64000", 64000 } };
    for (const Row& row : rows)
    {
        const int id = row.firstID;
        // Nothing reaches the asset, so neither it nor the texture only it references stays.
        Object* unusedTexture = Stored(kTexture2DClassID, id + 2);
        LoadedAsset* unusedAsset = StoredAsset(id, unusedTexture);
        // A scene component reaches this chain.
        Object* usedTexture = Stored(kTexture2DClassID, id + 6);
        LoadedAsset* usedAsset = StoredAsset(id + 4, usedTexture);
        Korva::GameObject* scene = MakeGameObject("Scene");
        static_cast<ReferencingComponent*>(AddNew(*scene, ReferencingComponent::kTestClassID))->m_Target = usedAsset;
        // A don't-save object keeps itself and what it references.
        Object* hiddenTexture = Stored(kTexture2DClassID, id + 10);
        LoadedAsset* hiddenAsset = StoredAsset(id + 8, hiddenTexture);
        hiddenAsset->SetHideFlags(4);
        Stored(kAssetBundleClassID, id + 12);
        // A texture that only a leaf (the bundle's preload data) lists does not survive.
        Object* listedTexture = Stored(kTexture2DClassID, id + 16);
        PreloadData* preload = static_cast<PreloadData*>(Stored(kPreloadDataClassID, id + 14));
        preload->m_Assets.push_back(PPtr<Object>(listedTexture));
        preload->SetHideFlags(0);
        Object* lonelyGameObject = MakeGameObject("Lonely");
        Object* scriptObject = Produce(kMonoBehaviourClassID);
        const int scriptID = scriptObject->GetInstanceID();
        Object* manager = GetManagerPtrFromContext(ManagerContext::kTimeManager);

        struct Expect { const char* what; int instanceID; bool alive; };
        const Expect expected[] = {
            { "unused asset", unusedAsset->GetInstanceID(), false },
            { "texture of the unused asset", id + 2, false },
            { "used asset", id + 4, true },
            { "texture of the used asset", id + 6, true },
            { "don't-save asset", id + 8, true },
            { "texture of the don't-save asset", id + 10, true },
            { "asset bundle", id + 12, true },
            { "preload data", id + 14, false },
            { "texture only preload data lists", id + 16, false },
            { "game object without components", lonelyGameObject->GetInstanceID(), true },
            { "unattached script object", scriptID, false },
            { "scene game object", scene->GetInstanceID(), true },
        };
        GarbageCollectSharedAssets(false);
        for (const Expect& expect : expected)
            EXPECT_EQ(expect.alive, Alive(expect.instanceID)) << row.name << ": " << expect.what;
        EXPECT_TRUE(Logged("Unloading 5 unused Assets to reduce memory usage.")) << row.name;
        // A second run, searching the script heap too, finds nothing more to unload: no script
        // runtime runs here, so its report is empty (the script tests show what it keeps).
        GarbageCollectSharedAssets(true);
        for (const Expect& expect : expected)
            EXPECT_EQ(expect.alive, Alive(expect.instanceID)) << row.name << ", again: " << expect.what;
        EXPECT_TRUE(Logged("Unloading 0 unused Assets to reduce memory usage.")) << row.name;
        ASSERT_NE(nullptr, manager);
        EXPECT_EQ(manager, GetManagerPtrFromContext(ManagerContext::kTimeManager)) << row.name;
        s_Lines.clear();

        for (int instanceID : { id + 4, id + 6, id + 8, id + 10, id + 12 })
            DestroySingleObject(Object::IDToPointerNoThreadCheck(instanceID));
        DestroyObjectHighLevel(scene, true);
        DestroyObjectHighLevel(lonelyGameObject, true);
        m_Created.clear();
    }
}

TEST_F(GarbageCollectTest, ReferenceReportListsWhatEachObjectReachesAndTheRootGroups)
{
    Object* texture = Stored(kTexture2DClassID, 2002);
    LoadedAsset* asset = StoredAsset(2000, texture);
    std::vector<Object*> all;
    std::vector<std::string> groups;
    std::vector<int> counts;
    std::vector<Object*> references;
    CalculateAllObjectReferences(all, groups, counts, references);

    EXPECT_EQ((std::vector<std::string> { "ManagedStaticReferences", "Managers", "Selection", "Scene Object", "HideAndDontSave, Manager or AssetBundle", "Asset has been edited and not yet saved to disk" }), groups);
    ASSERT_EQ(all.size() + groups.size(), counts.size());
    size_t offset = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i] == asset)
        {
            ASSERT_EQ(1, counts[i]);
            EXPECT_EQ(texture, references[offset]);
        }
        if (all[i] == texture)
        {
            EXPECT_EQ(0, counts[i]);
        }
        offset += (size_t)counts[i];
    }
    // The managers' group holds every manager in the context.
    int managers = 0;
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        managers += GetManagerPtrFromContext(slot) != nullptr ? 1 : 0;
    EXPECT_EQ(managers, counts[all.size() + 1]);
    DestroySingleObject(asset);
    DestroySingleObject(texture);
}
