// Tests of the log module: line formats, types and printers, listeners, and the choice of the
// console file (each in a child process, with the home folder in a temporary folder). How the
// player settings make that choice is tested with them (LogFilePlayerSettingsTests.cpp).
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssertTestUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Checks the log module in two ways. The LogAssertTest cases install CaptureConsoleLine, which
// records each console line with its type and keeps it from being printed, so exact text can be
// compared in memory. The LogFile cases need the real console stream and therefore run their body
// in a child process, which reports through its exit status while the parent compares the files
// left behind. The recording vectors and hook variables are shared by the tests, so the fixture
// empties the vectors before each case and removes the hooks after it.
struct CapturedLine
{
    LogType type;
    std::string text;
};

std::vector<CapturedLine> gCapturedLines;
std::vector<CapturedLine> gCleanLines;
// Holds copies, because the strings behind the callback's references may be gone once the logging
// call returns.
struct CallbackCall
{
    std::string message;
    std::string stackTrace;
    int type;
};
std::vector<CallbackCall> gCallbackCalls;

// Expands a handler's arguments to text and uses up the list. Text beyond 4095 characters would be
// cut; the longest line expected here has 1024.
std::string FormatArguments(const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

// Keeps the console lines away from the test's output and records them.
bool CaptureConsoleLine(LogType type, const char* format, va_list args)
{
    gCapturedLines.push_back({ type, FormatArguments(format, args) });
    return false;
}

bool CaptureCleanLine(LogType type, const char* format, va_list args)
{
    gCleanLines.push_back({ type, FormatArguments(format, args) });
    return true;
}

void RecordCallback(const std::string& message, const std::string& stackTrace, int type)
{
    gCallbackCalls.push_back({ message, stackTrace, type });
}

// Logs from within a log call, to exercise the per-thread recursion flag.
void LogAgainFromCallback(const std::string&, const std::string&, int)
{
    ErrorString("logged from inside the log callback");
}

// Resets both sides of the module's shared state: recordings before a test, hooks and clean
// handlers after it. A test that installs a hook not listed in TearDown has to remove it itself.
class LogAssertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gCapturedLines.clear();
        gCleanLines.clear();
        gCallbackCalls.clear();
        SetLogEntryHandler(CaptureConsoleLine);
    }
    void TearDown() override
    {
        SetLogEntryHandler(nullptr);
        RegisterLogCallback(nullptr, false);
        RegisterLogPreprocessor(nullptr);
        RegisterLogToConsole(nullptr);
        RegisterRemoveImportErrorFromConsole(nullptr);
        ReleaseLogHandlers();
    }
};
}

using namespace logtest;

TEST_F(LogAssertTest, MessageWithoutStackTraceHasFourLines)
{
    DebugStringToFile("M", 0, "F", 12, kError, 0, 0);
    ASSERT_EQ(gCapturedLines.size(), 1u);
    // DebugStringToFile passes an empty trace rather than a null one. "M" becomes "M" plus a line
    // break, and the format adds a blank, another break, the bracketed line and an empty line.
    EXPECT_EQ(gCapturedLines[0].text, "M\n \n(Filename: F Line: 12)\n\n");
    EXPECT_EQ(gCapturedLines[0].type, LogType_Error);

    DebugStringToFile("M", 5, "F", 12, kError, 0, 0);
    ASSERT_EQ(gCapturedLines.size(), 2u);
    EXPECT_EQ(gCapturedLines[1].text, "M\n \n(Error: 5 Filename: F Line: 12)\n\n");
}

// Calls the inner function directly, the only way to pass a null trace and so reach the
// single-line form.
TEST_F(LogAssertTest, PostprocessedFormsWithAndWithoutStackTrace)
{
    struct Case { const char* stack; int errorNum; const char* expected; } cases[] = {
        { nullptr, 0, "one (Filename: G Line: 7)\n" },
        { nullptr, 9, "one (Error: 9 Filename: G Line: 7)\n" },
        { "at X()", 0, "one\nat X() \n(Filename: G Line: 7)\n\n" },
        { "at X()", 9, "one\nat X() \n(Error: 9 Filename: G Line: 7)\n\n" },
    };
    for (const auto& c : cases)
    {
        gCapturedLines.clear();
        DebugStringToFilePostprocessedStacktrace("one", "", c.stack, c.errorNum, "G", 7, kLog, 0, 0);
        ASSERT_EQ(gCapturedLines.size(), 1u);
        EXPECT_EQ(gCapturedLines[0].text, c.expected);
    }
}

