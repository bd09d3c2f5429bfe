// Loading baked occlusion data: one block holds the parsed view and a copy of the stored bytes.
// The parse bounds every count by the bytes that remain and checks every index and box, so that
// the queries can walk the data without further checks.
#include "External/OcclusionKit/OcclusionTome.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"

namespace Umbra
{
namespace
{
const size_t kObjectRecordSize = 28;
const size_t kGateRecordSize = 28;
const size_t kCellRecordSize = 28;
const size_t kPortalRecordSize = 36;

// A bounded reader of the stored form; every read past the end fails the parse.
struct TomeParser
{
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    bool failed = false;

    uint32_t ReadUInt()
    {
        if (size - position < 4)
        {
            failed = true;
            position = size;
            return 0;
        }
        uint32_t value;
        memcpy(&value, data + position, 4);
        position += 4;
        return value;
    }

    // A count of fixed-size records that must fit in what remains.
    int ReadCount(size_t recordSize)
    {
        const uint32_t count = ReadUInt();
        if (failed || count > (size - position) / recordSize)
        {
            failed = true;
            return 0;
        }
        return (int)count;
    }

    float ReadFloat()
    {
        const uint32_t bits = ReadUInt();
        float value;
        memcpy(&value, &bits, 4);
        return value;
    }

    // Finite corners with min <= max on every axis.
    bool ReadBox()
    {
        float corners[6];
        for (float& corner : corners)
            corner = ReadFloat();
        for (int axis = 0; axis < 3; ++axis)
            if (!std::isfinite(corners[axis]) || !std::isfinite(corners[axis + 3]) || corners[axis] > corners[axis + 3])
                failed = true;
        return !failed;
    }
};

int ParseTome(const uint8_t* data, size_t size, uint32_t& flags, int counts[5], size_t offsets[4])
{
    if (size < 4 || memcmp(data, "KOCC", 4) != 0)
        return Tome::STATUS_UNKNOWN_FORMAT;
    TomeParser parser { data, size };
    parser.position = 4;
    const uint32_t version = parser.ReadUInt();
    if (parser.failed)
        return Tome::STATUS_CORRUPT;
    if (version != Tome::CURRENT_VERSION)
        return Tome::STATUS_UNSUPPORTED_VERSION;
    flags = parser.ReadUInt();

    const int objectCount = parser.ReadCount(kObjectRecordSize);
    offsets[0] = parser.position;
    for (int i = 0; i < objectCount && !parser.failed; ++i)
    {
        parser.ReadUInt();
        parser.ReadBox();
    }
    const int gateCount = parser.ReadCount(kGateRecordSize);
    offsets[1] = parser.position;
    for (int i = 0; i < gateCount && !parser.failed; ++i)
    {
        parser.ReadUInt();
        parser.ReadBox();
    }
    const int cellCount = parser.ReadCount(kCellRecordSize);
    offsets[2] = parser.position;
    const size_t cellsStart = parser.position;
    parser.position += (size_t)cellCount * kCellRecordSize;
    const int portalCount = parser.ReadCount(kPortalRecordSize);
    offsets[3] = parser.position;
    for (int i = 0; i < portalCount && !parser.failed; ++i)
    {
        const uint32_t cellA = parser.ReadUInt();
        const uint32_t cellB = parser.ReadUInt();
        const int32_t gate = (int32_t)parser.ReadUInt();
        if (cellA >= (uint32_t)cellCount || cellB >= (uint32_t)cellCount || gate < -1 || gate >= gateCount)
            parser.failed = true;
        parser.ReadBox();
    }
    const uint32_t clusterCount = parser.ReadUInt();
    if (parser.failed || parser.position != size || clusterCount > (uint32_t)cellCount)
        return Tome::STATUS_CORRUPT;

    // Cells last: their clusters are checked against the count stored after them.
    parser.position = cellsStart;
    for (int i = 0; i < cellCount && !parser.failed; ++i)
    {
        if (parser.ReadUInt() >= clusterCount)
            parser.failed = true;
        parser.ReadBox();
    }
    if (parser.failed)
        return Tome::STATUS_CORRUPT;

    counts[0] = objectCount;
    counts[1] = gateCount;
    counts[2] = cellCount;
    counts[3] = portalCount;
    counts[4] = (int)clusterCount;
    return Tome::STATUS_OK;
}
} // namespace

const Tome* TomeLoader::loadFromBuffer(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0 || size > 0x7FFFFFFFu)
        return nullptr;
    const size_t headerSize = (sizeof(Tome) + 15) & ~(size_t)15;
    uint8_t* block = (uint8_t*)KORVA_MALLOC_NULL(kMemCulling, headerSize + size);
    if (block == nullptr)
        return nullptr;
    Tome* tome = new (block) Tome();
    uint8_t* data = block + headerSize;
    memcpy(data, bytes, size);
    tome->m_Data = data;
    tome->m_Size = (uint32_t)size;

