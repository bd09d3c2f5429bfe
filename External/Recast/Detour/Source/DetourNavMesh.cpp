// The tiled navigation mesh: tile slots with their salts and hash chains, reference bit widths,
// loading a set blob, adding, removing and restoring tiles, and the per-tile polygon lookups the
// links and queries build on.
#include "External/Recast/Detour/Source/DetourNavMesh.h"

#include <cfloat>
#include <climits>
#include <cstring>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Layers collected at one grid location.
const int kMaxTilesPerLocation = 32;
// Polygons a tile's nearest-polygon search considers.
const int kMaxNearestCandidates = 128;

// Grid coordinates are hashed in 32-bit unsigned arithmetic.
int ComputeTileHash(int x, int y, int mask)
{
    const uint32_t h1 = 0x8da6b343u;
    const uint32_t h2 = 0xd8163841u;
    // Unsigned overflow wraps in a defined way. The mask keeps the low bits, so it must be a power
    // of two minus one. Different locations can share a bucket, so code walking a chain has to
    // compare coordinates too.
    const uint32_t n = h1 * (uint32_t)x + h2 * (uint32_t)y;
    return (int)(n & (uint32_t)mask);
}

// Bits that name count distinct values (0 for a count of 0 or 1).
uint32_t BitsForCount(int32_t count)
{
    // A count of 5 rounds up to 8 and gives 3 bits; 8 also gives 3, since the values 0 to 7 fit.
    return count <= 1 ? 0 : dtIlog2(dtNextPow2((uint32_t)count));
}

// The grid location next to (x, y) in a direction; wrapping keeps a header's extreme coordinates
// defined, and no tile lies at a wrapped location that it would not hash to anyway.
void NeighbourLocation(int x, int y, int side, int& nx, int& ny)
{
    // Opposite directions are 4 apart in these tables: 1 steps (+1, +1) and 5 steps (-1, -1).
    static const int kStepX[8] = { 1, 1, 0, -1, -1, -1, 0, 1 };
    static const int kStepY[8] = { 0, 1, 1, 1, 0, -1, -1, -1 };
    nx = (int)((uint32_t)x + (uint32_t)kStepX[side]);
    ny = (int)((uint32_t)y + (uint32_t)kStepY[side]);
}

dtStatus ReadSetHeader(const unsigned char* data, int dataSize, dtNavMeshSetHeader& header)
{
    // The length is tested before anything is read, and the header is copied out, so the blob
    // needs no particular alignment.
    if (data == nullptr || dataSize < (int)sizeof(dtNavMeshSetHeader))
        return kDtFailure | kDtInvalidParam;
    memcpy(&header, data, sizeof(header));
    if (header.magic != kDtNavMeshSetMagic)
        return kDtFailure | kDtWrongMagic;
    if (header.version != kDtNavMeshSetVersion)
        return kDtFailure | kDtWrongVersion;
    return kDtSuccess;
}

// Steps over one record of a set; false when the record runs past the blob.
bool ReadSetRecord(const unsigned char* data, int dataSize, int& offset, dtNavMeshSetTileRecord& record)
{
    if (dataSize - offset < (int)sizeof(record))
        return false;
    // Copied because tile data of any size may precede a record, so it need not lie on a word
    // boundary.
    memcpy(&record, data + offset, sizeof(record));
    offset += (int)sizeof(record);
    // The offset is left at the record's tile data and the caller steps over that itself.
    // Comparing with the bytes that remain avoids a sum of offset and size, which a huge stored
    // size could overflow.
    return record.dataSize >= 0 && record.dataSize <= dataSize - offset;
}
}

// The object is constructed in memory from dtAlloc, so it has to go back through dtFreeNavMesh,
// not through delete. Null when the memory runs out.
dtNavMesh* dtAllocNavMesh()
{
    void* memory = dtAlloc(sizeof(dtNavMesh));
    if (memory == nullptr)
        return nullptr;
    return new (memory) dtNavMesh;
}

// Runs the destructor by hand before handing the memory back, the counterpart of the placement new
// in dtAllocNavMesh. Null is accepted and ignored.
void dtFreeNavMesh(dtNavMesh* navmesh)
{
    if (navmesh == nullptr)
        return;
    navmesh->~dtNavMesh();
    dtFree(navmesh);
}

