/*
 * Gathers the walls near a position into a short list, nearest first. update() stores the position
 * as the centre, asks the mesh query for the polygons around it, and hands their wall segments
 * within range to addSegment(), which keeps the order and the size limit. The centre tells a
 * caller where the list was made, and reset() moves it to FLT_MAX so that no real position seems
 * close to it. Distances are squared and horizontal throughout.
 */
#include "External/Recast/DetourCrowd/Source/DetourLocalBoundary.h"

#include <cfloat>
#include <cstring>

#include "External/Recast/Detour/Source/DetourCommon.h"

dtLocalBoundary::dtLocalBoundary()
{
    memset(m_segments, 0, sizeof(m_segments));
    reset();
}

void dtLocalBoundary::reset()
{
    m_center[0] = m_center[1] = m_center[2] = FLT_MAX;
    m_segmentCount = 0;
}

void dtLocalBoundary::addSegment(float distanceSqr, const float* segment)
{
    int place = 0;
    if (m_segmentCount == 0)
        place = 0;
    else if (distanceSqr >= m_segments[m_segmentCount - 1].distance)
    {
        // The list is full and the new wall is no nearer than the farthest one, so it is dropped.
        if (m_segmentCount >= kMaxSegments)
            return;
        place = m_segmentCount;
    }
    else
    {
        // The strict comparison puts a wall in front of those at the same distance, whereas one
        // that equals the last entry is appended behind it.
        while (place < m_segmentCount && m_segments[place].distance < distanceSqr)
            place++;
        // The second limit lets the last entry of a full list be overwritten: with 8 entries and
        // place 2, five move and the eighth is lost. With 3 entries and place 1, both later ones
        // move.
        const int moved = dtMin(m_segmentCount - place, kMaxSegments - place - 1);
        if (moved > 0)
            memmove(&m_segments[place + 1], &m_segments[place], sizeof(Segment) * (size_t)moved);
    }
    memcpy(m_segments[place].points, segment, sizeof(float) * 6);
    m_segments[place].distance = distanceSqr;
    m_segmentCount = dtMin(m_segmentCount + 1, kMaxSegments);
}

void dtLocalBoundary::update(dtPolyRef ref, const float* pos, float collisionQueryRange, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    const int kMaxPolys = 16;
    const int kMaxWalls = 18;
    if (ref == 0)
    {
        reset();
        return;
    }

    dtCopy3(m_center, pos);
    dtPolyRef polys[kMaxPolys];
    int polyCount = 0;
    query->findLocalNeighbourhood(ref, pos, collisionQueryRange, filter, polys, nullptr, &polyCount, kMaxPolys);
    m_segmentCount = 0;

    // Squared once here, so that the distances below can be compared without a square root.
    const float rangeSqr = dtSqr(collisionQueryRange);
    for (int i = 0; i < polyCount; ++i)
    {
        float segments[kMaxWalls * 6];
        dtPolyRef neighbours[kMaxWalls];
        int segmentCount = 0;
        query->getPolyWallSegments(polys[i], filter, segments, neighbours, &segmentCount, kMaxWalls);
        for (int k = 0; k < segmentCount; ++k)
        {
            // A portal the agent may pass through is no wall.
            if (neighbours[k] != 0 && filter->passFlags(query->getPolygonFlags(neighbours[k])))
                continue;
            const float* s = &segments[k * 6];
            float t = 0.0f;
            // Only the distance is used; t, the place of the nearest point along the segment, is
            // not needed.
            const float distanceSqr = dtDistancePtSegSqr2D(pos, s, s + 3, t);
            if (distanceSqr > rangeSqr)
                continue;
            addSegment(distanceSqr, s);
        }
    }
}
