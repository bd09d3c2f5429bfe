// The default-handler stand-in. The child is reaped by a detached thread so that no zombie is
// left behind and the caller never waits for the handler.
#include "PlatformDependent/Linux/SystemOpener.h"

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
SystemOpenerSpawnFunction gSpawn = nullptr;

bool SpawnDetached(const char* program, char* const* argv)
{
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) == -1 && errno == EINTR) {}
    }).detach();
    return true;
}
}

void SetSystemOpenerSpawnFunction(SystemOpenerSpawnFunction spawn)
{
    gSpawn = spawn;
}

bool OpenWithSystemHandler(const std::string& argument)
{
    if (argument.empty())
        return false;
    char program[] = "xdg-open";
    char* const argv[] = { program, const_cast<char*>(argument.c_str()), nullptr };
    return (gSpawn != nullptr ? gSpawn : &SpawnDetached)(program, argv);
}
