// Runs a player command line whose log goes to a file, and answers its exit status (-1 when it
// did not exit) with the log's text: the player tests' one way of starting the executable; or
// starts it in a process of its own, for tests that watch it while it plays.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// The text of a player's log file, empty when there is none.
inline std::string ReadPlayerLog(const std::string& logFile)
{
    std::ifstream stream(logFile);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// Put before a windowed player's command: an X server of the command's own. On a shared one the
// windows of tests running beside it take the focus, and a game that does not run in the
// background pauses without it.
inline const char* OwnDisplayCommand()
{
    return "xvfb-run -a -s '-screen 0 640x480x24 -nolisten tcp -noreset'";
}

inline int RunPlayerCommand(const std::string& command, const std::string& logFile, std::string& log)
{
    const int status = system(command.c_str());
    log = ReadPlayerLog(logFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the player in batch mode in a process of its own, in the folder, with HOME set and its
// output (a sanitizer's report) written to the output file; answers the process ID (-1 when none
// started). With a time limit the process is /usr/bin/timeout, which kills the player past it
// (status 137). Everything the child needs is made before the fork: the test process has
// threads, and the child may only call what cannot wait on their locks.
inline pid_t StartBatchmodePlayer(const std::string& player, const std::string& folder, const std::string& home, const std::string& logFile,
    const std::string& output = "/dev/null", int limitSeconds = 0)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (strncmp(*variable, "HOME=", 5) != 0)
            environment.push_back(*variable);
    environment.push_back("HOME=" + home);
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(&variable[0]);
    environmentPointers.push_back(nullptr);
    const std::string limit = std::to_string(limitSeconds);
    std::vector<const char*> arguments;
    if (limitSeconds > 0)
        arguments = { "/usr/bin/timeout", "-s", "KILL", limit.c_str() };
    for (const char* argument : { player.c_str(), "-batchmode", "-logfile", logFile.c_str() })
        arguments.push_back(argument);
    arguments.push_back(nullptr);

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int nothing = open("/dev/null", O_RDONLY);
    const int written = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(nothing, STDIN_FILENO);
    dup2(written, STDOUT_FILENO);
    dup2(written, STDERR_FILENO);
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    execve(arguments[0], const_cast<char* const*>(arguments.data()), environmentPointers.data());
    _exit(127);
}
