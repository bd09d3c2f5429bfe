// A growable pool of records chained through their `next` field: the per-tile pools of dynamic
// links and dynamic off-mesh links. Entries are indices, so the pool may move when it grows.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourAlloc.h"

const uint32_t kDtNullIndex = 0xffffffffu;

template<typename T>
struct dtFreeList
{
    uint32_t head = kDtNullIndex;
    uint32_t capacity = 0;
    T* items = nullptr;

    // Every entry free again, chained in ascending order; the storage stays.
    void reset()
    {
        for (uint32_t i = 0; i < capacity; ++i)
            items[i].next = i + 1 < capacity ? i + 1 : kDtNullIndex;
        head = capacity != 0 ? 0 : kDtNullIndex;
    }

    // Takes a free entry, growing the pool to twice its capacity (4 when empty) when none is
    // left; kDtNullIndex when it cannot grow. The old storage stays valid on failure.
    uint32_t alloc()
    {
        if (head == kDtNullIndex)
        {
            const uint32_t grown = capacity != 0 ? capacity * 2 : 4;
            // Indices stay below kDtNullIndex, and the byte count within size_t.
            if (grown <= capacity || grown >= kDtNullIndex / 2)
                return kDtNullIndex;
            T* moved = (T*)dtRealloc(items, sizeof(T) * (size_t)grown);
            if (moved == nullptr)
                return kDtNullIndex;
            items = moved;
            for (uint32_t i = capacity; i < grown; ++i)
                items[i].next = i + 1 < grown ? i + 1 : kDtNullIndex;
            head = capacity;
            capacity = grown;
        }
        const uint32_t index = head;
        head = items[index].next;
        items[index].next = 0;
        return index;
    }

    void release(uint32_t index)
    {
        items[index].next = head;
        head = index;
    }

    void destroy()
    {
        dtFree(items);
        items = nullptr;
        capacity = 0;
        head = kDtNullIndex;
    }
};
