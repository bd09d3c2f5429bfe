// Shader property names as the shader, material, compute and drawing bindings receive them: the
// interned ID that Shader.PropertyToID handed out, or a string interned on the way in.
#pragma once

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Scripting/ScriptingBindings.h"

inline Tintcraft::FastPropertyName PropertyOfID(int nameID)
{
    Tintcraft::FastPropertyName name;
    name.index = nameID;
    return name;
}

// A null string is ID -1, which no property has.
inline Tintcraft::FastPropertyName PropertyOfString(ICallString name)
{
    return PropertyOfID(ScriptingStringToProperty(name));
}
