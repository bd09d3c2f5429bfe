// Tests of the command-line options and the batch-mode error report.
#include "Runtime/Utilities/Argv.h"

#include "Runtime/File/File.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Feeds made-up command lines to the option lookup and checks values, flags and the fatal error
// path. SetArguments installs each line, replacing the last one and recomputing the flags. These
// two globals own the strings and the pointer array, because SetupArgv keeps only the pointer it
// is given. The fatal path runs in a forked child, since it ends the process.
std::vector<std::string> gStoredArguments;
std::vector<const char*> gArgumentPointers;

void SetArguments(std::initializer_list<const char*> arguments)
{
    gStoredArguments.assign(arguments.begin(), arguments.end());
    gArgumentPointers.clear();
    // Pointers are taken only once the strings are all in place, as refilling the vector can move
    // or overwrite them.
    for (const std::string& argument : gStoredArguments)
        gArgumentPointers.push_back(argument.c_str());
    SetupArgv(static_cast<int>(gArgumentPointers.size()), gArgumentPointers.data());
}
}

TEST(Argv, OptionsMatchWithoutRegardToCase)
{
    struct Case { const char* argument; bool batchmode; } cases[] = {
        { "-BatchMode", true }, { "-batchmode", true }, { "--batchmode", false }, { "batchmode", false }, { "-batchmodex", false },
    };
    for (const auto& c : cases)
    {
        SetArguments({ "/app/player", c.argument });
        EXPECT_EQ(IsBatchmode(), c.batchmode) << c.argument;
        EXPECT_EQ(IsHumanControllingUs(), !c.batchmode) << c.argument;
    }
    SetArguments({ "/app/player", "-AUTOMATED" });
    EXPECT_FALSE(IsBatchmode());
    EXPECT_FALSE(IsHumanControllingUs());
    SetArguments({ "/app/player" });
    // Passing false still turns batch mode on; only another SetupArgv can clear the flag.
    SetIsBatchmode(false);
    EXPECT_TRUE(IsBatchmode());
}

TEST(Argv, ValuesRunUpToTheNextDashArgument)
{
    SetArguments({ "/app/player", "-logfile", "a.txt", "b.txt", "-x", "c.txt" });
    EXPECT_EQ(GetValuesForARGV("logfile"), (std::vector<std::string>{ "a.txt", "b.txt" }));
    EXPECT_EQ(GetFirstValueForARGV("LOGFILE"), "a.txt");
    EXPECT_EQ(GetValuesForARGV("x"), (std::vector<std::string>{ "c.txt" }));
    EXPECT_TRUE(GetValuesForARGV("absent").empty());
    EXPECT_EQ(GetAllArguments(), (std::vector<std::string>{ "-logfile", "a.txt", "b.txt", "-x", "c.txt" }));

    // "-3" starts with a dash, so it ends the value list before anything is collected. "-logfile"
    // is last and has no value, yet still counts as present.
    SetArguments({ "/app/player", "-fmoddebuglevel", "-3", "-logfile" });
    EXPECT_TRUE(GetValuesForARGV("fmoddebuglevel").empty());
    EXPECT_EQ(GetFirstValueForARGV("logfile"), "");
    EXPECT_TRUE(HasARGV("logfile"));
}

TEST(Argv, RelaunchArgumentsAreCopied)
{
    std::vector<std::string> arguments = { "-popupwindow" };
    SetRelaunchApplicationArguments(arguments);
    // Changing the caller's vector afterwards must not reach the stored list.
    arguments.push_back("-other");
    EXPECT_EQ(GetRelaunchApplicationArguments(), (std::vector<std::string>{ "-popupwindow" }));
}

TEST(Argv, BatchModeErrorEndsTheProcess)
{
    char pattern[] = "/tmp/korva-argv-test-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string output = folder + "/stdout.txt";
    // Text still buffered at the fork would be duplicated into the child and could end up in the
    // captured file.
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        FILE* capture = fopen(output.c_str(), "w");
        // Replacing the descriptor sends what the child's existing stdout stream writes into the
        // file.
        dup2(fileno(capture), STDOUT_FILENO);
        SetArguments({ "/app/player", "-batchmode" });
        // An empty error must return; the "still running" line proves that it did.
        CheckBatchModeErrorString("");
        printf("still running\n");
        CheckBatchModeErrorString("boom");
        // Reached only if the check returned, and status 0 then fails the parent's expectation of
        // 1.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string text;
    ASSERT_TRUE(ReadStringFromFile(&text, output));
    // The 21 characters are 14 for "still running" with its newline, 5 for "boom" with its
    // newline, and 2 for the space and newline.
    EXPECT_EQ(text.substr(0, 21), "still running\nboom\n \n");
    const std::string tail = "\nAborting batchmode due to failure:\nboom\n\n";
    ASSERT_GE(text.size(), tail.size());
    // Comparing from the end leaves open what is logged between the two checked pieces.
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    DeleteFileOrDirectory(folder);
}