// Leaves a mesh without slots. The null m_tiles tells init that it has not run yet, and the null
// m_posLookup makes the location lookups find nothing. The change counter starts at 1 because 0 is
// kept for paths that are out of date.
dtNavMesh::dtNavMesh()
    : m_dynamicLinks(nullptr), m_dynamicOffMeshLinkCount(0), m_tileWidth(0), m_tileHeight(0), m_maxTiles(0), m_tileLutSize(0), m_tileLutMask(0), m_tileCount(0),
    m_posLookup(nullptr), m_nextFree(nullptr), m_tiles(nullptr), m_saltBits(0), m_tileBits(0), m_polyBits(0), m_changeCounter(1)
{
    memset(&m_params, 0, sizeof(m_params));
    m_orig[0] = m_orig[1] = m_orig[2] = 0;
}

dtNavMesh::~dtNavMesh()
{
    // Either array can be missing when init never ran or failed part way, hence the null test in
    // both loops. Only data added with kTileFreeData is freed; other blocks stay with whoever
    // passed them in.
    for (int i = 0; m_tiles != nullptr && i < m_maxTiles; ++i)
    {
        if ((m_tiles[i].flags & kTileFreeData) != 0)
            dtFree(m_tiles[i].data);
    }
    for (int i = 0; m_dynamicLinks != nullptr && i < m_maxTiles; ++i)
    {
        dtFree(m_dynamicLinks[i].polyLinks);
        m_dynamicLinks[i].links.destroy();
        m_dynamicLinks[i].offMeshLinks.destroy();
    }
    dtFree(m_dynamicLinks);
    dtFree(m_posLookup);
    dtFree(m_tiles);
}

dtStatus dtNavMesh::init(const dtNavMeshParams* params, int maxTiles)
{
    // The slots and reference widths are fixed for the mesh's life.
    if (params == nullptr || maxTiles < 0 || m_tiles != nullptr)
        return kDtFailure | kDtInvalidParam;

    const uint32_t tileBits = BitsForCount(params->maxTiles);
    const uint32_t polyBits = BitsForCount(params->maxPolys);
    // The salt takes what the other two fields leave of 32 bits. With 100 tiles (7 bits) and 1000
    // polygons (10 bits) it gets 15. The cap of 31 keeps the shift 1u << m_saltBits defined when
    // both other widths are 0.
    const int saltBits = dtMin(31, 32 - (int)tileBits - (int)polyBits);
    // Fewer salt bits would let a stale reference resolve again too soon; more slots than the
    // tile bits name would make references of different slots alias.
    if (saltBits < 10 || (int64_t)maxTiles > ((int64_t)1 << tileBits))
        return kDtFailure | kDtInvalidParam;

    m_params = *params;
    dtCopy3(m_orig, params->orig);
    m_tileWidth = params->tileWidth;
    m_tileHeight = params->tileHeight;
    // Set before the allocations, because the destructor walks this many entries of each array
    // that exists.
    m_maxTiles = maxTiles;
    // About one bucket for four slots, rounded up to a power of two so that the mask can replace a
    // modulo: 100 slots give 25, hence 32 buckets and the mask 31.
    m_tileLutSize = (int)dtNextPow2((uint32_t)(maxTiles / 4));
    m_tileLutMask = m_tileLutSize - 1;

    m_dynamicLinks = (dtTileDynamicLinks*)dtAlloc(sizeof(dtTileDynamicLinks) * (size_t)maxTiles);
    if (m_dynamicLinks == nullptr)
        return kDtFailure | kDtOutOfMemory;
    // The storage is raw, so each record is constructed in place with empty pools before anything
    // that can still fail, as the destructor destroys all of them.
    for (int i = 0; i < maxTiles; ++i)
        new (&m_dynamicLinks[i]) dtTileDynamicLinks{ 0, nullptr, dtFreeList<dtLink>(), dtFreeList<dtDynamicOffMeshLinkData>(), kDtNullLink };

    // Zeroed at once: a mesh whose set-up failed half way is still destroyed cleanly.
    m_tiles = (dtMeshTile*)dtAlloc(sizeof(dtMeshTile) * (size_t)maxTiles);
    if (m_tiles == nullptr)
        return kDtFailure | kDtOutOfMemory;
    memset(m_tiles, 0, sizeof(dtMeshTile) * (size_t)maxTiles);
    m_posLookup = (dtMeshTile**)dtAlloc(sizeof(dtMeshTile*) * (size_t)m_tileLutSize);
    if (m_posLookup == nullptr)
        return kDtFailure | kDtOutOfMemory;
    memset(m_posLookup, 0, sizeof(dtMeshTile*) * (size_t)m_tileLutSize);
    m_nextFree = nullptr;
    // Built from the last slot down, so slot 0 ends up at the head and tiles added without a
    // reference to a fresh mesh take slots 0, 1, 2 and so on. Salts start at 1 because reference 0
    // has to name nothing.
    for (int i = maxTiles - 1; i >= 0; --i)
    {
        m_tiles[i].salt = 1;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
    }

    m_tileBits = tileBits;
    m_polyBits = polyBits;
    m_saltBits = (uint32_t)saltBits;
    return kDtSuccess;
}