    uint32_t flags = 0;
    int counts[5] = {};
    size_t offsets[4] = {};
    tome->m_Status = ParseTome(data, size, flags, counts, offsets);
    if (tome->m_Status == Tome::STATUS_OK)
    {
        tome->m_Flags = flags;
        tome->m_ObjectCount = counts[0];
        tome->m_GateCount = counts[1];
        tome->m_CellCount = counts[2];
        tome->m_PortalCount = counts[3];
        tome->m_ClusterCount = counts[4];
        tome->m_ObjectsOffset = offsets[0];
        tome->m_GatesOffset = offsets[1];
        tome->m_CellsOffset = offsets[2];
        tome->m_PortalsOffset = offsets[3];
    }
    return tome;
}

void TomeLoader::freeTome(const Tome* tome)
{
    if (tome == nullptr)
        return;
    tome->~Tome();
    KORVA_FREE(kMemCulling, (void*)tome);
}

int32_t Tome::ReadInt(size_t offset) const
{
    int32_t value;
    memcpy(&value, m_Data + offset, 4);
    return value;
}

detail::Box Tome::ReadBox(size_t offset) const
{
    detail::Box box;
    memcpy(&box.min, m_Data + offset, 12);
    memcpy(&box.max, m_Data + offset + 12, 12);
    return box;
}

uint32_t Tome::getStatistic(int statistic) const
{
    if (statistic == STAT_TOTAL_DATA_SIZE)
        return m_Size;
    if (statistic == STAT_PORTAL_DATA_SIZE && m_Status == STATUS_OK)
        return (uint32_t)(m_Size - m_GatesOffset);
    return 0;
}

int Tome::getObjectUserID(int object) const
{
    if (object < 0 || object >= m_ObjectCount)
        return -1;
    return ReadInt(m_ObjectsOffset + (size_t)object * kObjectRecordSize);
}

int Tome::getGateUserID(int gate) const
{
    if (gate < 0 || gate >= m_GateCount)
        return -1;
    return ReadInt(m_GatesOffset + (size_t)gate * kGateRecordSize);
}

detail::Box Tome::getObjectBox(int object) const
{
    if (object < 0 || object >= m_ObjectCount)
        return detail::Box();
    return ReadBox(m_ObjectsOffset + (size_t)object * kObjectRecordSize + 4);
}

detail::Box Tome::getCellBox(int cell) const
{
    if (cell < 0 || cell >= m_CellCount)
        return detail::Box();
    return ReadBox(m_CellsOffset + (size_t)cell * kCellRecordSize + 4);
}

int Tome::getCellCluster(int cell) const
{
    if (cell < 0 || cell >= m_CellCount)
        return -1;
    return ReadInt(m_CellsOffset + (size_t)cell * kCellRecordSize);
}

bool Tome::getPortal(int portal, int& cellA, int& cellB, int& gate, detail::Box& opening) const
{
    if (portal < 0 || portal >= m_PortalCount)
        return false;
    const size_t offset = m_PortalsOffset + (size_t)portal * kPortalRecordSize;
    cellA = ReadInt(offset);
    cellB = ReadInt(offset + 4);
    gate = ReadInt(offset + 8);
    opening = ReadBox(offset + 12);
    return true;
}
} // namespace Umbra
