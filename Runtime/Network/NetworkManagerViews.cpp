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

#include <algorithm>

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

NetworkView* NetworkManager::FindNetworkView(const NetworkViewID& viewID)
{
    for (ListNode<NetworkView>* node = m_SyncedViews.begin(); node != m_SyncedViews.end(); node = node->GetNext())
        if (node->GetData()->GetViewID() == viewID)
            return node->GetData();
    for (ListNode<NetworkView>* node = m_NonSyncedViews.begin(); node != m_NonSyncedViews.end(); node = node->GetNext())
        if (node->GetData()->GetViewID() == viewID)
            return node->GetData();
    return nullptr;
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID)
{
    NetworkView* view = FindNetworkView(viewID);
    if (view == nullptr)
        ErrorString(Format("View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str()).c_str());
    return view;
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& viewID, const SystemAddress& peer)
{
    NetworkView* view = FindNetworkView(viewID);
    if (view == nullptr)
        PeerError(peer, "View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str());
    return view;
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
    if (!m_DepartedBatchesChecked)
        ReleaseDepartedBatches();
    const uint64_t reused = std::min<uint64_t>(count, m_ViewIDAllocator.GetFreeBatchCount());
    if (m_ViewIDAllocator.GetAllocatedBatchCount() + (count - reused) > static_cast<uint64_t>(GetLastWritableBatch()) + 1)
        return false;
    batches.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        batches.push_back(m_ViewIDAllocator.AllocateBatch(player));
    return true;
}

void NetworkManager::ReleaseDepartedBatches()
{
    if (m_DepartedBatches.empty())
        return;
    m_DepartedBatchesChecked = true;
    std::vector<uint32_t, stl_allocator<uint32_t, kMemTempAllocId> > named;
    CollectBufferedBatches(named);
    uint32_t viewBatch = 0;
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        if (m_ViewIDAllocator.BatchOf(node->GetData()->GetViewID(), viewBatch))
            named.push_back(viewBatch);
    std::sort(named.begin(), named.end());
    size_t kept = 0;
    for (uint32_t batch : m_DepartedBatches)
    {
        if (std::binary_search(named.begin(), named.end(), batch))
            m_DepartedBatches[kept++] = batch;
        else
            m_ViewIDAllocator.ReleaseBatch(batch);
    }
    if (kept < m_DepartedBatches.size())
        NetworkLog(nullptr, "Gave back %zu view ID batches of players who left", m_DepartedBatches.size() - kept);
    m_DepartedBatches.resize(kept);
}

NetworkViewID NetworkManager::AllocateViewID()
{
    const int needed = m_ViewIDAllocator.ShouldRequestMoreBatches();
    if (needed > 0 && IsClient())
    {
        // Only a request that went out is awaited: one counted but never sent would hold the
        // reserve short for good.
        for (int i = 0; i < needed; ++i)
        {
            if (!m_Peer->RPC("__RPCRequestViewIDBatch", nullptr, kPriorityHigh, kReliableOrdered, 0, m_ServerAddress, false, nullptr, kUnassignedNetworkID, nullptr))
            {
                PeerError(m_ServerAddress, "Failed to request view id batch");
                break;
            }
            m_ViewIDAllocator.AddRequestedBatches(1);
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
        manager->PeerError(parameters->sender, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // A player's batches come back only once it has left, so without a bound one player could
    // take the whole space while it stays and leave nothing for those who join later.
    if (player->viewIDBatches >= kMaxViewIDBatchesPerPlayer)
    {
        manager->PeerError(parameters->sender, "Refused a view ID batch request of player %d: it already holds %u batches, the most one player may request.", player->playerIndex, player->viewIDBatches);
        return;
    }
    std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > batches;
    if (!manager->AllocateClientBatches(player->playerIndex, 1, batches))
    {
        manager->PeerError(parameters->sender, "Refused a view ID batch request of player %d: no batch with writable view IDs is left.", player->playerIndex);
        return;
    }
    BitStream reply;
    reply.WriteUInt32(batches[0]);
    if (!manager->m_Peer->RPC("__RPCReceiveViewIDBatch", &reply, kPriorityHigh, kReliableOrdered, 0, parameters->sender, false, nullptr, kUnassignedNetworkID, nullptr))
    {
        // A batch the player never hears of is given back at once.
        manager->m_ViewIDAllocator.ReleaseBatch(batches[0]);
        manager->PeerError(parameters->sender, "Failed to send RPC batch to client!");
        return;
    }
    ++player->viewIDBatches;
    manager->NetworkLog(nullptr, "Sent batch %u of size %u to %d\n", batches[0], manager->m_ViewIDAllocator.GetBatchSize(), player->playerIndex);
}

void NetworkManager::RPCReceiveViewIDBatch(RPCParameters* parameters)
{
    NetworkManager* manager = FindManagerOfPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    // Only the server hands out batches: the sender is checked before the batch is read.
    if (!manager->IsClient() || parameters->sender != manager->m_ServerAddress)
    {
        manager->PeerError(parameters->sender, "A view ID batch from %s, which is not the server, was refused.", parameters->sender.ToString().c_str());
        return;
    }
    uint32_t batch = 0;
    BitStream stream(parameters->input, parameters->input != nullptr ? (parameters->numberOfBitsOfData + 7) / 8 : 0);
    const uint32_t batchSize = manager->m_ViewIDAllocator.GetBatchSize();
    if (parameters->numberOfBitsOfData < 32 || !stream.ReadUInt32(batch) || batch > (kHighestWritableViewID - (batchSize - 1)) / batchSize)
    {
        manager->PeerError(parameters->sender, "Failed receiving RPC batch index");
        return;
    }
    manager->m_ViewIDAllocator.FeedAvailableBatchOnClient(batch);
    manager->m_ViewIDAllocator.AddRequestedBatches(-1);
}
