// Loading a level that holds procedural materials through the preload manager: the loading
// thread queues the materials for linking and waits until they are generated and uploaded, while
// materials of earlier loads do not hold the load up.
#include "Runtime/Graphics/SubstanceSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "External/ProceduralTextureKit/ProceduralPackageTestUtility.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTestObjects.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Framework/WaitUntil.h"

namespace
{
std::atomic<SubstanceHandle*> s_HeldHandle { nullptr };
std::atomic<bool> s_Release { false };

// Holds the generation of one kit handle until released.
void HoldOneHandle(SubstanceHandle* handle, unsigned int outputIndex, size_t job)
{
    if (handle == s_HeldHandle.load())
        WaitUntil([] { return s_Release.load(); });
    SubstanceSystem::OnOutputCompleted(handle, outputIndex, job);
}

class ProceduralLevelLoading : public LoadingFixture
{
protected:
    void SetUp() override
    {
        LoadingFixture::SetUp();
        // The game's managers, with player settings that keep the console the test's output.
        DataFileBuilder builder;
        AddStartSettings(builder, { "Assets/Level.scene" });
        ASSERT_TRUE(builder.WriteToFile("mainData"));
        ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
        SetGfxDevice(&device);
        SubstanceArchive::PostInitializeClass();
        s_HeldHandle.store(nullptr);
        s_Release.store(false);
    }

    void TearDown() override
    {
        s_Release.store(true);
        if (SubstanceSystem* system = GetSubstanceSystemPtr())
            system->SetOutputCallback(nullptr);
        LoadingFixture::TearDown();
        SubstanceArchive::CleanupClass();
        SetGfxDevice(nullptr);
    }

    // Package (path 1), texture (2) and material (3): the loading thread resolves only objects
    // already read, so they are stored in that order.
    void WriteLevel(const char* path, int behaviour, bool baked = false)
    {
        SubstanceArchive* archive = ProceduralTestObjects::MakeArchive(ProceduralPackageTest::MakeCheckerPackage("checker", 0, 2, 2));
        ProceduralTexture* texture = ProceduralTestObjects::MakeRawTexture(10);
        ProceduralMaterial* material = ProceduralTestObjects::MakeCheckerMaterial(archive, texture, 2);
        material->SetName("level material");
        material->SetLoadingBehavior(behaviour);
        texture->SetSubstanceMaterial(PPtr<ProceduralMaterial>(material));
        if (baked)
        {
            texture->SetBakedParameters({ 2, 2, 1, kTexFormatRGBA32 });
            texture->GetBakedData().resize_initialized(16, 0x5A);
        }

        DataFileBuilder builder;
        builder.MapInstanceID(archive->GetInstanceID(), 0, 1);
        builder.MapInstanceID(texture->GetInstanceID(), 0, 2);
        builder.MapInstanceID(material->GetInstanceID(), 0, 3);
        builder.AddObject(1, *archive);
        builder.AddObject(2, *texture);
        builder.AddObject(3, *material);
        // A scene object refers to the material, so the load keeps it.
        AddSceneRoot(builder, 10, "Root", 0, 3);
        DestroySingleObject(material);
        DestroySingleObject(texture);
        DestroySingleObject(archive);
        ASSERT_TRUE(builder.WriteToFile(path));
    }

    ProceduralMaterial* LoadLevelFile(const char* path)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(path, "", 0, PreloadLevelOperation::kLoadLevel, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
        // Level objects get instance IDs of their own: the material is found among those loaded.
        dynamic_array<Object*, alignof(Object*)> found(kMemTempAlloc);
        Object::FindObjectsOfType(kProceduralMaterialClassID, &found, false);
        for (Object* object : found)
            if (strcmp(object->GetName(), "level material") == 0)
                return static_cast<ProceduralMaterial*>(object);
        return nullptr;
    }

    TextureRecordingDevice device;
};
}

