/*
 * Manages a growable pool of agents and obstacles on a navigation mesh, addressed by handles that
 * combine a slot with a generation. Calls from outside edit a slot directly or queue a move
 * request, which the next update works on. A tick begins with prepareUpdate, which lists the
 * active slots, rebuilds the occupied links, advances path searches and fills the proximity grid;
 * CrowdUpdateMultiThreaded then takes over. init has to come before setNavMesh, because it purges
 * the queries setNavMesh creates, and addAgent fails without them. Growing the pool moves the
 * agents in memory, so a pointer from getAgent may not outlive the next addAgent.
 */
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowdUpdate.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourCommon.h"

namespace
{
// Sizes the agents' corridors and is also passed to the path queue, so a change affects both.
const int kCorridorCapacity = 256;
const int kPathQueueNodes = 4096;
const int kCrowdQueryNodes = 512;
const int kMaxRequestVisited = 16;
// Grid entries reserved per agent or obstacle slot. RebuildProximityGrid makes the cells so wide
// that a motion box touches at most 2 x 2 of them, which gives 4.
const int kGridItemsPerSlot = 4;
const float kTopologyOptimizationInterval = 0.5f;

// Times a scope: the destructor stops what the constructor started, so an early return cannot
// leave the timer running. With a null context it does nothing.
struct ScopedTimer
{
    ScopedTimer(dtContext* timerContext, dtTimerLabel timerLabel) : context(timerContext), label(timerLabel)
    {
        if (context != nullptr)
            context->startTimer(label);
    }
    ~ScopedTimer()
    {
        if (context != nullptr)
            context->stopTimer(label);
    }
    // A copy would stop the same timer a second time.
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

    dtContext* context;
    dtTimerLabel label;
};

// Returns raw memory in which no constructor has run; the caller has to initialise it. A count of
// zero still asks for one element, so a null result can be read as a failed allocation.
template<typename T>
T* AllocArray(int count)
{
    return (T*)dtAlloc(sizeof(T) * (size_t)dtMax(count, 1));
}

// Moves the first count entries of a per-slot array into its grown copy and frees the old one.
template<typename T>
void MoveInto(T*& array, T* grown, int count)
{
    // On the first growth the old array is still null, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (count > 0)
        memcpy(grown, array, sizeof(T) * (size_t)count);
    // No destructor runs on the old entries, so this fits types that may be copied bytewise.
    // GrowAgents moves dtCrowdAgent objects one by one instead.
    dtFree(array);
    array = grown;
}

// Lets a whole batch of allocations be tested at once, before any of the crowd's members is
// replaced.
template<typename... T>
bool AllAllocated(T*... arrays)
{
    return ((arrays != nullptr) && ...);
}

template<typename... T>
void FreeAll(T*... arrays)
{
    (dtFree(arrays), ...);
}

// Yields values from 1 to kDtCrowdGenerationLimit - 1 and then starts at 1 again, so zero is never
// produced. The sum is made in int and cannot wrap before the comparison.
uint16_t NextGeneration(uint16_t generation)
{
    const int next = generation + 1;
    return (uint16_t)(next >= kDtCrowdGenerationLimit ? 1 : next);
}

void Zero3(float* v)
{
    v[0] = v[1] = v[2] = 0.0f;
}
}

// Gives the length of the rest of the route when it can be told from the corners or the corridor,
// and infinity when it cannot. With a first corner 3 away and a second, final one 4 further on,
// the result is 7.
float dtCalculateKnownPathLength(const float* position, const float* cornerVerts, const uint8_t* cornerFlags, int cornerCount, const dtPathCorridor& corridor)
{
    if (cornerCount > 0)
    {
        // The corner list has limited room. Without the end flag on its last entry the route goes
        // on beyond it, and the sum would come out too short.
        if ((cornerFlags[cornerCount - 1] & kDtStraightPathEnd) == 0)
            return std::numeric_limits<float>::infinity();
        float length = dtDist3(position, cornerVerts);
        for (int i = 1; i < cornerCount; ++i)
            length += dtDist3(&cornerVerts[(i - 1) * 3], &cornerVerts[i * 3]);
        return length;
    }
    // Inside one polygon the way to the target is a straight line, since mesh polygons are convex.
    if (corridor.getPathCount() == 1)
        return dtDist3(position, corridor.getTarget());
    return std::numeric_limits<float>::infinity();
}

dtCrowd* dtAllocCrowd()
{
    return NewNavigationObject<dtCrowd>();
}

void dtFreeCrowd(dtCrowd* crowd)
{
    DeleteNavigationObject(crowd);
}

dtCrowd::dtCrowd()
    : m_maxAgents(0), m_freeAgentHead(0), m_maxPathQueueIterations(0), m_agents(nullptr), m_agentAnimations(nullptr), m_agentFilters(nullptr),
      m_agentGenerations(nullptr), m_grid(nullptr), m_pathResult(nullptr), m_activeAgentIds(nullptr), m_activeObstacleIds(nullptr), m_activeAgentCount(0),
      m_activeObstacleCount(0), m_maxObstacles(0), m_obstacleCount(0), m_obstacleUsed(nullptr), m_obstacleGenerations(nullptr), m_obstacles(nullptr),
      m_moveRequests(nullptr), m_moveRequestCount(0), m_navQuery(nullptr), m_jobQueries{}
{
    Zero3(m_queryExtents);
    for (dtObstacleAvoidanceParams& params : m_obstacleAvoidanceParams)
        params = dtDefaultObstacleAvoidanceParams();
}

// purge leaves the occupied links and the path queue alone, so they are released separately here.
dtCrowd::~dtCrowd()
{
    purge();
    m_occupiedLinks.release();
    m_pathQueue.purge();
}

// Returns the crowd to its empty state and can be run repeatedly: init calls it on new and used
// crowds alike. The pointers are cleared because init may fail halfway, and the destructor then
// purges once more.
void dtCrowd::purge()
{
    // The agents were built by placement new in raw memory, so their destructors are called by
    // hand before the block is freed. m_maxAgents must still hold the old count at this point.
    for (int i = 0; i < m_maxAgents; ++i)
        m_agents[i].~dtCrowdAgent();
    FreeAll(m_agents, m_agentAnimations, m_agentFilters, m_agentGenerations, m_activeAgentIds, m_moveRequests, m_obstacleUsed, m_obstacleGenerations,
        m_obstacles, m_activeObstacleIds, m_pathResult);
    dtFreeProximityGrid(m_grid);
    dtFreeNavMeshQuery(m_navQuery);
    FreeJobQueries();
    m_agents = nullptr;
    m_agentAnimations = nullptr;
    m_agentFilters = nullptr;
    m_agentGenerations = nullptr;
    m_activeAgentIds = nullptr;
    m_moveRequests = nullptr;
    m_obstacleUsed = nullptr;
    m_obstacleGenerations = nullptr;
    m_obstacles = nullptr;
    m_activeObstacleIds = nullptr;
    m_pathResult = nullptr;
    m_grid = nullptr;
    m_navQuery = nullptr;
    m_maxAgents = m_freeAgentHead = 0;
    m_maxObstacles = m_obstacleCount = 0;
    m_activeAgentCount = m_activeObstacleCount = 0;
    m_moveRequestCount = 0;
}

