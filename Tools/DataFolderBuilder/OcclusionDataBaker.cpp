// Writing occlusion data in the kit's stored form, field by field, little-endian.
#include "Tools/DataFolderBuilder/OcclusionDataBaker.h"

#include <algorithm>
#include <cstring>

namespace
{
// Collects boxes with up to three integers each in four lists and serialises them in one pass. The
// Add methods only append, so an index handed out earlier stays valid, and Bake changes no state
// and can be repeated. Every number after the four opening letters passes through PutUInt, whose
// shifts put the low byte first whatever the host's byte order.
void PutUInt(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    // Copying the bits keeps the exact pattern: 1.0f is 0x3F800000 and comes out as 00 00 80 3F.
    uint32_t bits;
    memcpy(&bits, &value, 4);
    PutUInt(out, bits);
}

void PutBox(std::vector<uint8_t>& out, const AABB& bounds)
{
    const Vector3f min = bounds.GetMin();
    const Vector3f max = bounds.GetMax();
    PutFloat(out, min.x);
    PutFloat(out, min.y);
    PutFloat(out, min.z);
    PutFloat(out, max.x);
    PutFloat(out, max.y);
    PutFloat(out, max.z);
}
} // namespace

int OcclusionDataBaker::AddObject(int32_t userID, const AABB& bounds)
{
    // This kind of record uses the first id alone; Bake leaves the two zeros out.
    m_Objects.push_back(Record { { userID, 0, 0 }, bounds });
    return (int)m_Objects.size() - 1;
}

int OcclusionDataBaker::AddGate(int32_t userID, const AABB& bounds)
{
    m_Gates.push_back(Record { { userID, 0, 0 }, bounds });
    return (int)m_Gates.size() - 1;
}

int OcclusionDataBaker::AddCell(const AABB& bounds, int32_t cluster)
{
    m_Cells.push_back(Record { { cluster, 0, 0 }, bounds });
    return (int)m_Cells.size() - 1;
}

int OcclusionDataBaker::AddPortal(int32_t cellA, int32_t cellB, int32_t gate, const AABB& opening)
{
    m_Portals.push_back(Record { { cellA, cellB, gate }, opening });
    return (int)m_Portals.size() - 1;
}

std::vector<uint8_t> OcclusionDataBaker::Bake() const
{
    std::vector<uint8_t> out;
    for (char letter : { 'K', 'O', 'C', 'C' })
        out.push_back((uint8_t)letter);
    PutUInt(out, 1);
    PutUInt(out, m_ForceFrustum ? 1u : 0u);
    PutUInt(out, (uint32_t)m_Objects.size());
    for (const Record& object : m_Objects)
    {
        PutUInt(out, (uint32_t)object.ids[0]);
        PutBox(out, object.bounds);
    }
    PutUInt(out, (uint32_t)m_Gates.size());
    for (const Record& gate : m_Gates)
    {
        PutUInt(out, (uint32_t)gate.ids[0]);
        PutBox(out, gate.bounds);
    }
    int32_t highestCluster = -1;
    PutUInt(out, (uint32_t)m_Cells.size());
    for (const Record& cell : m_Cells)
    {
        PutUInt(out, (uint32_t)cell.ids[0]);
        PutBox(out, cell.bounds);
        highestCluster = std::max(highestCluster, cell.ids[0]);
    }
    PutUInt(out, (uint32_t)m_Portals.size());
    for (const Record& portal : m_Portals)
    {
        // The ids go out unchanged, so a gate of -1 is stored as FFFFFFFF.
        for (int32_t id : portal.ids)
            PutUInt(out, (uint32_t)id);
        PutBox(out, portal.bounds);
    }
    // A negative count means it is derived: cells in clusters 0 and 2 give 3, and no cells give -1
    // + 1 = 0.
    PutUInt(out, (uint32_t)(m_ClusterCount >= 0 ? m_ClusterCount : highestCluster + 1));
    return out;
}
