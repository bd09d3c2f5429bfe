// Tests of the player settings: the manager the runtime services find, the resolutions offered
// by the aspect ratios, the auto-rotation flags, validation, and the stored layout with its
// target-resolution conversion.
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace SerializeTest;

namespace
{
std::vector<std::string> gSettingsErrors;

// Keeps only errors, so that other log lines cannot upset the tests that compare the number of
// entries. Text beyond 2047 characters is cut off by vsnprintf.
bool RecordSettingsError(LogType type, const char* format, va_list args)
{
    char line[2048];
    vsnprintf(line, sizeof(line), format, args);
    if (type == LogType_Error)
        gSettingsErrors.push_back(line);
    return false;
}

// Offsets in the stored bytes of default settings with empty company and product names.
const size_t kTargetResolutionOffset = 16;
// Every offset depends on the order, sizes and alignment in PlayerSettings::Transfer. This one is
// target resolution at 16, plus 4 for it, 4 for the accelerometer frequency, 4 for each of the two
// name lengths, 8 for the cursor reference and 8 for the hotspot: 48.
const size_t kDefaultScreenWidthOffset = 48;
// The eighth of the single-byte flags that start at offset 100, after an alignment: 100 + 7 = 107.
const size_t kUsePlayerLogOffset = 107;
const size_t kAspectRatiosOffset = 180;
// The five ratio flags end at 185 and are padded to 188. The bundle identifier takes 4 bytes of
// length and 23 characters, then come two flags, and the final alignment brings the total to 220.
const size_t kDefaultStoredSize = 220;

class PlayerSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // No console line may open the player log from a test.
        m_Settings.SetUsePlayerLog(false);
        gSettingsErrors.clear();
        SetLogEntryHandler(&RecordSettingsError);
    }
    // Takes the recorder out again, so that log lines of later tests do not reach it.
    void TearDown() override { SetLogEntryHandler(nullptr); }

    // The arguments follow the order in memory, with "Others" first, not the stored order, where
    // it is last.
    void SetRatios(bool others, bool r4by3, bool r5by4, bool r16by10, bool r16by9)
    {
        bool* enabled = m_Settings.m_SupportedAspectRatios.enabled;
        enabled[AspectRatios::kOthers] = others;
        enabled[AspectRatios::k4by3] = r4by3;
        enabled[AspectRatios::k5by4] = r5by4;
        enabled[AspectRatios::k16by10] = r16by10;
        enabled[AspectRatios::k16by9] = r16by9;
    }

    // Built before SetUp runs and destroyed after TearDown, so an instance of the settings is
    // registered throughout each test of this fixture.
    PlayerSettings m_Settings { kMemBaseObject, kCreateOnMainThread };
};
}

// Uses plain TEST because the fixture's own m_Settings would already be registered, and the first
// check needs no settings to exist.
TEST(PlayerSettings, ExistsOnlyWhileTheManagerLives)
{
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    {
        PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
        settings.SetUsePlayerLog(false);
        EXPECT_EQ(GetPlayerSettingsPtr(), &settings);
        EXPECT_TRUE(settings.GetCompanyName().empty());
    }
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
}

TEST_F(PlayerSettingsTest, ResolutionsAreOfferedByTheirAspectRatio)
{
    // The flags in each row are mostly set against the expected answer, so a row passes only if
    // the right flag decides. 1290 x 1000 lies near both 4:3 and 5:4: either flag is enough to
    // offer it, and with both clear "Others" cannot rescue it.
    struct Case { const char* name; int width, height; bool others, r4by3, r5by4, r16by10, r16by9; bool offered; } cases[] = {
        { "16:9 set", 1920, 1080, false, false, false, false, true, true },
        { "16:9 clear, others set", 1920, 1080, true, true, true, true, false, false },
        { "5:4 follows its flag", 1280, 1024, true, true, false, true, true, false },
        { "5:4 set", 1280, 1024, false, false, true, false, false, true },
        { "wide follows others", 2560, 1080, true, false, false, false, false, true },
        { "wide without others", 2560, 1080, false, true, true, true, true, false },
        { "zero width follows others", 0, 768, true, false, false, false, false, true },
        { "zero height without others", 1024, 0, false, true, true, true, true, false },
        { "near 4:3 and 5:4, 4:3 set", 1290, 1000, false, true, false, false, false, true },
        { "near 4:3 and 5:4, 5:4 set", 1290, 1000, false, false, true, false, false, true },
        { "near 4:3 and 5:4, both clear", 1290, 1000, true, false, false, true, true, false },
    };
    for (const Case& c : cases)
    {
        SetRatios(c.others, c.r4by3, c.r5by4, c.r16by10, c.r16by9);
        EXPECT_EQ(m_Settings.DoesSupportResolution(c.width, c.height), c.offered) << c.name;
    }
}

