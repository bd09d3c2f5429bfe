// The one logging call of the engine and the macros that build its arguments. Errors,
// warnings, assertions and log lines all go through DebugStringToFile.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

enum LogMode
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10,
    kAssetImportError = 0x40,
    kAssetImportWarning = 0x80,
    kScriptingError = 0x100,
    kScriptingWarning = 0x200,
    kScriptingLog = 0x400,
    kScriptCompileError = 0x800,
    kScriptCompileWarning = 0x1000,
    kStickyError = 0x2000,
    kMayIgnoreLineNumber = 0x4000,
    kReportBug = 0x8000,
    kScriptingException = 0x20000,
    kDontExtractStacktrace = 0x40000,
    kGraphCompileError = 0x100000
};

enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5
};

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int instanceID = 0, int identifier = 0);
// The same after preprocessing: the stack traces are final and are printed as given.
void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStacktrace, const char* stacktrace, int errorNum, const char* file, int line, int mode, int instanceID = 0, int identifier = 0);
extern "C" void __msl_assertion_failed(const char* condition, const char* file, const char* function, int line);

void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_consolev(LogType type, const char* format, va_list args);
extern "C" void printf_console_log(const char* format, va_list args);
// Prints a multi-line text one line at a time; -1 for maxLineLength means 1023.
void DebugTextLineByLine(const char* text, int maxLineLength = -1);

// Listeners and hooks. Each setter replaces the previous value; they are set on the main thread
// during start-up and shut-down.
typedef bool (*LogEntryHandler)(LogType type, const char* format, va_list args);
typedef void (*LogCallback)(const std::string& condition, const std::string& stackTrace, int type);
typedef void (*PreprocessCallbackFunction)(const std::string& message, std::string& strippedStacktrace, std::string& stacktrace, int errorNum, std::string& file, int* line, int mode, int instanceID);
typedef void (*LogToConsoleImpl)(const std::string& condition, int errorNum, const char* file, int line, int mode, int instanceID, int identifier);
typedef void (*RemoveImportErrorFromConsoleImpl)(int identifier);
typedef void (*ShowErrorWithModeImpl)(int identifier);

void SetLogEntryHandler(LogEntryHandler handler);
void AddCleanLogEntryHandler(LogEntryHandler handler);
void InitializeCleanedLogFile(FILE* stream);
void ReleaseLogHandlers();
void RegisterLogCallback(LogCallback callback, bool threadSafe);
void RegisterLogPreprocessor(PreprocessCallbackFunction preprocessor);
void RegisterLogToConsole(LogToConsoleImpl function);
void RegisterRemoveImportErrorFromConsole(RemoveImportErrorFromConsoleImpl function);
void RegisterShowErrorWithMode(ShowErrorWithModeImpl function);
void RemoveErrorWithIdentifierFromConsole(int identifier);
void ShowErrorWithMode(int identifier);
void DumpCallstackConsole(const char* prefix, const char* file, int line);

// The console file: the player log, or standard output.
// Whether the console is the player log is asked when a line is first printed. The player
// settings answer once they exist (they install the question); until then, and without it, lines
// go to standard output and the question is asked again at the next line.
enum ConsoleLogChoice
{
    kConsoleLogUndecided,
    kConsoleLogStandardOutput,
    kConsoleLogPlayerLog
};
typedef ConsoleLogChoice (*ConsoleLogChoiceFunction)();
void SetConsoleLogChoice(ConsoleLogChoiceFunction choice);
FILE* OpenConsole();
void LogOutputToSpecificFile(const char* path);
void ResetStdout();
std::string GetConsoleLogPath();
std::string GetStringFromEnv(const char* name);
std::string GetCustomLogFile();
std::string GetCleanedLogFile();
bool IsDebuggerPresent();

// Ordinary engine messages; `message` is any text (a const char* or a string with c_str()).
#define KORVA_LOG_MESSAGE(message, mode, instanceID) DebugStringToFile(::korva_log_text(message), 0, __FILE__, __LINE__, mode, instanceID)
#define ErrorString(message) KORVA_LOG_MESSAGE(message, kError, 0)
#define WarningString(message) KORVA_LOG_MESSAGE(message, kScriptingWarning, 0)
#define LogString(message) KORVA_LOG_MESSAGE(message, kLog, 0)
#define ErrorStringObject(message, object) KORVA_LOG_MESSAGE(message, kError, ::korva_log_instance_id(object))
#define WarningStringObject(message, object) KORVA_LOG_MESSAGE(message, kScriptingWarning, ::korva_log_instance_id(object))
#define LogStringObject(message, object) KORVA_LOG_MESSAGE(message, kLog, ::korva_log_instance_id(object))
#define FatalErrorString(message) KORVA_LOG_MESSAGE(message, kError | kFatal | kReportBug, 0)

// Reports the failed condition's text as an assertion; the program goes on.
#define Assert(condition) do { if (!(condition)) DebugStringToFile(#condition, 0, __FILE__, __LINE__, kAssert); } while (0)
#define AssertMsg(condition, message) do { if (!(condition)) KORVA_LOG_MESSAGE(message, kAssert, 0); } while (0)
// The assertion form of headers: reports the condition and stops in an attached debugger.
#define AssertBreak(condition) do { if (!(condition)) { DebugStringToFile(#condition, 0, __FILE__, __LINE__, kAssert); if (IsDebuggerPresent()) __asm__ volatile("int3"); } } while (0)

inline const char* korva_log_text(const char* text) { return text; }
template<typename String>
inline auto korva_log_text(const String& text) -> decltype(text.c_str()) { return text.c_str(); }
template<typename Object>
inline int korva_log_instance_id(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }
