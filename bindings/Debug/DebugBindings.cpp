// The internal calls of KorvaEngine.Debug. Log lines carry the script's file and line: the log
// preprocessor replaces this file's place with the first script frame of the stack trace.
// Logging answers on any thread; the console members check the main thread.
#include "bindings/Debug/DebugBindings.h"

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DeveloperConsole.h"
#include "Runtime/Mono/InternalCallTable.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Draws nothing: the parameters are unnamed because they are not read, and the thread check is all
// that runs.
void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, ScriptingBool)
{
    SCRIPTINGAPI_THREAD_CHECK("INTERNAL_CALL_DrawLine");
}

// Returns without pausing the player; off the main thread the check still applies.
void Debug_CUSTOM_Break()
{
    SCRIPTINGAPI_THREAD_CHECK("Break");
}

void Debug_CUSTOM_DebugBreak()
{
    SCRIPTINGAPI_THREAD_CHECK("DebugBreak");
}

// Maps 0 to a log and 1 to a warning. Any other number, such as 7 or -1, falls through to an
// error, so an unknown level is never lost or played down. Each mode also carries
// kMayIgnoreLineNumber.
int LogModeForLevel(int level)
{
    if (level == 0)
        return kMayIgnoreLineNumber | kScriptingLog;
    if (level == 1)
        return kMayIgnoreLineNumber | kScriptingWarning;
    return kMayIgnoreLineNumber | kScriptingError;
}

// Has no thread check, unlike the console members, because scripts may log from worker threads.
// The context is reduced to its instance ID, which does not resolve the object, so a wrapper whose
// object is destroyed can still be passed.
void Debug_CUSTOM_Internal_Log(int level, MonoString* message, MonoObject* context)
{
    // Kept in a local because only its c_str() pointer is handed on, and that must stay valid
    // until the logging call returns.
    const KorvaStr text = ICallString { message }.AsUTF8();
    DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, LogModeForLevel(level), Scripting::GetInstanceIDFromScriptingWrapper(context), 0);
}

// Passes the exception object itself and not a text, leaving Scripting::LogException to build the
// message and trace. The last argument is an empty string, as nothing is added here.
void Debug_CUSTOM_Internal_LogException(MonoException* exception, MonoObject* context)
{
    Scripting::LogException(exception, Scripting::GetInstanceIDFromScriptingWrapper(context), std::string());
}

// The console may not exist, in which case clearing is silently skipped after the thread check.
void Debug_CUSTOM_ClearDeveloperConsole()
{
    SCRIPTINGAPI_THREAD_CHECK("ClearDeveloperConsole");
    if (DeveloperConsole* console = GetDeveloperConsolePtr())
        console->Clear();
}

// A missing console reads as hidden. The null test must stay on the left of && so that IsVisible
// is not called on a null pointer.
ScriptingBool Debug_Get_Custom_PropDeveloperConsoleVisible()
{
    SCRIPTINGAPI_THREAD_CHECK("get_developerConsoleVisible");
    DeveloperConsole* console = GetDeveloperConsolePtr();
    return console != nullptr && console->IsVisible() ? 1 : 0;
}

// Any non-zero value opens the console. Without a console the request is dropped and not
// remembered.
void Debug_Set_Custom_PropDeveloperConsoleVisible(ScriptingBool value)
{
    SCRIPTINGAPI_THREAD_CHECK("set_developerConsoleVisible");
    if (DeveloperConsole* console = GetDeveloperConsolePtr())
        console->SetOpen(value != 0);
}

// Answers false when no build settings are loaded, so a player without them counts as a release
// build.
ScriptingBool Debug_Get_Custom_PropIsDebugBuild()
{
    SCRIPTINGAPI_THREAD_CHECK("get_isDebugBuild");
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild ? 1 : 0;
}

void Debug_CUSTOM_OpenConsoleFile()
{
    SCRIPTINGAPI_THREAD_CHECK("OpenConsoleFile");
    DeveloperConsole_OpenConsoleFile();
}

// Paired by position with s_KorvaEngineDebug_IcallFuncs: the name at index 3, Internal_Log,
// belongs to the function at index 3. Adding, removing or moving an entry means doing the same in
// both arrays.
const char* const s_KorvaEngineDebug_IcallNames[] = {
    "KorvaEngine.Debug::INTERNAL_CALL_DrawLine",
    "KorvaEngine.Debug::Break",
    "KorvaEngine.Debug::DebugBreak",
    "KorvaEngine.Debug::Internal_Log",
    "KorvaEngine.Debug::Internal_LogException",
    "KorvaEngine.Debug::ClearDeveloperConsole",
    "KorvaEngine.Debug::get_developerConsoleVisible",
    "KorvaEngine.Debug::set_developerConsoleVisible",
    "KorvaEngine.Debug::get_isDebugBuild",
    "KorvaEngine.Debug::OpenConsoleFile",
};

// The casts erase the signatures, so the compiler cannot notice a function whose parameters differ
// from its managed declaration. Check both sides when changing either.
const void* const s_KorvaEngineDebug_IcallFuncs[] = {
    reinterpret_cast<const void*>(&Debug_CUSTOM_INTERNAL_CALL_DrawLine),
    reinterpret_cast<const void*>(&Debug_CUSTOM_Break),
    reinterpret_cast<const void*>(&Debug_CUSTOM_DebugBreak),
    reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_Log),
    reinterpret_cast<const void*>(&Debug_CUSTOM_Internal_LogException),
    reinterpret_cast<const void*>(&Debug_CUSTOM_ClearDeveloperConsole),
    reinterpret_cast<const void*>(&Debug_Get_Custom_PropDeveloperConsoleVisible),
    reinterpret_cast<const void*>(&Debug_Set_Custom_PropDeveloperConsoleVisible),
    reinterpret_cast<const void*>(&Debug_Get_Custom_PropIsDebugBuild),
    reinterpret_cast<const void*>(&Debug_CUSTOM_OpenConsoleFile),
};
}

// ServiceFamiliesTests expects this function in slot 27 of the registration table.
void ExportKorvaEngineDebug()
{
    AddInternalCalls(s_KorvaEngineDebug_IcallNames, s_KorvaEngineDebug_IcallFuncs);
}
