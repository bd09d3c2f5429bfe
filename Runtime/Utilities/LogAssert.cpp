// The log module: classifies each message by its mode bits, hands it to the listeners and
// prints it with its file and line into the console file (the player log or standard output).
// Nothing is buffered beyond the stdio stream, which is flushed after every line.
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Sends one message to up to four outputs: the log callback, the clean handlers, the console line
// and the console hook, in that order. DebugStringToFile first lets the preprocessor rewrite file,
// line and stack traces, then hands over to DebugStringToFilePostprocessedStacktrace, which does
// the work under the thread's recursion flag. Console text passes through printf_consolev, where
// the entry handler may stop it before OpenConsole is asked for a stream. Hooks and console state
// live in the variables below. Standard output must be saved before a log file takes over its
// descriptor, or ResetStdout has nothing to return to.
typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemStaticStringId, 16> > StaticString;

// 0x100000 + 0x2000 + 0x800 + 0x100 + 0x40 + 0x10 + 0x1: the graph compile, sticky, script
// compile, scripting, asset import, fatal and plain error bits of LogMode. A new error bit has to
// be added here, or it is reported as a log line.
const int kErrorModes = 0x102951;
const int kWarningModes = 0x1280;
const int kLogPrinterModes = 0x404;
// Unlike kWarningModes this leaves out kScriptCompileWarning (0x1000), so a script compile warning
// is a warning to the callback but is printed with the error type.
const int kWarningPrinterModes = 0x280;
const int kDefaultMaxLineLength = 1023;

FILE* gConsoleFile = nullptr;
StaticString gConsolePath;
fpos_t gStdOutPosition;
// False when the position could not be read, as with a pipe or a terminal; ResetStdout then leaves
// the position alone.
bool gStdOutPositionSaved = false;
// Duplicate of the original standard output descriptor; -1 while none is held.
int gStdoutFd = -1;
FILE* gReproductionLogFile = nullptr;
dynamic_array<LogEntryHandler>* gCleanLogEntryHandlers = nullptr;
LogEntryHandler gCurrentLogEntryHandler = nullptr;
LogCallback gLogCallbackFunc = nullptr;
bool gLogCallbackFuncThreadSafe = false;
PreprocessCallbackFunction gPreprocessor = nullptr;
LogToConsoleImpl gLogToConsoleFunc = nullptr;
RemoveImportErrorFromConsoleImpl gRemoveLog = nullptr;
ShowErrorWithModeImpl gShowLogWithMode = nullptr;
// Set from whichever thread makes the player settings; read by every thread that logs.
std::atomic<ConsoleLogChoiceFunction> gConsoleLogChoice{nullptr};
// Set while this thread logs a message; a message raised meanwhile on the same thread is dropped.
thread_local bool gRecursionLock = false;
ProfilerInformation gProfilerLogString("LogStringToConsole", 10, 0);
// -1 until first asked, then 0 or 1.
int gDebuggerPresent = -1;

// Kept for ResetStdout; one saved duplicate is enough however often the console is opened.
void SaveStdout()
{
    if (gStdoutFd != -1)
        return;
    // Text still buffered belongs to the old destination, and the position read next must already
    // include it.
    fflush(stdout);
    gStdOutPositionSaved = fgetpos(stdout, &gStdOutPosition) == 0;
    gStdoutFd = dup(STDOUT_FILENO);
}

// The type told to the callback and the clean handlers. The most severe bit wins, so the order of
// the tests matters: 0x20104 carries exception, scripting error and log bits and is an exception.
// With no known bit, such as 0x40000 alone, it is a log line.
LogType LogTypeFromMode(int mode)
{
    if (mode & kScriptingException)
        return LogType_Exception;
    if (mode & kErrorModes)
        return LogType_Error;
    if (mode & kAssert)
        return LogType_Assert;
    if (mode & kWarningModes)
        return LogType_Warning;
    return LogType_Log;
}

// The type given to the console line. Here the log bits win over the error bits, and a mode with
// no listed bit is an error: 0x804 is an error to the callback but prints as a log line, and
// 0x40000 prints as an error.
LogType PrinterTypeFromMode(int mode)
{
    if (mode & kLogPrinterModes)
        return LogType_Log;
    if (mode & kWarningPrinterModes)
        return LogType_Warning;
    if (mode & kAssert)
        return LogType_Assert;
    return LogType_Error;
}

