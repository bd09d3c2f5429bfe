// The scene's lightmap settings: what a manager made from code holds, appending under the
// lightmap limit, the texture table and the reserved indices, the stored form and the scene's
// light probes; and light probe groups, which load and do nothing.
#include "Runtime/Camera/LightmapSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbeGroup.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// A hand-written mirror of the stored layout of LightmapSettings. Tests hand it to AddValue under
// the settings' class ID, either to compare its bytes with those a real manager writes or to load
// a chosen combination of values. The order and types of the fields in Transfer are therefore part
// of the test: a change in the manager's stored form has to be repeated here.
struct StoredLightmapSettings
{
    PPtr<LightProbes> lightProbes;
    dynamic_array<LightmapData> lightmaps = dynamic_array<LightmapData>(kMemTempAlloc);
    int mode = 1;
    int bakedColorSpace = 0;
    bool useDualLightmapsInForward = false;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(lightProbes, "m_LightProbes");
        transfer.Transfer(lightmaps, "m_Lightmaps");
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Transfer(bakedColorSpace, "m_BakedColorSpace");
        transfer.Transfer(useDualLightmapsInForward, "m_UseDualLightmapsInForward");
        // Pads the one-byte bool to four bytes, which the size check in the round trip test counts
        // as its last 4.
        transfer.Align();
    }
};

// Shared setup for the settings tests. Textures get their IDs from a recording device that lives
// in the fixture, and the settings are handed to m_Files instead of being put in the manager
// context, so one test can make several.
class LightmapSettingsTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        ManagerContextInitializeClasses();
        SetGfxDevice(&device);
    }

    // The files are cleared while the recording device is still current. The device is then unset
    // because it is a member: the global pointer would otherwise outlive it once the fixture is
    // destroyed.
    void TearDown() override
    {
        m_Files.Clear();
        SetGfxDevice(nullptr);
        GameObjectFixture::TearDown();
    }

    // Makes a fresh manager on each call and leaves it out of the manager context. A test that
    // needs the global lookup registers it itself.
    LightmapSettings* NewSettings()
    {
        LightmapSettings* settings = static_cast<LightmapSettings*>(CreateGameManager(kLightmapSettingsClassID));
        m_Files.Own(settings);
        return settings;
    }

    // Makes a 4x4 texture and uploads it before returning, because the tests compare the texture
    // table with GetTextureID and need an ID that the device has already handed out.
    Texture2D* NewTexture(const char* name)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        texture->SetName(name);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        texture->UploadToGfxDevice();
        return texture;
    }

    // Builds count entries that all share one colour texture. With no texture the entries are
    // still counted but have nothing to light with, which is enough for tests that look at sizes.
    // A count of 0 gives an empty list.
    static LightmapSettings::Lightmaps Lightmaps(int count, Texture2D* color = nullptr)
    {
        LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
        for (int i = 0; i < count; ++i)
        {
            LightmapData data;
            data.m_Lightmap = color;
            lightmaps.push_back(data);
        }
        return lightmaps;
    }

    Object* LoadFirst(const DataFileBuilder& builder)
    {
        return m_Files.LoadFirst(builder);
    }

    RecordingGfxDevice device;
    LightingTestFiles m_Files{"LightmapSettingsTest"};
};
}

// Pins the defaults that stored data and the other tests start from. The mode is the one value
// here that is not empty, null, zero or false.
TEST_F(LightmapSettingsTest, MadeFromCodeItHoldsDualLightmapsModeAndNothingElse)
{
    LightmapSettings* settings = NewSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetLightmapsMode(), LightmapSettings::kDualLightmapsMode);
    EXPECT_TRUE(settings->GetLightmaps().empty());
    EXPECT_TRUE(settings->GetLightmapTextureTable().empty());
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
    EXPECT_EQ(settings->GetBakedColorSpace(), 0);
    EXPECT_FALSE(settings->GetUseDualLightmapsInForward());
}

