// GameObject's component list (queries, changes, the check of stored class IDs), its properties,
// its active state in the hierarchy and the activation walk, message dispatch and the
// supported-messages mask, the repair after loading, and the class-wide message registration and
// active lists.
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/HierarchyWalkStack.h"
#include "Runtime/BaseClasses/ObjectDestroyCount.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/StoredFieldChecks.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace Korva
{

GameObjectManager* GameObjectManager::s_Instance = nullptr;
// Null until InitializeMessageIdentifiers has run. Until then SendMessageAny delivers nothing and
// WillHandleMessage answers false.
MessageHandler* GameObject::s_MessageHandler = nullptr;
MessageForwarders* GameObject::s_RegisteredMessageForwarders = nullptr;
GameObject::DestroyedCallbackFunction* GameObject::s_GameObjectDestroyedCallback = nullptr;
GameObject::SetGONameFunction* GameObject::s_SetGONameCallback = nullptr;

PROFILER_INFORMATION(gActivateGameObjectProfiler, "GameObject.Activate", kProfilerScripts);
PROFILER_INFORMATION(gDeactivateGameObjectProfiler, "GameObject.Deactivate", kProfilerScripts);

namespace
{
// Lies outside the 0 and 1 that a computed state takes, so one field holds both the answer and
// whether there is one.
const uint8_t kActiveCacheUnknown = 255;
const int kMaxLayer = 31;
// The highest class ID derived from Component; 0 until computed.
int highestGOComponentClassID = 0;

MemLabelId BaseObjectLabel() { return MemLabelId(kMemBaseObjectId); }

int GetHighestGOComponentClassID()
{
    // Computed on the first call and then kept, so a class registered later does not raise it.
    // GetRegisteredForwarder therefore also takes the class ID at hand into account.
    if (highestGOComponentClassID != 0)
        return highestGOComponentClassID;
    dynamic_array<int> derived { MemLabelId(kMemTempAllocId) };
    Object::FindAllDerivedClasses(kComponentClassID, derived, false);
    for (size_t i = 0; i < derived.size(); ++i)
        highestGOComponentClassID = std::max(highestGOComponentClassID, derived[i]);
    return highestGOComponentClassID;
}

// Whether a game object that handlers may have destroyed still lives; one made without an
// instance ID cannot be told apart and is trusted.
bool GameObjectStillLives(const GameObject* gameObject, int instanceID)
{
    // The pointer is compared but not followed, since it may already dangle. Callers read the
    // instance ID before they run foreign code, because a destroyed object can no longer be asked
    // for it.
    return instanceID == 0 || Object::IDToPointerNoThreadCheck(instanceID) == gameObject;
}

// The game object of the parent transform; hasParent tells whether there is a parent transform
// at all, since one without a game object also answers null.
const GameObject* ParentGameObjectOf(const GameObject& gameObject, bool& hasParent)
{
    // The const is cast away because a component query may resolve, and so change, an entry of the
    // list.
    const Transform* transform = const_cast<GameObject&>(gameObject).GetComponentT<Transform>();
    const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    hasParent = parent != nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// Clears the current allocation root while handlers run, pushed on the first one only.
class HandlerAllocationRoot
{
public:
    // Called before each delivery. A message that no component handles never gets here and costs
    // no push.
    void Enter()
    {
        if (!m_Entered)
        {
            m_Pushed = push_allocation_root(nullptr, false);
            m_Entered = true;
        }
    }
    ~HandlerAllocationRoot()
    {
        // Popped only when the push reported success, which keeps pushes and pops paired on every
        // way out of the walk.
        if (m_Pushed)
            pop_allocation_root();
    }

private:
    bool m_Entered = false;
    bool m_Pushed = false;
};
}

GameObjectManager& GetGameObjectManager()
{
    return *GameObjectManager::s_Instance;
}

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Component(MemLabelId(kMemBaseObjectId))
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_ActiveInHierarchyCache(kActiveCacheUnknown)
    , m_IsBeingDestroyed(false)
    , m_ActivationInProgress(false)
    , m_SupportedMessages(0)
{
    // The active lists link these nodes, so the node has to lead back to its game object.
    m_ActiveGONode.m_Data = this;
}

GameObject::~GameObject()
{
    // The manager's lists would otherwise keep a link into freed memory.
    m_ActiveGONode.RemoveFromList();
    m_Name.cleanup();
}

void GameObject::Reset()
{
    Super::Reset();
    // Only layer and tag go back to their defaults; the component list, the name and the active
    // switch stay as they are.
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading fills the component list and the tag without the setters, so the mask, the
    // active-list membership and the name callback are brought up to date here.
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

// ---- component list --------------------------------------------------------------------------

Component* GameObject::ResolveComponentAtIndex(size_t index, bool& dropped)
{
    // On return, dropped means the entry at this index is gone or has moved, and the caller has to
    // look at the same index again. Null without dropped means the entry is still there but names
    // no object. A loaded entry is returned at once; otherwise the object is looked up by instance
    // ID and, failing that, read from storage.
    dropped = false;
    if (m_Component[index].second.IsLoaded())
        return m_Component[index].second;

    const int instanceID = m_Component[index].second.GetInstanceID();
    Object* object = instanceID != 0 ? Object::IDToPointerNoThreadCheck(instanceID) : nullptr;
    const bool loadedNow = object == nullptr && instanceID != 0;
    if (loadedNow)
    {
        object = ReadObjectFromPersistentManager(instanceID);
        // Loading runs awake code that may change this very list (and move its storage): when
        // the entry is no longer where it was, the caller looks at this index again.
        if (index >= m_Component.size() || m_Component[index].second.GetInstanceID() != instanceID)
        {
            dropped = true;
            return nullptr;
        }
    }
    // The reference is taken only now: a load above may have moved the list's storage and left an
    // earlier reference dangling.
    ComponentPair& entry = m_Component[index];
    if (object == nullptr)
    {
        // The entry keeps its place and its class ID, so positions do not shift under a query.
        // CheckConsistency is what removes such entries.
        entry.second = static_cast<Component*>(nullptr);
        return nullptr;
    }
    // Queries and dispatch trust the stored class ID; an entry that names an object of another
    // class would be used as that class.
    const int realClassID = object->GetClassID();
    if (realClassID != entry.first)
    {
        ErrorStringObject(Format("The component list of the game object '%s' stores the class %s (%d) for an object of the class %s (%d); the entry is removed.",
            GetName(), Object::ClassIDToString(entry.first), entry.first, Object::ClassIDToString(realClassID), realClassID), this);
        m_Component.erase(m_Component.begin() + index);
        dropped = true;
        return nullptr;
    }
    // Reached when stored and real class agree, so this catches a list that correctly names
    // something which is not a component. The cast below relies on it.
    if (!IsDerivedFrom(realClassID, kComponentClassID))
    {
        ErrorStringObject(Format("The component list of the game object '%s' names an object of the class %s (%d), which is not a component; the entry is removed.",
            GetName(), Object::ClassIDToString(realClassID), realClassID), this);
        m_Component.erase(m_Component.begin() + index);
        dropped = true;
        return nullptr;
    }
    // A component read only now was not there for the check at this game object's load.
    Component* component = static_cast<Component*>(object);
    // Compared by instance ID. Without this check, one component could stand in the lists of two
    // game objects, and both would send it messages.
    if (loadedNow && component->m_GameObject.GetInstanceID() != GetInstanceID())
    {
        DropEntryOfComponentOwnedElsewhere(index, *component);
        dropped = true;
        return nullptr;
    }
    // Stores the pointer, so the next access takes the short way at the top.
    entry.second = component;
    return component;
}

// Accepts any object and ignores those that are not game objects. It removes entries whose
// component names another owner, looking just at objects already in memory;
// ResolveComponentAtIndex makes the same check for an entry it has to read later.
void GameObject::DropComponentsThatDoNotNameIt(Object& object)
{
    if (!IsObjectOfClass<GameObject>(object))
        return;
    GameObject& gameObject = static_cast<GameObject&>(object);
    for (size_t i = 0; i < gameObject.m_Component.size();)
    {
        // An entry not resolved yet by instance ID: resolving would load what it names in the
        // middle of a load.
        const ImmediatePtr<Component>& entry = gameObject.m_Component[i].second;
        const int instanceID = entry.IsLoaded() ? 0 : entry.GetInstanceID();
        Object* listed = entry.IsLoaded() ? static_cast<Component*>(entry) : instanceID != 0 ? Object::IDToPointerNoThreadCheck(instanceID) : nullptr;
        // Missing objects and objects that are not components are kept here, because
        // ResolveComponentAtIndex and CheckConsistency deal with them and report them in their own
        // words.
        if (listed == nullptr || !IsObjectOfClass<Component>(*listed)
            || static_cast<Component*>(listed)->m_GameObject.GetInstanceID() == gameObject.GetInstanceID())
        {
            ++i;
            continue;
        }
        gameObject.DropEntryOfComponentOwnedElsewhere(i, *static_cast<Component*>(listed));
    }
}

void GameObject::DropEntryOfComponentOwnedElsewhere(size_t index, const Component& component)
{
    // Only the entry goes. The component itself is not changed, since it may belong rightly to the
    // other game object.
    const int ownerID = component.m_GameObject.GetInstanceID();
    Object* owner = ownerID != 0 ? Object::IDToPointerNoThreadCheck(ownerID) : nullptr;
    // Null and missing read alike: a component read alone has resolved a missing one to null.
    std::string named = "names no game object";
    if (owner != nullptr && IsObjectOfClass<GameObject>(*owner))
        named = std::string("is the game object '") + owner->GetName() + "'";
    else if (owner != nullptr)
        named = std::string("names a ") + owner->GetClassName();
    LogStoredFieldError(*this, Format("m_Component[%d]", (int)index).c_str(), std::string("names a ") + component.GetClassName() + " whose m_GameObject " + named,
        "the entry is dropped");
    // Erased last, so that the index in the report is the position the entry had.
    m_Component.erase(m_Component.begin() + index);
}

template<class MatchesClass>
Component* GameObject::FindFirstComponent(MatchesClass matches)
{
    // The stored class ID is tested first, so entries that do not match are not loaded. The first
    // match ends the search even when it resolves to null. After a drop the index stays put: with
    // A, B, C and B dropped at 1, C is now at 1 and is tested next.
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!matches(m_Component[i].first))
        {
            ++i;
            continue;
        }
        bool dropped;
        Component* component = ResolveComponentAtIndex(i, dropped);
        if (!dropped)
            return component;
    }
    return nullptr;
}

template<class Visit>
void GameObject::ForEachResolvedComponent(Visit visit)
{
    // The size is read again for each step, since loading and visiting may change the list. The
    // visitor must leave this game object alive, because the loop goes on reading its members.
    for (size_t i = 0; i < m_Component.size();)
    {
        bool dropped;
        Component* component = ResolveComponentAtIndex(i, dropped);
        if (dropped)
            continue;
        ++i;
        if (component != nullptr)
            visit(*component);
    }
}

Component* GameObject::QueryComponentImplementation(int classID)
{
    // Matches the class and what derives from it, so asking for kBehaviourClassID finds the first
    // entry of any behaviour class.
    return FindFirstComponent([classID](int storedClassID) { return IsDerivedFrom(storedClassID, classID); });
}

Component* GameObject::QueryComponentExactTypeImplementation(int classID)
{
    // Takes equal IDs only; an entry of a derived class is passed over.
    return FindFirstComponent([classID](int storedClassID) { return storedClassID == classID; });
}

int GameObject::CountDerivedComponents(int classID) const
{
    // Counts by stored class ID and resolves nothing, so it loads no object but also counts an
    // entry whose object later proves missing.
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (IsDerivedFrom(m_Component[i].first, classID))
            ++count;
    return count;
}

int GameObject::GetComponentIndex(const Component* component)
{
    // Entries dropped on the way are not counted, so the result is the position in the list as it
    // stands on return. Each entry before the match is resolved, which may load it.
    for (size_t i = 0; i < m_Component.size();)
    {
        bool dropped;
        Component* resolved = ResolveComponentAtIndex(i, dropped);
        if (dropped)
            continue;
        if (resolved == component)
            return (int)i;
        ++i;
    }
    return -1;
}

Component* GameObject::GetComponentPtrAtIndex(int index)
{
    if (index < 0 || (size_t)index >= m_Component.size())
    {
        ErrorStringObject(Format("The component position %d is outside the game object's list of %d components.", index, (int)m_Component.size()), this);
        return nullptr;
    }
    bool dropped;
    // The dropped flag is not passed on, so null may also mean that the entry was removed and the
    // next one now has this index. Callers that step through the list need the overload below.
    return ResolveComponentAtIndex((size_t)index, dropped);
}

Component* GameObject::GetComponentPtrAtIndex(int index, bool& dropped)
{
    dropped = false;
    // Out of range goes to the overload above for its error message and leaves dropped false, so a
    // caller that retries after a drop does not loop forever.
    if (index < 0 || (size_t)index >= m_Component.size())
        return GetComponentPtrAtIndex(index);
    return ResolveComponentAtIndex((size_t)index, dropped);
}

Component* GameObject::FindConflictingComponentPtr(int classID)
{
    const ComponentClassSet& conflicting = FindConflictingComponents(classID);
    if (conflicting.empty())
        return nullptr;
    // The entry's class may derive from a conflicting class, so a conflict declared with a base
    // class also covers its subclasses.
    return FindFirstComponent([&conflicting](int storedClassID) {
        for (size_t c = 0; c < conflicting.size(); ++c)
            if (IsDerivedFrom(storedClassID, conflicting[c]))
                return true;
        return false;
    });
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    // Attached first, so the component's awake code already finds its game object and the
    // components beside it.
    AttachComponentInternal(*component);
    AwakeAttachedComponent(*component);
}

void GameObject::AttachComponentInternal(Component& component)
{
    // Linked in both directions: the list names the component and the component names its owner.
    // ResolveComponentAtIndex and CheckConsistency remove entries where the two disagree.
    m_Component.push_back(ComponentPair(component.GetClassID(), ImmediatePtr<Component>(&component)));
    component.SetHideFlags(GetHideFlags());
    component.m_GameObject = this;
}

void GameObject::AwakeAttachedComponent(Component& attached)
{
    Component* component = &attached;
    // Both IDs are read before any foreign code runs; afterwards either object may be gone.
    const int instanceID = GetInstanceID();
    const int componentID = component->GetInstanceID();
    component->AwakeFromLoad(IsActive() ? kAwakeActivated : kAwakeDefault);
    // The component's awake code may have destroyed it or this game object.
    if (!GameObjectStillLives(this, instanceID))
        return;
    // The component destroyed itself or was destroyed while waking. There is nothing left to
    // announce, but the list may have changed, so the mask is still recomputed.
    if (componentID != 0 && Object::IDToPointerNoThreadCheck(componentID) != component)
    {
        SetSupportedMessagesDirty();
        return;
    }
    MessageData data = MessageData::Pointer(kComponentClassID, static_cast<Object*>(component));
    SendMessageAny(kDidAddComponent, data);
    // Handlers of kDidAddComponent may destroy the game object as well, hence the second check
    // before its members are touched.
    if (GameObjectStillLives(this, instanceID))
        SetSupportedMessagesDirty();
}

void GameObject::AddComponentInternal(GameObject& gameObject, Component& component)
{
    // Only links the two: no awake call, no message, no hide flags and no new mask. The list grows
    // with the game object as allocation root, and the pop depends on whether the push took
    // effect.
    const bool pushed = push_allocation_root(&gameObject, false);
    gameObject.m_Component.push_back(ComponentPair(component.GetClassID(), ImmediatePtr<Component>(&component)));
    if (pushed)
        pop_allocation_root();
    component.m_GameObject = &gameObject;
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || (size_t)index >= m_Component.size())
        return;
    // Fetched before the erase, which destroys the entry it is read from. The component is
    // detached, not destroyed.
    Component* component = m_Component[(size_t)index].second;
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->m_GameObject = nullptr;
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponentFromGameObjectInternal(Component& component)
{
    GameObject* owner = component.m_GameObject;
    if (owner == nullptr)
        return;
    const int instanceID = component.GetInstanceID();
    // Entries are matched by instance ID, so none has to be resolved. The supported-messages mask
    // is left as it was, unlike in RemoveComponentAtIndex.
    for (size_t i = 0; i < owner->m_Component.size(); ++i)
    {
        if (owner->m_Component[i].second.GetInstanceID() == instanceID)
        {
            owner->m_Component.erase(owner->m_Component.begin() + i);
            component.m_GameObject = nullptr;
            return;
        }
    }
}

void GameObject::SwapComponents(int index1, int index2)
{
    if (index1 < 0 || index2 < 0 || (size_t)index1 >= m_Component.size() || (size_t)index2 >= m_Component.size())
        return;
    // The pairs move whole, so each stored class ID stays with its component. The order matters
    // because queries return the first match and messages go out in list order.
    std::swap(m_Component[(size_t)index1], m_Component[(size_t)index2]);
    // Enabled behaviours re-register, so their update lists follow the new order.
    const int swapped[2] = { index1, index2 };
    for (int index : swapped)
    {
        if (!IsDerivedFrom(m_Component[(size_t)index].first, kBehaviourClassID))
            continue;
        Behaviour* behaviour = static_cast<Behaviour*>(static_cast<Component*>(m_Component[(size_t)index].second));
        if (behaviour != nullptr && behaviour->GetEnabled())
        {
            behaviour->SetEnabled(false);
            behaviour->SetEnabled(true);
        }
    }
}

void GameObject::SetComponentAtIndexInternal(PPtr<Component> component, int index)
{
    if (index < 0 || (size_t)index >= m_Component.size())
        return;
    Object* object = Object::IDToPointer(component.GetInstanceID());
    if (object == nullptr)
    {
        ErrorStringObject("The component set into the game object's list does not exist.", this);
        return;
    }
    // The class ID is taken from the object itself, so the pair agrees and ResolveComponentAtIndex
    // does not drop it later. The component's own reference to its game object is not changed
    // here.
    m_Component[(size_t)index].first = object->GetClassID();
    m_Component[(size_t)index].second.AssignInstanceID(component.GetInstanceID());
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    // Entries whose object cannot be loaded go first, without loading anything.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int instanceID = m_Component[i].second.GetInstanceID();
        // An entry already loaded is bad only when it is null; one not yet loaded is judged by
        // whether its object can be had at all.
        if (m_Component[i].second.IsLoaded() ? instanceID == 0 : !IsObjectAvailable(instanceID))
        {
            ErrorStringObject(Format("Component %s could not be loaded when loading game object. Cleaning up!", Object::ClassIDToString(m_Component[i].first)), this);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        // Kept for the message below, since resolving may change the list.
        const int storedClassID = m_Component[i].first;
        bool dropped;
        Component* component = ResolveComponentAtIndex(i, dropped);
        if (dropped)
            continue;
        if (component == nullptr)
        {
            ErrorStringObject(std::string("Failed to load component (") + Object::ClassIDToString(storedClassID) + ")! Removing it!", this);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->m_GameObject;
        // Ownership is repaired in one direction: a component without an owner is adopted, while
        // one that names another game object is left to it and loses its entry here.
        if (owner == nullptr)
        {
            component->m_GameObject = this;
            ErrorStringObject(std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!", this);
        }
        else if (owner != this)
        {
            ErrorStringObject(std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", this);
            component->SetHideFlags(13);
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    bool foundTransform = false;
    // The first transform in list order is kept. For a persistent object a further one is just
    // reported; otherwise it is moved to a game object of its own.
    for (size_t i = 0; i < m_Component.size();)
    {
        if (m_Component[i].first != kTransformClassID)
        {
            ++i;
            continue;
        }
        if (!foundTransform)
        {
            foundTransform = true;
            ++i;
            continue;
        }
        if (IsPersistent())
        {
            ErrorStringObject("Object has multiple transform components!", this);
            ++i;
            continue;
        }
        Component* transform = m_Component[i].second;
        // Detached from its parent while keeping its world pose, so the surplus transform does not
        // stay inside a hierarchy it no longer belongs to.
        if (transform != nullptr)
            static_cast<Transform*>(transform)->SetParent(nullptr, Transform::kKeepWorldPose);
        m_Component.erase(m_Component.begin() + i);
        if (transform == nullptr)
            continue;
        // The old link is cleared before the transform is handed to the new game object, which
        // sets its own link when it attaches it.
        transform->m_GameObject = nullptr;
        SetSupportedMessagesDirty();
        GameObject* orphan = CreateObjectFromCode<GameObject>(kAwakeCreatedOrInstantiated, BaseObjectLabel());
        orphan->SetName("!! ORPHAN TRANSFORM !!");
        orphan->AddComponentInternal(transform);
        ErrorStringObject("Object has multiple transform components. Created dummy GameObject and added transform to it!", this);
    }
    if (!foundTransform)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", this);
        // Hierarchy walks and the active state look for parents through the transform, so a game
        // object without one gets a reset transform, added and woken like any other component.
        Object* transform = Object::Produce(kTransformClassID, 0, GetMemoryLabel(), kCreateOnMainThread);
        if (transform != nullptr)
        {
            transform->Reset();
            AddComponentInternal(static_cast<Component*>(transform));
        }
    }
    // The passes above erase entries without touching the mask, so it is recomputed once for the
    // list that remains.
    SetSupportedMessagesDirty();
}

// ---- properties ------------------------------------------------------------------------------

const char* GameObject::GetName() const
{
    return m_Name.c_str();
}

void GameObject::SetName(const char* name)
{
    // A null name is stored as an empty one.
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
    if (s_SetGONameCallback != nullptr)
        s_SetGONameCallback(this);
}

void GameObject::SetLayer(int layer)
{
    // The unsigned comparison also rejects negative layers: -1 becomes 4294967295, which is above
    // 31. A rejected layer leaves the old one in place and sends no message.
    if ((unsigned)layer > (unsigned)kMaxLayer)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]", this);
        return;
    }
    m_Layer = (uint32_t)layer;
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = (uint16_t)tag;
    // The manager lists tagged and untagged game objects apart, so a tag that changes to or from 0
    // has to move the node.
    UpdateActiveGONode();
    MessageData data;
    // A new tag is announced with the same message as a new layer, so handlers cannot tell from
    // the message which of the two changed.
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetHideFlags(int flags)
{
    Super::SetHideFlags(flags);
    // The components take the same flags; AttachComponentInternal does this for those added later.
    ForEachResolvedComponent([flags](Component& component) { component.SetHideFlags(flags); });
}

// ---- activation ------------------------------------------------------------------------------

// Up the parents in a loop, to the first game object whose state is known or decides the answer;
// every game object passed takes that answer. Each is marked on the way up as the recursive
// definition does (own switch first, then the parent), so a loop of parents ends too.
bool GameObject::IsActive() const
{
    if (m_ActiveInHierarchyCache != kActiveCacheUnknown)
        return m_ActiveInHierarchyCache != 0;
    bool active = false;
    size_t passed = 0;
    for (const GameObject* current = this;;)
    {
        if (current->m_ActiveInHierarchyCache != kActiveCacheUnknown)
        {
            active = current->m_ActiveInHierarchyCache != 0;
            break;
        }
        ++passed;
        // A persistent object or a prefab's source does not count as active, whatever its own
        // switch says.
        const bool self = current->m_IsActive && !current->IsPersistent() && !current->IsPrefabParent();
        // Provisional when 1: a parent further up may still turn the answer to 0, and the second
        // loop then corrects it. In a loop of parents A and B, both get 1, the walk meets A again,
        // finds it known and stops.
        current->m_ActiveInHierarchyCache = self ? 1 : 0;
        if (!self)
        {
            active = false;
            break;
        }
        bool hasParent;
        const GameObject* parent = ParentGameObjectOf(*current, hasParent);
        if (!hasParent)
        {
            active = true;
            break;
        }
        // A parent transform without a game object has nothing that could be active.
        if (parent == nullptr)
        {
            active = false;
            break;
        }
        current = parent;
    }
    const GameObject* current = this;
    // Goes over the same game objects again and writes the final answer. For a child that is on,
    // under a parent that is off, passed is 2 and both get 0. The count stops the loop before the
    // game object whose known state ended the first walk.
    for (size_t i = 0; current != nullptr; ++i)
    {
        current->m_ActiveInHierarchyCache = active ? 1 : 0;
        if (i + 1 == passed)
            break;
        bool hasParent;
        current = ParentGameObjectOf(*current, hasParent);
    }
    return active;
}

bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    // Reads the switches alone, up to the root. The cache is neither used nor filled, and being
    // persistent or a prefab's source makes no difference, so the answer can differ from IsActive.
    for (const GameObject* current = this; current != nullptr;)
    {
        if (!current->m_IsActive)
            return false;
        const Transform* transform = const_cast<GameObject*>(current)->GetComponentT<Transform>();
        const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent == nullptr)
            return true;
        current = parent->GetGameObjectPtr();
        if (current == nullptr)
            return false;
    }
    return false;
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    PROFILER_AUTO(gActivateGameObjectProfiler, this);
    // Set before the walk, which asks IsActive for the new state. Under an inactive parent the
    // switch is on but the state stays inactive, so components already settled as inactive are not
    // woken.
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    PROFILER_AUTO(gDeactivateGameObjectProfiler, this);
    // A game object already inactive through a parent just loses its own switch; its components
    // were told when that parent went inactive, so no walk is needed.
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::SetSelfActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::MarkActiveRecursively(bool active)
{
    HierarchyWalkStack<GameObject*> pending;
    pending.push(this);
    while (!pending.empty())
    {
        GameObject* gameObject = pending.top();
        pending.pop();
        // Only the switches change here. The cached states are out of date until the caller runs
        // the activation walk.
        gameObject->m_IsActive = active;
        Transform* transform = gameObject->GetComponentT<Transform>();
        if (transform == nullptr)
            continue;
        // Pushed from last to first, so that child 0 is popped first and the hierarchy is gone
        // through in its own order.
        for (int i = transform->GetChildrenCount(); i-- > 0;)
        {
            Transform* child = transform->GetChild(i);
            GameObject* childGameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childGameObject != nullptr)
                pending.push(childGameObject);
        }
    }
}

void GameObject::SetActiveRecursivelyDeprecated(bool active)
{
    // All switches are set before the walk, so each component hears of one change at most, and the
    // walk sees the final switches.
    MarkActiveRecursively(active);
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::TransformParentHasChanged()
{
    // Nothing can depend on a state that was never computed.
    if (m_ActiveInHierarchyCache == kActiveCacheUnknown)
        return;
    // The walk compares each cached state with the one computed under the new parent, so
    // components are told only where the state really changed.
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue { MemLabelId(kMemTempAllocId) };
    ActivateAwakeRecursivelyInternal(operation, queue);
    // Runs after the walk has ended and every visited game object has cleared its in-progress
    // mark, so waking components may activate or deactivate these objects again.
    queue.AwakeFromLoad(kAwakeActivated);
}

// Post-order over the hierarchy: the children's subtrees are settled before this game object, so
// deactivation reaches the leaves first, and the components of game objects that became active
// are only queued here and woken together, by kind, once the whole walk is done. The walk keeps
// its own stack, so the depth of the hierarchy is not limited by the thread's. Every game object
// on the stack is being activated, which keeps it and its children from being destroyed or
// re-parented by the components' callbacks.
void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    ActivationVisit first;
    if (!BeginActivationVisit(first))
        return;
    HierarchyWalkStack<ActivationVisit> stack;
    stack.push(first);
    while (!stack.empty())
    {
        // This reference points into the stack, and a push may move the storage. Nothing reads it
        // after the push, and the finished visit is copied before the pop.
        ActivationVisit& visit = stack.top();
        // The child count is read again on each step, so a list of children that has become
        // shorter does not lead past its end.
        if (visit.transform != nullptr && visit.nextChild < (size_t)visit.transform->GetChildrenCount())
        {
            Transform* child = visit.transform->GetChild((int)visit.nextChild++);
            GameObject* childGameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            ActivationVisit childVisit;
            // A child that is already part of another activation refuses the visit, which leaves
            // its whole subtree out of this walk.
            if (childGameObject != nullptr && childGameObject->BeginActivationVisit(childVisit))
                stack.push(childVisit);
            continue;
        }
        const ActivationVisit done = visit;
        stack.pop();
        done.gameObject->FinishActivationVisit(done, operation, queue);
    }
}

bool GameObject::BeginActivationVisit(ActivationVisit& visit)
{
    if (m_ActivationInProgress)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", this);
        return false;
    }
    m_ActivationInProgress = true;

    // A state that was never computed counts as changed, so on the first walk the components are
    // told either way, active or not.
    bool changed = true;
    bool active;
    if (m_ActiveInHierarchyCache == kActiveCacheUnknown)
        active = IsActive();
    else
    {
        const bool wasActive = m_ActiveInHierarchyCache != 0;
        // Forgotten so that IsActive computes it anew. Parents begin before their children, so the
        // lookup ends at the parent's fresh state: if that went from 1 to 0, the child computes 0,
        // differs from its old 1 and is marked changed.
        m_ActiveInHierarchyCache = kActiveCacheUnknown;
        active = IsActive();
        changed = active != wasActive;
    }
    visit.gameObject = this;
    visit.transform = GetComponentT<Transform>();
    visit.nextChild = 0;
    visit.changed = changed;
    visit.active = active;
    return true;
}

void GameObject::FinishActivationVisit(const ActivationVisit& visit, DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    if (visit.changed)
    {
        // Components may add or remove components.
        ForEachResolvedComponent([&](Component& component) {
            if (visit.active)
            {
                // Set again before queueing, since the component is woken later and relies on this
                // link then.
                component.m_GameObject = this;
                queue.Add(component);
            }
            else
                component.Deactivate(operation);
        });
        // Follows the components' calls, so the active lists change only after this game object's
        // components were queued or deactivated.
        if (visit.active)
            UpdateActiveGONode();
        else
            m_ActiveGONode.RemoveFromList();
    }

    // Cleared last, so a component's Deactivate that tries to switch this game object again is
    // turned away by BeginActivationVisit.
    m_ActivationInProgress = false;
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told: whatever they do next, SetSupportedMessagesDirty now
    // just leaves the mask at 0 and notifies no one.
    m_IsBeingDestroyed = true;
    ForEachResolvedComponent([](Component& component) { component.WillDestroyComponent(); });
}

void GameObject::UpdateActiveGONode()
{
    // Taken out first in all cases, so the node is in one list at most and an inactive game object
    // ends up in none. Without a manager, before InitializeClass or after CleanupClass, it stays
    // unlinked.
    m_ActiveGONode.RemoveFromList();
    if (GameObjectManager::s_Instance == nullptr || !IsActive())
        return;
    GameObjectManager& manager = GetGameObjectManager();
    if (m_Tag != 0)
        manager.m_TaggedActiveNodes.push_front(m_ActiveGONode);
    else
        manager.m_UntaggedActiveNodes.push_front(m_ActiveGONode);
}

// ---- messages --------------------------------------------------------------------------------

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (s_MessageHandler == nullptr)
        return;
    const MessageHandler& handler = *s_MessageHandler;
    const int messageID = message.messageID;
    // A message without an ID has a negative one, which turns into a huge unsigned number and
    // fails the same test as an ID past the end.
    if ((unsigned)messageID >= (unsigned)handler.GetMessageCount())
        return;
    const uint32_t* const bits = handler.GetSupportedBits();
    const size_t rowStart = handler.GetRowStart(messageID);
    const unsigned classCount = (unsigned)handler.GetClassCount();
    HandlerAllocationRoot root;
    // A handler may destroy this game object (and a new object may take its place in memory):
    // the walk ends when the instance ID no longer names it. The map is asked only after a
    // delivery that destroyed some object, which messages sent by the thousand (contacts,
    // transform changes) almost never do.
    const int instanceID = GetInstanceID();
    uint32_t destroysSeen = GetObjectDestroyCount();
    // The length is read again after every delivery: handlers may add or remove components.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int classID = m_Component[i].first;
        // The table has one row of bits per message and one bit per class in it. With a row
        // starting at 64 and class ID 37, the bit is 101: word 101 >> 5 = 3, bit 101 & 31 = 5.
        // Reading it here skips components without a handler and without loading them.
        const size_t bit = rowStart + (unsigned)classID;
        if ((unsigned)classID >= classCount || ((bits[bit >> 5] >> (bit & 31)) & 1) == 0)
        {
            ++i;
            continue;
        }
        // A loaded entry, as almost every one is, without the call.
        bool dropped = false;
        const ImmediatePtr<Component>& entry = m_Component[i].second;
        Component* component = entry.IsLoaded() ? static_cast<Component*>(entry) : ResolveComponentAtIndex(i, dropped);
        if (dropped)
            continue;
        if (component != nullptr)
        {
            root.Enter();
            handler.HandleMessage(static_cast<Object*>(component), classID, messageID, data);
            const uint32_t destroys = GetObjectDestroyCount();
            if (destroys != destroysSeen)
            {
                // On a hit the method returns without touching a member, since this game object's
                // memory may already be gone or belong to another object.
                if (!GameObjectStillLives(this, instanceID))
                    return;
                destroysSeen = destroys;
            }
        }
        ++i;
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    if (s_MessageHandler == nullptr)
        return false;
    const MessageHandler& handler = *s_MessageHandler;
    for (size_t i = 0; i < m_Component.size();)
    {
        const int classID = m_Component[i].first;
        // A callback for the class is only the first test. The component itself is asked next,
        // because a handler registered for all messages may accept some and refuse others. The
        // first component that accepts ends the search.
        if (!handler.HasMessageCallback(message.messageID, classID))
        {
            ++i;
            continue;
        }
        bool dropped;
        Component* component = ResolveComponentAtIndex(i, dropped);
        if (dropped)
            continue;
        if (component != nullptr && handler.WillHandleMessage(static_cast<Object*>(component), classID, message.messageID))
            return true;
        ++i;
    }
    return false;
}

