// NetworkView's registration and factory, its per-player-slot bits and the frame of its state
// messages. The observed component's packed state is not written yet: a state message carries
// the time stamp, the id and the view ID.
#include "Runtime/Network/NetworkView.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessages.h"

using namespace UDPTransport;

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Node(this)
    , m_AllNode(this)
    , m_InitState(MemLabelId(kMemNetworkId))
    , m_Scope(MemLabelId(kMemNetworkId))
{
}

void NetworkView::InitializeClass()
{
}

void NetworkView::CleanupClass()
{
}

bool NetworkView::GetInitState(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_InitState.size() && m_InitState.test(static_cast<size_t>(slot));
}

void NetworkView::SetInitState(int slot, bool sent)
{
    if (slot < 0)
        return;
    if (static_cast<size_t>(slot) >= m_InitState.size())
        m_InitState.resize(static_cast<size_t>(slot) + 1);
    if (sent)
        m_InitState.set(static_cast<size_t>(slot));
    else
        m_InitState.reset(static_cast<size_t>(slot));
}

// A slot the view has not heard of yet is in scope.
bool NetworkView::GetScope(int slot) const
{
    if (slot < 0)
        return false;
    return static_cast<size_t>(slot) >= m_Scope.size() || m_Scope.test(static_cast<size_t>(slot));
}

void NetworkView::SetScope(int slot, bool inScope)
{
    if (slot < 0)
        return;
    if (static_cast<size_t>(slot) >= m_Scope.size())
        m_Scope.resize(static_cast<size_t>(slot) + 1, true);
    if (inScope)
        m_Scope.set(static_cast<size_t>(slot));
    else
        m_Scope.reset(static_cast<size_t>(slot));
}

void NetworkView::ClearInitStateAndOwner()
{
    m_InitState.reset();
    m_OwnerAddress = kUnassignedSystemAddress;
}

bool NetworkView::SendStateTo(NetworkManager& manager, const SystemAddress& target, int slot)
{
    const bool initial = !GetInitState(slot);
    BitStream stream;
    StateMessageHeader header;
    header.timestamp = manager.GetTimestamp();
    header.initial = initial;
    header.viewID = m_ViewID;
    if (!WriteStateMessageHeader(stream, header))
        return false;
    const PacketReliability reliability = initial ? kReliableOrdered : kUnreliableSequenced;
    if (!manager.GetPeer()->Send(&stream, kPriorityHigh, reliability, 0, target, false))
        return false;
    if (initial)
        SetInitState(slot, true);
    return true;
}

void NetworkView::SendToAllButOwner(NetworkManager& manager)
{
    for (const PlayerTable& player : manager.GetPlayerAddresses())
    {
        if (player.isDisconnected || player.playerAddress == m_OwnerAddress || (player.maySendGroups & (1u << m_Group)) == 0
            || !GetScope(player.initIndex))
            continue;
        SendStateTo(manager, player.playerAddress, player.initIndex);
    }
}

void NetworkView::Send(NetworkManager& manager, const SystemAddress& target)
{
    SendStateTo(manager, target, 0);
}

void NetworkView::Unpack(BitStream& stream, const NetworkMessageInfo& info, int messageID)
{
    (void)stream;
    (void)info;
    (void)messageID;
}

IMPLEMENT_CLASS(NetworkView)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

IMPLEMENT_REGISTER_CLASS(NetworkView, &NetworkView::InitializeClass, nullptr, &NetworkView::CleanupClass)
