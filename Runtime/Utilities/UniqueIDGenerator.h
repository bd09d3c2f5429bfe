// UniqueIDGenerator: small reusable integer IDs from 1 up, kept in a free list so that the most
// recently removed ID is handed out next. The mesh asset numbers its meshes with one.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class UniqueIDGenerator
{
public:
    UniqueIDGenerator();

    uint32_t AllocateID();
    // Refused with an error for an ID that is not in use, which would corrupt the free list.
    bool RemoveID(uint32_t id);

private:
    // Entry i holds the ID that becomes free after i is taken; the entry of an ID in use holds
    // kInUse. Entry 0 is never used: 0 is never handed out. Under the dynamic-array label.
    dynamic_array<uint32_t> m_FreeList;
    uint32_t m_FirstFree;
};
