// What adding, finding, naming and destroying components ask of script components and script
// classes (GameObjectUtility, in the object layer), answered by the script runtime and installed
// when the program starts.
#include "Runtime/Misc/GameObjectUtility.h"

#include <string>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptRequiredComponents.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The hooks take the general component type, and this cast is not checked at run time: the caller
// must already know that the component is a MonoBehaviour.
MonoBehaviour& AsScriptComponent(Korva::Component& behaviour)
{
    return static_cast<MonoBehaviour&>(behaviour);
}

ScriptingClassPtr ClassOfScriptComponent(Korva::Component& behaviour)
{
    return AsScriptComponent(behaviour).GetClass();
}

ScriptingClassPtr ClassOfScript(MonoScript& script)
{
    return script.GetClass();
}

bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr type)
{
    // The false leaves interfaces out, so implementing one does not count as deriving from it. A
    // class counts as a subclass of itself.
    return mono_class_is_subclass_of(klass, type, false);
}

// Appends to the list without clearing it, and adds nothing when there is no array of
// requirements.
void RequiredComponentTypes(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& types)
{
    ScriptingArrayPtr required = RequiredComponentsOf(klass);
    if (required == nullptr)
        return;
    const uintptr_t count = mono_array_length(required);
    for (uintptr_t i = 0; i < count; ++i)
    {
        MonoReflectionType* typeObject = mono_array_get(required, MonoReflectionType*, i);
        // A null element is kept as a null class, so [A, null, B] appends three entries and the
        // caller has to expect the gap.
        types.push_back(typeObject != nullptr ? mono_class_from_mono_type(mono_reflection_type_get_type(typeObject)) : nullptr);
    }
}

MonoScript* FindRuntimeScriptOfClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetRuntimeScripts().FindRuntimeScript(klass) : nullptr;
}

// Turns the script's type code into a refusal text, or null when the script may be added. Each
// text holds exactly one %s, which CheckScriptCanBeAdded fills with the script's name.
const char* ScriptTypeMessage(const MonoScript& script)
{
    const int type = script.GetScriptType();
    if (type == 0)
        return nullptr;
    if (type == -3)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
    // The order picks the message: an editor script with code -4 gets this text and not the
    // abstract class one, while with code -3 it gets the file name text above.
    if (script.IsEditorScript())
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the 'Editor' folder.";
    switch (type)
    {
    case -5: return "Can't add script behaviour %s. The script can't be an interface!";
    case -4: return "Can't add script behaviour %s. The script class can't be abstract!";
    case -1: return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
    case -6: return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    default: return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    }
}

bool CheckScriptCanBeAdded(MonoScript& script, std::string& error)
{
    const char* message = ScriptTypeMessage(script);
    if (message == nullptr)
        return true;
    error = Format(message, script.GetName());
    return false;
}

void SetScriptOfComponent(Korva::Component& behaviour, MonoScript& script)
{
    AsScriptComponent(behaviour).SetScript(PPtr<MonoScript>(&script));
}

void ResetNewScriptComponent(Korva::Component& behaviour)
{
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(AsScriptComponent(behaviour));
}

bool HasScriptInstance(Korva::Component& behaviour)
{
    return AsScriptComponent(behaviour).GetInstance() != nullptr;
}

bool IsScriptComponentBeingDestroyed(Korva::Component& behaviour)
{
    return AsScriptComponent(behaviour).IsBeingDestroyed();
}

// Returns false and leaves the name untouched when the component has no script.
bool ScriptNameOf(Korva::Component& component, std::string& name)
{
    MonoBehaviour& behaviour = AsScriptComponent(component);
    MonoScript* script = behaviour.GetScript();
    if (script == nullptr)
        return false;
    // A script asset made at run time for a class carries no name of its own.
    name = script->GetName()[0] != '\0' ? std::string(script->GetName()) : std::string(behaviour.GetScriptClassName().c_str());
    return true;
}

// Entries are matched to the struct's members by position. The class name and namespace functions
// have the same signature, so swapping them would still compile.
const ScriptComponentHooks kScriptComponentHooks = {
    &ClassOfScriptComponent, &Scripting::ClassIDToScriptingType, &ClassOfScript, &IsSubclassOf,
    &mono_class_get_name, &mono_class_get_namespace, &RequiredComponentTypes, &FindRuntimeScriptOfClass,
    &CheckScriptCanBeAdded, &SetScriptOfComponent, &ResetNewScriptComponent, &HasScriptInstance,
    &IsScriptComponentBeingDestroyed, &ScriptNameOf,
};

// Installed when the program starts, so that script components are added, found and destroyed
// by the same rules in every program that links scripts.
struct ScriptComponentHooksInstaller
{
    // Runs during static initialisation and hands the table over by address, which works because
    // the table lives as long as the program. Static objects in other source files may be built
    // earlier and cannot count on the hooks.
    ScriptComponentHooksInstaller() { SetScriptComponentHooks(&kScriptComponentHooks); }
} s_ScriptComponentHooksInstaller;
}
