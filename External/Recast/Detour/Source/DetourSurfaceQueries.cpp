// The surface queries of dtNavMeshQuery: the two raycasts along the mesh, moving a point along
// the surface, the nearest wall, a polygon's wall segments and the local neighbourhood of a
// polygon. They look only at the polygons near the point, through the small node pool, a stack of
// 48 entries, or (the nearest wall) the main node pool.
#include <cfloat>
#include <cmath>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourNode.h"

namespace
{
// Capacity of the ring buffer below. A search that fills it does not fail: the callers test Full()
// before they push a neighbour and leave that polygon unexpanded.
const int kLocalStackSize = 48;
// An edge on a tile border can touch several polygons of the next tile; moveAlongSurface stops
// collecting after this many.
const int kMaxEdgeNeighbours = 8;
const int kMaxEdgeIntervals = 16;
// Link limits are bytes along the edge, 0 at its first vertex and 255 at its second, so a limit of
// 127 becomes about 0.498.
const float kByteToFraction = 1.0f / 255.0f;

// The first-in, first-out stack of the local searches.
class LocalQueue
{
public:
    bool Empty() const { return m_count == 0; }
    bool Full() const { return m_count == kLocalStackSize; }
    // Neither Push nor Pop checks its bound: a push into a full queue would overwrite the oldest
    // entry, so the searches ask Full() and Empty() first. The index wraps: with m_first 47 and
    // m_count 2 the node goes to 49 % 48 = 1.
    void Push(dtNode* node)
    {
        m_nodes[(m_first + m_count) % kLocalStackSize] = node;
        m_count++;
    }
    dtNode* Pop()
    {
        dtNode* node = m_nodes[m_first];
        m_first = (m_first + 1) % kLocalStackSize;
        m_count--;
        return node;
    }

private:
    // Borrowed from the tiny node pool, which must not be cleared while the queue is in use.
    dtNode* m_nodes[kLocalStackSize];
    int m_first = 0;
    int m_count = 0;
};

// A walk from polygon to polygon visits each polygon of a sound mesh at most once; a walk longer
// than the mesh can name polygons is going round in circles on malformed geometry.
uint64_t WalkStepLimit(const dtNavMesh* nav)
{
    // The shift is done in 64 bits because the two widths may add up to 32 or more. With 6 tile
    // bits and 10 polygon bits the limit is 65537 steps.
    return ((uint64_t)1 << (nav->getTileBits() + nav->getPolyBits())) + 1;
}

// Turns the edge direction (dx, dz) by a quarter into (dz, -dx), so swapping the two ends flips
// the normal. An east wall running from (4, 3) to (4, 2) has dx = 0 and dz = -1 and gives (-1, 0),
// back into the polygon. An edge without length gives the zero vector instead of dividing by zero.
void NormalOfEdgeXZ(const float* from, const float* to, float* normal)
{
    const float dx = to[0] - from[0];
    const float dz = to[2] - from[2];
    const float length = sqrtf(dx * dx + dz * dz);
    normal[0] = length > 0 ? dz / length : 0.0f;
    normal[1] = 0.0f;
    normal[2] = length > 0 ? -dx / length : 0.0f;
}

// The point of the segment nearest to pos in x and z, interpolated in 3D.
void NearestPointOnSegment(const float* pos, const float* from, const float* to, float* nearest)
{
    float t;
    // Called for t alone; the squared distance it returns is not needed here.
    dtDistancePtSegSqr2D(pos, from, to, t);
    dtLerp3(nearest, from, to, t);
}

// A stretch of a border edge in link units. The limits are signed 16-bit because the end markers
// of getPolyWallSegments use -1 and 256, which no byte holds; a ref of 0 identifies such a marker.
struct EdgeInterval
{
    dtPolyRef ref;
    int16_t tmin;
    int16_t tmax;
};

// Keeps the intervals ordered along the edge: a new one goes before the first that starts at or
// after its end.
void InsertInterval(EdgeInterval* intervals, int& count, int tmin, int tmax, dtPolyRef ref)
{
    if (count + 1 > kMaxEdgeIntervals)
        return;
    int at = 0;
    // With 0..127 stored, 127..255 moves past it (255 > 0) and lands behind it, while the marker
    // -1..0 stops in front because 0 > 0 is false.
    while (at < count && tmax > intervals[at].tmin)
        at++;
    for (int i = count; i > at; --i)
        intervals[i] = intervals[i - 1];
    intervals[at].ref = ref;
    intervals[at].tmin = (int16_t)tmin;
    intervals[at].tmax = (int16_t)tmax;
    count++;
}

// The segment buffer of getPolyWallSegments.
struct SegmentWriter
{
    float* verts;
    dtPolyRef* refs;
    int count;
    int capacity;
    dtStatus status;

