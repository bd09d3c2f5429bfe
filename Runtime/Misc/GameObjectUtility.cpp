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
#include "Runtime/BaseClasses/HierarchyWalkStack.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Korva::Component;
using Korva::GameObject;

namespace
{
ProfilerInformation gDestroyProfile("Destroy", kProfilerOther);

const int kHideFlagsNotEditable = 8;
const char kEnginePrefix[] = "KorvaEngine.";
// The size of the array counts its terminating zero, so one is taken off: 12 characters to compare
// and to step over.
const size_t kEnginePrefixLength = sizeof(kEnginePrefix) - 1;
const char kMultipleDestroyMessage[] = "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

// Null until a script runtime installs its hooks, and every use checks for that first, directly or
// through a class that only the hooks can have supplied. The table is not owned: it must stay
// alive as long as it is set.
constinit const ScriptComponentHooks* gScriptHooks = nullptr;

// Callers that don't care about the reason pass null, so every refusal goes through here instead
// of writing to the pointer itself.
void SetError(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
}

// The RTTI lookup comes first, so an ID that names no class, such as the -1 of a failed name
// lookup, is answered with false and never reaches the derivation test.
bool IsComponentClass(int classID)
{
    return Object::ClassIDToRTTI(classID) != nullptr && IsDerivedFrom(classID, kComponentClassID);
}

// The script-side class of a component: a script component's script class, else the engine
// class's script counterpart; null when there is none.
ScriptingClassPtr ScriptingClassOf(Component& component)
{
    if (gScriptHooks == nullptr)
        return nullptr;
    if (component.GetClassID() == kMonoBehaviourClassID)
        return gScriptHooks->classOfScriptComponent(component);
    return gScriptHooks->classOfEngineClass(component.GetClassID());
}

// A component without a script-side class is of no scripting type. A class other than null also
// implies that the hooks are installed, so they can be used without another check.
bool IsComponentOfScriptingType(Component& component, ScriptingClassPtr type)
{
    ScriptingClassPtr klass = ScriptingClassOf(component);
    return klass != nullptr && type != nullptr && gScriptHooks->isSubclassOf(klass, type);
}

// Calls visit with every component of the list that resolves, in order. An entry dropped while
// it is resolved (its stored class ID lied) moves the next one to its index, which is then
// looked at again rather than skipped.
template<class Visit>
void ForEachComponent(GameObject& gameObject, Visit visit)
{
    // The index moves on only after an entry was kept. With entries A, B, C and B dropped at index
    // 1, C slides to index 1 and is looked at in the next round. The count is read again each
    // time, because a drop shortens the list.
    for (int i = 0; i < gameObject.GetComponentCount();)
    {
        bool dropped;
        Component* component = gameObject.GetComponentPtrAtIndex(i, dropped);
        if (dropped)
            continue;
        if (component != nullptr)
            visit(*component, i);
        ++i;
    }
}

// The two exceptions let a caller ask whether some other component would do: CanReplaceComponent
// leaves out the one to be removed and the one that depends on it. Left null, they exclude
// nothing.
bool HasComponentOfScriptingType(GameObject& gameObject, ScriptingClassPtr type, const Component* except1 = nullptr, const Component* except2 = nullptr)
{
    bool found = false;
    ForEachComponent(gameObject, [&](Component& component, int) {
        if (!found && &component != except1 && &component != except2 && IsComponentOfScriptingType(component, type))
            found = true;
    });
    return found;
}

// The object pointer is compared but never followed, so it may already be dangling. Asking by ID
// also tells the object from another one that was later allocated at the same address.
bool StillLives(const Object* object, int instanceID)
{
    return instanceID != 0 && Object::IDToPointerNoThreadCheck(instanceID) == object;
}

Transform* GetTransformOf(GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.QueryComponentExactTypeImplementation(kTransformClassID));
}

const char kActivationDestroyMessage[] = "Cannot destroy GameObject while it is being activated or deactivated.";
const char kBeingDestroyedMessage[] = "Can't add component '%s' to %s because the game object is being destroyed.";

// Declared ahead because the two functions call each other: a script class brings in its required
// components, and each of those is added with its own requirements.
Component* AddComponentInternal(GameObject& gameObject, int classID, MonoScript* script, std::set<const void*>& scriptClasses, std::string* error);

