// Start-up and shutdown of the embedded script runtime with its one root domain, the script
// search paths, the crash signal handlers and the host callbacks the runtime calls back into.
#pragma once

#include <cstdint>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <vector>

typedef std::vector<std::string> MonoPathList;

struct MonoPathContainer
{
    // Created by InitializeMonoFromMain, freed by CleanupMono; null outside that span.
    static MonoPathList* g_MonoPaths;

    static const MonoPathList& GetMonoPaths();
    static void SetMonoPaths(const MonoPathList& paths);
    static void AppendMonoPath(const std::string& path);
};

// Folder of the runtime's native libraries for the fallback loader; a copy, never freed.
extern char* gNativeLibsDir;
void SetMonoNativeLibsDir(const char* folder);

bool InitializeMonoFromMain(const MonoPathList& paths, const std::string& configPath, int argc, const char** argv, bool enableDebugger);
void CleanupMono();

// The "MonoDomain" allocation root: native memory allocated while it is current is charged to
// the script domain. Null outside InitializeMonoFromMain .. CleanupMono.
void* GetMonoDomainAllocationRoot();

// Makes the "MonoDomain" root current for the scope (script objects being created or
// transferred), when there is one.
class MonoDomainAllocationRootScope
{
public:
    MonoDomainAllocationRootScope();
    ~MonoDomainAllocationRootScope();
    MonoDomainAllocationRootScope(const MonoDomainAllocationRootScope&) = delete;
    MonoDomainAllocationRootScope& operator=(const MonoDomainAllocationRootScope&) = delete;

private:
    bool m_Pushed;
};

// The runtime version this runtime build serves for the one the engine asks for.
const char* MonoRuntimeVersionFor(const char* requestedVersion);
// The debugger agent's options for a player connection's local guid: the port is 56000 + guid % 1000.
std::string MonoDebuggerAgentOptions(uint32_t localGuid);
// The options text as the installed runtime takes it. Its debugger agent knows neither
// "embedding" (it needs no flag for that) nor "defer=y" (listen for a debugger without waiting
// for one, which it spells "server=y,suspend=n"), and it ends the process at an option it does
// not know; every other text stands as it is.
std::string InstalledRuntimeOptions(const std::string& options);
// The start-up's runtime options when none are given: for a data folder that holds the player
// connection's configuration, the connection starts and, when it allows debugging, the debugger
// agent's options; for any other folder none, and nothing is started.
std::string MonoDebuggerOptionsForDataFolder(const std::string& dataFolder, bool enableDebugger);

void SetupSignalHandlers();
void HandleSignal(int signalNumber, siginfo_t* information, void* machineContext);
extern const char kUnhandledSignalMessage[];

extern "C" int isPlatformCodeCallback(const char* imageName);
bool IsPlatformPath(const std::string& path);
bool SameFileSystemEntry(const struct stat& a, const struct stat& b);

extern "C"
{
void* mono_fallback_dlopen(const char* name, int flags, char** error, void* userData);
void* mono_fallback_lookup_symbol(void* handle, const char* name, char** error, void* userData);
void* mono_fallback_close(void* handle, void* userData);
}

void PrintStackTraceOSX(void* machineContext);