uint32_t GameObject::GetSupportedMessagesRecalculate()
{
    uint32_t supported = 0;
    // The masks of all components are joined, so components that answer 1 and 4 give 5.
    ForEachResolvedComponent([&supported](Component& component) { supported |= (uint32_t)component.CalculateSupportedMessages(); });
    return supported;
}

void GameObject::SetSupportedMessagesDirty()
{
    const uint32_t oldMask = m_SupportedMessages;
    // Cleared before the recount, so the mask reads 0 while components are resolved and asked, and
    // stays 0 when the game object is being destroyed.
    m_SupportedMessages = 0;
    if (m_IsBeingDestroyed)
        return;
    m_SupportedMessages = GetSupportedMessagesRecalculate();
    // An unchanged mask tells no one, so the frequent calls to this method cost the components
    // nothing beyond the recount.
    if (m_SupportedMessages == oldMask)
        return;
    ForEachResolvedComponent([this](Component& component) { component.SupportedMessagesDidChange((int)m_SupportedMessages); });
}

MessageForwarder* GameObject::GetRegisteredForwarder(int classID)
{
    if (classID < 0 || classID >= kClassIDBound)
    {
        ErrorString(Format("A message handler cannot be registered for the class ID %d.", classID));
        return nullptr;
    }
    if (s_RegisteredMessageForwarders == nullptr)
    {
        ErrorString("A message handler is registered before the message identifiers have their IDs.");
        return nullptr;
    }
    // Sized for the highest component class at once, so later registrations rarely resize. The
    // returned pointer leads into this array and is good only until the next resize, so callers
    // use it immediately.
    const size_t count = (size_t)std::max(GetHighestGOComponentClassID(), classID) + 1;
    if (s_RegisteredMessageForwarders->size() < count)
        s_RegisteredMessageForwarders->resize(count);
    return &(*s_RegisteredMessageForwarders)[(size_t)classID];
}