// The components that a script class's required-component attributes name, before the script
// component itself; a failure is logged and does not stop the script component's addition.
void AddScriptRequiredComponents(GameObject& gameObject, ScriptingClassPtr scriptClass, std::set<const void*>& scriptClasses)
{
    dynamic_array<ScriptingClassPtr> required { MemLabelId(kMemTempAllocId) };
    gScriptHooks->requiredComponentTypes(scriptClass, required);
    for (size_t i = 0; i < required.size(); ++i)
    {
        ScriptingClassPtr type = required[i];
        // scriptClasses holds the script classes already being added by this call, and that ends
        // circular requirements. If A requires B and B requires A, A is in the set when B's
        // requirements are read, although no component of A exists yet, so it is passed over.
        if (type == nullptr || scriptClasses.count(type) != 0 || HasComponentOfScriptingType(gameObject, type))
            continue;
        int requiredClassID = -1;
        MonoScript* requiredScript = nullptr;
        // A type in the engine's namespace is looked up by name among the engine classes; others
        // get -1 and are searched for as scripts. The namespace is compared without regard to
        // case.
        const int engineClassID = strcasecmp(gScriptHooks->classNamespace(type), "KorvaEngine") == 0 ? Object::StringToClassID(gScriptHooks->className(type)) : -1;
        if (engineClassID != -1 && IsComponentClass(engineClassID))
            requiredClassID = engineClassID;
        else
        {
            requiredScript = gScriptHooks->findRuntimeScript(type);
            // A required type that is neither an engine component nor a known script is passed
            // over without a message.
            if (requiredScript == nullptr)
                continue;
            requiredClassID = kMonoBehaviourClassID;
        }
        std::string requiredError;
        // The abstract check goes first because its message names the concrete classes that would
        // do. Either failure leaves its reason in requiredError, which is logged before the loop
        // goes on to the next type.
        if (!CheckForAbstractClass(gameObject, requiredClassID, requiredError) ||
            AddComponentInternal(gameObject, requiredClassID, requiredScript, scriptClasses, &requiredError) == nullptr)
            ErrorString(requiredError);
    }
}

// Applies the rules in order: component class, game object alive, no conflict, no forbidden
// duplicate, editable. Only then does it add what the class requires, calling itself for each, and
// last the component itself. The early refusals change nothing, but requirements that were already
// added stay when a later step fails.
Component* AddComponentInternal(GameObject& gameObject, int classID, MonoScript* script, std::set<const void*>& scriptClasses, std::string* error)
{
    // Null for an ID without a class. Only the first message has to allow for that, since every
    // class that passes IsComponentClass is registered.
    const char* className = Object::ClassIDToString(classID);
    if (!IsComponentClass(classID))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className != nullptr ? className : ""));
        return nullptr;
    }
    // Its components were counted for the batch that frees them; one added now would be left
    // registered on a freed game object.
    if (gameObject.IsBeingDestroyed())
    {
        SetError(error, Format(kBeingDestroyedMessage, className, gameObject.GetName()));
        return nullptr;
    }
    if (Component* conflicting = gameObject.FindConflictingComponentPtr(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
            className, gameObject.GetName(), conflicting->GetClassName()));
        return nullptr;
    }
    // Derived classes count too, so a component of a derived class already blocks a second one of
    // its base, unless the class allows several.
    if (gameObject.CountDerivedComponents(classID) != 0 && !DoesComponentAllowMultipleInclusion(classID))
    {
        SetError(error, Format("Can't add component '%s' to %s because such a component is already added to the game object!", className, gameObject.GetName()));
        return nullptr;
    }
    // Both conditions are needed: the flag alone, on a game object that is not stored in a file,
    // does not stop the addition.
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
        // A component of a derived class meets the requirement as well, so nothing is added next
        // to it.
        if (gameObject.CountDerivedComponents(requiredClassID) != 0)
            continue;
        std::string requiredError;
        if (!CheckForAbstractClass(gameObject, requiredClassID, requiredError) ||
            AddComponentInternal(gameObject, requiredClassID, nullptr, scriptClasses, &requiredError) == nullptr)
        {
            // Unlike a script's required components, a missing engine requirement stops the whole
            // addition. The reason is logged at this point, at the level where it is known.
            ErrorString(requiredError);
            return nullptr;
        }
    }

    if (classID == kMonoBehaviourClassID)
    {
        // Script components are registered only where the script runtime installed its hooks.
        if (script == nullptr || gScriptHooks == nullptr)
        {
            SetError(error, "Can't add script behaviour because the script couldn't be found.");
            return nullptr;
        }
        // The hooks have the last word on a script and supply the wording of the refusal
        // themselves.
        std::string refusal;
        if (!gScriptHooks->checkScriptCanBeAdded(*script, refusal))
        {
            SetError(error, refusal);
            return nullptr;
        }
        ScriptingClassPtr scriptClass = gScriptHooks->classOfScript(*script);
        // The class goes into the set before its requirements are read; the other way round, a
        // class that leads back to itself would be added again and again.
        scriptClasses.insert(scriptClass);
        AddScriptRequiredComponents(gameObject, scriptClass, scriptClasses);
    }

    // Required components were already screened by CheckForAbstractClass. This catches a class
    // that the caller asked for directly, and also answers with a null component.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti != nullptr && rtti->isAbstract)
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.", className, className));
        return nullptr;
    }
    return AddComponentUnchecked(gameObject, classID, script, error);
}