// Drops everything the crowd held, the navigation queries included, so setNavMesh has to follow. A
// capacity of zero or less is accepted; the arrays are then first allocated by addAgent or
// AddObstacle.
bool dtCrowd::init(int capacity, int maxPathQueueIterations)
{
    purge();
    m_maxPathQueueIterations = maxPathQueueIterations;
    for (dtObstacleAvoidanceParams& params : m_obstacleAvoidanceParams)
        params = dtDefaultObstacleAvoidanceParams();
    m_pathResult = AllocArray<dtPolyRef>(kDtCrowdMaxPathResult);
    if (m_pathResult == nullptr)
        return false;
    if (capacity > 0 && (!GrowAgents(capacity) || !GrowObstacles(capacity)))
        return false;
    RebuildGrid();
    // RebuildGrid reports no result. purge left the pointer null, so a grid that exists now shows
    // that it worked.
    return m_grid != nullptr;
}

// Gives the path queue the new mesh and allocates one main query plus one for each possible job.
// The corridors of agents already in the crowd are not touched here.
bool dtCrowd::setNavMesh(const dtNavMesh* nav, float maxAgentRadius)
{
    // Whatever fails below, the crowd keeps no query of the previous mesh.
    dtFreeNavMeshQuery(m_navQuery);
    m_navQuery = nullptr;
    FreeJobQueries();
    if (!m_pathQueue.init(kCorridorCapacity, kPathQueueNodes, nav))
        return false;
    m_navQuery = dtAllocNavMeshQuery(nav, kCrowdQueryNodes);
    // The jobs only walk the surface, which needs no search nodes of their own. Every stage needs
    // its query, so a missing one leaves the crowd without a mesh.
    for (int i = 0; i < kDtCrowdMaxJobs && m_navQuery != nullptr; ++i)
    {
        m_jobQueries[i] = dtAllocNavMeshQuery(nav, 0);
        // Clearing m_navQuery ends the loop and leads into the cleanup below, which frees the job
        // queries made so far.
        if (m_jobQueries[i] == nullptr)
        {
            dtFreeNavMeshQuery(m_navQuery);
            m_navQuery = nullptr;
        }
    }
    if (m_navQuery == nullptr)
    {
        FreeJobQueries();
        return false;
    }
    // The box in which findNearestPoly searches for a polygon. A maximum radius of 0.5 gives
    // extents of 1.0, 0.75 and 1.0.
    m_queryExtents[0] = maxAgentRadius * 2.0f;
    m_queryExtents[1] = maxAgentRadius * 1.5f;
    m_queryExtents[2] = maxAgentRadius * 2.0f;
    return true;
}

void dtCrowd::FreeJobQueries()
{
    for (dtNavMeshQuery*& query : m_jobQueries)
    {
        dtFreeNavMeshQuery(query);
        query = nullptr;
    }
}

// Acts on the queries that exist at the time of the call. setNavMesh replaces them, so this
// belongs after it.
void dtCrowd::setHeightMeshQuery(const dtHeightQuery* heightQuery)
{
    for (dtNavMeshQuery* query : m_jobQueries)
        if (query != nullptr)
            query->setHeightQuery(heightQuery);
    if (m_navQuery != nullptr)
        m_navQuery->setHeightQuery(heightQuery);
    if (m_pathQueue.getNavQuery() != nullptr)
        m_pathQueue.getNavQuery()->setHeightQuery(heightQuery);
}

// Prepares a slot that has never been used. In a free slot neighbourCount holds the index of the
// next free slot; addAgent takes that link out and sets the field to zero for its normal use.
void dtCrowd::InitializeAgentSlot(int slot, int nextFree)
{
    dtCrowdAgent& agent = m_agents[slot];
    agent.active = false;
    agent.neighbourCount = nextFree;
    agent.state = kDtCrowdAgentIdle;
    agent.cornerCount = 0;
    agent.hasMoveRequest = false;
    m_agentFilters[slot] = dtQueryFilter();
    memset(&m_agentAnimations[slot], 0, sizeof(dtCrowdAgentAnimation));
    m_agentGenerations[slot] = 1;
}

// Allocates everything before changing a member, so a failure leaves the crowd as it was. It
// expects the free list to be empty: the new slots become the whole list, and an older free slot
// would be lost from it.
bool dtCrowd::GrowAgents(int capacity)
{
    // The slot number must fit into its part of the handle, which sets the upper limit.
    if (capacity <= m_maxAgents || capacity > kDtCrowdSlotMask)
        return false;
    dtCrowdAgent* agents = AllocArray<dtCrowdAgent>(capacity);
    dtCrowdAgentAnimation* animations = AllocArray<dtCrowdAgentAnimation>(capacity);
    dtQueryFilter* filters = AllocArray<dtQueryFilter>(capacity);
    uint16_t* generations = AllocArray<uint16_t>(capacity);
    int* activeIds = AllocArray<int>(capacity);
    MoveRequest* requests = AllocArray<MoveRequest>(capacity);
    if (!AllAllocated(agents, animations, filters, generations, activeIds, requests))
    {
        FreeAll(agents, animations, filters, generations, activeIds, requests);
        return false;
    }

    // Elements that the next loop overwrites are constructed too, because move assignment needs a
    // live object to assign to.
    for (int i = 0; i < capacity; ++i)
        new (&agents[i]) dtCrowdAgent();
    for (int i = 0; i < m_maxAgents; ++i)
    {
        agents[i] = static_cast<dtCrowdAgent&&>(m_agents[i]);
        m_agents[i].~dtCrowdAgent();
    }
    dtFree(m_agents);
    m_agents = agents;
    MoveInto(m_agentAnimations, animations, m_maxAgents);
    MoveInto(m_agentFilters, filters, m_maxAgents);
    MoveInto(m_agentGenerations, generations, m_maxAgents);
    MoveInto(m_activeAgentIds, activeIds, m_maxAgents);
    // Requests are packed at the front of their array, so their own count says how many to keep,
    // not the number of agents.
    MoveInto(m_moveRequests, requests, m_moveRequestCount);

    const int oldCapacity = m_maxAgents;
    // Growing from 2 to 4 links slot 2 to 3 and slot 3 to 4. A link or head equal to the capacity
    // means that no free slot is left.
    for (int i = oldCapacity; i < capacity; ++i)
        InitializeAgentSlot(i, i + 1);
    m_maxAgents = capacity;
    m_freeAgentHead = oldCapacity;
    return true;
}

