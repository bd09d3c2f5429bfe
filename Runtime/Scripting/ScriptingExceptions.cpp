// The raising functions over the runtime's exception calls: exceptions of the core library,
// and KorvaException of the engine assembly.
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Utilities/AddressSanitizer.h"

#include <cstdio>

#if KORVA_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace
{
const size_t kMessageBufferSize = 5120;

// The runtime unwinds past the native frames between here and the script code that called in;
// the address sanitizer must forget their guard zones first, or the next frames built on that
// stack seem to overflow.
[[noreturn]] void Raise(MonoException* exception)
{
#if KORVA_ADDRESS_SANITIZER
    __asan_handle_no_return();
#endif
    mono_raise_exception(exception);
    __builtin_unreachable();
}

// The exception object is made like any other script object, in the running state; raising it
// unwinds from the state the caller is in.
MonoException* NewException(MonoImage* image, const char* namespaze, const char* className, const char* message)
{
    return InScriptRunningState([&] { return mono_exception_from_name_msg(image, namespaze, className, message); });
}

[[noreturn]] void RaiseFromImage(MonoImage* image, const char* namespaze, const char* className, const char* format, va_list arguments)
{
    char message[kMessageBufferSize];
    vsnprintf(message, sizeof(message), format, arguments);
    Raise(NewException(image, namespaze, className, message));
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
    Raise(NewException(mono_get_corlib(), "System", "NullReferenceException", ""));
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
