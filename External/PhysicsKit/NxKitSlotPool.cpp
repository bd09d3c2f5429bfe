// Blocks of slots taken from the kit's allocator and given back only with the pool.
#include "External/PhysicsKit/NxKitSlotPool.h"

#include <algorithm>

namespace
{
const size_t kSlotAlignment = 16;
}

NxKitSlotPool::NxKitSlotPool(size_t slotSize, size_t slotsPerBlock)
    : m_SlotSize((std::max(slotSize, sizeof(FreeSlot)) + kSlotAlignment - 1) & ~(kSlotAlignment - 1))
    , m_SlotsPerBlock(slotsPerBlock > 0 ? slotsPerBlock : 1)
    , m_FreeSlots(nullptr)
{
}

NxKitSlotPool::~NxKitSlotPool()
{
    for (void* block : m_Blocks)
        NxKitFree(block);
}

void* NxKitSlotPool::take()
{
    if (m_FreeSlots == nullptr)
    {
        char* block = static_cast<char*>(NxKitAllocate(m_SlotSize * m_SlotsPerBlock));
        if (block == nullptr)
            return nullptr;
        m_Blocks.push_back(block);
        // Linked from the last slot down, so that the block fills from its start.
        for (size_t i = m_SlotsPerBlock; i-- > 0;)
        {
            FreeSlot* slot = reinterpret_cast<FreeSlot*>(block + i * m_SlotSize);
            slot->next = m_FreeSlots;
            m_FreeSlots = slot;
        }
    }
    FreeSlot* slot = m_FreeSlots;
    m_FreeSlots = slot->next;
    return slot;
}

void NxKitSlotPool::give(void* slot)
{
    FreeSlot* freed = static_cast<FreeSlot*>(slot);
    freed->next = m_FreeSlots;
    m_FreeSlots = freed;
}