// Append takes as many entries as still fit below 254 and logs what it dropped, whereas
// SetLightmaps has no such limit, which is how a row can start at 300.
TEST_F(LightmapSettingsTest, AppendingStopsAtTheLightmapLimit)
{
    // From 250 there is room for 254 - 250 = 4, so adding 10 keeps 4 and logs, while adding
    // exactly 4 fills the list silently. From 300 the room counts as 0, not -46: nothing is added
    // and nothing is cut off. A null message means that the log must stay empty.
    const struct { const char* name; int current; int adding; int after; const char* message; } cases[] = {
        { "10 to 250", 250, 10, 254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps." },
        { "3 to 254", 254, 3, 254, "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 lightmaps." },
        { "3 to 300", 300, 3, 300, "Appending only 0 lightmaps." },
        { "4 to 250", 250, 4, 254, nullptr },
        { "none to 254", 254, 0, 254, nullptr },
    };
    for (const auto& row : cases)
    {
        LightmapSettings* settings = NewSettings();
        settings->SetLightmaps(Lightmaps(row.current));
        // The capture starts after SetLightmaps, so the log checks below see the append alone.
        TestLogCapture log;
        settings->AppendLightmaps(Lightmaps(row.adding));
        EXPECT_EQ((int)settings->GetLightmaps().size(), row.after) << row.name;
        // The texture table has to keep one entry per lightmap whether the append was full,
        // partial or empty.
        EXPECT_EQ(settings->GetLightmapTextureTable().size(), settings->GetLightmaps().size()) << row.name;
        if (row.message != nullptr)
        {
            EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Text();
        }
        else
        {
            EXPECT_TRUE(log.GetLines().empty()) << row.name << ": " << log.Text();
        }
    }
}

// Uses a destroyed texture to tell a kept table from a rebuilt one: the old ID survives only if
// the append returns without touching the table.
TEST_F(LightmapSettingsTest, AppendingNothingLeavesTheTableAlone)
{
    Texture2D* texture = NewTexture("Baked");
    LightmapSettings* settings = NewSettings();
    // 254 entries fill the list to the limit, so the append of 2 below has room for none and takes
    // the same path as an empty one.
    settings->SetLightmaps(Lightmaps(254, texture));
    // The ID is copied now because the texture is destroyed before the comparisons.
    const TextureID id = texture->GetTextureID();
    ASSERT_NE(id, 0u);
    // A rebuild would find the texture gone and write 0.
    DestroySingleObject(texture);
    TestLogCapture log;
    settings->AppendLightmaps(Lightmaps(2));
    EXPECT_EQ(settings->GetLightmapTextureTable()[0].color, id);
    settings->AppendLightmaps(Lightmaps(0));
    EXPECT_EQ(settings->GetLightmapTextureTable()[0].color, id);
    // Clearing does touch the table, so the stale IDs go away together with the entries.
    settings->ClearLightmaps();
    EXPECT_TRUE(settings->GetLightmapTextureTable().empty());
}

// The limit is applied when a lightmap is looked up, not when the list is set. All 300 entries
// stay in the list and in the table, but GetLightmapTextures answers null from index 254 on.
TEST_F(LightmapSettingsTest, SetLightmapsKeepsEveryEntryButReservedIndicesStayUnlit)
{
    Texture2D* texture = NewTexture("Baked");
    LightmapSettings* settings = NewSettings();
    settings->SetLightmaps(Lightmaps(300, texture));
    EXPECT_EQ(settings->GetLightmaps().size(), 300u);
    EXPECT_EQ(settings->GetLightmapTextureTable().size(), 300u);
    // 253 is the last usable index. 254, 255 and 299 have table entries and still give null, 300
    // is one past the end, and -1 must be rejected before it is used as an index.
    const struct { int index; bool lit; } cases[] = {
        { 0, true }, { 253, true }, { 254, false }, { 255, false }, { 299, false }, { 300, false }, { -1, false },
    };
    for (const auto& row : cases)
    {
        const LightmapTextureIDs* ids = settings->GetLightmapTextures(row.index);
        EXPECT_EQ(ids != nullptr, row.lit) << row.index;
        if (ids != nullptr)
        {
            EXPECT_EQ(ids->color, texture->GetTextureID()) << row.index;
        }
    }
}

// Covers three ways to fill an entry: both textures, colour only, and a reference to an object
// that does not exist. A missing texture must become 0 in the table without shifting the entries
// after it.
TEST_F(LightmapSettingsTest, TextureTableHoldsZeroForMissingTextures)
{
    Texture2D* color = NewTexture("Color");
    Texture2D* indirect = NewTexture("Indirect");
    LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
    LightmapData both;
    both.m_Lightmap = color;
    both.m_IndirectLightmap = indirect;
    LightmapData colorOnly;
    colorOnly.m_Lightmap = color;
    LightmapData dangling;
    // No object has this instance ID, so the reference is set but resolves to null, unlike the
    // unset indirect reference of colorOnly.
    dangling.m_Lightmap = PPtr<Texture2D>(987654);
    lightmaps.push_back(both);
    lightmaps.push_back(colorOnly);
    lightmaps.push_back(dangling);
    LightmapSettings* settings = NewSettings();
    settings->SetLightmaps(lightmaps);
    const dynamic_array<LightmapTextureIDs>& table = settings->GetLightmapTextureTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].color, color->GetTextureID());
    EXPECT_EQ(table[0].indirect, indirect->GetTextureID());
    EXPECT_EQ(table[1].indirect, 0u);
    EXPECT_EQ(table[2].color, 0u);
    for (const LightmapTextureIDs& ids : table)
        EXPECT_EQ(ids.third, 0u);
}

