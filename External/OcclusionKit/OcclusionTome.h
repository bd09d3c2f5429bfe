// The occlusion kit's baked data (a "tome") and its loader. The data describes a scene as the
// baker saw it: static objects and gates (openings that can close) identified by user IDs, the
// cells that partition the walkable space, the portals joining cells, and a cluster count.
//
// Stored form, little-endian, every field 4 bytes (floats IEEE single):
//   "KOCC"  magic                      uint32 version (1)   uint32 flags (bit 0: queries always
//                                                           answer Query::ERROR_USE_FRUSTUM)
//   uint32 objectCount, then per object: int32 userID, float min[3], float max[3]
//   uint32 gateCount,   then per gate:   int32 userID, float min[3], float max[3]
//   uint32 cellCount,   then per cell:   int32 cluster, float min[3], float max[3]
//   uint32 portalCount, then per portal: int32 cellA, int32 cellB, int32 gate (-1: none),
//                                        float min[3], float max[3]
//   uint32 clusterCount (at most cellCount; every cell's cluster lies below it)
// and nothing after. Boxes are finite with min <= max on every axis. Anything else loads with a
// non-zero status and must not be used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "External/OcclusionKit/OcclusionTypes.h"

namespace Umbra
{
class Tome
{
public:
    enum Status
    {
        STATUS_OK = 0,
        // Not this kit's data: another magic, or data of an older baker.
        STATUS_UNKNOWN_FORMAT = 1,
        STATUS_UNSUPPORTED_VERSION = 2,
        // Counts past the end, bad indices, boxes that are not boxes, trailing bytes.
        STATUS_CORRUPT = 3
    };
    enum Statistic
    {
        STAT_TOTAL_DATA_SIZE = 0,
        STAT_PORTAL_DATA_SIZE = 1
    };
    enum { FLAG_FORCE_FRUSTUM = 1, CURRENT_VERSION = 1 };

    int getStatus() const { return m_Status; }
    // The stored form, byte for byte as it was loaded.
    uint32_t getSize() const { return m_Size; }
    const uint8_t* getData() const { return m_Data; }
    // 0 for a statistic the kit does not keep.
    uint32_t getStatistic(int statistic) const;

    // Every accessor below answers 0 (or -1 for an ID) on data whose status is not 0 and for
    // indices out of range.
    int getObjectCount() const { return m_ObjectCount; }
    int getObjectUserID(int object) const;
    int getGateCount() const { return m_GateCount; }
    int getGateUserID(int gate) const;
    // ((gate count + 31) / 32) * 4 bytes.
    int getGateStateSize() const { return ((m_GateCount + 31) / 32) * 4; }
    int getClusterCount() const { return m_ClusterCount; }

    // What the queries walk.
    bool forcesFrustumCulling() const { return (m_Flags & FLAG_FORCE_FRUSTUM) != 0; }
    detail::Box getObjectBox(int object) const;
    int getCellCount() const { return m_CellCount; }
    detail::Box getCellBox(int cell) const;
    int getCellCluster(int cell) const;
    int getPortalCount() const { return m_PortalCount; }
    // The cells a portal joins, its gate (-1 for none) and its opening.
    bool getPortal(int portal, int& cellA, int& cellB, int& gate, detail::Box& opening) const;

private:
    friend class TomeLoader;
    Tome() = default;

    int32_t ReadInt(size_t offset) const;
    detail::Box ReadBox(size_t offset) const;

    const uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    int m_Status = STATUS_UNKNOWN_FORMAT;
    uint32_t m_Flags = 0;
    int m_ObjectCount = 0;
    int m_GateCount = 0;
    int m_CellCount = 0;
    int m_PortalCount = 0;
    int m_ClusterCount = 0;
    size_t m_ObjectsOffset = 0;
    size_t m_GatesOffset = 0;
    size_t m_CellsOffset = 0;
    size_t m_PortalsOffset = 0;
};

class TomeLoader
{
public:
    // A private copy of the bytes, which the caller may free at once, with the parse's status;
    // null only for no bytes, more than 2 GB or no memory. Free it with freeTome.
    static const Tome* loadFromBuffer(const uint8_t* bytes, size_t size);
    static void freeTome(const Tome* tome);
};
} // namespace Umbra
