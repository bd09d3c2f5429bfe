// NetworkView: the component (class ID 148, base Behaviour) that makes a game object take part
// in a multiplayer game. It carries the view ID peers address it by, a group for filtering and
// the observed component whose state it sends: an initial full state to each player slot that
// has not had it, delta-coded updates after. Remote procedure calls are addressed through it.
#pragma once

#include "External/UDPTransport/SystemAddress.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/BitStreamPacker.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_bitset.h"

class NetworkManager;
struct PlayerTable;
namespace UDPTransport { class BitStream; struct RPCParameters; }

// What a script hears with state and remote calls: the sender's time stamp in seconds (-1
// without one), the sending player (-1 when unknown) and the view. Laid out as the script
// struct of the same name.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int sender = -1;
    NetworkViewID viewID;
};

// The stored view ID: the ID and its type; the level prefix is the running game's.
struct StoredNetworkViewID
{
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
};

class NetworkView : public Behaviour
{
    REGISTER_DERIVED_CLASS(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kStateSyncOff = 0, kReliableDeltaCompressed = 1, kUnreliable = 2 };

    NetworkView(MemLabelId label, ObjectCreationMode mode);
    // ~NetworkView: the list nodes unlink themselves.

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Update() override {}
    void AddToManager() override;
    void RemoveFromManager() override;

    ListNode<NetworkView>& GetListNode() { return m_Node; }
    ListNode<NetworkView>& GetAllNode() { return m_AllNode; }
    // The manager whose lists hold the view: the one that took it, else the game's.
    NetworkManager* GetManager() const;
    void SetManager(NetworkManager* manager) { m_Manager = manager; }

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID);
    uint32_t GetGroup() const { return m_Group; }
    void SetGroup(uint32_t group);
    Korva::Component* GetObserved() const;
    void SetObserved(Korva::Component* component) { m_Observed = component; }
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    // The unassigned address: nobody owns the view on this peer.
    const UDPTransport::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void SetOwnerAddress(const UDPTransport::SystemAddress& address) { m_OwnerAddress = address; }
    bool HasReceivedInitialState() const { return m_HasReceivedInitialState; }
    const PackState& GetLastSentState() const { return m_LastSentState; }

    // Player slots: whether this view's initial state went to the slot's player, and whether
    // that player is in scope. A slot the view has not heard of is in scope.
    bool GetInitStateStatus(int slot) const;
    bool GetInitState(int slot) const { return GetInitStateStatus(slot); }
    void SetInitState(int slot, bool sent);
    void SetScope(int slot, bool inScope);
    bool CheckScope(int slot);
    bool GetScope(int slot) { return CheckScope(slot); }
    bool SetPlayerScope(int player, bool inScope);
    // After a disconnect: no initial state was sent to anybody and nobody owns the view.
    void ClearInitStateAndOwner();

    // The state message for this view: header, then the observed component's state packed
    // against the previous buffer (none: plain). Whether anything changed.
    bool Pack(UDPTransport::BitStream& stream, PackState* newState, const uint8_t* previousState, int previousLength, int messageID);
    // To every player but the target (broadcast) or to the target alone. A player gets the
    // initial state (128) first, delta updates (127) after.
    void Send(NetworkManager& manager, const UDPTransport::SystemAddress& target, bool broadcast = false);
    void SendToAllButOwner(NetworkManager& manager) { Send(manager, m_OwnerAddress, true); }
    // Received state, positioned behind the view ID; 127 delta or 128 initial. Its faults are
    // logged through the manager's limiter for the peer it came from.
    void Unpack(UDPTransport::BitStream& stream, const NetworkMessageInfo& info, int messageID, const UDPTransport::SystemAddress& from = UDPTransport::kUnassignedSystemAddress);

    // Script remote procedure calls through this view: by mode (bits 0-1 receivers, bit 2
    // buffered) or to one player. The arguments are the script's object array.
    void RPCCall(const std::string& name, int mode, ScriptingArrayPtr arguments);
    void RPCCallSpecificTarget(const std::string& name, int target, ScriptingArrayPtr arguments);

private:
    bool SendPacket(NetworkManager& manager, const PlayerTable& player, const UDPTransport::BitStream& stream, bool initial);

    ListNode<NetworkView> m_Node;
    ListNode<NetworkView> m_AllNode;
    NetworkManager* m_Manager = nullptr;
    NetworkViewID m_ViewID;
    PPtr<Korva::Component> m_Observed;
    UDPTransport::SystemAddress m_OwnerAddress;
    uint32_t m_Group = 0;
    int m_StateSynchronization = kReliableDeltaCompressed;
    PackState m_LastSentState;
    PackState m_LastReceivedState;
    dynamic_bitset m_InitState;
    dynamic_bitset m_Scope;
    bool m_HasReceivedInitialState = false;
};

// The handler of every arriving script RPC; registered under each RPC method's name.
void NetworkViewRPCCallScript(UDPTransport::RPCParameters* parameters);
// The script runtime's hook: registers one RPC method name with every network manager.
void RegisterRPC(const char* methodName);

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    StoredNetworkViewID stored;
    stored.m_ID = m_ViewID.m_ID;
    stored.m_Type = m_ViewID.m_Type;
    transfer.Transfer(stored, "m_ViewID", (TransferMetaFlags)16);
    if (transfer.IsReading())
    {
        m_ViewID.m_ID = stored.m_ID;
        m_ViewID.m_Type = stored.m_Type;
    }
}
