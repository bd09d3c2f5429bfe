// Tests of the PlayerPrefs and Gizmos internal calls: getters that find only their own kind, "@"
// and "_" naming one key, DeleteAll taking the player's own keys too, values saved surviving a
// new process, awkward keys and values read back exactly; and gizmos that keep nothing.
#include "bindings/BindingTestEnvironment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "bindings/Graphics/SettingsScriptsTestUtility.h"

extern char** environ;

namespace PlayerPrefsBindingsTests
{
using SettingsScripts::CallText;

namespace
{
// Set in the process the saving test starts: the configuration folder to read the values from.
const char kReadBackVariable[] = "KORVA_PREFERENCES_READ_BACK";

class PlayerPrefsBindings : public TemporaryEnvironmentTest
{
protected:
    PlayerPrefsBindings() : TemporaryEnvironmentTest("korva-prefs-bindings", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}

    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        ASSERT_NE(nullptr, SettingsScripts::Image());
        PlayerPrefs::StaticDestroy();
    }
    void TearDown() override
    {
        PlayerPrefs::StaticDestroy();
        TemporaryEnvironmentTest::TearDown();
    }
};

std::string Read(const std::string& key)
{
    return CallText("PreferenceCases", "Read", { MonoStringNew(key) });
}

// This test program again, running only the test named, with the environment as it is now plus
// the read-back variable naming the folder; its exit status.
int RunAgain(const char* testName, const std::string& configFolder)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.push_back(*variable);
    environment.push_back(std::string(kReadBackVariable) + "=" + configFolder);
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(&variable[0]);
    environmentPointers.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + testName;
    char program[] = "/proc/self/exe";
    char* arguments[] = { program, &filter[0], nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
}

TEST_F(PlayerPrefsBindings, AGetterFindsOnlyAValueOfItsOwnKind)
{
    EXPECT_EQ("intAsFloat=-1.5;floatAsInt=-3;textAsInt=-4;intAsText=none;hasWhole=true;hasFraction=true;int=7;float=2.5;string=dawn;missing=",
        CallText("PreferenceCases", "KindsDoNotMix"));
}

TEST_F(PlayerPrefsBindings, AtSignAndUnderscoreNameOneKey)
{
    EXPECT_EQ("underscore=11;at=replaced;atAsInt=-1;hasAfterDelete=false", CallText("PreferenceCases", "AtSignIsUnderscore"));
    EXPECT_FALSE(PlayerPrefs::HasKey("a_b"));
}

TEST_F(PlayerPrefsBindings, DeleteAllTakesThePlayersOwnKeysToo)
{
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 1024);
    PlayerPrefs::SetInt("KorvaGraphicsQuality", 2);
    EXPECT_EQ("score=false;width=false", CallText("PreferenceCases", "DeleteAll"));
    EXPECT_FALSE(PlayerPrefs::HasKey("KorvaGraphicsQuality"));
}

// Line breaks, spaces and backslashes in keys and values, beside plain entries that must not
// change.
TEST_F(PlayerPrefsBindings, AwkwardKeysAndValuesReadBackExactlyAndLeaveTheOthersAlone)
{
    const struct { const char* key; const char* value; } rows[] = {
        { "plain", "before" },
        { "two\nlines", "value\nwith a break" },
        { "with space", "spaced out value " },
        { "back\\slash", "C:\\Games\\Save\\" },
        { "all \\n\n of them", "\\\n \\ \n" },
        { "after", "last" },
    };
    for (const auto& row : rows)
        CallText("PreferenceCases", "Store", { MonoStringNew(row.key), MonoStringNew(row.value) });
    CallText("PreferenceCases", "StoreTypedAndSave");
    PlayerPrefs::StaticDestroy();
    for (const auto& row : rows)
        EXPECT_EQ(row.value, Read(row.key)) << row.key;
    EXPECT_EQ("lives=42;volume=0.75;name=Ada Lovelace", CallText("PreferenceCases", "ReadTyped"));
    EXPECT_EQ("<missing>", Read("two"));
}

// Saved here, read in a new process from the same configuration folder.
TEST_F(PlayerPrefsBindings, SavedValuesSurviveANewProcess)
{
    if (const char* savedIn = getenv(kReadBackVariable))
    {
        setenv("XDG_CONFIG_HOME", savedIn, 1);
        PlayerPrefs::StaticDestroy();
        EXPECT_EQ("lives=42;volume=0.75;name=Ada Lovelace", CallText("PreferenceCases", "ReadTyped"));
        return;
    }
    CallText("PreferenceCases", "StoreTypedAndSave");
    EXPECT_EQ(0, RunAgain("PlayerPrefsBindings.SavedValuesSurviveANewProcess", getenv("XDG_CONFIG_HOME")));
}

TEST(GizmoBindings, NothingIsKeptTheColourReadsWhiteAndTheMatrixTheIdentity)
{
    ASSERT_NE(nullptr, SettingsScripts::Image());
    EXPECT_EQ("color=(1,1,1,1);identity=true", CallText("PreferenceCases", "Gizmos"));
}
}
