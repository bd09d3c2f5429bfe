// The query object over one dtNavMesh: its search node pools, the query filter every query
// takes, the time-sliced A* path search and the funnel that turns its corridor into corners
// (DetourPathSearch.cpp), the surface queries near a point (DetourSurfaceQueries.cpp), and the
// closest-point, height and polygon-collecting queries. A query object is used by one thread at a
// time and only reads the mesh.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourNavMesh.h"

class dtNodePool;
class dtNodeQueue;
struct dtNode;

// Per-area traversal costs and the set of areas a query may enter; a polygon passes when its
// flags (1 << area) share a bit with the include mask.
class dtQueryFilter
{
public:
    dtQueryFilter();

    // Stored areas have six bits; like the polygon flags, a cost is kept per area modulo 32.
    float getAreaCost(int area) const { return m_areaCost[area & (kDtMaxAreas - 1)]; }
    void setAreaCost(int area, float cost) { m_areaCost[area & (kDtMaxAreas - 1)] = cost; }
    uint32_t getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(uint32_t flags) { m_includeFlags = flags; }
    bool passFlags(uint32_t polyFlags) const { return (m_includeFlags & polyFlags) != 0; }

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

// Flags of the corners findStraightPath writes.
enum dtStraightPathFlags
{
    kDtStraightPathStart = 1,
    kDtStraightPathEnd = 2,
    kDtStraightPathOffMeshConnection = 4
};

// Cost per unit length of travelling through the polygon or dynamic off-mesh link: a connection's
// cost override unless it is -1, else the filter's cost of its area; 1 for a reference that
// resolves to nothing.
float GetCostModifier(const dtNavMesh* nav, const dtQueryFilter* filter, dtPolyRef ref);
// The same for a static polygon already resolved to its tile.
float GetPolyCostModifier(const dtMeshTile* tile, const dtPoly* poly, const dtQueryFilter* filter);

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

    // Whether the filter lets a search enter the polygon, or the dynamic off-mesh link while it is
    // live and linked.
    bool passRef(dtPolyRef ref, const dtQueryFilter* filter) const;
    // The polygon's or dynamic link's flags; 0xFFFF for a reference that resolves to nothing.
    uint32_t getPolygonFlags(dtPolyRef ref) const;

    // The sliced A* search, one at a time per query object: init, updates within an iteration
    // budget, then one finalize, which reads the corridor and resets the search. The filter is
    // copied. A start, goal or parent whose tile goes away during the search fails it.
    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter);
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    // The corridor towards the last polygon of the existing one that the search reached.
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path, int* pathCount, int maxPath);
    bool isInClosedList(dtPolyRef ref) const;

    // The opening between two adjacent polygons (or a polygon and a dynamic off-mesh link), and
    // the polygon type of each side.
    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, uint8_t& fromType, uint8_t& toType) const;
    // The edge's two vertices; false for a bad reference or an edge past the vertices.
    bool getPortalPoints(dtPolyRef ref, int edge, float* left, float* right) const;

    // The corners of the corridor (the funnel): start, every turn, and the end, with their
    // dtStraightPathFlags and polygons (flags and references may be null). Room for at least two
    // corners is required.
    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize, float* straightPath, uint8_t* straightPathFlags,
        dtPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const;

    // Walks the ray from polygon to polygon; t is 3.4028235e38 when the ray ends on the mesh,
    // else the fraction where it met a wall, with the hit position and the wall's normal.
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t, float* hitPos, float* hitNormal,
        dtPolyRef* path, int* pathCount, int maxPath) const;
    // The edge-crossing walk that also sums the cost of the way (normal, cost and height may be
    // null); blockingFlags are the flags of a filtered polygon that stopped it, 0 at a wall.
    dtStatus simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t, float* hitNormal,
        uint32_t* blockingFlags, float* pathCost, float* hitHeight) const;
    // Moves from the start towards the end over the polygons the filter lets in, stopping at the
    // nearest reachable edge point when the end lies beyond them.
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited,
        int* visitedCount, int maxVisitedSize) const;
    // The nearest wall: a border edge or the edge of a polygon the filter excludes, by distance
    // from the position; flags are the excluded polygon's, 0 for a border.
    dtStatus findEdge(dtPolyRef startRef, const float* pos, const dtQueryFilter* filter, uint32_t* flags, float* normal, float* edgePos) const;
    // The polygon's walls as segments of 6 floats, and with segmentRefs its portals too, each with
    // the polygon behind it (0 for a wall).
    dtStatus getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts, dtPolyRef* segmentRefs, int* segmentCount, int maxSegments) const;
    // The polygons within the radius reachable from the start that do not overlap each other.
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius, const dtQueryFilter* filter, dtPolyRef* resultRef,
        dtPolyRef* resultParent, int* resultCount, int maxResult) const;

    // The nearest ground polygon within centre +- extents that the filter lets in (reference 0
    // when none), and the nearest point on it.
    void findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef, float* nearestPt) const;
    // The references of the ground polygons overlapping the box that the filter lets in.
    dtStatus queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* polys, int* polyCount, int maxPolys) const;
    int queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax, const dtQueryFilter* filter, dtPolyRef* polys, int maxPolys) const;

    // The point of the polygon's surface under or nearest to pos; a connection's nearer end.
    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* closest) const;
    // pos when it lies over the polygon, else the nearest point of its nearest edge; no height.
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;

    dtStatus getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;

    dtNodePool* getNodePool() const { return m_nodePool; }

