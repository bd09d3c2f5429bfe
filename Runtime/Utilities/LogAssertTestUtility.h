// Helpers of the log tests: the console file is chosen once per process, so the tests that
// choose it run in a child process, with the home folder in a temporary folder.
#pragma once

#include "Runtime/File/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace logtest
{
// A temporary folder that the test's home and configuration point into.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/korva-log-test-XXXXXX";
        m_Path = mkdtemp(pattern);
    }
    ~TemporaryFolder() { DeleteFileOrDirectory(m_Path); }
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return AppendPathName(m_Path, name); }

private:
    std::string m_Path;
};

inline std::string ReadWholeFile(const std::string& path)
{
    std::string text;
    ReadStringFromFile(&text, path);
    return text;
}

// The console file is chosen once per process, so each choice is made in a child process;
// the parent reads what the child wrote. The child's own standard output goes to `stdoutPath`.
template<typename Body>
int RunInChildProcess(const std::string& stdoutPath, Body body)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        FILE* capture = fopen(stdoutPath.c_str(), "w");
        if (capture == nullptr)
            _exit(3);
        dup2(fileno(capture), STDOUT_FILENO);
        fclose(capture);
        const int status = body();
        fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int CountOpenDescriptors()
{
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (const dirent* entry = readdir(folder))
        count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(folder);
    return count;
}
}
