// The local game-service store: its bytes pinned by hand, a full store written and read back,
// untrusted files that must read as empty, and image names that must stay in the store folder.
#include "PlatformDependent/Linux/GameServiceKit/GameServiceStore.h"

#include <gtest/gtest.h>

#include "Runtime/File/File.h"
#include "Tests/Framework/TemporaryEnvironment.h"

#include <cstdlib>
#include <string>

namespace
{
// Checks the store code against bytes built by hand, a round trip through a real file, broken
// inputs and awkward names. U32 and Str build the expected bytes without using the store's own
// writer, so a mistake shared by writer and reader still shows. The fixture names folders for HOME
// and XDG_DATA_HOME, and the path checks expect results under m_Folder.
class GameServiceStoreTest : public TemporaryEnvironmentTest
{
protected:
    GameServiceStoreTest() : TemporaryEnvironmentTest("korva-gamestore-test", { { "HOME", "home" }, { "XDG_DATA_HOME", "data" } }) {}
};

// Low byte first, so U32(1) is 01 00 00 00. The order is spelled out here and does not depend on
// the host.
std::string U32(uint32_t value)
{
    return std::string({ (char)(value & 0xFF), (char)((value >> 8) & 0xFF), (char)((value >> 16) & 0xFF), (char)(value >> 24) });
}

std::string Str(const std::string& text)
{
    return U32((uint32_t)text.size()) + text;
}

// A store of one achievement (50 %, not hidden, reported at 0x0102030405060708) and nothing else.
std::string OneAchievementBytes()
{
    // The explicit lengths matter: a literal that starts with a zero byte would otherwise make an
    // empty string. 50.0 is 0x4049000000000000, hence 49 40 at the end.
    return std::string("KGSS") + U32(1) + U32(1) + Str("first") + std::string("\x00\x00\x00\x00\x00\x00\x49\x40", 8) + std::string(1, '\0') +
        std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) + U32(0) + U32(0) + U32(0);
}

bool Parse(const std::string& bytes, GameServiceStore& store)
{
    return ParseGameServiceStore(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), store);
}
}

TEST_F(GameServiceStoreTest, TheFileLayoutIsLittleEndianWithCountedStrings)
{
    GameServiceStore store;
    ASSERT_TRUE(Parse(OneAchievementBytes(), store));
    ASSERT_EQ(1u, store.achievements.size());
    EXPECT_EQ("first", store.achievements[0].identifier);
    EXPECT_EQ(50.0, store.achievements[0].percentComplete);
    EXPECT_FALSE(store.achievements[0].IsCompleted());
    EXPECT_EQ(0x0102030405060708ll, store.achievements[0].lastReported);
    // The checks above cover the reader; this one holds the writer to the same bytes.
    EXPECT_EQ(OneAchievementBytes(), SerializeGameServiceStore(store));
}

TEST_F(GameServiceStoreTest, AStoreWrittenAndReadBackKeepsEveryRecord)
{
    GameServiceStore store;
    // The date of -1 shows that signed values survive the trip through unsigned bytes.
    store.achievements = { { "first", 100.0, false, 1700000000 }, { "secret", 12.5, true, -1 } };
    store.descriptions = { { "first", "First Steps", "You walked", "Walk once", false, 10, "first.png" }, { "secret", "", "", "", true, -5, "" } };
    // A score cut to 32 bits would come back as 5 instead of 2^32 + 5.
    store.scores = { { "laps", "local", (1ll << 32) + 5, 1700000001 }, { "laps", "other", -7, 0 } };
    store.leaderboards = { { "laps", "Fastest Laps" } };
    const std::string path = GameServiceStorePath(GameServiceStoreFolder("Acme.Racer"));
    ASSERT_TRUE(WriteGameServiceStore(path, store));
    EXPECT_EQ(m_Folder + "/data/korva/GameServices/Acme.Racer/Store.kgss", path);

    GameServiceStore read;
    ASSERT_TRUE(ReadGameServiceStore(path, read));
    ASSERT_EQ(2u, read.achievements.size());
    EXPECT_EQ("secret", read.achievements[1].identifier);
    EXPECT_EQ(12.5, read.achievements[1].percentComplete);
    EXPECT_TRUE(read.achievements[1].hidden);
    EXPECT_EQ(-1, read.achievements[1].lastReported);
    ASSERT_EQ(2u, read.descriptions.size());
    EXPECT_EQ("You walked", read.descriptions[0].achievedDescription);
    EXPECT_EQ("Walk once", read.descriptions[0].unachievedDescription);
    EXPECT_EQ(10, read.descriptions[0].maximumPoints);
    EXPECT_EQ("first.png", read.descriptions[0].imageFile);
    EXPECT_EQ(-5, read.descriptions[1].maximumPoints);
    ASSERT_EQ(2u, read.scores.size());
    EXPECT_EQ((1ll << 32) + 5, read.scores[0].value);
    EXPECT_EQ(-7, read.scores[1].value);
    EXPECT_EQ("other", read.scores[1].playerID);
    ASSERT_EQ(1u, read.leaderboards.size());
    EXPECT_EQ("Fastest Laps", read.leaderboards[0].title);
    // Comparing the bytes also covers the fields not checked one by one, such as the score dates
    // and the title of the first description.
    EXPECT_EQ(SerializeGameServiceStore(store), SerializeGameServiceStore(read));
    EXPECT_FALSE(IsFileCreated(path + ".XXXXXX"));

    GameServiceStore missing;
    EXPECT_TRUE(ReadGameServiceStore(path + ".absent", missing)) << "no file yet is an empty store";
    EXPECT_TRUE(missing.achievements.empty());
}

