// Scripts' access to the engine's built-in resources: a script type and a name, answered with
// the resource's script wrapper when its class is the type or derives from it.
#pragma once

#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class BuiltinResourceManager;

// An empty name raises the script ArgumentException "Invalid path"; call only from an internal
// call. A type that stands for no engine class finds nothing.
ScriptingObjectPtr GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager, ScriptingClassPtr type, const std::string& name);
// The same on the one manager; null while there is none.
ScriptingObjectPtr GetScriptingBuiltinResource(ScriptingClassPtr type, const std::string& name);
