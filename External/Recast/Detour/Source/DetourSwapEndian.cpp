// Byte-order conversion of navigation-mesh sets and tile data.
#include "External/Recast/Detour/Source/DetourSwapEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "External/Recast/Detour/Source/DetourNavMesh.h"

namespace
{
// Mirrors the four bytes of a word, so 0x11223344 becomes 0x44332211. Applying it twice gives the
// first value back, which lets the same code work in both directions.
uint32_t ReverseBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// The tile data is not aligned inside a set, so the words are read and written bytewise.
uint32_t ReadWord(const unsigned char* p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

void SwapWord(unsigned char* p)
{
    const uint32_t v = ReverseBytes32(ReadWord(p));
    memcpy(p, &v, sizeof(v));
}

void SwapHalf(unsigned char* p)
{
    const unsigned char first = p[0];
    p[0] = p[1];
    p[1] = first;
}

// The count is in words, not bytes: a count of 3 covers 12 bytes.
void SwapWords(unsigned char* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        SwapWord(p + i * 4);
}

void SwapHalves(unsigned char* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        SwapHalf(p + i * 2);
}

// Dividing by four treats the header as a plain run of four-byte fields. A narrower field added to
// dtMeshHeader would be scrambled by the word-wise reversal.
const int kHeaderWords = (int)(sizeof(dtMeshHeader) / 4);
const int kSetHeaderWords = (int)(sizeof(dtNavMeshSetHeader) / 4);
}

// Compares the first two words with both spellings of magic and version, then reverses the whole
// header, so a second call undoes the first. For a foreign tile it has to run before
// dtNavMeshDataSwapEndian, which takes its counts from a native header.
bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < (int)sizeof(dtMeshHeader))
        return false;
    const uint32_t magic = ReadWord(data);
    const uint32_t version = ReadWord(data + 4);
    const bool native = magic == kDtNavMeshMagic && version == (uint32_t)kDtNavMeshVersion;
    // Both words must be in the same order. A native magic beside a reversed version matches
    // neither test, and the data stays as it was.
    const bool reversed = magic == ReverseBytes32(kDtNavMeshMagic) && version == ReverseBytes32((uint32_t)kDtNavMeshVersion);
    if (!native && !reversed)
        return false;
    SwapWords(data, kHeaderWords);
    return true;
}

// Walks the arrays in stored order with one cursor, d, and reverses the fields at their own
// widths. An array that is skipped must still advance the cursor, or whatever follows is converted
// at the wrong offset. Nothing has been written when this returns false.
bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < (int)sizeof(dtMeshHeader))
        return false;
    dtMeshHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.magic != kDtNavMeshMagic || header.version != kDtNavMeshVersion)
        return false;
    // The counts are checked against the size before anything is touched.
    if (dtTileDataSize(header) != dataSize)
        return false;

    unsigned char* d = data + sizeof(dtMeshHeader);
    SwapWords(d, 3 * (size_t)header.vertCount);
    d += 12 * (size_t)header.vertCount;
    for (int i = 0; i < header.polyCount; ++i, d += sizeof(dtPoly))
    {
        // The first link is filled at run time; vertex count and area are bytes.
        SwapHalves(d + offsetof(dtPoly, verts), kDtVertsPerPolygon);
        SwapHalves(d + offsetof(dtPoly, neis), kDtVertsPerPolygon);
        SwapWord(d + offsetof(dtPoly, flags));
    }
    // The links are filled at run time.
    d += sizeof(dtLink) * (size_t)header.maxLinkCount;
    for (int i = 0; i < header.detailMeshCount; ++i, d += sizeof(dtPolyDetail))
    {
        SwapWord(d + offsetof(dtPolyDetail, vertBase));
        SwapWord(d + offsetof(dtPolyDetail, triBase));
        SwapHalf(d + offsetof(dtPolyDetail, vertCount));
        SwapHalf(d + offsetof(dtPolyDetail, triCount));
    }
    SwapWords(d, 3 * (size_t)header.detailVertCount);
    d += 12 * (size_t)header.detailVertCount;
    SwapHalves(d, 4 * (size_t)header.detailTriCount);
    d += 8 * (size_t)header.detailTriCount;
    for (int i = 0; i < header.bvNodeCount; ++i, d += sizeof(dtBVNode))
    {
        SwapHalves(d + offsetof(dtBVNode, bmin), 3);
        SwapHalves(d + offsetof(dtBVNode, bmax), 3);
        SwapWord(d + offsetof(dtBVNode, i));
    }
    for (int i = 0; i < header.offMeshConCount; ++i, d += sizeof(dtOffMeshConnection))
    {
        // Flags and side are bytes.
        SwapWords(d + offsetof(dtOffMeshConnection, pos), 6);
        SwapWord(d + offsetof(dtOffMeshConnection, rad));
        SwapWord(d + offsetof(dtOffMeshConnection, costOverride));
        SwapHalf(d + offsetof(dtOffMeshConnection, poly));
        SwapWord(d + offsetof(dtOffMeshConnection, userId));
    }
    return true;
}

// Converts the set header, then steps from record to record. The offset cannot pass dataSize,
// because the record and its tile are both measured against the bytes left before the offset
// moves.
bool dtNavMeshSetSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < (int)sizeof(dtNavMeshSetHeader))
        return false;
    const uint32_t magic = ReadWord(data);
    const uint32_t version = ReadWord(data + 4);
    if (magic != kDtNavMeshSetMagic && magic != ReverseBytes32(kDtNavMeshSetMagic))
        return false;
    if (version != (uint32_t)kDtNavMeshSetVersion && version != ReverseBytes32((uint32_t)kDtNavMeshSetVersion))
        return false;
    SwapWords(data, kSetHeaderWords);
    // The count is the header's third word and is meaningful only after the swap above.
    const int32_t tileCount = (int32_t)ReadWord(data + 8);
    if (tileCount < 0)
        return false;

    int offset = (int)sizeof(dtNavMeshSetHeader);
    for (int i = 0; i < tileCount; ++i)
    {
        if (dataSize - offset < (int)sizeof(dtNavMeshSetTileRecord))
            return false;
        SwapWords(data + offset, 2);
        const int32_t tileSize = (int32_t)ReadWord(data + offset + 4);
        offset += (int)sizeof(dtNavMeshSetTileRecord);
        // Comparing with the bytes left, instead of adding tileSize to offset, avoids an int
        // overflow. With 100 bytes left a size of 100 is accepted and 101 refused.
        if (tileSize < 0 || tileSize > dataSize - offset)
            return false;
        // A record without data has nothing to convert.
        if (tileSize != 0)
        {
            unsigned char* tile = data + offset;
            // The header has to be turned first, because the data call refuses a tile whose header
            // is not in native order.
            if (!dtNavMeshHeaderSwapEndian(tile, tileSize) || !dtNavMeshDataSwapEndian(tile, tileSize))
                return false;
        }
        offset += tileSize;
    }
    return offset == dataSize;
}