// Replaces the obstacle arrays once all of them have been allocated. Obstacles have no free list,
// so a cleared entry in m_obstacleUsed is all that marks a new slot as available.
bool dtCrowd::GrowObstacles(int capacity)
{
    if (capacity <= m_maxObstacles || capacity > kDtCrowdSlotMask)
        return false;
    uint8_t* used = AllocArray<uint8_t>(capacity);
    uint16_t* generations = AllocArray<uint16_t>(capacity);
    dtCrowdObstacle* obstacles = AllocArray<dtCrowdObstacle>(capacity);
    int* activeIds = AllocArray<int>(capacity);
    if (!AllAllocated(used, generations, obstacles, activeIds))
    {
        FreeAll(used, generations, obstacles, activeIds);
        return false;
    }
    // The whole new length gets its starting values first; the old entries are then copied over
    // the front part.
    memset(used, 0, (size_t)capacity);
    memset(obstacles, 0, sizeof(dtCrowdObstacle) * (size_t)capacity);
    for (int i = 0; i < capacity; ++i)
        generations[i] = 1;
    MoveInto(m_obstacleUsed, used, m_maxObstacles);
    MoveInto(m_obstacleGenerations, generations, m_maxObstacles);
    MoveInto(m_obstacles, obstacles, m_maxObstacles);
    MoveInto(m_activeObstacleIds, activeIds, m_maxObstacles);
    m_maxObstacles = capacity;
    return true;
}

// Builds the new grid beside the old one and swaps it in when it is ready. On failure the old grid
// stays in use, still sized for fewer slots.
void dtCrowd::RebuildGrid()
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    if (grid == nullptr || !grid->init(kGridItemsPerSlot * (m_maxAgents + m_maxObstacles)))
    {
        dtFreeProximityGrid(grid);
        return;
    }
    dtFreeProximityGrid(m_grid);
    m_grid = grid;
}

// Puts the generation above the slot bits. If kDtCrowdSlotBits were 12, slot 5 in generation 3
// would give 3 * 4096 + 5 = 12293.
dtCrowdHandle dtCrowd::MakeHandle(int slot, const uint16_t* generations) const
{
    dtCrowdHandle handle;
    handle.index = (int32_t)(((uint32_t)generations[slot] << kDtCrowdSlotBits) | (uint32_t)slot);
    return handle;
}

// Returns the slot, or -1 when the handle is out of range, names an unused slot or carries another
// generation. The last test catches a handle kept after removeAgent whose slot has since gone to a
// new agent.
int dtCrowd::ResolveAgent(dtCrowdHandle handle) const
{
    const int slot = dtCrowdHandleSlot(handle);
    if (slot < 0 || slot >= m_maxAgents || !m_agents[slot].active)
        return -1;
    return (handle.index >> kDtCrowdSlotBits) == m_agentGenerations[slot] ? slot : -1;
}

// Follows the same rules as ResolveAgent, with m_obstacleUsed in place of the active flag.
int dtCrowd::ResolveObstacle(dtCrowdHandle handle) const
{
    const int slot = dtCrowdHandleSlot(handle);
    if (slot < 0 || slot >= m_maxObstacles || m_obstacleUsed[slot] == 0)
        return -1;
    return (handle.index >> kDtCrowdSlotBits) == m_obstacleGenerations[slot] ? slot : -1;
}

dtCrowdAgent* dtCrowd::getAgent(dtCrowdHandle handle)
{
    const int slot = ResolveAgent(handle);
    return slot >= 0 ? &m_agents[slot] : nullptr;
}

const dtCrowdAgent* dtCrowd::getAgent(dtCrowdHandle handle) const
{
    const int slot = ResolveAgent(handle);
    return slot >= 0 ? &m_agents[slot] : nullptr;
}

dtCrowdAgentAnimation* dtCrowd::getAgentAnimation(dtCrowdHandle handle)
{
    const int slot = ResolveAgent(handle);
    return slot >= 0 ? &m_agentAnimations[slot] : nullptr;
}

dtQueryFilter* dtCrowd::getAgentFilter(int slot)
{
    return slot >= 0 && slot < m_maxAgents ? &m_agentFilters[slot] : nullptr;
}

// The accessors that take a slot check its range and nothing more, so they also return slots not
// in use. Callers have to look at active themselves.
const dtCrowdAgent* dtCrowd::getAgentAtSlot(int slot) const
{
    return slot >= 0 && slot < m_maxAgents ? &m_agents[slot] : nullptr;
}

dtCrowdAgent* dtCrowd::getAgentAtSlot(int slot)
{
    return slot >= 0 && slot < m_maxAgents ? &m_agents[slot] : nullptr;
}

dtCrowdAgentAnimation* dtCrowd::getAgentAnimationAtSlot(int slot)
{
    return slot >= 0 && slot < m_maxAgents ? &m_agentAnimations[slot] : nullptr;
}

// Shared by addAgent and updateAgentParameters. The slot's filter follows the walkable mask; its
// area costs are left alone.
void dtCrowd::ApplyParameters(int slot, const dtCrowdAgentParams* params)
{
    m_agents[slot].params = *params;
    // The avoidance stage indexes the parameter sets with it.
    if (params->obstacleAvoidanceType >= kDtCrowdMaxObstacleAvoidanceParams)
        m_agents[slot].params.obstacleAvoidanceType = kDtCrowdMaxObstacleAvoidanceParams - 1;
    dtQueryFilter& filter = m_agentFilters[slot];
    // Compared first, so that setting the same parameters again does not mark a good path as
    // stale.
    if (filter.getIncludeFlags() != params->walkableMask)
    {
        filter.setIncludeFlags(params->walkableMask);
        MarkPathStale(slot);
    }
}