    void Append(const float* from, const float* to, float tmin, float tmax, dtPolyRef ref)
    {
        // A full buffer drops the segment and records that in the status; the caller carries on
        // over the remaining edges, and count stays at the capacity.
        if (count >= capacity)
        {
            status |= kDtBufferTooSmall;
            return;
        }
        // A segment takes six floats, the start point and then the end point, so verts must hold 6
        // * capacity floats.
        dtLerp3(&verts[count * 6], from, to, tmin);
        dtLerp3(&verts[count * 6 + 3], from, to, tmax);
        if (refs != nullptr)
            refs[count] = ref;
        count++;
    }
};
}

// Clips the ray against the current polygon, then follows a link of the edge it leaves through,
// until the ray ends or no link lets it pass. A wall gives t as a fraction of the ray; an end on
// the mesh gives FLT_MAX, a zero normal and an untouched hitPos. The status is a success in both
// cases, so callers must look at t. The filter is asked about the polygons to be entered, not
// about the start polygon.
dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t, float* hitPos,
    float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const
{
    *t = 0;
    if (pathCount != nullptr)
        *pathCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(startRef, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
    dtStatus status = kDtSuccess;

    int visited = 0;
    dtPolyRef curRef = startRef;
    const uint64_t stepLimit = WalkStepLimit(m_nav);
    for (uint64_t step = 0; curRef != 0 && step < stepLimit; ++step)
    {
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(curRef, &tile, &poly)))
            break;
        float verts[kDtVertsPerPolygon * 3];
        const int count = dtCopyPolygonVertices(tile, poly, verts);
        float tmin, tmax;
        int entryEdge, exitEdge;
        if (!dtIntersectSegmentPoly2D(startPos, endPos, verts, count, tmin, tmax, entryEdge, exitEdge) && exitEdge != -1)
            break;
        *t = dtMax(*t, tmax);
        if (path != nullptr)
        {
            // A full path buffer does not end the walk: the first maxPath polygons are kept, and t
            // and the hit are still worked out.
            if (visited < maxPath)
                path[visited++] = curRef;
            else
                status |= kDtBufferTooSmall;
        }

        // The ray ends inside this polygon.
        if (exitEdge == -1)
        {
            *t = FLT_MAX;
            break;
        }

        const float* left = &verts[exitEdge * 3];
        // The modulo closes the polygon: the last edge runs back to vertex 0.
        const float* right = &verts[((exitEdge + 1) % count) * 3];
        dtPolyRef nextRef = 0;
        // The links of all edges share one list, so those of other edges are skipped. A refused
        // link does not settle the matter, since a border edge may have further links to other
        // neighbours.
        for (uint32_t i = poly->firstLink; i != kDtNullLink && nextRef == 0; i = tile->links[i].next)
        {
            const dtLink& link = tile->links[i];
            if (link.edge != exitEdge)
                continue;
            const dtMeshTile* nextTile;
            const dtPoly* nextPoly;
            // A neighbour that does not resolve, that the filter excludes or that is an off-mesh
            // connection cannot be entered; if no other link fits, the edge counts as a wall.
            if (dtStatusFailed(m_nav->getTileAndPolyByRef(link.ref, &nextTile, &nextPoly)) || nextPoly->getType() == kPolyTypeOffMeshConnection
                || !filter->passFlags(nextPoly->flags))
                continue;
            // The neighbour covers the whole edge, so where the ray crosses it does not matter.
            if (link.side == 0xff || (link.bmin == 0 && link.bmax == 255))
            {
                nextRef = link.ref;
                break;
            }
            // Across a tile border only through the part of the edge the neighbour shares.
            if (link.side != 0 && link.side != 2 && link.side != 4 && link.side != 6)
                continue;
            // Edges on sides 0 and 4 run along z, those on sides 2 and 6 along x; the shared part
            // is measured on that axis.
            const int axis = link.side == 0 || link.side == 4 ? 2 : 0;
            float low = left[axis] + (right[axis] - left[axis]) * (link.bmin * kByteToFraction);
            float high = left[axis] + (right[axis] - left[axis]) * (link.bmax * kByteToFraction);
            // The edge may run against the axis. From z = 1 to z = 0 with limits 127 and 255, low
            // starts as 0.502 and high as 0; after the swap a crossing at 0.25 passes and one at
            // 0.75 does not.
            if (low > high)
                dtSwap(low, high);
            // tmax is where the ray leaves this polygon, so this is the coordinate of the crossing
            // on the border.
            const float crossing = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (crossing >= low && crossing <= high)
                nextRef = link.ref;
        }

        if (nextRef == 0)
        {
            // A wall: the hit lies on the exit edge, at the edge's own height.
            NormalOfEdgeXZ(left, right, hitNormal);
            if (hitPos != nullptr)
            {
                dtLerp3(hitPos, startPos, endPos, *t);
                const float dx = right[0] - left[0], dz = right[2] - left[2];
                const float lengthSqr = dx * dx + dz * dz;
                // The hit projected onto the edge as a fraction from left to right. The height
                // then comes from the edge's vertices, because the ray's own height need not
                // follow the surface; an edge without length uses the height of left.
                const float u = lengthSqr > 0 ? ((hitPos[0] - left[0]) * dx + (hitPos[2] - left[2]) * dz) / lengthSqr : 0.0f;
                hitPos[1] = left[1] + (right[1] - left[1]) * u;
            }
            break;
        }
        curRef = nextRef;
    }
    if (pathCount != nullptr)
        *pathCount = visited;
    return status;
}

