// Object services for the script API: message walks over a hierarchy that re-check what a
// receiver may have destroyed, the component search rules for engine and script classes, the
// three modes of finding objects, script destruction, and scriptable objects made by type,
// by name or by the script's own constructor.
#include "Runtime/Scripting/ScriptObjectServices.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoThreadStates.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptingArray.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Carries out the script API's object operations: sending messages, searching components and
// objects, destroying them and creating scriptable objects. The message walks hold instance IDs
// across script calls and turn them back into pointers afterwards, since a receiver can destroy
// what the walk stands on. Component searches by type turn the class into a ComponentQuery, gather
// engine pointers first and wrap them for scripts at the end. The ways of creating a scriptable
// object meet in ProduceScriptableObject, which joins a new MonoBehaviour to its script.
typedef dynamic_array<Korva::Component*, alignof(Korva::Component*)> ComponentList;
typedef dynamic_array<int, alignof(int)> InstanceIDList;

const char kConstructorOffMainThread[] =
    "ScriptableObject.ctor can only be called from the main thread.\n"
    "Constructors and field initializers will be executed from the loading thread when loading a scene.\n"
    "Don't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

// Gives null for an ID whose object is gone or is no game object, which is how the walks notice
// that a receiver destroyed something.
Korva::GameObject* GameObjectOfID(int instanceID)
{
    return dynamic_instanceID_cast<Korva::GameObject*>(instanceID);
}

// The game objects of the transform's children, by instance ID: a receiver may destroy any of
// them while the walk goes on.
void ChildGameObjectIDs(Korva::GameObject& gameObject, InstanceIDList& children)
{
    Transform* transform = gameObject.GetComponentT<Transform>();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        // IDs are appended and the list is not cleared here. BroadcastWalk clears it between
        // objects, while DestroyObjectFromScripting relies on the entry it put in first.
        if (child != nullptr && child->GetGameObjectPtr() != nullptr)
            children.push_back(child->GetGameObjectInstanceID());
    }
}

// Pre-order over the hierarchy with an explicit stack, so a chain of any depth is walked. A game
// object's children are listed after its own receivers ran, as they stand then.
bool BroadcastWalk(int rootID, const char* name, ScriptingObjectPtr argument)
{
    bool received = false;
    InstanceIDList pending(kMemTempAlloc);
    InstanceIDList children(kMemTempAlloc);
    pending.push_back(rootID);
    while (!pending.empty())
    {
        const int gameObjectID = pending.back();
        pending.pop_back();
        Korva::GameObject* gameObject = GameObjectOfID(gameObjectID);
        // An object destroyed while its ID was waiting is passed over, and the rest of the walk
        // goes on.
        if (gameObject == nullptr)
            continue;
        // Combined with |= so that the message is sent even when an earlier object has already
        // received it. An inactive object refuses the message, but its children are still listed
        // below.
        received |= Scripting::SendScriptingMessage(*gameObject, name, argument);
        // Looked up again because a receiver may have destroyed the object; the old pointer must
        // not be used after the message.
        gameObject = GameObjectOfID(gameObjectID);
        if (gameObject == nullptr)
            continue;
        children.clear();
        ChildGameObjectIDs(*gameObject, children);
        // Pushed last to first, because the stack hands back the newest entry. For children A, B,
        // C the pushes are C, B, A, so A and all below it are visited before B.
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
    return received;
}

// What a component search looks for: an engine class by ID, or a script class.
struct ComponentQuery
{
    int classID;
    // When set, the search goes by script class and classID is not read; when null, classID
    // decides. QueryFor keeps the two in step.
    ScriptingClassPtr scriptClass;
};

// An equal ID always matches; a derived one matches unless the wanted class is one of the three
// exceptions. Asking for kComponentClassID accepts a component of kMonoBehaviourClassID, but
// asking for kTransformClassID accepts nothing except that very ID.
bool MatchesEngineClass(int componentClassID, int wanted)
{
    if (componentClassID == wanted)
        return true;
    // These match their exact class only.
    if (wanted == kTransformClassID || wanted == kCameraClassID || wanted == kAnimationClassID)
        return false;
    return IsDerivedFrom(componentClassID, wanted);
}

// Tests one component by index. The output pointer may be used only when the result is true.
bool Matches(Korva::GameObject& gameObject, int index, const ComponentQuery& query, Korva::Component*& component)
{
    const int componentClassID = gameObject.GetComponentClassIDAtIndex(index);
    if (query.scriptClass == nullptr)
    {
        if (!MatchesEngineClass(componentClassID, query.classID))
            return false;
        component = gameObject.GetComponentPtrAtIndex(index);
        return component != nullptr;
    }
    // A script class can be carried only by a MonoBehaviour, so other components are turned down
    // by ID before the cast below, which depends on this check.
    if (componentClassID != kMonoBehaviourClassID)
        return false;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(index));
    ScriptingClassPtr klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    // The last argument makes the runtime check interfaces as well, so a search by interface finds
    // the scripts that implement it. A behaviour without a class never matches.
    if (klass == nullptr || !mono_class_is_subclass_of(klass, query.scriptClass, true))
        return false;
    component = behaviour;
    return true;
}

