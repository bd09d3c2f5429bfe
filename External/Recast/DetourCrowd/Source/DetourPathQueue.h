// Full path searches spread over frames: eight request slots served round-robin within an
// iteration budget per update, on the queue's own query. Each search remembers the mesh's
// change counter at its start, so that a path found on an outdated mesh reads as stale.
#pragma once

#include <cstdint>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"

typedef uint32_t dtPathQueueRef;
const dtPathQueueRef kDtPathQueueInvalid = 0;

class dtPathQueue
{
public:
    static const int kMaxQueue = 8;
    // An uncollected result is freed by the update that sees it finished for this many times.
    static const int kMaxKeepAlive = 3;

    dtPathQueue();
    ~dtPathQueue();
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    bool init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav);
    void purge();

    // 0 when every slot is taken.
    dtPathQueueRef request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter);
    void update(int maxIterations);

    dtStatus getRequestStatus(dtPathQueueRef ref) const;
    dtStatus getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathCount, uint32_t* timestamp, int maxPath);
    void setStaleInProgress(dtPathQueueRef ref);

    dtNavMeshQuery* getNavQuery() { return m_navQuery; }
    // Where the handle counter stands; tests move it to its wrap-around.
    void SetNextHandle(dtPathQueueRef next) { m_nextHandle = next == kDtPathQueueInvalid ? 1 : next; }

private:
    struct PathQuery
    {
        dtPathQueueRef ref;
        float startPos[3];
        float endPos[3];
        dtPolyRef startRef;
        dtPolyRef endRef;
        dtPolyRef* path;
        int pathCount;
        dtStatus status;
        int keepAlive;
        uint32_t timestamp;
        dtQueryFilter filter;
    };

    PathQuery* FindSlot(dtPathQueueRef ref);

    PathQuery m_queue[kMaxQueue];
    dtPathQueueRef m_nextHandle;
    int m_maxPathSize;
    uint32_t m_queueHead;
    dtNavMeshQuery* m_navQuery;
};
