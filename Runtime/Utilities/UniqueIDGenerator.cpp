// The free list of the unique ID generator.
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// No free entry holds 0: the IDs start at 1.
const uint32_t kInUse = 0;
}

UniqueIDGenerator::UniqueIDGenerator()
    : m_FirstFree(1)
{
    m_FreeList.push_back(2);
}

uint32_t UniqueIDGenerator::AllocateID()
{
    const uint32_t id = m_FirstFree;
    if (id == m_FreeList.size())
        m_FreeList.push_back(id + 1);
    m_FirstFree = m_FreeList[id];
    m_FreeList[id] = kInUse;
    return id;
}

bool UniqueIDGenerator::RemoveID(uint32_t id)
{
    if (id == 0 || id >= m_FreeList.size() || m_FreeList[id] != kInUse)
    {
        ErrorString(Format("Unique ID %u is not in use and cannot be removed", id));
        return false;
    }
    m_FreeList[id] = m_FirstFree;
    m_FirstFree = id;
    return true;
}
