// The field that follows the native pointer in the GUI's script objects over native values:
// whether the object owns what the pointer names (an event), or the style it borrows its
// native value from (a style's states and offsets).
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace GUIScriptFields
{
const size_t kSecondFieldOffset = Scripting::kFirstFieldOffset + sizeof(void*);

template<class T>
T Read(ScriptingObjectPtr object)
{
    T value;
    memcpy(&value, reinterpret_cast<const char*>(object) + kSecondFieldOffset, sizeof(value));
    return value;
}

template<class T>
void Write(ScriptingObjectPtr object, T value)
{
    memcpy(reinterpret_cast<char*>(object) + kSecondFieldOffset, &value, sizeof(value));
}
}
