// Lightmaps across additive level loads: the loaded level's lightmaps are appended to the current
// scene's, its renderers' lightmap indices shift by the current count, a mode mismatch is
// reported, and the loaded settings object goes away.
#include "Runtime/Misc/LevelLoading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/LevelLoadingTestFixture.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Runs the whole load path on files: each test starts with the game written to a fresh data folder
// and its first level loaded, then replaces or adds levels through the preload manager.
class AdditiveLightmapsTest : public LoadingFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the data folder current, and the relative
        // file names written below land there.
        LoadingFixture::SetUp();
        SetGfxDevice(&device);
        // Supplies mainData and the shared assets; only level0 and level1 are overwritten
        // afterwards, so each level's root still finds its asset at path ID 2 of its shared file.
        WriteGame();
        // The two levels again, each with lightmaps of its own.
        WriteLevel("level0", "Harbour Root", "sharedassets1.assets", { "Harbour A", "Harbour B" }, LightmapSettings::kDualLightmapsMode);
        WriteLevel("level1", "Island Root", "sharedassets2.assets", { "Island A", "Island B", "Island C" }, LightmapSettings::kSingleLightmapsMode);
        ASSERT_EQ("", PlayerLoadGlobalManagers("mainData"));
        PlayerLoadFirstLevel();
    }

    void TearDown() override
    {
        // Objects are cleaned up while the recording device is still installed. The device is a
        // member of this fixture, so the global pointer has to be cleared before the fixture goes
        // away.
        LoadingFixture::TearDown();
        SetGfxDevice(nullptr);
    }

    // Path IDs in the written file: 10 to 12 hold the root and its two components, 20 the render
    // settings, 21 the lightmap settings, and 30 onwards one texture per name. An ASSERT failing
    // here leaves only this function, not the test.
    void WriteLevel(const char* path, const char* root, const char* shared, const std::vector<const char*>& lightmapNames, int mode)
    {
        DataFileBuilder builder;
        builder.AddExternal(shared);
        AddSceneRoot(builder, 10, root, 1, 2);
        AddStoredObject(builder, 20, kRenderSettingsClassID);
        LightmapSettings* settings = static_cast<LightmapSettings*>(Produce(kLightmapSettingsClassID));
        settings->Reset();
        LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
        std::vector<Texture2D*> textures;
        for (size_t i = 0; i < lightmapNames.size(); ++i)
        {
            Texture2D* texture = static_cast<Texture2D*>(Produce(kTexture2DClassID));
            texture->Reset();
            texture->SetName(lightmapNames[i]);
            ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
            // Ties the texture's temporary instance ID to its path ID in this same file (file ID
            // 0). It must happen before the settings are added at 21, whose lightmap references
            // are stored through this mapping.
            builder.MapInstanceID(texture->GetInstanceID(), 0, 30 + (int)i);
            builder.AddObject(30 + (int)i, *texture);
            LightmapData data;
            data.m_Lightmap = texture;
            lightmaps.push_back(data);
            textures.push_back(texture);
        }
        settings->SetLightmaps(lightmaps);
        settings->SetLightmapsMode(mode);
        builder.AddObject(21, *settings);
        // The in-memory copies served only for writing. Left alive, the settings would add to the
        // count of live settings objects that the test checks after loading.
        DestroySingleObject(settings);
        for (Texture2D* texture : textures)
            DestroySingleObject(texture);
        ASSERT_TRUE(builder.WriteToFile(path));
    }

    // Resolves the name through index -1 and blocks until the load is integrated, so callers can
    // look at the scene at once. The operation is released only after the wait.
    void Load(const char* name, PreloadLevelOperation::LoadingMode mode)
    {
        KorvaStr levelPath, assetPath;
        int index = -2;
        ASSERT_TRUE(GetLevelAndAssetPath(name, -1, &levelPath, &assetPath, &index));
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, mode, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
    }

    static std::vector<std::string> LightmapNames()
    {
        std::vector<std::string> names;
        for (const LightmapData& data : GetLightmapSettings().GetLightmaps())
        {
            Texture2D* texture = data.m_Lightmap;
            names.push_back(texture != nullptr ? texture->GetName() : "<none>");
        }
        return names;
    }

    RecordingGfxDevice device;
};

