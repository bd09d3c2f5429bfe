// The path search of dtNavMeshQuery: the time-sliced A* from a start polygon to a goal polygon
// over the static links and the dynamic off-mesh links, its finalizers, the portals between
// adjacent polygons, and the funnel that turns a corridor into a straight path of corners.
#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/Detour/Source/DetourNode.h"

#include <cfloat>

namespace
{
// The start polygon's estimate and every polygon's are scaled down a little, so that the
// estimate stays below the true cost through the corner points of the portals.
const float kHeuristicScale = 0.999f;
// Portals shorter than this (squared) take their left end as the node position.
const float kMinPortalLengthSqr = 1e-4f;
// The node position stays inside the portal, away from its ends.
const float kPortalMargin = 0.05f;

// Two corners are one when closer than 1/16384.
bool SameCorner(const float* a, const float* b)
{
    const float kEqualitySqr = 1.0f / (16384.0f * 16384.0f);
    return dtDistSqr3(a, b) < kEqualitySqr;
}

// The opening of a static link between two ground polygons: the owner's edge, or for a link
// across a tile border the part of it the neighbour shares.
inline __attribute__((always_inline)) void GroundPortal(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* left, float* right)
{
    const float* v0 = &tile->verts[poly->verts[link.edge] * 3];
    const float* v1 = &tile->verts[poly->verts[link.edge + 1 < poly->vertCount ? link.edge + 1 : 0] * 3];
    if (link.side == 0xff || (link.bmin == 0 && link.bmax == 255))
    {
        dtCopy3(left, v0);
        dtCopy3(right, v1);
        return;
    }
    const float scale = 1.0f / 255.0f;
    dtLerp3(left, v0, v1, dtMax(link.bmin * scale, 0.0f));
    dtLerp3(right, v0, v1, dtMin(link.bmax * scale, 1.0f));
}

// The corner buffer of findStraightPath.
struct StraightPathWriter
{
    float* points;
    uint8_t* flags;
    dtPolyRef* refs;
    int* count;
    int capacity;

    // A corner equal to the last one only takes over its flags and polygon. In progress while
    // corners may follow; success once the end is written or the buffer is full.
    dtStatus Append(const float* pos, uint8_t cornerFlags, dtPolyRef ref)
    {
        if (*count > 0 && SameCorner(&points[(*count - 1) * 3], pos))
        {
            SetLast(cornerFlags, ref);
            return kDtInProgress;
        }
        dtCopy3(&points[*count * 3], pos);
        if (flags != nullptr)
            flags[*count] = cornerFlags;
        if (refs != nullptr)
            refs[*count] = ref;
        (*count)++;
        if (*count >= capacity)
            return kDtSuccess | kDtBufferTooSmall;
        if (cornerFlags == kDtStraightPathEnd)
            return kDtSuccess;
        return kDtInProgress;
    }

    void SetLast(uint8_t cornerFlags, dtPolyRef ref)
    {
        if (flags != nullptr)
            flags[*count - 1] = cornerFlags;
        if (refs != nullptr)
            refs[*count - 1] = ref;
    }

    dtStatus Finished(dtStatus status) const
    {
        return *count >= capacity ? status | kDtBufferTooSmall : status;
    }
};
}

void dtNavMeshQuery::resetSlicedSearch()
{
    m_query.status = kDtFailure;
    m_query.lastBestNode = nullptr;
    m_query.lastBestNodeCost = 0.0f;
    m_query.startRef = 0;
    m_query.endRef = 0;
    const float origin[3] = { 0.0f, 0.0f, 0.0f };
    dtCopy3(m_query.startPos, origin);
    dtCopy3(m_query.endPos, origin);
    m_query.filter = dtQueryFilter();
    m_query.meshCounter = 0;
    m_query.meshUnchanged = false;
    m_query.dynamicLinks = false;
}

