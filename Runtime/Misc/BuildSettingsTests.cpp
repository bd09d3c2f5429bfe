// Tests of the build settings: level files made on load, level lookups by name and index, the
// class-hash table read in any stored order, the stored layout and the named engine versions.
#include "Runtime/Misc/BuildSettings.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace SerializeTest;

namespace
{
// Gathers over the whole run and is not cleared between tests, so another test that installs
// RecordError must empty it before counting.
std::vector<std::string> gErrors;

bool RecordError(LogType type, const char* format, va_list args)
{
    char line[2048];
    // Longer messages are cut to 2047 characters and still terminated.
    vsnprintf(line, sizeof(line), format, args);
    if (type == LogType_Error)
        gErrors.push_back(line);
    return false;
}

// Little-endian stored bytes, built field by field.
struct StoredBytes
{
    dynamic_array<uint8_t> bytes { kMemTempAlloc };

    void Int(int32_t value)
    {
        // The lowest byte goes first: 0xBAD is stored as AD 0B 00 00. The unsigned cast keeps the
        // shifts well defined for negative values.
        for (int i = 0; i < 4; ++i)
            bytes.push_back((uint8_t)((uint32_t)value >> (8 * i)));
    }
    // The length counts the text without its padding: "token" takes 4 bytes of length, 5 of text
    // and 3 of zeros, 12 in all.
    void String(const std::string& text)
    {
        Int((int32_t)text.size());
        for (const char c : text)
            bytes.push_back((uint8_t)c);
        Align();
    }
    // Adds no padding of its own, so a run of flags has to be closed with Align before the next
    // Int or String.
    void Bool(bool value) { bytes.push_back(value ? 1 : 0); }
    void Align()
    {
        // Counts from the start of the buffer, not of the field, and adds nothing when the size is
        // already a multiple of four.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

// Version 2 data: the levels, eleven reserved flags, the three switches, version, token, hashes.
dynamic_array<uint8_t> StoredBuildSettings(const std::vector<std::string>& levels, const std::vector<std::pair<int, uint32_t> >& hashes, bool reservedFlags = true)
{
    // The order must mirror BuildSettings::Transfer field by field, since the bytes carry no names
    // and a misplaced field would shift everything after it.
    StoredBytes stored;
    stored.Int((int32_t)levels.size());
    for (const std::string& level : levels)
        stored.String(level);
    for (int i = 0; i < 11; ++i)
        stored.Bool(reservedFlags);
    // The first and third values differ from the constructor's true, so a switch that was not read
    // would show.
    stored.Bool(false);
    stored.Bool(true);
    stored.Bool(false);
    // Eleven reserved flags and three switches make 14 bytes; two zeros bring them to 16.
    stored.Align();
    stored.String("4.3.3f1");
    stored.String("token");
    stored.Int((int32_t)hashes.size());
    // Pairs go out in the given order, duplicates included, which lets a test choose any stored
    // order.
    for (const auto& entry : hashes)
    {
        stored.Int(entry.first);
        stored.Int((int32_t)entry.second);
    }
    return stored.bytes;
}

// The framework builds a new fixture for each test, so m_Settings starts from the constructor's
// defaults every time.
class BuildSettingsTest : public testing::Test
{
protected:
    // A failed ASSERT_TRUE leaves only this helper, not the calling test, which goes on with
    // whatever was read.
    void Load(const std::vector<std::string>& levels, const std::vector<std::pair<int, uint32_t> >& hashes = {})
    {
        dynamic_array<uint8_t> bytes = StoredBuildSettings(levels, hashes);
        ASSERT_TRUE(ReadFromBytes<false>(m_Settings, bytes));
        // Without this step the level file names would stay empty and the numeric version would
        // still be that of "1.6.0".
        m_Settings.AwakeFromLoad(kAwakeLoadedFromDisk);
    }

    BuildSettings m_Settings { kMemBaseObject, kCreateOnMainThread };
};
}

TEST_F(BuildSettingsTest, ConstructorDefaults)
{
    EXPECT_TRUE(m_Settings.enableDynamicBatching);
    EXPECT_TRUE(m_Settings.isDebugBuild);
    EXPECT_TRUE(m_Settings.usesOnMouseEvents);
    EXPECT_EQ(m_Settings.m_Version, "1.6.0");
    EXPECT_EQ(m_Settings.m_NumericVersion, GetNumericVersion("1.6.0"));
}

TEST_F(BuildSettingsTest, StoredFieldsAreReadInTheirLayout)
{
    Load({ "Assets/Main.scene" }, { { 1, 11 } });
    EXPECT_FALSE(m_Settings.enableDynamicBatching);
    EXPECT_TRUE(m_Settings.isDebugBuild);
    EXPECT_FALSE(m_Settings.usesOnMouseEvents);
    EXPECT_EQ(m_Settings.m_Version, "4.3.3f1");
    EXPECT_EQ(m_Settings.m_AuthToken, "token");
    // The digits read 04, 3 and 3 for 4.3.3, then 8001 for f1; an a1 version ends in 4001.
    EXPECT_EQ(m_Settings.m_NumericVersion, 0x04338001u);
    // Writing gives back the same bytes, the reserved flags written as 0.
    dynamic_array<uint8_t> written = WriteToBytes<false>(m_Settings);
    // Transfer passes each reserved flag through a fresh local set to false, so the true values
    // read earlier are lost. The level list is unchanged because AwakeFromLoad adds an entry only
    // to an empty one.
    EXPECT_EQ(ToVector(written), ToVector(StoredBuildSettings({ "Assets/Main.scene" }, { { 1, 11 } }, false)));
}

TEST_F(BuildSettingsTest, LevelFilesAreMainDataThenOneLowerThanTheLevel)
{
    Load({ "Assets/A.scene", "Assets/B.scene", "Assets/C.scene" });
    ASSERT_EQ(m_Settings.GetLevelCount(), 3);
    EXPECT_EQ(m_Settings.GetLevelPathName(0), "mainData");
    EXPECT_EQ(m_Settings.GetLevelPathName(1), "level0");
    EXPECT_EQ(m_Settings.GetLevelPathName(2), "level1");
    EXPECT_EQ(m_Settings.GetLevelPathName(3), "");
    EXPECT_EQ(m_Settings.GetLevelPathName(-1), "");
    // "c" matches C.scene at index 2 despite its case, and index 2 lives in "level1".
    EXPECT_EQ(m_Settings.GetLevelPathName(KorvaStr("c")), "level1");
}

TEST_F(BuildSettingsTest, AnEmptyBuildHasLevelZeroInMainData)
{
    Load({});
    ASSERT_EQ(m_Settings.GetLevelCount(), 1);
    EXPECT_EQ(m_Settings.GetLevelName(0), "");
    EXPECT_EQ(m_Settings.GetLevelPathName(0), "mainData");
}

TEST_F(BuildSettingsTest, LevelsAreFoundByFileNameIgnoringCase)
{
    Load({ "Assets/Scenes/Main.scene", "Assets/Other/Level.scene", "Assets/Dup/Level.scene", "NoExtension" });
    // "level" fits both index 1 and index 2, and the lower one wins. Names that carry an extension
    // or a folder match nothing.
    struct Case { const char* name; int index; } cases[] = {
        { "main", 0 },
        { "MAIN", 0 },
        { "Main.scene", -1 },
        { "Assets/Scenes/Main", -1 },
        { "level", 1 },
        { "NoExtension", 3 },
        { "missing", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Settings.GetLevelIndex(c.name), c.index) << c.name;
    EXPECT_EQ(m_Settings.GetLevelName(0), "Main");
    EXPECT_EQ(m_Settings.GetLevelName(-1), "");
    EXPECT_EQ(m_Settings.GetLevelName(4), "");
}

TEST_F(BuildSettingsTest, AMissingLevelIsReportedWithItsName)
{
    Load({ "Assets/Main.scene" });
    // Installed after Load, so messages from reading are not counted.
    SetLogEntryHandler(&RecordError);
    EXPECT_EQ(m_Settings.GetLevelIndexChecked("Nowhere"), -1);
    EXPECT_EQ(m_Settings.GetLevelIndexChecked("Main"), 0);
    // Removed before the assertions, because a failing ASSERT_EQ returns at once and would leave
    // the handler installed for later tests.
    SetLogEntryHandler(nullptr);
    // One entry proves both halves: the miss was logged and the successful lookup of "Main" was
    // not.
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_NE(gErrors[0].find("Level Nowhere couldn't be found because it has not been added to the build settings.\nTo add a level to the build settings use the menu File->Build Settings..."), std::string::npos);
}

TEST_F(BuildSettingsTest, ClassHashesAreFoundWhateverTheStoredOrder)
{
    // Stored out of order, with one class ID twice (the first entry counts).
    Load({ "Assets/Main.scene" }, { { 114, 0xAAAA }, { 1, 0x1111 }, { 28, 0x2828 }, { 4, 0x4444 }, { 28, 0xBAD } });
    // The absent IDs probe each kind of gap: 0 lies before the first key, 5 between 4 and 28, and
    // 115 after the last.
    struct Case { int classID; uint32_t hash; } cases[] = {
        { 1, 0x1111 }, { 4, 0x4444 }, { 28, 0x2828 }, { 114, 0xAAAA },
        { 0, 0 }, { 5, 0 }, { 115, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Settings.GetHashOfClass(c.classID), c.hash) << c.classID;
    int previous = -1;
    for (const auto& entry : m_Settings.runtimeClassHashes)
    {
        // Strictly greater, so a duplicate key fails as well as a wrong order.
        EXPECT_GT(entry.first, previous);
        previous = entry.first;
    }
    // Five pairs were stored, but the second 28 is dropped.
    EXPECT_EQ(m_Settings.runtimeClassHashes.size(), 4u);
}

TEST_F(BuildSettingsTest, ALargeTableStoredInDescendingOrderReadsSorted)
{
    // Descending data is the worst case of inserting each pair in its place.
    std::vector<std::pair<int, uint32_t> > hashes;
    for (int classID = 20000; classID > 0; --classID)
        hashes.push_back({ classID, (uint32_t)classID * 3u });
    Load({ "Assets/Main.scene" }, hashes);
    ASSERT_EQ(m_Settings.runtimeClassHashes.size(), 20000u);
    int previous = 0;
    for (const auto& entry : m_Settings.runtimeClassHashes)
    {
        // Starting from 0, each key must be the next integer, which rules out gaps too. ASSERT
        // stops at the first break instead of reporting thousands.
        ASSERT_EQ(entry.first, previous + 1);
        previous = entry.first;
    }
    EXPECT_EQ(m_Settings.GetHashOfClass(1), 3u);
    EXPECT_EQ(m_Settings.GetHashOfClass(20000), 60000u);
}

TEST_F(BuildSettingsTest, TruncatedDataIsAFailedRead)
{
    dynamic_array<uint8_t> bytes = StoredBuildSettings({ "Assets/Main.scene" }, { { 1, 1 } });
    // The last four bytes are the only pair's hash, so one byte of it remains and every earlier
    // field is whole.
    bytes.resize_uninitialized(bytes.size() - 3);
    EXPECT_FALSE(ReadFromBytes<false>(m_Settings, bytes));
}

TEST(BuildSettingsVersions, NamedVersionsAreTheirNumericForms)
{
    EXPECT_EQ(kKorvaVersion3_0_0a1, 0x03000491u);
    EXPECT_EQ(kKorvaVersion3_2_a1, 0x03204001u);
    EXPECT_EQ(kKorvaVersion4_3_a1, GetNumericVersion("4.3.0a1"));
    EXPECT_EQ(kKorvaVersion_OldWebResourcesAdded, kKorvaVersion4_2_a1);
    // Both steps must hold: a later alpha of 4.1.0 ranks above its first, yet below any 4.1.1.
    EXPECT_LT(kKorvaVersion4_1_a1, kKorvaVersion4_1_a3);
    EXPECT_LT(kKorvaVersion4_1_a3, kKorvaVersion4_1_1_a1);
}