// A game object whose children a walk is going through.
struct HierarchyVisit
{
    GameObject* gameObject;
    Transform* transform;
    int nextChild;
};

// The next child game object of the visit, or null when its children are done.
GameObject* NextChildGameObject(HierarchyVisit& visit)
{
    // A game object without a transform has no children to offer. The child count is read on every
    // call, and nextChild is moved on before the child is returned, so the visit already points
    // past the child that the walk goes into. Children that are null or have no game object are
    // stepped over.
    while (visit.transform != nullptr && visit.nextChild < visit.transform->GetChildrenCount())
    {
        Transform* child = visit.transform->GetChild(visit.nextChild++);
        if (child != nullptr && child->GetGameObject() != nullptr)
            return child->GetGameObject();
    }
    return nullptr;
}

// Pre-order: enter is called on a game object before its children and answers whether they are
// visited.
template<class Enter>
void WalkHierarchyPreOrder(GameObject& root, Enter enter)
{
    if (!enter(root))
        return;
    // The path from the root is kept on a stack of its own instead of in recursive calls, so a
    // deep hierarchy does not use up the call stack.
    HierarchyWalkStack<HierarchyVisit> stack;
    // The transform is looked up after enter has run on the game object, so the visit starts from
    // its state after any callback.
    stack.push(HierarchyVisit { &root, GetTransformOf(root), 0 });
    while (!stack.empty())
    {
        // The top visit stays on the stack while a child's subtree is walked and resumes at its
        // nextChild. A child that enter declines is not pushed, so its whole subtree is left out
        // and the walk goes on with its sibling.
        GameObject* child = NextChildGameObject(stack.top());
        if (child == nullptr)
            stack.pop();
        else if (enter(*child))
            stack.push(HierarchyVisit { child, GetTransformOf(*child), 0 });
    }
}

// Post-order: enter answers whether a game object's children are visited; leave is called on
// it after them.
template<class Enter, class Leave>
void WalkHierarchyPostOrder(GameObject& root, Enter enter, Leave leave)
{
    // A root that enter declines gets no leave call either, and the same holds for each game
    // object further down: leave is called exactly for those that enter accepted.
    if (!enter(root))
        return;
    HierarchyWalkStack<HierarchyVisit> stack;
    stack.push(HierarchyVisit { &root, GetTransformOf(root), 0 });
    while (!stack.empty())
    {
        HierarchyVisit& visit = stack.top();
        GameObject* child = NextChildGameObject(visit);
        if (child == nullptr)
        {
            // Copied out before the pop ends the visit it is read from. The visit is off the stack
            // before leave runs, because leave may free the game object and its transform, and the
            // walk must not look at them afterwards.
            GameObject* done = visit.gameObject;
            stack.pop();
            leave(*done);
        }
        else if (enter(*child))
            stack.push(HierarchyVisit { child, GetTransformOf(*child), 0 });
    }
}

void CollectChildrenComponents(GameObject& gameObject, bool includeInactive, int classID, dynamic_array<Component*>& components)
{
    WalkHierarchyPreOrder(gameObject, [&](GameObject& current) {
        // An inactive game object is passed over, but true still lets the walk go on into its
        // children, each of which is judged by its own IsActive.
        if (!includeInactive && !current.IsActive())
            return true;
        // Only entries of the class are resolved (and so loaded).
        for (int i = 0; i < current.GetComponentCount();)
        {
            // The stored class ID decides before anything is resolved. As in ForEachComponent, the
            // index stays put when the entry turns out to be dropped.
            if (!IsDerivedFrom(current.GetComponentClassIDAtIndex(i), classID))
            {
                ++i;
                continue;
            }
            bool dropped;
            Component* component = current.GetComponentPtrAtIndex(i, dropped);
            if (dropped)
                continue;
            if (component != nullptr)
                components.push_back(component);
            ++i;
        }
        return true;
    });
}

// Detaches the game objects that a walk left alive, once the walk is done: taken out of their
// parent's list during the walk, the next sibling would move into the slot already passed.
void DetachLeftAlive(const dynamic_array<int>& instanceIDs)
{
    // IDs and not pointers, because callbacks may have freed a game object between the walk that
    // noted it and this call; an ID that no longer resolves is passed over.
    for (int instanceID : instanceIDs)
    {
        GameObject* left = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(instanceID));
        Transform* transform = left != nullptr ? GetTransformOf(*left) : nullptr;
        if (transform != nullptr)
            transform->DetachFromParentInternal();
    }
}

