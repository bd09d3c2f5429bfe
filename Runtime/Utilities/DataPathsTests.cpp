// Tests of the per-application data and cache folders, in a temporary home folder.
#include "Runtime/Utilities/DataPaths.h"

#include "Runtime/File/File.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// While player settings exist, a console line would open the player log: keep lines away.
bool SwallowLine(LogType, const char*, va_list) { return false; }

class DataPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/korva-paths-test-XXXXXX";
        m_Folder = mkdtemp(pattern);
        SaveVariable("HOME", m_SavedHome);
        SaveVariable("TMPDIR", m_SavedTemp);
        setenv("HOME", (m_Folder + "/home").c_str(), 1);
        setenv("TMPDIR", (m_Folder + "/tmp").c_str(), 1);
        SetLogEntryHandler(SwallowLine);
    }
    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        RestoreVariable("HOME", m_SavedHome);
        RestoreVariable("TMPDIR", m_SavedTemp);
        DeleteFileOrDirectory(m_Folder);
    }
    static void SaveVariable(const char* name, std::pair<bool, std::string>& saved)
    {
        const char* value = getenv(name);
        saved = { value != nullptr, value != nullptr ? value : "" };
    }
    static void RestoreVariable(const char* name, const std::pair<bool, std::string>& saved)
    {
        if (saved.first)
            setenv(name, saved.second.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string m_Folder;
    std::pair<bool, std::string> m_SavedHome;
    std::pair<bool, std::string> m_SavedTemp;
};
}

TEST_F(DataPathsTest, RootsComeFromHomeAndTmpdir)
{
    EXPECT_EQ(systeminfo::GetPersistentDataPath(), m_Folder + "/home/Library/Caches");
    EXPECT_EQ(systeminfo::GetTemporaryCachePath(), m_Folder + "/tmp");
    unsetenv("HOME");
    EXPECT_EQ(systeminfo::GetPersistentDataPath(), "");
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), "");
}

TEST_F(DataPathsTest, BundleIdentifierFolderIsCreatedWithoutALegacyFolder)
{
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetCompanyName("Acme Inc.");
    settings.SetProductName("Space Game");
    const std::string expected = m_Folder + "/home/Library/Caches/" + GetMainBundleIdentifier();
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), expected);
    EXPECT_TRUE(IsDirectoryCreated(expected));
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), m_Folder + "/tmp/" + GetMainBundleIdentifier());
}

TEST_F(DataPathsTest, ExistingLegacyFolderIsPreferred)
{
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetCompanyName("Acme Inc.");
    settings.SetProductName("Space.Game");
    // The old rule marks the character after each illegal one.
    EXPECT_EQ(GetApplicationSpecificDataPathAppendix(true), "Acme Inc./Space._ame");
    const std::string legacy = m_Folder + "/home/Library/Caches/Acme Inc./Space._ame";
    ASSERT_TRUE(CreateDirectoryRecursive(legacy));
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder + "/home/Library/Caches/" + GetMainBundleIdentifier()));
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), legacy);
}

TEST_F(DataPathsTest, AFolderThatCannotBeMadeGivesAnEmptyPath)
{
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetCompanyName("C");
    settings.SetProductName("P");
    const std::string blocker = m_Folder + "/tmp";
    ASSERT_TRUE(WriteBytesToFile("x", 1, blocker));
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), "");
}