// Everything that can fail comes before the slot is taken off the free list, so a failed call
// leaves the slot free and the handle at -1. Slots gained by growing are kept in either case.
bool dtCrowd::addAgent(dtCrowdHandle& handle, const float* position, const dtCrowdAgentParams* params)
{
    handle.index = -1;
    if (m_navQuery == nullptr)
        return false;
    // A head at or beyond the capacity means the free list is empty. Doubling takes the pool from
    // 0 to 1, 2, 4 and so on, and the grid is rebuilt because its size depends on the slot counts.
    if (m_freeAgentHead >= m_maxAgents)
    {
        if (!GrowAgents(dtMax(1, 2 * m_maxAgents)))
            return false;
        RebuildGrid();
    }
    const int slot = m_freeAgentHead;

    dtQueryFilter filter;
    filter.setIncludeFlags(params->walkableMask);
    dtPolyRef ref = 0;
    float nearest[3];
    // The agent starts on the nearest polygon that its walkable mask admits. ref stays 0 when
    // there is none within the extents.
    m_navQuery->findNearestPoly(position, m_queryExtents, &filter, &ref, nearest);
    if (ref == 0)
        return false;

    dtCrowdAgent& agent = m_agents[slot];
    if (!agent.corridor.init(m_navQuery->getAttachedNavMesh(), kCorridorCapacity))
        return false;

    // The link to the next free slot has to be read before neighbourCount is set to zero below.
    m_freeAgentHead = agent.neighbourCount;
    handle = MakeHandle(slot, m_agentGenerations);
    agent.corridor.reset(ref, nearest);
    agent.boundary.reset();
    // Comes after the corridor reset, because a changed mask leads to MarkPathStale, which
    // inspects the corridor and would judge the slot's earlier contents.
    ApplyParameters(slot, params);
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    Zero3(agent.displacement);
    Zero3(agent.desiredVelocity);
    Zero3(agent.velocity);
    Zero3(agent.plannedVelocity);
    Zero3(agent.actualVelocity);
    dtCopy3(agent.position, nearest);
    agent.topologyOptTime = 0.0f;
    agent.desiredSpeed = 0.0f;
    // A negative distance means not known, and makes CalculateRemainingPath work it out.
    agent.remainingDistance = -1.0f;
    agent.state = kDtCrowdAgentIdle;
    agent.active = true;
    agent.stopped = false;
    agent.braking = false;
    agent.hasMoveRequest = false;
    return true;
}

// Takes the agent off its off-mesh link: frees the link for others, sets the state back to walking
// and puts the agent at the link's end. Without a link nothing happens, so callers need not check
// first.
void dtCrowd::ReleaseOccupiedLink(int slot)
{
    dtCrowdAgentAnimation& animation = m_agentAnimations[slot];
    if (animation.linkRef == 0)
        return;
    m_occupiedLinks.remove(animation.linkRef);
    animation.linkRef = 0;
    dtCrowdAgent& agent = m_agents[slot];
    agent.state = kDtCrowdAgentWalking;
    dtCopy3(agent.position, animation.linkEnd);
}

// Clears the caller's handle even when it was already out of date. A pending move request is not
// looked up here; it stops being current once the generation changes, and UpdateMoveRequests drops
// it.
void dtCrowd::removeAgent(dtCrowdHandle& handle)
{
    const int slot = ResolveAgent(handle);
    handle.index = -1;
    if (slot < 0)
        return;
    ReleaseOccupiedLink(slot);
    dtCrowdAgent& agent = m_agents[slot];
    agent.active = false;
    agent.hasMoveRequest = false;
    agent.cornerCount = 0;
    agent.corridor.freePath();
    // The freed slot becomes the head of the list, so the next addAgent takes it first.
    agent.neighbourCount = m_freeAgentHead;
    m_freeAgentHead = slot;
    m_agentGenerations[slot] = NextGeneration(m_agentGenerations[slot]);
}

// Marks the route as outdated after a filter change but leaves it in place. An agent in a single
// polygon with no corners and no partial path has no route to reconsider. A search in progress is
// flagged as well, since it began under the earlier filter settings.
void dtCrowd::MarkPathStale(int slot)
{
    dtCrowdAgent& agent = m_agents[slot];
    if (agent.cornerCount > 0 || agent.corridor.getPathCount() > 1 || agent.corridor.isPathPartial())
        agent.corridor.SetPathStale(true);
    if (!agent.hasMoveRequest)
        return;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        const MoveRequest& request = m_moveRequests[i];
        if (request.agentIndex == slot && RequestIsCurrent(request) && request.pathQueueRef != kDtPathQueueInvalid)
            m_pathQueue.setStaleInProgress(request.pathQueueRef);
    }
}

// Does not mark the path as stale, unlike updateAgentFilterCost, so it suits an agent that has no
// route yet. Costs beyond kDtMaxAreas are ignored.
void dtCrowd::initializeAgentFilter(dtCrowdHandle handle, const float* costs, int count)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0 || count <= 0)
        return;
    for (int i = 0; i < dtMin(count, kDtMaxAreas); ++i)
        m_agentFilters[slot].setAreaCost(i, costs[i]);
}

// An unchanged cost returns early and spares the agent a stale path. A free slot takes the new
// cost too, but has no path to mark.
void dtCrowd::updateAgentFilterCost(int slot, int area, float cost)
{
    if (slot < 0 || slot >= m_maxAgents || area < 0 || area >= kDtMaxAreas)
        return;
    dtQueryFilter& filter = m_agentFilters[slot];
    if (filter.getAreaCost(area) == cost)
        return;
    filter.setAreaCost(area, cost);
    if (m_agents[slot].active)
        MarkPathStale(slot);
}

// Includes free slots, since addAgent sets the include flags and otherwise leaves the slot's
// filter as it finds it.
void dtCrowd::UpdateFilterCost(int area, float cost)
{
    for (int i = 0; i < m_maxAgents; ++i)
        updateAgentFilterCost(i, area, cost);
}

void dtCrowd::updateAgentParameters(dtCrowdHandle handle, const dtCrowdAgentParams* params)
{
    const int slot = ResolveAgent(handle);
    if (slot >= 0)
        ApplyParameters(slot, params);
}

void dtCrowd::updateAgentVelocity(dtCrowdHandle handle, const float* velocity)
{
    if (dtCrowdAgent* agent = getAgent(handle))
        dtCopy3(agent->velocity, velocity);
}

void dtCrowd::stopAgent(dtCrowdHandle handle)
{
    if (dtCrowdAgent* agent = getAgent(handle))
        agent->stopped = true;
}

void dtCrowd::resumeAgent(dtCrowdHandle handle)
{
    if (dtCrowdAgent* agent = getAgent(handle))
        agent->stopped = false;
}

// A request can outlive its agent. The stored generation shows whether the slot still belongs to
// the agent that asked, even when the slot is active again.
bool dtCrowd::RequestIsCurrent(const MoveRequest& request) const
{
    return request.agentIndex >= 0 && request.agentIndex < m_maxAgents && m_agents[request.agentIndex].active &&
           m_agentGenerations[request.agentIndex] == request.agentGeneration;
}

