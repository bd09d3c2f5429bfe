// Script exceptions met by engine code: logged with their text, naming the related object.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int instanceID);
}