// Walks like raycast but finds the exit edge itself, adds up the path cost and asks the filter
// about the start polygon too. Here t is 1 when the end is reached. An excluded polygon stops the
// ray at the edge leading into it, with its flags in blockingFlags and a cost of FLT_MAX; a plain
// wall leaves the flags at 0. The last four outputs and the normal may be null.
dtStatus dtNavMeshQuery::simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t, float* hitNormal,
    uint32_t* blockingFlags, float* pathCost, float* hitHeight) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(startRef, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;

    const float dx = endPos[0] - startPos[0];
    const float dz = endPos[2] - startPos[2];
    // A ray without length never divides by this: sj and si are then 0 for each edge, no edge is
    // chosen, and the ray ends at once with t = 1 and cost 0.
    const float lengthSqr = dx * dx + dz * dz;
    const float length = sqrtf(lengthSqr);
    uint32_t blocking = 0;
    float reached = 0.0f;
    float cost = 0.0f;
    // The last exit edge, for the normal, and the last polygon walked, for the height.
    float exitFrom[3] = { 0, 0, 0 }, exitTo[3] = { 0, 0, 0 };
    bool hasExitEdge = false;
    const dtMeshTile* walkedTile = nullptr;
    const dtPoly* walkedPoly = nullptr;

    const uint64_t stepLimit = WalkStepLimit(m_nav);
    for (uint64_t step = 0; step < stepLimit; ++step)
    {
        // Tested before the polygon is recorded as walked, so on a block the height still comes
        // from the polygon in front of it and the normal from the edge between the two.
        if (!filter->passFlags(poly->flags))
        {
            blocking = poly->flags;
            cost = FLT_MAX;
            break;
        }
        walkedTile = tile;
        walkedPoly = poly;

        // Vertices relative to the start; s(v) says on which side of the ray v lies.
        float verts[kDtVertsPerPolygon * 3];
        const int count = dtCopyPolygonVertices(tile, poly, verts);
        float bestU = 1.0f;
        dtPolyRef bestNext = 0;
        bool chosen = false;
        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            const float vjx = verts[j * 3] - startPos[0], vjz = verts[j * 3 + 2] - startPos[2];
            const float vix = verts[i * 3] - startPos[0], viz = verts[i * 3 + 2] - startPos[2];
            const float sj = dx * vjz - dz * vjx;
            const float si = dx * viz - dz * vix;
            // Accepts edges that pass from the positive side of the ray to the negative one, which
            // are those it leaves through. One end must be more than 1e-4 off the ray, which also
            // keeps sj - si above zero for the division.
            if (!((sj > 1e-4f && si <= 0.0f) || (sj >= 0.0f && si < -1e-4f)))
                continue;
            // The crossing as a fraction of the ray. From (2.2, 2.2) with direction (4, 0), the
            // edge (4, 3) to (4, 2) has sj = 3.2 and si = -0.8; both ends project to 7.2, so u =
            // 28.8 / 4 / 16 = 0.45.
            const float u = ((vix * dx + viz * dz) * sj - (vjx * dx + vjz * dz) * si) / (sj - si) / lengthSqr;
            // The nearest crossing wins. On a tie, as when the ray leaves through a corner, a
            // later edge may replace one that has no neighbour, so that a wall does not hide an
            // opening.
            if (!(u < bestU || (u == bestU && bestNext == 0)))
                continue;
            bestU = u;
            chosen = true;
            bestNext = 0;
            for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
            {
                if (tile->links[k].edge == j)
                {
                    bestNext = tile->links[k].ref;
                    break;
                }
            }
            // Kept outside the loop, because a stop at the next polygon is reported with the
            // normal of this edge.
            dtCopy3(exitFrom, &verts[j * 3]);
            dtCopy3(exitTo, &verts[i * 3]);
            hasExitEdge = true;
        }
        // Charges the stretch inside this polygon, from where it was entered to its exit or the
        // end of the ray, at its area cost. This must come before reached moves on.
        cost += ((chosen ? bestU : 1.0f) - reached) * length * filter->getAreaCost(poly->getArea());
        // A crossing this close to the end counts as arriving. Setting reached to exactly 1
        // matters, as the normal below is filled in for other values alone.
        if (bestU > 0.9999f)
        {
            reached = 1.0f;
            break;
        }
        // A start slightly outside its polygon can give a negative crossing. The lookup that
        // follows also moves tile and poly on to the next polygon for the coming step.
        reached = dtMax(bestU, 0.0f);
        // A polygon behind that does not resolve is a wall like none.
        if (bestNext == 0 || dtStatusFailed(m_nav->getTileAndPolyByRef(bestNext, &tile, &poly)))
            break;
    }

    *t = reached;
    if (blockingFlags != nullptr)
        *blockingFlags = blocking;
    if (hitNormal != nullptr)
    {
        hitNormal[0] = hitNormal[1] = hitNormal[2] = 0.0f;
        if (reached != 1.0f && hasExitEdge)
        {
            const float ex = exitTo[0] - exitFrom[0], ez = exitTo[2] - exitFrom[2];
            const float edgeLength = sqrtf(ex * ex + ez * ez);
            if (edgeLength > 0)
            {
                hitNormal[0] = ez / edgeLength;
                hitNormal[2] = -ex / edgeLength;
            }
        }
    }
    if (pathCost != nullptr)
        *pathCost = cost;
    // The height is left untouched when the start polygon was excluded or the height lookup fails,
    // so a caller should preset it.
    if (hitHeight != nullptr && walkedPoly != nullptr)
    {
        float point[3], height;
        dtLerp3(point, startPos, endPos, reached);
        if (dtStatusSucceed(getPolyHeight(walkedTile, walkedPoly, point, &height)))
            *hitHeight = height;
    }
    return kDtSuccess;
}

