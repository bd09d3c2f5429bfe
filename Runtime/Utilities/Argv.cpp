// Command-line storage and option lookup.
#include "Runtime/Utilities/Argv.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstdlib>

namespace
{
// Answers option queries by scanning a borrowed argument vector afresh on each call. SetupArgv has
// to run first: until then the count is zero, lookups find nothing and both cached flags are
// false. The flags are taken at setup, and CheckBatchModeErrorString reads the batch one to choose
// between returning and ending the process. No lock guards this state.
struct KnownArguments
{
    bool isBatchmode = false;
    bool isAutomated = false;
};

int argc = 0;
const char** argv = nullptr;
KnownArguments knownArgs;
std::vector<std::string> relaunchArguments;

bool IsOption(const char* argument, const std::string& name)
{
    // Exactly one dash is skipped, so "--batchmode" is compared as "-batchmode" and does not
    // match.
    return argument[0] == '-' && StrICmp(argument + 1, name.c_str()) == 0;
}

int FindOption(const std::string& name)
{
    for (int i = 0; i < argc; ++i)
    {
        if (IsOption(argv[i], name))
            return i;
    }
    return -1;
}
}

void SetupArgv(int count, const char** arguments)
{
    argc = count;
    // Only the pointer is kept, so the array and its strings must outlive every later query.
    argv = arguments;
    // HasARGV reads argc and argv, so both must be stored before this line.
    knownArgs.isBatchmode = HasARGV("batchmode");
    knownArgs.isAutomated = HasARGV("automated");
}

bool HasARGV(const std::string& name)
{
    return FindOption(name) != -1;
}

std::vector<std::string> GetValuesForARGV(const std::string& name)
{
    std::vector<std::string> values;
    const int option = FindOption(name);
    if (option == -1)
        return values;
    // An option in last place starts the loop at argc and yields no values.
    for (int i = option + 1; i < argc && argv[i][0] != '-'; ++i)
        values.emplace_back(argv[i]);
    return values;
}

// An empty result means an absent option or one without a value; HasARGV tells them apart.
std::string GetFirstValueForARGV(const std::string& name)
{
    const std::vector<std::string> values = GetValuesForARGV(name);
    return values.empty() ? std::string() : values.front();
}

std::vector<std::string> GetAllArguments()
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

void PrintARGV()
{
    for (int i = 0; i < argc; ++i)
        printf_console("%s\n", argv[i]);
}

bool IsBatchmode()
{
    return knownArgs.isBatchmode;
}

void SetIsBatchmode(bool)
{
    knownArgs.isBatchmode = true;
}

bool IsHumanControllingUs()
{
    return !knownArgs.isBatchmode && !knownArgs.isAutomated;
}

void CheckBatchModeErrorString(const std::string& error)
{
    if (error.empty())
        return;
    ErrorString(error);
    if (!IsBatchmode())
        return;
    ResetStdout();
    printf_console("\nAborting batchmode due to failure:\n%s\n\n", error.c_str());
    exit(1);
}

void SetRelaunchApplicationArguments(const std::vector<std::string>& arguments)
{
    relaunchArguments = arguments;
}

std::vector<std::string> GetRelaunchApplicationArguments()
{
    return relaunchArguments;
}