TEST_F(PlayerSettingsTest, AutoRotationKeepsPortraitWhenRotationIsAutomatic)
{
    m_Settings.defaultScreenOrientation = 4;
    // The first three calls still leave a flag on. Only the fourth, for orientation 3, finds none
    // left, turns portrait back on and logs the single error.
    for (int orientation = 0; orientation < 4; ++orientation)
        m_Settings.SetAutoRotationAllowed(orientation, false);
    EXPECT_TRUE(m_Settings.GetAutoRotationAllowed(0));
    EXPECT_FALSE(m_Settings.GetAutoRotationAllowed(3));
    ASSERT_EQ(gSettingsErrors.size(), 1u);
    EXPECT_NE(gSettingsErrors[0].find("all orientations are disabled for auto-rotation. Enabling Portrait"), std::string::npos);

    // With a fixed default orientation, clearing portrait sticks, so all four flags end up off and
    // the error count stays at 1.
    m_Settings.defaultScreenOrientation = 2;
    m_Settings.SetAutoRotationAllowed(0, false);
    for (int orientation = 0; orientation < 4; ++orientation)
        EXPECT_FALSE(m_Settings.GetAutoRotationAllowed(orientation)) << orientation;
    EXPECT_EQ(gSettingsErrors.size(), 1u);
}

TEST_F(PlayerSettingsTest, OrientationsOutOfRangeAreRefused)
{
    // 4 is the first number past the valid range and -1 the last one before it. Each call logs one
    // error, the setter's first.
    m_Settings.SetAutoRotationAllowed(4, false);
    EXPECT_FALSE(m_Settings.GetAutoRotationAllowed(-1));
    ASSERT_EQ(gSettingsErrors.size(), 2u);
    EXPECT_NE(gSettingsErrors[0].find("orientation out of range, ignoring"), std::string::npos);
    EXPECT_NE(gSettingsErrors[1].find("orientation out of range"), std::string::npos);
    // Portrait still has its default, so the refused call did not write to it.
    EXPECT_TRUE(m_Settings.GetAutoRotationAllowed(0));
}

TEST_F(PlayerSettingsTest, ConsistencyClampsRenderingPathAndColorSpace)
{
    m_Settings.m_RenderingPath = 7;
    m_Settings.m_ActiveColorSpace = -2;
    m_Settings.CheckConsistency();
    EXPECT_EQ(m_Settings.m_RenderingPath, 2);
    EXPECT_EQ(m_Settings.m_ActiveColorSpace, 0);
    m_Settings.m_ActiveColorSpace = 1;
    // The same stored value 1 gives linear or gamma depending only on what the device supports.
    EXPECT_EQ(m_Settings.GetValidatedColorSpace(true), 1);
    EXPECT_EQ(m_Settings.GetValidatedColorSpace(false), 0);
}

