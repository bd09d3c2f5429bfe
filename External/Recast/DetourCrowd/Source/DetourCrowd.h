// The crowd simulation: every navigation agent and cylinder obstacle of the running game, each
// agent with its path corridor, wall boundary and neighbours; move requests turned into path
// searches through the path queue; the avoidance parameter sets; the occupied off-mesh links;
// and the preparation of each frame's update (move requests, topology optimisation, the
// proximity grid). All memory comes from the navigation allocator.
//
// Handles carry a generation above the slot index, so that a handle kept past its agent's or
// obstacle's removal is refused instead of driving whatever took the slot next.
#pragma once

#include <cstdint>

#include "External/Recast/DetourCrowd/Source/DetourLocalBoundary.h"
#include "External/Recast/DetourCrowd/Source/DetourObstacleAvoidance.h"
#include "External/Recast/DetourCrowd/Source/DetourOccupied.h"
#include "External/Recast/DetourCrowd/Source/DetourPathCorridor.h"
#include "External/Recast/DetourCrowd/Source/DetourPathQueue.h"
#include "External/Recast/DetourCrowd/Source/DetourProximityGrid.h"

// -1 for none; otherwise the slot index in the low kDtCrowdSlotBits bits and the slot's
// generation above it.
struct dtCrowdHandle
{
    int32_t index = -1;
};

const int kDtCrowdSlotBits = 20;
const int32_t kDtCrowdSlotMask = (1 << kDtCrowdSlotBits) - 1;
const int kDtCrowdGenerationLimit = 1 << (31 - kDtCrowdSlotBits);

inline int dtCrowdHandleSlot(dtCrowdHandle handle)
{
    return handle.index < 0 ? -1 : (int)(handle.index & kDtCrowdSlotMask);
}

const int kDtCrowdMaxNeighbours = 8;
const int kDtCrowdMaxCorners = 4;
const int kDtCrowdMaxPathResult = 256;
const int kDtCrowdMaxObstacleAvoidanceParams = 5;
const int kDtCrowdMaxTempPath = 32;
// The update's jobs at most; each owns one navigation query.
const int kDtCrowdMaxJobs = 16;

class JobScheduler;

// The timers a crowd update may start through its context; 0 and values past 9 name none.
enum dtTimerLabel
{
    kDtTimerAvoidance = 1,
    kDtTimerAvoidanceSampling = 2,
    kDtTimerProximity = 3,
    kDtTimerProximityInsert = 4,
    kDtTimerProximityCollect = 5,
    kDtTimerPathFinding = 6,
    kDtTimerPathFollowing = 7,
    kDtTimerPathFollowingLate = 8,
    kDtTimerCollision = 9
};

// What the crowd reports its work to: log lines and nested timers. The base class does nothing;
// timers are only started while the timer flag is set.
class dtContext
{
public:
    explicit dtContext(bool enabled = true) : m_logEnabled(enabled), m_timerEnabled(enabled) {}
    virtual ~dtContext() {}

    void enableLog(bool enabled) { m_logEnabled = enabled; }
    void enableTimer(bool enabled) { m_timerEnabled = enabled; }
    bool isLogEnabled() const { return m_logEnabled; }
    bool isTimerEnabled() const { return m_timerEnabled; }
    void resetLog()
    {
        if (m_logEnabled)
            doResetLog();
    }
    void resetTimers()
    {
        if (m_timerEnabled)
            doResetTimers();
    }
    void startTimer(dtTimerLabel label)
    {
        if (m_timerEnabled)
            doStartTimer(label);
    }
    void stopTimer(dtTimerLabel label)
    {
        if (m_timerEnabled)
            doStopTimer(label);
    }
    float getAccumulatedTime(dtTimerLabel label) const { return m_timerEnabled ? doGetAccumulatedTime(label) : -1.0f; }

protected:
    virtual void doResetLog() {}
    virtual void doLog(int /*category*/, const char* /*message*/, int /*length*/) {}
    virtual void doResetTimers() {}
    virtual void doStartTimer(dtTimerLabel) {}
    virtual void doStopTimer(dtTimerLabel) {}
    virtual float doGetAccumulatedTime(dtTimerLabel) const { return -1.0f; }

    bool m_logEnabled;
    bool m_timerEnabled;
};

enum dtCrowdUpdateFlags
{
    kDtCrowdObstacleAvoidance = 1,
    kDtCrowdAutoTraverseOffMesh = 2,
    kDtCrowdAutoBraking = 4
};

enum dtCrowdAgentState
{
    kDtCrowdAgentIdle = 0,
    kDtCrowdAgentWalking = 1,
    kDtCrowdAgentOffMesh = 2,
    kDtCrowdAgentWaitingAtLink = 3
};

struct dtCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int32_t priority;
    uint8_t updateFlags;
    uint8_t obstacleAvoidanceType;
    uint32_t walkableMask;
};