float dtNavMeshQuery::searchHeuristic(dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly, const float* goal) const
{
    if (poly == nullptr)
    {
        const dtDynamicOffMeshLinkData* link = m_nav->GetDynamicOffMeshLinkData(ref);
        return link != nullptr ? dtMin(dtDist3(goal, link->startPos), dtDist3(goal, link->endPos)) : 0.0f;
    }
    float closest[3];
    if (poly->getType() == kPolyTypeOffMeshConnection)
    {
        // A connection is its two ends; the end on a tie.
        const float* start = &tile->verts[poly->verts[0] * 3];
        const float* end = &tile->verts[poly->verts[1] * 3];
        dtCopy3(closest, dtDistSqr3(goal, start) < dtDistSqr3(goal, end) ? start : end);
    }
    else
        closestPointOnPolyInTile(tile, poly, ref, goal, closest);
    return kHeuristicScale * dtDist3(goal, closest);
}

dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter)
{
    resetSlicedSearch();
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    dtCopy3(m_query.startPos, startPos);
    dtCopy3(m_query.endPos, endPos);
    if (filter != nullptr)
        m_query.filter = *filter;

    const dtMeshTile* tile;
    const dtPoly* poly;
    if (filter == nullptr || m_nodePool == nullptr || !resolveSearchRef(startRef, &tile, &poly) || !resolveSearchRef(endRef, &tile, &poly))
        return kDtFailure | kDtInvalidParam;
    if (!passRef(startRef, &m_query.filter))
        return kDtFailure;
    if (startRef == endRef)
    {
        m_query.status = kDtSuccess;
        return m_query.status;
    }

    m_nodePool->clear();
    m_openList->clear();
    m_query.meshCounter = m_nav->GetChangeCounter();
    m_query.meshUnchanged = true;
    m_query.dynamicLinks = m_nav->MayHaveDynamicOffMeshLinks();
    dtNode* start = m_nodePool->getNode(startRef);
    dtCopy3(start->pos, startPos);
    start->pidx = 0;
    start->cost = 0;
    resolveSearchRef(startRef, &tile, &poly);
    start->total = searchHeuristic(startRef, tile, poly, endPos);
    start->id = startRef;
    start->flags = kNodeOpen;
    m_nodeData[m_nodePool->getNodeIdx(start) - 1] = SearchNodeData { tile, poly, startRef, start->total, 0 };
    m_openList->push(start);
    m_query.lastBestNode = start;
    m_query.lastBestNodeCost = start->total;
    m_query.status = kDtInProgress;
    return m_query.status;
}

dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (!dtStatusInProgress(m_query.status))
        return m_query.status;

    const dtMeshTile* tile;
    const dtPoly* poly;
    if (!resolveSearchRef(m_query.startRef, &tile, &poly) || !resolveSearchRef(m_query.endRef, &tile, &poly))
    {
        m_query.status = kDtFailure;
        return m_query.status;
    }

    if (m_nav->GetChangeCounter() != m_query.meshCounter)
        m_query.meshUnchanged = false;

    int iterations = 0;
    while (iterations < maxIter && !m_openList->empty())
    {
        dtNode* best = m_openList->pop();
        best->flags = (best->flags & ~kNodeOpen) | kNodeClosed;
        iterations++;

        if (best->id == m_query.endRef)
        {
            m_query.lastBestNode = best;
            m_query.status = kDtSuccess | (m_query.status & kDtStatusDetailMask);
            if (doneIters != nullptr)
                *doneIters = iterations;
            return m_query.status;
        }

        const uint32_t bestIdx = m_nodePool->getNodeIdx(best);
        const SearchNodeData& known = m_nodeData[bestIdx - 1];
        const dtMeshTile* bestTile = known.tile;
        const dtPoly* bestPoly = known.poly;
        dtPolyRef parentRef = known.parentRef;
        // On a changed mesh every reference is checked again: the node's and its parent's.
        if (!m_query.meshUnchanged || known.ref != best->id)
        {
            parentRef = best->pidx != 0 ? m_nodePool->getNodeAtIdx(best->pidx)->id : 0;
            const dtMeshTile* parentTile;
            const dtPoly* parentPoly;
            if (!resolveSearchRef(best->id, &bestTile, &bestPoly) || (parentRef != 0 && !resolveSearchRef(parentRef, &parentTile, &parentPoly)))
            {
                m_query.status = kDtFailure;
                if (doneIters != nullptr)
                    *doneIters = iterations;
                return m_query.status;
            }
        }

        float costModifier;
        if (bestPoly != nullptr && bestPoly->getType() == kPolyTypeGround)
            costModifier = m_query.filter.getAreaCost(bestPoly->getArea());
        else
            costModifier = bestPoly != nullptr ? GetPolyCostModifier(bestTile, bestPoly, &m_query.filter) : GetCostModifier(m_nav, &m_query.filter, best->id);
        if (m_query.dynamicLinks || !m_query.meshUnchanged)
        {
            for (const dtLink* link = m_nav->GetFirstDynamicLink(bestTile, best->id); link != nullptr; link = m_nav->GetNextDynamicLink(bestTile, link))
                expandSearchNode(best, bestIdx, parentRef, link->ref, costModifier, bestTile, bestPoly, nullptr);
        }
        if (bestPoly != nullptr)
        {
            for (uint32_t i = bestPoly->firstLink; i != kDtNullLink; i = bestTile->links[i].next)
                expandSearchNode(best, bestIdx, parentRef, bestTile->links[i].ref, costModifier, bestTile, bestPoly, &bestTile->links[i]);
        }
    }

    // Out of reach: the corridor goes to the node nearest the goal.
    if (m_openList->empty())
        m_query.status = kDtSuccess | (m_query.status & kDtStatusDetailMask);
    if (doneIters != nullptr)
        *doneIters = iterations;
    return m_query.status;
}