// Calls the merge directly on objects made in memory, with no files or loading thread. The current
// scene starts with five lightmaps in dual mode.
class LightmapMergeTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        ManagerContextInitializeClasses();
        m_Current = NewSettings(5, LightmapSettings::kDualLightmapsMode);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Current);
    }

    void TearDown() override
    {
        DestroySingleObject(m_Current);
        GameObjectFixture::TearDown();
    }

    // The entries carry no textures: the merge tests look at how many lightmaps there are, since
    // that count is what shifts the indices.
    LightmapSettings* NewSettings(int lightmapCount, int mode)
    {
        LightmapSettings* settings = static_cast<LightmapSettings*>(CreateGameManager(kLightmapSettingsClassID));
        settings->SetLightmaps(LightmapSettings::Lightmaps(lightmapCount, LightmapData(), kMemTempAlloc));
        settings->SetLightmapsMode(mode);
        return settings;
    }

    Renderer* NewRenderer(int lightmapIndex)
    {
        Renderer* renderer = Make<Renderer>(kMeshRendererClassID);
        renderer->SetLightmapIndexInt(lightmapIndex);
        return renderer;
    }

    LightmapSettings* m_Current = nullptr;
};
}

TEST_F(AdditiveLightmapsTest, AdditiveLoadAppendsTheLoadedLevelsLightmaps)
{
    Load("Harbour", PreloadLevelOperation::kLoadLevel);
    EXPECT_EQ(LightmapNames(), (std::vector<std::string> { "Harbour A", "Harbour B" }));
    // Taken after the replacing load, which installs the level's own managers; the additive load
    // must then keep this very object.
    LightmapSettings* current = &GetLightmapSettings();
    // Drops earlier lines so that the mode message found below can only come from the additive
    // load.
    s_Lines.clear();

    Load("Island", PreloadLevelOperation::kLoadAdditiveLevel);
    EXPECT_EQ(&GetLightmapSettings(), current);
    EXPECT_EQ(LightmapNames(), (std::vector<std::string> { "Harbour A", "Harbour B", "Island A", "Island B", "Island C" }));
    ASSERT_EQ(current->GetLightmapTextureTable().size(), 5u);
    // Entry 3 is "Island B": two Harbour lightmaps come first, then Island's second at 2 + 1. Its
    // row in the texture table must have been rebuilt to hold the same texture's ID.
    Texture2D* appended = current->GetLightmaps()[3].m_Lightmap;
    ASSERT_NE(appended, nullptr);
    EXPECT_EQ(current->GetLightmapTextureTable()[3].color, appended->GetTextureID());
    EXPECT_TRUE(Logged("The loaded level has a different lightmaps mode than the current one. Current: Dual Lightmaps. Loaded: Single Lightmaps. Will use: Dual Lightmaps."));
    dynamic_array<Object*, alignof(Object*)> settings(kMemTempAlloc);
    EXPECT_EQ(Object::FindObjectsOfType(kLightmapSettingsClassID, &settings, false), 1);
}

