// High-level operations on game objects: adding components with every rule check, creating game
// objects from component names, queries over hierarchies and tags, the message to every game
// object, destroying objects and hierarchies, and unloading game objects without notification.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
class Transform;
class MonoScript;
struct MessageData;
class MessageIdentifier;
namespace Korva
{
class GameObject;
class Component;
}

// Adding components and creating game objects. A refused add answers null and, when error is
// given, puts the complete message there.
Korva::Component* AddComponent(Korva::GameObject& gameObject, int classID, MonoScript* script, std::string* error);
Korva::Component* AddComponent(Korva::GameObject& gameObject, const char* className, std::string* error);
// A null-terminated list of class names; each failure is logged and the list goes on.
void AddComponents(Korva::GameObject& gameObject, const char* firstName, ...);
void AddComponentsFromVAList(Korva::GameObject& gameObject, const char* firstName, va_list list);
Korva::Component* AddComponentUnchecked(Korva::GameObject& gameObject, int classID, MonoScript* script, std::string* error);
bool CanAddComponent(Korva::GameObject& gameObject, int classID);
bool CheckForAbstractClass(Korva::GameObject& gameObject, int classID, std::string& error);
Korva::GameObject& CreateGameObject(const char* name, const char* firstComponentName, ...);
Korva::GameObject& CreateGameObjectWithVAList(const char* name, const char* firstComponentName, va_list list);
Korva::GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstComponentName, ...);
void SetNameAndResetGameObject(Korva::GameObject& gameObject, const char* name);
void ActivateGameObject(Korva::GameObject& gameObject, const char* name);
void SmartResetObject(Object& object);

// Queries and broadcast.
void GetComponentsInChildren(Korva::GameObject& gameObject, bool includeInactive, int classID, dynamic_array<Korva::Component*>& components);
Korva::Component* FindAncestorComponentImpl(Korva::GameObject& gameObject, int classID);
Korva::Component* FindAncestorComponentExactTypeImpl(Korva::GameObject& gameObject, int classID);
Korva::GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<Korva::GameObject*>& gameObjects);
void SendMessageToEveryone(const MessageIdentifier& message, MessageData data);
Korva::Component* GetComponentWithScript(Korva::GameObject& gameObject, int classID, MonoScript* script);
std::string KorvaObjectToString(Object* object);

// Destruction and unloading.
void DestroyObjectHighLevel(Object* object, bool forceDestroy = false);
bool CanReplaceComponent(Korva::Component& component, int replacementClassID, std::string& error);
bool CanRemoveComponent(Korva::Component& component, std::string& error);
std::string GetComponentOrScriptName(Korva::Component& component);
void DestroyGameObjectHierarchy(Korva::GameObject& gameObject);
void DestroyTransformComponentAndChildHierarchy(Transform& transform);
bool UnloadGameObjectHierarchy(Korva::GameObject& gameObject);
void UnloadGameObjectAndComponents(Korva::GameObject& gameObject);

// What adding, finding, naming and destroying components ask of script components and script
// classes; the script runtime installs them at start-up. Without them (the object layer's own
// programs) no class has a script counterpart and no script component can be added.
struct ScriptComponentHooks
{
    // The script class that a script component runs, and the script counterpart of an engine
    // class; null when there is none.
    ScriptingClassPtr (*classOfScriptComponent)(Korva::Component& behaviour);
    ScriptingClassPtr (*classOfEngineClass)(int classID);
    ScriptingClassPtr (*classOfScript)(MonoScript& script);
    // Whether klass is type or derives from it.
    bool (*isSubclassOf)(ScriptingClassPtr klass, ScriptingClassPtr type);
    const char* (*className)(ScriptingClassPtr klass);
    const char* (*classNamespace)(ScriptingClassPtr klass);
    // The types that the class's required-component attributes name, in order (null where an
    // entry names none).
    void (*requiredComponentTypes)(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& types);
    // The script asset that runs the class at run time, or null.
    MonoScript* (*findRuntimeScript)(ScriptingClassPtr klass);
    // False, with the complete message, when the script cannot be added as a component.
    bool (*checkScriptCanBeAdded)(MonoScript& script, std::string& error);
    // A new script component's script, set once it is on its game object, and its defaults.
    void (*setScript)(Korva::Component& behaviour, MonoScript& script);
    void (*resetNewScriptComponent)(Korva::Component& behaviour);
    bool (*hasScriptInstance)(Korva::Component& behaviour);
    bool (*isScriptComponentBeingDestroyed)(Korva::Component& behaviour);
    // The name of the script a script component runs; false when it runs none.
    bool (*scriptNameOf)(Korva::Component& behaviour, std::string& name);
};
void SetScriptComponentHooks(const ScriptComponentHooks* hooks);