void GameObject::RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction* handler, int expectedParameterType)
{
    // IDs are given out by InitializeMessageIdentifiers. A message it did not reach is reported
    // and not stored under a negative index.
    if (message.messageID < 0)
    {
        ErrorString(std::string("The message ") + message.messageName + " has no message ID and cannot be registered.");
        return;
    }
    MessageForwarder* forwarder = GetRegisteredForwarder(classID);
    if (forwarder != nullptr)
        forwarder->RegisterMessageCallback(message.messageID, handler, expectedParameterType);
}

void GameObject::RegisterAllMessagesHandler(int classID, MessageHandlerFunction* handler, CanHandleMessageFunction* canHandle)
{
    MessageForwarder* forwarder = GetRegisteredForwarder(classID);
    if (forwarder != nullptr)
        forwarder->RegisterAllMessagesCallback(handler, canHandle);
}

void GameObject::InitializeMessageIdentifiers()
{
    // A repeated start replaces both objects and so forgets every handler registered before. Each
    // is deleted with the memory label it was made with.
    if (s_MessageHandler != nullptr)
        KORVA_DELETE(s_MessageHandler, MemLabelId(kMemNewDeleteId));
    if (s_RegisteredMessageForwarders != nullptr)
        KORVA_DELETE(s_RegisteredMessageForwarders, MemLabelId(kMemPermanentId));
    s_MessageHandler = KORVA_NEW(MessageHandler, MemLabelId(kMemNewDeleteId))();
    s_RegisteredMessageForwarders = KORVA_NEW(MessageForwarders, MemLabelId(kMemPermanentId))();
    // Hands out the message IDs that RegisterMessageHandler checks, so this method has to run
    // before any handler is registered.
    s_MessageHandler->InitializeMessageIdentifiers();
}

