// Tests of the quality settings: the default levels, validation, the current level with its
// player preference, the per-value setters, when the rendering surface is asked for again, the
// stored layout and the conversions of older layouts.
#include "Runtime/Misc/QualitySettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Framework/TemporaryEnvironment.h"

using namespace SerializeTest;

namespace
{
// Fixture for the tests that need a manager: gtest builds a new object for each test, so neither
// the levels nor the current index carry over from one test to the next.
class QualitySettingsTest : public TemporaryEnvironmentTest
{
protected:
    QualitySettingsTest() : TemporaryEnvironmentTest("korva-quality-test", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}
    void SetUp() override
    {
        // The temporary environment is set up first and the preferences are dropped after it;
        // TearDown goes the opposite way, dropping them while that environment is still in place.
        TemporaryEnvironmentTest::SetUp();
        PlayerPrefs::StaticDestroy();
        // A newly constructed manager has no levels, and GetCurrent indexes the list without a
        // check, so Reset must fill it before a test asks for the current level.
        m_Quality.Reset();
    }
    void TearDown() override
    {
        PlayerPrefs::StaticDestroy();
        TemporaryEnvironmentTest::TearDown();
    }

    // Constructed together with the fixture, so before SetUp runs; its levels come from the Reset
    // there.
    QualitySettings m_Quality { kMemBaseObject, kCreateOnMainThread };
};
}

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsWithGoodCurrent)
{
    // An ASSERT and not an EXPECT, because the loop below indexes six levels and the vector does
    // not check the index.
    ASSERT_EQ(m_Quality.GetQualitySettingsCount(), 6);
    EXPECT_EQ(m_Quality.GetCurrentIndex(), 3);
    // The expected values are written out and not taken from InitializeDefaultQualitySettings, so
    // a changed default has to be changed here too. The floats are compared exactly, which works
    // because both sides hold the same float literals.
    struct Row { const char* name; int pixelLights; int cascades; float shadowDistance; int antiAliasing; int vSync; float lodBias; int budget; } rows[] = {
        { "Fastest", 0, 1, 15.0f, 0, 0, 0.3f, 4 },
        { "Fast", 0, 1, 20.0f, 0, 0, 0.4f, 16 },
        { "Simple", 1, 1, 20.0f, 0, 0, 0.7f, 64 },
        { "Good", 2, 2, 40.0f, 0, 1, 1.0f, 256 },
        { "Beautiful", 3, 2, 70.0f, 2, 1, 1.5f, 1024 },
        { "Fantastic", 4, 4, 150.0f, 2, 1, 2.0f, 4096 },
    };
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& level = m_Quality.GetQualitySettings()[i];
        EXPECT_EQ(level.name, rows[i].name);
        EXPECT_EQ(level.pixelLightCount, rows[i].pixelLights) << rows[i].name;
        EXPECT_EQ(level.shadowCascades, rows[i].cascades) << rows[i].name;
        EXPECT_EQ(level.shadowDistance, rows[i].shadowDistance) << rows[i].name;
        EXPECT_EQ(level.antiAliasing, rows[i].antiAliasing) << rows[i].name;
        EXPECT_EQ(level.vSyncCount, rows[i].vSync) << rows[i].name;
        EXPECT_EQ(level.lodBias, rows[i].lodBias) << rows[i].name;
        EXPECT_EQ(level.particleRaycastBudget, rows[i].budget) << rows[i].name;
        // The same for all six levels, hence no column in the table. The conversion from version 2
        // is recognised by turning this 1 into 0.
        EXPECT_EQ(level.shadowProjection, 1) << rows[i].name;
    }
    EXPECT_EQ(m_Quality.GetQualitySettings()[0].textureQuality, 1);
    EXPECT_TRUE(m_Quality.GetQualitySettings()[3].softVegetation);
    EXPECT_FALSE(m_Quality.GetQualitySettings()[3].softParticles);
}

TEST_F(QualitySettingsTest, AnEmptyListBecomesTheGoodLevelAlone)
{
    // A manager of its own, without Reset, since m_Quality already holds six levels.
    QualitySettings empty(kMemBaseObject, kCreateOnMainThread);
    empty.CheckConsistency();
    ASSERT_EQ(empty.GetQualitySettingsCount(), 1);
    EXPECT_EQ(empty.GetCurrent().name, "Good");
    // "Good" sits at index 3 of the default list, but in a list of one only index 0 is valid, so
    // the index has to move with the list.
    EXPECT_EQ(empty.GetCurrentIndex(), 0);
}

