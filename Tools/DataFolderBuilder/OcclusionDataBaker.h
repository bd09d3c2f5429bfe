// The baker of occlusion data: the scene's static objects, gates, cells and portals described
// in code and written in the occlusion kit's stored form (documented in
// External/OcclusionKit/OcclusionTome.h), for data files and tests.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Geometry/AABB.h"

class OcclusionDataBaker
{
public:
    // Each returns the index of what it added. A static object's user ID is its entry in the
    // scene's renderer table; a gate's is the renderer table's length plus its portal entry.
    int AddObject(int32_t userID, const AABB& bounds);
    int AddGate(int32_t userID, const AABB& bounds);
    int AddCell(const AABB& bounds, int32_t cluster = 0);
    // gate -1: a portal that never closes.
    int AddPortal(int32_t cellA, int32_t cellB, int32_t gate, const AABB& opening);
    // Queries of the data then always answer "cull by the frustum".
    void SetForceFrustum(bool force) { m_ForceFrustum = force; }
    // By default one more than the highest cluster of a cell (0 without cells).
    void SetClusterCount(int32_t count) { m_ClusterCount = count; }

    std::vector<uint8_t> Bake() const;

private:
    struct Record
    {
        int32_t ids[3];
        AABB bounds;
    };
    std::vector<Record> m_Objects;
    std::vector<Record> m_Gates;
    std::vector<Record> m_Cells;
    std::vector<Record> m_Portals;
    int32_t m_ClusterCount = -1;
    bool m_ForceFrustum = false;
};