private:
    // The state of the sliced search.
    struct SlicedSearch
    {
        dtStatus status;
        dtNode* lastBestNode;
        float lastBestNodeCost;
        dtPolyRef startRef;
        dtPolyRef endRef;
        float startPos[3];
        float endPos[3];
        dtQueryFilter filter;
        // The mesh's change counter when the search began, and whether it still holds: while
        // it does, a node the search entered resolves and passes the filter as it did then.
        uint32_t meshCounter;
        bool meshUnchanged;
        // Whether any polygon could have dynamic links when the search began.
        bool dynamicLinks;
    };

    // What the search learnt of a node of the main pool when it first entered it: its polygon
    // (null for a dynamic off-mesh link) and tile, valid while the mesh is unchanged, and its
    // estimate to the goal, which does not change during a search. The reference tells whether
    // the entry belongs to the node now at that index.
    struct SearchNodeData
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        dtPolyRef ref;
        float heuristic;
        // The reference of the node's parent, set with the parent index: popping a node then
        // need not read its parent's node.
        dtPolyRef parentRef;
    };

    // The tile of a polygon or of a dynamic off-mesh link (its start tile), and the polygon, null
    // for a dynamic link; false when the reference names neither.
    bool resolveSearchRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    // The estimate from the polygon (or dynamic link, when poly is null) to the goal position.
    float searchHeuristic(dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly, const float* goal) const;
    // Enters one neighbour of the node being expanded (a step of updateSlicedFindPath); a static
    // link of a ground polygon comes with that polygon, which gives the portal at once.
    void expandSearchNode(dtNode* current, uint32_t currentIdx, dtPolyRef parentRef, dtPolyRef neighbourRef, float currentCostModifier, const dtMeshTile* currentTile,
        const dtPoly* currentPoly, const dtLink* link);
    // The partial result of a search that has not closed the goal: the node reached whose
    // polygon comes nearest the goal position.
    void findNearestNodeToGoal();
    // Writes the references from the start to the node along the parent chain, the first
    // maxPath of them; 0x10 once the count reaches maxPath.
    dtStatus writeNodePath(const dtNodePool* pool, const dtNode* last, dtPolyRef* path, int* pathCount, int maxPath) const;
    void resetSlicedSearch();

    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    dtNodePool* m_tinyNodePool;
    dtNodePool* m_nodePool;
    dtNodeQueue* m_openList;
    // By pool index, beside the main pool's nodes.
    SearchNodeData* m_nodeData;
    SlicedSearch m_query;
};

// Inline: the path search resolves every neighbour of every node it closes.
inline bool dtNavMeshQuery::resolveSearchRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    if (m_nav == nullptr || ref == 0)
        return false;
    const uint32_t slot = m_nav->decodePolyIdTile(ref);
    if ((int)slot >= m_nav->getMaxTiles())
        return false;
    const dtMeshTile* found = m_nav->getTile((int)slot);
    if (found->header == nullptr || found->salt != m_nav->decodePolyIdSalt(ref))
        return false;
    const uint32_t index = m_nav->decodePolyIdPoly(ref);
    if (index < (uint32_t)found->header->polyCount)
        *poly = &found->polys[index];
    else if (m_nav->GetDynamicOffMeshLinkData(ref) != nullptr)
        *poly = nullptr;
    else
        return false;
    *tile = found;
    return true;
}

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);

// Polygon vertices copied into a local array of at most six; returns the count.
int dtCopyPolygonVertices(const dtMeshTile* tile, const dtPoly* poly, float* verts);