TEST_F(LightmapMergeTest, LoadedRenderersShiftPastTheCurrentLightmaps)
{
    LightmapSettings* loaded = NewSettings(3, LightmapSettings::kDirectionalLightmapsMode);
    // The ID is kept because the merge destroys the loaded settings, after which the pointer may
    // not be used.
    const int loadedID = loaded->GetInstanceID();
    // Five current lightmaps give the shift: 0 becomes 5 and 2 becomes 7, while 249 would become
    // 254 and 253 would become 258, so both end as -1. The values 254 and -1 are markers, not
    // positions, and stay as they are.
    const struct { const char* name; int before; int after; } cases[] = {
        { "first lightmap", 0, 5 },
        { "third lightmap", 2, 7 },
        // Shifted onto the reserved indices or past them: drawn without a lightmap.
        { "shifted onto 254", 249, -1 },
        { "shifted past 255", 253, -1 },
        { "lit through a terrain", 254, 254 },
        { "not lightmapped", -1, -1 },
    };
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*loaded);
    std::vector<Renderer*> renderers;
    for (const auto& row : cases)
    {
        renderers.push_back(NewRenderer(row.before));
        queue.Add(*renderers.back());
    }

    // Capturing starts after the renderers are set up, so the counts below cover the merge alone.
    TestLogCapture log;
    MergeLightmapData(queue);
    for (size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(renderers[i]->GetLightmapIndexInt(), cases[i].after) << cases[i].name;
    EXPECT_EQ(m_Current->GetLightmaps().size(), 8u);
    EXPECT_EQ(log.Count("The loaded level has a different lightmaps mode than the current one. Current: Dual Lightmaps. Loaded: Directional Lightmaps. Will use: Dual Lightmaps."), 1) << log.Text();
    // The index 258 must be turned into "none" before it reaches the setter, which would log this
    // error.
    EXPECT_EQ(log.Count("Lightmap index must be less than 256"), 0);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(loadedID), nullptr);
}

TEST_F(LightmapMergeTest, SettingsWithoutLightmapsShiftNothing)
{
    // With nothing loaded, index 3 stays 3 rather than becoming 8, although the current scene has
    // five lightmaps. With an empty current scene the shift is zero and the two loaded lightmaps
    // are still taken over. Both sides use dual mode, so no mismatch is reported.
    const struct { const char* name; int current; int loaded; int shifted; size_t after; } cases[] = {
        { "loaded level without lightmaps", 5, 0, 3, 5 },
        { "current scene without lightmaps", 0, 2, 3, 2 },
    };
    for (const auto& row : cases)
    {
        m_Current->SetLightmaps(LightmapSettings::Lightmaps(row.current, LightmapData(), kMemTempAlloc));
        LightmapSettings* loaded = NewSettings(row.loaded, LightmapSettings::kDualLightmapsMode);
        const int loadedID = loaded->GetInstanceID();
        Renderer* renderer = NewRenderer(3);
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(*loaded);
        queue.Add(*renderer);
        TestLogCapture log;
        MergeLightmapData(queue);
        EXPECT_EQ(renderer->GetLightmapIndexInt(), row.shifted) << row.name;
        EXPECT_EQ(m_Current->GetLightmaps().size(), row.after) << row.name;
        EXPECT_EQ(log.Count("different lightmaps mode"), 0) << row.name;
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(loadedID), nullptr) << row.name;
    }
}

TEST_F(LightmapMergeTest, RendererLightmapIndexIsAByteWith255ForNone)
{
    // 255 and -1 both read back as -1 without an error. 254 reads back as itself yet does not
    // count as lightmapped for rendering. 256 and -2 do not fit: they log the error and leave -1.
    const struct { int given; int read; bool lightmapped; bool error; } cases[] = {
        { 0, 0, true, false }, { 253, 253, true, false }, { 254, 254, false, false },
        { 255, -1, false, false }, { -1, -1, false, false }, { 256, -1, false, true }, { -2, -1, false, true },
    };
    for (const auto& row : cases)
    {
        // Starting from 7 shows that a refused value resets the index to none instead of keeping
        // the old one.
        Renderer* renderer = NewRenderer(7);
        TestLogCapture log;
        renderer->SetLightmapIndexInt(row.given);
        EXPECT_EQ(renderer->GetLightmapIndexInt(), row.read) << row.given;
        EXPECT_EQ(renderer->IsLightmappedForRendering(), row.lightmapped) << row.given;
        EXPECT_EQ(log.Count("Lightmap index must be less than 256"), row.error ? 1 : 0) << row.given;
    }
}
