// Script log lines through KorvaEngine.Debug: each level's log mode, the context object's
// instance ID, the script's own file and line in the entry and in the printed line, logged
// exceptions, logging from another thread, the developer console members and the build flag.
#include "bindings/Debug/DebugBindings.h"

#include "bindings/Debug/ServiceScriptsTestUtility.h"
#include "PlatformDependent/Linux/SystemOpener.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DeveloperConsole.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"

#include <thread>

using namespace ServiceScripts;

namespace
{
// Just the end of the path, as the directories before it depend on where the scripts were built.
const char kScriptFile[] = "Tests/Managed/ServiceBindingScripts/ServiceCases.cs";

// The size test must come first. With a text of 3 characters and a suffix of 5, the unsigned
// subtraction would wrap to a huge position and compare would throw.
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Gives each test its own TextAsset and the wrapper for it, to be used as the context object of a
// log call.
class DebugBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = static_cast<TextAsset*>(Object::Produce(TextAsset::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Wrapper = Scripting::ScriptingWrapperFor(m_Context);
    }
    void TearDown() override { DestroySingleObject(m_Context); }

    // Calls a script method taking a message and a context, and returns the int it hands back,
    // which the level test uses as the script line of the log call. If the call raises, the result
    // is 0 and the test has already failed in Call.
    int LogThrough(const char* method, const char* message, MonoObject* context)
    {
        void* arguments[] = { MonoStringNew(message), context };
        return Unbox<int>(Call("DebugCases", method, arguments, 2));
    }

    TextAsset* m_Context = nullptr;
    MonoObject* m_Wrapper = nullptr;
};
}

TEST_F(DebugBindings, LogLevelsReachThePlayerLogWithObjectFileAndLine)
{
    const struct { const char* method; const char* message; int mode; } cases[] = {
        { "Log", "a plain line from a script", kMayIgnoreLineNumber | kScriptingLog },
        { "LogWarning", "a warning from a script", kMayIgnoreLineNumber | kScriptingWarning },
        { "LogError", "an error from a script", kMayIgnoreLineNumber | kScriptingError },
    };
    // The rows share one body, so each expectation prints the method name to show which level
    // failed.
    for (const auto& row : cases)
    {
        // A fresh recorder for each row, so Find cannot match an entry left by the row before.
        ServiceLogRecorder recorder;
        const int line = LogThrough(row.method, row.message, m_Wrapper);
        const LoggedEntry* entry = recorder.Find(row.message);
        ASSERT_NE(nullptr, entry) << row.method;
        EXPECT_EQ(row.mode, entry->mode) << row.method;
        EXPECT_EQ(m_Context->GetInstanceID(), entry->instanceID) << row.method;
        EXPECT_TRUE(EndsWith(entry->file, kScriptFile)) << row.method << ": " << entry->file;
        // The expected line comes from the script at run time, so editing the script file does not
        // break this test.
        EXPECT_EQ(line, entry->line) << row.method;
        // The trace must name the calling script method, for example
        // "ServiceBindingScripts.DebugCases:LogWarning".
        EXPECT_NE(std::string::npos, entry->text.find("ServiceBindingScripts.DebugCases:" + std::string(row.method))) << entry->text;
        EXPECT_EQ(std::string::npos, entry->text.find("KorvaEngine.Debug:")) << "the logging class is not a frame: " << entry->text;
        const std::string printed = recorder.PrintedText();
        EXPECT_NE(std::string::npos, printed.find(row.message)) << printed;
        EXPECT_NE(std::string::npos, printed.find(std::string(kScriptFile) + " Line: " + std::to_string(line) + ")")) << printed;
    }
}