// Each row gives a mode with the type the callback gets and the type the console line gets. They
// differ where the two classifications test their bits in another order or fall back differently.
TEST_F(LogAssertTest, ModeBitsChooseTheTypeAndThePrinter)
{
    RegisterLogCallback(RecordCallback, true);
    // For 0x20104 the exception bit decides for the callback, but the log bit 0x4 decides for the
    // printer. 0x1000 is a warning to the callback and, having no printer bit, an error to the
    // printer. 0x40000 matches nothing and takes both fallbacks: log and error.
    struct Case { int mode; LogType callbackType; LogType printerType; } cases[] = {
        { 0x1, LogType_Error, LogType_Error },
        { 0x2, LogType_Assert, LogType_Assert },
        { 0x4, LogType_Log, LogType_Log },
        { 0x200, LogType_Warning, LogType_Warning },
        { 0x80, LogType_Warning, LogType_Warning },
        { 0x20104, LogType_Exception, LogType_Log },
        { 0x804, LogType_Error, LogType_Log },
        { 0x1000, LogType_Warning, LogType_Error },
        { 0x8011, LogType_Error, LogType_Error },
        { 0x40044, LogType_Error, LogType_Log },
        { 0x4400, LogType_Log, LogType_Log },
        { 0x100000, LogType_Error, LogType_Error },
        { 0x40000, LogType_Log, LogType_Error },
    };
    for (const auto& c : cases)
    {
        // Emptied for each row, so that index 0 below belongs to the row under test.
        gCapturedLines.clear();
        gCallbackCalls.clear();
        DebugStringToFile("m", 0, "f", 1, c.mode, 0, 0);
        // The mode is printed in hexadecimal on failure, which identifies the row.
        ASSERT_EQ(gCallbackCalls.size(), 1u) << std::hex << c.mode;
        ASSERT_EQ(gCapturedLines.size(), 1u) << std::hex << c.mode;
        EXPECT_EQ(gCallbackCalls[0].type, c.callbackType) << std::hex << c.mode;
        EXPECT_EQ(gCapturedLines[0].type, c.printerType) << std::hex << c.mode;
    }
}

// Neither listener sees the file and line, and the error number reaches only the clean handler's
// text. The callback is registered as not thread-safe and still runs, because the test logs from
// the main thread.
TEST_F(LogAssertTest, CleanHandlersAndCallbackGetTheBareMessage)
{
    AddCleanLogEntryHandler(CaptureCleanLine);
    RegisterLogCallback(RecordCallback, false);
    DebugStringToFile("M", 0, "F", 12, kError, 0, 0);
    DebugStringToFile("M", 5, "F", 12, kError, 0, 0);
    ASSERT_EQ(gCleanLines.size(), 2u);
    EXPECT_EQ(gCleanLines[0].text, "M\n\n");
    EXPECT_EQ(gCleanLines[0].type, LogType_Error);
    EXPECT_EQ(gCleanLines[1].text, "M (Error: 5)\n\n");
    ASSERT_EQ(gCallbackCalls.size(), 2u);
    EXPECT_EQ(gCallbackCalls[0].message, "M");
    EXPECT_EQ(gCallbackCalls[0].stackTrace, "");
    EXPECT_EQ(gCallbackCalls[0].type, LogType_Error);
}

TEST_F(LogAssertTest, CleanedLogFileHoldsMessagesWithoutFileAndLine)
{
    TemporaryFolder folder;
    FILE* cleaned = fopen((folder / "clean.log").c_str(), "w");
    ASSERT_NE(cleaned, nullptr);
    InitializeCleanedLogFile(cleaned);
    DebugStringToFile("first", 0, "F", 1, kError, 0, 0);
    DebugStringToFile("second", 3, "F", 2, kLog, 0, 0);
    // Order matters before the stream is closed. The first release removes the handler; the second
    // initialization sets the stored stream to null but adds the handler again, so a second
    // release follows. Otherwise the module would keep a pointer to a closed file.
    ReleaseLogHandlers();
    InitializeCleanedLogFile(nullptr);
    ReleaseLogHandlers();
    fclose(cleaned);
    EXPECT_EQ(ReadWholeFile(folder / "clean.log"), "first\n\nsecond (Error: 3)\n\n");
}

