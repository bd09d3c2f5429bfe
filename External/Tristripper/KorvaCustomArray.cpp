// Chained-block byte array of the triangle stripper.
#include "External/Tristripper/KorvaCustomArray.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

CustomArray::CustomArray(uint32_t startSize)
{
    // A capacity of 0 would stay 0 when doubled, so CheckArray would loop forever; 4 bytes also
    // let the first StoreU32 fit.
    NewBlock(nullptr, startSize < 4 ? 4 : startSize);
}

CustomArray::~CustomArray()
{
    KORVA_FREE(kMemGeometry, m_Collapsed);
    CustomCell* cell = m_First;
    while (cell)
    {
        CustomCell* next = cell->next;
        KORVA_FREE(kMemGeometry, cell->data);
        KORVA_FREE(kMemGeometry, cell);
        cell = next;
    }
}

// Passing a previous block makes size irrelevant, which is why CheckArray can hand over 0. The new
// block becomes m_Last, the one block that takes further writes.
CustomArray& CustomArray::NewBlock(CustomCell* previous, uint32_t size)
{
    const uint32_t capacity = previous ? previous->capacity * 2 : size;
    CustomCell* cell = static_cast<CustomCell*>(KORVA_MALLOC(kMemGeometry, sizeof(CustomCell)));
    cell->next = nullptr;
    cell->data = static_cast<uint8_t*>(KORVA_MALLOC(kMemGeometry, capacity));
    cell->used = 0;
    cell->capacity = capacity;
    if (m_Last)
        m_Last->next = cell;
    else
        m_First = cell;
    m_Last = cell;
    return *this;
}

CustomArray& CustomArray::CheckArray(uint32_t bytesNeeded)
{
    // A value never straddles two blocks; keep doubling until one is large enough.
    while (m_Last->capacity - m_Last->used < bytesNeeded)
        NewBlock(m_Last, 0);
    return *this;
}

uint32_t CustomArray::GetOffset() const
{
    // Sums the bytes used, not the capacities, because a block left behind may have an unfilled
    // tail or be empty: with a full 4-byte block, a request for 10 chains 8, which stays empty,
    // then 16.
    uint32_t total = 0;
    for (const CustomCell* cell = m_First; cell; cell = cell->next)
        total += cell->used;
    return total;
}

// Blocks are copied from m_First on, so bytes come out in the order they were stored. A
// destination must have room for GetOffset() bytes.
void* CustomArray::Collapse(void* destination)
{
    uint8_t* target = static_cast<uint8_t*>(destination);
    if (!target)
    {
        KORVA_FREE(kMemGeometry, m_Collapsed);
        m_Collapsed = nullptr;
        const uint32_t total = GetOffset();
        if (total == 0)
            return nullptr;
        m_Collapsed = KORVA_MALLOC(kMemGeometry, total);
        target = static_cast<uint8_t*>(m_Collapsed);
    }
    uint8_t* write = target;
    for (const CustomCell* cell = m_First; cell; cell = cell->next)
    {
        if (cell->used)
            std::memcpy(write, cell->data, cell->used);
        write += cell->used;
    }
    return target;
}
