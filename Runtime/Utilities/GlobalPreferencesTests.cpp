// Tests of the global preferences, written into a temporary configuration folder.
#include "Runtime/Utilities/GlobalPreferences.h"

#include "PlatformDependent/Linux/PreferencesFile.h"
#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/TemporaryEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
class GlobalPreferencesTest : public TemporaryEnvironmentTest
{
protected:
    GlobalPreferencesTest() : TemporaryEnvironmentTest("korva-prefs-test", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}
};
}

TEST_F(GlobalPreferencesTest, ValuesAreWrittenThroughToTheConfigFolder)
{
    EXPECT_FALSE(GetGlobalBoolPreference("StandaloneStatsDone", false));
    SetGlobalBoolPreference("StandaloneStatsDone", true);
    const std::string path = m_Folder + "/config/" + kPrefsAppID + ".prefs";
    EXPECT_TRUE(IsFileCreated(path));
    EXPECT_TRUE(GetGlobalBoolPreference("StandaloneStatsDone", false));
    EXPECT_EQ(GetGlobalPreference("StandaloneStatsDone"), "yes");
    SetGlobalBoolPreference("StandaloneStatsDone", false);
    EXPECT_FALSE(GetGlobalBoolPreference("StandaloneStatsDone", true));

    std::set<std::string> contents;
    GetFolderContentsAtPath(m_Folder + "/config", contents);
    EXPECT_EQ(contents.size(), 1u);
}

TEST_F(GlobalPreferencesTest, BoolReadsOnlyYesAndNo)
{
    struct Case { const char* stored; bool defaultValue; bool expected; } cases[] = {
        { "yes", false, true }, { "no", true, false }, { "YES", false, false }, { "1", true, true }, { "", true, true },
    };
    for (const auto& c : cases)
    {
        SetGlobalPreference("flag", c.stored);
        EXPECT_EQ(GetGlobalBoolPreference("flag", c.defaultValue), c.expected) << c.stored;
    }
    EXPECT_EQ(GetGlobalPreference("never set"), "");
}

TEST_F(GlobalPreferencesTest, KeysAndValuesKeepSpacesAndLineBreaks)
{
    SetGlobalPreference("key with spaces", "two\nlines and a \\ backslash");
    SetGlobalPreference("other", "");
    EXPECT_EQ(GetGlobalPreference("key with spaces"), "two\nlines and a \\ backslash");
    EXPECT_EQ(GetGlobalPreference("other"), "");
}

TEST_F(GlobalPreferencesTest, ConfigFolderDefaultsToTheHomeFolder)
{
    unsetenv("XDG_CONFIG_HOME");
    SetGlobalPreference("k", "v");
    EXPECT_TRUE(IsFileCreated(m_Folder + "/home/.config/" + kPrefsAppID + ".prefs"));
    EXPECT_EQ(GetGlobalPreference("k"), "v");
}

TEST_F(GlobalPreferencesTest, UnreadableFileIsLeftAlone)
{
    const std::string path = PreferencesFile::GetPathForApplication(kPrefsAppID);
    ASSERT_TRUE(CreateDirectory(m_Folder + "/config"));
    const std::string foreign = "not a preferences file\n";
    ASSERT_TRUE(WriteBytesToFile(foreign.data(), static_cast<int64_t>(foreign.size()), path));
    SetGlobalPreference("k", "v");
    EXPECT_EQ(GetGlobalPreference("k"), "");
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, path));
    EXPECT_EQ(text, foreign);
}
