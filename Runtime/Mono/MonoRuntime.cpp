// Start-up of the script runtime (root domain, debugger options, signal handlers, internal
// calls) and its shutdown, with the platform-code test and the native library fallback.
#include "Runtime/Mono/MonoRuntime.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/RenderPlugins.h"
#include "Runtime/Misc/SystemPaths.h"
#include "Runtime/Mono/MonoICallRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"
#include "Runtime/Profiler/MonoProfilerHooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <sys/stat.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <unistd.h>

MonoPathList* MonoPathContainer::g_MonoPaths = nullptr;
char* gNativeLibsDir = nullptr;

namespace
{
void* s_MonoDomainContainer = nullptr;

const char kRootDomainName[] = "Korva Root Domain";
const char kRequestedRuntimeVersion[] = "v2.0.50727";
const char kFallbackRuntimeVersion[] = "v4.0.30319";
const char kDebuggerAgentOptions[] = "--debugger-agent=transport=dt_socket,embedding=1,defer=y";
const int kCrashSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL };

const MonoPathList kNoPaths;
const char* kEmptyArguments[1] = { "" };

void WaitForDebuggerIfAsked()
{
    if (getenv("KORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr)
        return;
    printf_console("You can attach a debugger now if you want\n");
    if (isatty(STDIN_FILENO))
    {
        printf_console("Press Enter to go on.\n");
        int character;
        do
            character = getchar();
        while (character != '\n' && character != EOF);
    }
}

// The runtime hands the main thread back from its start-up in the blocking (collector-safe)
// state. What follows it are no entry points that leave that state themselves: registering the
// main thread's root takes the collector's lock, and when the runtime's own threads hold it just
// then, waiting for it from the blocking state aborts the process. They run as script code does.
void SetUpMainThread(void*)
{
    mono_thread_set_main(mono_thread_current());
    mono_korva_set_embeddinghostname("Korva");
    mono_runtime_unhandled_exception_policy_set(0);
    RegisterAllInternalCalls();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
}

const MonoPathList& MonoPathContainer::GetMonoPaths()
{
    return g_MonoPaths != nullptr ? *g_MonoPaths : kNoPaths;
}

void MonoPathContainer::SetMonoPaths(const MonoPathList& paths)
{
    if (g_MonoPaths == nullptr)
        g_MonoPaths = KORVA_NEW(MonoPathList, kMemMono)();
    *g_MonoPaths = paths;
}

void MonoPathContainer::AppendMonoPath(const std::string& path)
{
    if (g_MonoPaths == nullptr)
        g_MonoPaths = KORVA_NEW(MonoPathList, kMemMono)();
    g_MonoPaths->push_back(path);
}

void SetMonoNativeLibsDir(const char* folder)
{
    char* copy = nullptr;
    if (folder != nullptr)
    {
        const size_t length = strlen(folder);
        copy = static_cast<char*>(KORVA_MALLOC(kMemMono, length + 1));
        memcpy(copy, folder, length + 1);
    }
    if (gNativeLibsDir != nullptr)
        KORVA_FREE(kMemMono, gNativeLibsDir);
    gNativeLibsDir = copy;
}

const char* MonoRuntimeVersionFor(const char* requestedVersion)
{
    // The installed runtime carries only the 4.5 class libraries, served as "v4.0.30319".
    if (requestedVersion != nullptr && strcmp(requestedVersion, kFallbackRuntimeVersion) == 0)
        return requestedVersion;
    return kFallbackRuntimeVersion;
}

std::string MonoDebuggerAgentOptions(uint32_t localGuid)
{
    return Format("%s,address=0.0.0.0:%u", kDebuggerAgentOptions, 56000u + localGuid % 1000u);
}

void* GetMonoDomainAllocationRoot()
{
    return s_MonoDomainContainer;
}

MonoDomainAllocationRootScope::MonoDomainAllocationRootScope()
    : m_Pushed(s_MonoDomainContainer != nullptr && push_allocation_root(s_MonoDomainContainer, false))
{
}

MonoDomainAllocationRootScope::~MonoDomainAllocationRootScope()
{
    if (m_Pushed)
        pop_allocation_root();
}

std::string InstalledRuntimeOptions(const std::string& options)
{
    static const char kAgentPrefix[] = "--debugger-agent=";
    const size_t prefixLength = sizeof(kAgentPrefix) - 1;
    if (options.compare(0, prefixLength, kAgentPrefix) != 0)
        return options;
    std::string translated = kAgentPrefix;
    size_t start = prefixLength;
    while (start <= options.size())
    {
        size_t end = options.find(',', start);
        if (end == std::string::npos)
            end = options.size();
        const std::string option = options.substr(start, end - start);
        std::string replacement = option;
        if (option.compare(0, 10, "embedding=") == 0)
            replacement.clear();
        else if (option == "defer=y")
            replacement = "server=y,suspend=n";
        else if (option == "defer=n")
            replacement.clear();
        if (!replacement.empty())
        {
            if (translated.size() > prefixLength)
                translated += ',';
            translated += replacement;
        }
        start = end + 1;
    }
    return translated;
}

std::string MonoDebuggerOptionsForDataFolder(const std::string& dataFolder, bool enableDebugger)
{
    // Only a development folder starts the connection this early; other games learn from their
    // build settings whether they start it, later, and never open a debugger port.
    if (!PlayerConnection::HasConfigFile(dataFolder))
        return std::string();
    PlayerConnection::Initialize(dataFolder, enableDebugger);
    const PlayerConnection* connection = PlayerConnection::GetPtr();
    if (connection == nullptr || connection->GetAllowDebugging() == 0)
        return std::string();
    return MonoDebuggerAgentOptions(connection->GetLocalGuid());
}

bool InitializeMonoFromMain(const MonoPathList& paths, const std::string& configPath, int argc, const char** argv, bool enableDebugger)
{
    s_MonoDomainContainer = KORVA_MALLOC(kMemMono, 4);
    assign_allocation_root(s_MonoDomainContainer, kMemMono, "", "MonoDomain");
    // Everything the runtime's start-up allocates through the engine is the domain's.
    const MonoDomainAllocationRootScope domainRoot;

    if (MonoPathContainer::g_MonoPaths == nullptr)
        MonoPathContainer::g_MonoPaths = KORVA_NEW(MonoPathList, kMemMono)();
    MonoPathContainer::g_MonoPaths->clear();

    WaitForDebuggerIfAsked();

    for (size_t i = 0; i < paths.size(); ++i)
        printf_console("Mono path[%d] = '%s'\n", (int)i, paths[i].c_str());
    printf_console("Mono config path = '%s'\n", configPath.c_str());

    // The class libraries ("mono/4.5", "mono/gac") lie under the first folder that holds them:
    // the game's "Managed" when it ships them, else the runtime the player carries.
    const char* classLibraryRoot = paths.empty() ? nullptr : paths[0].c_str();
    for (size_t i = 0; i < paths.size(); ++i)
    {
        struct stat status;
        if (stat((paths[i] + "/mono").c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        {
            classLibraryRoot = paths[i].c_str();
            break;
        }
    }
    mono_set_dirs(classLibraryRoot, configPath.c_str());

    std::string joinedPaths;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (i != 0)
            joinedPaths += ':';
        joinedPaths += paths[i];
    }
    mono_set_assemblies_path(joinedPaths.c_str());

    MonoPathContainer::SetMonoPaths(paths);
    mono_config_parse(nullptr);
    SetupSignalHandlers();
    mono_set_defaults(0, mono_parse_default_optimizations(nullptr));

    std::string monoOptions;
    if (const char* environmentOptions = getenv("MONO_ARGUMENTS"))
        monoOptions = environmentOptions;
    if (monoOptions.empty())
        monoOptions = MonoDebuggerOptionsForDataFolder(SelectDataFolder(), enableDebugger);
    if (!monoOptions.empty())
    {
        printf_console("Using monoOptions %s\n", monoOptions.c_str());
        // One argument, whatever spaces it holds.
        std::string runtimeOptions = InstalledRuntimeOptions(monoOptions);
        char* options[1] = { &runtimeOptions[0] };
        mono_jit_parse_options(1, options);
    }

    // Debug symbols give stack traces their file names and line numbers.
    mono_debug_init(MONO_DEBUG_FORMAT_MONO);

    if (argv == nullptr)
        mono_set_commandline_arguments(1, kEmptyArguments, nullptr);
    else
        mono_set_commandline_arguments(argc, argv, nullptr);

    // Scripts import native plug-ins by name; the player finds them and may take them into rendering.
    mono_set_find_plugin_callback(FindAndLoadKorvaPlugin);
    // Allocation reports can be turned on only before the runtime starts.
    mono_profiler_startup();

    bool result = false;
    MonoDomain* domain = mono_jit_init_version(kRootDomainName, MonoRuntimeVersionFor(kRequestedRuntimeVersion));
    if (domain != nullptr)
    {
        RunInScriptRunningState(&SetUpMainThread, nullptr);
        result = true;
    }
    return result;
}

void CleanupMono()
{
    RegisterLogPreprocessor(nullptr);
    mono_runtime_set_shutting_down();
    mono_threads_set_shutting_down();
    mono_thread_pool_cleanup();
    mono_thread_suspend_all_other_threads();
    mono_jit_cleanup(mono_get_root_domain());

    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGABRT, &action, nullptr);

    KORVA_DELETE(MonoPathContainer::g_MonoPaths, kMemMono);
    KORVA_FREE(kMemMono, s_MonoDomainContainer);
    s_MonoDomainContainer = nullptr;
}

const char kUnhandledSignalMessage[] = "Receiving unhandled NULL exception\n";

void HandleSignal(int, siginfo_t*, void*)
{
    // Only async-signal-safe calls here: the fault may have hit inside the allocator or stdio.
    ssize_t written = write(STDOUT_FILENO, kUnhandledSignalMessage, sizeof(kUnhandledSignalMessage) - 1);
    (void)written;
    // The runtime chains its own abort handler; the process is to end here.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
    abort();
}

void SetupSignalHandlers()
{
    for (int signalNumber : kCrashSignals)
    {
        struct sigaction action = {};
        action.sa_sigaction = HandleSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        if (sigaction(signalNumber, &action, nullptr) != 0)
            printf_console("Error setting signal handler for signal %d\n", signalNumber);
    }
    // The runtime's handlers go on top of these and pass on the signals they do not handle.
    mono_set_signal_chaining(1);
}

bool SameFileSystemEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsPlatformPath(const std::string& path)
{
    struct stat pathStatus;
    if (stat(path.c_str(), &pathStatus) != 0)
        return false;
    for (const std::string& monoPath : MonoPathContainer::GetMonoPaths())
    {
        struct stat monoPathStatus;
        if (stat(monoPath.c_str(), &monoPathStatus) == 0 && SameFileSystemEntry(pathStatus, monoPathStatus))
            return true;
    }
    return false;
}

extern "C" int isPlatformCodeCallback(const char* imageName)
{
    std::string name = imageName != nullptr ? imageName : "";
    for (char& character : name)
    {
        if (character == '\\')
            character = '/';
    }
    if (IsPlatformPath(FolderOf(name)))
    {
        printf_console("Platform assembly: %s (this message is harmless)\n", imageName);
        return 1;
    }
    printf_console("Non platform assembly: %s (this message is harmless)\n", imageName != nullptr ? imageName : "");
    return 0;
}

extern "C"
{
void* mono_fallback_dlopen(const char* name, int, char** error, void*)
{
    if (name == nullptr || name[0] == '/' || gNativeLibsDir == nullptr)
        return nullptr;
    std::string fullPath = gNativeLibsDir;
    if (!fullPath.empty() && fullPath.back() != '/')
        fullPath += '/';
    fullPath += name;
    void* handle = dlopen(fullPath.c_str(), RTLD_NOW);
    if (handle == nullptr && error != nullptr)
        printf_console("Fallback handler could not load library %s\n", fullPath.c_str());
    return handle;
}

void* mono_fallback_lookup_symbol(void* handle, const char* name, char** error, void*)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr && error != nullptr)
        printf_console("Fallback handler could not load symbol %s\n", name);
    return symbol;
}

void* mono_fallback_close(void* handle, void*)
{
    dlclose(handle);
    return nullptr;
}
}

void PrintStackTraceOSX(void* machineContext)
{
    void* addresses[256];
    const int count = mono_backtrace_from_context(machineContext, addresses, 256);
    printf_console("Obtained %zu stack frames.\n", (size_t)count);
    for (int i = 0; i < count; ++i)
    {
        std::string name;
        if (char* scriptName = mono_pmip(addresses[i]))
        {
            name = scriptName;
            g_free(scriptName);
        }
        else
        {
            Dl_info information;
            if (dladdr(addresses[i], &information) != 0 && information.dli_sname != nullptr)
            {
                int status = 0;
                char* demangled = abi::__cxa_demangle(information.dli_sname, nullptr, nullptr, &status);
                name = (status == 0 && demangled != nullptr) ? demangled : information.dli_sname;
                free(demangled);
            }
        }
        printf_console("#%-3d%016" PRIxPTR " in %s\n", i, (uintptr_t)addresses[i], name.c_str());
    }
    __builtin_trap();
}
