// Game object creation and component adding on behalf of script code.
#include "Runtime/Mono/MonoGameObjectCreation.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
// Refusals are plain log entries tied to the game object, when it still exists.
ScriptingObjectPtr WrapperOrLog(Korva::Component* component, int gameObjectInstanceID, const std::string& error)
{
    // Shared end of both ways to add a component. A refusal is not an error to the caller beyond
    // the null result; the text that the add left in the string goes to the log.
    if (component != nullptr)
        return Scripting::ScriptingWrapperFor(component);
    // Goes by ID instead of by reference, so a game object that is gone is never touched. The log
    // entry then has the context 0.
    const int context = Object::IDToPointer(gameObjectInstanceID) != nullptr ? gameObjectInstanceID : 0;
    DebugStringToFile(error.c_str(), 0, __FILE__, __LINE__, kLog, context);
    return nullptr;
}
}

Korva::GameObject& MonoCreateGameObject(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

// Picks the way by class: one derived from MonoBehaviour needs a MonoScript to go with the
// component, while any other is added by its name.
ScriptingObjectPtr MonoAddComponentWithType(Korva::GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool newScriptAsset)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr klass = manager->GetScriptingTypeRegistry().GetType(systemTypeInstance);
    if (klass == nullptr)
        return nullptr;

    // Taken before the add, because afterwards the reference may no longer name a live object.
    const int gameObjectInstanceID = gameObject.GetInstanceID();
    std::string error;
    Korva::Component* component = nullptr;
    MonoManager* monoManager = GetMonoManagerPtr();
    ScriptingClassPtr monoBehaviourClass = monoManager != nullptr ? monoManager->GetCommonClasses().monoBehaviour : nullptr;
    // Without a MonoManager there is no base class to compare with, and the type goes the way of
    // the engine classes.
    if (monoBehaviourClass != nullptr && scripting_class_is_subclass_of(klass, monoBehaviourClass))
    {
        // A runtime script already known for the class is reused. One is created when none is
        // found, or without looking when the caller asks for a new script asset.
        MonoScript* script = newScriptAsset ? nullptr : manager->GetRuntimeScripts().FindRuntimeScript(klass);
        if (script == nullptr)
            script = CreateMonoScriptFromScriptingType(klass);
        component = AddComponent(gameObject, kMonoBehaviourClassID, script, &error);
        // The script is given here when the component adding left it out.
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        // Compared by instance ID, so a component that already has this script is not assigned it
        // a second time.
        if (behaviour != nullptr && script != nullptr && behaviour->GetScript().GetInstanceID() != script->GetInstanceID())
            behaviour->SetScript(PPtr<MonoScript>(script));
    }
    else
    {
        // By the engine class of the script class's name; a class without one gets the add's message.
        component = AddComponent(gameObject, scripting_class_get_name(klass), &error);
    }
    return WrapperOrLog(component, gameObjectInstanceID, error);
}

ScriptingObjectPtr MonoAddComponent(Korva::GameObject& gameObject, const char* className)
{
    const int gameObjectInstanceID = gameObject.GetInstanceID();
    std::string error;
    Korva::Component* component = AddComponent(gameObject, className, &error);
    return WrapperOrLog(component, gameObjectInstanceID, error);
}