// The result is true only when the first-only form has a hit. The form that collects everything
// returns false even after adding components, so its callers look at the list.
template<bool kFirstOnly>
bool GetComponentsImplementation(Korva::GameObject& gameObject, bool includeInactive, const ComponentQuery& query, ComponentList& found)
{
    if (!includeInactive && !gameObject.IsActive())
        return false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Korva::Component* component = nullptr;
        if (!Matches(gameObject, i, query, component))
            continue;
        // Space is set aside at the first hit, so a search that finds nothing reserves no memory.
        if (found.empty())
            found.reserve(10);
        found.push_back(component);
        if (kFirstOnly)
            return true;
    }
    return false;
}

// Pre-order (a game object before its children, children in order) with an explicit stack. An
// inactive game object contributes nothing itself but its children are still searched.
template<bool kFirstOnly>
bool GetComponentsImplementationRecurse(Korva::GameObject& root, bool includeInactive, const ComponentQuery& query, ComponentList& found)
{
    // Pointers are enough here, unlike the IDs in BroadcastWalk, because this walk sends no
    // messages that could destroy an object on the stack.
    dynamic_array<Korva::GameObject*, alignof(Korva::GameObject*)> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        Korva::GameObject& gameObject = *pending.back();
        pending.pop_back();
        if (GetComponentsImplementation<kFirstOnly>(gameObject, includeInactive, query, found) && kFirstOnly)
            return true;
        Transform* transform = gameObject.GetComponentT<Transform>();
        if (transform == nullptr)
            continue;
        // Reverse order again, so that the first child is taken off the stack first and results
        // keep hierarchy order.
        for (int i = transform->GetChildrenCount(); i-- > 0;)
        {
            Transform* child = transform->GetChild(i);
            if (Korva::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr)
                pending.push_back(childObject);
        }
    }
    return false;
}

// An engine class has an ID of its own and is searched by it. An answer of -1 means that the class
// has none, and the search then goes by the class itself.
ComponentQuery QueryFor(ScriptingClassPtr klass)
{
    ComponentQuery query;
    query.classID = GetScriptingManager().ClassIDForScriptingClass(klass);
    query.scriptClass = query.classID == -1 ? klass : nullptr;
    return query;
}

// Copies the wrappers in order into a new script array. An empty list gives an array of length
// zero, not null.
ScriptingArrayPtr MakeObjectArray(ScriptingClassPtr elementClass, const dynamic_array<ScriptingObjectPtr, alignof(ScriptingObjectPtr)>& wrappers)
{
    // Creating and filling the array happen within one script-running section, so the array does
    // not leave that section half filled.
    return InScriptRunningState([&] {
        ScriptingArrayPtr array = mono_array_new(mono_domain_get(), elementClass, wrappers.size());
        for (size_t i = 0; i < wrappers.size(); ++i)
            SetScriptingArrayObjectElementImpl(array, (int)i, wrappers[i]);
        return array;
    });
}

