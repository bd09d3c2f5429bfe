// The engine side of the script API's object services: messages by name, component searches
// by engine or script class, finding the objects of a type, and destruction from scripts.
#include "Runtime/Scripting/ScriptObjectServices.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingTypeRegistry.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectArray.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

using Korva::Component;
using Korva::GameObject;

namespace
{
ScriptingClassPtr ClassOfType(ScriptingObjectPtr systemTypeInstance)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || systemTypeInstance == nullptr)
        return nullptr;
    return manager->GetScriptingTypeRegistry().GetType(systemTypeInstance);
}

// Calls the method on one script instance: without the value when it takes no parameter,
// with it when it takes one; other parameter counts are reported and skipped.
bool CallMessageMethod(MonoBehaviour& behaviour, ScriptingMethodPtr method, const char* name, ScriptingObjectPtr argument)
{
    const int parameters = scripting_method_get_argument_count(method);
    if (parameters > 1 || parameters < 0)
    {
        ErrorStringObject(std::string("Failed to call function ") + name + " of class " + mono_class_get_name(behaviour.GetClass()) + "\n"
            + "Calling function " + name + " with 1 parameter but the function requires " + std::to_string(parameters) + ".", &behaviour);
        return false;
    }
    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    if (parameters == 1)
    {
        MonoType* parameterType = nullptr;
        void* iterator = nullptr;
        MonoMethodSignature* signature = mono_method_signature(method->monoMethod);
        parameterType = signature != nullptr ? mono_signature_get_params(signature, &iterator) : nullptr;
        const bool valueType = parameterType != nullptr && mono_class_is_valuetype(mono_class_from_mono_type(parameterType));
        if (valueType && argument != nullptr)
            invocation.AddStruct(mono_object_unbox(argument));
        else
            invocation.AddObject(argument);
    }
    invocation.Invoke();
    return true;
}

bool SendToGameObject(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActive())
        return false;
    const int gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        MonoScript* script = dynamic_instanceID_cast<MonoScript*>(behaviour->GetScript().GetInstanceID());
        ScriptingMethodPtr method = script != nullptr ? script->FindMethod(name) : nullptr;
        if (method == nullptr)
            continue;
        received |= CallMessageMethod(*behaviour, method, name, argument);
        // A receiver may have destroyed the game object.
        if (Object::IDToPointer(gameObjectID) == nullptr)
            return true;
    }
    return received;
}

bool BroadcastRecursive(Transform& transform, const char* name, ScriptingObjectPtr argument)
{
    bool received = false;
    const int transformID = transform.GetInstanceID();
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        received |= SendToGameObject(*gameObject, name, argument);
    for (int i = 0; Object::IDToPointer(transformID) != nullptr && i < transform.GetChildrenCount(); ++i)
        received |= BroadcastRecursive(*transform.GetChild(i), name, argument);
    return received;
}

bool MatchesEngineClass(int componentClassID, int wantedClassID)
{
    if (componentClassID == wantedClassID)
        return true;
    if (wantedClassID == kTransformClassID || wantedClassID == kCameraClassID || wantedClassID == kAnimationClassID)
        return false;
    return IsDerivedFrom(componentClassID, wantedClassID);
}

