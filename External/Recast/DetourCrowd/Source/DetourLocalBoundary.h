// The eight nearest wall segments around one crowd agent, refreshed when the agent has moved far
// enough; the avoidance query steers clear of them.
#pragma once

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

class dtLocalBoundary
{
public:
    static const int kMaxSegments = 8;

    dtLocalBoundary();

    void reset();
    // Sorted insertion by squared horizontal distance; the farthest falls out of a full list.
    void addSegment(float distanceSqr, const float* segment);
    void update(dtPolyRef ref, const float* pos, float collisionQueryRange, dtNavMeshQuery* query, const dtQueryFilter* filter);

    const float* getCenter() const { return m_center; }
    int getSegmentCount() const { return m_segmentCount; }
    const float* getSegment(int i) const { return m_segments[i].points; }
    float getSegmentDistance(int i) const { return m_segments[i].distance; }

private:
    struct Segment
    {
        float points[6];
        float distance;
    };

    float m_center[3];
    Segment m_segments[kMaxSegments];
    int m_segmentCount;
};
