// The batches of allocated view IDs: the server hands out batch numbers to players, every
// peer allocates IDs from the batches made available to it and finds the owner of any ID.
#pragma once

#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Network/NetworkViewID.h"

#include <vector>

class NetworkViewIDAllocator
{
public:
    struct AvailableBatch
    {
        uint32_t first; // next free ID
        uint32_t count; // IDs left
    };

    // A batch size of 0 is refused (it would make every owner lookup divide by zero): the
    // allocator then keeps its batch size and false is returned.
    bool Clear(uint32_t batchSize, uint32_t minimumViewIDs, int serverPlayer, int ownPlayer);
    // A batch given back is handed out again, lowest first, before any new one.
    uint32_t AllocateBatch(int player);
    // Gives a handed-out batch back; its IDs have no owner until it is handed out again.
    void ReleaseBatch(uint32_t batch);
    // Appends the batches handed out to the player.
    void GetBatchesOf(int player, std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> >& batches) const;
    void FeedAvailableBatchOnServer(uint32_t batch);
    void FeedAvailableBatchOnClient(uint32_t batch);
    NetworkViewID AllocateViewID();
    int ShouldRequestMoreBatches() const;
    int FindOwner(const NetworkViewID& viewID) const;
    // The batch an allocated ID was handed out in; false for a scene ID, which is in none.
    bool BatchOf(const NetworkViewID& viewID, uint32_t& batch) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    int GetRequestedBatches() const { return m_RequestedBatches; }
    void AddRequestedBatches(int batches) { m_RequestedBatches += batches; }
    void SetMinimumViewIDs(uint32_t minimumViewIDs) { m_MinAvailableIDs = minimumViewIDs; }
    // Batch numbers the server has handed out so far, and how many of them were given back.
    size_t GetAllocatedBatchCount() const { return m_BatchOwners.size(); }
    size_t GetFreeBatchCount() const { return m_FreeBatches.size(); }

private:
    std::vector<int, stl_allocator<int, kMemNetworkId> > m_BatchOwners;
    std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > m_ReceivedBatches;
    std::vector<AvailableBatch, stl_allocator<AvailableBatch, kMemNetworkId> > m_AvailableBatches;
    // Server side: batches given back, a heap with the lowest on top.
    std::vector<uint32_t, stl_allocator<uint32_t, kMemNetworkId> > m_FreeBatches;
    uint32_t m_BatchSize = 50;
    uint32_t m_MinAvailableIDs = 100;
    int m_RequestedBatches = 0;
    int m_OwnPlayer = -1;
    int m_ServerPlayer = 0;
};
