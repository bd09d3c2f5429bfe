// The engine side of the script API's object services: named messages to the script components
// of a game object, its parents or its hierarchy; component searches by engine or script
// class; finding all objects of a type; destroying and unloading; creating scriptable objects.
#pragma once

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/KorvaString.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
namespace Korva
{
class GameObject;
class Component;
}

namespace Scripting
{
// Each answers whether at least one script method received the message.
bool SendScriptingMessage(Korva::GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
bool SendScriptingMessageUpwards(Korva::GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
bool BroadcastScriptingMessage(Korva::GameObject& gameObject, const char* name, ScriptingObjectPtr argument);
// The script API's options (require a receiver) are left to the binding layer.
bool SendScriptingMessage(Korva::GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int options);
bool SendScriptingMessageUpwards(Korva::GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int options);
bool BroadcastScriptingMessage(Korva::GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int options);

// A null type object raises the script ArgumentException; a type that is no loaded class gives
// null. The flag is not used.
ScriptingObjectPtr ScriptingGetComponentOfType(Korva::GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool generateErrors);
ScriptingObjectPtr ScriptingGetComponentOfType(Korva::GameObject& gameObject, ScriptingClassPtr klass);
// An array of the searched class when typed, else of Component.
ScriptingArrayPtr ScriptingGetComponentsOfType(Korva::GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool typedArray, bool recursive, bool includeInactive);
// The first component whose engine class or script class has that name, or null.
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(Korva::GameObject& gameObject, const KorvaStr& name);
ScriptingObjectPtr GetComponentObjectToScriptingObject(Object* component, Korva::GameObject& gameObject, int classID);
ScriptingObjectPtr GetComponentObjectToScriptingObject(Korva::Component* component, Korva::GameObject& gameObject, int classID);

enum FindObjectsMode
{
    kFindIncludingAssets = 0,
    kFindSceneObjects = 1,
    kFindAllObjects = 2
};
// Wrappers of the live objects of the type, in instance-ID order; null for a bad type.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr systemTypeInstance, int mode);

void DestroyObjectFromScripting(PPtr<Object> object, float delay);
// Assets are never destroyed here; the flag is not used.
void DestroyObjectFromScriptingImmediate(Object* object, bool allowDestroyingAssets);
void UnloadAssetFromScripting(Object* object);

ScriptingObjectPtr CreateScriptableObject(const std::string& className);
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemTypeInstance);
// A scriptable object made with the script's `new`: binds an engine object to the wrapper.
void CreateEngineScriptableObject(ScriptingObjectPtr wrapper);
}
