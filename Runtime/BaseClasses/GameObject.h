// GameObject (class ID 1): the scene object, an ordered list of components with a layer, a tag,
// a name and its own active switch. It answers component queries from the class IDs kept in its
// list, dispatches messages to its components and keeps the mask of message groups they want.
#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferConstantString.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class AwakeFromLoadQueue;
class Transform;

// Why a game object or component is being deactivated.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kDeactivateKeepingState = 1,
    kDeactivateForComponentDestroy = 2,
    kDeactivateForGameObjectDestroy = 3
};

namespace Korva
{
class Component;
class GameObject;

// Bits of the supported-messages mask.
enum SupportedMessages
{
    kNoSupportedMessages = 0,
    kSupportsCollisionStay = 1 << 0,
    kSupportsCollisionEnterExit = 1 << 1,
    kSupportsTransformChanged = 1 << 3,
    kSupportsOnWillRenderObject = 1 << 4,
    kSupportsVelocityChanged = 1 << 5,
    kSupportsOnAnimatorMove = 1 << 6,
    kSupportsOnAnimatorIK = 1 << 7,
    kSupportsCollision2D = 1 << 8
};

// A link of an intrusive circular list; unlinked while both links are null.
struct GameObjectListNode
{
    GameObjectListNode* m_Next = nullptr;
    GameObjectListNode* m_Prev = nullptr;
    GameObject* m_Data = nullptr;

    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList()
    {
        if (!IsInList())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Next = m_Prev = nullptr;
    }
};

class GameObjectList
{
public:
    GameObjectList() { m_Root.m_Next = m_Root.m_Prev = &m_Root; }
    GameObjectList(const GameObjectList&) = delete;
    GameObjectList& operator=(const GameObjectList&) = delete;

    void push_front(GameObjectListNode& node)
    {
        node.RemoveFromList();
        node.m_Next = m_Root.m_Next;
        node.m_Prev = &m_Root;
        m_Root.m_Next->m_Prev = &node;
        m_Root.m_Next = &node;
    }
    bool empty() const { return m_Root.m_Next == &m_Root; }
    GameObjectListNode* begin() { return m_Root.m_Next; }
    GameObjectListNode* end() { return &m_Root; }
    // Unlinks every node, setting its links to null.
    void clear()
    {
        while (!empty())
            m_Root.m_Next->RemoveFromList();
    }

private:
    GameObjectListNode m_Root;
};

// Every active game object is on one of the two lists, tagged or untagged.
class GameObjectManager
{
public:
    GameObjectList m_TaggedActiveNodes;
    GameObjectList m_UntaggedActiveNodes;

    static GameObjectManager* s_Instance;
};

GameObjectManager& GetGameObjectManager();

class GameObject : public EditorExtension
{
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::pair<int32_t, ImmediatePtr<Component> > ComponentPair;
    typedef dynamic_array<ComponentPair> Container;

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;

    // Queries; only the entry returned is resolved.
    Component* QueryComponentImplementation(int classID);
    Component* QueryComponentExactTypeImplementation(int classID);
    template<class T>
    T* GetComponentT() { return static_cast<T*>(QueryComponentExactTypeImplementation(T::GetClassIDStatic())); }
    int CountDerivedComponents(int classID) const;
    int GetComponentIndex(const Component* component);
    // The position must be valid; null when the entry could not be resolved (or was dropped).
    Component* GetComponentPtrAtIndex(int index);
    // For walks over the list: dropped tells that the entry was removed (its stored class ID
    // named another class), so that the same index now names the next entry.
    Component* GetComponentPtrAtIndex(int index, bool& dropped);
    int GetComponentCount() const { return (int)m_Component.size(); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[(size_t)index].first; }
    Component* FindConflictingComponentPtr(int classID);

    // Changing the list.
    // Attaches the component and wakes it as an added component: AttachComponentInternal, then
    // AwakeAttachedComponent.
    void AddComponentInternal(Component* component);
    // The two halves of the above: appending with the hide flags and owner, and the wake with
    // the did-add message that follows. Code that must reset an attached component before it
    // builds anything (adding from code) runs them apart.
    void AttachComponentInternal(Component& component);
    void AwakeAttachedComponent(Component& component);
    // Appends and sets the owner only, with the game object as current allocation root.
    static void AddComponentInternal(GameObject& gameObject, Component& component);
    void RemoveComponentAtIndex(int index);
    static void RemoveComponentFromGameObjectInternal(Component& component);
    void SwapComponents(int index1, int index2);
    void SetComponentAtIndexInternal(PPtr<Component> component, int index);
    Container& GetComponentContainerInternal() { return m_Component; }