// Finds the agent's pending request or appends an empty one, so an agent has at most one at a
// time; appended tells the caller which it was. An agent on an off-mesh link keeps that state, and
// the others are set walking.
dtCrowd::MoveRequest* dtCrowd::BeginMoveRequest(dtCrowdHandle handle, dtPolyRef ref, bool& appended)
{
    appended = false;
    const int slot = ResolveAgent(handle);
    if (slot < 0 || ref == 0)
        return nullptr;
    MoveRequest* request = nullptr;
    for (int i = 0; i < m_moveRequestCount && request == nullptr; ++i)
        if (m_moveRequests[i].agentIndex == slot && m_moveRequests[i].agentGeneration == m_agentGenerations[slot])
            request = &m_moveRequests[i];
    if (request == nullptr)
    {
        // There is room for one request per slot. Requests of removed agents count towards the
        // limit until UpdateMoveRequests drops them.
        if (m_moveRequestCount >= m_maxAgents)
            return nullptr;
        request = &m_moveRequests[m_moveRequestCount++];
        // Zeroing also clears adjustRef, where zero means that no adjustment is waiting.
        memset(request, 0, sizeof(MoveRequest));
        request->agentIndex = slot;
        request->agentGeneration = m_agentGenerations[slot];
        appended = true;
    }

    dtCrowdAgent& agent = m_agents[slot];
    if (agent.state != kDtCrowdAgentOffMesh)
        agent.state = kDtCrowdAgentWalking;
    agent.hasMoveRequest = true;
    return request;
}

// Records the target; the search is submitted by UpdateMoveRequests. tempPath begins with the
// target polygon and is extended when the target is adjusted while the request is pending.
bool dtCrowd::requestMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* position)
{
    bool appended = false;
    MoveRequest* request = BeginMoveRequest(handle, ref, appended);
    if (request == nullptr)
        return false;
    request->targetRef = ref;
    dtCopy3(request->targetPos, position);
    request->pathQueueRef = kDtPathQueueInvalid;
    request->state = kRequestRequesting;
    request->tempPath[0] = ref;
    request->tempPathCount = 1;
    return true;
}

// Without a pending request, the next update moves the target of the existing corridor and no
// search is made. With one, the adjustment is applied to that request and its state is kept. Of
// two adjustments before an update, the later one counts.
bool dtCrowd::adjustMoveTarget(dtCrowdHandle handle, dtPolyRef ref, const float* position)
{
    bool appended = false;
    MoveRequest* request = BeginMoveRequest(handle, ref, appended);
    if (request == nullptr)
        return false;
    if (appended)
        request->state = kRequestAdjusting;
    request->adjustRef = ref;
    dtCopy3(request->adjustPos, position);
    return true;
}

void dtCrowd::UpdateCorners(int slot)
{
    dtCrowdAgent& agent = m_agents[slot];
    agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount, kDtCrowdMaxCorners, m_navQuery);
}

// Gives the agent a path found elsewhere. The corridor starts at the agent's own polygon when the
// path passes it; otherwise the path's start is joined to the agent by a move over the surface. If
// neither works, the agent stays where it is, idle and with an invalid path.
void dtCrowd::setAgentPath(dtCrowdHandle handle, const float* pathStart, const float* pathEnd, const dtPolyRef* path, int count, bool partial)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0 || m_navQuery == nullptr)
        return;
    ReleaseOccupiedLink(slot);
    dtCrowdAgent& agent = m_agents[slot];
    const dtQueryFilter& filter = m_agentFilters[slot];
    agent.cornerCount = 0;
    agent.remainingDistance = -1.0f;
    const dtPolyRef first = agent.corridor.getFirstPoly();
    float position[3];
    dtCopy3(position, agent.position);

    // place is where the path passes the agent's polygon, and count means that it does not. For a
    // path A B C D and an agent in C, place is 2 and the corridor becomes C D. An agent without a
    // polygon takes the path from its beginning.
    int place = count > 0 ? count : 0;
    if (first == 0)
        place = 0;
    for (int i = 0; first != 0 && i < count; ++i)
    {
        if (path[i] == first)
        {
            place = i;
            break;
        }
    }

    // Every polygon the agent would walk must be one it may enter: from its own polygon on when
    // the path passes it, else the whole path.
    bool enterable = count > 0;
    for (int i = place < count ? place : 0; enterable && i < count; ++i)
        enterable = filter.passFlags(m_navQuery->getPolygonFlags(path[i]));
    if (!enterable)
    {
        agent.corridor.reset(first, position);
        agent.corridor.SetPathValid(false);
        agent.state = kDtCrowdAgentIdle;
        return;
    }

    if (place < count)
    {
        agent.corridor.setCorridor(pathEnd, path + place, count - place, partial);
        UpdateCorners(slot);
        agent.state = kDtCrowdAgentWalking;
        return;
    }

    // Builds the corridor at the path's start and drags it to the agent's position. The path is
    // kept only if that ends in the agent's own polygon.
    agent.corridor.reset(path[0], pathStart);
    agent.corridor.setCorridor(pathEnd, path, count, partial);
    agent.corridor.movePosition(position, m_navQuery, &filter);
    if (agent.corridor.getFirstPoly() == first)
    {
        UpdateCorners(slot);
        agent.state = kDtCrowdAgentWalking;
        return;
    }
    agent.corridor.reset(first, position);
    agent.corridor.SetPathValid(false);
    agent.state = kDtCrowdAgentIdle;
}

// The link is released first, because that may move the agent to the link's end, where the
// corridor must restart, and sets the state to walking, which is replaced by idle below. Clearing
// hasMoveRequest makes UpdateMoveRequests drop a pending request.
void dtCrowd::ResetAgentPathAt(int slot)
{
    ReleaseOccupiedLink(slot);
    dtCrowdAgent& agent = m_agents[slot];
    agent.cornerCount = 0;
    agent.hasMoveRequest = false;
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.position);
    agent.state = kDtCrowdAgentIdle;
    agent.remainingDistance = -1.0f;
    Zero3(agent.desiredVelocity);
}

void dtCrowd::resetAgentPath(dtCrowdHandle handle)
{
    const int slot = ResolveAgent(handle);
    if (slot >= 0)
        ResetAgentPathAt(slot);
}