// Checks the stored form twice: byte for byte against the mirror struct, then by loading it and
// looking at the table, which is not stored and has to be built on waking.
TEST_F(LightmapSettingsTest, StoredFormRoundTripsAndWakesWithItsTable)
{
    Texture2D* color = NewTexture("Color");
    Texture2D* indirect = NewTexture("Indirect");
    LightmapSettings* settings = NewSettings();
    LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
    LightmapData data;
    data.m_Lightmap = color;
    data.m_IndirectLightmap = indirect;
    lightmaps.push_back(data);
    // An entry without textures checks that null references are written and read, and that the
    // entry keeps its place in the table.
    lightmaps.push_back(LightmapData());
    settings->SetLightmaps(lightmaps);
    settings->SetLightmapsMode(LightmapSettings::kDirectionalLightmapsMode);

    DataFileBuilder written;
    // References are written as object numbers, so each texture is mapped to the number it is
    // added under below. Both builders need the same mapping for their bytes to match.
    written.MapInstanceID(color->GetInstanceID(), 0, 2);
    written.MapInstanceID(indirect->GetInstanceID(), 0, 3);
    written.AddObject(1, *settings);
    written.AddObject(2, *color);
    written.AddObject(3, *indirect);

    // Only the lightmaps and the mode are set. The probes, colour space and forward flag keep the
    // struct's defaults, so the comparison also checks that a manager made from code stores those
    // same values.
    StoredLightmapSettings stored;
    stored.lightmaps = lightmaps;
    stored.mode = LightmapSettings::kDirectionalLightmapsMode;
    DataFileBuilder expected;
    expected.MapInstanceID(color->GetInstanceID(), 0, 2);
    expected.MapInstanceID(indirect->GetInstanceID(), 0, 3);
    expected.AddValue(1, kLightmapSettingsClassID, "LightmapSettings", stored);
    expected.AddObject(2, *color);
    expected.AddObject(3, *indirect);
    dynamic_array<uint8_t> writtenBytes(kMemTempAlloc), expectedBytes(kMemTempAlloc);
    DataFileLayout layout;
    ASSERT_TRUE(written.Build(writtenBytes, &layout));
    ASSERT_TRUE(expected.Build(expectedBytes));
    // The sizes are compared first, so that memcmp does not read past the shorter buffer.
    EXPECT_TRUE(writtenBytes.size() == expectedBytes.size() && memcmp(writtenBytes.data(), expectedBytes.data(), writtenBytes.size()) == 0);
    // References, count, two entries of two references, mode, colour space, the bool and padding.
    EXPECT_EQ(layout.objectStarts[1] - layout.objectStarts[0], 8u + 4u + 2u * 16u + 4u + 4u + 4u);

    LightmapSettings* read = dynamic_cast<LightmapSettings*>(LoadFirst(written));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLightmaps().size(), 2u);
    EXPECT_EQ(read->GetLightmapsMode(), LightmapSettings::kDirectionalLightmapsMode);
    ASSERT_EQ(read->GetLightmapTextureTable().size(), 2u);
    // This is the texture loaded from the file, not the one made above, so the table is compared
    // with the loaded texture's own ID.
    Texture2D* readColor = read->GetLightmaps()[0].m_Lightmap;
    ASSERT_NE(readColor, nullptr);
    EXPECT_STREQ(readColor->GetName(), "Color");
    EXPECT_EQ(read->GetLightmapTextureTable()[0].color, readColor->GetTextureID());
    EXPECT_EQ(read->GetLightmapTextureTable()[1].color, 0u);
}