// Flags of 5 (4 + 1) hide an object from the search, while flags of 3 (2 + 1) do not.
bool IsHiddenFromSearch(const Object& object)
{
    // The third of the four hide-flag bits.
    return (object.GetHideFlags() & 4) != 0;
}

// Scene objects only: no assets, nothing on an inactive game object, except scriptable
// objects, which belong to no game object.
bool IsFoundAsSceneObject(Object& object)
{
    if (object.IsPersistent())
        return false;
    const int classID = object.GetClassID();
    if (IsDerivedFrom(classID, kGameObjectClassID))
        return static_cast<Korva::GameObject&>(object).IsActive();
    if (IsDerivedFrom(classID, kComponentClassID))
    {
        // This check must come before the game object test below. A scriptable object is a
        // MonoBehaviour without a game object, and that test would reject it.
        if (IsDerivedFrom(classID, kMonoBehaviourClassID))
        {
            const MonoScript* script = dynamic_instanceID_cast<MonoScript*>(static_cast<MonoBehaviour&>(object).GetScript().GetInstanceID());
            if (script != nullptr && script->GetScriptType() == kScriptTypeScriptableObjectDerived)
                return true;
        }
        const Korva::GameObject* gameObject = static_cast<Korva::Component&>(object).GetGameObjectPtr();
        // A component counts only through its game object: with none, or with an inactive one, it
        // is left out.
        return gameObject != nullptr && gameObject->IsActive();
    }
    // What is neither a game object nor a component passes, having been shown not to be persistent
    // above.
    return true;
}

// Joins a new MonoBehaviour to a script. The create functions pass a null instance and read the
// script object from GetInstance afterwards; CreateEngineScriptableObject passes the object that
// the script's constructor is already working on.
MonoBehaviour* ProduceScriptableObject(MonoScript& script, ScriptingObjectPtr instance)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(kMonoBehaviourClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    if (behaviour == nullptr)
        return nullptr;
    // The script is set before the reset, so that the defaults are applied to a behaviour that
    // already has its class.
    behaviour->SetScript(PPtr<MonoScript>(&script), instance);
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour);
    return behaviour;
}

std::string ClassNameOf(ScriptingClassPtr klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "";
}

// Each way to fail logs its own message and returns null, so callers add none. A script that is
// returned has a class and derives from ScriptableObject; the editor kind is accepted too, which
// CreateScriptableObject by name does not do.
MonoScript* FindScriptableObjectFromClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    const std::string name = ClassNameOf(klass);
    MonoScript* script = GetScriptingManager().GetRuntimeScripts().FindRuntimeScript(klass);
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", name.c_str()));
        return nullptr;
    }
    const int type = script->GetScriptType();
    if (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived)
    {
        // The script type alone is not enough, as it can be right while no class is loaded, and an
        // instance needs the class.
        if (script->GetClass() != nullptr)
            return script;
        ErrorStringObject(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", name.c_str()), script);
        return nullptr;
    }
    ErrorStringObject(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name.c_str()), script);
    return nullptr;
}
}

namespace Scripting
{
// Offers the message to the object's script components in order and returns true if at least one
// has a method of that name. What the method returns plays no part. An inactive object or a null
// name gives false without running any script.
bool SendScriptingMessage(Korva::GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActive() || name == nullptr)
        return false;
    // Taken before any script runs, because the reference can no longer be asked for its ID once a
    // receiver has destroyed the object.
    const int gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // The count is read anew in each round, so the index stays in range when a receiver removes
    // components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kMonoBehaviourClassID)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        // A behaviour without a script object has nothing to invoke the method on.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = behaviour->FindMethod(name);
        if (method == nullptr)
            continue;
        behaviour->InvokeMethodOrCoroutineChecked(method, argument);
        received = true;
        // A receiver destroyed the game object: nobody else gets the message.
        if (GameObjectOfID(gameObjectID) == nullptr)
            return true;
    }
    return received;
}

