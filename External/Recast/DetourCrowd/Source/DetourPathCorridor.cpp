/*
 * Keeps a path of polygon references from the polygon of m_pos to that of m_target and patches it
 * in place. Moves of either end go through MoveEnd, shortcuts through a raycast or a short sliced
 * search; each hands the polygons it got to a dtMerge function, which rewrites m_path within
 * m_maxPath. init has to allocate the buffer before a path can be held, and reset places the agent
 * before setCorridor supplies the target and the rest. Staleness is separate from validity: it
 * compares m_timestamp with the mesh's change counter.
 */
#include "External/Recast/DetourCrowd/Source/DetourPathCorridor.h"

#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// The last path entry (scanning from the end) that occurs in visited, and the earliest place it
// occurs there; false when the two share no polygon.
bool FindFurthestCommon(const dtPolyRef* path, int n, const dtPolyRef* visited, int m, int& pathIndex, int& visitedIndex)
{
    // Going backwards finds the shared polygon furthest along the path, so a merge drops as much
    // of the walked part as it can. Path 1, 2, 3 with visited 2, 5, 2 gives path index 1 and
    // visited index 0.
    for (int i = n - 1; i >= 0; --i)
    {
        for (int j = 0; j < m; ++j)
        {
            if (path[i] == visited[j])
            {
                pathIndex = i;
                visitedIndex = j;
                return true;
            }
        }
    }
    return false;
}

// Keeps path[from..n) behind the first `front` entries, cut to the capacity; returns the count of
// the kept tail.
int ShiftTail(dtPolyRef* path, int n, int max, int from, int front)
{
    int size = dtMax(0, n - from);
    // Without enough room the far end of the path is lost, not the new front: with n = 4, max = 4,
    // from = 1 and front = 3, one of the three tail entries stays.
    if (front + size > max)
        size = max - front;
    // Source and destination overlap in the same buffer, which memcpy does not allow.
    if (size > 0)
        memmove(path + front, path + from, sizeof(dtPolyRef) * (size_t)size);
    return dtMax(0, size);
}

const int kMaxCorridorVisited = 16;
const int kMaxCorridorShortcut = 32;
const float kMinCorridorCornerDistanceSqr = 0.0001f;
}

int dtMergeCorridorStartMoved(dtPolyRef* path, int n, int max, const dtPolyRef* visited, int m)
{
    int common = -1, occurrence = -1;
    if (!FindFurthestCommon(path, n, visited, m, common, occurrence))
        return n;

    // The visited polygons from the newest back to the common one, newest first.
    const int front = dtMin(m - occurrence, max);
    // The tail has to move before the front is written over it. It starts after the common polygon
    // because the visited list supplies that one: path 1, 2, 3 with visited 1, 7 becomes 7, 1 and
    // then 2, 3.
    const int size = ShiftTail(path, n, max, common + 1, front);
    for (int i = 0; i < front; ++i)
        path[i] = visited[m - 1 - i];
    return front + size;
}

// Cuts the path after its first entry that occurs in visited and appends what was visited after
// that. Scanning forwards lets a target that moves back along the path drop the end: path 1, 2, 3
// with visited 3, 2 becomes 1, 2.
int dtMergeCorridorEndMoved(dtPolyRef* path, int n, int max, const dtPolyRef* visited, int m)
{
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < m; ++j)
        {
            if (path[i] != visited[j])
                continue;
            const int kept = i + 1, from = j + 1;
            // What does not fit is left off at the far end: with max = 4, path 1, 2, 3 and visited
            // 3, 4, 5 only 4 is appended.
            const int count = dtMax(0, dtMin(m - from, max - kept));
            if (count > 0)
                memcpy(path + kept, visited + from, sizeof(dtPolyRef) * (size_t)count);
            return kept + count;
        }
    }
    return n;
}

int dtMergeCorridorStartShortcut(dtPolyRef* path, int n, int max, const dtPolyRef* visited, int m)
{
    int common = -1, occurrence = -1;
    // With the common polygon first in visited there is nothing in front of it to put into the
    // path.
    if (!FindFurthestCommon(path, n, visited, m, common, occurrence) || occurrence == 0)
        return n;

    const int front = dtMin(occurrence, max);
    // Here the common polygon stays with the tail, and visited supplies only what comes before it,
    // in its own order. Path 1, 2, 3, 4, 5 with visited 1, 9, 4 has common = 3 and front = 2,
    // which gives 1, 9, 4, 5.
    const int size = ShiftTail(path, n, max, common, front);
    for (int i = 0; i < front; ++i)
        path[i] = visited[i];
    return front + size;
}

dtPathCorridor::~dtPathCorridor()
{
    freePath();
}

dtPathCorridor& dtPathCorridor::operator=(dtPathCorridor&& other)
{
    // Without this check a self-assignment would free the buffer it is about to take.
    if (this == &other)
        return *this;
    freePath();
    dtCopy3(m_pos, other.m_pos);
    dtCopy3(m_target, other.m_target);
    m_nav = other.m_nav;
    m_path = other.m_path;
    m_pathCount = other.m_pathCount;
    m_maxPath = other.m_maxPath;
    m_stateFlags = other.m_stateFlags;
    m_timestamp = other.m_timestamp;
    // The source must give up the pointer, or both destructors would free the same buffer.
    other.m_path = nullptr;
    other.m_pathCount = other.m_maxPath = 0;
    return *this;
}

