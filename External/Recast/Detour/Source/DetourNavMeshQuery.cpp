// The query object, its pools and filter, the filter and cost of a reference, and the
// closest-point, height and polygon-collecting queries.
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNearestPolyQuery.h"
#include "External/Recast/Detour/Source/DetourNode.h"

namespace
{
// The small pool of the local searches.
const int kTinyPoolNodes = 64;
const int kTinyPoolBuckets = 32;

// pos itself when it lies over the polygon in x and z, else the nearest point of the nearest
// edge (the first of equally near ones), interpolated in 3D.
void ProjectOntoPolygon2D(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest)
{
    float verts[kDtVertsPerPolygon * 3];
    float edgeDistance[kDtVertsPerPolygon];
    float edgeParam[kDtVertsPerPolygon];
    const int count = dtCopyPolygonVertices(tile, poly, verts);
    // An empty polygon must leave here too: it has no edge to project onto, and the modulo below
    // would divide by zero.
    if (count == 0 || dtDistancePtPolyEdgesSqr(pos, verts, count, edgeDistance, edgeParam))
    {
        dtCopy3(closest, pos);
        return;
    }
    int nearestEdge = 0;
    for (int i = 1; i < count; ++i)
    {
        if (edgeDistance[i] < edgeDistance[nearestEdge])
            nearestEdge = i;
    }
    // Edge i runs from vertex i to the next one, and the modulo closes the outline: of 4 vertices,
    // edge 3 leads from vertex 3 back to vertex 0.
    dtLerp3(closest, &verts[nearestEdge * 3], &verts[((nearestEdge + 1) % count) * 3], edgeParam[nearestEdge]);
}
}

