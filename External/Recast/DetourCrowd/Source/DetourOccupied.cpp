/*
 * Holds a small unordered set of polygon references in a flat array that only reset can enlarge,
 * so an insert before the first successful reset, or into a full array, is dropped without a
 * report.
 */
#include "External/Recast/DetourCrowd/Source/DetourOccupied.h"

#include "External/Recast/Detour/Source/DetourAlloc.h"

dtOccupiedOffMeshLinks::~dtOccupiedOffMeshLinks()
{
    release();
}

void dtOccupiedOffMeshLinks::release()
{
    dtFree(m_refs);
    m_refs = nullptr;
    m_count = m_capacity = 0;
}

void dtOccupiedOffMeshLinks::reset(int count)
{
    m_count = 0;
    if (count <= m_capacity)
        return;
    dtPolyRef* grown = (dtPolyRef*)dtRealloc(m_refs, sizeof(dtPolyRef) * (size_t)count);
    if (grown == nullptr)
        return;
    m_refs = grown;
    m_capacity = count;
}

void dtOccupiedOffMeshLinks::insert(dtPolyRef ref)
{
    if (m_refs == nullptr || m_count >= m_capacity || contains(ref))
        return;
    m_refs[m_count++] = ref;
}

void dtOccupiedOffMeshLinks::remove(dtPolyRef ref)
{
    for (int i = 0; i < m_count; ++i)
    {
        if (m_refs[i] == ref)
        {
            // The last entry fills the gap, so the order is not kept: removing 5 from 5, 6, 7
            // leaves 7, 6.
            m_refs[i] = m_refs[--m_count];
            return;
        }
    }
}

bool dtOccupiedOffMeshLinks::contains(dtPolyRef ref) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_refs[i] == ref)
            return true;
    return false;
}