TEST_F(LogAssertTest, CallbackThatIsNotThreadSafeIsSkippedOnWorkers)
{
    RegisterLogCallback(RecordCallback, false);
    std::thread worker([] { DebugStringToFile("from worker", 0, "F", 1, kError, 0, 0); });
    // Joining first means the vectors are read only after the worker has finished with them.
    worker.join();
    EXPECT_TRUE(gCallbackCalls.empty());
    // Only the callback is skipped on a worker; the console line is written all the same.
    ASSERT_EQ(gCapturedLines.size(), 1u);
    EXPECT_EQ(gCapturedLines[0].text, "from worker\n \n(Filename: F Line: 1)\n\n");

    RegisterLogCallback(RecordCallback, true);
    std::thread safeWorker([] { DebugStringToFile("again", 0, "F", 1, kError, 0, 0); });
    safeWorker.join();
    ASSERT_EQ(gCallbackCalls.size(), 1u);
    EXPECT_EQ(gCallbackCalls[0].message, "again");
}

// The callback runs before the console line is printed, so an inner message that got through would
// show up as an additional captured line.
TEST_F(LogAssertTest, MessageRaisedWhileLoggingIsDropped)
{
    RegisterLogCallback(LogAgainFromCallback, true);
    ErrorString("outer");
    ASSERT_EQ(gCapturedLines.size(), 1u);
    // Only the start is compared, since the rest holds this source file's path and line number.
    EXPECT_EQ(gCapturedLines[0].text.substr(0, 6), "outer\n");

    // The flag is cleared afterwards: the next message is written.
    RegisterLogCallback(nullptr, false);
    ErrorString("next");
    EXPECT_EQ(gCapturedLines.size(), 2u);
}

namespace
{
// Gives the stripped and the full trace different texts, so the test can tell which output
// received which.
void MoveToScriptSource(const std::string&, std::string& stripped, std::string& stack, int, std::string& file, int* line, int, int)
{
    stripped = "Script.Update()";
    stack = "Script.Update() at Script.cs:3";
    file = "Script.cs";
    *line = 3;
}

// Joins the hook's arguments into one string, letting a single comparison cover text, line, mode
// and identifier.
std::string gConsoleHookText;
void RecordConsoleHook(const std::string& text, int, const char*, int line, int mode, int, int identifier)
{
    gConsoleHookText = text + "|" + std::to_string(line) + "|" + std::to_string(mode) + "|" + std::to_string(identifier);
}

int gRemovedIdentifier = 0;
void RecordRemoval(int identifier) { gRemovedIdentifier = identifier; }
}

TEST_F(LogAssertTest, PreprocessorRewritesFileLineAndStackTrace)
{
    RegisterLogPreprocessor(MoveToScriptSource);
    RegisterLogToConsole(RecordConsoleHook);
    DebugStringToFile("boom", 0, "Engine.cpp", 99, kScriptingError, 0, 17);
    ASSERT_EQ(gCapturedLines.size(), 1u);
    // The console line carries the full trace and the rewritten file and line, not Engine.cpp and
    // 99.
    EXPECT_EQ(gCapturedLines[0].text, "boom\nScript.Update() at Script.cs:3 \n(Filename: Script.cs Line: 3)\n\n");
    // The hook gets the stripped trace instead. 256 is kScriptingError (0x100) in decimal, and 17
    // is the identifier passed through unchanged.
    EXPECT_EQ(gConsoleHookText, "boom\nScript.Update()|3|256|17");
}

TEST_F(LogAssertTest, ConsoleHooksRunOnlyWhenRegistered)
{
    // With no hook installed the call has to do nothing, so the identifier stays 0 until the
    // registration below.
    RemoveErrorWithIdentifierFromConsole(4);
    EXPECT_EQ(gRemovedIdentifier, 0);
    RegisterRemoveImportErrorFromConsole(RecordRemoval);
    RemoveErrorWithIdentifierFromConsole(4);
    EXPECT_EQ(gRemovedIdentifier, 4);
    // No hook is set for this one; the test only needs the call to return.
    ShowErrorWithMode(1);
}