// First pass: notification top-down; answers the number of objects to free. The game objects
// on the walk's stack are flagged as being destroyed, so callbacks can neither destroy nor
// re-parent them. A game object that is already flagged belongs to an outer destroy whose
// callback started this one (an OnDestroy that destroys an ancestor): it is left to that call,
// which is still walking it, and is detached once this walk is done, so that neither pass of
// this call reaches it and the parent freed here is not its parent any more.
uint64_t WillDestroyHierarchy(GameObject& gameObject)
{
    uint64_t count = 0;
    dynamic_array<int> outerDestroys { MemLabelId(kMemTempAllocId) };
    WalkHierarchyPreOrder(gameObject, [&count, &outerDestroys](GameObject& current) {
        // Answering false leaves out the subtree as well: neither this game object nor its
        // descendants are counted or notified here.
        if (current.IsBeingDestroyed())
        {
            outerDestroys.push_back(current.GetInstanceID());
            return false;
        }
        if (current.IsActivationInProgress())
        {
            ErrorStringObject(kActivationDestroyMessage, &current);
            return false;
        }
        // The callbacks run before the count is taken, so components that they add or remove are
        // reflected in it. A game object with 3 components adds 4: the components and itself.
        current.InvokeDestroyedCallback();
        current.WillDestroyGameObject();
        count += (uint64_t)current.GetComponentCount() + 1;
        return true;
    });
    // Runs after the walk, so the count is complete and no child list changes under a visit that
    // is still on the stack.
    DetachLeftAlive(outerDestroys);
    return count;
}

// A persistent object is first taken out of its file through the persistent manager, which needs
// its instance ID and so has to happen while the object is still registered. Without a manager the
// object is just put into the batch.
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
    dynamic_array<int> refused { MemLabelId(kMemTempAllocId) };
    WalkHierarchyPostOrder(gameObject,
        [&refused](GameObject& current) {
            // Activation is asked again here although the first pass already did, because this
            // walk goes through the hierarchy anew and must leave out the same game objects that
            // were not notified and not counted.
            if (!current.IsActivationInProgress())
                return true;
            // Left alive, detached from the parent that is about to be freed; its descendants
            // were not counted and are not collected either.
            refused.push_back(current.GetInstanceID());
            ErrorStringObject(kActivationDestroyMessage, &current);
            return false;
        },
        [&batch](GameObject& current) {
            // The components go into the batch before the game object that lists them, since the
            // list is read from it.
            ForEachComponent(current, [&batch](Component& component, int) { QueueForDeletion(component, batch); });
            QueueForDeletion(current, batch);
        });
    DetachLeftAlive(refused);
}

// Frees the components and then the game object without any notification. A reference that is not
// loaded is looked up by instance ID and not resolved, so unloading does not load a component just
// to delete it. The game object goes last because the container being walked belongs to it.
void UnloadComponentsAndGameObject(GameObject& gameObject, bool skipUnloaded)
{
    GameObject::Container& components = gameObject.GetComponentContainerInternal();
    for (size_t i = 0; i < components.size(); ++i)
    {
        ImmediatePtr<Component>& reference = components[i].second;
        // With skipUnloaded set, an entry that has no object in memory is left alone.
        if (skipUnloaded && !reference.IsLoaded() && Object::IDToPointerNoThreadCheck(reference.GetInstanceID()) == nullptr)
            continue;
        Object* component = reference.IsLoaded() ? static_cast<Component*>(reference) : Object::IDToPointerNoThreadCheck(reference.GetInstanceID());
        // The lookup by ID gives null for a component that is not in memory, so there is nothing
        // to delete for that entry.
        if (component != nullptr)
            delete_object_internal(component);
    }
    delete_object_internal(&gameObject);
}

// The children of a game object are freed before it, so its transform is still there to list
// the next child when the walk comes back to it.
void UnloadHierarchyLocked(GameObject& gameObject)
{
    // Every game object is entered, whatever its state, and freed on the way back up. The caller
    // must already hold the object creation lock, as UnloadGameObjectHierarchy does.
    WalkHierarchyPostOrder(gameObject, [](GameObject&) { return true; }, [](GameObject& current) { UnloadComponentsAndGameObject(current, false); });
}
}

// ---- adding components -----------------------------------------------------------------------

void SetScriptComponentHooks(const ScriptComponentHooks* hooks)
{
    // Only the pointer is stored. Null turns script support off again: script components are then
    // refused, and scripting types match nothing.
    gScriptHooks = hooks;
}

// Each outside call starts with an empty set of script classes, which then travels through all
// nested additions. It belongs to this one request, so a later call can add the same script class
// again.
Component* AddComponent(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    std::set<const void*> scriptClasses;
    return AddComponentInternal(gameObject, classID, script, scriptClasses, error);
}