struct dtCrowdNeighbour
{
    // Below the active agent count an index into the active agents, else the active agent count
    // plus an index into the active obstacles.
    int32_t index;
    float time;
};

struct dtCrowdAgent
{
    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNeighbour neighbours[kDtCrowdMaxNeighbours];
    // While the slot is free: the next free slot.
    int32_t neighbourCount;
    dtPolyRef cornerPolys[kDtCrowdMaxCorners];
    float cornerVerts[kDtCrowdMaxCorners * 3];
    uint8_t cornerFlags[kDtCrowdMaxCorners];
    int32_t cornerCount;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float plannedVelocity[3];
    float actualVelocity[3];
    // -1 when not computed since the last change; +infinity while the end is not known.
    float remainingDistance;
    float topologyOptTime;
    float desiredSpeed;
    uint8_t state;
    bool active;
    bool stopped;
    bool braking;
    bool hasMoveRequest;
};

struct dtCrowdAgentAnimation
{
    float entryPosition[3];
    float linkStart[3];
    float linkEnd[3];
    dtPolyRef linkRef;
    float travelled;
    float length;
};

struct dtCrowdObstacle
{
    float position[3];
    float velocity[3];
    float radius;
    float height;
};

class dtCrowd
{
public:
    dtCrowd();
    ~dtCrowd();
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    bool init(int capacity, int maxPathQueueIterations);
    // False when a query cannot be made; the crowd then has no mesh.
    bool setNavMesh(const dtNavMesh* nav, float maxAgentRadius);
    void setHeightMeshQuery(const dtHeightQuery* heightQuery);
    void purge();

    bool addAgent(dtCrowdHandle& handle, const float* position, const dtCrowdAgentParams* params);
    void removeAgent(dtCrowdHandle& handle);
    // Null for a handle that names no live agent.
    dtCrowdAgent* getAgent(dtCrowdHandle handle);
    const dtCrowdAgent* getAgent(dtCrowdHandle handle) const;
    dtCrowdAgentAnimation* getAgentAnimation(dtCrowdHandle handle);
    // By slot index; null outside the slots.
    dtQueryFilter* getAgentFilter(int slot);
    const dtCrowdAgent* getAgentAtSlot(int slot) const;
    dtCrowdAgent* getAgentAtSlot(int slot);
    dtCrowdAgentAnimation* getAgentAnimationAtSlot(int slot);
    bool IsValidAgentHandle(dtCrowdHandle handle) const { return ResolveAgent(handle) >= 0; }

    void initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count);
    void updateAgentFilterCost(int slot, int area, float cost);
    void UpdateFilterCost(int area, float cost);
    void updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params);
    void updateAgentVelocity(dtCrowdHandle handle, const float* velocity);
    void stopAgent(dtCrowdHandle handle);
    void resumeAgent(dtCrowdHandle handle);

    bool requestMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* position);
    bool adjustMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* position);
    void setAgentPath(dtCrowdHandle handle, const float* pathStart, const float* pathEnd, const dtPolyRef* path, int count, bool partial);
    void resetAgentPath(dtCrowdHandle handle);
    bool remapAgentPathStart(dtCrowdHandle handle);
    void moveAgent(dtCrowdHandle handle, const float* position);
    void updateAgentPosition(dtCrowdHandle handle, const float* position);
    void completeOffMeshLink(int slot);
    float CalculateRemainingPath(dtCrowdHandle handle) const;
    void getSteerTarget(float* target, const dtCrowdAgent* agent) const;

    bool IsRefOccupied(dtPolyRef ref) const { return m_occupiedLinks.contains(ref); }
    void OccupyRef(dtPolyRef ref) { m_occupiedLinks.insert(ref); }

    bool AddObstacle(dtCrowdHandle& handle);
    bool RemoveObstacle(dtCrowdHandle& handle);
    void SetObstaclePosition(dtCrowdHandle handle, const float* position);
    void SetObstacleVelocity(dtCrowdHandle handle, const float* velocity);
    void SetObstacleDimensions(dtCrowdHandle handle, const float* radiusHeight);
    // Null for a handle that names no obstacle in use.
    const dtCrowdObstacle* GetObstacle(dtCrowdHandle handle) const;

    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int index) const;
    void setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params);

    // Moves requests on, optimises one agent's topology, rebuilds the occupied links and the
    // proximity grid, timing the first two and the grid in the context (may be null); returns
    // the active agent count.
    int prepareUpdate(float dt, dtContext* context = nullptr);
    // One frame: prepareUpdate, then the staged update with the scheduler's workers (null runs
    // every stage on the calling thread).
    void update(float dt, dtContext* context, JobScheduler* scheduler);

    int getAgentCount() const { return m_maxAgents; }
    int getObstacleCapacity() const { return m_maxObstacles; }
    int getActiveAgentCount() const { return m_activeAgentCount; }
    const int* getActiveAgentIds() const { return m_activeAgentIds; }
    int getActiveObstacleCount() const { return m_activeObstacleCount; }
    const int* getActiveObstacleIds() const { return m_activeObstacleIds; }
    int getMoveRequestCount() const { return m_moveRequestCount; }
    const float* getQueryExtents() const { return m_queryExtents; }
    const dtProximityGrid* getGrid() const { return m_grid; }
    dtPathQueue* getPathQueue() { return &m_pathQueue; }
    dtNavMeshQuery* getNavMeshQuery() { return m_navQuery; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_navQuery; }
    const dtOccupiedOffMeshLinks& getOccupiedLinks() const { return m_occupiedLinks; }
    // The query of update job i; null without a mesh.
    dtNavMeshQuery* getJobQuery(int job) { return job >= 0 && job < kDtCrowdMaxJobs ? m_jobQueries[job] : nullptr; }
    const dtQueryFilter* getAgentFilters() const { return m_agentFilters; }
    const dtCrowdAgent* getAgents() const { return m_agents; }
    dtCrowdAgent* getAgents() { return m_agents; }
    dtCrowdAgentAnimation* getAgentAnimations() { return m_agentAnimations; }
    const dtCrowdObstacle* getObstacleAtSlot(int slot) const { return slot >= 0 && slot < m_maxObstacles ? &m_obstacles[slot] : nullptr; }
    const dtObstacleAvoidanceParams* getAllObstacleAvoidanceParams() const { return m_obstacleAvoidanceParams; }