// Starts at the object itself and climbs to the root. An inactive object receives nothing, but the
// climb goes on to its parent.
bool SendScriptingMessageUpwards(Korva::GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    bool received = false;
    int currentID = gameObject.GetInstanceID();
    while (Korva::GameObject* current = GameObjectOfID(currentID))
    {
        received |= SendScriptingMessage(*current, name, argument);
        // The parent is read only after the message, from a fresh look-up. A receiver that moves
        // the object to another parent redirects the climb, and one that destroys it ends the
        // climb.
        current = GameObjectOfID(currentID);
        Transform* transform = current != nullptr ? current->GetComponentT<Transform>() : nullptr;
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent == nullptr || parent->GetGameObjectPtr() == nullptr)
            break;
        currentID = parent->GetGameObjectInstanceID();
    }
    return received;
}

// Only the ID goes into the walk, so nothing there depends on this reference after scripts have
// run.
bool BroadcastScriptingMessage(Korva::GameObject& gameObject, const char* name, ScriptingObjectPtr argument)
{
    return BroadcastWalk(gameObject.GetInstanceID(), name, argument);
}

// This and the next two overloads take the engine's string type and forward to the C string forms.
// The unnamed integer is ignored.
bool SendScriptingMessage(Korva::GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int)
{
    return SendScriptingMessage(gameObject, name.c_str(), argument);
}

bool SendScriptingMessageUpwards(Korva::GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int)
{
    return SendScriptingMessageUpwards(gameObject, name.c_str(), argument);
}

bool BroadcastScriptingMessage(Korva::GameObject& gameObject, const KorvaStr& name, ScriptingObjectPtr argument, int)
{
    return BroadcastScriptingMessage(gameObject, name.c_str(), argument);
}

// A null type becomes a script exception, whereas a type without a class gives null through the
// overload below. The unnamed flag is ignored.
ScriptingObjectPtr ScriptingGetComponentOfType(Korva::GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool)
{
    if (systemTypeInstance == nullptr)
        RaiseArgumentException("Type can not be null.");
    return ScriptingGetComponentOfType(gameObject, scripting_class_from_systemtypeinstance(systemTypeInstance));
}

ScriptingObjectPtr ScriptingGetComponentOfType(Korva::GameObject& gameObject, ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    ComponentList found(kMemTempAlloc);
    // Inactive objects are included, so the look-up works whatever the state of the game object.
    // The result is read from the list, which holds one component at most.
    GetComponentsImplementation<true>(gameObject, true, QueryFor(klass), found);
    return found.empty() ? nullptr : ScriptingWrapperFor(found[0]);
}

// Returns the matches on one object, or on the whole hierarchy below it when recursive. The
// includeInactive flag is applied to each object separately, so an active child can still
// contribute when its turn comes.
ScriptingArrayPtr ScriptingGetComponentsOfType(Korva::GameObject& gameObject, ScriptingObjectPtr systemTypeInstance, bool typedArray, bool recursive, bool includeInactive)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    dynamic_array<ScriptingObjectPtr, alignof(ScriptingObjectPtr)> wrappers(kMemTempAlloc);
    if (klass != nullptr)
    {
        ComponentList found(kMemTempAlloc);
        const ComponentQuery query = QueryFor(klass);
        if (recursive)
            GetComponentsImplementationRecurse<false>(gameObject, includeInactive, query, found);
        else
            GetComponentsImplementation<false>(gameObject, includeInactive, query, found);
        // Wrapping starts after the search has ended, so the search itself deals only with engine
        // components.
        for (Korva::Component* component : found)
            wrappers.push_back(ScriptingWrapperFor(component));
    }
    // A type that is no loaded class gives an empty array of Component.
    ScriptingClassPtr elementClass = typedArray && klass != nullptr ? klass : GetMonoManager().GetCommonClasses().component;
    // The element class affects the array's type, not its contents: the same matches come back as
    // an array of the requested class or as an array of Component.
    return MakeObjectArray(elementClass, wrappers);
}

ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(Korva::GameObject& gameObject, const KorvaStr& name)
{
    const int classID = Object::StringToClassID(name.c_str());
    // An engine component name is tried first, so it wins over a script of the same name. A name
    // of an engine class that is no component falls through to the scripts.
    if (classID != -1 && IsDerivedFrom(classID, kComponentClassID))
        return ScriptingWrapperFor(gameObject.QueryComponentImplementation(classID));

    MonoScript* script = GetScriptingManager().GetRuntimeScripts().FindRuntimeScript(name);
    ScriptingClassPtr klass = script != nullptr ? script->GetClass() : nullptr;
    if (klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        // The class is taken from the live script object, and derived classes match too, so asking
        // for a base script's name finds a component of a derived one. Interfaces are not
        // considered.
        if (instance != nullptr && mono_class_is_subclass_of(mono_object_get_class(instance), klass, false))
            return instance;
    }
    return nullptr;
}

