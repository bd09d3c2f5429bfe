// Adding components with their rules, creating game objects, hierarchy and tag queries, the
// message to every game object, high-level destruction in two passes with one batch, and the
// unloading of game objects without notification.
#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
ProfilerInformation gDestroyProfile("Destroy", kProfilerOther);

const int kMainCameraTag = 5;
const int kHideFlagsNotEditable = 8;
const char kEnginePrefix[] = "KorvaEngine.";
const size_t kEnginePrefixLength = sizeof(kEnginePrefix) - 1;
const char kMultipleDestroyMessage[] = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

void SetError(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
}

bool IsComponentClass(int classID)
{
    return Object::ClassIDToRTTI(classID) != nullptr && IsDerivedFrom(classID, kComponentClassID);
}

const char* ScriptTypeMessage(const MonoScript& script)
{
    const int type = script.GetScriptType();
    if (type == 0)
        return nullptr;
    if (type == -3)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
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

Transform* GetTransformOf(GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentExactTypeImplementation(kTransformClassID));
}

const char kActivationDestroyMessage[] = "Cannot destroy GameObject while it is being activated or deactivated.";

Component* AddComponentInternal(GameObject& gameObject, int classID, MonoScript* script, std::set<const void*>& scriptClasses, std::string* error)
{
    const char* className = Object::ClassIDToString(classID);
    if (!IsComponentClass(classID))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className != nullptr ? className : ""));
        return nullptr;
    }
    if (Component* conflicting = gameObject.FindConflictingComponentPtr(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
            className, gameObject.GetName(), conflicting->GetClassName()));
        return nullptr;
    }
    if (gameObject.CountDerivedComponents(classID) != 0 && !DoesComponentAllowMultipleInclusion(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!", className, gameObject.GetName()));
        return nullptr;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagsNotEditable) != 0)
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
            className, gameObject.GetName()));
        return nullptr;
    }

    const ComponentClassSet& required = FindRequiredComponentsForComponent(classID);
    for (size_t i = 0; i < required.size(); ++i)
    {
        const int requiredClassID = required[i];
        if (gameObject.CountDerivedComponents(requiredClassID) != 0)
            continue;
        std::string requiredError;
        if (!CheckForAbstractClass(gameObject, requiredClassID, requiredError) ||
            AddComponentInternal(gameObject, requiredClassID, nullptr, scriptClasses, &requiredError) == nullptr)
        {
            ErrorString(requiredError);
            return nullptr;
        }
    }

    if (classID == kMonoBehaviourClassID)
    {
        if (script == nullptr)
        {
            SetError(error, "Can't add script behaviour because the script couldn't be found.");
            return nullptr;
        }
        if (const char* message = ScriptTypeMessage(*script))
        {
            SetError(error, Format(message, script->GetName()));
            return nullptr;
        }
        scriptClasses.insert(script->GetClass());
    }

    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti != nullptr && rtti->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.", className, className));
        return nullptr;
    }
    return AddComponentUnchecked(gameObject, classID, script, error);
}

void CollectChildrenComponents(GameObject& gameObject, bool includeInactive, int classID, dynamic_array<Component*>& components)
{
    if (includeInactive || gameObject.IsActive())
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
                if (Component* component = gameObject.GetComponentPtrAtIndex(i))
                    components.push_back(component);
    }
    Transform* transform = GetTransformOf(gameObject);
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child != nullptr && child->GetGameObject() != nullptr)
            CollectChildrenComponents(*child->GetGameObject(), includeInactive, classID, components);
    }
}

// First pass: notification top-down; answers the number of objects to free.
uint64_t WillDestroyHierarchy(GameObject& gameObject)
{
    if (gameObject.IsActivationInProgress())
    {
        ErrorStringObject(kActivationDestroyMessage, &gameObject);
        return 0;
    }
    gameObject.InvokeDestroyedCallback();
    gameObject.WillDestroyGameObject();
    uint64_t count = (uint64_t)gameObject.GetComponentCount() + 1;
    if (Transform* transform = GetTransformOf(gameObject))
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (child != nullptr && child->GetGameObject() != nullptr)
                count += WillDestroyHierarchy(*child->GetGameObject());
        }
    }
    return count;
}

void QueueForDeletion(Object& object, BatchDelete& batch)
{
    if (object.IsPersistent())
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object.GetInstanceID(), kDestroyFromFile);
    }
    AppendToBatchDelete(batch, &object);
}

