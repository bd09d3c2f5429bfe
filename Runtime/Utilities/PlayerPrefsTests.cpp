// Tests of the player preferences: typed values and defaults, key mapping, deletion, values that
// survive a restart, and a corrupt preferences file that is set aside without losing new values.
#include "Runtime/Utilities/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "PlatformDependent/Linux/PreferencesFile.h"
#include "Runtime/File/File.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Framework/TemporaryEnvironment.h"

namespace
{
// Filled by RecordWarning and emptied in SetUp, so a test sees only its own warnings.
std::vector<std::string> gWarnings;

bool RecordWarning(LogType type, const char* format, va_list args)
{
    char line[2048];
    // vsnprintf cuts a message that is longer than the buffer and still terminates it, so the
    // string built below is well formed.
    vsnprintf(line, sizeof(line), format, args);
    if (type == LogType_Warning)
        gWarnings.push_back(line);
    return false;
}

// The store is static and outlives a single test, so the fixture drops it before and after each
// one. Without that, values and the opened file would leak into the next test.
class PlayerPrefsTest : public TemporaryEnvironmentTest
{
protected:
    PlayerPrefsTest() : TemporaryEnvironmentTest("korva-playerprefs-test", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}
    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        // Comes after the base class has set up the environment; the next access then opens a file
        // under this test's folder.
        PlayerPrefs::StaticDestroy();
        gWarnings.clear();
    }
    void TearDown() override
    {
        // The store goes first, while the temporary environment it was opened in is still there.
        PlayerPrefs::StaticDestroy();
        TemporaryEnvironmentTest::TearDown();
    }
    // What a new process sees: the values in memory are dropped and the file is read again.
    void Restart()
    {
        PlayerPrefs::StaticDestroy();
    }
    // The identifier is asked for on each call, so the path follows the current player settings.
    // The "config" part is the folder given for XDG_CONFIG_HOME in the constructor.
    std::string PrefsPath() const
    {
        return m_Folder + "/config/" + PlayerPrefs::GetApplicationIdentifier() + ".prefs";
    }
};
}

TEST_F(PlayerPrefsTest, ValuesAreTypedByWhatTheyHold)
{
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetString("s", "text");
    // Each row lists what the three getters return for one key. The defaults 7, 1.0 and "default"
    // differ from the stored 3, 2.5 and "text", so a fallback can be told from a hit.
    struct Case { const char* key; int intValue; float floatValue; const char* stringValue; } cases[] = {
        { "f", 7, 2.5f, "default" },
        { "i", 3, 1.0f, "default" },
        { "s", 7, 1.0f, "text" },
        { "missing", 7, 1.0f, "default" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), c.intValue) << c.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 1.0f), c.floatValue) << c.key;
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "default"), c.stringValue) << c.key;
    }
    EXPECT_TRUE(PlayerPrefs::HasKey("f"));
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    // A new value of another kind replaces the old one.
    PlayerPrefs::SetString("i", "now text");
    // The integer 3 is gone and the text is not converted, so the default comes back.
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
}

TEST_F(PlayerPrefsTest, AtSignAndUnderscoreNameTheSameKey)
{
    // Written under one spelling and read under the other, in both directions, then deleted under
    // the spelling that was not written last.
    PlayerPrefs::SetInt("player@score", 10);
    EXPECT_EQ(PlayerPrefs::GetInt("player_score", 0), 10);
    PlayerPrefs::SetInt("player_score", 11);
    EXPECT_EQ(PlayerPrefs::GetInt("player@score", 0), 11);
    PlayerPrefs::DeleteKey("player@score");
    EXPECT_FALSE(PlayerPrefs::HasKey("player_score"));
}

TEST_F(PlayerPrefsTest, ValuesSurviveARestartExactly)
{
    // Needs more digits than a short decimal form gives: with six decimals it would be stored as
    // 0.100000 and come back as a different float.
    const float awkward = 0.1f + 1e-7f;
    // The smallest int, written as a subtraction because 2147483648 does not fit in an int
    // literal.
    PlayerPrefs::SetInt("Screenmanager Resolution Width", -2147483647 - 1);
    PlayerPrefs::SetFloat("volume", awkward);
    // The line break and the backslash would upset a file of one value per line unless they are
    // escaped. The "@" must come back unchanged, since only keys are mapped.
    PlayerPrefs::SetString("name", "two\nlines and spaces @ \\");
    PlayerPrefs::Sync();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Screenmanager Resolution Width", 0), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), awkward);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "two\nlines and spaces @ \\");

    // Values not synchronised are lost with the process; deletions are kept once synchronised.
    PlayerPrefs::SetInt("unsynced", 1);
    PlayerPrefs::DeleteKey("volume");
    PlayerPrefs::Sync();
    PlayerPrefs::SetInt("after sync", 1);
    Restart();
    EXPECT_TRUE(PlayerPrefs::HasKey("unsynced"));
    EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
    EXPECT_FALSE(PlayerPrefs::HasKey("after sync"));
}

