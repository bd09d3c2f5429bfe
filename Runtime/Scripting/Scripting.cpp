// Logging of script exceptions that reach engine code, with the text the engine assembly's
// stack-trace utility extracts from them.
#include "Runtime/Scripting/Scripting.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Turns a script exception into one log entry. LogException has scripting_stack_trace_info_for
// fill a StackTraceInfo, puts the prefix before the message and passes the text, both traces, file
// and line to the logger. The extraction is itself a call into script code, so it can throw in
// turn, and it needs the cached engine classes.
const int kExceptionLogMode = kScriptingException | kScriptingError | kLog;
}

void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info)
{
    // Reset before the early returns, so that they leave empty texts and line -1 instead of
    // whatever the caller's struct held.
    info = StackTraceInfo();
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethodPtr extract = manager != nullptr ? manager->GetCommonClasses().extractStringFromExceptionInternal : nullptr;
    if (exception == nullptr)
        return;
    // Before the engine assembly's classes are cached (its own initializer runs earlier) the
    // runtime's text of the exception stands in for the extracted one.
    if (extract == nullptr)
    {
        info.condition = SimpleGetExceptionString(exception);
        return;
    }

    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    // The exception goes in as the reference itself, while the two strings go in by address
    // because the script method writes its results there.
    void* arguments[3] = { exception, &message, &stackTrace };
    MonoException* thrown = nullptr;
    InvokeMonoMethodChecked(extract->monoMethod, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        const char* className = scripting_class_get_name(mono_object_get_class(reinterpret_cast<MonoObject*>(thrown)));
        ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '") + className
            + "' was thrown while processing the stack trace)");
        return;
    }

    info.condition = MonoStringToCpp(message);
    info.stacktrace = MonoStringToCpp(stackTrace);
    if (!info.stacktrace.empty())
    {
        // The file and line below are looked up in this stripped trace, so it must be filled
        // first.
        PostprocessStacktrace(info.stacktrace.c_str(), info.strippedStacktrace);
        int line = -1;
        std::string file;
        ExceptionToLineAndPath(info.strippedStacktrace, line, file);
        // File and line are taken over together or not at all: without a path, line keeps its -1.
        if (!file.empty())
        {
            info.file = file;
            info.line = line;
        }
    }
}

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int instanceID, const std::string& prefix)
{
    if (exception == nullptr)
        return;
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    if (!prefix.empty())
        info.condition = prefix + info.condition;
    DebugStringToFilePostprocessedStacktrace(info.condition.c_str(), info.strippedStacktrace.c_str(), info.stacktrace.c_str(),
        info.errorNum, info.file.c_str(), info.line, kExceptionLogMode, instanceID);
}
}