int dtCopyPolygonVertices(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    // The clamp bounds the copy, so a caller's array needs room for kDtVertsPerPolygon * 3 floats
    // and no more.
    const int count = dtMin<int>(poly->vertCount, kDtVertsPerPolygon);
    for (int i = 0; i < count; ++i)
        dtCopy3(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return count;
}

// With every bit set, a polygon passes as soon as it has one flag; flags of 0 still fail, because
// passFlags needs a shared bit.
dtQueryFilter::dtQueryFilter() : m_includeFlags(0xffffffffu)
{
    for (int i = 0; i < kDtMaxAreas; ++i)
        m_areaCost[i] = 1.0f;
}

// Null stands alike for a failed allocation, a maxNodes outside 0 to 65535 and pools that could
// not be built. The caller owns the result and gives it back through dtFreeNavMeshQuery.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes)
{
    dtNavMeshQuery* query = NewNavigationObject<dtNavMeshQuery>();
    if (query == nullptr)
        return nullptr;
    if (dtStatusFailed(query->initPools(nav, maxNodes)))
    {
        DeleteNavigationObject(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    DeleteNavigationObject(query);
}

dtNavMeshQuery::dtNavMeshQuery()
    : m_nav(nullptr), m_heightQuery(nullptr), m_tinyNodePool(nullptr), m_nodePool(nullptr), m_openList(nullptr), m_nodeData(nullptr)
{
    resetSlicedSearch();
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    // The mesh and the height query are borrowed, not released here; they must outlive their use
    // by this object.
    DeleteNavigationObject(m_tinyNodePool);
    DeleteNavigationObject(m_nodePool);
    DeleteNavigationObject(m_openList);
    dtFree(m_nodeData);
}

// Can be called again to bind another mesh: pools that are large enough are kept, smaller ones are
// replaced. An out-of-memory failure comes after the mesh is bound, so the status has to be
// checked before searching.
dtStatus dtNavMeshQuery::initPools(const dtNavMesh* nav, int maxNodes)
{
    // The pools index their nodes with 16 bits.
    if (maxNodes < 0 || maxNodes > 0xffff)
        return kDtFailure | kDtInvalidParam;
    m_nav = nav;
    // Must come before the pools change: the search state holds a pointer to a node of the old
    // pool and references into the mesh bound before.
    resetSlicedSearch();

    if (m_tinyNodePool == nullptr)
    {
        m_tinyNodePool = NewNavigationObject<dtNodePool>(kTinyPoolNodes, kTinyPoolBuckets);
        if (m_tinyNodePool == nullptr || !m_tinyNodePool->isValid())
            return kDtFailure | kDtOutOfMemory;
    }
    m_tinyNodePool->clear();
    if (maxNodes == 0)
        return kDtSuccess;

    if (m_nodePool == nullptr || m_nodePool->getMaxNodes() < maxNodes)
    {
        // The node data is indexed by pool index, so it is replaced together with the pool to keep
        // both at the same node count.
        DeleteNavigationObject(m_nodePool);
        dtFree(m_nodeData);
        // A quarter as many buckets as nodes, rounded up to a power of two: 1000 nodes give 250,
        // hence 256.
        m_nodePool = NewNavigationObject<dtNodePool>(maxNodes, (int)dtNextPow2((uint32_t)(maxNodes / 4)));
        m_nodeData = (SearchNodeData*)dtAlloc(sizeof(SearchNodeData) * (size_t)maxNodes);
        if (m_nodePool == nullptr || !m_nodePool->isValid() || m_nodeData == nullptr)
            return kDtFailure | kDtOutOfMemory;
        // No entry belongs to a node yet.
        memset(m_nodeData, 0, sizeof(SearchNodeData) * (size_t)maxNodes);
    }
    m_nodePool->clear();
    if (m_openList == nullptr || m_openList->getCapacity() < maxNodes)
    {
        DeleteNavigationObject(m_openList);
        m_openList = NewNavigationObject<dtNodeQueue>(maxNodes);
        if (m_openList == nullptr || !m_openList->isValid())
            return kDtFailure | kDtOutOfMemory;
    }
    m_openList->clear();
    return kDtSuccess;
}

void dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef, float* nearestPt) const
{
    dtNearestPolyQuery search(center, extents, filter, this);
    search.Find();
    if (nearestRef != nullptr)
        *nearestRef = search.GetBestRef();
    // Without a polygon the point stays the centre.
    if (nearestPt != nullptr)
        dtCopy3(nearestPt, search.GetBestRef() != 0 ? search.GetNearestPoint() : center);
}

dtStatus dtNavMeshQuery::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* closest) const
{
    (void)ref;
    // x and z are settled first, because the height lookups need a point on the polygon. The y
    // left here, the position's own or the edge's, stays when the lookups fail, and the call still
    // succeeds.
    ProjectOntoPolygon2D(tile, poly, pos, closest);
    float height;
    if (dtStatusSucceed(getPolyHeight(tile, poly, closest, &height)))
        closest[1] = height;
    else if ((tile->header->flags & kDtTileHasHeightMesh) != 0 && dtStatusSucceed(getNavMeshPolyHeight(tile, poly, closest, &height)))
        closest[1] = height;
    return kDtSuccess;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    return getPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    if (poly->getType() == kPolyTypeOffMeshConnection)
    {
        // Between the end heights, weighted by the distances to the ends.
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        const float d0 = dtDist3(pos, v0);
        const float d1 = dtDist3(pos, v1);
        // With end heights 2 and 6, a point 3 units from the first end and 1 from the second gets
        // u = 3 / 4 and height 5. The test keeps a point lying on two coincident ends from
        // dividing 0 by 0.
        const float u = d0 + d1 > 0 ? d0 / (d0 + d1) : 0.0f;
        *height = v0[1] + (v1[1] - v0[1]) * u;
        return kDtSuccess;
    }
    // Once set, the height query answers for every polygon that is not a connection, and its
    // failure is returned as it is, without a second try on the detail triangles.
    if (m_heightQuery != nullptr)
        return m_heightQuery->getHeight(tile, poly, pos, height);
    return getDetailMeshPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    // A height mesh is not this polygon's detail; its height comes from the height query.
    if ((tile->header->flags & kDtTileHasHeightMesh) != 0)
        return kDtFailure;
    // The index comes from pointer arithmetic, so poly must point into this tile's own array. The
    // same index selects the detail entry, and a polygon past the last entry fails.
    const unsigned int ip = (unsigned int)(poly - tile->polys);
    if ((int)ip >= tile->header->detailMeshCount)
        return kDtFailure | kDtInvalidParam;
    const dtPolyDetail& detail = tile->detailMeshes[ip];
    for (int j = 0; j < detail.triCount; ++j)
    {
        // A triangle takes four entries, the first three naming its corners: with triBase 10, j =
        // 2 starts at entry 48. The first triangle that yields a height ends the loop.
        const uint16_t* triangle = &tile->detailTris[(detail.triBase + (uint32_t)j) * 4];
        if (dtClosestHeightPointTriangle(pos, dtDetailTriangleVertex(tile, *poly, detail, triangle[0]), dtDetailTriangleVertex(tile, *poly, detail, triangle[1]),
                dtDetailTriangleVertex(tile, *poly, detail, triangle[2]), *height))
            return kDtSuccess;
    }
    return kDtFailure | kDtInvalidParam;
}

dtStatus dtNavMeshQuery::getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    if (height == nullptr)
        return kDtFailure | kDtInvalidParam;
    // Splits the polygon into a fan around vertex 0: five vertices give 0-1-2, 0-2-3 and 0-3-4. It
    // reads the polygon's own vertices alone, so it also serves tiles with a height mesh, which
    // getDetailMeshPolyHeight turns down. Fewer than three vertices make no triangle and fail.
    for (int k = 2; k < poly->vertCount; ++k)
    {
        const float* a = &tile->verts[poly->verts[0] * 3];
        const float* b = &tile->verts[poly->verts[k - 1] * 3];
        const float* c = &tile->verts[poly->verts[k] * 3];
        if (dtClosestHeightPointTriangle(pos, a, b, c, *height))
            return kDtSuccess;
    }
    return kDtFailure;
}