// Two overloads let callers pass an Object or a Component pointer; the game object and the integer
// are ignored in both.
ScriptingObjectPtr GetComponentObjectToScriptingObject(Object* component, Korva::GameObject&, int)
{
    return ScriptingWrapperFor(component);
}

ScriptingObjectPtr GetComponentObjectToScriptingObject(Korva::Component* component, Korva::GameObject&, int)
{
    return ScriptingWrapperFor(component);
}

// Gathers candidates by engine class and then filters them by mode and by script class. An invalid
// type is logged and gives null, while a valid type without matches gives an empty array.
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr systemTypeInstance, int mode)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = GetClassIDFromScriptingClass(klass);
    // Here -1 means that the class does not derive from the engine's object class at all; in
    // QueryFor the same value marks a class to be searched by script class.
    if (classID == -1)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from KorvaEngine.Object. Type is ") + mono_class_get_name(klass) + ".");
        return nullptr;
    }

    InstanceIDList instanceIDs(kMemTempAlloc);
    Object::FindAllDerivedObjects(classID, &instanceIDs, true);
    dynamic_array<ScriptingObjectPtr, alignof(ScriptingObjectPtr)> wrappers(kMemTempAlloc);
    wrappers.reserve(instanceIDs.size());
    for (int instanceID : instanceIDs)
    {
        // IDs are resolved one at a time, so an object that has gone since they were collected is
        // skipped.
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        if (object == nullptr)
            continue;
        // The filters build on each other: kFindAllObjects applies neither, kFindSceneObjects
        // applies this one and the next, and the remaining mode applies this one alone.
        if (mode != kFindAllObjects && IsHiddenFromSearch(*object))
            continue;
        if (mode == kFindSceneObjects && !IsFoundAsSceneObject(*object))
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        if (wrapper == nullptr)
            continue;
        // Script components and cubemaps share one engine class across many script classes.
        const int objectClassID = object->GetClassID();
        // Without this check a search for one script class would return the components of all
        // others, as their engine class ID is the same. The wrapper's class tells them apart.
        if ((IsDerivedFrom(objectClassID, kMonoBehaviourClassID) || IsDerivedFrom(objectClassID, kCubemapClassID))
            && !mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, false))
            continue;
        wrappers.push_back(wrapper);
    }
    return MakeObjectArray(klass, wrappers);
}