// Inlined into the search loop, its only caller, which runs it for every link of every node.
inline __attribute__((always_inline)) void dtNavMeshQuery::expandSearchNode(dtNode* current, uint32_t currentIdx, dtPolyRef parentRef, dtPolyRef neighbourRef,
    float currentCostModifier, const dtMeshTile* currentTile, const dtPoly* currentPoly, const dtLink* link)
{
    if (neighbourRef == 0 || neighbourRef == parentRef)
        return;
    const uint32_t bucket = m_nodePool->getBucket(neighbourRef);
    uint32_t neighbourIdx = m_nodePool->findNodeIdx(neighbourRef, bucket);
    dtNode* neighbour = m_nodePool->getNodeAtIdx(neighbourIdx);
    // A node already entered on an unchanged mesh needs neither its polygon nor the filter again.
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (neighbour == nullptr || neighbour->flags == 0 || !m_query.meshUnchanged)
    {
        // A link inside the tile leads to a polygon of that tile, which resolved with the
        // current node's.
        const uint32_t index = m_nav->decodePolyIdPoly(neighbourRef);
        if (link != nullptr && link->side == 0xff && index < (uint32_t)currentTile->header->polyCount)
        {
            tile = currentTile;
            poly = &currentTile->polys[index];
        }
        else if (!resolveSearchRef(neighbourRef, &tile, &poly))
            return;
        if (poly != nullptr ? !m_query.filter.passFlags(poly->flags) : !passRef(neighbourRef, &m_query.filter))
            return;
        if (neighbour == nullptr)
        {
            neighbourIdx = m_nodePool->addNodeIdx(neighbourRef, bucket);
            if (neighbourIdx == 0)
            {
                m_query.status |= kDtOutOfNodes;
                return;
            }
            neighbour = m_nodePool->getNodeAtIdx(neighbourIdx);
        }
    }

    SearchNodeData& known = m_nodeData[neighbourIdx - 1];
    if (neighbour->flags == 0)
    {
        // The list's first link to the neighbour is this one: getPortalPoints would find it again.
        float left[3], right[3];
        uint8_t fromType, toType;
        if (link != nullptr && currentPoly->getType() == kPolyTypeGround && poly != nullptr && poly->getType() == kPolyTypeGround && link->edge < currentPoly->vertCount)
            GroundPortal(currentTile, currentPoly, *link, left, right);
        else if (dtStatusFailed(getPortalPoints(current->id, neighbourRef, left, right, fromType, toType)))
            return;
        const float lengthSqr = dtDistSqr3(left, right);
        if (lengthSqr > kMinPortalLengthSqr)
        {
            float portal[3], fromLeft[3];
            dtSub3(portal, right, left);
            dtSub3(fromLeft, current->pos, left);
            const float t = (portal[0] * fromLeft[0] + portal[1] * fromLeft[1] + portal[2] * fromLeft[2]) / lengthSqr;
            dtLerp3(neighbour->pos, left, right, dtClamp(t, kPortalMargin, 1.0f - kPortalMargin));
        }
        else
            dtCopy3(neighbour->pos, left);
        // The estimate is the polygon's, not the node's point's: a point-based one is stronger
        // but changes which node reaches a polygon first, and with it the positions, costs and
        // corridors a game gets.
        const float heuristic = neighbourRef != m_query.endRef ? searchHeuristic(neighbourRef, tile, poly, m_query.endPos) : 0.0f;
        known = SearchNodeData { tile, poly, neighbourRef, heuristic, 0 };
    }

    float cost = current->cost + dtDist3(current->pos, neighbour->pos) * currentCostModifier;
    float heuristic;
    if (neighbourRef == m_query.endRef)
    {
        cost += dtDist3(neighbour->pos, m_query.endPos) * GetCostModifier(m_nav, &m_query.filter, m_query.endRef);
        heuristic = 0.0f;
    }
    else
        heuristic = known.heuristic;

    const float total = cost + heuristic;
    if ((neighbour->flags & (kNodeOpen | kNodeClosed)) != 0 && total >= neighbour->total)
        return;

    neighbour->id = neighbourRef;
    neighbour->pidx = currentIdx;
    known.parentRef = current->id;
    neighbour->cost = cost;
    neighbour->total = total;
    neighbour->flags &= ~kNodeClosed;
    if ((neighbour->flags & kNodeOpen) != 0)
        m_openList->modify(neighbour);
    else
    {
        neighbour->flags |= kNodeOpen;
        m_openList->push(neighbour);
    }
}