// The getter answers the stored flag only in dual lightmaps mode. Each mode is loaded with the
// flag off and on, and just one of these combinations may answer true.
TEST_F(LightmapSettingsTest, DualLightmapsInForwardOnlyInDualLightmapsMode)
{
    for (int mode = 0; mode < LightmapSettings::kLightmapsModeCount; ++mode)
    {
        for (bool flag : { false, true })
        {
            StoredLightmapSettings stored;
            stored.mode = mode;
            stored.useDualLightmapsInForward = flag;
            DataFileBuilder builder;
            builder.AddValue(1, kLightmapSettingsClassID, "LightmapSettings", stored);
            LightmapSettings* settings = dynamic_cast<LightmapSettings*>(LoadFirst(builder));
            ASSERT_NE(settings, nullptr);
            EXPECT_EQ(settings->GetUseDualLightmapsInForward(), mode == LightmapSettings::kDualLightmapsMode && flag) << GetLightmapsModeName(mode) << " " << flag;
        }
    }
}

// GetLightProbes reads through the settings in the manager context. It must answer null without
// registered settings, with settings that have no probes, and again after the probes are taken
// away.
TEST_F(LightmapSettingsTest, SceneLightProbesAreTheSettingsOnes)
{
    EXPECT_EQ(GetLightProbes(), nullptr);
    LightmapSettings* settings = NewSettings();
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
    EXPECT_EQ(GetLightProbes(), nullptr);
    LightProbes* probes = Make<LightProbes>(kLightProbesClassID);
    settings->SetLightProbes(probes);
    EXPECT_EQ(GetLightProbes(), probes);
    settings->SetLightProbes(nullptr);
    EXPECT_EQ(GetLightProbes(), nullptr);
}

// Loads a group, attaches it to an active game object and checks that it counts as added while the
// light manager's list keeps its size.
TEST_F(LightmapSettingsTest, LightProbeGroupLoadsEnabledAndChangesNothing)
{
    Korva::GameObject* gameObject = MakeGameObject("Probes");
    gameObject->AddComponentInternal(Make<Transform>(kTransformClassID));
    DataFileBuilder builder;
    LightProbeGroup* written = Make<LightProbeGroup>(kLightProbeGroupClassID);
    builder.AddObject(1, *written);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    DataFileLayout layout;
    ASSERT_TRUE(builder.Build(bytes, &layout));
    // The game object reference and the enabled flag with its padding: nothing of its own.
    EXPECT_EQ(layout.fileSize - layout.objectStarts[0], 12u);

    // Counted before the load, so that a light registered by loading would be noticed as well as
    // one registered by activation.
    const size_t lightsBefore = GetLightManager().GetAllLights().size();
    LightProbeGroup* group = dynamic_cast<LightProbeGroup*>(LoadFirst(builder));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetEnabled());
    gameObject->AddComponentInternal(group);
    gameObject->Activate();
    EXPECT_TRUE(group->IsAddedToManager());
    EXPECT_EQ(GetLightManager().GetAllLights().size(), lightsBefore);
}
