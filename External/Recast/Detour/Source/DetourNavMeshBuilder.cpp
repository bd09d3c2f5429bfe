// The tile data builder: counts, lays out and fills one tile's data block from a polygon mesh
// on the cell grid, with its detail triangles, bounding-volume tree and off-mesh connections.
#include "External/Recast/Detour/Source/DetourNavMeshBuilder.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"

namespace
{
// Ends the corner list of a polygon with fewer than nvp corners. ValidCreateParams caps vertCount
// at 0xfffe, so the highest real vertex index is 0xfffd and can't be mistaken for it.
const uint16_t kMeshNullIndex = 0xffff;

// Scans just the first nvp entries, because a polygon record holds nvp corner indices followed by
// nvp neighbour codes. With nvp 6, a record starting 4, 9, 2, 0xffff has 3 corners; one with no
// null index has all nvp.
int PolygonVertexCount(const uint16_t* poly, int nvp)
{
    for (int i = 0; i < nvp; ++i)
    {
        if (poly[i] == kMeshNullIndex)
            return i;
    }
    return nvp;
}

// Truncation toward zero that keeps NaN and out-of-range options defined.
int32_t TruncateToInt(float value)
{
    // NaN is the one value that differs from itself, and it would pass both range tests below and
    // reach the cast.
    if (!(value == value))
        return 0;
    // INT_MAX rounds up to 2147483648 as a float, so the test must be >=. The next float below it,
    // 2147483520, still fits an int.
    if (value >= (float)INT_MAX)
        return INT_MAX;
    if (value <= (float)INT_MIN)
        return INT_MIN;
    return (int32_t)value;
}

// The stored neighbour code of an input code.
uint16_t TileNeighbourCode(uint16_t code)
{
    // A code with the top bit clear is a polygon index within the tile. It is stored plus one,
    // which leaves 0 to mean an edge without a neighbour: polygon 0 becomes 1, polygon 7 becomes
    // 8.
    if ((code & 0x8000) == 0)
        return (uint16_t)(code + 1);
    // The input numbers the four sides 0 to 3, while the stored code counts eight directions, so
    // the sides land on the even ones. A border edge that is no portal (low bits 0xf) falls to the
    // default and gets 0.
    switch (code & 0xf)
    {
        case 0: return 0x8004; // towards -x
        case 1: return 0x8002; // towards +z
        case 2: return 0x8000; // towards +x
        case 3: return 0x8006; // towards -z
        default: return 0;
    }
}

// The builder reads every input it is given through these checks first.
bool ValidCreateParams(const dtNavMeshCreateParams& params)
{
    // The corners are later copied into the fixed-size arrays of dtPoly, so a larger nvp would
    // write past them.
    if (params.nvp > kDtVertsPerPolygon || params.nvp < 1)
        return false;
    if (params.vertCount <= 0 || params.vertCount > 0xfffe || params.verts == nullptr)
        return false;
    if (params.polyCount <= 0 || params.polys == nullptr || params.polyFlags == nullptr || params.polyAreas == nullptr)
        return false;
    // Off-mesh polygons and their end points take 16-bit indices after the ground ones.
    if (params.offMeshConCount < 0 || params.offMeshConCount > 0xffff || (params.offMeshConCount > 0 && params.offMeshCons == nullptr))
        return false;
    // Summed in 64 bits because polyCount alone may be near INT_MAX. At most 0x10000 entries keeps
    // the last index at 0xffff: 65000 polygons with 536 connections pass, with 537 they don't. All
    // connections count here, even those this tile will not store.
    if ((int64_t)params.polyCount + params.offMeshConCount > 0x10000 || (int64_t)params.vertCount + 2 * (int64_t)params.offMeshConCount > 0x10000)
        return false;
    for (int i = 0; i < params.polyCount; ++i)
    {
        const uint16_t* poly = &params.polys[i * 2 * params.nvp];
        const int n = PolygonVertexCount(poly, params.nvp);
        // Bounds and the detail fan start from a polygon's first vertices.
        if (n < 3)
            return false;
        for (int j = 0; j < n; ++j)
        {
            // The builder later uses these indices to address the vertices with no further test.
            if (poly[j] >= params.vertCount)
                return false;
        }
        if (params.detailMeshes != nullptr)
        {
            // Four values per polygon: first vertex, vertex count, first triangle, triangle count.
            // The subtraction below is unsigned and is meaningful only because the first
            // comparison has already ruled out a count under n. The two limits of 0xffff match the
            // 16-bit counts in dtPolyDetail.
            const uint32_t* detail = &params.detailMeshes[i * 4];
            // A detail mesh lists the polygon's own vertices first.
            if (detail[1] < (uint32_t)n || detail[1] - (uint32_t)n > 0xffff || detail[3] > 0xffff)
                return false;
        }
    }
    if (params.detailMeshes != nullptr && (params.detailVerts == nullptr || params.detailTriCount < 0 || (params.detailTriCount > 0 && params.detailTris == nullptr)))
        return false;
    return true;
}

// BuildTree gives each item its own polygon index, so two different items never compare equal
// here. That makes the order total, and the tree the same for the same input.
int CompareItemIndex(const BVItem& a, const BVItem& b)
{
    return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
}

// Equal keys keep one order on every machine, whatever the C library's sort does with them.
int CompareItemsOnX(const void* a, const void* b)
{
    const int c = compareItemX(a, b);
    return c != 0 ? c : CompareItemIndex(*(const BVItem*)a, *(const BVItem*)b);
}

int CompareItemsOnY(const void* a, const void* b)
{
    const int c = compareItemY(a, b);
    return c != 0 ? c : CompareItemIndex(*(const BVItem*)a, *(const BVItem*)b);
}

int CompareItemsOnZ(const void* a, const void* b)
{
    const int c = compareItemZ(a, b);
    return c != 0 ? c : CompareItemIndex(*(const BVItem*)a, *(const BVItem*)b);
}

// Orders by the lower bound alone. Items that start at the same cell compare equal even if their
// upper bounds differ, and the CompareItemsOn functions settle those ties by index.
int CompareItemAxis(const void* a, const void* b, int axis)
{
    const BVItem* ia = (const BVItem*)a;
    const BVItem* ib = (const BVItem*)b;
    if (ia->bmin[axis] < ib->bmin[axis])
        return -1;
    if (ia->bmin[axis] > ib->bmin[axis])
        return 1;
    return 0;
}

// The union of the bounds over the half-open range from imin to imax. The range must hold at least
// one item, since the first one seeds the result.
void ItemBounds(const BVItem* items, int imin, int imax, uint16_t* bmin, uint16_t* bmax)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        bmin[axis] = items[imin].bmin[axis];
        bmax[axis] = items[imin].bmax[axis];
    }
    for (int i = imin + 1; i < imax; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            bmin[axis] = dtMin(bmin[axis], items[i].bmin[axis]);
            bmax[axis] = dtMax(bmax[axis], items[i].bmax[axis]);
        }
    }
}

