// Test helper: runs one test of the running test program again as a child process, to play a
// second part of a test (a client of a server the parent holds, say). The child gets the
// parent's environment without the variables of one prefix, plus the ones given; its input is
// empty and its output goes to a file the parent reads.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// A child's output file as text; empty when it cannot be read.
inline std::string ReadWholeTextFile(const std::string& path)
{
    std::string text;
    if (FILE* file = fopen(path.c_str(), "r"))
    {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, read);
        fclose(file);
    }
    return text;
}

struct TestChildProcess
{
    pid_t pid = -1;
    std::string output;
    int status = -1;

    // testName is a full gtest name ("Suite.Test"); pid stays -1 when the child cannot start.
    static TestChildProcess Spawn(const std::string& testName, const char* droppedPrefix, const std::vector<std::string>& variables, const std::string& outputPath)
    {
        TestChildProcess child;
        child.output = outputPath;
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (strncmp(*variable, droppedPrefix, strlen(droppedPrefix)) != 0)
                environment.push_back(*variable);
        environment.insert(environment.end(), variables.begin(), variables.end());
        std::vector<char*> environmentPointers;
        for (std::string& variable : environment)
            environmentPointers.push_back(&variable[0]);
        environmentPointers.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=" + testName;
        char* arguments[] = { &program[0], &filter[0], nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, arguments, environmentPointers.data()) != 0)
            child.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }

    // Whether the child ended by itself (or never started); its exit status is kept.
    bool Ended()
    {
        if (pid <= 0)
            return true;
        int waited = 0;
        if (waitpid(pid, &waited, WNOHANG) != pid)
            return false;
        status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
        pid = -1;
        return true;
    }

    void Stop()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

    std::string Output() const { return ReadWholeTextFile(output); }
};
