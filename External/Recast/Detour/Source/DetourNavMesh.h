// The tiled navigation mesh: the stored tile data format (a header and fixed arrays in one
// block), the set blob a level stores its tiles in, and dtNavMesh, the grid of tile slots that
// holds the tiles, names their polygons by salted references and links them to each other.
// Links between polygons, off-mesh connections and the dynamic off-mesh links that components
// add at run time are DetourNavMeshLinks.cpp and DetourDynamicOffMeshLinks.cpp.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourFreeList.h"
#include "External/Recast/Detour/Source/DetourStatus.h"

// Salt, tile slot and polygon index of one polygon; 0 names nothing.
typedef uint32_t dtPolyRef;
// The same word with polygon index 0.
typedef uint32_t dtTileRef;

const int kDtVertsPerPolygon = 6;
// "DNAV" and "MSET", the first character in the most significant byte.
const uint32_t kDtNavMeshMagic = 0x444e4156u;
const int32_t kDtNavMeshVersion = 13;
const uint32_t kDtNavMeshSetMagic = 0x4d534554u;
const int32_t kDtNavMeshSetVersion = 1;

// A neighbour code with this bit is an edge on the tile border; its low byte the direction.
const uint16_t kDtExternalLink = 0x8000;
// Ends every link list.
const uint32_t kDtNullLink = kDtNullIndex;
// Off-mesh connection flags: traversable both ways.
const uint8_t kDtOffMeshConnectionBidirectional = 1;
// Tile option bits: the detail triangles form a height mesh, not the polygons' own detail.
const int32_t kDtTileHasHeightMesh = 1;
// Navigation layers are 0 to 31; the polygon flags of a layer are 1 << layer.
const int kDtMaxAreas = 32;

enum dtPolyTypes
{
    kPolyTypeGround = 0,
    kPolyTypeOffMeshConnection = 1
};

enum dtTileFlags
{
    // The mesh owns the tile data and frees it with the tile.
    kTileFreeData = 1
};

struct dtPoly
{
    // Index of the first link (filled at run time; kDtNullLink for none).
    uint32_t firstLink;
    uint16_t verts[kDtVertsPerPolygon];
    // Per edge: 0 border, index + 1 of the neighbour in the tile, or kDtExternalLink | direction.
    uint16_t neis[kDtVertsPerPolygon];
    // 1 << area; 0 for a deactivated off-mesh connection.
    uint32_t flags;
    uint8_t vertCount;
    // Area in bits 0 to 5, polygon type in bits 6 and 7.
    uint8_t areaAndtype;

    void setArea(uint8_t area) { areaAndtype = (uint8_t)((areaAndtype & 0xc0) | (area & 0x3f)); }
    void setType(uint8_t type) { areaAndtype = (uint8_t)((areaAndtype & 0x3f) | (type << 6)); }
    uint8_t getArea() const { return areaAndtype & 0x3f; }
    uint8_t getType() const { return areaAndtype >> 6; }
};

struct dtPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

struct dtLink
{
    dtPolyRef ref;
    uint32_t next;
    // Edge of the owning polygon (0 start, 1 end on a connection; 0xFF into a connection).
    uint8_t edge;
    // Direction of the tile the link leads into, 0xFF inside the tile.
    uint8_t side;
    // The portal as fractions of the edge, 0 to 255.
    uint8_t bmin;
    uint8_t bmax;
};

struct dtBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    // A leaf's polygon, or minus the node count of an inner node's subtree.
    int32_t i;
};

struct dtOffMeshConnection
{
    float pos[6];
    float rad;
    // Below 0: none.
    float costOverride;
    uint16_t poly;
    uint8_t flags;
    // Direction of the tile the end lies in, 0xFF for this tile.
    uint8_t side;
    // Instance ID of the object that defines the connection.
    int32_t userId;
};

struct dtMeshHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t layer;
    uint32_t userId;
    int32_t polyCount;
    int32_t vertCount;
    int32_t maxLinkCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    int32_t offMeshConCount;
    int32_t offMeshBase;
    int32_t flags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

static_assert(sizeof(dtPoly) == 36 && sizeof(dtLink) == 12 && sizeof(dtPolyDetail) == 12 && sizeof(dtBVNode) == 16
    && sizeof(dtOffMeshConnection) == 40 && sizeof(dtMeshHeader) == 104, "the stored tile layout");

struct dtMeshTile
{
    uint32_t salt;
    uint32_t linksFreeList;
    dtMeshHeader* header;
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtPolyDetail* detailMeshes;
    float* detailVerts;
    uint16_t* detailTris;
    dtBVNode* bvTree;
    dtOffMeshConnection* offMeshCons;
    unsigned char* data;
    int dataSize;
    int flags;
    dtMeshTile* next;
};

