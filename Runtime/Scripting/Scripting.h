// Script exceptions met by engine code: their message and stack trace as the engine
// assembly extracts them, and the one log line that reports them with file, line and the
// related object.
#pragma once

#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct StackTraceInfo
{
    std::string condition;
    std::string strippedStacktrace;
    std::string stacktrace;
    int errorNum = 0;
    std::string file;
    int line = -1;
};

namespace Scripting
{
// Logged as an exception (log mode 0x20104); a non-empty prefix goes before the message.
void LogException(ScriptingExceptionPtr exception, int instanceID, const std::string& prefix = std::string());
}
