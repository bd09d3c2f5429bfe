// Objects of one size made side by side in blocks from the kit's allocator. A scene's step walks
// every actor and every library body several times; laid out together they share cache lines and
// pages, where one by one they would sit scattered among the engine's other objects.
#pragma once

#include <cstddef>

#include "External/PhysicsKit/NxKitAllocator.h"

class NxKitSlotPool
{
public:
    // Each slot holds slotSize bytes at the kit's alignment.
    NxKitSlotPool(size_t slotSize, size_t slotsPerBlock);
    ~NxKitSlotPool();
    NxKitSlotPool(const NxKitSlotPool&) = delete;
    NxKitSlotPool& operator=(const NxKitSlotPool&) = delete;

    // A free slot, the lowest of a new block first; null when memory ran out.
    void* take();
    // Gives back a slot that take answered; its object is already destroyed.
    void give(void* slot);

    template<class T, class... Arguments>
    T* make(Arguments&&... arguments)
    {
        void* memory = sizeof(T) <= m_SlotSize ? take() : NxKitAllocate(sizeof(T));
        return memory != nullptr ? new (memory) T(std::forward<Arguments>(arguments)...) : nullptr;
    }
    template<class T>
    void destroy(T* object)
    {
        if (object == nullptr)
            return;
        object->~T();
        if (sizeof(T) <= m_SlotSize)
            give(object);
        else
            NxKitFree(object);
    }

private:
    struct FreeSlot
    {
        FreeSlot* next;
    };
    size_t m_SlotSize;
    size_t m_SlotsPerBlock;
    FreeSlot* m_FreeSlots;
    NxKitArray<void*> m_Blocks;
};