struct dtNavMeshParams
{
    float orig[3];
    float tileWidth;
    float tileHeight;
    int32_t maxTiles;
    int32_t maxPolys;
};

// The set blob: this header, then per tile a record header and the record's tile data.
struct dtNavMeshSetHeader
{
    uint32_t magic;
    int32_t version;
    int32_t numTiles;
    dtNavMeshParams params;
};

struct dtNavMeshSetTileRecord
{
    // The slot and salt the tile takes again; 0 (or a data size of 0) for no tile.
    dtTileRef tileRef;
    int32_t dataSize;
};

static_assert(sizeof(dtNavMeshParams) == 28 && sizeof(dtNavMeshSetHeader) == 40 && sizeof(dtNavMeshSetTileRecord) == 8, "the stored set layout");

// A dynamic off-mesh link: two points of the mesh joined at run time by a component.
struct dtDynamicOffMeshLinkData
{
    float startPos[3];
    float endPos[3];
    float rad;
    float costOverride;
    uint16_t poly;
    uint8_t flags;
    uint8_t side;
    int32_t instanceID;
    uint32_t firstLink;
    float snappedStart[3];
    float snappedEnd[3];
    uint16_t linkType;
    uint32_t polyFlags;
    uint8_t area;
    uint32_t next;
};

// The dynamic links of one tile slot: per-polygon lists of the links into dynamic off-mesh links,
// and the pools of those links and of the off-mesh links starting in the tile.
struct dtTileDynamicLinks
{
    int polyCount;
    uint32_t* polyLinks;
    dtFreeList<dtLink> links;
    dtFreeList<dtDynamicOffMeshLinkData> offMeshLinks;
    uint32_t firstOffMeshLink;
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    dtStatus init(const dtNavMeshParams* params, int maxTiles);
    // Loads a set blob: checks its header, then adds every stored tile under its stored reference.
    dtStatus initTiles(const unsigned char* data, int dataSize);
    const dtNavMeshParams* getParams() const { return &m_params; }

