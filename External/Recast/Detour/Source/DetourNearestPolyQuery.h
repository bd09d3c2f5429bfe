// The nearest-polygon search across tiles behind dtNavMeshQuery::findNearestPoly. The tiles at
// the centre's grid location are searched first; the box then shrinks around the best distance
// found, so that the other tiles in reach are mostly culled by their trees. Lives on the stack
// for one search.
#pragma once

#include "External/Recast/Detour/Source/DetourNavMesh.h"

class dtNavMeshQuery;
class dtQueryFilter;

class dtNearestPolyQuery
{
public:
    // The box searched is centre +- extents.
    dtNearestPolyQuery(const float* center, const float* extents, const dtQueryFilter* filter, const dtNavMeshQuery* query);

    void Find();
    void ProcessTilesAt(int x, int y);
    void ProcessTile(const dtMeshTile* tile);
    void ProcessPolygon(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref);
    void UpdateExtents();

    dtPolyRef GetBestRef() const { return m_BestRef; }
    // Meaningful only with a best reference.
    const float* GetNearestPoint() const { return m_NearestPoint; }
    float GetBestDistanceSqr() const { return m_BestDistanceSqr; }

private:
    float m_Center[3];
    float m_NearestPoint[3];
    float m_BoxMin[3];
    float m_BoxMax[3];
    float m_BestDistanceSqr;
    dtPolyRef m_BestRef;
    const dtQueryFilter* m_Filter;
    const dtNavMeshQuery* m_Query;
};