// Ties go to the earlier axis: extents 5, 5, 3 give x, and 2, 5, 5 give y.
int LongestAxis(uint16_t x, uint16_t y, uint16_t z)
{
    if (x >= y && x >= z)
        return 0;
    return y >= z ? 1 : 2;
}

// The tree over the ground polygons; false when its items cannot be allocated.
bool BuildTree(const dtNavMeshCreateParams& params, const float* navVerts, const dtPolyDetail* navDetail, const float* navDetailVerts, dtBVNode* nodes)
{
    const int nvp = params.nvp;
    // One item per ground polygon; off-mesh connections do not enter the tree.
    BVItem* items = (BVItem*)dtAllocTemp(sizeof(BVItem) * (size_t)params.polyCount);
    if (items == nullptr)
        return false;
    // The lowest and highest world y of each polygon and its detail; without room for them the
    // grid heights stand in.
    float* heights = (float*)dtAllocTemp(sizeof(float) * 2 * (size_t)params.polyCount);
    for (int i = 0; i < params.polyCount; ++i)
    {
        const uint16_t* poly = &params.polys[i * nvp * 2];
        const int n = PolygonVertexCount(poly, nvp);
        BVItem& item = items[i];
        item.i = i;
        // The x and z grid coordinates are already in cells of size cs from the tile's minimum, so
        // they serve as bounds unchanged. The y values count steps of ch and are replaced below by
        // values in cs units.
        item.bmin[0] = item.bmax[0] = params.verts[poly[0] * 3 + 0];
        item.bmin[1] = item.bmax[1] = params.verts[poly[0] * 3 + 1];
        item.bmin[2] = item.bmax[2] = params.verts[poly[0] * 3 + 2];
        for (int j = 1; j < n; ++j)
        {
            const uint16_t* v = &params.verts[poly[j] * 3];
            for (int axis = 0; axis < 3; ++axis)
            {
                item.bmin[axis] = dtMin(item.bmin[axis], v[axis]);
                item.bmax[axis] = dtMax(item.bmax[axis], v[axis]);
            }
        }
        if (heights != nullptr)
        {
            // Reads world heights, so the tile's vertices and detail vertices must be filled in
            // before this call. The detail vertices exclude the polygon's own corners, which is
            // why both are taken in.
            float low = navVerts[poly[0] * 3 + 1];
            float high = low;
            for (int j = 1; j < n; ++j)
            {
                low = dtMin(low, navVerts[poly[j] * 3 + 1]);
                high = dtMax(high, navVerts[poly[j] * 3 + 1]);
            }
            for (uint32_t k = 0; k < navDetail[i].vertCount; ++k)
            {
                const float y = navDetailVerts[(navDetail[i].vertBase + k) * 3 + 1];
                low = dtMin(low, y);
                high = dtMax(high, y);
            }
            heights[i * 2 + 0] = low;
            heights[i * 2 + 1] = high;
            // Whole world units below and above, then cells.
            item.bmin[1] = dtQuantizeToU16(floorf(low - params.bmin[1]) / params.cs);
            // With cs 0.5 and heights from 1.3 to 2.2 above the tile's minimum, the bounds round
            // out to 1 and 3, then divide to 2 and 6 cells.
            item.bmax[1] = dtQuantizeToU16(ceilf(high - params.bmin[1]) / params.cs);
        }
        else
        {
            // Here the rounding comes after the change of unit. With ch 0.2 and cs 0.5, grid
            // heights 4 to 7 become 1.6 to 2.8, and so 1 to 3.
            item.bmin[1] = dtQuantizeToU16(floorf((float)item.bmin[1] * params.ch / params.cs));
            item.bmax[1] = dtQuantizeToU16(ceilf((float)item.bmax[1] * params.ch / params.cs));
        }
    }
    int nodeCount = 0;
    // A tree over n polygons takes 2n - 1 nodes, while the block reserves 2n; the last node stays
    // zeroed.
    subdivide(items, 0, params.polyCount, nodeCount, nodes);
    dtFreeTemp(heights);
    dtFreeTemp(items);
    return true;
}
}