TEST(QualitySetting, ConsistencyClampsEveryLimit)
{
    // Each row spoils one field and checks the value it is brought back to. Cascades go down to
    // the nearest of 1, 2 and 4, so 3 gives 2 and 9 gives 4; samples go down to 0, 2, 4 or 8, so 1
    // gives 0, 7 gives 4 and 16 gives 8. NaN compares false with every number, so a plain "less
    // than 0" test would let it through; it has to become 0. The raycast budget is the exception:
    // -5 stays. The lambdas capture nothing, which lets them convert to the plain function
    // pointers of the row.
    struct Case { const char* name; void (*set)(QualitySetting&); bool (*check)(const QualitySetting&); } cases[] = {
        { "negative lights", [](QualitySetting& q) { q.pixelLightCount = -3; }, [](const QualitySetting& q) { return q.pixelLightCount == 0; } },
        { "shadows above 2", [](QualitySetting& q) { q.shadows = 5; }, [](const QualitySetting& q) { return q.shadows == 2; } },
        { "cascades 0", [](QualitySetting& q) { q.shadowCascades = 0; }, [](const QualitySetting& q) { return q.shadowCascades == 1; } },
        { "cascades 3", [](QualitySetting& q) { q.shadowCascades = 3; }, [](const QualitySetting& q) { return q.shadowCascades == 2; } },
        { "cascades 9", [](QualitySetting& q) { q.shadowCascades = 9; }, [](const QualitySetting& q) { return q.shadowCascades == 4; } },
        { "anti-aliasing 1", [](QualitySetting& q) { q.antiAliasing = 1; }, [](const QualitySetting& q) { return q.antiAliasing == 0; } },
        { "anti-aliasing 3", [](QualitySetting& q) { q.antiAliasing = 3; }, [](const QualitySetting& q) { return q.antiAliasing == 2; } },
        { "anti-aliasing 7", [](QualitySetting& q) { q.antiAliasing = 7; }, [](const QualitySetting& q) { return q.antiAliasing == 4; } },
        { "anti-aliasing 16", [](QualitySetting& q) { q.antiAliasing = 16; }, [](const QualitySetting& q) { return q.antiAliasing == 8; } },
        { "negative distance", [](QualitySetting& q) { q.shadowDistance = -1.0f; }, [](const QualitySetting& q) { return q.shadowDistance == 0.0f; } },
        { "blend weights 3", [](QualitySetting& q) { q.blendWeights = 3; }, [](const QualitySetting& q) { return q.blendWeights == 2; } },
        { "texture quality 20", [](QualitySetting& q) { q.textureQuality = 20; }, [](const QualitySetting& q) { return q.textureQuality == 10; } },
        { "vSync 5", [](QualitySetting& q) { q.vSyncCount = 5; }, [](const QualitySetting& q) { return q.vSyncCount == 2; } },
        { "lod bias NaN", [](QualitySetting& q) { q.lodBias = std::nanf(""); }, [](const QualitySetting& q) { return q.lodBias == 0.0f; } },
        { "lod level 9", [](QualitySetting& q) { q.maximumLODLevel = 9; }, [](const QualitySetting& q) { return q.maximumLODLevel == 7; } },
        { "budget untouched", [](QualitySetting& q) { q.particleRaycastBudget = -5; }, [](const QualitySetting& q) { return q.particleRaycastBudget == -5; } },
    };
    for (const Case& c : cases)
    {
        // A new level for each row, so that a value spoiled by one row cannot affect the next.
        QualitySetting level;
        c.set(level);
        level.CheckConsistency();
        EXPECT_TRUE(c.check(level)) << c.name;
    }
}

TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevelOnLoadWithinRange)
{
    // With six levels the valid indices are 0 to 5, so 9 becomes 5 and -4 becomes 0. The row with
    // 2 must stay last: the check after the loop expects the index it leaves behind.
    struct Case { int preference; int expected; } cases[] = { { 9, 5 }, { -4, 0 }, { 2, 2 } };
    for (const Case& c : cases)
    {
        PlayerPrefs::SetInt("KorvaGraphicsQuality", c.preference);
        m_Quality.AwakeFromLoad(kAwakeLoadedFromDisk);
        EXPECT_EQ(m_Quality.GetCurrentIndex(), c.expected) << c.preference;
    }
    // Without a preference the stored index stays.
    PlayerPrefs::DeleteKey("KorvaGraphicsQuality");
    // The index stays at 2 from the last row; falling back to the default level would give 3
    // instead.
    m_Quality.AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(m_Quality.GetCurrentIndex(), 2);
}

