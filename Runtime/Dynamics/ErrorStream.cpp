// The physics kit's messages through the engine's one logging call.
#include "Runtime/Dynamics/ErrorStream.h"

#include "Runtime/Utilities/LogAssert.h"

// Forwards what the kit reports and keeps no state between calls; kError or kAssert tells the
// engine which kind of report it gets.
void ErrorStream::reportError(NxErrorCode code, const char* message, const char* file, int line)
{
    if (code == NXE_DB_WARNING)
        return;
    DebugStringToFile(message, 0, file, line, kError, 0);
}

NxAssertResponse ErrorStream::reportAssertViolation(const char* message, const char* file, int line)
{
    DebugStringToFile(message, 0, file, line, kAssert, 0);
    // The kit is told to carry on after the failed assertion.
    return NX_AR_CONTINUE;
}

void ErrorStream::print(const char* message)
{
    LogString(message);
}
