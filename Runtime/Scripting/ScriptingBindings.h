// What every internal call has in common: the main-thread check that opens it, the boolean and
// argument types it receives, and the helpers it raises with. Internal calls run inside script
// frames: a raise unwinds into the calling script code without running C++ destructors, so a
// binding function holds no object with a destructor at the point where it raises.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadStack.h"

// The runtime's boolean: one byte, nonzero is true; results are 0 or 1.
typedef uint8_t ScriptingBool;

namespace Scripting
{
// Logs the member name followed by the fixed explanation as an error (log mode 1, with the
// binding file's path and line) and raises System.ArgumentException with the same text.
[[noreturn]] void RaiseThreadCheckFailure(const char* member, const char* file, int line);

// Raises System.StackOverflowException: a script recursed through the engine until the stack is
// nearly gone.
[[noreturn]] void RaiseStackOverflow();

// The tag number of a tag name; raises KorvaException "Tag: %s is not defined!" otherwise.
uint32_t ExtractTagThrowing(ICallString name);
}

// The interned shader property of a script string; -1 for a null string.
int32_t ScriptingStringToProperty(ICallString name);

// Opens every binding function except the few that may run on any thread.
#define SCRIPTINGAPI_THREAD_CHECK(member)                                          \
    do                                                                             \
    {                                                                              \
        if (!Thread::EqualsCurrentThreadID(Thread::mainThreadId))                  \
            Scripting::RaiseThreadCheckFailure(member, __FILE__, __LINE__);        \
    } while (0)

// Opens the internal calls that run script code again (messages, instantiation, adding
// components, new game objects): a script recursing through them gets an exception it can see
// while the stack still has room for the engine's walk and the runtime's handler.
#define SCRIPTINGAPI_STACK_CHECK()                                                 \
    do                                                                             \
    {                                                                              \
        if (IsThreadStackNearlyExhausted())                                        \
            Scripting::RaiseStackOverflow();                                       \
    } while (0)
