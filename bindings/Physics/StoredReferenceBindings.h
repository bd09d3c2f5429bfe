// Stored references of the physics components as scripts see them and set them.
#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

// The live object of that ID when it is of the class, else null (a reference from data may name
// an object of another class).
template<class T>
ScriptingObjectPtr WrapperOfStored(int instanceID)
{
    return Scripting::ScriptingWrapperFor(dynamic_instanceID_cast<T*>(instanceID));
}

// A setter takes the argument's instance ID as it is, resolving nothing.
template<class T>
int StoredIDOf(const ReadOnlyScriptingObjectOfType<T>& argument)
{
    return argument.IsNull() ? 0 : argument.GetInstanceID();
}