// Searches breadth first from the start polygon. If a polygon reached contains the end, the end is
// returned unchanged, height included; otherwise the result is the nearest point to it, in x and
// z, on the edges looked at. The visited list leads from the start polygon to the one that gave
// the result.
dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* resultPos,
    dtPolyRef* visited, int* visitedCount, int maxVisitedSize) const
{
    if (visitedCount != nullptr)
        *visitedCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(startRef, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;
    if (!filter->passFlags(poly->flags))
        return kDtFailure;

    // The tiny pool is shared with findLocalNeighbourhood and changes although the method is
    // const, so two such searches on one query object must not overlap.
    m_tinyNodePool->clear();
    dtNode* start = m_tinyNodePool->getNode(startRef);
    start->pidx = 0;
    start->cost = 0;
    start->total = 0;
    // Closed here means already queued, not finished. It is set when a node is pushed, so a
    // polygon enters the queue at most once.
    start->flags = kNodeClosed;
    LocalQueue queue;
    queue.Push(start);

    float bestPos[3];
    dtCopy3(bestPos, startPos);
    float bestDistSqr = FLT_MAX;
    const dtNode* bestNode = nullptr;
    // Only polygons touching the circle through start and end are searched.
    float center[3];
    dtLerp3(center, startPos, endPos, 0.5f);
    // Half the distance from start to end, with a small margin so that edges just touching the
    // circle are not lost to rounding.
    const float radiusSqr = dtSqr(dtDist3(startPos, endPos) * 0.5f + 0.001f);

    while (!queue.Empty())
    {
        dtNode* current = queue.Pop();
        // The unchecked lookup is enough, as ids in the queue were resolved or range-checked
        // before they were pushed.
        m_nav->getTileAndPolyByRefUnsafe(current->id, &tile, &poly);
        float verts[kDtVertsPerPolygon * 3];
        const int count = dtCopyPolygonVertices(tile, poly, verts);
        if (dtPointInPolygon(endPos, verts, count))
        {
            bestNode = current;
            dtCopy3(bestPos, endPos);
            break;
        }

        for (int i = 0, j = count - 1; i < count; j = i++)
        {
            dtPolyRef neighbours[kMaxEdgeNeighbours];
            int neighbourCount = 0;
            // A border edge carries the external bit and finds its neighbours through links.
            // Otherwise neis holds the index of the neighbour in this tile plus one, and 0 means
            // there is none.
            if ((poly->neis[j] & kDtExternalLink) != 0)
            {
                for (uint32_t k = poly->firstLink; k != kDtNullLink && neighbourCount < kMaxEdgeNeighbours; k = tile->links[k].next)
                {
                    const dtLink& link = tile->links[k];
                    const dtMeshTile* linkTile;
                    const dtPoly* linkPoly;
                    if (link.edge == j && link.ref != 0 && dtStatusSucceed(m_nav->getTileAndPolyByRef(link.ref, &linkTile, &linkPoly)) && filter->passFlags(linkPoly->flags))
                        neighbours[neighbourCount++] = link.ref;
                }
            }
            else if (poly->neis[j] != 0)
            {
                const uint32_t index = (uint32_t)(poly->neis[j] - 1);
                if ((int)index < tile->header->polyCount && filter->passFlags(tile->polys[index].flags))
                    neighbours[neighbourCount++] = m_nav->getPolyRefBase(tile) | index;
            }

            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float t;
            // Edges with a neighbour compete as well. The strict comparison lets the polygon found
            // first keep a tie.
            const float distSqr = dtDistancePtSegSqr2D(endPos, vj, vi, t);
            if (distSqr < bestDistSqr)
            {
                dtLerp3(bestPos, vj, vi, t);
                bestDistSqr = distSqr;
                bestNode = current;
            }

            for (int k = 0; k < neighbourCount; ++k)
            {
                dtNode* neighbour = m_tinyNodePool->getNode(neighbours[k]);
                if (neighbour == nullptr || (neighbour->flags & kNodeClosed) != 0)
                    continue;
                // Checked before the node is closed, so a neighbour refused here can still be
                // reached through another edge.
                if (dtDistancePtSegSqr2D(center, vj, vi, t) > radiusSqr || queue.Full())
                    continue;
                // The parent index forms the chain that writeNodePath follows back from the best
                // node.
                neighbour->pidx = m_tinyNodePool->getNodeIdx(current);
                neighbour->flags |= kNodeClosed;
                queue.Push(neighbour);
            }
        }
    }

    dtStatus details = 0;
    if (bestNode != nullptr && visited != nullptr && visitedCount != nullptr)
        details = writeNodePath(m_tinyNodePool, bestNode, visited, visitedCount, maxVisitedSize);
    dtCopy3(resultPos, bestPos);
    return kDtSuccess | details;
}

// Expands polygons by their distance from pos until it pops a border or an excluded polygon.
// Failures before the end leave the three outputs untouched. A border reports flags 0, an excluded
// polygon its own flags.
dtStatus dtNavMeshQuery::findEdge(dtPolyRef startRef, const float* pos, const dtQueryFilter* filter, uint32_t* flags, float* normal, float* edgePos) const
{
    if (m_nav == nullptr || m_nodePool == nullptr || !m_nav->isValidPolyRef(startRef))
        return kDtFailure;
    // Cleared together, since the open list refers to nodes of this pool.
    m_nodePool->clear();
    m_openList->clear();
    PolyQueue queue(m_nodePool, m_openList);
    queue.UpdateCost(startRef, nullptr, 0, 0.0f);

    // Best first by the distance from the position to the edge a polygon is entered through;
    // every border edge leads to the one node of reference 0.
    const dtNode* wall = nullptr;
    uint32_t wallFlags = 0;
    while (wall == nullptr && !queue.IsEmpty())
    {
        dtNode* current = queue.Pop();
        if (current->id == 0)
        {
            wall = current;
            break;
        }
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(current->id, &tile, &poly)))
            continue;
        if (!filter->passFlags(poly->flags))
        {
            wall = current;
            wallFlags = poly->flags;
            break;
        }

        for (int j = 0; j < poly->vertCount; ++j)
        {
            // Links into off-mesh connections have edge 0xFF and never stand for an edge.
            dtPolyRef neighbourRef = 0;
            for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
            {
                if (tile->links[k].edge == j)
                    neighbourRef = tile->links[k].ref;
            }
            const dtNode* known = m_nodePool->findNode(neighbourRef);
            if (known != nullptr && (known->flags & kNodeClosed) != 0)
                continue;
            float nearest[3];
            NearestPointOnSegment(pos, &tile->verts[poly->verts[j] * 3], &tile->verts[poly->verts[(j + 1) % poly->vertCount] * 3], nearest);
            // The cost is the straight distance to this edge, not a sum along the path, so the
            // first wall popped is the nearest found. At (0.3, 1.5) in the square x 0..1, z 1..2
            // the west border costs 0.3, the north and south edges 0.5 and the east edge 0.7.
            queue.UpdateCost(neighbourRef, current, j, dtDist3(pos, nearest));
        }
    }

    // No wall reached (the pool ran out), or the start itself is excluded and has no edge that
    // led into it: there is no edge to report.
    const dtNode* parent = wall != nullptr ? m_nodePool->getNodeAtIdx(wall->pidx) : nullptr;
    if (parent == nullptr)
        return kDtFailure;
    float from[3], to[3];
    // The edge is taken from the parent's side, which makes the normal point back into the polygon
    // the search came from.
    if (!getPortalPoints(parent->id, PolyQueue::GetEdge(*wall), from, to))
        return kDtFailure;
    NearestPointOnSegment(pos, from, to, edgePos);
    NormalOfEdgeXZ(from, to, normal);
    *flags = wallFlags;
    return kDtSuccess;
}