void GameObject::InitializeMessageHandlers()
{
    if (s_MessageHandler == nullptr || s_RegisteredMessageForwarders == nullptr)
    {
        ErrorString("The message handlers are built before the message identifiers have their IDs.");
        return;
    }
    MessageForwarders& forwarders = *s_RegisteredMessageForwarders;
    dynamic_array<int> classes { MemLabelId(kMemTempAllocId) };
    Object::FindAllDerivedClasses(kObjectClassID, classes, false);
    int highest = 0;
    for (size_t i = 0; i < classes.size(); ++i)
        highest = std::max(highest, classes[i]);
    // The array is indexed by class ID, so it needs one place more than the highest ID: 11 for a
    // highest ID of 10.
    forwarders.resize((size_t)highest + 1);

    for (size_t i = 0; i < classes.size(); ++i)
    {
        const int classID = classes[i];
        // Each class goes through its whole chain of bases itself, nearest first, so the order of
        // the classes does not decide which bases it reaches. The chain stops before Object, whose
        // own handlers are not passed down.
        for (int base = Object::GetSuperClassID(classID); base != kObjectClassID; base = Object::GetSuperClassID(base))
            forwarders[(size_t)classID].AddBaseMessages(forwarders[(size_t)base]);
    }
    s_MessageHandler->Initialize(forwarders);
    // The dispatch table has been built from these, so a handler registered after this point does
    // not reach it. Registration belongs between InitializeMessageIdentifiers and this call.
    forwarders.clear();
}