dtStatus dtNavMesh::initTiles(const unsigned char* data, int dataSize)
{
    dtNavMeshSetHeader header;
    dtStatus status = ReadSetHeader(data, dataSize, header);
    if (dtStatusFailed(status))
        return status;
    // A set without tiles is a success that never calls init: the mesh keeps no slots.
    if (header.numTiles == 0)
    {
        m_tileCount = 0;
        return kDtSuccess;
    }
    // Every record takes at least its 8-byte header.
    if (header.numTiles < 0 || header.numTiles > (dataSize - (int)sizeof(header)) / (int)sizeof(dtNavMeshSetTileRecord))
        return kDtFailure | kDtInvalidParam;

    // There are exactly as many slots as records, empty records included. As init refuses a second
    // run, a set with tiles can be loaded only into a mesh that has no slots yet.
    status = init(&header.params, header.numTiles);
    if (dtStatusFailed(status))
        return status;

    int offset = (int)sizeof(header);
    for (int i = 0; i < header.numTiles; ++i)
    {
        dtNavMeshSetTileRecord record;
        if (!ReadSetRecord(data, dataSize, offset, record))
            return kDtFailure | kDtInvalidParam;
        // An empty record adds nothing, but any data it carries still has to be stepped over to
        // reach the next record.
        if (record.tileRef == 0 || record.dataSize == 0)
        {
            offset += record.dataSize;
            continue;
        }
        // Each tile gets a block of its own: the mesh writes links into the tile data, while the
        // blob is const and may place it off a word boundary.
        unsigned char* copy = (unsigned char*)dtAlloc((size_t)record.dataSize);
        if (copy == nullptr)
            return kDtFailure | kDtOutOfMemory;
        memcpy(copy, data + offset, (size_t)record.dataSize);
        // The slot comes from the stored reference, not from the record's position, so references
        // saved along with the set resolve again. Two records that name the same slot make the
        // second addTile fail.
        status = addTile(copy, record.dataSize, kTileFreeData, record.tileRef, nullptr);
        if (dtStatusFailed(status))
        {
            // addTile takes ownership only on success, so after a failure the copy is still ours
            // to free. Tiles added before it stay in the mesh.
            dtFree(copy);
            return status;
        }
        offset += record.dataSize;
    }
    return kDtSuccess;
}