TEST_F(PlayerPrefsTest, DeleteAllEmptiesTheStoreOnDisk)
{
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "x");
    // Puts both values in the file first. Otherwise the checks after the restart would pass even
    // if DeleteAll never reached the disk.
    PlayerPrefs::Sync();
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    PlayerPrefs::Sync();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, ValuesAnotherProgramStoredAreSeen)
{
    // A second object on the same file plays the other program. Asking for the identifier does not
    // open the PlayerPrefs store, so the file is complete before HasKey loads it. Since the store
    // loads once, a save made after that would not be seen.
    PreferencesFile other(PlayerPrefs::GetApplicationIdentifier());
    ASSERT_TRUE(other.Load());
    other.SetInt("KorvaGraphicsQuality", 2);
    ASSERT_TRUE(other.Save());
    EXPECT_TRUE(PlayerPrefs::HasKey("KorvaGraphicsQuality"));
    EXPECT_EQ(PlayerPrefs::GetInt("KorvaGraphicsQuality", 0), 2);
}

TEST_F(PlayerPrefsTest, ACorruptFileIsSetAsideWithAWarningAndNewValuesAreKept)
{
    // Nothing has been saved yet in this test, so the folder is made by hand.
    ASSERT_TRUE(CreateDirectory(m_Folder + "/config"));
    // The second line would be a good entry in a valid file. Reading "a" as -1 below shows that
    // nothing is taken from a file that is refused as a whole.
    const std::string garbage = "\x01\x02 not preferences\nint a 5\n";
    ASSERT_TRUE(WriteBytesToFile(garbage.data(), (int64_t)garbage.size(), PrefsPath()));

    SetLogEntryHandler(&RecordWarning);
    // This first read is what loads the file, so the handler has to be in place before it.
    EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
    SetLogEntryHandler(nullptr);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_NE(gWarnings[0].find("Ignoring the preferences file"), std::string::npos);

    PlayerPrefs::SetInt("written after", 42);
    PlayerPrefs::Sync();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("written after", 0), 42);
    // The unreadable file is kept beside the new one, untouched.
    std::string kept;
    ASSERT_TRUE(ReadStringFromFile(&kept, PrefsPath() + ".corrupt"));
    EXPECT_EQ(kept, garbage);
}

TEST_F(PlayerPrefsTest, LinesThatCannotBeReadAreSkippedAndTheRestKept)
{
    ASSERT_TRUE(CreateDirectory(m_Folder + "/config"));
    // The first line is a valid header, so the file is accepted and judged line by line. The bad
    // lines have trailing text after a number, a word for a float, no type or value, and an
    // unknown escape. The good "ok" entry stands last to show that reading goes on after them.
    const std::string contents = "KorvaPreferences 1\nint good 5\nint bad 5x\nfloat worse nan-ish\nbroken\nstring tail \\q\nfloat ok 1.5\n";
    ASSERT_TRUE(WriteBytesToFile(contents.data(), (int64_t)contents.size(), PrefsPath()));
    EXPECT_EQ(PlayerPrefs::GetInt("good", 0), 5);
    EXPECT_EQ(PlayerPrefs::GetInt("bad", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("worse", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("tail", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("ok", 0.0f), 1.5f);
}

TEST_F(PlayerPrefsTest, TheFileIsNamedAfterThePlayerSettingsIdentifier)
{
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetUsePlayerLog(false);
    // Set before the first access to a value, because the store takes its file name when it is
    // opened.
    settings.SetBundleIdentifier("com.example.game");
    EXPECT_EQ(PlayerPrefs::GetApplicationIdentifier(), "com.example.game");
    PlayerPrefs::SetInt("k", 1);
    PlayerPrefs::Sync();
    EXPECT_TRUE(IsFileCreated(m_Folder + "/config/com.example.game.prefs"));
    // An identifier that would leave the folder is not used.
    settings.SetBundleIdentifier("../escape");
    // The slash makes the identifier unusable, so the built-in one is returned. The store opened
    // above keeps its file; only the name reported here changes.
    EXPECT_EQ(PlayerPrefs::GetApplicationIdentifier(), "org.korva.KorvaPlayer");
}
