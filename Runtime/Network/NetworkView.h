// NetworkView: the engine class with class ID 148, derived from Behaviour. What the network
// manager needs of it: its places in the manager's view lists, its view ID, group and owner,
// the per-player-slot initial-state and scope bits, and sending and taking its state.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_bitset.h"

class NetworkManager;
namespace UDPTransport { class BitStream; }

// What a script hears with received state: the sender's time stamp in seconds (-1 without
// one), the sending player (-1 when unknown) and the view.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int sender = -1;
    NetworkViewID viewID;
};

class NetworkView : public Behaviour
{
    REGISTER_DERIVED_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    NetworkView(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    ListNode<NetworkView>& GetListNode() { return m_Node; }
    ListNode<NetworkView>& GetAllNode() { return m_AllNode; }

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID) { m_ViewID = viewID; }
    uint32_t GetGroup() const { return m_Group; }
    void SetGroup(uint32_t group) { m_Group = group & 31; }
    // The unassigned address: nobody owns the view on this peer.
    const UDPTransport::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetOwnerAddress(const UDPTransport::SystemAddress& address) { m_OwnerAddress = address; }

    // Player slots: whether this view's initial state went to the slot's player, and whether
    // that player is in scope. The sets grow when a slot is first used.
    bool GetInitState(int slot) const;
    void SetInitState(int slot, bool sent);
    bool GetScope(int slot) const;
    void SetScope(int slot, bool inScope);
    // After a disconnect: no initial state was sent to anybody and nobody owns the view.
    void ClearInitStateAndOwner();

    // The server sends the state to every player but the owner; an owning client sends it to
    // the server. A player gets the initial state (128) first, delta updates (127) after.
    void SendToAllButOwner(NetworkManager& manager);
    void Send(NetworkManager& manager, const UDPTransport::SystemAddress& target);
    // Received state, positioned behind the view ID; 127 delta or 128 initial.
    void Unpack(UDPTransport::BitStream& stream, const NetworkMessageInfo& info, int messageID);

private:
    bool SendStateTo(NetworkManager& manager, const UDPTransport::SystemAddress& target, int slot);

    ListNode<NetworkView> m_Node;
    ListNode<NetworkView> m_AllNode;
    NetworkViewID m_ViewID;
    uint32_t m_Group = 0;
    UDPTransport::SystemAddress m_OwnerAddress;
    dynamic_bitset m_InitState;
    dynamic_bitset m_Scope;
};

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