// Everything that can fail comes before the tile enters the hash chain, so a failed call links
// nothing and leaves the data with the caller. After success the block has to stay where it is,
// because the tile's arrays are pointers into it.
dtStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    // The arrays are read in place, as words.
    if (data == nullptr || dataSize < (int)sizeof(dtMeshHeader) || ((uintptr_t)data & 3) != 0)
        return kDtFailure | kDtInvalidParam;
    dtMeshHeader* header = (dtMeshHeader*)data;
    if (header->magic != kDtNavMeshMagic)
        return kDtFailure | kDtWrongMagic;
    if (header->version != kDtNavMeshVersion)
        return kDtFailure | kDtWrongVersion;
    // Has to pass before any count in the header is used: the pointers below are computed from
    // those counts without further tests.
    const dtStatus valid = dtValidateTileData(data, dataSize);
    if (dtStatusFailed(valid))
        return valid;
    // Polygon indices must fit the references' polygon bits.
    if ((int64_t)header->polyCount > ((int64_t)1 << m_polyBits))
        return kDtFailure | kDtInvalidParam;
    if (m_tiles == nullptr)
        return kDtFailure | kDtOutOfMemory;
    // One tile per location and layer; replacing a tile means removing the old one first.
    if (getTileAt(header->x, header->y, header->layer) != nullptr)
        return kDtFailure;
    // A salt of 0 would give polygon 0 of slot 0 the reference 0, which names nothing; the mesh
    // itself never hands out salt 0.
    if (lastRef != 0 && decodePolyIdSalt(lastRef) == 0)
        return kDtFailure | kDtInvalidParam;

    // Taken before the slot, so that running out of memory changes nothing.
    uint32_t* polyLinks = (uint32_t*)dtAlloc(sizeof(uint32_t) * (size_t)dtMax(header->polyCount, 1));
    if (polyLinks == nullptr)
        return kDtFailure | kDtOutOfMemory;

    dtMeshTile* tile = nullptr;
    if (lastRef == 0)
    {
        // Without a reference the head of the free list is taken, and the slot keeps the salt it
        // already has, which removeTile advanced when the slot was last emptied.
        if (m_nextFree != nullptr)
        {
            tile = m_nextFree;
            m_nextFree = tile->next;
            tile->next = nullptr;
        }
    }
    else
    {
        // The tile bits can name more slots than exist, for example 128 with 7 bits when there are
        // 100, so the index is tested before use.
        const int tileIndex = (int)decodePolyIdTile(lastRef);
        if (tileIndex < m_maxTiles)
        {
            dtMeshTile* target = &m_tiles[tileIndex];
            dtMeshTile* previous = nullptr;
            dtMeshTile* candidate = m_nextFree;
            // The list is singly linked, so the slot's predecessor is found by walking from the
            // head. A slot in use is not on the list; the walk then ends at null and the call
            // fails below.
            while (candidate != nullptr && candidate != target)
            {
                previous = candidate;
                candidate = candidate->next;
            }
            if (candidate != nullptr)
            {
                if (previous == nullptr)
                    m_nextFree = candidate->next;
                else
                    previous->next = candidate->next;
                tile = candidate;
                // Taking over the salt makes references to polygons of this tile that were stored
                // earlier valid again.
                tile->salt = decodePolyIdSalt(lastRef);
            }
        }
    }
    if (tile == nullptr)
    {
        dtFree(polyLinks);
        return kDtFailure | kDtOutOfMemory;
    }

    const int h = ComputeTileHash(header->x, header->y, m_tileLutMask);
    // The same field chains free slots and hash buckets; a slot is in one of the two lists at a
    // time, so it must have left the free list before this.
    tile->next = m_posLookup[h];
    m_posLookup[h] = tile;

    // The arrays follow the header without gaps, in the order of the stored format, so these steps
    // must not be reordered. With 10 vertices and 4 polygons, verts start at byte 104, polys at
    // 104 + 120 = 224 and links at 224 + 144 = 368.
    unsigned char* d = data + sizeof(dtMeshHeader);
    tile->verts = (float*)d;
    d += sizeof(float) * 3 * (size_t)header->vertCount;
    tile->polys = (dtPoly*)d;
    d += sizeof(dtPoly) * (size_t)header->polyCount;
    tile->links = (dtLink*)d;
    d += sizeof(dtLink) * (size_t)header->maxLinkCount;
    tile->detailMeshes = (dtPolyDetail*)d;
    d += sizeof(dtPolyDetail) * (size_t)header->detailMeshCount;
    tile->detailVerts = (float*)d;
    d += sizeof(float) * 3 * (size_t)header->detailVertCount;
    tile->detailTris = (uint16_t*)d;
    d += sizeof(uint16_t) * 4 * (size_t)header->detailTriCount;
    // A null tree makes dtVisitTilePolygons fall back to testing the bounds of each polygon's
    // vertices.
    tile->bvTree = header->bvNodeCount != 0 ? (dtBVNode*)d : nullptr;
    d += sizeof(dtBVNode) * (size_t)header->bvNodeCount;
    tile->offMeshCons = (dtOffMeshConnection*)d;

    // All link entries start out free, chained in ascending order; whatever the stored data held
    // in their next fields is overwritten.
    tile->linksFreeList = header->maxLinkCount != 0 ? 0 : kDtNullLink;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = i + 1 < header->maxLinkCount ? (uint32_t)(i + 1) : kDtNullLink;

    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    connectIntLinks(tile);
    connectIntOffMeshLinks(tile);

    // Layers at the same location. Off-mesh connections are not joined across them: a connection
    // ending inside its own tile's bounds is joined by the tile itself.
    dtMeshTile* neighbours[kMaxTilesPerLocation];
    // The new tile is already in the hash chain, so it is among the results and is skipped in the
    // loop.
    int neighbourCount = getTilesAtMutable(header->x, header->y, neighbours, kMaxTilesPerLocation);
    for (int j = 0; j < neighbourCount; ++j)
    {
        if (neighbours[j] == tile)
            continue;
        connectExtLinks(tile, neighbours[j], -1);
        connectExtLinks(neighbours[j], tile, -1);
    }

    for (int i = 0; i < 8; ++i)
    {
        neighbourCount = getNeighbourTilesAtMutable(header->x, header->y, i, neighbours, kMaxTilesPerLocation);
        for (int j = 0; j < neighbourCount; ++j)
        {
            // Each pair is joined both ways, as links lead in one direction only. The neighbour
            // sees this tile from the other side: direction 0 steps to x + 1, and from there this
            // tile lies in direction 4.
            connectExtLinks(tile, neighbours[j], i);
            connectExtLinks(neighbours[j], tile, dtOppositeTile(i));
            connectExtOffMeshLinks(tile, neighbours[j], i);
            connectExtOffMeshLinks(neighbours[j], tile, dtOppositeTile(i));
        }
    }

    if (result != nullptr)
        *result = getTileRef(tile);

    // Hands the array taken at the start over to the slot's record, which frees it when the next
    // tile takes the slot or the mesh is destroyed.
    ResetDynamicLinks((int)(tile - m_tiles), header->polyCount, polyLinks);
    m_tileCount++;
    // Paths through the old polygons and links are out of date.
    AdvanceChangeCounter();
    return kDtSuccess;
}