// Accepts the name with or without the engine prefix: "KorvaEngine.Transform" is looked up as
// "Transform". The prefix must match in case and is removed once. Script classes are not found
// this way, since no script is passed on.
Component* AddComponent(GameObject& gameObject, const char* className, std::string* error)
{
    // Keeps a null name away from the string functions below.
    if (className == nullptr)
        className = "";
    if (strncmp(className, kEnginePrefix, kEnginePrefixLength) == 0)
        className += kEnginePrefixLength;
    const int classID = Object::StringToClassID(className);
    if (classID != -1 && IsComponentClass(classID))
        return AddComponent(gameObject, classID, nullptr, error);
    // An unknown name and a known class that is no component are told apart, so the caller's
    // message says which of the two it was.
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

// The names must end with a null pointer of type const char*; a null first name adds nothing and
// leaves the list unread. A name that fails is logged and the remaining ones are still added. The
// list is used up afterwards, so a caller can only end it.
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

// Creates and attaches the component without the rules on duplicates, conflicts and requirements,
// which are up to the caller; it still refuses a game object that is being destroyed. Null also
// means that script code destroyed the new component on the way, in which case no error text is
// set.
Component* AddComponentUnchecked(GameObject& gameObject, int classID, MonoScript* script, std::string* error)
{
    if (gameObject.IsBeingDestroyed())
    {
        const char* className = Object::ClassIDToString(classID);
        SetError(error, Format(kBeingDestroyedMessage, className != nullptr ? className : "", gameObject.GetName()));
        return nullptr;
    }
    Object* produced = Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    if (produced == nullptr)
    {
        const char* className = Object::ClassIDToString(classID);
        SetError(error, Format("Can't add component because the component '%s' can't be produced.", className != nullptr ? className : ""));
        return nullptr;
    }
    Component* component = static_cast<Component*>(produced);
    // Noted before any script code can run: once the component may be gone, its ID can no longer
    // be read from it.
    const int instanceID = component->GetInstanceID();
    // Gives the component its defaults before the game object and its other components can see it.
    component->Reset();
    // Every step below may run script code (the other components' handlers, the script's own
    // Awake and OnEnable) that destroys the new component: it is looked up again after each.
    if (script != nullptr && classID == kMonoBehaviourClassID && gScriptHooks != nullptr)
    {
        // Script components take a path of their own: attached first, then given their script,
        // then reset by the hooks, which finish the job instead of the steps below.
        gameObject.AddComponentInternal(component);
        if (!StillLives(component, instanceID))
            return nullptr;
        // A script component gets its script, and so its instance, before its last wake.
        gScriptHooks->setScript(*component, *script);
        if (!StillLives(component, instanceID))
            return nullptr;
        gScriptHooks->resetNewScriptComponent(*component);
        return StillLives(component, instanceID) ? component : nullptr;
    }
    // The second reset, which sees the game object (a collider fits itself to the mesh), runs
    // before the wake: a Reset tears down what a wake built (a 2D joint's kit joint, ...), and the
    // created-from-code wake below builds nothing again for a component already woken.
    gameObject.AttachComponentInternal(*component);
    component->Reset();
    component->SmartReset();
    if (!StillLives(component, instanceID))
        return nullptr;
    // Attaching and waking are two separate calls, so that the resets above can fit in between.
    gameObject.AwakeAttachedComponent(*component);
    if (!StillLives(component, instanceID))
        return nullptr;
    component->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    return StillLives(component, instanceID) ? component : nullptr;
}

// Asks only about duplicates and conflicts. AddComponent can still refuse afterwards, for example
// when the game object is being destroyed or a requirement cannot be added.
bool CanAddComponent(GameObject& gameObject, int classID)
{
    const bool roomForIt = gameObject.CountDerivedComponents(classID) == 0 || DoesComponentAllowMultipleInclusion(classID);
    return roomForIt && gameObject.FindConflictingComponentPtr(classID) == nullptr;
}

// True means that the class can be instantiated as far as abstractness goes, and then the error is
// left as it was; an unknown class passes too. For an abstract class the message lists the derived
// classes, joined as in 'A' or 'B', so that the user can add one by hand.
bool CheckForAbstractClass(GameObject& gameObject, int classID, std::string& error)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    if (rtti == nullptr || !rtti->isAbstract)
        return true;
    dynamic_array<int> derived { MemLabelId(kMemTempAllocId) };
    Object::FindAllDerivedClasses(classID, derived, true);
    // Sorted by class ID, so the names come in the same order each time.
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
// Shared by all the creating functions. The order matters: the game object is registered, reset,
// named and woken before it is activated, and components are added last, so with activate set they
// join a game object that is already active.
GameObject& NewGameObject(const char* name, bool setHideFlags, int hideFlags, bool activate, const char* firstComponentName, va_list list)
{
    void* memory = KORVA_MALLOC_ALIGNED(MemLabelId(kMemBaseObjectId), sizeof(GameObject), 16);
    GameObject* gameObject = new (memory) GameObject(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
    // The registered pointer is the one to go on with. The instance ID exists from here, before
    // any step that may run other code.
    gameObject = static_cast<GameObject*>(Object::AllocateAndAssignInstanceID(gameObject));
    // Without setHideFlags the object keeps its own default flags; passing 0 with it set is a real
    // request for no flags.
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

// The caller started the list and has to end it. The components in it are activated with the game
// object, as this always creates an active one.
GameObject& CreateGameObjectWithVAList(const char* name, const char* firstComponentName, va_list list)
{
    return NewGameObject(name, false, 0, true, firstComponentName, list);
}

// The names after the first must end with a null const char*, even when there is only one name. A
// component that cannot be added is logged, and the game object is returned without it.
GameObject& CreateGameObject(const char* name, const char* firstComponentName, ...)
{
    va_list list;
    va_start(list, firstComponentName);
    GameObject& gameObject = NewGameObject(name, false, 0, true, firstComponentName, list);
    va_end(list);
    return gameObject;
}

// With activate false the game object stays inactive while its components are added, and the
// caller has to activate it later.
GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags, const char* firstComponentName, ...)
{
    va_list list;
    va_start(list, firstComponentName);
    GameObject& gameObject = NewGameObject(name, true, hideFlags, activate, firstComponentName, list);
    va_end(list);
    return gameObject;
}

// The same reset, name and wake as for a new game object, but without activating it;
// ActivateGameObject does that as well.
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

// Wakes with the default mode and not as newly created, since the object existed before this
// reset.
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
    // The search starts at the game object itself, so a component on it is found before one on any
    // parent. Inactive game objects are searched too. Without a transform there is nothing to
    // climb, and the answer is null even if the game object has the component.
    for (Transform* transform = GetTransformOf(gameObject); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* owner = transform->GetGameObject();
        if (owner == nullptr)
            continue;
        // The exact query takes this class only; the other also accepts a class derived from it.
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

// Appends to the array without clearing it. It reads the manager's list of tagged active nodes, so
// inactive game objects are not found, and tag 0 finds nothing because it stands for no tag here.
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& gameObjects)
{
    if (tag == 0 || Korva::GameObjectManager::s_Instance == nullptr)
        return;
    Korva::GameObjectList& tagged = Korva::GetGameObjectManager().m_TaggedActiveNodes;
    for (Korva::GameObjectListNode* node = tagged.begin(); node != tagged.end(); node = node->m_Next)
        if (node->m_Data != nullptr && node->m_Data->GetTag() == (int)tag)
            gameObjects.push_back(node->m_Data);
}

// Gives the first match in list order, under the same conditions as FindGameObjectsWithTag.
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

void SendMessageToEveryone(const MessageIdentifier& message, MessageData data)
{
    dynamic_array<Object*> all { MemLabelId(kMemTempAllocId) };
    Object::FindObjectsOfType(kGameObjectClassID, &all, false);
    // Receivers may create, destroy or switch off game objects: the walk goes by ID.
    std::set<int> activeIDs;
    // Game objects are messaged in ascending order of instance ID, which the set provides. The
    // list of receivers is fixed here: one created by a receiver during the sending does not get
    // this message.
    for (size_t i = 0; i < all.size(); ++i)
        if (static_cast<GameObject*>(all[i])->IsActive())
            activeIDs.insert(all[i]->GetInstanceID());
    for (std::set<int>::const_iterator i = activeIDs.begin(); i != activeIDs.end(); ++i)
    {
        // Looked up afresh and asked again, since an earlier receiver may have destroyed or
        // switched off this one.
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(*i));
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessageAny(message, data);
    }
}

Component* GetComponentWithScript(GameObject& gameObject, int classID, MonoScript* script)
{
    // For an engine class the script is ignored and the ordinary query answers, derived classes
    // included.
    if (classID != kMonoBehaviourClassID)
        return gameObject.QueryComponentImplementation(classID);
    ScriptingClassPtr scriptClass = script != nullptr && gScriptHooks != nullptr ? gScriptHooks->classOfScript(*script) : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    // The first script component running the script's class, or a class derived from it.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The stored class ID filters the entries first, so engine components are not resolved in
        // the search.
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kMonoBehaviourClassID))
            continue;
        Component* behaviour = gameObject.GetComponentPtrAtIndex(i);
        // A script component without an instance runs no class yet, so it cannot match.
        if (behaviour == nullptr || !gScriptHooks->hasScriptInstance(*behaviour))
            continue;
        ScriptingClassPtr instanceClass = gScriptHooks->classOfScriptComponent(*behaviour);
        if (instanceClass == scriptClass || (instanceClass != nullptr && gScriptHooks->isSubclassOf(instanceClass, scriptClass)))
            return behaviour;
    }
    return nullptr;
}