void CallCleanHandlers(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void CallCleanHandlers(LogType type, const char* format, ...)
{
    if (gCleanLogEntryHandlers == nullptr)
        return;
    for (size_t i = 0; i < gCleanLogEntryHandlers->size(); ++i)
    {
        // A handler uses up the argument list it reads, so each one gets a freshly started list.
        // The handlers' return values are ignored.
        va_list args;
        va_start(args, format);
        (*gCleanLogEntryHandlers)[i](type, format, args);
        va_end(args);
    }
}

void PrintConsole(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintConsole(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(type, format, args);
    va_end(args);
}

// Writes the clean line to the reproduction log and flushes it, so the text is out of the
// process's buffer even if it stops soon after. Does nothing while no stream is set.
bool DefaultCleanLogHandlerv(LogType, const char* format, va_list args)
{
    if (gReproductionLogFile == nullptr)
        return true;
    vfprintf(gReproductionLogFile, format, args);
    fflush(gReproductionLogFile);
    return true;
}

// Linux lists the process id of the tracer in this status file, 0 when there is none. An
// unreadable file counts as not traced.
bool ReadTracerPid()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool traced = false;
    while (fgets(line, sizeof(line), status) != nullptr)
    {
        if (strncmp(line, "TracerPid:", 10) == 0)
        {
            traced = strtol(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    fclose(status);
    return traced;
}
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    PROFILER_AUTO(gProfilerLogString, nullptr);

    std::string strippedStacktrace;
    std::string stacktrace;
    std::string fileString;
    const char* fileToPrint = file;
    int lineToPrint = line;
    if (gPreprocessor != nullptr)
    {
        fileString = file != nullptr ? file : "";
        gPreprocessor(std::string(message), strippedStacktrace, stacktrace, errorNum, fileString, &lineToPrint, mode, instanceID);
        // Points into fileString, so it is taken only after the preprocessor has finished changing
        // that string.
        fileToPrint = fileString.c_str();
    }
    // c_str() is never null, so messages arriving this way get the multi-line form even when both
    // traces are empty.
    DebugStringToFilePostprocessedStacktrace(message, strippedStacktrace.c_str(), stacktrace.c_str(), errorNum, fileToPrint, lineToPrint, mode, instanceID, identifier);
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStacktrace, const char* stacktrace, int errorNum, const char* file, int line, int mode, int instanceID, int identifier)
{
    const LogType logType = LogTypeFromMode(mode);
    // Tested before any output, so a hook that logs on this thread cannot start the chain again.
    if (gRecursionLock)
        return;
    gRecursionLock = true;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    // The callback receives the stripped trace, while the console line further down carries the
    // full one.
    if (gLogCallbackFunc != nullptr && (gLogCallbackFuncThreadSafe || Thread::CurrentThreadIsMainThread()))
        gLogCallbackFunc(std::string(message), std::string(strippedStacktrace != nullptr ? strippedStacktrace : ""), logType);

    std::string fileText = message;
    std::string consoleHookText = message;
    // A null trace and an empty one differ: null leaves "one" on a single line, an empty one still
    // appends a line break and so selects the multi-line form.
    if (stacktrace != nullptr)
    {
        fileText += '\n';
        fileText += stacktrace;
        consoleHookText += '\n';
        consoleHookText += strippedStacktrace != nullptr ? strippedStacktrace : "";
    }

    // The message is passed as an argument, never as the format, so percent signs in it are
    // printed as they are.
    if (errorNum != 0)
        CallCleanHandlers(logType, "%s (Error: %d)\n\n", message, errorNum);
    else
        CallCleanHandlers(logType, "%s\n\n", message);

    const LogType printerType = PrinterTypeFromMode(mode);
    const long lineNumber = line;
    const long errorNumber = errorNum;
    // Looks at the whole text, so a message that itself contains a line break is also printed in
    // the multi-line form, with or without a trace.
    if (fileText.find('\n') == std::string::npos)
    {
        if (errorNum != 0)
            PrintConsole(printerType, "%s (Error: %li Filename: %s Line: %li)\n", fileText.c_str(), errorNumber, file, lineNumber);
        else
            PrintConsole(printerType, "%s (Filename: %s Line: %li)\n", fileText.c_str(), file, lineNumber);
    }
    else
    {
        if (errorNum != 0)
            PrintConsole(printerType, "%s \n(Error: %li Filename: %s Line: %li)\n\n", fileText.c_str(), errorNumber, file, lineNumber);
        else
            PrintConsole(printerType, "%s \n(Filename: %s Line: %li)\n\n", fileText.c_str(), file, lineNumber);
    }

    if (gLogToConsoleFunc != nullptr)
        gLogToConsoleFunc(consoleHookText, errorNum, file, line, mode, instanceID, identifier);

    // A return added anywhere after the flag is set must clear it too, or this thread logs nothing
    // more.
    gRecursionLock = false;
}

extern "C" void __msl_assertion_failed(const char* condition, const char* file, const char*, int line)
{
    DebugStringToFile(condition, 0, file, line, kAssert, 0, 0);
}

void printf_consolev(LogType type, const char* format, va_list args)
{
    // The handler reads a copy because args is still needed for the printing below. Returning
    // false drops the line before a console is opened for it.
    if (gCurrentLogEntryHandler != nullptr)
    {
        va_list copy;
        va_copy(copy, args);
        const bool keep = gCurrentLogEntryHandler(type, format, copy);
        va_end(copy);
        if (!keep)
            return;
    }

    if (gConsoleFile == nullptr && OpenConsole() == nullptr)
        return;

    // While the choice is undecided OpenConsole returns standard output without storing it, so
    // gConsoleFile can still be null here.
    FILE* stream = gConsoleFile != nullptr ? gConsoleFile : stdout;
    va_list copy;
    va_copy(copy, args);
    vfprintf(stream, format, copy);
    va_end(copy);
    fflush(stream);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(LogType_Debug, format, args);
    va_end(args);
}

extern "C" void printf_console_log(const char* format, va_list args)
{
    printf_consolev(LogType_Log, format, args);
}

// Prints each line through printf_console, cutting those longer than the limit and dropping blank
// ones. A limit of 0 or below, apart from -1, becomes 1, since a limit of 0 would never advance
// the cursor.
void DebugTextLineByLine(const char* text, int maxLineLength)
{
    const size_t maxLength = maxLineLength == -1 ? kDefaultMaxLineLength : static_cast<size_t>(maxLineLength > 0 ? maxLineLength : 1);
    std::string line;
    const char* cursor = text;
    while (*cursor == '\n' || *cursor == '\r')
        ++cursor;
    while (*cursor != '\0')
    {
        const size_t lineLength = strcspn(cursor, "\r\n");
        const size_t printed = lineLength < maxLength ? lineLength : maxLength;
        line.assign(cursor, printed);
        printf_console("%s\n", line.c_str());
        cursor += printed;
        // Line breaks are skipped only once the line is finished. A 1500-character line at the
        // default limit prints 1023 characters, then the next turn prints the other 477.
        if (printed == lineLength)
        {
            while (*cursor == '\n' || *cursor == '\r')
                ++cursor;
        }
    }
}

void SetLogEntryHandler(LogEntryHandler handler)
{
    gCurrentLogEntryHandler = handler;
}

// The list is created on first use and lives until ReleaseLogHandlers. Duplicates are not
// filtered: a handler added twice is called twice per message.
void AddCleanLogEntryHandler(LogEntryHandler handler)
{
    if (gCleanLogEntryHandlers == nullptr)
        gCleanLogEntryHandlers = KORVA_NEW(dynamic_array<LogEntryHandler>, kMemStaticString)(kMemStaticString);
    gCleanLogEntryHandlers->push_back(handler);
}

// The stream stays the caller's to close. Each call adds the handler again, so ReleaseLogHandlers
// belongs between two calls.
void InitializeCleanedLogFile(FILE* stream)
{
    gReproductionLogFile = stream;
    AddCleanLogEntryHandler(DefaultCleanLogHandlerv);
}

// Frees the list only; the reproduction stream is neither closed nor forgotten.
void ReleaseLogHandlers()
{
    KORVA_DELETE(gCleanLogEntryHandlers, kMemStaticString);
}

void RegisterLogCallback(LogCallback callback, bool threadSafe)
{
    gLogCallbackFunc = callback;
    gLogCallbackFuncThreadSafe = threadSafe;
}

void RegisterLogPreprocessor(PreprocessCallbackFunction preprocessor) { gPreprocessor = preprocessor; }
void RegisterLogToConsole(LogToConsoleImpl function) { gLogToConsoleFunc = function; }
void RegisterRemoveImportErrorFromConsole(RemoveImportErrorFromConsoleImpl function) { gRemoveLog = function; }
void RegisterShowErrorWithMode(ShowErrorWithModeImpl function) { gShowLogWithMode = function; }

void RemoveErrorWithIdentifierFromConsole(int identifier)
{
    if (gRemoveLog != nullptr)
        gRemoveLog(identifier);
}

void ShowErrorWithMode(int identifier)
{
    if (gShowLogWithMode != nullptr)
        gShowLogWithMode(identifier);
}

void DumpCallstackConsole(const char*, const char*, int) {}

void SetConsoleLogChoice(ConsoleLogChoiceFunction choice)
{
    // Pairs with the acquire load in OpenConsole, so a thread that sees the function also sees
    // what was written before it was installed.
    gConsoleLogChoice.store(choice, std::memory_order_release);
}

// Returns the console stream, choosing it on the first decided call. Null means that no path could
// be formed or the file did not open; gConsoleFile then stays null and the next line tries again.
FILE* OpenConsole()
{
    if (gConsoleFile != nullptr)
        return gConsoleFile;

    const ConsoleLogChoiceFunction choose = gConsoleLogChoice.load(std::memory_order_acquire);
    const ConsoleLogChoice choice = choose != nullptr ? choose() : kConsoleLogUndecided;
    if (choice == kConsoleLogUndecided)
        return stdout;
    if (choice == kConsoleLogStandardOutput)
    {
        gConsoleFile = stdout;
        return gConsoleFile;
    }

    // Without HOME the path stays empty, and KORVA_LOG_FILE is not looked at either.
    const std::string home = GetStringFromEnv("HOME");
    std::string path;
    if (!home.empty())
    {
        const std::string folder = AppendPathName(home, "Library/Logs/Korva");
        CreateDirectoryRecursive(folder);
        path = GetCustomLogFile();
        if (path.empty())
            path = AppendPathName(folder, "Player.log");
    }
    gConsolePath.assign(path.c_str(), path.size());
    if (path.empty())
        return nullptr;

    // Empties a log left by an earlier run.
    gConsoleFile = fopen(path.c_str(), "w+");
    SaveStdout();
    if (gConsoleFile != nullptr)
    {
        if (dup2(fileno(gConsoleFile), STDOUT_FILENO) == -1)
            fprintf(stderr, "Failed to redirect stdout to the console file %s.\n", path.c_str());
        if (dup2(fileno(gConsoleFile), STDERR_FILENO) == -1)
            fprintf(stderr, "Failed to redirect stderr to the console file %s.\n", path.c_str());
    }
    return gConsoleFile;
}

// An empty or null path fixes the console to standard output, which also ends the questions to the
// installed choice. A path given here is not recorded, so GetConsoleLogPath does not report it.
void LogOutputToSpecificFile(const char* path)
{
    SaveStdout();
    if (path == nullptr || path[0] == '\0')
    {
        gConsoleFile = stdout;
        return;
    }
    gConsoleFile = fopen(path, "w");
    if (gConsoleFile == nullptr)
        return;
    // Standard output and standard error share the console file's descriptor, so that their
    // text and the log lines advance one file position instead of writing over each other.
    fflush(stdout);
    fflush(stderr);
    if (dup2(fileno(gConsoleFile), STDOUT_FILENO) == -1)
        fprintf(stderr, "Failed to redirect stdout to the console file %s.\n", path);
    if (dup2(fileno(gConsoleFile), STDERR_FILENO) == -1)
        fprintf(stderr, "Failed to redirect stderr to the console file %s.\n", path);
}

// Gives standard output its saved descriptor back. Standard error and gConsoleFile are left as
// they are, so log lines keep going to the log file.
void ResetStdout()
{
    // Text printed so far must reach the log file before the descriptor changes under the stream.
    fflush(stdout);
    if (gStdoutFd == -1)
        return;
    dup2(gStdoutFd, STDOUT_FILENO);
    close(gStdoutFd);
    // Makes a second call harmless and lets SaveStdout take a new duplicate later.
    gStdoutFd = -1;
    clearerr(stdout);
    if (gStdOutPositionSaved)
        fsetpos(stdout, &gStdOutPosition);
}

std::string GetConsoleLogPath()
{
    return std::string(gConsolePath.c_str(), gConsolePath.size());
}

// An unset variable and an empty one give the same empty result.
std::string GetStringFromEnv(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string GetCustomLogFile() { return GetStringFromEnv("KORVA_LOG_FILE"); }
std::string GetCleanedLogFile() { return GetStringFromEnv("KORVA_CLEANED_LOG_FILE"); }

bool IsDebuggerPresent()
{
    // Worked out once: a debugger attached later is not noticed.
    if (gDebuggerPresent == -1)
        gDebuggerPresent = ReadTracerPid() ? 1 : 0;
    return gDebuggerPresent == 1;
}
