// The network manager's view registry and view-ID distribution: the three view lists, lookup
// by view ID, the player slots that views keep per-player bits for, and the view-ID batches a
// server hands out directly and to clients through two engine RPCs.
#include "Runtime/Network/NetworkManager.h"

#include "External/UDPTransport/BitStream.h"
#include "External/UDPTransport/TransportPeer.h"
#include "Runtime/Network/NetworkMessages.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace UDPTransport;

void NetworkManager::AddNetworkView(ListNode<NetworkView>& node)
{
    node.GetData()->SetManager(this);
    m_SyncedViews.push_back(node);
}

void NetworkManager::AddNonSyncNetworkView(ListNode<NetworkView>& node)
{
    node.GetData()->SetManager(this);
    m_NonSyncedViews.push_back(node);
}

void NetworkManager::AddAllNetworkView(ListNode<NetworkView>& node)
{
    node.GetData()->SetManager(this);
    m_AllViews.push_back(node);
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID)
{
    for (ListNode<NetworkView>* node = m_SyncedViews.begin(); node != m_SyncedViews.end(); node = node->GetNext())
        if (node->GetData()->GetViewID() == viewID)
            return node->GetData();
    for (ListNode<NetworkView>* node = m_NonSyncedViews.begin(); node != m_NonSyncedViews.end(); node = node->GetNext())
        if (node->GetData()->GetViewID() == viewID)
            return node->GetData();
    ErrorString(Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()).c_str());
    return nullptr;
}

NetworkViewID NetworkManager::NetworkViewToViewID(const NetworkView* view) const
{
    return view != nullptr ? view->GetViewID() : NetworkViewID::GetUnassignedViewID();
}

int NetworkManager::GetValidInitIndex()
{
    for (size_t slot = 0; slot < m_UsedInitIndices.size(); ++slot)
    {
        if (m_UsedInitIndices.test(slot))
            continue;
        m_UsedInitIndices.set(slot);
        for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        {
            node->GetData()->SetInitState(static_cast<int>(slot), false);
            node->GetData()->SetScope(static_cast<int>(slot), true);
        }
        return static_cast<int>(slot);
    }
    const size_t slot = m_UsedInitIndices.size();
    m_UsedInitIndices.resize(slot + 1);
    m_UsedInitIndices.set(slot);
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        node->GetData()->SetScope(static_cast<int>(slot), true);
    return static_cast<int>(slot);
}

uint32_t NetworkManager::GetLastWritableBatch() const
{
    const uint32_t batchSize = m_ViewIDAllocator.GetBatchSize();
    return (kHighestWritableViewID - (batchSize - 1)) / batchSize;
}

bool NetworkManager::AllocateClientBatches(int player, uint32_t count, std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> >& batches)
{
    if (m_ViewIDAllocator.GetAllocatedBatchCount() + static_cast<uint64_t>(count) > static_cast<uint64_t>(GetLastWritableBatch()) + 1)
        return false;
    batches.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        batches.push_back(m_ViewIDAllocator.AllocateBatch(player));
    return true;
}

NetworkViewID NetworkManager::AllocateViewID()
{
    const int needed = m_ViewIDAllocator.ShouldRequestMoreBatches();
    if (needed > 0 && IsClient())
    {
        m_ViewIDAllocator.AddRequestedBatches(needed);
        for (int i = 0; i < needed; ++i)
        {
            if (!m_Peer->RPC("__RPCRequestViewIDBatch", nullptr, kPriorityHigh, kReliableOrdered, 0, m_ServerAddress, false, nullptr, kUnassignedNetworkID, nullptr))
                ErrorString("Failed to request view id batch");
        }
    }
    else if (needed > 0 && IsServer())
    {
        std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > batches;
        if (AllocateClientBatches(m_PlayerID, static_cast<uint32_t>(needed), batches))
        {
            for (uint32_t batch : batches)
                m_ViewIDAllocator.FeedAvailableBatchOnServer(batch);
        }
        else
            NetworkError(nullptr, "No view ID batches are left to allocate from.");
    }
    const NetworkViewID viewID = m_ViewIDAllocator.AllocateViewID();
    if (viewID == NetworkViewID::GetUnassignedViewID())
        ErrorString("Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the minimum client NetworkViewID count.");
    NetworkInfo(nullptr, "Allocating view ID %s.\n", viewID.ToString().c_str());
    return viewID;
}

int NetworkManager::GetNetworkViewIDOwner(const NetworkViewID& viewID) const
{
    return m_ViewIDAllocator.FindOwner(viewID);
}

bool NetworkManager::WasViewIdAllocatedByMe(const NetworkViewID& viewID) const
{
    return m_ViewIDAllocator.FindOwner(viewID) == m_PlayerID;
}

bool NetworkManager::WasViewIdAllocatedByPlayer(const NetworkViewID& viewID, int player) const
{
    return m_ViewIDAllocator.FindOwner(viewID) == player;
}

void NetworkManager::RPCRequestViewIDBatch(RPCParameters* parameters)
{
    NetworkManager* manager = FindManagerOfPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    PlayerTable* player = manager->IsServer() ? manager->GetPlayerEntry(parameters->sender) : nullptr;
    if (player == nullptr || player->playerIndex == -1)
    {
        manager->PeerError(parameters->sender, kRPCMessage, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // Batches are never given back, so without a bound one player could take the whole
    // space and leave nothing for those who join later.
    if (player->viewIDBatches >= kMaxViewIDBatchesPerPlayer)
    {
        manager->PeerError(parameters->sender, kRPCMessage, "Refused a view ID batch request of player %d: it already holds %u batches, the most one player may request.", player->playerIndex, player->viewIDBatches);
        return;
    }
    std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > batches;
    if (!manager->AllocateClientBatches(player->playerIndex, 1, batches))
    {
        manager->NetworkError(nullptr, "Refused a view ID batch request of player %d: no batch with writable view IDs is left.", player->playerIndex);
        return;
    }
    ++player->viewIDBatches;
    BitStream reply;
    reply.WriteUInt32(batches[0]);
    manager->NetworkLog(nullptr, "Sent batch %u of size %u to %d\n", batches[0], manager->m_ViewIDAllocator.GetBatchSize(), player->playerIndex);
    if (!manager->m_Peer->RPC("__RPCReceiveViewIDBatch", &reply, kPriorityHigh, kReliableOrdered, 0, parameters->sender, false, nullptr, kUnassignedNetworkID, nullptr))
        manager->NetworkError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(RPCParameters* parameters)
{
    NetworkManager* manager = FindManagerOfPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    // Only the server hands out batches: the sender is checked before the batch is read.
    if (!manager->IsClient() || parameters->sender != manager->m_ServerAddress)
    {
        manager->PeerError(parameters->sender, kRPCMessage, "A view ID batch from %s, which is not the server, was refused.", parameters->sender.ToString().c_str());
        return;
    }
    uint32_t batch = 0;
    BitStream stream(parameters->input, parameters->input != nullptr ? (parameters->numberOfBitsOfData + 7) / 8 : 0);
    const uint32_t batchSize = manager->m_ViewIDAllocator.GetBatchSize();
    if (parameters->numberOfBitsOfData < 32 || !stream.ReadUInt32(batch) || batch > (kHighestWritableViewID - (batchSize - 1)) / batchSize)
    {
        manager->NetworkError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    manager->m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);
    manager->m_ViewIDAllocator.AddRequestedBatches(-1);
}