// Searches again for the polygon nearest to the corridor's position and restarts the corridor
// there, marked stale and partial. If none lies within the extents, the path is reset and marked
// invalid, and the result is false.
bool dtCrowd::remapAgentPathStart(dtCrowdHandle handle)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0 || m_navQuery == nullptr)
        return false;
    dtCrowdAgent& agent = m_agents[slot];
    const dtQueryFilter& filter = m_agentFilters[slot];
    dtPolyRef ref = 0;
    float nearest[3];
    m_navQuery->findNearestPoly(agent.corridor.getPos(), m_queryExtents, &filter, &ref, nearest);
    if (ref == 0)
    {
        ResetAgentPathAt(slot);
        agent.corridor.SetPathValid(false);
        agent.cornerCount = 0;
        return false;
    }

    dtCopy3(agent.position, nearest);
    agent.corridor.reset(ref, nearest);
    agent.corridor.SetPathStale(true);
    agent.corridor.SetPathPartial(true);
    if (agent.cornerCount == 0)
        return true;

    // Keep one corner: as far towards the old first corner as the mesh lets the agent see.
    float t = 0.0f, hitNormal[3];
    dtPolyRef crossed[kDtCrowdMaxTempPath];
    int crossedCount = 0;
    float corner[3];
    dtCopy3(corner, &agent.cornerVerts[0]);
    // Returns the polygons the ray crosses and, in t, the fraction of the way to the first wall.
    // Detour reports a very large t when the ray reaches its end.
    m_navQuery->raycast(ref, nearest, corner, &filter, &t, nullptr, hitNormal, crossed, &crossedCount, kDtCrowdMaxTempPath);
    if (crossedCount > 0)
    {
        float hit[3];
        // The cap at 1 keeps the corner where it was when the view is clear. With t at 0.25 it
        // moves to a quarter of the way from the agent.
        dtLerp3(hit, nearest, corner, dtMin(t, 1.0f));
        agent.corridor.setCorridor(hit, crossed, crossedCount, true);
        dtCopy3(&agent.cornerVerts[0], hit);
        agent.cornerPolys[0] = crossed[crossedCount - 1];
    }
    else
    {
        dtCopy3(&agent.cornerVerts[0], nearest);
        agent.cornerPolys[0] = ref;
    }
    // The shortened corridor ends at this corner, hence the end flag.
    agent.cornerFlags[0] = kDtStraightPathEnd;
    agent.cornerCount = 1;
    return true;
}

// The corridor moves along the surface and the agent takes the position it reached, which can fall
// short of the one asked for. The stored distance no longer holds after that.
void dtCrowd::moveAgent(dtCrowdHandle handle, const float* position)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0 || m_navQuery == nullptr)
        return;
    dtCrowdAgent& agent = m_agents[slot];
    agent.corridor.movePosition(position, m_navQuery, &m_agentFilters[slot]);
    dtCopy3(agent.position, agent.corridor.getPos());
    agent.remainingDistance = -1.0f;
}

// Writes the position as given, unlike moveAgent. The corridor of an agent that is not idle stays
// untouched here. For an idle one it follows, is cut to its first polygon, and the agent takes the
// position the corridor found.
void dtCrowd::updateAgentPosition(dtCrowdHandle handle, const float* position)
{
    const int slot = ResolveAgent(handle);
    if (slot < 0 || m_navQuery == nullptr)
        return;
    dtCrowdAgent& agent = m_agents[slot];
    dtCopy3(agent.position, position);
    agent.remainingDistance = -1.0f;
    if (agent.state != kDtCrowdAgentIdle)
        return;
    agent.corridor.movePosition(position, m_navQuery, &m_agentFilters[slot]);
    // Copied out first, so that reset is not handed a pointer into the corridor it is changing.
    float corridorPos[3];
    dtCopy3(corridorPos, agent.corridor.getPos());
    agent.corridor.reset(agent.corridor.getFirstPoly(), corridorPos);
    dtCopy3(agent.position, corridorPos);
    agent.cornerCount = 0;
}

void dtCrowd::completeOffMeshLink(int slot)
{
    if (slot >= 0 && slot < m_maxAgents && m_agents[slot].active)
        ReleaseOccupiedLink(slot);
}

// Uses the stored distance unless it is negative. On an off-mesh link the rest of the way is not
// measured and the answer is infinity. Otherwise the corners go into local buffers, so the agent
// itself is not changed.
float dtCrowd::CalculateRemainingPath(dtCrowdHandle handle) const
{
    const int slot = ResolveAgent(handle);
    if (slot < 0 || m_navQuery == nullptr)
        return std::numeric_limits<float>::infinity();
    const dtCrowdAgent& agent = m_agents[slot];
    if (agent.remainingDistance >= 0.0f)
        return agent.remainingDistance;
    if (agent.state == kDtCrowdAgentOffMesh)
        return std::numeric_limits<float>::infinity();
    float verts[kDtCrowdMaxCorners * 3];
    uint8_t flags[kDtCrowdMaxCorners];
    dtPolyRef polys[kDtCrowdMaxCorners];
    int count = 0;
    agent.corridor.findCorners(verts, flags, polys, &count, kDtCrowdMaxCorners, m_navQuery);
    return dtCalculateKnownPathLength(agent.position, verts, flags, count, agent.corridor);
}

// With no corner known, the corridor's target is used, which may lie behind a bend.
void dtCrowd::getSteerTarget(float* target, const dtCrowdAgent* agent) const
{
    dtCopy3(target, agent->cornerCount > 0 ? &agent->cornerVerts[0] : agent->corridor.getTarget());
}

// Finds a free slot by scanning, so m_obstacleCount must agree with m_obstacleUsed: once the count
// is below the capacity, the scan is sure to find one. The new obstacle is all zeros until its
// position, velocity and dimensions are set.
bool dtCrowd::AddObstacle(dtCrowdHandle& handle)
{
    handle.index = -1;
    if (m_obstacleCount >= m_maxObstacles)
    {
        if (!GrowObstacles(dtMax(1, 2 * m_maxObstacles)))
            return false;
        RebuildGrid();
    }
    for (int i = 0; i < m_maxObstacles; ++i)
    {
        if (m_obstacleUsed[i] != 0)
            continue;
        memset(&m_obstacles[i], 0, sizeof(dtCrowdObstacle));
        m_obstacleUsed[i] = 1;
        m_obstacleCount++;
        handle = MakeHandle(i, m_obstacleGenerations);
        return true;
    }
    return false;
}

bool dtCrowd::RemoveObstacle(dtCrowdHandle& handle)
{
    const int slot = ResolveObstacle(handle);
    handle.index = -1;
    if (slot < 0)
        return false;
    m_obstacleUsed[slot] = 0;
    m_obstacleCount--;
    // Copies of the handle held elsewhere stop resolving from here on.
    m_obstacleGenerations[slot] = NextGeneration(m_obstacleGenerations[slot]);
    return true;
}

void dtCrowd::SetObstaclePosition(dtCrowdHandle handle, const float* position)
{
    const int slot = ResolveObstacle(handle);
    if (slot >= 0)
        dtCopy3(m_obstacles[slot].position, position);
}

void dtCrowd::SetObstacleVelocity(dtCrowdHandle handle, const float* velocity)
{
    const int slot = ResolveObstacle(handle);
    if (slot >= 0)
        dtCopy3(m_obstacles[slot].velocity, velocity);
}

// Reads two floats, the radius first and then the height.
void dtCrowd::SetObstacleDimensions(dtCrowdHandle handle, const float* radiusHeight)
{
    const int slot = ResolveObstacle(handle);
    if (slot < 0)
        return;
    m_obstacles[slot].radius = radiusHeight[0];
    m_obstacles[slot].height = radiusHeight[1];
}