TEST_F(DebugBindings, LevelsPastWarningAreErrorsAndContextsAreOptional)
{
    ServiceLogRecorder recorder;
    // Internal_Log itself, with a level that has no name of its own.
    int level = 7;
    // Mono takes a value type by address and an object by its pointer, hence &level beside a plain
    // string.
    void* arguments[] = { &level, MonoStringNew("level seven"), nullptr };
    CallEngine("Debug", "Internal_Log", arguments, 3);
    const LoggedEntry* seven = recorder.Find("level seven");
    ASSERT_NE(nullptr, seven);
    EXPECT_EQ(kMayIgnoreLineNumber | kScriptingError, seven->mode);
    // No context is recorded as instance ID 0.
    EXPECT_EQ(0, seven->instanceID);

    Call("DebugCases", "LogNull");
    // A null message is logged as the text "Null" and does not raise.
    EXPECT_NE(nullptr, recorder.Find("Null"));
    void* message[] = { MonoStringNew("no context") };
    Call("DebugCases", "LogWithoutContext", message, 1);
    ASSERT_NE(nullptr, recorder.Find("no context"));
    EXPECT_EQ(0, recorder.Find("no context")->instanceID);

    // A wrapper whose object is gone still names the object's instance ID, read without resolving.
    TextAsset* gone = static_cast<TextAsset*>(Object::Produce(TextAsset::GetClassIDStatic(), 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    // Both the wrapper and the ID are taken before the object is destroyed, because neither can be
    // got from the pointer afterwards.
    MonoObject* goneWrapper = Scripting::ScriptingWrapperFor(gone);
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    LogThrough("Log", "about a destroyed object", goneWrapper);
    ASSERT_NE(nullptr, recorder.Find("about a destroyed object"));
    EXPECT_EQ(goneID, recorder.Find("about a destroyed object")->instanceID);
}

TEST_F(DebugBindings, LoggedExceptionsCarryTheirTraceAndContext)
{
    ServiceLogRecorder recorder;
    LogThrough("LogException", "thrown and logged", m_Wrapper);
    // The entry's text holds the exception's class name, a colon and its message.
    const LoggedEntry* entry = recorder.Find("InvalidOperationException: thrown and logged");
    ASSERT_NE(nullptr, entry);
    // Tests the single bit and not the whole mode, so other flags in the mode do not matter.
    EXPECT_NE(0, entry->mode & kScriptingException);
    EXPECT_EQ(m_Context->GetInstanceID(), entry->instanceID);
    EXPECT_TRUE(EndsWith(entry->file, kScriptFile)) << entry->file;
}

TEST_F(DebugBindings, LoggingWorksOnOtherThreads)
{
    ServiceLogRecorder recorder;
    std::thread worker([&] {
        // A native thread has to be attached to Mono before it may create strings or run managed
        // code, and it is detached again before it ends.
        void* handle = AttachMonoThread(mono_get_root_domain());
        MonoObject* result = nullptr;
        void* arguments[] = { MonoStringNew("from a worker"), nullptr };
        // InvokeIn returns the class name of a raised exception, so an empty string means the call
        // went through on this thread.
        EXPECT_EQ("", InvokeIn(TestClass("DebugCases"), "Log", arguments, 2, &result));
        DetachMonoThread(handle);
    });
    // The recorder's vectors have no lock. Joining first makes the worker's entry visible and ends
    // its writes before Find reads them.
    worker.join();
    const LoggedEntry* entry = recorder.Find("from a worker");
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(kMayIgnoreLineNumber | kScriptingLog, entry->mode);
    // Had the thread check been applied to logging, its message would have been recorded as an
    // entry.
    EXPECT_EQ(nullptr, recorder.Find("can only be called from the main thread"));
}

TEST_F(DebugBindings, DrawingAndBreakingDoNothing)
{
    ServiceLogRecorder recorder;
    // Runs on the main thread, so the thread checks pass. Call itself expects that nothing is
    // raised, and the empty recorder shows that nothing is logged.
    Call("DebugCases", "DrawAndBreak");
    EXPECT_TRUE(recorder.Entries().empty());
}

TEST_F(DebugBindings, DeveloperConsoleMembersFollowTheConsole)
{
    // Without a console the members answer false and change nothing.
    ASSERT_EQ(nullptr, GetDeveloperConsolePtr());
    EXPECT_FALSE(Unbox<bool>(Call("DebugCases", "ConsoleVisible")));
    bool open = true;
    // Holds the address of open, which stays true, so the same array serves again further down
    // once a console exists.
    void* openArguments[] = { &open };
    Call("DebugCases", "SetConsoleVisible", openArguments, 1);
    Call("DebugCases", "ClearConsole");

    // From here the same members act on a real console. CleanupDeveloperConsole at the end brings
    // back the state without one that this test starts by asserting.
    InitializeDeveloperConsole();
    {
        ServiceLogRecorder recorder;
        EXPECT_FALSE(Unbox<bool>(Call("DebugCases", "ConsoleVisible"))) << "no entries yet";
        LogThrough("Log", "a plain line stays out", nullptr);
        EXPECT_FALSE(Unbox<bool>(Call("DebugCases", "ConsoleVisible")));
        // An error makes the console visible by itself; the plain line before it did not.
        LogThrough("LogError", "an error shows the console", nullptr);
        EXPECT_TRUE(Unbox<bool>(Call("DebugCases", "ConsoleVisible")));
        bool closed = false;
        void* closeArguments[] = { &closed };
        // Hiding is tried while the error entry is still there, so the visible flag must follow
        // the setter and not just the presence of entries.
        Call("DebugCases", "SetConsoleVisible", closeArguments, 1);
        EXPECT_FALSE(Unbox<bool>(Call("DebugCases", "ConsoleVisible")));
        Call("DebugCases", "SetConsoleVisible", openArguments, 1);
        EXPECT_TRUE(Unbox<bool>(Call("DebugCases", "ConsoleVisible")));
        GetDeveloperConsole().UpdateEntries();
        // Clearing must also hide the console, even though a script had explicitly opened it.
        Call("DebugCases", "ClearConsole");
        EXPECT_FALSE(Unbox<bool>(Call("DebugCases", "ConsoleVisible")));
    }
    CleanupDeveloperConsole();
}

namespace
{
// Holds the program name followed by its arguments for each recorded spawn. It is global because
// the spawn hook is a plain function and cannot carry state.
std::vector<std::string> gSpawned;
// Stands in for the real spawn: it notes the request, starts nothing and reports success. The
// argument list ends at a null pointer.
bool RecordDebugSpawn(const char* program, char* const* argv)
{
    gSpawned.push_back(program);
    for (int i = 0; argv[i] != nullptr; ++i)
        gSpawned.push_back(argv[i]);
    return true;
}
}

TEST_F(DebugBindings, OpeningTheConsoleFileNeedsAPlayerLog)
{
    // Test programs print to standard output: there is no log file to open.
    ASSERT_EQ("", GetConsoleLogPath());
    // The vector outlives a single test, so it is emptied before its emptiness is used as
    // evidence.
    gSpawned.clear();
    // Keeps a real program from starting should the call get that far; the null below removes the
    // hook again.
    SetSystemOpenerSpawnFunction(&RecordDebugSpawn);
    CallEngine("Debug", "OpenConsoleFile");
    SetSystemOpenerSpawnFunction(nullptr);
    EXPECT_TRUE(gSpawned.empty());
}

TEST_F(DebugBindings, DebugBuildFlagComesFromTheBuildSettings)
{
    // Kept so that the manager found here can be put back at the end, leaving later tests with the
    // context they expect.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    EXPECT_FALSE(Unbox<bool>(Call("DebugCases", "IsDebugBuild"))) << "no build settings";
    BuildSettings* settings = KORVA_NEW(BuildSettings, kMemBaseObject)(kMemBaseObject, kCreateOnMainThread);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    // Changes the same settings object in place and asks again, which shows that the flag is read
    // at each call and not cached.
    for (bool debug : { true, false })
    {
        settings->isDebugBuild = debug;
        EXPECT_EQ(debug, Unbox<bool>(Call("DebugCases", "IsDebugBuild")));
    }
    // Restored before the delete, so the context does not point at freed settings.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, previous);
    KORVA_DELETE(settings, kMemBaseObject);
}
