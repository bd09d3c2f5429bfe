// Batches of allocated view IDs; batch b covers b * size .. b * size + size - 1.
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <functional>

// The size is checked before any field changes, so a refusal keeps the batches and owners as well.
// On success all hand-outs, reserves and pending requests are forgotten.
bool NetworkViewIDAllocator::Clear(uint32_t batchSize, uint32_t minimumViewIDs, int serverPlayer, int ownPlayer)
{
    if (batchSize == 0)
    {
        ErrorString("NetworkViewIDAllocator: a view ID batch size of 0 is refused; keeping the previous batch size");
        return false;
    }
    m_BatchSize = batchSize;
    m_MinAvailableIDs = minimumViewIDs;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableBatches.clear();
    m_FreeBatches.clear();
    m_RequestedBatches = 0;
    return true;
}

// A batch's number is its index in m_BatchOwners, which only Clear shortens, so numbers stay
// stable. With std::greater the heap keeps its smallest entry in front: if 5 and 2 were given
// back, 2 is handed out first.
uint32_t NetworkViewIDAllocator::AllocateBatch(int player)
{
    if (!m_FreeBatches.empty())
    {
        std::pop_heap(m_FreeBatches.begin(), m_FreeBatches.end(), std::greater<uint32_t>());
        const uint32_t batch = m_FreeBatches.back();
        m_FreeBatches.pop_back();
        m_BatchOwners[batch] = player;
        return batch;
    }
    m_BatchOwners.push_back(player);
    return static_cast<uint32_t>(m_BatchOwners.size() - 1);
}

// An owner of -1 doubles as the mark for a batch given back. Without that test a second release
// would put the number in the heap twice, and two players could receive the same IDs.
void NetworkViewIDAllocator::ReleaseBatch(uint32_t batch)
{
    // Batch 0 is the server's; a batch already given back stays so once.
    if (batch == 0 || batch >= m_BatchOwners.size() || m_BatchOwners[batch] == -1)
        return;
    m_BatchOwners[batch] = -1;
    m_FreeBatches.push_back(batch);
    std::push_heap(m_FreeBatches.begin(), m_FreeBatches.end(), std::greater<uint32_t>());
}

void NetworkViewIDAllocator::GetBatchesOf(int player, std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> >& batches) const
{
    for (size_t batch = 0; batch < m_BatchOwners.size(); ++batch)
        if (m_BatchOwners[batch] == player)
            batches.push_back(static_cast<uint32_t>(batch));
}

void NetworkViewIDAllocator::FeedAvailableBatchOnServer(uint32_t batch)
{
    // ID 0 is the unassigned view ID, so batch 0 starts at 1.
    if (batch == 0)
        m_AvailableBatches.push_back(AvailableBatch{ 1, m_BatchSize - 1 });
    else
        m_AvailableBatches.push_back(AvailableBatch{ batch * m_BatchSize, m_BatchSize });
}

// m_ReceivedBatches keeps the number after its IDs are used up, because FindOwner needs it to
// recognise this peer's IDs. The count of requested batches is not touched here;
// AddRequestedBatches adjusts it.
void NetworkViewIDAllocator::FeedAvailableBatchOnClient(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    m_AvailableBatches.push_back(AvailableBatch{ batch * m_BatchSize, m_BatchSize });
}

// IDs come from the batch that was fed first, in rising order. When none are left the unassigned
// ID is returned, which callers have to check for.
NetworkViewID NetworkViewIDAllocator::AllocateViewID()
{
    // A batch of size 1 fed as batch 0 holds no ID; drop such empties first.
    while (!m_AvailableBatches.empty() && m_AvailableBatches.front().count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    if (m_AvailableBatches.empty())
        return NetworkViewID::GetUnassignedViewID();
    // This reference points into the vector, so the ID is copied out before the erase below can
    // invalidate it.
    AvailableBatch& batch = m_AvailableBatches.front();
    NetworkViewID viewID;
    viewID.SetAllocatedID(batch.first);
    ++batch.first;
    if (--batch.count == 0)
        m_AvailableBatches.erase(m_AvailableBatches.begin());
    return viewID;
}

int NetworkViewIDAllocator::ShouldRequestMoreBatches() const
{
    int available = 0;
    for (const AvailableBatch& batch : m_AvailableBatches)
        available += static_cast<int>(batch.count);
    // Batches already asked for count as available, so repeated calls do not request the same
    // shortfall again.
    available += static_cast<int>(m_BatchSize) * m_RequestedBatches;
    const int minimum = static_cast<int>(m_MinAvailableIDs);
    // This is the shortfall divided by the batch size, rounded up. With a minimum of 100 and
    // batches of 50, 80 available gives 19 / 50 + 1 = 1, and none available gives 99 / 50 + 1 = 2.
    if (available < minimum)
        return (minimum - available - 1) / static_cast<int>(m_BatchSize) + 1;
    return 0;
}

bool NetworkViewIDAllocator::BatchOf(const NetworkViewID& viewID, uint32_t& batch) const
{
    if (viewID.m_Type != 0)
        return false;
    batch = viewID.m_ID / m_BatchSize;
    return true;
}

// Scene IDs belong to the server. A peer that has received no batches looks in the hand-out table
// and gets -1 for a batch not in it. A peer with received batches knows only its own, so an ID
// from another client's batch is reported as the server's.
int NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    uint32_t batch = 0;
    if (!BatchOf(viewID, batch))
        return m_ServerPlayer;
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    const bool own = std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end();
    return own ? m_OwnPlayer : m_ServerPlayer;
}