// Appends the matches of one game object, then of its children when recursive; stops at the
// first one when firstOnly.
void CollectComponents(GameObject& gameObject, ScriptingClassPtr klass, int classID, bool recursive, bool includeInactive,
    bool firstOnly, dynamic_array<Component*>& found)
{
    if (!includeInactive && !gameObject.IsActive())
        return;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int componentClassID = gameObject.GetComponentClassIDAtIndex(i);
        bool matches;
        if (classID != -1 && classID != kMonoBehaviourClassID)
            matches = MatchesEngineClass(componentClassID, classID);
        else
        {
            matches = false;
            if (IsDerivedFrom(componentClassID, kMonoBehaviourClassID))
            {
                MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
                ScriptingClassPtr scriptClass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
                matches = scriptClass != nullptr && scripting_class_is_subclass_of(scriptClass, klass);
            }
        }
        if (!matches)
            continue;
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
        {
            found.push_back(component);
            if (firstOnly)
                return;
        }
    }
    if (!recursive)
        return;
    Transform* transform = gameObject.QueryComponentExactTypeImplementation(kTransformClassID) != nullptr
        ? static_cast<Transform*>(gameObject.QueryComponentExactTypeImplementation(kTransformClassID)) : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (firstOnly && !found.empty())
            return;
        if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
            CollectComponents(*child, klass, classID, recursive, includeInactive, firstOnly, found);
    }
}

int EngineClassIDOf(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->ClassIDForScriptingClass(klass) : -1;
}

ScriptingArrayPtr WrapperArray(ScriptingClassPtr elementClass, const dynamic_array<Object*>& objects)
{
    ScriptingArrayPtr array = Scripting::NewScriptingObjectArray(elementClass, (int)objects.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < objects.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, Scripting::ScriptingWrapperFor(objects[i]));
    return array;
}
}

namespace Scripting
{
bool SendScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    return SendToGameObject(gameObject, name, argument);
}

bool SendScriptingMessageUpwards(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    Transform* transform = gameObject.GetComponentT<Transform>();
    if (transform == nullptr)
        return SendToGameObject(gameObject, name, argument);
    bool received = false;
    const int transformID = transform->GetInstanceID();
    while (transform != nullptr)
    {
        if (GameObject* owner = transform->GetGameObjectPtr())
            received |= SendToGameObject(*owner, name, argument);
        if (Object::IDToPointer(transformID) == nullptr)
            break;
        transform = transform->GetParent();
    }
    return received;
}

bool BroadcastScriptingMessage(GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    Transform* transform = gameObject.GetComponentT<Transform>();
    if (transform == nullptr)
        return SendToGameObject(gameObject, name, argument);
    return BroadcastRecursive(*transform, name, argument);
}

bool SendScriptingMessage(GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int)
{
    return SendScriptingMessage(gameObject, name.c_str(), argument);
}

bool SendScriptingMessageUpwards(GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int)
{
    return SendScriptingMessageUpwards(gameObject, name.c_str(), argument);
}

bool BroadcastScriptingMessage(GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int)
{
    return BroadcastScriptingMessage(gameObject, name.c_str(), argument);
}

ScriptingObjectPtr ScriptingGetComponentOfType(GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool)
{
    if (systemTypeInstance == nullptr)
        RaiseArgumentException("Type can not be null.");
    return ScriptingGetComponentOfType(gameObject, ClassOfType(systemTypeInstance));
}

ScriptingObjectPtr ScriptingGetComponentOfType(GameObject& gameObject, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    dynamic_array<Component*> found{MemLabelId(kMemTempAllocId)};
    CollectComponents(gameObject, klass, EngineClassIDOf(klass), false, true, true, found);
    return found.empty() ? nullptr : ScriptingWrapperFor(found[0]);
}

ScriptingArrayPtr ScriptingGetComponentsOfType(GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool typedArray, bool recursive, bool includeInactive)
{
    ScriptingClassPtr klass = ClassOfType(systemTypeInstance);
    dynamic_array<Component*> found{MemLabelId(kMemTempAllocId)};
    if (klass != nullptr)
        CollectComponents(gameObject, klass, EngineClassIDOf(klass), recursive, includeInactive, false, found);
    // An unresolvable type has no class of its own for a typed result: it gets Component.
    ScriptingClassPtr elementClass = typedArray && klass != nullptr ? klass : ScriptingClassForClassID(kComponentClassID);
    ScriptingArrayPtr array = NewScriptingObjectArray(elementClass, (int)found.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayObjectElementImpl(array, (int)i, ScriptingWrapperFor(found[i]));
    return array;
}

ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(GameObject& gameObject, const KorvaStr& name)
{
    const int classID = Object::StringToClassID(name.c_str());
    if (classID != -1 && IsDerivedFrom(classID, kComponentClassID))
        return ScriptingWrapperFor(gameObject.QueryComponentImplementation(classID));
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetRuntimeScripts().FindRuntimeScript(name) : nullptr;
    ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance != nullptr && scripting_class_is_subclass_of(mono_object_get_class(instance), klass))
            return instance;
    }
    return nullptr;
}