// Frees the array left by the slot's previous tile. The pools keep their storage and only mark all
// entries free, so a slot that is filled again does not allocate them anew.
void dtNavMesh::ResetDynamicLinks(int tileIndex, int polyCount, uint32_t* polyLinks)
{
    dtTileDynamicLinks& record = m_dynamicLinks[tileIndex];
    dtFree(record.polyLinks);
    record.polyCount = polyCount;
    record.polyLinks = polyLinks;
    for (int i = 0; i < polyCount; ++i)
        record.polyLinks[i] = kDtNullLink;
    record.links.reset();
    record.offMeshLinks.reset();
    record.firstOffMeshLink = kDtNullLink;
}

dtStatus dtNavMesh::removeTile(dtTileRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0)
        return kDtFailure | kDtInvalidParam;
    const uint32_t tileIndex = decodePolyIdTile(ref);
    const uint32_t tileSalt = decodePolyIdSalt(ref);
    if ((int)tileIndex >= m_maxTiles)
        return kDtFailure | kDtInvalidParam;
    dtMeshTile* tile = &m_tiles[tileIndex];
    // Both tests are needed: a free slot has a current salt too, and only its null header shows
    // that no tile is there.
    if (tile->salt != tileSalt || tile->header == nullptr)
        return kDtFailure | kDtInvalidParam;

    // Done while the tile still has its header and salt, so that references into it still resolve.
    ClearDynamicTile((int)tileIndex);

    // The bucket follows from the header's coordinates, so the slot has to leave its chain before
    // the header goes.
    const int h = ComputeTileHash(tile->header->x, tile->header->y, m_tileLutMask);
    dtMeshTile* previous = nullptr;
    for (dtMeshTile* current = m_posLookup[h]; current != nullptr; current = current->next)
    {
        if (current == tile)
        {
            if (previous != nullptr)
                previous->next = current->next;
            else
                m_posLookup[h] = current->next;
            break;
        }
        previous = current;
    }

    dtMeshTile* neighbours[kMaxTilesPerLocation];
    // Only the neighbours' links into this tile need taking out; the tile's own links lie in its
    // data and go with it.
    int neighbourCount = getTilesAtMutable(tile->header->x, tile->header->y, neighbours, kMaxTilesPerLocation);
    for (int j = 0; j < neighbourCount; ++j)
    {
        if (neighbours[j] != tile)
            unconnectExtLinks(neighbours[j], tile);
    }
    for (int i = 0; i < 8; ++i)
    {
        neighbourCount = getNeighbourTilesAtMutable(tile->header->x, tile->header->y, i, neighbours, kMaxTilesPerLocation);
        for (int j = 0; j < neighbourCount; ++j)
            unconnectExtLinks(neighbours[j], tile);
    }

    if ((tile->flags & kTileFreeData) != 0)
    {
        // The header is part of this block, so the tile's coordinates cannot be read from here on.
        dtFree(tile->data);
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        // The block was never the mesh's own, so it goes back to the caller. When data is null,
        // the caller must have kept its own pointer to it.
        if (data != nullptr)
            *data = tile->data;
        if (dataSize != nullptr)
            *dataSize = tile->dataSize;
    }

    // The null header is what marks a slot as empty for the lookups and for NextTileLocation.
    tile->header = nullptr;
    tile->flags = 0;
    tile->linksFreeList = kDtNullLink;
    tile->polys = nullptr;
    tile->verts = nullptr;
    tile->links = nullptr;
    tile->detailMeshes = nullptr;
    tile->detailVerts = nullptr;
    tile->detailTris = nullptr;
    tile->bvTree = nullptr;
    tile->offMeshCons = nullptr;
    tile->data = nullptr;
    tile->dataSize = 0;

    // A new salt makes every reference into the removed tile stale; 0 is never a salt.
    tile->salt = (tile->salt + 1) & ((1u << m_saltBits) - 1);
    // With 10 salt bits, 1023 + 1 is masked to 0 and becomes 1, so a salt comes round again after
    // 1023 removals from the same slot.
    if (tile->salt == 0)
        tile->salt = 1;

    // The slot goes to the head of the list, so it is the next one that addTile takes when no
    // reference is given.
    tile->next = m_nextFree;
    m_nextFree = tile;
    m_tileCount--;
    AdvanceChangeCounter();
    return kDtSuccess;
}