bool dtNavMeshQuery::passRef(dtPolyRef ref, const dtQueryFilter* filter) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (!resolveSearchRef(ref, &tile, &poly))
        return false;
    if (poly != nullptr)
        return filter->passFlags(poly->flags);
    // A dynamic link passes by the bit of its area, wrapped modulo 32: area 35 becomes 3 and needs
    // mask bit 1 << 3. A link that is not yet connected to any polygon cannot be entered.
    const dtDynamicOffMeshLinkData* link = m_nav->GetLiveDynamicOffMeshLink(ref);
    return link != nullptr && link->firstLink != kDtNullLink && filter->passFlags(1u << (link->area & (kDtMaxAreas - 1)));
}

uint32_t dtNavMeshQuery::getPolygonFlags(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (!resolveSearchRef(ref, &tile, &poly))
        return 0xffff;
    if (poly != nullptr)
        return poly->flags;
    // No null test is needed: resolveSearchRef succeeds with a null polygon only after this same
    // lookup has found the link.
    return m_nav->GetDynamicOffMeshLinkData(ref)->polyFlags;
}

float GetCostModifier(const dtNavMesh* nav, const dtQueryFilter* filter, dtPolyRef ref)
{
    // Only the exact value -1 means no override, so an override of 0 counts and makes the link
    // free to cross.
    if (const dtDynamicOffMeshLinkData* link = nav->GetDynamicOffMeshLinkData(ref))
        return link->costOverride != -1.0f ? link->costOverride : filter->getAreaCost(link->area);
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return 1.0f;
    return GetPolyCostModifier(tile, poly, filter);
}