TEST_F(ProceduralLevelLoading, ALevelLoadWaitsUntilItsMaterialsAreGeneratedAndUploaded)
{
    WriteLevel("level0", ProceduralMaterial::kLoadingGenerate);
    ProceduralMaterial* material = LoadLevelFile("level0");
    ASSERT_NE(material, nullptr);
    ASSERT_FALSE(material->IsFlagEnabled(ProceduralMaterial::kFlagBroken));
    ASSERT_EQ(material->GetTextures().size(), 1u);
    // Generated before the level was shown: nothing of it is left in any queue.
    EXPECT_EQ(material->GetTextures()[0]->GetUploadState(), ProceduralTexture::kUploadGenerated);
    EXPECT_EQ(device.CountUploadsOf(material->GetTextures()[0]->GetTextureID()), 1);
    EXPECT_TRUE(GetSubstanceSystem().AreIntegratingQueuesEmpty());
}

TEST_F(ProceduralLevelLoading, MaterialsOfAnEarlierLoadDoNotHoldTheLoadUp)
{
    // A material of an earlier load whose generation is held on the worker.
    SubstanceArchive* archive = ProceduralTestObjects::MakeArchive(ProceduralPackageTest::MakeCheckerPackage("checker", 0, 2, 2));
    ProceduralTexture* texture = ProceduralTestObjects::MakeRawTexture(10);
    ProceduralMaterial* earlier = ProceduralTestObjects::MakeCheckerMaterial(archive, texture, 2);
    // Objects a script made at run time: the level load does not unload them.
    for (Object* object : std::initializer_list<Object*> { archive, texture, earlier })
        object->SetHideFlags(kDontSaveHideFlag);
    earlier->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    SubstanceSystem& system = GetSubstanceSystem();
    system.WaitFinished(earlier);
    ASSERT_NE(earlier->GetSubstanceHandle(), nullptr);
    s_HeldHandle.store(earlier->GetSubstanceHandle());
    system.SetOutputCallback((void*)&HoldOneHandle);
    // Nothing changed: the output is regenerated because it is invalidated.
    texture->Invalidate();
    earlier->RebuildTextures();
    system.Update(false);

    // The level's material is not generated at load: the load has nothing of its own to wait for.
    WriteLevel("level0", ProceduralMaterial::kLoadingBakeAndKeep);
    ProceduralMaterial* material = LoadLevelFile("level0");
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(system.IsSubstanceProcessing(earlier));

    s_Release.store(true);
    system.WaitFinished(earlier);
    // Not generated at load, it generates on request like any other.
    EXPECT_FALSE(system.IsSubstanceProcessing(material));
    material->RebuildTextures();
    system.WaitFinished(material);
    EXPECT_EQ(material->GetTextures()[0]->GetUploadState(), ProceduralTexture::kUploadGenerated);
    system.SetOutputCallback(nullptr);
    DestroySingleObject(earlier);
    DestroySingleObject(texture);
    DestroySingleObject(archive);
}

TEST_F(ProceduralLevelLoading, BakedPixelsUploadAtLoadAndADeviceReloadReadsThemFromTheFile)
{
    // An asset file: the texture is read on first use and brings its material with it.
    WriteLevel("baked.assets", ProceduralMaterial::kLoadingDoNothing, true);
    ProceduralTexture* texture = dynamic_instanceID_cast<ProceduralTexture*>(GetPersistentManager().GetInstanceIDFromPathAndFileID("baked.assets", 2));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetOwner(), nullptr);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
    EXPECT_TRUE(texture->GetBakedData().empty());
    ASSERT_EQ(device.CountUploadsOf(texture->GetTextureID()), 1);

    texture->UnloadFromGfxDevice(false);
    texture->UploadToGfxDevice();
    ASSERT_EQ(device.CountUploadsOf(texture->GetTextureID()), 2);
    EXPECT_EQ(device.uploads.back().pixels, std::vector<uint8_t>(16, 0x5A));
    EXPECT_EQ(texture->GetUploadState(), ProceduralTexture::kUploadBaked);
    EXPECT_TRUE(texture->GetBakedData().empty());
    DestroySingleObject(texture->GetOwner());
    DestroySingleObject(texture);
}