void dtNavMeshQuery::findNearestNodeToGoal()
{
    // Nodes are handed out in the order the search first reached them, so the first of the
    // nearest wins a tie. The goal's own node, when reached, is at no distance.
    m_query.lastBestNodeCost = FLT_MAX;
    for (int i = 0; i < m_nodePool->getNodeCount(); ++i)
    {
        dtNode* node = m_nodePool->getNodeAtIdx((uint32_t)i + 1);
        const dtMeshTile* tile;
        const dtPoly* poly;
        if (node->flags == 0 || !resolveSearchRef(node->id, &tile, &poly))
            continue;
        const float heuristic = node->id == m_query.endRef ? 0.0f : searchHeuristic(node->id, tile, poly, m_query.endPos);
        if (heuristic < m_query.lastBestNodeCost)
        {
            m_query.lastBestNodeCost = heuristic;
            m_query.lastBestNode = node;
        }
    }
}

dtStatus dtNavMeshQuery::writeNodePath(const dtNodePool* pool, const dtNode* last, dtPolyRef* path, int* pathCount, int maxPath) const
{
    // The chain is walked twice, for its length and then from its end; a chain longer than the
    // pool holds nodes has a loop (costs below zero can make one) and is cut there.
    const int limit = pool->getMaxNodes();
    int length = 0;
    for (const dtNode* node = last; node != nullptr && length < limit; node = pool->getNodeAtIdx(node->pidx))
        length++;
    int index = length - 1;
    for (const dtNode* node = last; node != nullptr && index >= 0; node = pool->getNodeAtIdx(node->pidx), --index)
    {
        if (index < maxPath)
            path[index] = node->id;
    }
    *pathCount = dtMin(length, maxPath);
    return length >= maxPath ? kDtBufferTooSmall : 0;
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (dtStatusFailed(m_query.status) || path == nullptr || maxPath <= 0)
    {
        resetSlicedSearch();
        return kDtFailure | (path == nullptr || maxPath <= 0 ? kDtInvalidParam : 0);
    }

    dtStatus details = m_query.status & kDtStatusDetailMask;
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
    }
    else
    {
        if (m_query.lastBestNode->id != m_query.endRef)
            findNearestNodeToGoal();
        if (m_query.lastBestNode->id != m_query.endRef)
            details |= kDtPartialResult;
        details |= writeNodePath(m_nodePool, m_query.lastBestNode, path, pathCount, maxPath);
    }
    resetSlicedSearch();
    return kDtSuccess | details;
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (existing == nullptr || existingSize <= 0 || path == nullptr || maxPath <= 0)
        return kDtFailure | kDtInvalidParam;
    if (dtStatusFailed(m_query.status))
    {
        resetSlicedSearch();
        return kDtFailure;
    }

    dtStatus details = m_query.status & kDtStatusDetailMask;
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
    }
    else
    {
        // The furthest polygon of the corridor this search reached; a node taken from the pool
        // but never entered (its portal failed) has no chain back to the start.
        const dtNode* furthest = nullptr;
        for (int i = existingSize - 1; i >= 0 && furthest == nullptr; --i)
        {
            const dtNode* node = m_nodePool->findNode(existing[i]);
            if (node != nullptr && (node->flags & (kNodeOpen | kNodeClosed)) != 0)
                furthest = node;
        }
        if (furthest == nullptr)
        {
            resetSlicedSearch();
            return kDtFailure;
        }
        details |= writeNodePath(m_nodePool, furthest, path, pathCount, maxPath);
    }
    resetSlicedSearch();
    return kDtSuccess | details;
}