    // Validates the tile data and links it in; with lastRef the tile takes that slot and salt.
    dtStatus addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);
    // Hands back data the mesh does not own through data and dataSize (both may be null).
    dtStatus removeTile(dtTileRef ref, unsigned char** data, int* dataSize);
    // Puts the tile the set stores for the slot back in place of the slot's current tile.
    dtStatus restoreTile(const unsigned char* data, int dataSize, int tileIndex);

    void calcTileLoc(const float* pos, int* tx, int* ty) const;
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const;
    dtTileRef getTileRefAt(int x, int y, int layer) const;
    const dtMeshTile* getTileByRef(dtTileRef ref) const;
    int getMaxTiles() const { return m_maxTiles; }
    const dtMeshTile* getTile(int i) const { return &m_tiles[i]; }
    // Tiles present.
    int getTileCount() const { return m_tileCount; }
    dtTileRef getTileRef(const dtMeshTile* tile) const;
    dtPolyRef getPolyRefBase(const dtMeshTile* tile) const;
    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    bool isValidPolyRef(dtPolyRef ref) const;

    // Calls visit(x, y) for the grid locations of the range in rows (y outer, x inner): every
    // location of a range no larger than the slot count, else, in the same order, only those
    // that hold a tile, so that a range far larger than the mesh costs no more than its tiles.
    template<typename Visit>
    void VisitTileLocations(int minX, int minY, int maxX, int maxY, Visit visit) const
    {
        if (minX > maxX || minY > maxY)
            return;
        const int64_t width = (int64_t)maxX - minX + 1;
        const int64_t depth = (int64_t)maxY - minY + 1;
        if (width <= m_maxTiles && depth <= m_maxTiles && width * depth <= m_maxTiles)
        {
            for (int y = minY;; ++y)
            {
                for (int x = minX;; ++x)
                {
                    visit(x, y);
                    if (x == maxX)
                        break;
                }
                if (y == maxY)
                    break;
            }
            return;
        }
        int x, y;
        int64_t key = INT64_MIN;
        while (NextTileLocation(minX, minY, maxX, maxY, key, x, y))
            visit(x, y);
    }

    // References of the tile's ground polygons whose bounds overlap the box.
    int queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax, dtPolyRef* polys, int maxPolys) const;
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, unsigned int ip, const float* pos, float* closest) const;

    dtPolyRef encodePolyId(uint32_t salt, uint32_t it, uint32_t ip) const
    {
        return (salt << (m_polyBits + m_tileBits)) | (it << m_polyBits) | ip;
    }
    uint32_t decodePolyIdSalt(dtPolyRef ref) const { return (ref >> (m_polyBits + m_tileBits)) & ((1u << m_saltBits) - 1); }
    uint32_t decodePolyIdTile(dtPolyRef ref) const { return (ref >> m_polyBits) & ((1u << m_tileBits) - 1); }
    uint32_t decodePolyIdPoly(dtPolyRef ref) const { return ref & ((1u << m_polyBits) - 1); }
    uint32_t getSaltBits() const { return m_saltBits; }
    uint32_t getTileBits() const { return m_tileBits; }
    uint32_t getPolyBits() const { return m_polyBits; }

    // Advanced on every added or removed tile, change of an off-mesh connection's activation or cost and of the dynamic
    // links; never 0, so a path that recorded 0 is always out of date.
    uint32_t GetChangeCounter() const { return m_changeCounter; }

    // Links (DetourNavMeshLinks.cpp).
    void connectIntLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con, float* conarea, int maxcon) const;
    void unconnectExtLinks(dtMeshTile* tile, dtMeshTile* target);
    void connectIntOffMeshLinks(dtMeshTile* tile);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);

    // Static off-mesh connections, and dynamic ones where noted.
    dtStatus setOffMeshPolyAccess(dtPolyRef ref, bool active);
    // Static or dynamic; a cost below 0 is stored as -1 (none).
    dtStatus setOffMeshPolyCostOverride(dtPolyRef ref, float cost);
    dtStatus setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID);
    // Static or dynamic.
    dtStatus getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const;
    // Static or dynamic.
    bool GetOffMeshLinkData(dtPolyRef ref, int* instanceID, uint16_t* linkType, bool* activated) const;
    // The end points in the order of travel from prevRef; static or dynamic.
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos, float* endPos) const;
    bool getOffMeshConnectionAndPoly(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const;

    // Dynamic off-mesh links (DetourDynamicOffMeshLinks.cpp).
    dtPolyRef AddDynamicOffMeshLink(const float* startPos, const float* endPos, int instanceID, bool bidirectional, uint8_t area);
    void RemoveDynamicOffMeshLink(dtPolyRef ref);
    void ClearDynamicOffMeshLinks();
    // False only when no dynamic off-mesh link is live, so that no polygon has a dynamic link:
    // a search then need not look for them. Links that go with their tile still count.
    bool MayHaveDynamicOffMeshLinks() const { return m_dynamicOffMeshLinkCount != 0; }
    void ClearDynamicTile(int tileIndex);
    void RemoveExtDynamicLinks(int tileIndex, int side);
    void RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef targetRef);
    const dtLink* GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const;
    const dtLink* GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const;
    // The pool record a dynamic reference names (free or live), or null.
    const dtDynamicOffMeshLinkData* GetDynamicOffMeshLinkData(dtPolyRef ref) const;
    // The record only while the link is live (added and not removed or cleared since); queries
    // may be handed stale references, whose pool entries can hold anything.
    const dtDynamicOffMeshLinkData* GetLiveDynamicOffMeshLink(dtPolyRef ref) const;
    dtDynamicOffMeshLinkData* GetDynamicOffMeshLink(dtPolyRef ref);
    bool GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* tileIndex, uint32_t* poolIndex) const;
    bool IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const;
    dtStatus GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, const dtDynamicOffMeshLinkData* link, int tileIndex, float* startPos, float* endPos) const;