int compareItemX(const void* a, const void* b)
{
    return CompareItemAxis(a, b, 0);
}

int compareItemY(const void* a, const void* b)
{
    return CompareItemAxis(a, b, 1);
}

int compareItemZ(const void* a, const void* b)
{
    return CompareItemAxis(a, b, 2);
}

// Writes the subtree over items imin to imax - 1 in depth-first order, advancing curNode past it,
// and reorders the items as it sorts. The range must not be empty: a count of 0 would never reach
// the leaf case. Halving by count keeps the recursion depth near log2 of the item count.
void subdivide(BVItem* items, int imin, int imax, int& curNode, dtBVNode* nodes)
{
    const int count = imax - imin;
    // Kept to measure the subtree once both halves are written. For three polygons the root is
    // node 0, a leaf is node 1, and an inner node 2 has leaves 3 and 4, so node 2 gets -3 and the
    // root -5.
    const int first = curNode;
    dtBVNode& node = nodes[curNode++];
    if (count == 1)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            node.bmin[axis] = items[imin].bmin[axis];
            node.bmax[axis] = items[imin].bmax[axis];
        }
        // Leaves hold a polygon index, zero or above, and inner nodes a negative number, so the
        // sign tells them apart.
        node.i = items[imin].i;
        return;
    }

    ItemBounds(items, imin, imax, node.bmin, node.bmax);
    const int axis = LongestAxis((uint16_t)(node.bmax[0] - node.bmin[0]), (uint16_t)(node.bmax[1] - node.bmin[1]), (uint16_t)(node.bmax[2] - node.bmin[2]));
    int (*compare)(const void*, const void*) = axis == 0 ? CompareItemsOnX : (axis == 1 ? CompareItemsOnY : CompareItemsOnZ);
    qsort(items + imin, (size_t)count, sizeof(BVItem), compare);

    // With at least two items left, neither half is empty; five items split into 2 and 3.
    const int split = imin + count / 2;
    subdivide(items, imin, split, curNode, nodes);
    subdivide(items, split, imax, curNode, nodes);
    // An inner node is skipped over by its subtree's node count.
    node.i = -(curNode - first);
}