const dtCrowdObstacle* dtCrowd::GetObstacle(dtCrowdHandle handle) const
{
    const int slot = ResolveObstacle(handle);
    return slot >= 0 ? &m_obstacles[slot] : nullptr;
}

const dtObstacleAvoidanceParams* dtCrowd::getObstacleAvoidanceParams(int index) const
{
    return index >= 0 && index < kDtCrowdMaxObstacleAvoidanceParams ? &m_obstacleAvoidanceParams[index] : nullptr;
}

void dtCrowd::setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params)
{
    if (index >= 0 && index < kDtCrowdMaxObstacleAvoidanceParams)
        m_obstacleAvoidanceParams[index] = *params;
}

// Joins up to three pieces into the new corridor: polygons the agent entered since the search
// began, the search result, and the extension left by target adjustments. If the pieces do not
// meet, the request fails and the corridor keeps its polygons.
void dtCrowd::FinishPathSearch(MoveRequest& request)
{
    dtCrowdAgent& agent = m_agents[request.agentIndex];
    const dtStatus status = m_pathQueue.getRequestStatus(request.pathQueueRef);
    int count = 0;
    uint32_t timestamp = 0;
    m_pathQueue.getPathResult(request.pathQueueRef, m_pathResult, &count, &timestamp, kDtCrowdMaxPathResult);
    request.pathQueueRef = kDtPathQueueInvalid;
    agent.corridor.setTimestamp(timestamp);

    // An adjustment made during the search extends the result.
    if (request.tempPathCount >= 2)
        count = dtMergeCorridorEndMoved(m_pathResult, count, kDtCrowdMaxPathResult, request.tempPath, request.tempPathCount);

    // UpdateMoveRequests cut the corridor to the start polygon when it submitted the search, and
    // movement adds polygons in front of that one. Its last polygon must therefore be the first of
    // the result.
    if (count <= 0 || m_pathResult[0] != agent.corridor.getLastPoly())
    {
        request.state = kRequestFailed;
        return;
    }

    // The agent may have moved on from its start polygon meanwhile.
    const int prefix = agent.corridor.getPathCount() - 1;
    if (prefix > 0)
    {
        // With corridor C B A and result A X Y, the prefix is 2 and the path becomes C B A X Y.
        // The result is shifted before the prefix is written to the front, with memmove because
        // the ranges may overlap. Polygons that no longer fit are dropped from the end.
        const int kept = dtMin(count, kDtCrowdMaxPathResult - prefix);
        memmove(m_pathResult + prefix, m_pathResult, sizeof(dtPolyRef) * (size_t)dtMax(kept, 0));
        memcpy(m_pathResult, agent.corridor.getPath(), sizeof(dtPolyRef) * (size_t)prefix);
        count = prefix + dtMax(kept, 0);
    }

    float target[3];
    dtCopy3(target, request.targetPos);
    // The path can end outside the target polygon when it is partial, was cut above or was
    // extended by an adjustment. The target is then moved to the closest point of the last
    // polygon.
    if (m_pathResult[count - 1] != request.targetRef && m_navQuery->closestPointOnPoly(m_pathResult[count - 1], request.targetPos, target) != kDtSuccess)
    {
        request.state = kRequestFailed;
        return;
    }
    agent.corridor.setCorridor(target, m_pathResult, count, dtStatusDetail(status, kDtPartialResult));
    request.state = kRequestValid;
}

// Works in stages: apply adjustments and submit searches, let the queue run, collect finished
// searches, then remove settled requests. A request submitted here can thus be finished within the
// same update.
void dtCrowd::UpdateMoveRequests()
{
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        MoveRequest& request = m_moveRequests[i];
        // Failing outdated requests here lets the later stages index m_agents without another
        // check. It also catches requests cancelled by ResetAgentPathAt.
        if (!RequestIsCurrent(request) || !m_agents[request.agentIndex].hasMoveRequest)
        {
            request.state = kRequestFailed;
            continue;
        }
        dtCrowdAgent& agent = m_agents[request.agentIndex];
        const dtQueryFilter* filter = &m_agentFilters[request.agentIndex];

        if (request.adjustRef != 0)
        {
            // No search is wanted in this state, so moving the corridor's target settles the
            // request.
            if (request.state == kRequestAdjusting)
            {
                agent.corridor.moveTargetPosition(request.adjustPos, m_navQuery, filter);
                request.state = kRequestValid;
            }
            else
            {
                float reached[3];
                dtPolyRef visited[kMaxRequestVisited];
                int visitedCount = 0;
                // Slides the pending target along the surface from the last polygon of tempPath.
                // The polygons it visits are merged into tempPath, which FinishPathSearch appends
                // to the result. If the move fails, the target stays where it was.
                const dtStatus moved = m_navQuery->moveAlongSurface(request.tempPath[request.tempPathCount - 1], request.targetPos, request.adjustPos, filter,
                    reached, visited, &visitedCount, kMaxRequestVisited);
                if (!dtStatusFailed(moved))
                {
                    request.tempPathCount = dtMergeCorridorEndMoved(request.tempPath, request.tempPathCount, kDtCrowdMaxTempPath, visited, visitedCount);
                    dtCopy3(request.targetPos, reached);
                }
            }
            request.adjustRef = 0;
            Zero3(request.adjustPos);
        }

        if (request.state == kRequestRequesting)
        {
            const dtPolyRef start = agent.corridor.getFirstPoly();
            const dtPathQueueRef ref = m_pathQueue.request(start, request.targetRef, agent.position, request.targetPos, filter);
            // A search the queue did not take leaves the request in its requesting state, and the
            // next update tries again.
            if (ref != kDtPathQueueInvalid)
            {
                request.pathQueueRef = ref;
                // From now on the corridor ends in the polygon the search starts from, which
                // FinishPathSearch relies on to join the two.
                agent.corridor.reset(start, agent.position);
                request.state = kRequestWaitingForPath;
            }
        }
    }

    m_pathQueue.update(m_maxPathQueueIterations);

    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        MoveRequest& request = m_moveRequests[i];
        if (request.state != kRequestWaitingForPath)
            continue;
        const dtStatus status = m_pathQueue.getRequestStatus(request.pathQueueRef);
        if (dtStatusFailed(status))
        {
            request.pathQueueRef = kDtPathQueueInvalid;
            request.state = kRequestFailed;
            m_agents[request.agentIndex].corridor.SetPathValid(false);
        }
        else if (dtStatusSucceed(status))
            FinishPathSearch(request);
    }

    // Closes the gaps in place and keeps the order: of waiting, valid, waiting, the third moves to
    // index 1 and the count becomes 2.
    int kept = 0;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        const MoveRequest& request = m_moveRequests[i];
        if (request.state == kRequestFailed || request.state == kRequestValid)
        {
            // The slot may belong to a newer agent by now, whose flag an old request must not
            // clear.
            if (RequestIsCurrent(request))
                m_agents[request.agentIndex].hasMoveRequest = false;
            continue;
        }
        if (kept != i)
            m_moveRequests[kept] = request;
        kept++;
    }
    m_moveRequestCount = kept;
}

