// The off-mesh connections some agent is traversing, so that a second agent waits at the link.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourNavMesh.h"

class dtOccupiedOffMeshLinks
{
public:
    dtOccupiedOffMeshLinks() = default;
    ~dtOccupiedOffMeshLinks();
    dtOccupiedOffMeshLinks(const dtOccupiedOffMeshLinks&) = delete;
    dtOccupiedOffMeshLinks& operator=(const dtOccupiedOffMeshLinks&) = delete;

    // Empties the set and grows it to hold at least count links; a failed growth keeps the old
    // buffer.
    void reset(int count);
    void insert(dtPolyRef ref);
    void remove(dtPolyRef ref);
    bool contains(dtPolyRef ref) const;
    void release();

    int getCount() const { return m_count; }
    int getCapacity() const { return m_capacity; }

private:
    dtPolyRef* m_refs = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