// The record is chosen by its position in the set and goes into the slot of the same number; its
// stored reference is only tested for 0. Set and mesh must therefore agree on this numbering.
dtStatus dtNavMesh::restoreTile(const unsigned char* data, int dataSize, int tileIndex)
{
    dtNavMeshSetHeader header;
    dtStatus status = ReadSetHeader(data, dataSize, header);
    if (dtStatusFailed(status))
        return status;
    // Checked against the set and the mesh separately, since the set passed in may hold more or
    // fewer tiles than the mesh has slots.
    if (tileIndex < 0 || tileIndex >= header.numTiles || tileIndex >= m_maxTiles)
        return kDtFailure;

    dtMeshTile* tile = &m_tiles[tileIndex];
    // An empty slot is fine: the removal fails and the slot stays free.
    removeTile(encodePolyId(tile->salt, (uint32_t)tileIndex, 0), nullptr, nullptr);

    int offset = (int)sizeof(header);
    dtNavMeshSetTileRecord record = {};
    // Records vary in size, so the wanted one is reached by walking from the first. For index 2
    // the data of records 0 and 1 is stepped over, and the offset stops at the data of record 2.
    for (int i = 0; i <= tileIndex; ++i)
    {
        if (!ReadSetRecord(data, dataSize, offset, record))
            return kDtFailure | kDtInvalidParam;
        if (i < tileIndex)
            offset += record.dataSize;
    }
    if (record.tileRef == 0 || record.dataSize == 0)
        return kDtFailure;

    unsigned char* copy = (unsigned char*)dtAlloc((size_t)record.dataSize);
    if (copy == nullptr)
        return kDtFailure | kDtOutOfMemory;
    memcpy(copy, data + offset, (size_t)record.dataSize);
    // The slot is named explicitly: it need not be at the head of the free list.
    status = addTile(copy, record.dataSize, kTileFreeData, encodePolyId(tile->salt, (uint32_t)tileIndex, 0), nullptr);
    if (dtStatusFailed(status))
        dtFree(copy);
    return status;
}

// The grid lies in the x-z plane; height plays no part. Flooring matters below the origin: with
// origin 0 and width 10, x = -0.5 falls in column -1, where truncation would give 0. The tile
// sizes are set by init.
void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    *tx = dtFloorToInt((pos[0] - m_orig[0]) / m_tileWidth);
    *ty = dtFloorToInt((pos[2] - m_orig[2]) / m_tileHeight);
}

const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    if (m_posLookup == nullptr)
        return nullptr;
    for (const dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)]; tile != nullptr; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
    }
    return nullptr;
}

// Collects the layers at one location in chain order, the most recently added first. Tiles beyond
// maxTiles are dropped without notice, so a result equal to maxTiles may be incomplete.
int dtNavMesh::getTilesAtMutable(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    if (m_posLookup == nullptr)
        return 0;
    int n = 0;
    for (dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)]; tile != nullptr && n < maxTiles; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y)
            tiles[n++] = tile;
    }
    return n;
}

int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    // The cast only lets the shared search store its pointers in the caller's array; the tiles
    // themselves are not changed.
    return getTilesAtMutable(x, y, const_cast<dtMeshTile**>(tiles), maxTiles);
}