TEST_F(LogAssertTest, AssertionsReportTheConditionText)
{
    // The function name in the third argument is not printed, as the expected text shows.
    __msl_assertion_failed("x > 0", "Kit.h", "function", 40);
    Assert(1 + 1 == 3);
    AssertMsg(false, "custom text");
    ASSERT_EQ(gCapturedLines.size(), 3u);
    EXPECT_EQ(gCapturedLines[0].text, "x > 0\n \n(Filename: Kit.h Line: 40)\n\n");
    EXPECT_EQ(gCapturedLines[0].type, LogType_Assert);
    // The condition is reported as written in the source: 10 characters, then a line break and a
    // blank make the 12 compared.
    EXPECT_EQ(gCapturedLines[1].text.substr(0, 12), "1 + 1 == 3\n ");
    EXPECT_EQ(gCapturedLines[2].text.substr(0, 12), "custom text\n");
}

// If the message were used as a format, %s and %n would read arguments that do not exist. The 15
// characters come out unchanged, followed by a line break and a blank.
TEST_F(LogAssertTest, CallerTextIsNeverAFormat)
{
    ErrorString("100% %s %n done");
    ASSERT_EQ(gCapturedLines.size(), 1u);
    EXPECT_EQ(gCapturedLines[0].text.substr(0, 17), "100% %s %n done\n ");
}

TEST_F(LogAssertTest, TextIsPrintedLineByLine)
{
    // With a limit of 1 "ab" is cut into two lines. The leading breaks and the mixed run in the
    // middle produce no empty lines.
    DebugTextLineByLine("\n\nab\r\n\ncd", 1);
    std::vector<std::string> lines;
    for (const CapturedLine& line : gCapturedLines)
        lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{ "a\n", "b\n", "c\n", "d\n" }));
    EXPECT_EQ(gCapturedLines[0].type, LogType_Debug);

    gCapturedLines.clear();
    const std::string longLine(1500, 'q');
    DebugTextLineByLine((longLine + "\nz").c_str());
    ASSERT_EQ(gCapturedLines.size(), 3u);
    // 1023 characters plus the line break; the remaining 477 plus theirs make the 478 below.
    EXPECT_EQ(gCapturedLines[0].text.size(), 1024u);
    EXPECT_EQ(gCapturedLines[1].text.size(), 478u);
    EXPECT_EQ(gCapturedLines[2].text, "z\n");
}

TEST(LogFile, LogfileOptionGetsEveryLineAndTheProcessOutput)
{
    TemporaryFolder folder;
    const std::string logPath = folder / "chosen.log";
    const std::string cleanPath = folder / "cleaned.log";
    // A failed expectation inside the child would not reach the parent's test result, so the
    // child's own check is returned as its exit status.
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        // As the player shell does with its options.
        const char* arguments[] = { "/app/player", "-LogFile", logPath.c_str(), "-cleanedLogFile", cleanPath.c_str() };
        SetupArgv(5, arguments);
        // The options are given in mixed case and looked up in lower case; both have to find their
        // value for the files below to be filled.
        LogOutputToSpecificFile(GetFirstValueForARGV("logfile").c_str());
        InitializeCleanedLogFile(fopen(GetFirstValueForARGV("cleanedlogfile").c_str(), "w"));
        DebugStringToFile("M", 0, "F", 12, kError, 0, 0);
        printf("raw stdout\n");
        // Standard output and the console file are separate streams with separate buffers. Without
        // this flush the raw text could reach the file after the next log line and break the
        // expected order.
        fflush(stdout);
        DebugStringToFile("M", 5, "F", 12, kScriptingWarning, 0, 0);
        fprintf(stderr, "raw stderr\n");
        printf_console("plain %d\n", 3);
        DebugStringToFilePostprocessedStacktrace("one", "", nullptr, 0, "G", 7, kLog, 0, 0);
        DebugStringToFilePostprocessedStacktrace("one", "", nullptr, 9, "G", 7, kLog, 0, 0);
        // A file chosen by option is not recorded as the console path, so an empty path is the
        // passing answer.
        return GetConsoleLogPath().empty() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(logPath),
        "M\n \n(Filename: F Line: 12)\n\n"
        "raw stdout\n"
        "M\n \n(Error: 5 Filename: F Line: 12)\n\n"
        "raw stderr\n"
        "plain 3\n"
        "one (Filename: G Line: 7)\n"
        "one (Error: 9 Filename: G Line: 7)\n");
    // Raw process output and printf_console text are absent: only messages that pass through the
    // logging call reach the clean handlers.
    EXPECT_EQ(ReadWholeFile(cleanPath), "M\n\nM (Error: 5)\n\none\n\none (Error: 9)\n\n");
    // Nothing may arrive at the descriptor the child started with, since it was replaced before
    // the first line.
    EXPECT_EQ(ReadWholeFile(folder / "stdout.txt"), "");
}