void DestroyObjectFromScripting(PPtr<Object> object, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* target = Object::IDToPointer(object.GetInstanceID());
    // An object that is already gone is ignored without a message.
    if (target == nullptr)
        return;
    // Gone from the update lists at once, destroyed later.
    if (delay <= 0.0f)
    {
        // Reached only for a delay of zero or less. With a positive delay the behaviours stay
        // enabled while the object waits to be destroyed.
        if (IsDerivedFrom(target->GetClassID(), kBehaviourClassID))
        {
            static_cast<Behaviour*>(target)->SetEnabled(false);
        }
        else if (IsDerivedFrom(target->GetClassID(), kGameObjectClassID))
        {
            Korva::GameObject& gameObject = static_cast<Korva::GameObject&>(*target);
            InstanceIDList gameObjects(kMemTempAlloc);
            // The object goes in first and its direct children follow, as ChildGameObjectIDs looks
            // one level down.
            gameObjects.push_back(gameObject.GetInstanceID());
            ChildGameObjectIDs(gameObject, gameObjects);
            for (int gameObjectID : gameObjects)
            {
                Korva::GameObject* current = GameObjectOfID(gameObjectID);
                // The null test is part of the loop condition because the pointer is renewed at
                // the end of each round.
                for (int i = 0; current != nullptr && i < current->GetComponentCount(); ++i)
                {
                    if (!IsDerivedFrom(current->GetComponentClassIDAtIndex(i), kBehaviourClassID))
                        continue;
                    if (Behaviour* behaviour = static_cast<Behaviour*>(current->GetComponentPtrAtIndex(i)))
                        behaviour->SetEnabled(false);
                    // Disabling a behaviour can run script code that destroys the game object, so
                    // the pointer is fetched again before the next component is read.
                    current = GameObjectOfID(gameObjectID);
                }
            }
        }
    }
    DestroyObjectDelayed(target, delay);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    if (object == nullptr)
        return;
    DestroyObjectHighLevel(object, false);
}

void UnloadAssetFromScripting(Object* object)
{
    if (object != nullptr)
        UnloadObject(object);
}

// A type without a class returns null here without a message, so the null message in
// FindScriptableObjectFromClass is not reached this way.
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemTypeInstance)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemTypeInstance);
    if (klass == nullptr)
        return nullptr;
    MonoScript* script = FindScriptableObjectFromClass(klass);
    if (script == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = ProduceScriptableObject(*script, nullptr);
    // The caller gets the script object, not the engine object behind it.
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

// Works from a name instead of a type, so the script is looked up by that name and the messages
// repeat it as it was given.
ScriptingObjectPtr CreateScriptableObject(const std::string& className)
{
    MonoScript* script = GetScriptingManager().GetRuntimeScripts().FindRuntimeScript(KorvaStr(className.c_str()));
    if (script == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", className.c_str()));
        return nullptr;
    }
    const int type = script->GetScriptType();
    if (type == kScriptTypeScriptableObjectDerived && script->GetClass() != nullptr)
    {
        MonoBehaviour* behaviour = ProduceScriptableObject(*script, nullptr);
        return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    }
    // With the right script type, the only way to get here is a missing class, hence the message
    // about compiling.
    if (type == kScriptTypeScriptableObjectDerived)
        ErrorStringObject(Format("Instance of %s couldn't be created. All script needs to successfully compile first!", className.c_str()), script);
    else
        ErrorStringObject(Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className.c_str()), script);
    return nullptr;
}

// Serves a scriptable object that a script made with new: the script object exists already and the
// engine object is added to it. A wrapper with a nonzero ID already belongs to an engine object,
// so it is left alone and does not get a second one.
void CreateEngineScriptableObject(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr || GetInstanceIDFromScriptingWrapper(wrapper) != 0)
        return;
    if (!Thread::CurrentThreadIsMainThread())
    {
        // Logged before the exception is raised, so the message is kept even if the script catches
        // the exception.
        ErrorString(kConstructorOffMainThread);
        // The text is passed as an argument to "%s", so it is not itself read as a format.
        RaiseArgumentException("%s", kConstructorOffMainThread);
    }
    ScriptingClassPtr klass = mono_object_get_class(wrapper);
    const char* namespaze = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    const bool hasNamespace = namespaze != nullptr && namespaze[0] != '\0';
    // With a namespace the text begins like "GameScripts.Foo must be", without one like "Foo must
    // be". This is only a warning, and the object is still set up below.
    WarningString(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        hasNamespace ? namespaze : "", hasNamespace ? "." : "", name, name));
    MonoScript* script = FindScriptableObjectFromClass(klass);
    if (script == nullptr)
        return;
    // Passing the wrapper ties the new engine object to the instance under construction; with
    // null, as in the create functions, that instance would stay unattached.
    ProduceScriptableObject(*script, wrapper);
}
}