// Second pass: children's subtrees first, then the components, then the game object.
void CollectHierarchy(GameObject& gameObject, BatchDelete& batch)
{
    if (gameObject.IsActivationInProgress())
    {
        // Left alive, detached; its descendants were not counted and are not collected either.
        if (Transform* transform = GetTransformOf(gameObject))
            transform->RemoveFromParent();
        ErrorStringObject(kActivationDestroyMessage, &gameObject);
        return;
    }
    if (Transform* transform = GetTransformOf(gameObject))
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (child != nullptr && child->GetGameObject() != nullptr)
                CollectHierarchy(*child->GetGameObject(), batch);
        }
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            QueueForDeletion(*component, batch);
    QueueForDeletion(gameObject, batch);
}

void UnloadComponentsAndGameObject(GameObject& gameObject, bool skipUnloaded)
{
    GameObject::Container& components = gameObject.GetComponentContainerInternal();
    for (size_t i = 0; i < components.size(); ++i)
    {
        ImmediatePtr<Component>& reference = components[i].second;
        if (skipUnloaded && !reference.IsLoaded() && Object::IDToPointerNoThreadCheck(reference.GetInstanceID()) == nullptr)
            continue;
        Object* component = reference.IsLoaded() ? static_cast<Component*>(reference) : Object::IDToPointerNoThreadCheck(reference.GetInstanceID());
        if (component != nullptr)
            delete_object_internal(component);
    }
    delete_object_internal(&gameObject);
}

void UnloadHierarchyLocked(GameObject& gameObject)
{
    if (Transform* transform = GetTransformOf(gameObject))
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (child != nullptr && child->GetGameObject() != nullptr)
                UnloadHierarchyLocked(*child->GetGameObject());
        }
    }
    UnloadComponentsAndGameObject(gameObject, false);
}
}

// ---- adding components -----------------------------------------------------------------------

Component* AddComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    std::set<const void*> scriptClasses;
    return AddComponentInternal(gameObject, classID, script, scriptClasses, error);
}

Component* AddComponent(GameObject& gameObject, const char* className, std::string* error)
{
    if (className == nullptr)
        className = "";
    if (strncmp(className, kEnginePrefix, kEnginePrefixLength) == 0)
        className += kEnginePrefixLength;
    const int classID = Object::StringToClassID(className);
    if (classID != -1 && IsComponentClass(classID))
        return AddComponent(gameObject, classID, nullptr, error);
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

void AddComponentsFromVAList(GameObject& gameObject, const char* firstName, va_list list)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(list, const char*))
    {
        std::string error;
        if (AddComponent(gameObject, name, &error) == nullptr)
            ErrorString(error);
    }
}

void AddComponents(GameObject& gameObject, const char* firstName, ...)
{
    va_list list;
    va_start(list, firstName);
    AddComponentsFromVAList(gameObject, firstName, list);
    va_end(list);
}

Component* AddComponentUnchecked(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    Object* produced = Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    if (produced == nullptr)
    {
        const char* className = Object::ClassIDToString(classID);
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", className != nullptr ? className : ""));
        return nullptr;
    }
    Component* component = static_cast<Component*>(produced);
    component->Reset();
    gameObject.AddComponentInternal(component);
    // A script component gets its script, and so its instance, before it is woken.
    if (script != nullptr && classID == kMonoBehaviourClassID)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        behaviour->SetScript(PPtr<MonoScript>(script));
        MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour);
        return component;
    }
    component->Reset();
    component->SmartReset();
    component->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    return component;
}

bool CanAddComponent(GameObject& gameObject, int classID)
{
    const bool roomForIt = gameObject.CountDerivedComponents(classID) == 0 || DoesComponentAllowMultipleInclusion(classID);
    return roomForIt && gameObject.FindConflictingComponentPtr(classID) == nullptr;
}

bool CheckForAbstractClass(GameObject& gameObject, int classID, std::string& error)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || !rtti->isAbstract)
        return true;
    dynamic_array<int> derived { MemLabelId(kMemTempAllocId) };
    Object::FindAllDerivedClasses(classID, derived, true);
    std::sort(derived.begin(), derived.end());
    std::string names;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            names += " or ";
        names += Format("'%s'", Object::ClassIDToString(derived[i]));
    }
    error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.", names.c_str(), gameObject.GetName());
    return false;
}

// ---- creating game objects -------------------------------------------------------------------