std::string KorvaObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    // A game object called "Lamp" becomes "Lamp (KorvaEngine.GameObject)".
    return Format("%s (%s%s)", object->GetName(), kEnginePrefix, object->GetClassName());
}

// ---- destruction -----------------------------------------------------------------------------

std::string GetComponentOrScriptName(Component& component)
{
    std::string scriptName;
    // Falls back to the class name when there are no hooks or they know no name for the script.
    if (component.GetClassID() == kMonoBehaviourClassID && gScriptHooks != nullptr && gScriptHooks->scriptNameOf(component, scriptName))
        return scriptName + " (Script)";
    return component.GetClassName();
}

// Decides whether a component may go, or may be swapped for one of replacementClassID, by looking
// through the whole game object for components that require it. A component that its game object
// does not list is refused with the error left as it was.
bool CanReplaceComponent(Component& component, int replacementClassID, std::string& error)
{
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
    // Null for engine components, which are then compared by class ID below; scripts are compared
    // by their script class, since they all share one class ID.
    ScriptingClassPtr scriptClass = classID == kMonoBehaviourClassID && gScriptHooks != nullptr ? gScriptHooks->classOfScriptComponent(component) : nullptr;
    ScriptingClassPtr replacementClass = replacementClassID != -1 && gScriptHooks != nullptr ? gScriptHooks->classOfEngineClass(replacementClassID) : nullptr;
    dynamic_array<ScriptingClassPtr> scriptRequired { MemLabelId(kMemTempAllocId) };
    std::string dependants;
    auto addDependant = [&dependants](const std::string& name) {
        if (!dependants.empty())
            dependants += ", ";
        dependants += name;
    };
    // Counts the component itself too, so 2 or more means that another of its kind remains after
    // the removal.
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount();)
    {
        const int otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        bool dropped;
        Component* other = gameObject->GetComponentPtrAtIndex(i, dropped);
        if (dropped)
            continue;
        // Moved on here and not at the end, because the rest of the loop has several ways out; a
        // dropped entry has already been sent back to look at the same index again.
        ++i;
        const ComponentClassSet& required = FindRequiredComponentsForComponent(otherClassID);
        // Engine requirements are matched by exact class ID. The other component does not have to
        // resolve for this, since its stored class ID is enough.
        if (std::find(required.begin(), required.end(), classID) != required.end())
            addDependant(Object::ClassIDToString(otherClassID));
        ScriptingClassPtr otherScriptClass = otherClassID == kMonoBehaviourClassID && other != nullptr && gScriptHooks != nullptr ? gScriptHooks->classOfScriptComponent(*other) : nullptr;
        if (otherScriptClass == nullptr)
        {
            if (otherClassID == classID)
                ++sameKind;
            continue;
        }
        if (otherScriptClass == scriptClass)
            ++sameKind;
        scriptRequired.clear();
        gScriptHooks->requiredComponentTypes(otherScriptClass, scriptRequired);
        for (size_t r = 0; r < scriptRequired.size(); ++r)
        {
            ScriptingClassPtr type = scriptRequired[r];
            // The requirement matters only if this component meets it and no other component does.
            // The dependent script itself is left out of that search, so it cannot satisfy its own
            // requirement.
            if (type == nullptr || !IsComponentOfScriptingType(component, type) || HasComponentOfScriptingType(*gameObject, type, &component, other))
                continue;
            // A replacement that fits the required type keeps the dependent script satisfied, so
            // the swap is no obstacle.
            if (replacementClass != nullptr && gScriptHooks->isSubclassOf(replacementClass, type))
                continue;
            addDependant(std::string(gScriptHooks->className(otherScriptClass)) + " (Script)");
        }
    }
    // Dependants block the removal only of the last component of its kind: with two of them on the
    // game object sameKind is 2, and either one may go.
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
    // -1 stands for no replacement, so no requirement is excused by one.
    return CanReplaceComponent(component, -1, error);
}

