// The path state of one crowd agent: its position on the mesh, its target and the polygons that
// join them. The corridor is patched as the agent and the target move rather than searched anew,
// shortened by visibility and topology checks, and cut behind off-mesh links; it remembers the
// mesh's change counter so that a path made on an older mesh reads as stale.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

// The merges of a visited-polygon list (first visited first) into a corridor path of n entries
// and capacity max; each returns the new count.
int dtMergeCorridorStartMoved(dtPolyRef* path, int n, int max, const dtPolyRef* visited, int m);
int dtMergeCorridorEndMoved(dtPolyRef* path, int n, int max, const dtPolyRef* visited, int m);
int dtMergeCorridorStartShortcut(dtPolyRef* path, int n, int max, const dtPolyRef* visited, int m);

enum dtPathCorridorFlags
{
    kDtPathCorridorValid = 1,
    kDtPathCorridorPartial = 2
};

class dtPathCorridor
{
public:
    dtPathCorridor() = default;
    ~dtPathCorridor();
    dtPathCorridor(const dtPathCorridor&) = delete;
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;
    // Takes the other's path buffer (the crowd moves agent records when it grows).
    dtPathCorridor& operator=(dtPathCorridor&& other);

    bool init(const dtNavMesh* nav, int maxPath);
    void freePath();
    void reset(dtPolyRef ref, const float* pos);
    void setCorridor(const float* target, const dtPolyRef* polys, int count, bool partial);
    void setToEnd();

    bool isPathStale() const;
    bool isPathValid() const { return (m_stateFlags & kDtPathCorridorValid) != 0; }
    bool isPathPartial() const { return (m_stateFlags & kDtPathCorridorPartial) != 0; }
    void SetPathValid(bool valid);
    void SetPathPartial(bool partial);
    void SetPathStale(bool stale);
    uint32_t getTimestamp() const { return m_timestamp; }
    void setTimestamp(uint32_t timestamp) { m_timestamp = timestamp; }

    void movePosition(const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter);
    void moveTargetPosition(const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(dtPolyRef offMeshRef, float* startPos, float* endPos, dtNavMeshQuery* query);
    void optimizePathVisibilitySimple(const float* next, dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    // cornerFlags is required; cornerPolys may be null.
    dtStatus findCorners(float* cornerVerts, uint8_t* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount, int maxCorners, dtNavMeshQuery* query) const;

    const float* getPos() const { return m_pos; }
    const float* getTarget() const { return m_target; }
    dtPolyRef getFirstPoly() const { return m_pathCount > 0 ? m_path[0] : 0; }
    dtPolyRef getLastPoly() const { return m_pathCount > 0 ? m_path[m_pathCount - 1] : 0; }
    const dtPolyRef* getPath() const { return m_path; }
    dtPolyRef* getPath() { return m_path; }
    int getPathCount() const { return m_pathCount; }
    int getMaxPath() const { return m_maxPath; }
    const dtNavMesh* getNavMesh() const { return m_nav; }
    uint8_t getStateFlags() const { return m_stateFlags; }

private:
    uint32_t MeshCounter() const;
    // Moves the position (start) or the target along the surface and merges the polygons crossed
    // into that end of the path; a failed move leaves the path invalid.
    void MoveEnd(bool start, const float* pos, dtNavMeshQuery* query, const dtQueryFilter* filter);

    float m_pos[3] = { 0, 0, 0 };
    float m_target[3] = { 0, 0, 0 };
    const dtNavMesh* m_nav = nullptr;
    dtPolyRef* m_path = nullptr;
    int m_pathCount = 0;
    int m_maxPath = 0;
    uint8_t m_stateFlags = 0;
    uint32_t m_timestamp = 0;
};