// Optimises at most one corridor per update to limit the cost: the one that has waited longest
// beyond the interval. With waits of 0.6 and 0.9 the second is chosen and the first keeps its time
// for a later update.
void dtCrowd::UpdateTopologyOptimization(float dt)
{
    int chosen = -1;
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        const int slot = m_activeAgentIds[i];
        dtCrowdAgent& agent = m_agents[slot];
        // Other agents gain no waiting time in this update, but keep what they have gathered so
        // far.
        if (agent.state != kDtCrowdAgentWalking || agent.corridor.getPathCount() < 3)
            continue;
        agent.topologyOptTime += dt;
        if (agent.topologyOptTime > kTopologyOptimizationInterval && (chosen < 0 || agent.topologyOptTime > m_agents[chosen].topologyOptTime))
            chosen = slot;
    }
    if (chosen < 0)
        return;
    m_agents[chosen].corridor.optimizePathTopology(m_navQuery, &m_agentFilters[chosen]);
    m_agents[chosen].topologyOptTime = 0.0f;
}

// The grid's ids are positions in the active lists, not slots. Agents come first and obstacles
// follow, so with 10 agents the first obstacle has id 10. The lists must not change while those
// ids are in use.
void dtCrowd::RebuildProximityGrid()
{
    if (m_grid == nullptr)
        return;
    // When there are more items than the grid takes, agents go first and obstacles share what is
    // left.
    const int agentCount = dtMin(m_activeAgentCount, (int)dtProximityGrid::kMaxItems);
    const int obstacleCount = dtMin(m_activeObstacleCount, (int)dtProximityGrid::kMaxItems - agentCount);

    // Cells wide enough that each two-second motion box spans at most 2 x 2 of them.
    float cellX = 0.0f, cellZ = 0.0f;
    for (int i = 0; i < agentCount; ++i)
    {
        const dtCrowdAgent& agent = m_agents[m_activeAgentIds[i]];
        // This is the width of the agent's motion box along x: a velocity of 1.5 and a radius of
        // 0.5 give 3 + 1 = 4. A box no wider than a cell crosses at most one cell boundary per
        // axis.
        cellX = dtMax(cellX, 2.0f * fabsf(agent.velocity[0]) + 2.0f * agent.params.radius);
        cellZ = dtMax(cellZ, 2.0f * fabsf(agent.velocity[2]) + 2.0f * agent.params.radius);
    }
    for (int i = 0; i < obstacleCount; ++i)
    {
        const dtCrowdObstacle& obstacle = m_obstacles[m_activeObstacleIds[i]];
        cellX = dtMax(cellX, 2.0f * fabsf(obstacle.velocity[0]) + 2.0f * obstacle.radius);
        cellZ = dtMax(cellZ, 2.0f * fabsf(obstacle.velocity[2]) + 2.0f * obstacle.radius);
    }
    // Points that do not move still need cells of some size.
    if (!(cellX > 0.0f) || !std::isfinite(cellX))
        cellX = 1.0f;
    // The negated comparison also catches NaN, which a test for zero or less would let through.
    if (!(cellZ > 0.0f) || !std::isfinite(cellZ))
        cellZ = 1.0f;
    m_grid->resetCellSize(cellX, cellZ);

    const auto insert = [this](uint16_t id, const float* p, const float* v, float r) {
        // Covers the way from the current position to the one two seconds ahead, widened by the
        // radius. At x = 10 with a velocity of -3 and a radius of 1, it reaches from 3 to 11.
        const float box[4] = { dtMin(p[0], p[0] + 2.0f * v[0]) - r, dtMin(p[2], p[2] + 2.0f * v[2]) - r, dtMax(p[0], p[0] + 2.0f * v[0]) + r,
            dtMax(p[2], p[2] + 2.0f * v[2]) + r };
        m_grid->addItem(id, box);
    };
    for (int i = 0; i < agentCount; ++i)
    {
        const dtCrowdAgent& agent = m_agents[m_activeAgentIds[i]];
        insert((uint16_t)i, agent.position, agent.velocity, agent.params.radius);
    }
    for (int i = 0; i < obstacleCount; ++i)
    {
        const dtCrowdObstacle& obstacle = m_obstacles[m_activeObstacleIds[i]];
        insert((uint16_t)(agentCount + i), obstacle.position, obstacle.velocity, obstacle.radius);
    }
}

// Sets up the shared state of a tick and returns the number of active agents. When there are none,
// it stops before requests, links and grid are processed.
int dtCrowd::prepareUpdate(float dt, dtContext* context)
{
    if (m_maxAgents == 0)
    {
        m_activeAgentCount = 0;
        return 0;
    }
    // The lists are built anew in slot order, so adding and removing do not have to maintain them.
    m_activeAgentCount = 0;
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            m_activeAgentIds[m_activeAgentCount++] = i;
    m_activeObstacleCount = 0;
    for (int i = 0; i < m_maxObstacles; ++i)
        if (m_obstacleUsed[i] != 0)
            m_activeObstacleIds[m_activeObstacleCount++] = i;
    if (m_activeAgentCount == 0)
        return 0;

    // Built again from the agents' animations, which makes linkRef the record that counts. An
    // agent holds at most one link, so the active count is enough room.
    m_occupiedLinks.reset(m_activeAgentCount);
    for (int i = 0; i < m_activeAgentCount; ++i)
    {
        const dtPolyRef link = m_agentAnimations[m_activeAgentIds[i]].linkRef;
        if (link != 0)
            m_occupiedLinks.insert(link);
    }

    // Searching needs a mesh, but the grid below is filled without one.
    if (m_navQuery != nullptr)
    {
        ScopedTimer timer(context, kDtTimerPathFinding);
        UpdateMoveRequests();
        UpdateTopologyOptimization(dt);
    }
    {
        ScopedTimer timer(context, kDtTimerProximityInsert);
        RebuildProximityGrid();
    }
    return m_activeAgentCount;
}

// Skips the agent stages altogether when prepareUpdate finds nobody active.
void dtCrowd::update(float dt, dtContext* context, JobScheduler* scheduler)
{
    if (prepareUpdate(dt, context) > 0)
        CrowdUpdateMultiThreaded(*this, dt, scheduler);
}
