// The components that a script class requires on its game object, as its attributes name
// them; adding and removing components consult them.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoBehaviour;

// The type objects that the script class's required-component attributes name, or null.
ScriptingArrayPtr RequiredComponentsOf(ScriptingClassPtr klass);
ScriptingArrayPtr RequiredComponentsOf(MonoBehaviour& behaviour);
