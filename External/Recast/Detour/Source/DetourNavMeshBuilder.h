// The tile data builder: turns one tile's polygon mesh on the cell grid (polygons of up to six
// vertices with neighbour codes, optional detail meshes, off-mesh connections) into one block of
// tile data in the stored format, ready for dtNavMesh::addTile. The writer of every navigation
// fixture; the engine's own update rebuilds carved tiles through their own conversion instead.
#pragma once

#include <cstdint>

// One off-mesh connection of the builder's input.
struct dtOffMeshConnectionCreateParams
{
    float startPos[3];
    float endPos[3];
    float radius;
    uint32_t userId;
    uint16_t linkType;
    uint8_t area;
    // Bit 0: bidirectional.
    uint8_t flags;
};

struct dtNavMeshCreateParams
{
    // Vertex positions on the cell grid, x, y, z per vertex; 1 to 0xFFFE of them.
    const uint16_t* verts;
    int vertCount;
    // Per polygon 2 x nvp entries: the vertex indices (0xFFFF ends the list), then one neighbour
    // code per slot: a polygon index, or bit 15 with a border kind in the low 4 bits (0 towards
    // -x, 1 towards +z, 2 towards +x, 3 towards -z, 0xF a plain border).
    const uint16_t* polys;
    const uint32_t* polyFlags;
    const uint8_t* polyAreas;
    int polyCount;
    int nvp;
    // Optional: per polygon the first detail vertex, its detail vertex count (the polygon's own
    // vertices first), the first detail triangle and the detail triangle count.
    const uint32_t* detailMeshes;
    const float* detailVerts;
    int detailVertsCount;
    // Three vertex indices and an edge-flag word per triangle.
    const uint16_t* detailTris;
    int detailTriCount;
    const dtOffMeshConnectionCreateParams* offMeshCons;
    int offMeshConCount;
    uint32_t userId;
    int tileX;
    int tileY;
    int tileLayer;
    float bmin[3];
    float bmax[3];
    // Truncated toward zero into the tile option bits (bit 0: the detail is a height mesh).
    float tileOptions;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float cs;
    float ch;
    bool buildBvTree;
};

// On success the data is allocated with dtAlloc and belongs to the caller (usually handed to
// dtNavMesh::addTile with kTileFreeData).
bool dtCreateNavMeshTileData(const dtNavMeshCreateParams* params, unsigned char** outData, int* outDataSize);

void dtDetailMeshesInfo(const dtNavMeshCreateParams* params, int* detailVertCount, int* detailTriCount);

// The indices of the connections whose start lies in the tile (allocated with dtAllocTemp and
// freed by the caller with dtFreeTemp), and the links the tile needs for connection ends inside
// it; null with both counts 0 when there are no connections.
uint16_t* dtOffMeshLinkInfo(const dtNavMeshCreateParams* params, int* storedCount, int* linkCount);

// One polygon's quantised bounds in the bounding-volume tree construction.
struct BVItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int i;
};

struct dtBVNode;

// Builds the subtree over items[imin, imax) depth first from node number curNode on.
void subdivide(BVItem* items, int imin, int imax, int& curNode, dtBVNode* nodes);
int compareItemX(const void* a, const void* b);
int compareItemY(const void* a, const void* b);
int compareItemZ(const void* a, const void* b);
