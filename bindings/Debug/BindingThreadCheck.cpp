// Script constructors and field initialisers run on the loading thread, so the check names the
// usual cause in its message.
#include "bindings/Debug/BindingThreadCheck.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
const char kMainThreadOnly[] =
    " can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

void LogOffMainThread(const char* member)
{
    const std::string message = std::string(member) + kMainThreadOnly;
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, 0, 0);
}
}

void CheckServiceBindingOnMainThread(const char* member)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    // The message string is gone before raising: the raise unwinds without destructors.
    LogOffMainThread(member);
    Scripting::RaiseArgumentException("%s%s", member, kMainThreadOnly);
}