private:
    int getTilesAtMutable(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAtMutable(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    // The first location of the range after the one whose row-major key is given that holds a
    // tile; false when none is left.
    bool NextTileLocation(int minX, int minY, int maxX, int maxY, int64_t& key, int& x, int& y) const;
    void AdvanceChangeCounter();
    // The static off-mesh connection a reference names, and its polygon; null when it names none.
    dtOffMeshConnection* FindOffMeshConnection(dtPolyRef ref, dtPoly** poly) const;
    // Pushes a link from the tile's free links at the head of the polygon's list; false when the
    // tile has no free link left.
    bool LinkIntoPolygon(dtMeshTile* tile, dtPoly* poly, dtPolyRef target, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax);
    // The slot's dynamic-link record for a newly added tile of polyCount polygons.
    void ResetDynamicLinks(int tileIndex, int polyCount, uint32_t* polyLinks);
    // The slot record of the tile a polygon reference names, with the polygon index; null when
    // the reference does not resolve to a polygon of a present tile.
    dtTileDynamicLinks* FindPolygonDynamicLinks(dtPolyRef ref, uint32_t* polyIndex) const;
    bool IsLiveDynamicOffMeshLink(const dtTileDynamicLinks& record, uint32_t poolIndex) const;

    dtNavMeshParams m_params;
    dtTileDynamicLinks* m_dynamicLinks;
    // Dynamic off-mesh links added and not removed since the last clear of them all.
    uint32_t m_dynamicOffMeshLinkCount;
    float m_orig[3];
    float m_tileWidth;
    float m_tileHeight;
    int m_maxTiles;
    int m_tileLutSize;
    int m_tileLutMask;
    int m_tileCount;
    dtMeshTile** m_posLookup;
    dtMeshTile* m_nextFree;
    dtMeshTile* m_tiles;
    uint32_t m_saltBits;
    uint32_t m_tileBits;
    uint32_t m_polyBits;
    uint32_t m_changeCounter;
};

// The vertex a detail triangle's index names: below the polygon's vertex count one of the
// polygon's vertices, above it one of the detail record's own vertices.
inline const float* dtDetailTriangleVertex(const dtMeshTile* tile, const dtPoly& poly, const dtPolyDetail& detail, uint16_t index)
{
    if (index < poly.vertCount)
        return &tile->verts[poly.verts[index] * 3];
    return &tile->detailVerts[(detail.vertBase + (uint32_t)(index - poly.vertCount)) * 3];
}

// The change counter after one more change: it skips 0.
inline uint32_t dtNextChangeCounter(uint32_t counter)
{
    return counter + 1 != 0 ? counter + 1 : 1;
}

dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* navmesh);

// The structural check every tile passes before it is added: the size is exactly what the
// header's counts give and every vertex, neighbour, detail, tree and off-mesh index is in range.
// kDtSuccess, kDtInvalidParam for a malformed tile, or the magic or version failure.
dtStatus dtValidateTileData(const unsigned char* data, int dataSize);
// The size in bytes of tile data with the header's counts; -1 for a negative count.
int64_t dtTileDataSize(const dtMeshHeader& header);

// The box in the tile's bounding-volume units: clamped to the tile bounds, the minimum rounded
// down to an even and the maximum up to an odd unit.
void dtQuantizeTileBox(const dtMeshTile* tile, const float* qmin, const float* qmax, uint16_t* bmin, uint16_t* bmax);

// Calls visit(polygon index) for every leaf of the tile's tree whose bounds overlap the box, in
// the tree's stored order. The walk ends with the root's subtree: the builder declares one node
// more than the tree has, an all-zero leaf naming polygon 0 that any box reaching the tile's
// lowest corner would overlap. The skip counts are validated when the tile is added.
template<typename Visit>
void dtVisitTileTree(const dtMeshTile* tile, const float* qmin, const float* qmax, Visit visit)
{
    uint16_t bmin[3], bmax[3];
    dtQuantizeTileBox(tile, qmin, qmax, bmin, bmax);
    int nodeIndex = 0;
    const int rootIndex = tile->header->bvNodeCount > 0 ? tile->bvTree[0].i : 0;
    const int end = dtMin(tile->header->bvNodeCount, rootIndex < 0 ? -rootIndex : 1);
    while (nodeIndex < end)
    {
        const dtBVNode& node = tile->bvTree[nodeIndex];
        const bool overlap = dtOverlapQuantBounds(bmin, bmax, node.bmin, node.bmax);
        const bool isLeaf = node.i >= 0;
        if (isLeaf && overlap)
            visit(node.i);
        if (overlap || isLeaf)
            nodeIndex++;
        else
            nodeIndex += -node.i;
    }
}

// Calls visit(polygon index) for every ground polygon of the tile whose bounds overlap the box:
// through the tree when the tile has one, else by the bounds of each polygon's vertices.
template<typename Visit>
void dtVisitTilePolygons(const dtMeshTile* tile, const float* qmin, const float* qmax, Visit visit)
{
    if (tile->bvTree != nullptr)
    {
        dtVisitTileTree(tile, qmin, qmax, visit);
        return;
    }
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        if (poly.getType() == kPolyTypeOffMeshConnection)
            continue;
        float bmin[3], bmax[3];
        dtCopy3(bmin, &tile->verts[poly.verts[0] * 3]);
        dtCopy3(bmax, bmin);
        for (int j = 1; j < poly.vertCount; ++j)
        {
            dtMin3(bmin, &tile->verts[poly.verts[j] * 3]);
            dtMax3(bmax, &tile->verts[poly.verts[j] * 3]);
        }
        if (dtOverlapBounds(qmin, qmax, bmin, bmax))
            visit(i);
    }
}