// The steps depend on each other: deactivation while everything is still in place, then
// notification, which also yields the size of the batch, then the unlinking from the parent, and
// only then collecting and freeing. The caller has checked that the root may be destroyed.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kDeactivateForGameObjectDestroy);
    const uint64_t count = WillDestroyHierarchy(gameObject);
    // Looked up after the callbacks, so a transform that changed meanwhile is not used by an old
    // pointer.
    if (Transform* transform = GetTransformOf(gameObject))
        transform->RemoveFromParent();
    // The batch is sized by the first pass, so the second must collect the same game objects; that
    // is why both leave out those that are being activated.
    BatchDelete batch = CreateBatchDelete(count);
    CollectHierarchy(gameObject, batch);
    CommitBatchDelete(batch);
}

// The children are freed; each one's transform is taken out of the list first, so the
// transform lists only the children that were refused and stay alive. The transform leaves its
// own parent as a root: a father that no longer lists it could be freed under it.
void DestroyTransformComponentAndChildHierarchy(Transform& transform)
{
    // Children are remembered by ID between the two passes, since the callbacks of one child may
    // destroy another that was already noted.
    dynamic_array<int> childIDs { MemLabelId(kMemTempAllocId) };
    uint64_t count = 0;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform* child = transform.GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObject() : nullptr;
        if (childObject == nullptr)
            continue;
        const int childID = childObject->GetInstanceID();
        childObject->Deactivate(kDeactivateForGameObjectDestroy);
        // Deactivation may run script code that frees the child, so it is checked before it is
        // notified and counted.
        if (!StillLives(childObject, childID))
            continue;
        count += WillDestroyHierarchy(*childObject);
        childIDs.push_back(childID);
    }
    transform.DetachFromParentInternal();
    // One batch serves all the children, sized by the sum of their counts.
    BatchDelete batch = CreateBatchDelete(count);
    for (size_t i = 0; i < childIDs.size(); ++i)
    {
        // A child that disappeared after its notification no longer resolves and is passed over.
        GameObject* childObject = static_cast<GameObject*>(Object::IDToPointerNoThreadCheck(childIDs[i]));
        if (childObject == nullptr)
            continue;
        // Fetched before the child is collected, while its component list can still be asked.
        Transform* childTransform = GetTransformOf(*childObject);
        const bool refused = childObject->IsActivationInProgress();
        CollectHierarchy(*childObject, batch);
        if (childTransform != nullptr && !refused)
            childTransform->DetachFromParentInternal();
    }
    CommitBatchDelete(batch);
}