int dtNavMesh::getNeighbourTilesAtMutable(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    if (side < 0 || side > 7)
        return 0;
    int nx, ny;
    NeighbourLocation(x, y, side, nx, ny);
    return getTilesAtMutable(nx, ny, tiles, maxTiles);
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const
{
    return getNeighbourTilesAtMutable(x, y, side, const_cast<dtMeshTile**>(tiles), maxTiles);
}

// 0 when no tile lies there, because getTileRef maps null to 0.
dtTileRef dtNavMesh::getTileRefAt(int x, int y, int layer) const
{
    return getTileRef(getTileAt(x, y, layer));
}

// Compares only the salt: a reference built from a free slot's current salt yields a tile whose
// header is null, so callers have to test the header before using the tile.
const dtMeshTile* dtNavMesh::getTileByRef(dtTileRef ref) const
{
    if (ref == 0)
        return nullptr;
    const uint32_t tileIndex = decodePolyIdTile(ref);
    if ((int)tileIndex >= m_maxTiles)
        return nullptr;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (tile->salt != decodePolyIdSalt(ref))
        return nullptr;
    return tile;
}

dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    // The slot number is the pointer's distance from the start of the array, so the tile must be
    // one of this mesh's own slots and not a copy.
    return encodePolyId(tile->salt, (uint32_t)(tile - m_tiles), 0);
}

// The polygon bits are 0, so a polygon's reference is this value with its index combined by a
// bitwise or.
dtPolyRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    return getTileRef(tile);
}

// The outputs are written only on success. The index is compared with the tile's own polygon
// count, because the polygon bits can usually name more polygons than the tile has.
dtStatus dtNavMesh::getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (ref == 0)
        return kDtFailure;
    const uint32_t tileIndex = decodePolyIdTile(ref);
    const uint32_t polyIndex = decodePolyIdPoly(ref);
    if ((int)tileIndex >= m_maxTiles)
        return kDtFailure | kDtInvalidParam;
    const dtMeshTile* found = &m_tiles[tileIndex];
    if (found->salt != decodePolyIdSalt(ref) || found->header == nullptr)
        return kDtFailure | kDtInvalidParam;
    if (polyIndex >= (uint32_t)found->header->polyCount)
        return kDtFailure | kDtInvalidParam;
    *tile = found;
    *poly = &found->polys[polyIndex];
    return kDtSuccess;
}

// Checks neither slot, salt nor index, so it is only for references known to be current, such as
// those just taken from a live link or query.
void dtNavMesh::getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    *tile = &m_tiles[decodePolyIdTile(ref)];
    *poly = &(*tile)->polys[decodePolyIdPoly(ref)];
}

bool dtNavMesh::isValidPolyRef(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// Clamping moves a box that lies wholly outside the tile onto its nearest face, so polygons
// touching that face can still overlap it. With a factor of 10, a low offset of 1.5 gives 15 and
// then 14, and a high offset of 2 gives 20 + 1 = 21, already odd.
void dtQuantizeTileBox(const dtMeshTile* tile, const float* qmin, const float* qmax, uint16_t* bmin, uint16_t* bmax)
{
    const float* tbmin = tile->header->bmin;
    const float* tbmax = tile->header->bmax;
    const float qfac = tile->header->bvQuantFactor;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = dtClamp(qmin[axis], tbmin[axis], tbmax[axis]) - tbmin[axis];
        const float high = dtClamp(qmax[axis], tbmin[axis], tbmax[axis]) - tbmin[axis];
        bmin[axis] = (uint16_t)(dtQuantizeToU16(qfac * low) & 0xfffe);
        bmax[axis] = (uint16_t)(dtQuantizeToU16(qfac * high + 1) | 1);
    }
}

// Each call scans all slots for the smallest key above the last one, so no sorted list is kept.
// Layers at one location share a key and are reported once. Afterwards the key is that location's,
// or INT64_MAX when nothing was left; x and y are then unchanged.
bool dtNavMesh::NextTileLocation(int minX, int minY, int maxX, int maxY, int64_t& key, int& x, int& y) const
{
    // Row-major order: y, then x shifted to be non-negative.
    const auto locationKey = [](int tileX, int tileY) { return (int64_t)tileY * ((int64_t)1 << 32) + ((int64_t)tileX - INT_MIN); };
    bool found = false;
    int64_t next = INT64_MAX;
    for (int i = 0; i < m_maxTiles; ++i)
    {
        const dtMeshHeader* header = m_tiles[i].header;
        if (header == nullptr || header->x < minX || header->x > maxX || header->y < minY || header->y > maxY)
            continue;
        // For x = -1 and y = 2 the key is 2 * 4294967296 + 2147483647 = 10737418239. The x part
        // stays below 2^32, so it never carries into the next row.
        const int64_t candidate = locationKey(header->x, header->y);
        if (candidate > key && candidate < next)
        {
            next = candidate;
            x = header->x;
            y = header->y;
            found = true;
        }
    }
    key = next;
    return found;
}