TEST_F(QualitySettingsTest, SelectingALevelClampsAndRemembersIt)
{
    m_Quality.SetCurrentIndex(99, false);
    EXPECT_EQ(m_Quality.GetCurrentIndex(), 5);
    // The preference holds the clamped index 5, not the requested 99. The fallback of -1 is no
    // valid index, so a missing key would fail here.
    EXPECT_EQ(PlayerPrefs::GetInt("KorvaGraphicsQuality", -1), 5);
    m_Quality.SetCurrentIndex(-1, false);
    EXPECT_EQ(m_Quality.GetCurrentIndex(), 0);

    EXPECT_TRUE(m_Quality.SetCurrent("Beautiful", false));
    EXPECT_EQ(m_Quality.GetCurrentIndex(), 4);
    // Names are compared exactly: a different case or a trailing space finds no level, and the
    // failed call leaves the index at 4.
    EXPECT_FALSE(m_Quality.SetCurrent("beautiful", false));
    EXPECT_FALSE(m_Quality.SetCurrent("Beautiful ", false));
    EXPECT_EQ(m_Quality.GetCurrentIndex(), 4);
}

TEST_F(QualitySettingsTest, TheSurfaceIsAskedForAgainOnlyWhenSamplesOrSyncChange)
{
    m_Quality.SetCurrentIndex(3, false);
    m_Quality.SetCurrentIndex(4, false);
    // The answer comes from comparing the level at the given index with the current one, so a test
    // can pass any earlier index it likes without having switched from it just before.
    EXPECT_TRUE(m_Quality.ApplySettings(3, true));   // Good to Beautiful: anti-aliasing 0 to 2
    EXPECT_FALSE(m_Quality.ApplySettings(4, true));  // the same level
    m_Quality.SetCurrentIndex(5, false);
    EXPECT_FALSE(m_Quality.ApplySettings(4, true));  // Beautiful to Fantastic: both 2 and 1
    // Level 3 has 0 samples and the current level 5 has 2, so the surface would be asked for again
    // if expensive changes were allowed; the false flag alone decides the answer.
    EXPECT_FALSE(m_Quality.ApplySettings(3, false));
    // -1 stands for no level at all, and the answer is still false while expensive changes are
    // off.
    EXPECT_FALSE(m_Quality.ApplySettings(-1, false));
}

TEST_F(QualitySettingsTest, AntiAliasingIsStoredThenMadeConsistent)
{
    // "Fastest" has 0 samples and a vSync count of 0, so the first call of each setter below is a
    // real change.
    m_Quality.SetCurrentIndex(0, false);
    EXPECT_TRUE(m_Quality.SetAntiAliasing(4));
    EXPECT_FALSE(m_Quality.SetAntiAliasing(4));
    // The new value is compared as given, before it is made valid: 3 differs from the stored 4,
    // and only then is it stored as 2.
    EXPECT_TRUE(m_Quality.SetAntiAliasing(3));
    EXPECT_EQ(m_Quality.GetCurrent().antiAliasing, 2);
    // 3 again differs from the stored 2, so the surface is asked for again.
    EXPECT_TRUE(m_Quality.SetAntiAliasing(3));
    EXPECT_TRUE(m_Quality.SetVSyncCount(2));
    EXPECT_FALSE(m_Quality.SetVSyncCount(2));
}

namespace
{
// A windowless surface that counts the switches it makes.
class CountingSurface : public ScreenManager
{
public:
    // Counts the call and passes it on, so the base class still does its own work and the sizes
    // read back in the test are real.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
    {
        ++switches;
        return ScreenManager::SetResolutionImmediate(width, height, fullscreen, refreshRate);
    }
    int switches = 0;
};
}

