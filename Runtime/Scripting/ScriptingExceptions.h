// Raising script exceptions from internal calls: the message is formatted with printf rules
// into 5120 bytes (longer texts are cut), and raising never returns to the caller; the runtime
// unwinds to the calling script code, so callers hold nothing that needs destruction.
#pragma once

#include <cstdarg>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
[[noreturn]] void RaiseNullExceptionObject(ScriptingObjectPtr wrapper);
[[noreturn]] void RaiseMonoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseManagedException(const char* namespaze, const char* className, const char* format, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseIfNull(const void* pointer);
void RaiseIfNull(ScriptingObjectPtr wrapper);

[[noreturn]] void RaiseDotNetExceptionImpl(const char* namespaze, const char* className, const char* format, va_list arguments);
[[noreturn]] void RaiseSystemExceptionImpl(const char* className, const char* format, va_list arguments);
}
