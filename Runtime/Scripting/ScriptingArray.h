// Element access of script arrays of objects and strings (8-byte references from byte 32 of
// the array), and script arrays made from engine string lists. Callers pass indices below the
// array's length.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

ScriptingObjectPtr GetScriptingArrayObjectElementNoRefImpl(ScriptingArrayPtr array, int index);
ScriptingStringPtr GetScriptingArrayStringElementNoRefImpl(ScriptingArrayPtr array, int index);
ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index);
ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index);
ScriptingObjectPtr* GetScriptingArrayObjectStartImpl(ScriptingArrayPtr array);
ScriptingStringPtr* GetScriptingArrayStringStartImpl(ScriptingArrayPtr array);
void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr value);
void SetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index, ScriptingStringPtr value);

namespace Scripting
{
ScriptingArrayPtr StringVectorToMono(const std::vector<KorvaStr>& strings);
ScriptingArrayPtr StringVectorToMono(const std::vector<std::string>& strings);
}
