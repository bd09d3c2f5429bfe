/*
 * Serves path requests one search at a time: request fills a free slot and hands out a handle,
 * update drives the slot under the queue head from its start to a finished path, and getPathResult
 * copies the path out and frees the slot. A slot's status carries its progress, with 0 for a
 * request not yet begun. An unfinished search lives in the shared query between updates, so the
 * head stays on its slot meanwhile. init must succeed first; before it, and after purge, requests
 * are refused and update does nothing.
 */
#include "External/Recast/DetourCrowd/Source/DetourPathQueue.h"

#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

dtPathQueue::dtPathQueue() : m_nextHandle(1), m_maxPathSize(0), m_queueHead(0), m_navQuery(nullptr)
{
    for (PathQuery& q : m_queue)
    {
        q.ref = kDtPathQueueInvalid;
        memset(q.startPos, 0, sizeof(q.startPos));
        memset(q.endPos, 0, sizeof(q.endPos));
        q.startRef = q.endRef = 0;
        q.path = nullptr;
        q.pathCount = 0;
        q.status = 0;
        q.keepAlive = 0;
        q.timestamp = 0;
    }
}

dtPathQueue::~dtPathQueue()
{
    purge();
}

void dtPathQueue::purge()
{
    dtFreeNavMeshQuery(m_navQuery);
    m_navQuery = nullptr;
    for (PathQuery& q : m_queue)
    {
        dtFree(q.path);
        q.path = nullptr;
        q.ref = kDtPathQueueInvalid;
        q.status = 0;
    }
}

bool dtPathQueue::init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav)
{
    // Releases what an earlier init allocated, so a repeated init does not leak; a refused size
    // therefore also leaves the queue empty.
    purge();
    if (maxPathSize <= 0)
        return false;
    m_navQuery = dtAllocNavMeshQuery(nav, maxSearchNodeCount);
    if (m_navQuery == nullptr)
        return false;
    m_maxPathSize = maxPathSize;
    for (PathQuery& q : m_queue)
    {
        q.ref = kDtPathQueueInvalid;
        q.status = 0;
        q.path = (dtPolyRef*)dtAlloc(sizeof(dtPolyRef) * (size_t)maxPathSize);
        if (q.path == nullptr)
        {
            purge();
            return false;
        }
    }
    m_queueHead = 0;
    return true;
}

dtPathQueue::PathQuery* dtPathQueue::FindSlot(dtPathQueueRef ref)
{
    // Free slots hold this same value, so without the test a lookup of 0 would return one of them.
    if (ref == kDtPathQueueInvalid)
        return nullptr;
    for (PathQuery& q : m_queue)
        if (q.ref == ref)
            return &q;
    return nullptr;
}

dtPathQueueRef dtPathQueue::request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter)
{
    PathQuery* slot = nullptr;
    for (PathQuery& q : m_queue)
    {
        if (q.ref == kDtPathQueueInvalid && q.path != nullptr)
        {
            slot = &q;
            break;
        }
    }
    if (slot == nullptr)
        return kDtPathQueueInvalid;

    const dtPathQueueRef ref = m_nextHandle++;
    // Skips the invalid value at the wrap: handle 4294967295 is followed by 1.
    if (m_nextHandle == kDtPathQueueInvalid)
        m_nextHandle = 1;

    slot->ref = ref;
    dtCopy3(slot->startPos, startPos);
    dtCopy3(slot->endPos, endPos);
    slot->startRef = startRef;
    slot->endRef = endRef;
    slot->status = 0;
    slot->pathCount = 0;
    slot->keepAlive = 0;
    // Kept by value, because the search is given a pointer to it and may run on over later
    // updates, after the caller's filter has changed.
    slot->filter = *filter;
    return ref;
}

void dtPathQueue::update(int maxIterations)
{
    if (m_navQuery == nullptr)
        return;
    int budget = maxIterations;
    for (int i = 0; i < kMaxQueue; ++i)
    {
        // The head is never reduced here; it wraps at a multiple of eight, so the turn order
        // survives the wrap.
        PathQuery& q = m_queue[m_queueHead % kMaxQueue];
        if (q.ref == kDtPathQueueInvalid)
        {
            m_queueHead++;
            continue;
        }

        if (dtStatusSucceed(q.status) || dtStatusFailed(q.status))
        {
            if (++q.keepAlive >= kMaxKeepAlive)
            {
                q.ref = kDtPathQueueInvalid;
                q.status = 0;
            }
            m_queueHead++;
            continue;
        }

        if (q.status == 0)
        {
            q.status = m_navQuery->initSlicedFindPath(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
            const dtNavMesh* nav = m_navQuery->getAttachedNavMesh();
            q.timestamp = nav != nullptr ? nav->GetChangeCounter() : 0;
        }
        if (dtStatusInProgress(q.status))
        {
            int iterations = 0;
            q.status = m_navQuery->updateSlicedFindPath(budget, &iterations);
            budget -= iterations;
        }
        if (dtStatusSucceed(q.status))
            q.status = m_navQuery->finalizeSlicedFindPath(q.path, &q.pathCount, m_maxPathSize);

        // With a budget of 100, a search that ends after 30 iterations leaves 70 for the next
        // slot. One that uses up all 100 keeps the head in place, and the next update resumes it
        // there.
        if (budget <= 0)
            break;
        m_queueHead++;
    }
}

dtStatus dtPathQueue::getRequestStatus(dtPathQueueRef ref) const
{
    for (const PathQuery& q : m_queue)
        if (ref != kDtPathQueueInvalid && q.ref == ref)
            return q.status;
    return kDtFailure;
}

dtStatus dtPathQueue::getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathCount, uint32_t* timestamp, int maxPath)
{
    PathQuery* q = FindSlot(ref);
    if (q == nullptr)
        return kDtFailure;
    // Freeing the slot first loses nothing, as its buffer stays allocated and is still read below.
    // The handle is dead from here on, so a second call with it fails.
    q->ref = kDtPathQueueInvalid;
    q->status = 0;
    const int count = dtMax(0, dtMin(q->pathCount, maxPath));
    if (count > 0)
        memcpy(path, q->path, sizeof(dtPolyRef) * (size_t)count);
    *pathCount = count;
    *timestamp = q->timestamp;
    return kDtSuccess;
}

void dtPathQueue::setStaleInProgress(dtPathQueueRef ref)
{
    PathQuery* q = FindSlot(ref);
    // A request still waiting at status 0 is left alone, since update stores a fresh counter when
    // its search begins.
    if (q != nullptr && dtStatusInProgress(q->status))
        q->timestamp = 0;
}
