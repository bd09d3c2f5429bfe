// Tests of the per-application data and cache folders, in a temporary home folder.
#include "Runtime/Utilities/DataPaths.h"

#include "Runtime/File/File.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Framework/TemporaryEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Checks which folder the per-application paths resolve to, and that it is created or refused as
// expected. The fixture pairs HOME and TMPDIR with "home" and "tmp", and the expected paths are
// built on m_Folder. Tests that depend on the legacy name first make a local PlayerSettings
// holding the company and product.
class DataPathsTest : public TemporaryEnvironmentTest
{
protected:
    DataPathsTest() : TemporaryEnvironmentTest("korva-paths-test", { { "HOME", "home" }, { "TMPDIR", "tmp" } }) {}
};
}

TEST_F(DataPathsTest, RootsComeFromHomeAndTmpdir)
{
    EXPECT_EQ(systeminfo::GetPersistentDataPath(), m_Folder + "/home/Library/Caches");
    EXPECT_EQ(systeminfo::GetTemporaryCachePath(), m_Folder + "/tmp");
    // Without HOME the root is empty, and the application path must be empty too instead of naming
    // a folder outside any root.
    unsetenv("HOME");
    EXPECT_EQ(systeminfo::GetPersistentDataPath(), "");
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), "");
}

TEST_F(DataPathsTest, BundleIdentifierFolderIsCreatedWithoutALegacyFolder)
{
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetCompanyName("Acme Inc.");
    settings.SetProductName("Space Game");
    // No company and product folder has been made here, so the choice falls to the bundle
    // identifier.
    const std::string expected = m_Folder + "/home/Library/Caches/" + GetMainBundleIdentifier();
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), expected);
    EXPECT_TRUE(IsDirectoryCreated(expected));
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), m_Folder + "/tmp/" + GetMainBundleIdentifier());
}

TEST_F(DataPathsTest, ExistingLegacyFolderIsPreferred)
{
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetCompanyName("Acme Inc.");
    // The G after the dot becomes an underscore and the dot stays; the company's final dot has
    // nothing after it, so that name is unchanged.
    settings.SetProductName("Space.Game");
    // The old rule marks the character after each illegal one.
    EXPECT_EQ(GetApplicationSpecificDataPathAppendix(true), "Acme Inc./Space._ame");
    const std::string legacy = m_Folder + "/home/Library/Caches/Acme Inc./Space._ame";
    ASSERT_TRUE(CreateDirectoryRecursive(legacy));
    // With both folders present, the result shows the order of preference and not merely that the
    // other was missing.
    ASSERT_TRUE(CreateDirectoryRecursive(m_Folder + "/home/Library/Caches/" + GetMainBundleIdentifier()));
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), legacy);
}

TEST_F(DataPathsTest, AFolderThatCannotBeMadeGivesAnEmptyPath)
{
    PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
    settings.SetCompanyName("C");
    settings.SetProductName("P");
    // A plain file takes the place of the cache root. CreateDirectoryRecursive goes up from the
    // identifier folder to this path, finds a file and returns false.
    const std::string blocker = m_Folder + "/tmp";
    ASSERT_TRUE(WriteBytesToFile("x", 1, blocker));
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), "");
}
