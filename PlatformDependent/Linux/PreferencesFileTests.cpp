// Tests of the preferences file's saving: a store with nothing new since it was loaded or saved
// is not written again (a quit then costs no disk flush), and every change still is.
#include "PlatformDependent/Linux/PreferencesFile.h"

#include "Runtime/File/File.h"
#include "Tests/Framework/TemporaryEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
class PreferencesFileTest : public TemporaryEnvironmentTest
{
protected:
    PreferencesFileTest() : TemporaryEnvironmentTest("korva-prefs-file-test", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}
};
}

TEST_F(PreferencesFileTest, OnlyAChangedStoreIsWritten)
{
    PreferencesFile prefs("com.example.quiet");
    ASSERT_TRUE(prefs.Load());
    const std::string path = prefs.GetPath();
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(IsFileCreated(path)) << "an empty store that was never changed has nothing to keep";

    prefs.SetInt("level", 1);
    ASSERT_TRUE(prefs.Save());
    ASSERT_TRUE(IsFileCreated(path));
    PreferencesFile reader("com.example.quiet");
    ASSERT_TRUE(reader.Load());
    int level = 0;
    EXPECT_TRUE(reader.GetInt("level", level));
    EXPECT_EQ(level, 1);

    // Gone from disk behind the store's back: an unchanged store does not write it again ...
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(IsFileCreated(path));
    // ... a changed one does, and so does a store loaded from the file, once changed.
    prefs.SetInt("level", 2);
    ASSERT_TRUE(prefs.Save());
    ASSERT_TRUE(reader.Load());
    EXPECT_TRUE(reader.GetInt("level", level));
    EXPECT_EQ(level, 2);
    reader.SetInt("level", 2);
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_TRUE(reader.Save());
    EXPECT_FALSE(IsFileCreated(path)) << "setting a key to the value it holds changes nothing";
}