TEST_F(QualitySettingsTest, ChangedSamplesAskTheScreenForTheResolutionItAlreadyHasAtTheEndOfTheFrame)
{
    CountingSurface* surface = KORVA_NEW(CountingSurface, kMemManager)();
    SetScreenManager(surface);
    surface->SetResolutionImmediate(800, 600, true, 0);
    // The direct call above has counted as a switch itself, so the count starts again from here.
    surface->switches = 0;

    m_Quality.SetCurrentIndex(0, false);
    EXPECT_TRUE(m_Quality.SetAntiAliasing(4));
    // The setter only leaves a request behind. No switch happens until SetRequestedResolution
    // runs, so several changes within a frame can share one.
    EXPECT_EQ(surface->switches, 0);
    EXPECT_EQ(surface->GetRequestedWidth(), 800);
    EXPECT_EQ(surface->GetRequestedHeight(), 600);
    EXPECT_TRUE(surface->HasFullscreenRequested());
    surface->SetRequestedResolution();
    EXPECT_EQ(surface->switches, 1);

    // A request already pending in the frame keeps its values; the surface is made once.
    surface->RequestResolution(1024, 768, false, 75);
    // The vSync count goes from 0 to 2 and so asks for the surface again. That must not put the
    // present 800 by 600 fullscreen in place of the pending 1024 by 768 window at 75.
    EXPECT_TRUE(m_Quality.SetVSyncCount(2));
    EXPECT_EQ(surface->GetRequestedWidth(), 1024);
    EXPECT_EQ(surface->GetRequestedRefreshRate(), 75);
    EXPECT_FALSE(surface->HasFullscreenRequested());
    surface->SetRequestedResolution();
    // One switch more than before, although both the explicit request and the vSync change called
    // for one.
    EXPECT_EQ(surface->switches, 2);
    EXPECT_FALSE(surface->IsFullScreen());
    EXPECT_EQ(surface->GetWidth(), 1024);
    // Takes the counting surface out again, so that later tests do not run with it installed.
    SetScreenManager(nullptr);
}

TEST_F(QualitySettingsTest, SettersOfTheCurrentLevelKeepItsValuesValid)
{
    // After Reset the current level is "Good", index 3. The setters apply the same limits as
    // CheckConsistency, so 3 is stored as 2 and 9 as 4.
    struct Case { int set; int stored; } cascades[] = { { 3, 2 }, { 0, 1 }, { 9, 4 }, { 4, 4 } };
    for (const Case& c : cascades)
    {
        m_Quality.SetShadowCascades(c.set);
        EXPECT_EQ(m_Quality.GetCurrent().shadowCascades, c.stored) << c.set;
    }
    m_Quality.SetShadowDistance(-5.0f);
    EXPECT_EQ(m_Quality.GetShadowDistanceForRendering(), 0.0f);
    // This forwards to SetShadowDistance and keeps no earlier value, so 33 stays in the level
    // until another call replaces it.
    m_Quality.SetShadowDistanceTemporarily(33.0f);
    EXPECT_EQ(m_Quality.GetShadowDistanceForRendering(), 33.0f);
    // Above the range, so the highest projection, 1, is stored.
    m_Quality.SetShadowProjection(7);
    EXPECT_EQ(m_Quality.GetCurrent().shadowProjection, 1);
    m_Quality.SetBlendWeights(3);
    EXPECT_EQ(m_Quality.GetCurrent().blendWeights, 2);
    m_Quality.SetLODBias(-1.0f);
    EXPECT_EQ(m_Quality.GetCurrent().lodBias, 0.0f);
    m_Quality.SetMasterTextureLimit(12);
    EXPECT_EQ(m_Quality.GetCurrent().textureQuality, 10);
    // Only the current level changes.
    EXPECT_EQ(m_Quality.GetQualitySettings()[2].shadowCascades, 1);
}

TEST_F(QualitySettingsTest, TheStrippedLODLevelIsAFloorWhilePlaying)
{
    // The level's own maximum is 0 here, so while playing the larger of 0 and 2 counts; otherwise
    // the stripped level is ignored.
    m_Quality.SetStrippedMaximumLODLevel(2);
    EXPECT_EQ(m_Quality.CalculateMaximumLODLevel(true), 2);
    EXPECT_EQ(m_Quality.CalculateMaximumLODLevel(false), 0);
    m_Quality.SetMaximumLODLevel(5);
    // The stripped level is a lower bound and not a replacement: of 5 and 2, the 5 wins.
    EXPECT_EQ(m_Quality.CalculateMaximumLODLevel(true), 5);
}

