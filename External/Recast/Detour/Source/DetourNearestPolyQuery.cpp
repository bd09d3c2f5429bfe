// The nearest-polygon search across tiles.
#include "External/Recast/Detour/Source/DetourNearestPolyQuery.h"

#include <cfloat>
#include <cmath>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

namespace
{
const int kMaxLayersAtLocation = 32;
}

// The nearest point starts as the centre, so a search that finds nothing reports the centre with
// reference 0. FLT_MAX lets the first finite distance win.
dtNearestPolyQuery::dtNearestPolyQuery(const float* center, const float* extents, const dtQueryFilter* filter, const dtNavMeshQuery* query)
    : m_BestDistanceSqr(FLT_MAX), m_BestRef(0), m_Filter(filter), m_Query(query)
{
    dtCopy3(m_Center, center);
    dtCopy3(m_NearestPoint, center);
    dtSub3(m_BoxMin, center, extents);
    dtAdd3(m_BoxMax, center, extents);
}

void dtNearestPolyQuery::Find()
{
    const dtNavMesh* mesh = m_Query->getAttachedNavMesh();
    if (mesh == nullptr)
        return;
    int centerX, centerY;
    mesh->calcTileLoc(m_Center, &centerX, &centerY);
    ProcessTilesAt(centerX, centerY);

    // The range is taken once, from the box the centre's tiles may have shrunk.
    int minX, minY, maxX, maxY;
    mesh->calcTileLoc(m_BoxMin, &minX, &minY);
    mesh->calcTileLoc(m_BoxMax, &maxX, &maxY);
    // The box always contains the centre, so a range of one location is the centre's own, which
    // has been searched already.
    if ((minX == maxX && minY == maxY) || minX > maxX || minY > maxY)
        return;
    // A box far larger than the mesh visits only the locations that hold tiles.
    mesh->VisitTileLocations(minX, minY, maxX, maxY, [&](int x, int y) {
        if (x != centerX || y != centerY)
            ProcessTilesAt(x, y);
    });
}

void dtNearestPolyQuery::ProcessTilesAt(int x, int y)
{
    // Caps the search at 32 tiles for one grid location.
    const dtMeshTile* tiles[kMaxLayersAtLocation];
    const int count = m_Query->getAttachedNavMesh()->getTilesAt(x, y, tiles, kMaxLayersAtLocation);
    for (int i = 0; i < count; ++i)
        ProcessTile(tiles[i]);
}

void dtNearestPolyQuery::ProcessTile(const dtMeshTile* tile)
{
    const dtNavMesh* mesh = m_Query->getAttachedNavMesh();
    const uint32_t includeFlags = m_Filter->getIncludeFlags();
    if (tile->bvTree != nullptr)
    {
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        // Off-mesh connections are filtered by type in the scan below but not here. The box stays
        // fixed during this walk, since it shrinks only once the tile is done.
        dtVisitTileTree(tile, m_BoxMin, m_BoxMax, [&](int polyIndex) {
            const dtPoly* poly = &tile->polys[polyIndex];
            if ((poly->flags & includeFlags) != 0)
                ProcessPolygon(tile, poly, base | (dtPolyRef)polyIndex);
        });
    }
    else
    {
        // Without a tree, each ground polygon that passes the filter is measured, with no box test
        // first.
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            const dtPoly* poly = &tile->polys[i];
            if (poly->getType() != kPolyTypeOffMeshConnection && (poly->flags & includeFlags) != 0)
                ProcessPolygon(tile, poly, base | (dtPolyRef)i);
        }
    }
    UpdateExtents();
}

void dtNearestPolyQuery::ProcessPolygon(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref)
{
    float closest[3];
    m_Query->closestPointOnPolyInTile(tile, poly, ref, m_Center, closest);
    const float d = dtDistSqr3(m_Center, closest);
    // Strictly less, so the first tested of equally near polygons is kept, and a NaN distance
    // never wins.
    if (d < m_BestDistanceSqr)
    {
        dtCopy3(m_NearestPoint, closest);
        m_BestDistanceSqr = d;
        m_BestRef = ref;
    }
}

void dtNearestPolyQuery::UpdateExtents()
{
    if (m_BestRef == 0)
        return;
    const float d = sqrtf(m_BestDistanceSqr);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Max and min let the box shrink but never grow. With the centre at 4 and extents of 1.5,
        // a best distance of 1 narrows 2.5..5.5 to 3..5, while a distance of 2 changes nothing.
        m_BoxMin[axis] = dtMax(m_BoxMin[axis], m_Center[axis] - d);
        m_BoxMax[axis] = dtMin(m_BoxMax[axis], m_Center[axis] + d);
    }
}
