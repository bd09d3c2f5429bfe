// How the physics bindings hand stored references across: a getter answers the live object of
// the ID only when it is of the declared class (a reference from data or a script may name an
// object of another class), and a setter takes the argument's instance ID as it is.
#pragma once

#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

template<class T>
ScriptingObjectPtr WrapperOfStored(int instanceID)
{
    return Scripting::ScriptingWrapperFor(dynamic_instanceID_cast<T*>(instanceID));
}

template<class T>
int StoredIDOf(const ReadOnlyScriptingObjectOfType<T>& argument)
{
    return argument.IsNull() ? 0 : argument.GetInstanceID();
}
