// The query object over one dtNavMesh: its search node pools, the query filter every query
// takes, and the point queries the nearest-polygon search stands on (closest points and heights
// on a polygon). A query object is used by one thread at a time and only reads the mesh.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourNavMesh.h"

class dtNodePool;
class dtNodeQueue;

// Per-area traversal costs and the set of areas a query may enter; a polygon passes when its
// flags (1 << area) share a bit with the include mask.
class dtQueryFilter
{
public:
    dtQueryFilter();

    float getAreaCost(int area) const { return m_areaCost[area]; }
    void setAreaCost(int area, float cost) { m_areaCost[area] = cost; }
    uint32_t getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(uint32_t flags) { m_includeFlags = flags; }

private:
    float m_areaCost[kDtMaxAreas];
    uint32_t m_includeFlags;
};

// Heights of ground polygons from a source finer than the polygons' own detail (the asset's
// height mesh and terrains).
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() = default;
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const = 0;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // Binds the mesh and creates the pools: a small one for local searches and, unless maxNodes
    // is 0, the main pool and open list of maxNodes nodes.
    dtStatus initPools(const dtNavMesh* nav, int maxNodes);
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }

    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }
    void setHeightQuery(const dtHeightQuery* heightQuery) { m_heightQuery = heightQuery; }

    // The nearest ground polygon within centre +- extents that the filter lets in (reference 0
    // when none), and the nearest point on it.
    void findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef, float* nearestPt) const;

    // The point of the polygon's surface under or nearest to pos.
    dtStatus closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* closest) const;

    dtStatus getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;

    dtNodePool* getNodePool() const { return m_nodePool; }

private:
    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    dtNodePool* m_tinyNodePool;
    dtNodePool* m_nodePool;
    dtNodeQueue* m_openList;
};

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
