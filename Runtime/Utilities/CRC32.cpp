// Table-driven CRC-32; the table is built once, at static initialisation.
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Computes a CRC-32 one byte at a time through a constexpr table. The running value is
// complemented only by CRCDone, so data may be split across CRCFeed calls at any point.
struct CRCTable
{
    uint32_t entries[256];

    constexpr CRCTable() : entries()
    {
        for (uint32_t index = 0; index < 256; ++index)
        {
            uint32_t value = index;
            // Index 128 shifts down to 1 in seven steps, and the eighth makes the entry
            // 0xEDB88320.
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            entries[index] = value;
        }
    }
};

constexpr CRCTable kCRCTable;
}

uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

uint32_t CRCFeed(uint32_t crc, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // A size of zero returns crc unchanged without reading data.
    for (size_t i = 0; i < size; ++i)
        crc = kCRCTable.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t CRCDone(uint32_t crc)
{
    return crc ^ 0xFFFFFFFFu;
}

const uint32_t* CRCTableEntries()
{
    return kCRCTable.entries;
}