namespace
{
// The installed choice, as the tests below set it, and how often the log asked it.
ConsoleLogChoice gNextConsoleChoice = kConsoleLogUndecided;
// Counted in the child's own memory, so it must be checked there, before the child ends.
int gConsoleChoiceQuestions = 0;

ConsoleLogChoice AnswerConsoleChoice()
{
    ++gConsoleChoiceQuestions;
    return gNextConsoleChoice;
}
}

// The log asks the installed choice at each line while it is undecided, printing to standard
// output meanwhile, and keeps the first answer it gets.
TEST(LogFile, ConsoleAsksItsChoiceAtEachLineUntilItIsDecided)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        setenv("HOME", home.c_str(), 1);
        // A value inherited from the environment running the tests would change the chosen file.
        unsetenv("KORVA_LOG_FILE");
        printf_console("no choice installed\n");
        SetConsoleLogChoice(AnswerConsoleChoice);
        printf_console("undecided\n");
        printf_console("still undecided\n");
        gNextConsoleChoice = kConsoleLogStandardOutput;
        printf_console("decided\n");
        gNextConsoleChoice = kConsoleLogPlayerLog;
        printf_console("kept\n");
        SetConsoleLogChoice(nullptr);
        // Three questions: two undecided lines and the one that decides. The line before the
        // installation had nothing to ask, and "kept" finds the console already stored, so the
        // later change to the player log has no effect.
        return gConsoleChoiceQuestions == 3 && GetConsoleLogPath().empty() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(folder / "stdout.txt"), "no choice installed\nundecided\nstill undecided\ndecided\nkept\n");
    // Choosing standard output must not create the log folder as a side effect.
    EXPECT_FALSE(IsDirectoryCreated(home + "/Library"));
}

// The home folder does not exist beforehand, so the file can open only if the whole folder chain
// is created first.
TEST(LogFile, ConsoleChosenAsThePlayerLogOpensItUnderHome)
{
    TemporaryFolder folder;
    const std::string home = folder / "home";
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        setenv("HOME", home.c_str(), 1);
        unsetenv("KORVA_LOG_FILE");
        gNextConsoleChoice = kConsoleLogPlayerLog;
        SetConsoleLogChoice(AnswerConsoleChoice);
        printf_console("to the player log\n");
        return GetConsoleLogPath() == home + "/Library/Logs/Korva/Player.log" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(folder / "stdout.txt"), "");
    EXPECT_EQ(ReadWholeFile(home + "/Library/Logs/Korva/Player.log"), "to the player log\n");
}

TEST(LogFile, ResetStdoutPointsStandardOutputBack)
{
    TemporaryFolder folder;
    const std::string logPath = folder / "chosen.log";
    const int status = RunInChildProcess(folder / "stdout.txt", [&] {
        LogOutputToSpecificFile(logPath.c_str());
        // Deliberately left unflushed: ResetStdout has to push it into the log before it switches
        // the descriptor back.
        printf("into the log\n");
        ResetStdout();
        // Reaches the file through the flush that RunInChildProcess does before the child exits.
        printf("back on stdout\n");
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadWholeFile(logPath), "into the log\n");
    EXPECT_EQ(ReadWholeFile(folder / "stdout.txt"), "back on stdout\n");
}

TEST(LogFile, DebuggerIsSeenThroughTheTracedFlag)
{
    TemporaryFolder folder;
    const int status = RunInChildProcess(folder / "stdout.txt", [] {
        // Makes the parent the child's tracer, so the system reports a tracer id other than zero
        // without a real debugger. Status 2 separates a refused request from a wrong answer.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            return 2;
        return IsDebuggerPresent() ? 0 : 1;
    });
    if (status == 2)
        GTEST_SKIP() << "tracing is not permitted here";
    EXPECT_EQ(status, 0);
    // Asked only after the child has run. The answer is kept once worked out, and a child forked
    // afterwards would inherit it instead of reading its own state. This also expects the test
    // program itself not to be traced.
    EXPECT_FALSE(IsDebuggerPresent());
}