private:
    enum MoveRequestState
    {
        kRequestFailed = 0,
        kRequestValid = 1,
        kRequestRequesting = 2,
        kRequestWaitingForPath = 3,
        kRequestAdjusting = 4
    };

    struct MoveRequest
    {
        uint8_t state;
        int32_t agentIndex;
        // The generation of the agent that asked, so that a request left by a removed agent
        // never steers the slot's next occupant.
        uint16_t agentGeneration;
        dtPolyRef targetRef;
        float targetPos[3];
        dtPathQueueRef pathQueueRef;
        dtPolyRef adjustRef;
        float adjustPos[3];
        dtPolyRef tempPath[kDtCrowdMaxTempPath];
        int32_t tempPathCount;
    };

    int ResolveAgent(dtCrowdHandle handle) const;
    int ResolveObstacle(dtCrowdHandle handle) const;
    dtCrowdHandle MakeHandle(int slot, const uint16_t* generations) const;
    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    void RebuildGrid();
    bool RequestIsCurrent(const MoveRequest& request) const;
    void InitializeAgentSlot(int slot, int nextFree);
    void ReleaseOccupiedLink(int slot);
    void MarkPathStale(int slot);
    void ApplyParameters(int slot, const dtCrowdAgentParams* params);
    void ResetAgentPathAt(int slot);
    void UpdateCorners(int slot);
    // The live agent's pending request, or a new one; the agent walks (unless off-mesh) with a
    // pending request. Null for a bad handle, polygon 0 or a full list.
    MoveRequest* BeginMoveRequest(dtCrowdHandle handle, dtPolyRef ref, bool& appended);
    void UpdateMoveRequests();
    void FinishPathSearch(MoveRequest& request);
    void UpdateTopologyOptimization(float dt);
    void RebuildProximityGrid();
    void FreeJobQueries();

    int m_maxAgents;
    int m_freeAgentHead;
    int m_maxPathQueueIterations;
    dtCrowdAgent* m_agents;
    dtCrowdAgentAnimation* m_agentAnimations;
    dtQueryFilter* m_agentFilters;
    uint16_t* m_agentGenerations;
    dtPathQueue m_pathQueue;
    dtObstacleAvoidanceParams m_obstacleAvoidanceParams[kDtCrowdMaxObstacleAvoidanceParams];
    dtProximityGrid* m_grid;
    dtPolyRef* m_pathResult;
    dtOccupiedOffMeshLinks m_occupiedLinks;
    int* m_activeAgentIds;
    int* m_activeObstacleIds;
    int m_activeAgentCount;
    int m_activeObstacleCount;
    int m_maxObstacles;
    int m_obstacleCount;
    uint8_t* m_obstacleUsed;
    uint16_t* m_obstacleGenerations;
    dtCrowdObstacle* m_obstacles;
    float m_queryExtents[3];
    MoveRequest* m_moveRequests;
    int m_moveRequestCount;
    dtNavMeshQuery* m_navQuery;
    dtNavMeshQuery* m_jobQueries[kDtCrowdMaxJobs];
};

// The length of the known rest of the path: through the corners when the last ends the path,
// straight to the target on a corridor of one polygon, else +infinity.
float dtCalculateKnownPathLength(const float* position, const float* cornerVerts, const uint8_t* cornerFlags, int cornerCount, const dtPathCorridor& corridor);

dtCrowd* dtAllocCrowd();
void dtFreeCrowd(dtCrowd* crowd);