TEST_F(GameServiceStoreTest, AMalformedStoreReadsAsEmpty)
{
    const std::string good = OneAchievementBytes();
    const std::string header = std::string("KGSS") + U32(1);
    // Each row breaks one rule. In the long string row the count of 1 passes, as 34 bytes remain
    // and a record needs 21; then the length 0x7FFFFFFF exceeds the 30 bytes left. In the flag row
    // all but the 2 is well formed, so only the bool check can refuse it. The file check below
    // takes the "cut short" row by its index, so keep the order.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "another file", std::string("KGSX") + good.substr(4) },
        { "another version", std::string("KGSS") + U32(2) + good.substr(8) },
        { "cut short", good.substr(0, good.size() - 1) },
        { "trailing bytes", good + "x" },
        { "a count beyond the file", header + U32(0xFFFFFFFFu) + U32(0) + U32(0) + U32(0) },
        { "a string longer than the file", header + U32(1) + U32(0x7FFFFFFFu) + std::string(30, '\0') },
        { "a flag that is no bool", header + U32(1) + Str("a") + std::string(8, '\0') + std::string(1, '\x02') + std::string(8, '\0') + U32(0) + U32(0) + U32(0) },
        { "empty", "" },
    };
    for (const auto& row : cases)
    {
        GameServiceStore store;
        // The store starts with scores in it, so the row also shows that a failed parse clears old
        // contents.
        store.scores.resize(3);
        EXPECT_FALSE(Parse(row.bytes, store)) << row.name;
        EXPECT_TRUE(store.achievements.empty() && store.scores.empty()) << row.name;
    }

    const std::string path = GameServiceStorePath(GameServiceStoreFolder("Broken"));
    // Writing an empty store first creates the folder; the cut bytes then go to the same path.
    ASSERT_TRUE(WriteGameServiceStore(path, GameServiceStore()));
    ASSERT_TRUE(WriteBytesToFile(cases[2].bytes.data(), (int64_t)cases[2].bytes.size(), path));
    GameServiceStore read;
    EXPECT_FALSE(ReadGameServiceStore(path, read));
    EXPECT_TRUE(read.achievements.empty());
}

TEST_F(GameServiceStoreTest, ImageNamesAndGameNamesStayInsideTheStoreFolder)
{
    const std::string folder = GameServiceStoreFolder("Acme.Racer");
    EXPECT_EQ(folder + "/first.png", GameServiceImagePath(folder, "first.png"));
    // Two leading dots alone are harmless: only the whole name ".." leaves the folder.
    EXPECT_EQ(folder + "/..png", GameServiceImagePath(folder, "..png"));
    for (const char* name : { "", ".", "..", "../escape.png", "/etc/passwd", "sub/inner.png" })
        EXPECT_EQ("", GameServiceImagePath(folder, name)) << name;
    EXPECT_EQ(m_Folder + "/data/korva/GameServices/.._.._x", GameServiceStoreFolder("../../x"));
    // This name has no slash to replace, so only the added underscore keeps it from meaning the
    // parent folder.
    EXPECT_EQ(m_Folder + "/data/korva/GameServices/_..", GameServiceStoreFolder(".."));

    // From here on the environment changes, so the checks that expect the data folder have to come
    // before this line.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(m_Folder + "/home/.local/share/korva/GameServices/Game", GameServiceStoreFolder("Game"));
    setenv("XDG_DATA_HOME", "relative/folder", 1);
    EXPECT_EQ(m_Folder + "/home/.local/share/korva/GameServices/Game", GameServiceStoreFolder("Game")) << "a relative data folder is ignored";
}