float GetPolyCostModifier(const dtMeshTile* tile, const dtPoly* poly, const dtQueryFilter* filter)
{
    if (poly->getType() == kPolyTypeOffMeshConnection)
    {
        // Connections sit in the polygon array from offMeshBase on, in the order of offMeshCons:
        // with base 100, polygon 103 reads entry 3. The range test keeps other indices out of that
        // array.
        const int index = (int)(poly - tile->polys) - tile->header->offMeshBase;
        if (index >= 0 && index < tile->header->offMeshConCount && tile->offMeshCons[index].costOverride != -1.0f)
            return tile->offMeshCons[index].costOverride;
    }
    return filter->getAreaCost(poly->getArea());
}

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    if (poly->getType() != kPolyTypeOffMeshConnection)
        return closestPointOnPolyInTile(tile, poly, ref, pos, closest);
    // A connection is its two ends; the end on a tie.
    const float* start = &tile->verts[poly->verts[0] * 3];
    const float* end = &tile->verts[poly->verts[1] * 3];
    dtCopy3(closest, dtDistSqr3(pos, start) < dtDistSqr3(pos, end) ? start : end);
    return kDtSuccess;
}

dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    // Over the polygon y is the position's own, elsewhere it is interpolated along the edge;
    // closestPointOnPoly is the one that looks up the surface height.
    ProjectOntoPolygon2D(tile, poly, pos, closest);
    return kDtSuccess;
}

dtStatus dtNavMeshQuery::getDetailMeshPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    // Goes straight to the detail triangles, without the height query or the connection case of
    // getPolyHeight.
    return getDetailMeshPolyHeight(tile, poly, pos, height);
}

bool dtNavMeshQuery::getPortalPoints(dtPolyRef ref, int edge, float* left, float* right) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    if (edge < 0 || edge >= poly->vertCount)
        return false;
    dtCopy3(left, &tile->verts[poly->verts[edge] * 3]);
    dtCopy3(right, &tile->verts[poly->verts[(edge + 1) % poly->vertCount] * 3]);
    return true;
}

int dtNavMeshQuery::queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax, const dtQueryFilter* filter, dtPolyRef* polys, int maxPolys) const
{
    // The base leaves the polygon bits at zero, so combining it with an index gives the full
    // reference. The mesh must be bound before this is called directly.
    const dtPolyRef base = m_nav->getPolyRefBase(tile);
    int n = 0;
    dtVisitTilePolygons(tile, qmin, qmax, [&](int polyIndex) {
        if (n < maxPolys && filter->passFlags(tile->polys[polyIndex].flags))
            polys[n++] = base | (dtPolyRef)polyIndex;
    });
    return n;
}

dtStatus dtNavMeshQuery::queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* polys, int* polyCount, int maxPolys) const
{
    *polyCount = 0;
    if (m_nav == nullptr || polys == nullptr || maxPolys < 0)
        return kDtFailure | kDtInvalidParam;
    float bmin[3], bmax[3];
    // The extents are half sizes and must not be negative: centre 10 with extent 4 covers 6 to 14.
    dtSub3(bmin, center, extents);
    dtAdd3(bmax, center, extents);
    int minX, minY, maxX, maxY;
    m_nav->calcTileLoc(bmin, &minX, &minY);
    m_nav->calcTileLoc(bmax, &maxX, &maxY);

    const int kMaxLayersAtLocation = 32;
    int n = 0;
    bool full = false;
    m_nav->VisitTileLocations(minX, minY, maxX, maxY, [&](int x, int y) {
        // The walk over the locations goes on after the buffer fills, so the remaining visits
        // return at once.
        if (full)
            return;
        const dtMeshTile* tiles[kMaxLayersAtLocation];
        const int count = m_nav->getTilesAt(x, y, tiles, kMaxLayersAtLocation);
        for (int i = 0; i < count && !full; ++i)
        {
            // Each tile appends behind the previous ones: with room for 10 and 7 found, the next
            // tile writes from index 7 and may add 3.
            n += queryPolygonsInTile(tiles[i], bmin, bmax, filter, polys + n, maxPolys - n);
            full = n >= maxPolys;
        }
    });
    *polyCount = n;
    // Full means the count reached maxPolys, not that a polygon was left out: exactly 8 matches in
    // a buffer of 8 also report kDtBufferTooSmall. The references written are valid in both cases.
    return full ? kDtSuccess | kDtBufferTooSmall : kDtSuccess;
}
