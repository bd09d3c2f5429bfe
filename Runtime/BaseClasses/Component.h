// Component (class ID 2): the base of everything attached to a game object. It keeps a reference
// back to its owner and adds the virtual operations through which the game object tells its
// components about messages wanted, destruction and deactivation.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

namespace Korva
{

class Component : public EditorExtension
{
    REGISTER_DERIVED_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    Component(MemLabelId label, ObjectCreationMode mode);
    ~Component() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // The owner's name; the class name without an owner.
    const char* GetName() const override;
    void SetName(const char* name) override;

    // The message groups the component wants (SupportedMessages bits).
    virtual int CalculateSupportedMessages();
    virtual void SupportedMessagesDidChange(int supportedMessages);
    virtual void WillDestroyComponent();
    virtual void Deactivate(DeactivateOperation operation);

    // The owner, resolved (and loaded) on first use; null while detached. Both names answer it.
    GameObject* GetGameObject() const { return m_GameObject; }
    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    bool IsActive() const;

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

    // The load-time check between a component and the game object it names: a game object that
    // does not list the component destroys its own components without it, leaving it a freed
    // owner. Such a component is logged and dropped (destroyed, when nothing holds it yet, else
    // left without a game object). True when the object is a component that was dropped.
    enum UnlistedComponentAction { kDestroyUnlistedComponent, kDetachUnlistedComponent };
    static bool DropIfItsGameObjectDoesNotListIt(Object& object, UnlistedComponentAction action);

private:
    friend class GameObject;
    ImmediatePtr<GameObject> m_GameObject;
};

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kTransferSkipComponentLinks) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", (TransferMetaFlags)0x10041);
}

// The receiver of a message handler as the class that registered it.
template<class T>
T& MessageReceiver(void* receiver)
{
    return *static_cast<T*>(static_cast<Object*>(receiver));
}

} // namespace Korva
