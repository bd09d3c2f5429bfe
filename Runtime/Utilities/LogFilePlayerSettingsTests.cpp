// The player settings choose the console: the player log under the home folder once they
// exist, or standard output when they say so; the log asks them at its first line. Each test
// needs a process whose console is still undecided: the plain build's, one per test.
#include "Runtime/Misc/PlayerSettings.h"

#include <gtest/gtest.h>

#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogAssertTestUtility.h"

using namespace logtest;

// Checks where console output lands by running each scenario in a child process and examining what
// it leaves behind. The child sets its own environment, creates the settings, prints, and returns
// 0 or 1 for what has to be judged from inside, such as the console path. The parent then checks
// that status, the captured standard output and the files and folders in the temporary folder.
TEST(LogFile, PlayerLogUnderHomeOnceThePlayerSettingsExist)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        setenv("HOME", home.c_str(), 1);
        // Clears a value inherited from the shell that started the tests, which could name another
        // log file.
        unsetenv("KORVA_LOG_FILE");
        printf_console("before settings\n");
        PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
        printf_console("after settings\n");
        ErrorString("an error");
        return GetConsoleLogPath() == home + "/Library/Logs/Korva/Player.log" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(folder / "stdout.txt"), "before settings\n");
    const std::string log = ReadWholeFile(home + "/Library/Logs/Korva/Player.log");
    // "after settings\n" is 15 characters and "an error\n" is 9, so 24 covers exactly both lines.
    // What ErrorString adds after them is left to the next check.
    EXPECT_EQ(log.substr(0, 24), "after settings\nan error\n");
    EXPECT_NE(log.find("(Filename: "), std::string::npos);
}

TEST(LogFile, EnvironmentNamesTheLogFileAndTheFolderIsStillMade)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    const std::string custom = folder / "custom.log";
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        setenv("HOME", home.c_str(), 1);
        setenv("KORVA_LOG_FILE", custom.c_str(), 1);
        PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
        printf_console("to the custom file\n");
        return GetConsoleLogPath() == custom ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(custom), "to the custom file\n");
    EXPECT_TRUE(IsDirectoryCreated(home + "/Library/Logs/Korva"));
    // The folder is made from HOME even though the log goes elsewhere, but no empty Player.log may
    // appear in it.
    EXPECT_FALSE(IsFileCreated(home + "/Library/Logs/Korva/Player.log"));
}

TEST(LogFile, WithoutThePlayerLogEverythingGoesToStandardOutput)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        setenv("HOME", home.c_str(), 1);
        unsetenv("KORVA_LOG_FILE");
        PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
        // Has to come before the first printed line, because that line settles the choice of
        // console.
        settings.SetUsePlayerLog(false);
        printf_console("line\n");
        return GetConsoleLogPath().empty() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(folder / "stdout.txt"), "line\n");
    EXPECT_FALSE(IsDirectoryCreated(home + "/Library"));
}

TEST(LogFile, WithoutHomeLinesAreDroppedWithoutLeakingDescriptors)
{
    TemporaryFolder folder;
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        unsetenv("HOME");
        PlayerSettings settings(kMemBaseObject, kCreateOnMainThread);
        printf_console("lost\n");
        // Counted after a first lost line, so whatever that attempt opened is already included.
        // One descriptor leaked per line would raise the count by 20, far over the allowed 1.
        const int before = CountOpenDescriptors();
        for (int i = 0; i < 20; ++i)
            printf_console("lost %d\n", i);
        const int after = CountOpenDescriptors();
        return OpenConsole() == nullptr && after <= before + 1 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(folder / "stdout.txt"), "");
}