ScriptingObjectPtr GetComponentObjectToScriptingObject(Object* component, GameObject&, int)
{
    return ScriptingWrapperFor(component);
}

ScriptingObjectPtr GetComponentObjectToScriptingObject(Component* component, GameObject&, int)
{
    return ScriptingWrapperFor(component);
}

ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr systemTypeInstance, int mode)
{
    ScriptingClassPtr klass = ClassOfType(systemTypeInstance);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = GetClassIDFromScriptingClass(klass);
    if (classID == -1)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from KorvaEngine.Object. Type is ") + scripting_class_get_name(klass) + ".");
        return nullptr;
    }
    dynamic_array<int> instanceIDs{MemLabelId(kMemTempAllocId)};
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    std::sort(instanceIDs.begin(), instanceIDs.end());
    dynamic_array<Object*> kept{MemLabelId(kMemTempAllocId)};
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        Object* object = Object::IDToPointer(instanceIDs[i]);
        if (object == nullptr)
            continue;
        if (mode != kFindAllObjects && (object->GetHideFlags() & 4) != 0)
            continue;
        if (mode == kFindSceneObjects)
        {
            if (object->IsPersistent())
                continue;
            const int objectClassID = object->GetClassID();
            if (objectClassID == kGameObjectClassID && !static_cast<GameObject*>(object)->IsActive())
                continue;
            if (IsDerivedFrom(objectClassID, kComponentClassID))
            {
                GameObject* owner = static_cast<Component*>(object)->GetGameObjectPtr();
                const bool scriptableObject = IsDerivedFrom(objectClassID, kMonoBehaviourClassID) && owner == nullptr;
                if (!scriptableObject && (owner == nullptr || !owner->IsActive()))
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        if (wrapper == nullptr)
            continue;
        if (IsDerivedFrom(object->GetClassID(), kMonoBehaviourClassID) && !scripting_class_is_subclass_of(mono_object_get_class(wrapper), klass))
            continue;
        kept.push_back(object);
    }
    return WrapperArray(klass, kept);
}

void DestroyObjectFromScripting(PPtr<Object> reference, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = reference.GetInstanceID() != 0 ? dynamic_instanceID_cast<Object*>(reference.GetInstanceID()) : nullptr;
    if (object == nullptr)
        return;
    if (delay <= 0.0F)
    {
        if (IsDerivedFrom(object->GetClassID(), kBehaviourClassID))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->GetClassID() == kGameObjectClassID)
        {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            dynamic_array<GameObject*> owners{MemLabelId(kMemTempAllocId)};
            owners.push_back(&gameObject);
            if (Transform* transform = gameObject.GetComponentT<Transform>())
            {
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (GameObject* child = transform->GetChild(i)->GetGameObjectPtr())
                        owners.push_back(child);
            }
            for (size_t o = 0; o < owners.size(); ++o)
            {
                for (int i = 0; i < owners[o]->GetComponentCount(); ++i)
                {
                    if (!IsDerivedFrom(owners[o]->GetComponentClassIDAtIndex(i), kBehaviourClassID))
                        continue;
                    if (Behaviour* behaviour = static_cast<Behaviour*>(owners[o]->GetComponentPtrAtIndex(i)))
                        behaviour->SetEnabled(false);
                }
            }
        }
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    if (object != nullptr)
        DestroyObjectHighLevel(object, false);
}
}