namespace
{
GameObject& NewGameObject(const char* name, bool setHideFlags, int hideFlags, bool activate, const char* firstComponentName, va_list list)
{
    void* memory = KORVA_MALLOC_ALIGNED(MemLabelId(kMemBaseObjectId), sizeof(GameObject), 16);
    GameObject* gameObject = new (memory) GameObject(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    gameObject = static_cast<GameObject*>(Object::AllocateAndAssignInstanceID(gameObject));
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    if (activate)
        gameObject->Activate();
    AddComponentsFromVAList(*gameObject, firstComponentName, list);
    return *gameObject;
}
}

GameObject& CreateGameObjectWithVAList(const char* name, const char* firstComponentName, va_list list)
{
    return NewGameObject(name, false, 0, true, firstComponentName, list);
}

GameObject& CreateGameObject(const char* name, const char* firstComponentName, ...)
{
    va_list list;
    va_start(list, firstComponentName);
    GameObject& gameObject = NewGameObject(name, false, 0, true, firstComponentName, list);
    va_end(list);
    return gameObject;
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstComponentName, ...)
{
    va_list list;
    va_start(list, firstComponentName);
    GameObject& gameObject = NewGameObject(name, true, hideFlags, activate, firstComponentName, list);
    va_end(list);
    return gameObject;
}

void SetNameAndResetGameObject(GameObject& gameObject, const char* name)
{
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.AwakeFromLoad(kAwakeCreatedOrInstantiated);
}

void ActivateGameObject(GameObject& gameObject, const char* name)
{
    SetNameAndResetGameObject(gameObject, name);
    gameObject.Activate();
}

void SmartResetObject(Object& object)
{
    object.Reset();
    object.SmartReset();
    object.AwakeFromLoad(kAwakeDefault);
}

// ---- queries ---------------------------------------------------------------------------------

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID, dynamic_array<Component*>& components)
{
    CollectChildrenComponents(gameObject, includeInactive, classID, components);
}

namespace
{
Component* FindAncestor(GameObject& gameObject, int classID, bool exact)
{
    for (Transform* transform = GetTransformOf(gameObject); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObject();
        if (owner == nullptr)
            continue;
        Component* found = exact ? owner->QueryComponentExactTypeImplementation(classID) : owner->QueryComponentImplementation(classID);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}
}

Component* FindAncestorComponentImpl(GameObject& gameObject, int classID)
{
    return FindAncestor(gameObject, classID, false);
}

Component* FindAncestorComponentExactTypeImpl(GameObject& gameObject, int classID)
{
    return FindAncestor(gameObject, classID, true);
}

void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& gameObjects)
{
    if (tag == 0 || Korva::GameObjectManager::s_Instance == nullptr)
        return;
    Korva::GameObjectList& tagged = Korva::GetGameObjectManager().m_TaggedActiveNodes;
    for (Korva::GameObjectListNode* node = tagged.begin(); node != tagged.end(); node = node->m_Next)
        if (node->m_Data != nullptr && node->m_Data->GetTag() == (int)tag)
            gameObjects.push_back(node->m_Data);
}

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    if (tag == 0 || Korva::GameObjectManager::s_Instance == nullptr)
        return nullptr;
    Korva::GameObjectList& tagged = Korva::GetGameObjectManager().m_TaggedActiveNodes;
    for (Korva::GameObjectListNode* node = tagged.begin(); node != tagged.end(); node = node->m_Next)
        if (node->m_Data != nullptr && node->m_Data->GetTag() == (int)tag)
            return node->m_Data;
    return nullptr;
}

Camera* FindMainCamera()
{
    dynamic_array<GameObject*> candidates { MemLabelId(kMemTempAllocId) };
    FindGameObjectsWithTag(kMainCameraTag, candidates);
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        Camera* camera = static_cast<Camera*>(candidates[i]->QueryComponentExactTypeImplementation(kCameraClassID));
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

void SendMessageToEveryone(const MessageIdentifier& message, MessageData data)
{
    dynamic_array<Object*> all { MemLabelId(kMemTempAllocId) };
    Object::FindObjectsOfType(kGameObjectClassID, &all, false);
    // Receivers may create, destroy or switch off game objects: the walk goes by ID.
    std::set<int> activeIDs;
    for (size_t i = 0; i < all.size(); ++i)
        if (static_cast<GameObject*>(all[i])->IsActive())
            activeIDs.insert(all[i]->GetInstanceID());
    for (std::set<int>::const_iterator i = activeIDs.begin(); i != activeIDs.end(); ++i)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(*i));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

Component* GetComponentWithScript(GameObject& gameObject, int classID, MonoScript* script)
{
    // Script components carry no script reference yet, so a script cannot pick one out.
    if (classID == kMonoBehaviourClassID && script == nullptr)
        return nullptr;
    return gameObject.QueryComponentImplementation(classID);
}

std::string KorvaObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    return Format("%s (%s%s)", object->GetName(), kEnginePrefix, object->GetClassName());
}

// ---- destruction -----------------------------------------------------------------------------

std::string GetComponentOrScriptName(Component& component)
{
    return component.GetClassName();
}