bool dtNavMeshQuery::isInClosedList(dtPolyRef ref) const
{
    if (m_nodePool == nullptr)
        return false;
    const dtNode* node = m_nodePool->findNode(ref);
    return node != nullptr && (node->flags & kNodeClosed) != 0;
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, uint8_t& fromType, uint8_t& toType) const
{
    const dtMeshTile* fromTile;
    const dtPoly* fromPoly;
    const dtMeshTile* toTile;
    const dtPoly* toPoly;
    if (!resolveSearchRef(from, &fromTile, &fromPoly) || !resolveSearchRef(to, &toTile, &toPoly))
        return kDtFailure | kDtInvalidParam;
    fromType = fromPoly != nullptr ? fromPoly->getType() : (uint8_t)kPolyTypeOffMeshConnection;
    toType = toPoly != nullptr ? toPoly->getType() : (uint8_t)kPolyTypeOffMeshConnection;

    if (fromPoly == nullptr || toPoly == nullptr)
    {
        // A dynamic off-mesh link: its end where the link from one to the other lands.
        const dtLink* found = nullptr;
        for (const dtLink* link = m_nav->GetFirstDynamicLink(fromTile, from); link != nullptr && found == nullptr; link = m_nav->GetNextDynamicLink(fromTile, link))
        {
            if (link->ref == to)
                found = link;
        }
        if (found == nullptr)
            return kDtFailure;
        const dtDynamicOffMeshLinkData* record = fromPoly == nullptr ? m_nav->GetDynamicOffMeshLinkData(from) : m_nav->GetDynamicOffMeshLinkData(to);
        if (record == nullptr)
            return kDtFailure;
        const float* end = found->edge == 0 ? record->startPos : record->endPos;
        dtCopy3(left, end);
        dtCopy3(right, end);
        return kDtSuccess;
    }

    const dtLink* link = nullptr;
    for (uint32_t i = fromPoly->firstLink; i != kDtNullLink; i = fromTile->links[i].next)
    {
        if (fromTile->links[i].ref == to)
        {
            link = &fromTile->links[i];
            break;
        }
    }
    if (link == nullptr)
        return kDtFailure | kDtInvalidParam;

    if (fromType == kPolyTypeOffMeshConnection)
    {
        const float* end = &fromTile->verts[fromPoly->verts[link->edge % kDtVertsPerPolygon] * 3];
        dtCopy3(left, end);
        dtCopy3(right, end);
        return kDtSuccess;
    }
    if (toType == kPolyTypeOffMeshConnection)
    {
        // The connection's end that leads back to this polygon.
        for (uint32_t i = toPoly->firstLink; i != kDtNullLink; i = toTile->links[i].next)
        {
            if (toTile->links[i].ref == from)
            {
                const float* end = &toTile->verts[toPoly->verts[toTile->links[i].edge % kDtVertsPerPolygon] * 3];
                dtCopy3(left, end);
                dtCopy3(right, end);
                return kDtSuccess;
            }
        }
        return kDtFailure | kDtInvalidParam;
    }

    if (link->edge >= fromPoly->vertCount)
        return kDtFailure | kDtInvalidParam;
    GroundPortal(fromTile, fromPoly, *link, left, right);
    return kDtSuccess;
}

dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize, float* straightPath,
    uint8_t* straightPathFlags, dtPolyRef* straightPathRefs, int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    // The start and the end always take a corner each.
    if (maxStraightPath < 2 || straightPath == nullptr || path == nullptr || pathSize <= 0 || path[0] == 0)
        return kDtFailure | kDtInvalidParam;
    StraightPathWriter writer = { straightPath, straightPathFlags, straightPathRefs, straightPathCount, maxStraightPath };

    dtStatus stat = writer.Append(startPos, kDtStraightPathStart, path[0]);
    if (stat != kDtInProgress)
        return stat;

    if (pathSize > 1)
    {
        float apex[3], portalLeft[3], portalRight[3];
        dtCopy3(apex, startPos);
        dtCopy3(portalLeft, apex);
        dtCopy3(portalRight, apex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        uint8_t leftType = kPolyTypeGround, rightType = kPolyTypeGround;
        dtPolyRef leftRef = path[0], rightRef = path[0];
        // One side of the funnel becomes a corner: the new apex, from which both sides start
        // again. Its flags say whether it is the end or the start of a connection.
        const auto turnAt = [&](const float* corner, int cornerIndex, dtPolyRef cornerRef, uint8_t cornerType) {
            dtCopy3(apex, corner);
            apexIndex = cornerIndex;
            const uint8_t flags = cornerRef == 0 ? kDtStraightPathEnd : (cornerType == kPolyTypeOffMeshConnection ? kDtStraightPathOffMeshConnection : 0);
            const dtStatus appended = writer.Append(apex, flags, cornerRef);
            dtCopy3(portalLeft, apex);
            dtCopy3(portalRight, apex);
            leftIndex = rightIndex = apexIndex;
            return appended;
        };

        for (int i = 0; i < pathSize; ++i)
        {
            float left[3], right[3];
            uint8_t fromType, toType;
            if (i + 1 < pathSize)
            {
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], left, right, fromType, toType)))
                {
                    // The corridor breaks here: it ends at the point of this polygon nearest the end.
                    float closest[3];
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return kDtFailure | kDtInvalidParam;
                    writer.Append(closest, 0, path[i]);
                    return writer.Finished(kDtSuccess | kDtPartialResult);
                }
                // A first portal at the start itself turns nothing.
                float t;
                if (i == 0 && dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f))
                    continue;
            }
            else
            {
                dtCopy3(left, endPos);
                dtCopy3(right, endPos);
                toType = kPolyTypeGround;
            }

            if (dtTriArea2D(apex, portalRight, right) <= 0.0f)
            {
                if (SameCorner(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f)
                {
                    dtCopy3(portalRight, right);
                    rightRef = i + 1 < pathSize ? path[i + 1] : 0;
                    rightType = toType;
                    rightIndex = i;
                }
                else
                {
                    stat = turnAt(portalLeft, leftIndex, leftRef, leftType);
                    if (stat != kDtInProgress)
                        return stat;
                    i = apexIndex;
                    continue;
                }
            }

            if (dtTriArea2D(apex, portalLeft, left) >= 0.0f)
            {
                if (SameCorner(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f)
                {
                    dtCopy3(portalLeft, left);
                    leftRef = i + 1 < pathSize ? path[i + 1] : 0;
                    leftType = toType;
                    leftIndex = i;
                }
                else
                {
                    stat = turnAt(portalRight, rightIndex, rightRef, rightType);
                    if (stat != kDtInProgress)
                        return stat;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    // The end replaces a last corner it coincides with, position and all.
    if (*straightPathCount > 0 && SameCorner(&straightPath[(*straightPathCount - 1) * 3], endPos))
    {
        dtCopy3(&straightPath[(*straightPathCount - 1) * 3], endPos);
        writer.SetLast(kDtStraightPathEnd, 0);
        return writer.Finished(kDtSuccess);
    }
    writer.Append(endPos, kDtStraightPathEnd, 0);
    return writer.Finished(kDtSuccess);
}