uint32_t dtPathCorridor::MeshCounter() const
{
    // Without a mesh the counter is 0, the value isPathStale takes as stale, so such a corridor
    // reads as stale after init or reset.
    return m_nav != nullptr ? m_nav->GetChangeCounter() : 0;
}

bool dtPathCorridor::init(const dtNavMesh* nav, int maxPath)
{
    // Lets init be called again without leaking; when it fails, the count and the capacity are
    // both 0.
    freePath();
    m_nav = nav;
    if (maxPath <= 0)
        return false;
    m_path = (dtPolyRef*)dtAlloc(sizeof(dtPolyRef) * (size_t)maxPath);
    if (m_path == nullptr)
        return false;
    m_maxPath = maxPath;
    m_pathCount = 0;
    m_stateFlags = kDtPathCorridorValid;
    m_timestamp = MeshCounter();
    return true;
}

void dtPathCorridor::freePath()
{
    dtFree(m_path);
    m_path = nullptr;
    m_pathCount = 0;
    m_maxPath = 0;
}

void dtPathCorridor::reset(dtPolyRef ref, const float* pos)
{
    dtCopy3(m_pos, pos);
    dtCopy3(m_target, pos);
    m_pathCount = 0;
    // Without a buffer the position and the target are still set, but the path stays empty.
    if (m_maxPath > 0)
    {
        m_path[0] = ref;
        m_pathCount = 1;
    }
    m_stateFlags = kDtPathCorridorValid;
    m_timestamp = MeshCounter();
}

// Leaves m_pos and m_timestamp alone: the caller places the agent with reset and, for a path found
// earlier, passes on its time with setTimestamp.
void dtPathCorridor::setCorridor(const float* target, const dtPolyRef* polys, int count, bool partial)
{
    dtCopy3(m_target, target);
    m_pathCount = dtClamp(count, 0, m_maxPath);
    // getPath hands out m_path for writing, so polys may point into it; memmove copes with that.
    if (m_pathCount > 0)
        memmove(m_path, polys, sizeof(dtPolyRef) * (size_t)m_pathCount);
    m_stateFlags = (uint8_t)((m_pathCount > 0 ? kDtPathCorridorValid : 0) | (partial ? kDtPathCorridorPartial : 0));
}

void dtPathCorridor::setToEnd()
{
    if (m_pathCount == 0)
        return;
    dtCopy3(m_pos, m_target);
    m_path[0] = m_path[m_pathCount - 1];
    m_pathCount = 1;
}

bool dtPathCorridor::isPathStale() const
{
    // 0 is the mark left by SetPathStale(true) and stays stale whatever the counter says.
    return m_timestamp == 0 || m_timestamp != MeshCounter();
}

void dtPathCorridor::SetPathValid(bool valid)
{
    m_stateFlags = (uint8_t)(valid ? (m_stateFlags | kDtPathCorridorValid) : (m_stateFlags & ~kDtPathCorridorValid));
}

void dtPathCorridor::SetPathPartial(bool partial)
{
    m_stateFlags = (uint8_t)(partial ? (m_stateFlags | kDtPathCorridorPartial) : (m_stateFlags & ~kDtPathCorridorPartial));
}

void dtPathCorridor::SetPathStale(bool stale)
{
    m_timestamp = stale ? 0 : MeshCounter();
}

void dtPathCorridor::MoveEnd(bool start, const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_pathCount == 0)
    {
        SetPathValid(false);
        return;
    }
    float* point = start ? m_pos : m_target;
    float result[3];
    dtPolyRef visited[kMaxCorridorVisited];
    int visitedCount = 0;
    // The walk over the surface starts on the polygon under the end that moves, and that polygon
    // gives the merge its common entry.
    const dtPolyRef from = start ? m_path[0] : m_path[m_pathCount - 1];
    if (dtStatusFailed(query->moveAlongSurface(from, point, pos, filter, result, visited, &visitedCount, kMaxCorridorVisited)))
    {
        SetPathValid(false);
        return;
    }
    m_pathCount = (start ? dtMergeCorridorStartMoved : dtMergeCorridorEndMoved)(m_path, m_pathCount, m_maxPath, visited, visitedCount);

    // The height of the new end polygon at the reached point; the old height when it has none.
    float height = point[1];
    // Has to come after the merge, since only then does the index name the polygon that was
    // reached.
    query->getPolyHeight(start ? m_path[0] : m_path[m_pathCount - 1], result, &height);
    result[1] = height;
    dtCopy3(point, result);
}

void dtPathCorridor::movePosition(const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    // Compares x and z only, so a purely vertical move is ignored; moveTargetPosition has no such
    // shortcut.
    if (dtDistSqr2D(m_pos, pos) == 0.0f)
        return;
    MoveEnd(true, pos, query, filter);
}

void dtPathCorridor::moveTargetPosition(const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    MoveEnd(false, pos, query, filter);
}