// The tile must be present, as its header is read. Matches beyond maxPolys are dropped while the
// visit runs on, so the result never exceeds maxPolys.
int dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax, dtPolyRef* polys, int maxPolys) const
{
    const dtPolyRef base = getPolyRefBase(tile);
    int n = 0;
    dtVisitTilePolygons(tile, qmin, qmax, [&](int polyIndex) {
        if (n < maxPolys)
            polys[n++] = base | (dtPolyRef)polyIndex;
    });
    return n;
}

// Extents are half sizes around the centre. Candidates are found by their bounds, so the nearest
// point itself may lie outside the box. Returns 0 and leaves nearestPt untouched when nothing is
// found; nearestPt may be null.
dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const
{
    float bmin[3], bmax[3];
    dtSub3(bmin, center, extents);
    dtAdd3(bmax, center, extents);
    dtPolyRef polys[kMaxNearestCandidates];
    const int polyCount = queryPolygonsInTile(tile, bmin, bmax, polys, kMaxNearestCandidates);

    dtPolyRef nearest = 0;
    float nearestDistanceSqr = FLT_MAX;
    for (int i = 0; i < polyCount; ++i)
    {
        float closest[3];
        closestPointOnPolyInTile(tile, decodePolyIdPoly(polys[i]), center, closest);
        const float d = dtDistSqr3(center, closest);
        // The strict comparison keeps the first of equally near polygons. It also passes over a
        // polygon without triangles: its point stays at FLT_MAX, and the squared distance to that
        // overflows to infinity.
        if (d < nearestDistanceSqr)
        {
            if (nearestPt != nullptr)
                dtCopy3(nearestPt, closest);
            nearestDistanceSqr = d;
            nearest = polys[i];
        }
    }
    return nearest;
}

// Tests every triangle of the polygon's surface and keeps the nearest point. When there is no
// triangle to test, closest stays at FLT_MAX in all three coordinates.
void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, unsigned int ip, const float* pos, float* closest) const
{
    const dtPoly& poly = tile->polys[ip];
    closest[0] = closest[1] = closest[2] = FLT_MAX;
    float closestDistanceSqr = FLT_MAX;
    const auto testTriangle = [&](const float* a, const float* b, const float* c) {
        float point[3];
        dtClosestPtPointTriangle(point, pos, a, b, c);
        const float d = dtDistSqr3(pos, point);
        if (d < closestDistanceSqr)
        {
            dtCopy3(closest, point);
            closestDistanceSqr = d;
        }
    };

    // A height mesh's triangles are not this polygon's surface: use the polygon's own fan.
    if ((tile->header->flags & kDtTileHasHeightMesh) != 0)
    {
        // The fan shares vertex 0: four vertices give the triangles (0, 1, 2) and (0, 2, 3). A
        // polygon of two vertices gives none.
        for (int k = 2; k < poly.vertCount; ++k)
            testTriangle(&tile->verts[poly.verts[0] * 3], &tile->verts[poly.verts[k - 1] * 3], &tile->verts[poly.verts[k] * 3]);
        return;
    }
    // Polygons past the last detail record have no detail surface to test.
    if ((int)ip >= tile->header->detailMeshCount)
        return;
    const dtPolyDetail& detail = tile->detailMeshes[ip];
    for (int j = 0; j < detail.triCount; ++j)
    {
        // Each triangle takes four values, of which the first three are vertex indices: with
        // triBase 10, triangle 2 starts at entry 48.
        const uint16_t* triangle = &tile->detailTris[(detail.triBase + (uint32_t)j) * 4];
        testTriangle(dtDetailTriangleVertex(tile, poly, detail, triangle[0]), dtDetailTriangleVertex(tile, poly, detail, triangle[1]),
            dtDetailTriangleVertex(tile, poly, detail, triangle[2]));
    }
}

void dtNavMesh::AdvanceChangeCounter()
{
    // After 0xffffffff comes 1, so the counter never takes the value 0.
    m_changeCounter = dtNextChangeCounter(m_changeCounter);
}