// ---- class -----------------------------------------------------------------------------------

void GameObject::InitializeClass()
{
    // A second call keeps the existing manager and the game objects linked in its lists.
    if (GameObjectManager::s_Instance == nullptr)
        GameObjectManager::s_Instance = KORVA_NEW(GameObjectManager, BaseObjectLabel())();
}

void GameObject::CleanupClass()
{
    if (GameObjectManager::s_Instance != nullptr)
    {
        // The lists are emptied before the manager goes, so nodes of game objects that still exist
        // do not stay linked to list heads that have been freed.
        GameObjectManager::s_Instance->m_TaggedActiveNodes.clear();
        GameObjectManager::s_Instance->m_UntaggedActiveNodes.clear();
        KORVA_DELETE(GameObjectManager::s_Instance, BaseObjectLabel());
    }
    KORVA_DELETE(s_MessageHandler, MemLabelId(kMemNewDeleteId));
    KORVA_DELETE(s_RegisteredMessageForwarders, MemLabelId(kMemPermanentId));
}

IMPLEMENT_CLASS(GameObject)
IMPLEMENT_OBJECT_SERIALIZE(GameObject)

} // namespace Korva

void RegisterClass_GameObject()
{
    // The cleanup callback also frees the message handler and the forwarders, although
    // InitializeClass does not make them; they come from InitializeMessageIdentifiers, which
    // start-up code calls separately.
    RegisterInitializeClassCallback(kGameObjectClassID, &Korva::GameObject::RegisterClass, &Korva::GameObject::InitializeClass, nullptr, &Korva::GameObject::CleanupClass);
}
