// Tests of the script runtime's start-up in this process and in child processes: console lines,
// options, the platform-code test, the native library fallback, the runtime additions and crashes.
#include "Runtime/Mono/MonoRuntime.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoTestEnvironment.h"
#include "Runtime/Network/PlayerCommunicator/PlayerConnection.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <filesystem>
#include <cstring>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

KORVA_REGISTER_MONO_TEST_ENVIRONMENT();

namespace
{
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, (size_t)count);
    return text;
}

struct TemporaryFolder
{
    std::filesystem::path path;
    TemporaryFolder()
    {
        char pattern[] = "/tmp/korva-mono-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path); }
};
}

TEST(MonoRuntime, StartUpPrintsPathsAndCreatesTheRootDomain)
{
    const std::string& log = MonoTestEnvironment::StartUpLog();
    const std::string pathLine = std::string("Mono path[0] = '") + MonoTestEnvironment::ManagedFolder() + "'\n";
    const std::string configLine = std::string("Mono config path = '") + MonoTestEnvironment::ConfigFolder() + "'\n";
    ASSERT_NE(std::string::npos, log.find(pathLine)) << log;
    ASSERT_NE(std::string::npos, log.find(configLine)) << log;
    EXPECT_LT(log.find(pathLine), log.find(configLine));

    ASSERT_NE(nullptr, mono_get_root_domain());
    EXPECT_EQ(mono_get_root_domain(), mono_domain_get());
    EXPECT_STREQ("Korva Root Domain", mono_domain_get_friendly_name(mono_get_root_domain()));
    ASSERT_EQ(1u, MonoPathContainer::GetMonoPaths().size());
    EXPECT_EQ(MonoTestEnvironment::ManagedFolder(), MonoPathContainer::GetMonoPaths()[0]);
}

// Runs in every test process: its start-up parsed options only when MONO_ARGUMENTS held some.
TEST(MonoRuntime, StartUpOptionsFollowMonoArguments)
{
    const std::string& log = MonoTestEnvironment::StartUpLog();
    const char* options = getenv("MONO_ARGUMENTS");
    if (options != nullptr && options[0] != '\0')
        EXPECT_NE(std::string::npos, log.find(std::string("Using monoOptions ") + options + "\n")) << log;
    else
        EXPECT_EQ(std::string::npos, log.find("Using monoOptions")) << log;
}

TEST(MonoRuntime, StartUpInAProcessWithMonoArguments)
{
    const struct { const char* name; const char* value; } cases[] = {
        { "options given", "MONO_ARGUMENTS=--optimize=-inline" },
        { "empty value counts as not set", "MONO_ARGUMENTS=" },
    };
    for (const auto& row : cases)
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            if (strncmp(*variable, "MONO_ARGUMENTS=", 15) != 0)
                environment.push_back(*variable);
        }
        environment.push_back(row.value);
        std::vector<char*> environmentPointers;
        for (std::string& variable : environment)
            environmentPointers.push_back(&variable[0]);
        environmentPointers.push_back(nullptr);
        char filter[] = "--gtest_filter=MonoRuntime.StartUpOptionsFollowMonoArguments";
        char program[] = "/proc/self/exe";
        char* arguments[] = { program, filter, nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(0, posix_spawn(&child, program, &actions, nullptr, arguments, environmentPointers.data())) << row.name;
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0)) << row.name;
        ASSERT_TRUE(WIFEXITED(status)) << row.name;
        EXPECT_EQ(0, WEXITSTATUS(status)) << row.name;
    }
}

TEST(MonoRuntime, StartUpAppliesTheRuntimeBuildSettings)
{
    EXPECT_STREQ("Korva", mono_korva_get_embeddinghostname());
    EXPECT_EQ(0, mono_runtime_unhandled_exception_policy_get());
    // The assemblies reload switched socket security off.
    EXPECT_EQ(0, mono_korva_socket_security_enabled_get());
}

TEST(MonoRuntime, RuntimeVersionFallsBackToTheInstalledProfile)
{
    EXPECT_STREQ("v4.0.30319", MonoRuntimeVersionFor("v2.0.50727"));
    EXPECT_STREQ("v4.0.30319", MonoRuntimeVersionFor("v4.0.30319"));
    EXPECT_STREQ("v4.0.30319", MonoRuntimeVersionFor(nullptr));
}

TEST(MonoRuntime, DebuggerAgentPortFollowsTheLocalGuid)
{
    const struct { uint32_t guid; const char* suffix; } cases[] = {
        { 4294967295u, ",address=0.0.0.0:56295" },
        { 1000u, ",address=0.0.0.0:56000" },
        { 999u, ",address=0.0.0.0:56999" },
    };
    for (const auto& row : cases)
    {
        const std::string options = MonoDebuggerAgentOptions(row.guid);
        EXPECT_EQ(std::string("--debugger-agent=transport=dt_socket,embedding=1,defer=y") + row.suffix, options) << row.guid;
    }
}