// Without segmentRefs it returns walls alone; with them it also returns the openings to
// neighbours, marked by a reference other than 0. An edge on a tile border may yield several
// segments.
dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts, dtPolyRef* segmentRefs, int* segmentCount,
    int maxSegments) const
{
    *segmentCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (m_nav == nullptr || dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return kDtFailure | kDtInvalidParam;

    SegmentWriter writer = { segmentVerts, segmentRefs, 0, maxSegments, kDtSuccess };
    const bool storePortals = segmentRefs != nullptr;
    const int count = dtMin<int>(poly->vertCount, kDtVertsPerPolygon);
    // Edge j runs from vertex j to vertex i, and the first one handled is the closing edge from
    // the last vertex to vertex 0. The segments come out in that order.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        if ((poly->neis[j] & kDtExternalLink) != 0)
        {
            // The edge cut into the parts the neighbour tile's polygons share, walls in between.
            EdgeInterval intervals[kMaxEdgeIntervals];
            int intervalCount = 0;
            for (uint32_t k = poly->firstLink; k != kDtNullLink; k = tile->links[k].next)
            {
                const dtLink& link = tile->links[k];
                const dtMeshTile* linkTile;
                const dtPoly* linkPoly;
                if (link.edge == j && link.ref != 0 && dtStatusSucceed(m_nav->getTileAndPolyByRef(link.ref, &linkTile, &linkPoly)) && filter->passFlags(linkPoly->flags))
                    InsertInterval(intervals, intervalCount, link.bmin, link.bmax, link.ref);
            }
            // Markers just outside both ends let the gap test below also find walls at the ends of
            // the edge. A link 127..255 gives -1..0, 127..255, 255..256: a portal from 127 to 255,
            // a wall from 0 to 127, and nothing at 255. Excluded neighbours were not inserted, so
            // their part becomes a wall.
            InsertInterval(intervals, intervalCount, -1, 0, 0);
            InsertInterval(intervals, intervalCount, 255, 256, 0);
            for (int k = 1; k < intervalCount; ++k)
            {
                if (storePortals && intervals[k].ref != 0)
                    writer.Append(vj, vi, intervals[k].tmin * kByteToFraction, intervals[k].tmax * kByteToFraction, intervals[k].ref);
                const int gapStart = intervals[k - 1].tmax;
                const int gapEnd = intervals[k].tmin;
                if (gapStart != gapEnd)
                    writer.Append(vj, vi, gapStart * kByteToFraction, gapEnd * kByteToFraction, 0);
            }
            continue;
        }

        dtPolyRef neighbourRef = 0;
        if (poly->neis[j] != 0)
        {
            const uint32_t index = (uint32_t)(poly->neis[j] - 1);
            if ((int)index < tile->header->polyCount && (storePortals || filter->passFlags(tile->polys[index].flags)))
                neighbourRef = m_nav->getPolyRefBase(tile) | index;
        }
        // With walls alone wanted, an edge to a neighbour the filter lets through yields nothing.
        if (neighbourRef != 0 && !storePortals)
            continue;
        writer.Append(vj, vi, 0.0f, 1.0f, neighbourRef);
    }
    *segmentCount = writer.count;
    return writer.status;
}