// With detail meshes, only vertices beyond the polygon's corners count, as the corners are already
// among the tile's vertices: 6 corners and 9 detail vertices add 3. Without them, each polygon is
// to be a fan of n - 2 triangles and needs no extra vertices.
void dtDetailMeshesInfo(const dtNavMeshCreateParams* params, int* detailVertCount, int* detailTriCount)
{
    int verts = 0;
    int triangles = 0;
    for (int i = 0; i < params->polyCount; ++i)
    {
        const int n = PolygonVertexCount(&params->polys[i * params->nvp * 2], params->nvp);
        if (params->detailMeshes != nullptr)
            verts += dtMax((int)params->detailMeshes[i * 4 + 1] - n, 0);
        else
            triangles += dtMax(n - 2, 0);
    }
    *detailVertCount = verts;
    *detailTriCount = params->detailMeshes != nullptr ? params->detailTriCount : triangles;
}

// Returns the input indices of the connections to store, in input order, in a temporary array the
// caller must release with dtFreeTemp. Null means either no usable connections or a failed
// allocation; if none starts inside the tile, the array is still returned, with a stored count of
// 0.
uint16_t* dtOffMeshLinkInfo(const dtNavMeshCreateParams* params, int* storedCount, int* linkCount)
{
    *storedCount = 0;
    *linkCount = 0;
    if (params->offMeshConCount <= 0 || params->offMeshConCount > 0xffff || params->offMeshCons == nullptr)
        return nullptr;
    uint16_t* stored = (uint16_t*)dtAllocTemp(sizeof(uint16_t) * (size_t)params->offMeshConCount);
    if (stored == nullptr)
        return nullptr;
    for (int j = 0; j < params->offMeshConCount; ++j)
    {
        const dtOffMeshConnectionCreateParams& con = params->offMeshCons[j];
        // Each end inside the tile needs two links there; only a start inside stores it.
        if (classifyPoint(con.endPos, params->bmin, params->bmax) == 0xff)
            *linkCount += 2;
        // Both ends inside make 4 links and one stored connection. With only the end inside there
        // are 2 links and nothing stored, because links are needed here even for a connection that
        // starts elsewhere.
        if (classifyPoint(con.startPos, params->bmin, params->bmax) == 0xff)
        {
            *linkCount += 2;
            stored[(*storedCount)++] = (uint16_t)j;
        }
    }
    return stored;
}