TEST(MonoRuntime, TheInstalledRuntimeGetsTheDebuggerAgentOptionsInItsOwnSpelling)
{
    const struct { const char* name; const char* options; const char* installed; } cases[] = {
        { "the player's agent options", "--debugger-agent=transport=dt_socket,embedding=1,defer=y,address=0.0.0.0:56295",
            "--debugger-agent=transport=dt_socket,server=y,suspend=n,address=0.0.0.0:56295" },
        { "an agent that is not deferred", "--debugger-agent=defer=n,transport=dt_socket,address=10.0.0.1:5000",
            "--debugger-agent=transport=dt_socket,address=10.0.0.1:5000" },
        { "the installed runtime's own spelling", "--debugger-agent=transport=dt_socket,address=127.0.0.1:1,server=y",
            "--debugger-agent=transport=dt_socket,address=127.0.0.1:1,server=y" },
        { "other options", "--optimize=all,defer=y", "--optimize=all,defer=y" },
    };
    for (const auto& row : cases)
        EXPECT_EQ(InstalledRuntimeOptions(row.options), row.installed) << row.name;
}

TEST(MonoRuntime, OnlyADevelopmentFolderStartsTheConnectionAndTheDebuggerOnlyWhenItAllowsDebugging)
{
    struct Case
    {
        const char* name;
        const char* configuration;
        bool connection;
        bool debugger;
    };
    const Case cases[] = {
        { "release folder", nullptr, false, false },
        { "development folder without debugging", "listen 4294967295 0 0 0", true, false },
        { "development folder with debugging", "listen 4294967295 1 0 0", true, true },
    };
    // Announcements, were any sent, reach this machine only.
    PlayerConnection::SetAnnouncementInterface("127.0.0.1", 0);
    for (const Case& row : cases)
    {
        TemporaryFolder folder;
        if (row.configuration != nullptr)
        {
            FILE* file = fopen((folder.path / "PlayerConnectionConfigFile").c_str(), "wb");
            ASSERT_NE(file, nullptr) << row.name;
            fputs(row.configuration, file);
            fclose(file);
        }
        // The debug flag asks for debugging; only a development folder's connection can grant it.
        const std::string options = MonoDebuggerOptionsForDataFolder(folder.path.string(), true);
        const PlayerConnection* connection = PlayerConnection::GetPtr();
        EXPECT_EQ(connection != nullptr, row.connection) << row.name;
        if (row.debugger && connection != nullptr)
            EXPECT_EQ(options, MonoDebuggerAgentOptions(connection->GetLocalGuid())) << row.name;
        else
            EXPECT_EQ(options, "") << row.name;
        PlayerConnection::Cleanup();
    }
    PlayerConnection::SetAnnouncementInterface(nullptr, 31);
}

TEST(MonoRuntime, PlatformCodeIsAnImageInASearchPathFolder)
{
    TemporaryFolder other;
    const std::filesystem::path link = other.path / "linked";
    std::filesystem::create_directory_symlink(MonoTestEnvironment::ManagedFolder(), link);
    const std::string managed = MonoTestEnvironment::ManagedFolder();
    std::string backslashed = managed + "/KorvaEngine.dll";
    backslashed[backslashed.rfind('/')] = '\\';

    const struct { const char* name; std::string image; int expected; } cases[] = {
        { "image in the search path", managed + "/KorvaEngine.dll", 1 },
        { "backslash before the file name", backslashed, 1 },
        { "folder reached through a link", (link / "KorvaEngine.dll").string(), 1 },
        { "image elsewhere", (other.path / "KorvaEngine.dll").string(), 0 },
        { "folder that does not exist", "/no/such/folder/A.dll", 0 },
    };
    testing::internal::CaptureStdout();
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, isPlatformCodeCallback(row.image.c_str())) << row.name;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Platform assembly: " + managed + "/KorvaEngine.dll (this message is harmless)\n"));
    EXPECT_NE(std::string::npos, log.find("Non platform assembly: /no/such/folder/A.dll (this message is harmless)\n"));
    EXPECT_TRUE(IsPlatformPath(link.string()));
    EXPECT_FALSE(IsPlatformPath(other.path.string()));
}