// Sorts the request into three cases: a component is taken off its game object and freed, a game
// object goes with its whole hierarchy, and any other object is freed alone. Each refusal is
// logged and leaves the object as it was. forceDestroy skips just the test for dependent
// components, not the others.
void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    PROFILER_AUTO(gDestroyProfile, object);
    if (object == nullptr)
        return;

    if (IsDerivedFrom(object->GetClassID(), kComponentClassID))
    {
        Component& component = *static_cast<Component*>(object);
        // First: a script whose OnDestroy destroys it again must not reach the free below twice.
        if (IsDerivedFrom(object->GetClassID(), kMonoBehaviourClassID) && gScriptHooks != nullptr && gScriptHooks->isScriptComponentBeingDestroyed(component))
        {
            ErrorString(kMultipleDestroyMessage);
            return;
        }
        // Noted now, because after each callback below the component may be gone and must be
        // checked without being touched.
        const int instanceID = component.GetInstanceID();
        GameObject* gameObject = component.GetGameObject();
        // A component without a game object has no list to leave and nothing that depends on it,
        // so it is notified and freed directly.
        if (gameObject == nullptr)
        {
            component.WillDestroyComponent();
            if (Object::IDToPointerNoThreadCheck(instanceID) != &component)
                return;
            DestroySingleObject(&component);
            return;
        }
        if (GetDisableImmediateDestruction())
        {
            ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.", &component);
            return;
        }
        // The whole game object is already on its way out and will free this component with it;
        // freeing it here as well would do so twice.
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
        // Only a component of an active game object is told to deactivate, and that comes before
        // the destroy notification.
        if (gameObject->IsActive())
        {
            component.Deactivate(kDeactivateForComponentDestroy);
            if (Object::IDToPointerNoThreadCheck(instanceID) != &component)
                return;
        }
        component.WillDestroyComponent();
        if (Object::IDToPointerNoThreadCheck(instanceID) != &component)
            return;
        // Looked up only now, since the callbacks may have added or removed components and shifted
        // the index.
        const int index = gameObject->GetComponentIndex(&component);
        if (index < 0)
        {
            ErrorString("Component Removing internal failure");
            return;
        }
        // Taken out of the list before it is freed, so the game object never lists a freed
        // component.
        gameObject->RemoveComponentAtIndex(index);
        DestroySingleObject(&component);
        return;
    }

    if (object->GetClassID() != kGameObjectClassID)
    {
        // Asset bundles have their own way of unloading and are refused here, derived classes
        // included.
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
    // Reached when a callback of a running destroy asks for the same game object again; the outer
    // call finishes the work.
    if (gameObject.IsBeingDestroyed())
    {
        ErrorString(kMultipleDestroyMessage);
        return;
    }
    Transform* transform = GetTransformOf(gameObject);
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentObject = parent != nullptr ? parent->GetGameObject() : nullptr;
    // The parent counts as well, because the destroy takes this game object out of the parent's
    // child list, which must not change while the parent is being switched on or off.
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
    // Object creation stays locked for the whole walk, so nothing is created while the hierarchy
    // is being taken apart. No deactivation or destroy notification is sent, and the answer is
    // always true.
    LockObjectCreation();
    UnloadHierarchyLocked(gameObject);
    UnlockObjectCreation();
    return true;
}

// Frees this game object and its components but does not walk its children. Components that are
// not in memory are skipped, under the same lock as above.
void UnloadGameObjectAndComponents(GameObject& gameObject)
{
    LockObjectCreation();
    UnloadComponentsAndGameObject(gameObject, true);
    UnlockObjectCreation();
}