TEST_F(QualitySettingsTest, ApplyingGivesTheLODGroupManagerBiasAndMaximumLevel)
{
    // The setters below push their values straight into the LOD group manager, so it has to exist
    // before the first of them and until after the last.
    InitializeLODGroupManager();
    // The playing state is global, so it is kept here and put back at the end for the tests that
    // follow.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    // This only stores the number and pushes nothing. The LOD group manager learns of it from the
    // SetLODBias call that follows, which passes on the maximum level along with the bias.
    m_Quality.SetStrippedMaximumLODLevel(2);
    m_Quality.SetLODBias(1.5f);
    EXPECT_FLOAT_EQ(GetLODGroupManager().GetLODBias(), 1.5f);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 2) << "the stripped level while playing";
    m_Quality.SetMaximumLODLevel(3);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 3);
    SetIsWorldPlaying(wasPlaying);
    CleanupLODGroupManager();
}

TEST_F(QualitySettingsTest, StoredLayoutRoundTrips)
{
    // Both this and index 4 differ from what Reset gives, so the loaded values cannot be defaults
    // by chance.
    m_Quality.SetStrippedMaximumLODLevel(1);
    m_Quality.SetCurrentIndex(4, false);
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(m_Quality);
    // Current index, the count, six levels (a name, 60 bytes), the stripped level.
    size_t expected = 4 + 4 + 4;
    // A name takes a 4-byte length and its characters padded to a multiple of 4: "Fastest" has 7,
    // stored as 8, which makes 72 bytes with the rest of its level. The 60 bytes are ten 4-byte
    // values, two flags padded to 4, and four more values. The total is 444, so a field added to
    // the stored form must be added here as well.
    for (const char* name : QualitySettings::kDefaultLevelNames)
        expected += 4 + ((strlen(name) + 3) / 4) * 4 + 60;
    EXPECT_EQ(bytes.size(), expected);

    // Not reset, so the levels compared below can only come from the bytes.
    QualitySettings loaded(kMemBaseObject, kCreateOnMainThread);
    ASSERT_TRUE(ReadFromBytes<false>(loaded, bytes));
    EXPECT_EQ(loaded.GetCurrentIndex(), 4);
    EXPECT_EQ(loaded.GetStrippedMaximumLODLevel(), 1);
    ASSERT_EQ(loaded.GetQualitySettingsCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& a = loaded.GetQualitySettings()[i];
        const QualitySetting& b = m_Quality.GetQualitySettings()[i];
        EXPECT_EQ(a.name, b.name);
        // The first value after the padding behind the two flags, so a wrong alignment would show
        // up here.
        EXPECT_EQ(a.vSyncCount, b.vSyncCount);
        EXPECT_EQ(a.softVegetation, b.softVegetation);
        EXPECT_EQ(a.lodBias, b.lodBias);
        EXPECT_EQ(a.particleRaycastBudget, b.particleRaycastBudget);
    }
}

TEST_F(QualitySettingsTest, Version4DataTakesTheStandaloneDefaultAndTheDefaultNames)
{
    QualitySettings::QualitySettingsVector levels = QualitySettings::InitializeDefaultQualitySettings();
    for (QualitySetting& level : levels)
        level.name = "renamed";
    QualitySettings old(kMemBaseObject, kCreateOnMainThread);
    // Serves here as the way to put a prepared list into a manager, as the list itself is private.
    old.ConvertFromNamedRecords(levels, false);
    // The list has exactly six levels, so "renamed" gives way to the default names, and the
    // stand-alone default 1 becomes the current index.
    old.ConvertFromVersion4(1);
    EXPECT_EQ(old.GetCurrentIndex(), 1);
    EXPECT_EQ(old.GetQualitySettingsNames()[5], "Fantastic");

    // Another count of levels keeps its names.
    QualitySettings::QualitySettingsVector three(3);
    three[0].name = "Mine";
    QualitySettings other(kMemBaseObject, kCreateOnMainThread);
    other.ConvertFromNamedRecords(three, false);
    // Three levels are not six, so the names stay; 2 is the last valid index of this list.
    other.ConvertFromVersion4(2);
    EXPECT_EQ(other.GetQualitySettingsNames()[0], "Mine");
    EXPECT_EQ(other.GetCurrentIndex(), 2);
}