TEST(MonoRuntime, FallbackLoaderOpensRelativeNamesInTheNativeLibraryFolder)
{
    SetMonoNativeLibsDir("/usr/lib/x86_64-linux-gnu");
    char* error = nullptr;
    EXPECT_EQ(nullptr, mono_fallback_dlopen("/usr/lib/x86_64-linux-gnu/libm.so.6", 0, &error, nullptr));

    void* handle = mono_fallback_dlopen("libm.so.6", 0, &error, nullptr);
    ASSERT_NE(nullptr, handle);
    EXPECT_NE(nullptr, mono_fallback_lookup_symbol(handle, "cos", &error, nullptr));
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, mono_fallback_lookup_symbol(handle, "no_such_symbol", &error, nullptr));
    EXPECT_EQ(nullptr, mono_fallback_dlopen("libno-such-library.so", 0, &error, nullptr));
    EXPECT_EQ(nullptr, mono_fallback_dlopen("libno-such-library.so", 0, nullptr, nullptr));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Fallback handler could not load symbol no_such_symbol\n"));
    const std::string missingLine = "Fallback handler could not load library /usr/lib/x86_64-linux-gnu/libno-such-library.so\n";
    ASSERT_NE(std::string::npos, log.find(missingLine));
    // Without an error pointer the failure is not printed.
    EXPECT_EQ(std::string::npos, log.find(missingLine, log.find(missingLine) + 1));
    EXPECT_EQ(nullptr, mono_fallback_close(handle, nullptr));
    SetMonoNativeLibsDir(nullptr);
}

TEST(MonoRuntime, RuntimeAdditionsTestClassKinds)
{
    MonoImage* corlib = mono_get_corlib();
    const struct { const char* name; int isAbstract; int isInterface; } cases[] = {
        { "IDisposable", 1, 1 },
        { "Array", 1, 0 },
        { "String", 0, 0 },
    };
    for (const auto& row : cases)
    {
        MonoClass* klass = mono_class_from_name(corlib, "System", row.name);
        ASSERT_NE(nullptr, klass) << row.name;
        EXPECT_EQ(row.isAbstract, mono_korva_class_is_abstract(klass)) << row.name;
        EXPECT_EQ(row.isInterface, mono_korva_class_is_interface(klass)) << row.name;
    }
    EXPECT_EQ(0, mono_korva_class_is_abstract(nullptr));
}

TEST(MonoRuntime, CommandLineArgumentsReachScriptCode)
{
    MonoClass* environment = mono_class_from_name(mono_get_corlib(), "System", "Environment");
    MonoMethod* getArgs = mono_class_get_method_from_name(environment, "GetCommandLineArgs", 0);
    ASSERT_NE(nullptr, getArgs);
    MonoObject* exception = nullptr;
    MonoArray* arguments = reinterpret_cast<MonoArray*>(mono_runtime_invoke(getArgs, nullptr, nullptr, &exception));
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, arguments);
    ASSERT_EQ(2u, mono_array_length(arguments));
    char* second = mono_string_to_utf8(mono_array_get(arguments, MonoString*, 1));
    EXPECT_STREQ("-batchmode", second);
    mono_free(second);
}

TEST(MonoRuntime, BacktraceFromContextStartsAtTheInterruptedInstruction)
{
    ucontext_t context;
    ASSERT_EQ(0, getcontext(&context));
    void* addresses[32] = {};
    const int count = mono_backtrace_from_context(&context, addresses, 32);
    ASSERT_GT(count, 1);
    EXPECT_EQ(reinterpret_cast<void*>(context.uc_mcontext.gregs[REG_RIP]), addresses[0]);
    EXPECT_EQ(1, mono_backtrace_from_context(&context, addresses, 1));
    EXPECT_EQ(0, mono_backtrace_from_context(&context, addresses, 0));
}

TEST(MonoRuntime, CrashStackTraceListsFramesAndStops)
{
    int pipeEnds[2];
    ASSERT_EQ(0, pipe(pipeEnds));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        signal(SIGILL, SIG_DFL);
        signal(SIGTRAP, SIG_DFL);
        ucontext_t context;
        getcontext(&context);
        PrintStackTraceOSX(&context);
        _exit(0);
    }
    close(pipeEnds[1]);
    const std::string output = ReadAll(pipeEnds[0]);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(0u, output.find("Obtained ")) << output;
    EXPECT_NE(std::string::npos, output.find(" stack frames.\n#0  ")) << output;
    // Names come from the dynamic symbol tables; the C library exports its start-up function.
    EXPECT_NE(std::string::npos, output.find(" in __libc_start_main\n")) << output;
}

// A crash signal ends the process after one line written without stdio.
TEST(MonoRuntime, SignalHandlerWritesItsLineAndAborts)
{
    for (int signalNumber : { SIGSEGV, SIGBUS, SIGFPE, SIGILL })
    {
        int pipeEnds[2];
        ASSERT_EQ(0, pipe(pipeEnds));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            // The runtime's handlers sit on top in this process; put ours back for the signal.
            SetupSignalHandlers();
            raise(signalNumber);
            _exit(0);
        }
        close(pipeEnds[1]);
        const std::string output = ReadAll(pipeEnds[0]);
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_EQ(kUnhandledSignalMessage, output) << signalNumber;
        ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
        EXPECT_EQ(SIGABRT, WTERMSIG(status)) << signalNumber;
    }
}
