// The raising functions over the runtime's exception calls: exceptions of the core library,
// and KorvaException of the engine assembly.
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <cstdio>

namespace
{
const size_t kMessageBufferSize = 5120;

[[noreturn]] void RaiseFromImage(MonoImage* image, const char* namespaze, const char* className, const char* format, va_list arguments)
{
    char message[kMessageBufferSize];
    vsnprintf(message, sizeof(message), format, arguments);
    MonoException* exception = mono_exception_from_name_msg(image, namespaze, className, message);
    mono_raise_exception(exception);
    __builtin_unreachable();
}

MonoImage* EngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetScriptImages().empty() || manager->GetScriptImages()[MonoManager::kEngineAssembly] == nullptr)
        return mono_get_corlib();
    return manager->GetScriptImages()[MonoManager::kEngineAssembly];
}
}

namespace Scripting
{
void RaiseDotNetExceptionImpl(const char* namespaze, const char* className, const char* format, va_list arguments)
{
    RaiseFromImage(mono_get_corlib(), namespaze, className, format, arguments);
}

void RaiseSystemExceptionImpl(const char* className, const char* format, va_list arguments)
{
    RaiseDotNetExceptionImpl("System", className, format, arguments);
}

void RaiseNullExceptionObject(ScriptingObjectPtr)
{
    mono_raise_exception(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
    __builtin_unreachable();
}

void RaiseMonoException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseFromImage(EngineImage(), "KorvaEngine", "KorvaException", format, arguments);
}

void RaiseManagedException(const char* namespaze, const char* className, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseDotNetExceptionImpl(namespaze, className, format, arguments);
}

void RaiseSecurityException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseDotNetExceptionImpl("System.Security", "SecurityException", format, arguments);
}

void RaiseInvalidOperationException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseSystemExceptionImpl("InvalidOperationException", format, arguments);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseSystemExceptionImpl("ArgumentException", format, arguments);
}

void RaiseNullException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseSystemExceptionImpl("NullReferenceException", format, arguments);
}

void RaiseOutOfRangeException(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    RaiseSystemExceptionImpl("IndexOutOfRangeException", format, arguments);
}

void RaiseIfNull(const void* pointer)
{
    if (pointer == nullptr)
        RaiseNullException("(null)");
}

void RaiseIfNull(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        RaiseNullException("(null)");
}
}