// Spreads breadth first from the start polygon through portals within radius of centerPos,
// measured in x and z. The start comes first with parent 0; resultParent, if given, runs parallel
// to resultRef and names the polygon each entry was reached from.
dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius, const dtQueryFilter* filter, dtPolyRef* resultRef,
    dtPolyRef* resultParent, int* resultCount, int maxResult) const
{
    *resultCount = 0;
    if (m_nav == nullptr || !m_nav->isValidPolyRef(startRef))
        return kDtFailure | kDtInvalidParam;

    m_tinyNodePool->clear();
    dtNode* start = m_tinyNodePool->getNode(startRef);
    start->pidx = 0;
    start->flags = kNodeClosed;
    LocalQueue queue;
    queue.Push(start);

    dtStatus status = kDtSuccess;
    int n = 0;
    if (maxResult > 0)
    {
        resultRef[n] = startRef;
        if (resultParent != nullptr)
            resultParent[n] = 0;
        n++;
    }
    else
        status |= kDtBufferTooSmall;

    const float radiusSqr = dtSqr(radius);
    while (!queue.Empty())
    {
        dtNode* current = queue.Pop();
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_nav->getTileAndPolyByRefUnsafe(current->id, &tile, &poly);
        for (uint32_t i = poly->firstLink; i != kDtNullLink; i = tile->links[i].next)
        {
            const dtPolyRef neighbourRef = tile->links[i].ref;
            if (neighbourRef == 0)
                continue;
            dtNode* neighbour = m_tinyNodePool->getNode(neighbourRef);
            if (neighbour == nullptr || (neighbour->flags & kNodeClosed) != 0)
                continue;
            const dtMeshTile* neighbourTile;
            const dtPoly* neighbourPoly;
            if (dtStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)) || neighbourPoly->getType() == kPolyTypeOffMeshConnection
                || !filter->passFlags(neighbourPoly->flags))
                continue;
            float left[3], right[3];
            uint8_t fromType, toType;
            if (dtStatusFailed(getPortalPoints(current->id, neighbourRef, left, right, fromType, toType)))
                continue;
            float t;
            // The node is still open here, so a polygon whose portal is too far away can be
            // reached later through a nearer one.
            if (dtDistancePtSegSqr2D(centerPos, left, right, t) > radiusSqr)
                continue;
            neighbour->pidx = m_tinyNodePool->getNodeIdx(current);
            // Closed before the overlap test, so a polygon rejected there is not tried again from
            // another side.
            neighbour->flags |= kNodeClosed;

            // A polygon overlapping one already found (other than those linked from here) lies on
            // another floor and is left out.
            float neighbourVerts[kDtVertsPerPolygon * 3];
            const int neighbourCount = dtCopyPolygonVertices(neighbourTile, neighbourPoly, neighbourVerts);
            bool overlap = false;
            for (int j = 0; j < n && !overlap; ++j)
            {
                // Polygons linked from the current one are passed over, since they meet around it
                // and touching must not count as lying on another floor.
                bool connected = false;
                for (uint32_t k = poly->firstLink; k != kDtNullLink && !connected; k = tile->links[k].next)
                    connected = tile->links[k].ref == resultRef[j];
                if (connected)
                    continue;
                const dtMeshTile* pastTile;
                const dtPoly* pastPoly;
                if (dtStatusFailed(m_nav->getTileAndPolyByRef(resultRef[j], &pastTile, &pastPoly)))
                    continue;
                float pastVerts[kDtVertsPerPolygon * 3];
                const int pastCount = dtCopyPolygonVertices(pastTile, pastPoly, pastVerts);
                overlap = dtOverlapPolyPoly2D(neighbourVerts, neighbourCount, pastVerts, pastCount);
            }
            if (overlap)
                continue;

            // A full result buffer does not stop the search; the polygon is still queued, and the
            // status tells that entries are missing.
            if (n < maxResult)
            {
                resultRef[n] = neighbourRef;
                if (resultParent != nullptr)
                    resultParent[n] = current->id;
                n++;
            }
            else
                status |= kDtBufferTooSmall;
            // With the queue full the polygon stays in the result, but the search does not
            // continue from it.
            if (!queue.Full())
                queue.Push(neighbour);
        }
    }
    *resultCount = n;
    return status;
}
