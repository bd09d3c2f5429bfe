// The script-type tests that loads by type share: an object matches a script type through its
// wrapper's class, and a game object stands for its first component of that type.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
namespace Korva
{
class GameObject;
}

// The wrapper's class is the class, derives from it or implements it.
bool IsOfScriptClass(Object& object, ScriptingClassPtr klass);
// The game object's first component whose wrapper is of the class, or null (nothing logged).
Object* FirstComponentOfScriptClass(Korva::GameObject& gameObject, ScriptingClassPtr klass);
