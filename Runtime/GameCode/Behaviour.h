// Behaviour: the component that can be switched on and off. While it is enabled and its game
// object is active it is "added": its subclass has registered itself with the managers it uses
// (the update lists of BehaviourManager.h or its own subsystem's manager).
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour;
typedef ListNode<Behaviour> BehaviourListNode;

class Behaviour : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Behaviour, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    // A subclass that takes part in the frame links its nodes here and unlinks them below.
    virtual void AddToManager() {}
    virtual void RemoveFromManager() {}

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_InManagers != 0; }
    void UpdateEnabledState(bool active);

    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled;
    uint8_t m_InManagers;
};

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)0x101);
    transfer.Align();
}