TEST_F(PlayerSettingsTest, StoredLayoutPlacesEveryFieldAndRoundTrips)
{
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(m_Settings);
    ASSERT_EQ(bytes.size(), kDefaultStoredSize);
    int32_t width;
    memcpy(&width, &bytes[kDefaultScreenWidthOffset], 4);
    EXPECT_EQ(width, 1024);
    // The constructor's default is true; the byte is 0 because SetUp turned the player log off.
    EXPECT_EQ(bytes[kUsePlayerLogOffset], 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bytes[kAspectRatiosOffset + i], 1) << i;

    // "Others" is stored last of the five.
    bytes[kAspectRatiosOffset + 4] = 0;
    // Set to 1 while the target object holds false, so the later check can only pass if this byte
    // was really read.
    bytes[kUsePlayerLogOffset] = 1;
    PlayerSettings loaded(kMemBaseObject, kCreateOnMainThread);
    loaded.SetUsePlayerLog(false);
    ASSERT_TRUE(ReadFromBytes<false>(loaded, bytes));
    EXPECT_FALSE(loaded.m_SupportedAspectRatios.enabled[AspectRatios::kOthers]);
    EXPECT_TRUE(loaded.m_SupportedAspectRatios.enabled[AspectRatios::k16by9]);
    EXPECT_TRUE(loaded.GetUsePlayerLog());
    // The bytes have just turned the player log on, and this newest instance is the registered
    // one, so it is turned off again before anything logs.
    loaded.SetUsePlayerLog(false);
    EXPECT_EQ(loaded.GetBundleIdentifier(), "com.Company.ProductName");
    EXPECT_EQ(loaded.macFullscreenMode, 2);
    EXPECT_EQ(loaded.wiiLoadingScreenPeriod, 1000);
}

TEST_F(PlayerSettingsTest, CompanyAndProductAreStoredAsStrings)
{
    m_Settings.SetCompanyName("Acme");
    m_Settings.SetProductName("Rocket Game");
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(m_Settings);
    // The 4-byte lengths are already part of the default size, so only the characters add to it: 4
    // for "Acme", and 11 for "Rocket Game", padded to 12.
    EXPECT_EQ(bytes.size(), kDefaultStoredSize + 4 + 12);
    PlayerSettings loaded(kMemBaseObject, kCreateOnMainThread);
    loaded.SetUsePlayerLog(false);
    ASSERT_TRUE(ReadFromBytes<false>(loaded, bytes));
    loaded.SetUsePlayerLog(false);
    EXPECT_EQ(loaded.GetCompanyName(), "Acme");
    EXPECT_EQ(loaded.GetProductName(), "Rocket Game");
}

TEST_F(PlayerSettingsTest, StoredTargetResolutionsAreConverted)
{
    // Covers both converted values, their results 0 and 6, which must stay as they are, and 3,
    // which has no conversion.
    struct Case { int32_t stored; int expected; } cases[] = { { 1, 6 }, { 2, 0 }, { 0, 0 }, { 3, 3 }, { 6, 6 } };
    dynamic_array<uint8_t> bytes = WriteToBytes<false>(m_Settings);
    for (const Case& c : cases)
    {
        // Only these four bytes change between cases; the rest of the buffer is written once and
        // reused.
        memcpy(&bytes[kTargetResolutionOffset], &c.stored, 4);
        // A fresh object for each case, so a value from the case before cannot pass for a result.
        PlayerSettings loaded(kMemBaseObject, kCreateOnMainThread);
        loaded.SetUsePlayerLog(false);
        ASSERT_TRUE(ReadFromBytes<false>(loaded, bytes));
        loaded.SetUsePlayerLog(false);
        EXPECT_EQ(loaded.targetResolution, c.expected) << c.stored;
    }
}

TEST(PlayerSettings, OlderWebScreenSizeNamesReadIntoTheWebSizes)
{
    // Called directly, as the renames are registered per class and need no settings object.
    PlayerSettings::InitializeClass();
    const struct { const char* current; const char* old; } renames[] = {
        { "defaultScreenWidthWeb", "defaultWebScreenWidth" },
        { "defaultScreenHeightWeb", "defaultWebScreenHeight" },
    };
    for (const auto& rename : renames)
    {
        // The lookup goes from the current field name to the old names accepted for it, the
        // reverse of the argument order used when registering. Only the registration is checked
        // here; no stored data is read.
        const auto* oldNames = GetAllowedNameConversions("PlayerSettings", rename.current);
        ASSERT_NE(oldNames, nullptr) << rename.current;
        EXPECT_EQ(oldNames->count(rename.old), 1u) << rename.current;
    }
}