TEST_F(QualitySettingsTest, NamedRecordsOfVersion3ReplaceTheListAndVersion2LosesShadowProjection)
{
    // A version-3 file holding only "Good" and "Fantastic": the others keep their defaults.
    QualitySettings::QualitySettingsVector levels = QualitySettings::InitializeDefaultQualitySettings();
    // The edited defaults stand for what Transfer hands over, as it reads the stored records over
    // the default levels before it converts them.
    levels[3].pixelLightCount = 7;
    levels[5].shadowDistance = 500.0f;
    QualitySettings version3(kMemBaseObject, kCreateOnMainThread);
    version3.ConvertFromNamedRecords(levels, false);
    ASSERT_EQ(version3.GetQualitySettingsCount(), 6);
    EXPECT_EQ(version3.GetQualitySettings()[3].pixelLightCount, 7);
    EXPECT_EQ(version3.GetQualitySettings()[5].shadowDistance, 500.0f);
    EXPECT_EQ(version3.GetQualitySettings()[1].particleRaycastBudget, 16);
    EXPECT_EQ(version3.GetQualitySettings()[0].shadowProjection, 1);

    // Filled anew because the conversion takes the list by non-const reference and may change it.
    levels = QualitySettings::InitializeDefaultQualitySettings();
    QualitySettings version2(kMemBaseObject, kCreateOnMainThread);
    // The flag makes the projection 0 in every level, even though the defaults just filled in have
    // 1.
    version2.ConvertFromNamedRecords(levels, true);
    for (const QualitySetting& level : version2.GetQualitySettings())
        EXPECT_EQ(level.shadowProjection, 0) << level.name;
}

namespace
{
// Global because the log handler is a plain function pointer and has no object of its own to
// collect into.
std::vector<std::string> gQualityWarnings;

bool KeepQualityWarning(LogType, const char* format, va_list args)
{
    // vsnprintf cuts off what does not fit and still ends the text with a zero; the expected
    // warnings are far shorter than the buffer.
    char line[1024];
    vsnprintf(line, sizeof(line), format, args);
    gQualityWarnings.push_back(line);
    return true;
}
}

TEST_F(QualitySettingsTest, StoredLevelsAreCorrectedWithAWarningWhenLoaded)
{
    QualitySettings::QualitySettingsVector stored = QualitySettings::InitializeDefaultQualitySettings();
    // Keeps "Fastest", "Fast" and "Simple", each of which then gets one unsupported value: too
    // many samples between two steps, a count above the range and one below it.
    stored.resize(3);
    stored[0].antiAliasing = 3;
    stored[1].vSyncCount = 9;
    stored[2].vSyncCount = -1;
    // Takes the levels over as they are. The bad values must survive until AwakeFromLoad, as the
    // warnings quote them.
    m_Quality.ConvertFromNamedRecords(stored, false);
    gQualityWarnings.clear();
    // Installed just around the load, so only messages logged by AwakeFromLoad are collected.
    SetLogEntryHandler(&KeepQualityWarning);
    m_Quality.AwakeFromLoad(kAwakeLoadedFromDisk);
    SetLogEntryHandler(nullptr);

    const QualitySettings::QualitySettingsVector& levels = m_Quality.GetQualitySettings();
    ASSERT_EQ(3u, levels.size());
    EXPECT_EQ(2, levels[0].antiAliasing);
    EXPECT_EQ(2, levels[1].vSyncCount);
    EXPECT_EQ(0, levels[2].vSyncCount);
    const char* const expected[] = {
        "Quality level 'Fastest' in the stored quality settings has antiAliasing 3, which is not supported; 2 is used.",
        "Quality level 'Fast' in the stored quality settings has vSyncCount 9, which is not supported; 2 is used.",
        "Quality level 'Simple' in the stored quality settings has vSyncCount -1, which is not supported; 0 is used.",
    };
    // Exactly three, so the values that were already valid cause no warning. The texts are then
    // searched for within the lines, which leaves room for anything the log puts around them.
    ASSERT_EQ(3u, gQualityWarnings.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(std::string::npos, gQualityWarnings[i].find(expected[i])) << gQualityWarnings[i];

    // Consistent levels load without a warning.
    gQualityWarnings.clear();
    // The first load wrote the corrected values back into the levels, so loading the same manager
    // again finds nothing to change.
    SetLogEntryHandler(&KeepQualityWarning);
    m_Quality.AwakeFromLoad(kAwakeLoadedFromDisk);
    SetLogEntryHandler(nullptr);
    EXPECT_TRUE(gQualityWarnings.empty());
}
