// NavMeshPath: a polygon path between two points of the current level's mesh, with the mesh's
// change counter at the time it was computed and whether it reached its target.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Math/Vector3.h"

enum NavMeshPathStatus
{
    kPathComplete = 0,
    kPathPartial = 1,
    kPathInvalid = 2
};

class NavMeshPath
{
public:
    enum { kMaxPathPolygons = 256 };

    NavMeshPath() : m_Timestamp(0), m_Status(kPathInvalid), m_PolygonCount(0), m_SourcePosition(0, 0, 0), m_TargetPosition(0, 0, 0) {}

    uint32_t GetTimeStamp() const { return m_Timestamp; }
    void SetTimeStamp(uint32_t timestamp) { m_Timestamp = timestamp; }
    NavMeshPathStatus GetStatus() const { return m_Status; }
    void SetStatus(NavMeshPathStatus status) { m_Status = status; }
    dtPolyRef* GetPolygonPath() { return m_Polygons; }
    const dtPolyRef* GetPolygonPath() const { return m_Polygons; }
    int GetPolygonCount() const { return m_PolygonCount; }
    void SetPolygonCount(int count) { m_PolygonCount = count; }
    const Vector3f& GetSourcePosition() const { return m_SourcePosition; }
    void SetSourcePosition(const Vector3f& position) { m_SourcePosition = position; }
    const Vector3f& GetTargetPosition() const { return m_TargetPosition; }
    void SetTargetPosition(const Vector3f& position) { m_TargetPosition = position; }

private:
    uint32_t m_Timestamp;
    NavMeshPathStatus m_Status;
    dtPolyRef m_Polygons[kMaxPathPolygons];
    int m_PolygonCount;
    Vector3f m_SourcePosition;
    Vector3f m_TargetPosition;
};
