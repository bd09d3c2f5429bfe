// Creating game objects and adding components for script code: a new game object with its
// Transform, and a component added by script type or by class name, answered as its wrapper.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Korva
{
class GameObject;
}

// A game object with one Transform, named "New Game Object" for a null name.
Korva::GameObject& MonoCreateGameObject(const char* name);
// The new component's wrapper, or null: an unresolvable type silently, a refused add with the
// reason logged (log mode 4) against the game object.
ScriptingObjectPtr MonoAddComponentWithType(Korva::GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool newScriptAsset);
ScriptingObjectPtr MonoAddComponent(Korva::GameObject& gameObject, const char* className);