// Validates, counts every section, allocates one zeroed block and fills it. On success the caller
// owns the block, which comes from dtAlloc; on failure the outputs are left untouched and
// everything allocated here is released.
bool dtCreateNavMeshTileData(const dtNavMeshCreateParams* params, unsigned char** outData, int* outDataSize)
{
    if (params == nullptr || outData == nullptr || outDataSize == nullptr || !ValidCreateParams(*params))
        return false;
    const int nvp = params->nvp;

    int storedCount = 0;
    int offMeshLinkCount = 0;
    uint16_t* stored = dtOffMeshLinkInfo(params, &storedCount, &offMeshLinkCount);
    // The parameters have passed validation, so null with a positive count can only be a failed
    // allocation.
    if (params->offMeshConCount > 0 && stored == nullptr)
        return false;

    // Links: one per edge, two more per portal edge, and those of the connection ends.
    int edgeCount = 0;
    int portalCount = 0;
    for (int i = 0; i < params->polyCount; ++i)
    {
        const uint16_t* poly = &params->polys[i * 2 * nvp];
        const int n = PolygonVertexCount(poly, nvp);
        for (int j = 0; j < n; ++j)
        {
            edgeCount++;
            const uint16_t code = poly[nvp + j];
            if ((code & 0x8000) != 0 && (code & 0xf) != 0xf)
                portalCount++;
        }
    }
    // A single four-sided polygon with one portal edge, plus a connection with both ends inside,
    // reserves 4 + 2 + 4 = 10 links.
    const int maxLinkCount = edgeCount + portalCount * 2 + offMeshLinkCount;

    int detailVertCount = 0;
    int detailTriCount = 0;
    dtDetailMeshesInfo(params, &detailVertCount, &detailTriCount);

    // A stored connection appends two vertices and one polygon after the ground ones, so ground
    // indices stay as they were in the input.
    const int vertCount = params->vertCount + storedCount * 2;
    const int polyCount = params->polyCount + storedCount;
    const int nodeCount = params->buildBvTree ? params->polyCount * 2 : 0;
    // The literal sizes must agree with the structs and with the pointer steps below, or sections
    // would overlap. The sum is taken in 64 bits so that it can be compared with INT_MAX before
    // being narrowed to the int the caller receives.
    const int64_t dataSize = (int64_t)sizeof(dtMeshHeader) + 12 * (int64_t)vertCount + 36 * (int64_t)polyCount + 12 * (int64_t)maxLinkCount
        + 12 * (int64_t)params->polyCount + 12 * (int64_t)detailVertCount + 8 * (int64_t)detailTriCount + 16 * (int64_t)nodeCount + 40 * (int64_t)storedCount;
    if (dataSize > INT_MAX)
    {
        dtFreeTemp(stored);
        return false;
    }
    unsigned char* data = (unsigned char*)dtAlloc((size_t)dataSize);
    if (data == nullptr)
    {
        dtFreeTemp(stored);
        return false;
    }
    // Some parts are never written afterwards, such as the link area, unused corner slots and the
    // spare tree node; they rely on this to be zero.
    memset(data, 0, (size_t)dataSize);

    unsigned char* d = data;
    dtMeshHeader* header = (dtMeshHeader*)d;
    d += sizeof(dtMeshHeader);
    float* navVerts = (float*)d;
    d += 12 * (size_t)vertCount;
    dtPoly* navPolys = (dtPoly*)d;
    d += 36 * (size_t)polyCount;
    // Link space is only reserved, so no pointer is kept to it.
    d += 12 * (size_t)maxLinkCount;
    dtPolyDetail* navDetail = (dtPolyDetail*)d;
    d += 12 * (size_t)params->polyCount;
    float* navDetailVerts = (float*)d;
    d += 12 * (size_t)detailVertCount;
    uint16_t* navDetailTris = (uint16_t*)d;
    d += 8 * (size_t)detailTriCount;
    dtBVNode* navTree = (dtBVNode*)d;
    d += 16 * (size_t)nodeCount;
    dtOffMeshConnection* navCons = (dtOffMeshConnection*)d;

    header->magic = kDtNavMeshMagic;
    header->version = kDtNavMeshVersion;
    header->x = params->tileX;
    header->y = params->tileY;
    header->layer = params->tileLayer;
    header->userId = params->userId;
    header->polyCount = polyCount;
    header->vertCount = vertCount;
    header->maxLinkCount = maxLinkCount;
    header->detailMeshCount = params->polyCount;
    header->detailVertCount = detailVertCount;
    header->detailTriCount = detailTriCount;
    header->bvNodeCount = nodeCount;
    header->offMeshConCount = storedCount;
    // Polygons from this index on are connections: stored connection j is polygon offMeshBase + j.
    header->offMeshBase = params->polyCount;
    header->flags = TruncateToInt(params->tileOptions);
    header->walkableHeight = params->walkableHeight;
    header->walkableRadius = params->walkableRadius;
    header->walkableClimb = params->walkableClimb;
    dtCopy3(header->bmin, params->bmin);
    dtCopy3(header->bmax, params->bmax);
    // One factor serves all three axes, which is why BuildTree expresses heights in cs units
    // rather than ch.
    header->bvQuantFactor = 1.0f / params->cs;

    for (int i = 0; i < params->vertCount; ++i)
    {
        const uint16_t* v = &params->verts[i * 3];
        // A minimum of 32 with cs 0.25 puts grid coordinate 8 at 34. Heights use ch instead of cs.
        navVerts[i * 3 + 0] = params->bmin[0] + v[0] * params->cs;
        navVerts[i * 3 + 1] = params->bmin[1] + v[1] * params->ch;
        navVerts[i * 3 + 2] = params->bmin[2] + v[2] * params->cs;
    }

    for (int i = 0; i < params->polyCount; ++i)
    {
        const uint16_t* source = &params->polys[i * 2 * nvp];
        dtPoly& poly = navPolys[i];
        // Set first, because the loop below and the detail sections read the corner count back
        // from the tile.
        poly.vertCount = (uint8_t)PolygonVertexCount(source, nvp);
        poly.flags = params->polyFlags[i];
        poly.setArea(params->polyAreas[i]);
        poly.setType(kPolyTypeGround);
        for (int j = 0; j < poly.vertCount; ++j)
        {
            poly.verts[j] = source[j];
            poly.neis[j] = TileNeighbourCode(source[nvp + j]);
        }
    }

    if (params->detailMeshes != nullptr)
    {
        uint32_t detailVertBase = 0;
        for (int i = 0; i < params->polyCount; ++i)
        {
            const uint32_t* source = &params->detailMeshes[i * 4];
            const uint32_t n = navPolys[i].vertCount;
            // Cannot wrap: ValidCreateParams has refused any detail mesh with fewer vertices than
            // corners.
            const uint32_t extraVerts = source[1] - n;
            navDetail[i].vertBase = detailVertBase;
            navDetail[i].vertCount = (uint16_t)extraVerts;
            // The triangle array is copied whole further down, so its bases carry over unchanged,
            // whereas vertex bases are renumbered because the corners are dropped.
            navDetail[i].triBase = source[2];
            navDetail[i].triCount = (uint16_t)source[3];
            // Skips the leading corners of the source list. With base 20, 4 corners and 7
            // vertices, it copies 3 vertices starting at 24.
            memcpy(&navDetailVerts[detailVertBase * 3], &params->detailVerts[((size_t)source[0] + n) * 3], sizeof(float) * 3 * extraVerts);
            detailVertBase += extraVerts;
        }
        memcpy(navDetailTris, params->detailTris, sizeof(uint16_t) * 4 * (size_t)params->detailTriCount);
    }
    else
    {
        // A fan around each polygon's first vertex; the flags mark the edges on its outline.
        uint32_t triangleBase = 0;
        for (int i = 0; i < params->polyCount; ++i)
        {
            const int n = navPolys[i].vertCount;
            navDetail[i].vertBase = 0;
            navDetail[i].vertCount = 0;
            navDetail[i].triBase = triangleBase;
            navDetail[i].triCount = (uint16_t)dtMax(n - 2, 0);
            for (int k = 2; k < n; ++k)
            {
                uint16_t* triangle = &navDetailTris[triangleBase * 4];
                triangle[0] = 0;
                triangle[1] = (uint16_t)(k - 1);
                triangle[2] = (uint16_t)k;
                // Two bits per edge. The edge from k - 1 to k always lies on the outline (4); the
                // first triangle adds the edge leaving vertex 0 (1) and the last the edge
                // returning to it (0x10). A quad gives 0, 1, 2 with flags 5 and 0, 2, 3 with flags
                // 0x14.
                triangle[3] = (uint16_t)(4 | (k == 2 ? 1 : 0) | (k == n - 1 ? 0x10 : 0));
                triangleBase++;
            }
        }
    }

    // Has to follow the vertex and detail sections, whose heights it reads.
    if (params->buildBvTree && !BuildTree(*params, navVerts, navDetail, navDetailVerts, navTree))
    {
        dtFree(data);
        dtFreeTemp(stored);
        return false;
    }

    for (int j = 0; j < storedCount; ++j)
    {
        // j runs over the stored connections without gaps, and stored[j] leads back to the input
        // entry.
        const dtOffMeshConnectionCreateParams& source = params->offMeshCons[stored[j]];
        const int firstVert = params->vertCount + j * 2;
        dtCopy3(&navVerts[firstVert * 3], source.startPos);
        dtCopy3(&navVerts[(firstVert + 1) * 3], source.endPos);

        dtPoly& poly = navPolys[params->polyCount + j];
        poly.vertCount = 2;
        poly.verts[0] = (uint16_t)firstVert;
        poly.verts[1] = (uint16_t)(firstVert + 1);
        poly.verts[4] = 0;
        // With two corners the later vertex slots are free, and this one carries the link type.
        poly.verts[5] = source.linkType;
        // The mask keeps the shift below 32, where it is defined; areas 3 and 35 both give flag 8.
        poly.flags = 1u << (source.area & 31);
        poly.setArea(source.area);
        poly.setType(kPolyTypeOffMeshConnection);

        dtOffMeshConnection& con = navCons[j];
        dtCopy3(&con.pos[0], source.startPos);
        dtCopy3(&con.pos[3], source.endPos);
        con.rad = source.radius;
        con.costOverride = 0.0f;
        // Fits 16 bits, because validation limits polygons and connections together to 0x10000.
        con.poly = (uint16_t)(params->polyCount + j);
        con.flags = source.flags;
        // 0xff when the end lies in this tile too; otherwise the value tells on which side of the
        // tile it lies.
        con.side = classifyPoint(source.endPos, params->bmin, params->bmax);
        con.userId = (int32_t)source.userId;
    }

    dtFreeTemp(stored);
    *outData = data;
    *outDataSize = (int)dataSize;
    return true;
}
