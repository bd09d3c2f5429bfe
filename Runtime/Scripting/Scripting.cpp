// Logging of script exceptions that reach engine code.
#include "Runtime/Scripting/Scripting.h"

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int instanceID)
{
    if (exception == nullptr)
        return;
    const std::string text = SimpleGetExceptionString(exception);
    DebugStringToFile(text.c_str(), 0, "", 0, kScriptingException | kScriptingError | kLog, instanceID);
}
}