bool dtPathCorridor::moveOverOffmeshConnection(dtPolyRef offMeshRef, float* startPos, float* endPos, dtNavMeshQuery* query)
{
    // The link's place and the polygon the agent comes from; a path that starts with the link
    // keeps it and comes from nowhere.
    dtPolyRef prevRef = 0;
    dtPolyRef polyRef = m_pathCount > 0 ? m_path[0] : 0;
    int place = 0;
    // The first pass reads m_path[0] a second time, so place ends one past the link. For west,
    // link, east it is 2, prevRef is west, and the path is cut to east.
    while (place < m_pathCount && polyRef != offMeshRef)
    {
        prevRef = polyRef;
        polyRef = m_path[place];
        place++;
    }
    // Reached when the link is absent, is the last polygon, or the path is empty. The path is left
    // as it was.
    if (place == m_pathCount)
        return false;

    memmove(m_path, m_path + place, sizeof(dtPolyRef) * (size_t)(m_pathCount - place));
    m_pathCount -= place;

    const dtNavMesh* nav = query->getAttachedNavMesh();
    // prevRef tells the mesh from which side the link is entered. A failure here comes after the
    // path was cut, with m_pos unchanged.
    if (nav == nullptr || dtStatusFailed(nav->getOffMeshConnectionPolyEndPoints(prevRef, offMeshRef, startPos, endPos)))
        return false;
    dtCopy3(m_pos, endPos);
    return true;
}

void dtPathCorridor::optimizePathVisibilitySimple(const float* next, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_pathCount == 0)
        return;
    float t = 0.0f, hitPos[3], normal[3];
    dtPolyRef crossed[kMaxCorridorShortcut];
    int crossedCount = 0;
    if (dtStatusFailed(query->raycast(m_path[0], m_pos, next, filter, &t, hitPos, normal, crossed, &crossedCount, kMaxCorridorShortcut)))
        return;
    // A single crossed polygon means the ray never left the first one. A t below about 1 means a
    // wall stopped it before next, so the polygons crossed do not lead there.
    if (crossedCount > 1 && t > 0.99f)
        m_pathCount = dtMergeCorridorStartShortcut(m_path, m_pathCount, m_maxPath, crossed, crossedCount);
}

bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    const int kMaxIterations = 8;
    const int kMaxResult = 8;
    // Two polygons have nothing in between that could be left out.
    if (m_pathCount < 3)
        return false;

    dtStatus status = query->initSlicedFindPath(m_path[0], m_path[m_pathCount - 1], m_pos, m_target, filter);
    if (!dtStatusFailed(status))
        status = query->updateSlicedFindPath(kMaxIterations, nullptr);
    if (!dtStatusSucceed(status))
        return false;

    dtPolyRef result[kMaxResult];
    int resultCount = 0;
    status = query->finalizeSlicedFindPathPartial(m_path, m_pathCount, result, &resultCount, kMaxResult);
    if (!dtStatusSucceed(status) || resultCount <= 0)
        return false;
    // Replaces the start of the path up to the furthest polygon that the result shares with it;
    // the part behind that stays.
    m_pathCount = dtMergeCorridorStartShortcut(m_path, m_pathCount, m_maxPath, result, resultCount);
    return true;
}

dtStatus dtPathCorridor::findCorners(float* cornerVerts, uint8_t* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount, int maxCorners,
    dtNavMeshQuery* query) const
{
    int count = 0;
    const dtStatus status = query->findStraightPath(m_pos, m_target, m_path, m_pathCount, cornerVerts, cornerFlags, cornerPolys, &count, maxCorners);
    if (dtStatusFailed(status))
        count = 0;

    // Corners at the position are reached already, unless the agent stands at a link's start.
    int skipped = 0;
    // The limit is a squared distance, so 0.0001 means 0.01 units: a corner 0.005 away (0.000025)
    // is dropped.
    while (skipped < count && (cornerFlags[skipped] & kDtStraightPathOffMeshConnection) == 0 &&
           dtDistSqr2D(&cornerVerts[skipped * 3], m_pos) <= kMinCorridorCornerDistanceSqr)
        skipped++;
    count -= skipped;
    if (skipped > 0 && count > 0)
    {
        // The callers' arrays are closed up so that index 0 is the next corner to walk to; flags
        // take one byte each, so their count is their size.
        memmove(cornerVerts, cornerVerts + skipped * 3, sizeof(float) * 3 * (size_t)count);
        memmove(cornerFlags, cornerFlags + skipped, (size_t)count);
        if (cornerPolys != nullptr)
            memmove(cornerPolys, cornerPolys + skipped, sizeof(dtPolyRef) * (size_t)count);
    }

    // Corners past a link are worked out once the link is crossed.
    for (int i = 0; i < count; ++i)
    {
        if ((cornerFlags[i] & kDtStraightPathOffMeshConnection) != 0)
        {
            // The link's start itself stays as the last corner, because the agent still has to
            // walk to it.
            count = i + 1;
            break;
        }
    }
    *cornerCount = count;
    return kDtSuccess | (status & kDtPartialResult);
}