bool CanReplaceComponent(Component& component, int replacementClassID, std::string& error)
{
    (void)replacementClassID;
    GameObject* gameObject = component.GetGameObject();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetClassID();
    if (classID == kTransformClassID)
    {
        error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
            gameObject->GetName());
        return false;
    }
    std::string dependants;
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        const ComponentClassSet& required = FindRequiredComponentsForComponent(otherClassID);
        if (std::find(required.begin(), required.end(), classID) != required.end())
        {
            if (!dependants.empty())
                dependants += ", ";
            dependants += Object::ClassIDToString(otherClassID);
        }
        if (otherClassID == classID)
            ++sameKind;
    }
    if (!dependants.empty() && sameKind < 2)
    {
        error = Format("Can't remove %s because %s depends on it", GetComponentOrScriptName(component).c_str(), dependants.c_str());
        return false;
    }
    error.clear();
    return true;
}

bool CanRemoveComponent(Component& component, std::string& error)
{
    return CanReplaceComponent(component, -1, error);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kDeactivateForGameObjectDestroy);
    const uint64_t count = WillDestroyHierarchy(gameObject);
    if (Transform* transform = GetTransformOf(gameObject))
        transform->RemoveFromParent();
    BatchDelete batch = CreateBatchDelete(count);
    CollectHierarchy(gameObject, batch);
    CommitBatchDelete(batch);
}

void DestroyTransformComponentAndChildHierarchy(Transform& transform)
{
    dynamic_array<GameObject*> children { MemLabelId(kMemTempAllocId) };
    uint64_t count = 0;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject == nullptr)
            continue;
        childObject->Deactivate(kDeactivateForGameObjectDestroy);
        count += WillDestroyHierarchy(*childObject);
        children.push_back(childObject);
    }
    transform.RemoveFromParent();
    BatchDelete batch = CreateBatchDelete(count);
    for (size_t i = 0; i < children.size(); ++i)
        CollectHierarchy(*children[i], batch);
    CommitBatchDelete(batch);
}

void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    PROFILER_AUTO(gDestroyProfile, object);
    if (object == nullptr)
        return;

    if (IsDerivedFrom(object->GetClassID(), kComponentClassID))
    {
        Component& component = *static_cast<Component*>(object);
        GameObject* gameObject = component.GetGameObject();
        if (gameObject == nullptr)
        {
            component.WillDestroyComponent();
            DestroySingleObject(&component);
            return;
        }
        if (GetDisableImmediateDestruction())
        {
            ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", &component);
            return;
        }
        if (gameObject->IsBeingDestroyed())
        {
            ErrorString(kMultipleDestroyMessage);
            return;
        }
        if (gameObject->IsActivationInProgress())
        {
            ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject);
            return;
        }
        if (!forceDestroy)
        {
            std::string error;
            if (!CanReplaceComponent(component, -1, error))
            {
                ErrorStringObject(error, &component);
                return;
            }
        }
        const int instanceID = component.GetInstanceID();
        if (gameObject->IsActive())
        {
            component.Deactivate(kDeactivateForComponentDestroy);
            if (Object::IDToPointerNoThreadCheck(instanceID) != &component)
                return;
        }
        component.WillDestroyComponent();
        if (Object::IDToPointerNoThreadCheck(instanceID) != &component)
            return;
        const int index = gameObject->GetComponentIndex(&component);
        if (index < 0)
        {
            ErrorString("Component Removing internal failure");
            return;
        }
        gameObject->RemoveComponentAtIndex(index);
        DestroySingleObject(&component);
        return;
    }

    if (object->GetClassID() != kGameObjectClassID)
    {
        if (IsDerivedFrom(object->GetClassID(), kAssetBundleClassID))
        {
            ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.", object);
            return;
        }
        DestroySingleObject(object);
        return;
    }

    GameObject& gameObject = *static_cast<GameObject*>(object);
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", &gameObject);
        return;
    }
    if (gameObject.IsBeingDestroyed())
    {
        ErrorString(kMultipleDestroyMessage);
        return;
    }
    Transform* transform = GetTransformOf(gameObject);
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObject() : nullptr;
    if (gameObject.IsActivationInProgress() || (parentObject != nullptr && parentObject->IsActivationInProgress()))
    {
        ErrorStringObject(kActivationDestroyMessage, &gameObject);
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// ---- unloading -------------------------------------------------------------------------------

bool UnloadGameObjectHierarchy(GameObject& gameObject)
{
    LockObjectCreation();
    UnloadHierarchyLocked(gameObject);
    UnlockObjectCreation();
    return true;
}

void UnloadGameObjectAndComponents(GameObject& gameObject)
{
    LockObjectCreation();
    UnloadComponentsAndGameObject(gameObject, true);
    UnlockObjectCreation();
}