    // The load-time check between a game object's list and the components it names, the other
    // half of Component::DropIfItsGameObjectDoesNotListIt: an entry whose component names another
    // game object (or none) would be freed by that one, or outlive this one. Such an entry is
    // logged and dropped; a component not in memory yet is checked when it is loaded. An object
    // that is not a game object is left as it is.
    static void DropComponentsThatDoNotNameIt(Object& object);

    int GetLayer() const { return (int)m_Layer; }
    int GetLayerMask() const { return 1 << m_Layer; }
    void SetLayer(int layer);
    int GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    bool IsSelfActive() const { return m_IsActive; }
    // Active in the hierarchy: the own switch of this game object and of every ancestor, and not
    // persistent. From the cache; computed when it is 255.
    bool IsActive() const;
    // The same walk up the parents without the persistence test and without the cache.
    bool IsActiveIgnoreImplicitPrefab() const;

    // Activation. Each change of the own switch or of the parent ends in the walk that wakes the
    // components of game objects that became active and deactivates those that became inactive.
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void SetSelfActive(bool active);
    void SetActiveRecursivelyDeprecated(bool active);
    // Sets the own switch of the game object and all its descendants; nothing is recomputed and
    // no component is told.
    void MarkActiveRecursively(bool active);
    // The Transform got a new parent; nothing happens while the state was never computed.
    void TransformParentHasChanged();
    void ActivateAwakeRecursively(DeactivateOperation operation);
    bool IsActivationInProgress() const { return m_ActivationInProgress; }

    bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }
    // Destruction has begun: the mask stays 0 and every component is told, in list order.
    void WillDestroyGameObject();
    bool GetIsStaticDeprecated() const { return false; }
    void SetIsStaticDeprecated(bool) {}
    bool IsStaticBatchable() const { return false; }
    void UpdateActiveGONode();

    // Messages.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void SetSupportedMessagesDirty();
    uint32_t GetSupportedMessagesRecalculate();

    static void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction* handler, int expectedParameterType);
    static void RegisterAllMessagesHandler(int classID, MessageHandlerFunction* handler, CanHandleMessageFunction* canHandle);
    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    static MessageHandler& GetMessageHandler() { return *s_MessageHandler; }
    static MessageHandler* GetMessageHandlerPtr() { return s_MessageHandler; }

    typedef void DestroyedCallbackFunction(GameObject* gameObject);
    typedef void SetGONameFunction(GameObject* gameObject);
    static void RegisterDestroyedCallback(DestroyedCallbackFunction* callback) { s_GameObjectDestroyedCallback = callback; }
    void InvokeDestroyedCallback() { if (s_GameObjectDestroyedCallback != nullptr) s_GameObjectDestroyedCallback(this); }
    static void RegisterSetGONameCallback(SetGONameFunction* callback) { s_SetGONameCallback = callback; }

    static void InitializeClass();
    static void CleanupClass();

private:
    static MessageForwarder* GetRegisteredForwarder(int classID);
    // The component of an entry, resolved; an entry whose stored class ID is not the class of the
    // object it names is dropped with an error and answers null (index then names the next one).
    Component* ResolveComponentAtIndex(size_t index, bool& dropped);
    // The first entry whose stored class ID matches, resolved (null where it names nothing).
    template<class MatchesClass>
    Component* FindFirstComponent(MatchesClass matches);
    // Calls visit with each component the list resolves to; the length is read again after
    // each, since resolving (loading) and visit may change the list.
    template<class Visit>
    void ForEachResolvedComponent(Visit visit);
    // Logs and removes the entry, whose component names another game object or none.
    void DropEntryOfComponentOwnedElsewhere(size_t index, const Component& component);
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    // One game object of the activation walk, whose children are visited between the two halves.
    struct ActivationVisit
    {
        GameObject* gameObject;
        Transform* transform;
        size_t nextChild;
        bool changed;
        bool active;
    };
    bool BeginActivationVisit(ActivationVisit& visit);
    void FinishActivationVisit(const ActivationVisit& visit, DeactivateOperation operation, AwakeFromLoadQueue& queue);

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_ActiveInHierarchyCache;
    bool m_IsBeingDestroyed;
    bool m_ActivationInProgress;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    GameObjectListNode m_ActiveGONode;

    static MessageHandler* s_MessageHandler;
    static MessageForwarders* s_RegisteredMessageForwarders;
    static DestroyedCallbackFunction* s_GameObjectDestroyedCallback;
    static SetGONameFunction* s_SetGONameCallback;
};

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(4);
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kTransferSkipComponentLinks) == 0)
        transfer.Transfer(m_Component, "m_Component", (TransferMetaFlags)0x10041);
    transfer.Transfer(m_Layer, "m_Layer");
    TransferConstantString(m_Name, "m_Name", kNoTransferFlags, GetMemoryLabel(), transfer);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // Stored game objects of version 3 and older were active whatever their switch said.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
        m_IsActive = true;
}

} // namespace Korva
