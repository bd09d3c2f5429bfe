/*
 * Moves a crowd forward by one frame. The active agents are split into contiguous ranges, one per
 * job, and pass through the stages in a fixed order: neighbours and corners, entry onto off-mesh
 * links, steering, avoidance, integration, collision, travel along links, and the final move over
 * the mesh. A stage ends before the next begins, and results travel between stages in the agent
 * records. UpdateContext is shared by the jobs, while JobData names the range and the query of one
 * job. The active lists and the proximity grid are read as prepareUpdate left them.
 */
#include "External/Recast/DetourCrowd/Source/DetourCrowdUpdate.h"

#include <cmath>
#include <limits>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// One marker per stage, except that the first job function, UpdateCrowd1, contains both the
// proximity and the corner marker.
ProfilerInformation gProximityCollect("CrowdManager.Proximity.Collect", kProfilerAI);
ProfilerInformation gCorners("CrowdManager.Corners", kProfilerAI);
ProfilerInformation gSteering("CrowdManager.Steering", kProfilerAI);
ProfilerInformation gAvoidance("CrowdManager.Avoidance", kProfilerAI);
ProfilerInformation gIntegrate("CrowdManager.Integrate", kProfilerAI);
ProfilerInformation gCollision("CrowdManager.Collision", kProfilerAI);
ProfilerInformation gOffMeshTrigger("CrowdManager.OffMeshLinkTrigger", kProfilerAI);
ProfilerInformation gOffMeshMovement("CrowdManager.OffMeshLinkMovement", kProfilerAI);
ProfilerInformation gMovement("CrowdManager.Movement", kProfilerAI);

// Upper bound on the grid hits looked at for one agent. In a denser crowd the rest is not seen,
// which is why the query's walking direction matters in CollectNeighbours.
const int kMaxCandidates = 64;
// Stands for a distance that is not known, such as the way still to go for an agent on a link.
const float kInfinity = std::numeric_limits<float>::infinity();

void Set3(float* v, float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

float LengthSquared3(const float* v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

float Length3(const float* v)
{
    return sqrtf(LengthSquared3(v));
}

void Scale3(float* dest, const float* v, float s)
{
    Set3(dest, v[0] * s, v[1] * s, v[2] * s);
}

void AddScaled3(float* dest, const float* a, const float* b, float s)
{
    Set3(dest, a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s);
}

// What every job of one update shares. Positions are copied before steering, so that the
// separation of one range reads the values every range started the stage with, whatever the
// arrival step of another range writes meanwhile.
struct UpdateContext
{
    dtCrowd* crowd;
    // Agents and filters are indexed by slot. activeIds turns a position in the active list into a
    // slot, and neighbour indices are positions in that list, so the two must not be mixed up.
    dtCrowdAgent* agents;
    const dtQueryFilter* filters;
    const int* activeIds;
    int activeCount;
    const int* obstacleIds;
    // May be lower than the crowd's own count, as MakeContext cuts it to what the grid can hold.
    int obstacleCount;
    float dt;
    // Indexed by slot and filled for active agents only. It is null in contexts made for the
    // collision or off-mesh stage alone, which do not read it.
    float (*startPositions)[3];
};

// The range counts positions in the active list. The job number also picks the navmesh query, so
// two jobs that run at the same time need different numbers.
struct JobData
{
    UpdateContext* context;
    int job;
    int first;
    int count;
};

// The neighbour's position, velocity, radius, height and priority; obstacles stand with
// priority 255.
struct Other
{
    // The pointers lead into the live agent or obstacle and are no copies, so a stage that writes
    // one of these values must not read it through here in a parallel job.
    const float* position;
    const float* velocity;
    const float* desiredVelocity;
    float radius;
    float height;
    int priority;
    int slot;
};

// Turns a grid id into the thing it stands for. Ids below activeCount are agents and the rest are
// obstacles: with 2 active agents, id 2 is the first obstacle.
Other GetOther(const UpdateContext& c, int index)
{
    if (index < c.activeCount)
    {
        const dtCrowdAgent& a = c.agents[c.activeIds[index]];
        return { a.position, a.velocity, a.desiredVelocity, a.params.radius, a.params.height, a.params.priority, c.activeIds[index] };
    }
    const dtCrowdObstacle& o = *c.crowd->getObstacleAtSlot(c.obstacleIds[index - c.activeCount]);
    // An obstacle has no wish of its own, so its velocity serves as the desired one too. Priority
    // 255 makes agents with a lower number give way to it.
    return { o.position, o.velocity, o.velocity, o.radius, o.height, 255, c.activeCount };
}

// Distance on the ground plane; heights are compared separately where they matter.
float Distance2D(const float* a, const float* b)
{
    return sqrtf(dtDistSqr2D(a, b));
}

bool HasAvoidance(const dtCrowdAgent& agent)
{
    return (agent.params.updateFlags & kDtCrowdObstacleAvoidance) != 0;
}

// Fills the agent's neighbour list with those it would touch within two seconds if both kept their
// velocity, soonest first. When more qualify than fit, the latest contacts are dropped.
void CollectNeighbours(const UpdateContext& c, int activeIndex, dtCrowdAgent& agent)
{
    const float* p = agent.position;
    const float* v = agent.velocity;
    const float r = agent.params.radius;
    // Order is min x, min z, max x, max z. At x 0.5 with velocity 1 and radius 0.4 the box spans
    // 0.1 to 2.9, the same sweep the grid was built from.
    const float box[4] = { dtMin(p[0], p[0] + 2.0f * v[0]) - r, dtMin(p[2], p[2] + 2.0f * v[2]) - r, dtMax(p[0], p[0] + 2.0f * v[0]) + r,
        dtMax(p[2], p[2] + 2.0f * v[2]) + r };
    // For an agent moving towards lower x or z the cells are walked downwards, so the search
    // begins on the agent's side and near items come before far ones should the candidate array
    // fill up.
    const int walk = (v[0] < 0.0f ? kDtProximityWalkColumnsDown : 0) | (v[2] < 0.0f ? kDtProximityWalkRowsDown : 0);
    uint16_t ids[kMaxCandidates];
    const int found = c.crowd->getGrid()->queryItems(box, ids, kMaxCandidates, walk);
    agent.neighbourCount = 0;
    for (int i = 0; i < found; ++i)
    {
        const int index = ids[i];
        if (index == activeIndex || index >= c.activeCount + c.obstacleCount)
            continue;
        const Other other = GetOther(c, index);
        // Agents with a lower priority number are ignored: an agent of 49 does not see one of 30
        // but does see 49 and 60. The index test keeps this rule away from obstacles.
        if (index < c.activeCount && other.priority < agent.params.priority)
            continue;
        // Skip those whose vertical extents do not overlap, for instance somebody on the floor
        // above.
        if (p[1] > other.position[1] + other.height || other.position[1] > p[1] + agent.params.height)
            continue;
        const float distance = Distance2D(p, other.position);
        const float gap = distance - other.radius - r;
        // Agents that already overlap keep time 0, which puts them at the front of the list
        // whatever their velocities are.
        float t = 0.0f;
        if (gap > 0.00001f)
        {
            // This is the closing speed multiplied by the distance, hence the distance in the next
            // line as well. At distance 3 with both radii 0.5 and closing speed 1: gap 2, closing
            // 3, t = 2 * 3 / 3 = 2.
            const float closing = (v[0] - other.velocity[0]) * (other.position[0] - p[0]) + (v[2] - other.velocity[2]) * (other.position[2] - p[2]);
            t = gap * distance / closing;
            // Written as a negation so that NaN is refused too. With equal velocities closing is 0
            // and t infinite, and for agents moving apart t is negative; both are dropped.
            if (!(t >= 0.0f && t <= 2.0f))
                continue;
        }
        // Insert in ascending time; equal times keep the earlier found first.
        int at = agent.neighbourCount;
        while (at > 0 && agent.neighbours[at - 1].time > t)
            --at;
        // The list is full of earlier contacts, so this one has no place.
        if (at >= kDtCrowdMaxNeighbours)
            continue;
        // In a full list the shift starts at the last entry, which overwrites the latest contact.
        // Otherwise it starts one past the end.
        const int last = dtMin(agent.neighbourCount, kDtCrowdMaxNeighbours - 1);
        for (int k = last; k > at; --k)
            agent.neighbours[k] = agent.neighbours[k - 1];
        agent.neighbours[at] = { index, t };
        agent.neighbourCount = dtMin(agent.neighbourCount + 1, kDtCrowdMaxNeighbours);
    }
}

// Keeps the wall segments around the agent for avoidance planning. On the last polygon, or when
// the next corner is the path's end or a link, the walls are dropped so that they cannot hold the
// agent off its goal.
void UpdateBoundary(dtCrowdAgent& agent, dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    const dtPathCorridor& corridor = agent.corridor;
    const bool cornerEndsOrLinks = agent.cornerCount > 0 && (agent.cornerFlags[0] & (kDtStraightPathEnd | kDtStraightPathOffMeshConnection)) != 0;
    if (corridor.getPathCount() == 0 || corridor.getFirstPoly() == corridor.getLastPoly() || cornerEndsOrLinks)
    {
        agent.boundary.reset();
        return;
    }
    const float range = 2.0f * Length3(agent.velocity) + agent.params.radius;
    // Walls are collected again only after the agent has moved a quarter of the range from the
    // last centre. At speed 3.5 and radius 0.4 the range is 7.4, so that is after 1.85.
    if (Distance2D(agent.boundary.getCenter(), agent.position) >= range * 0.25f)
        agent.boundary.update(corridor.getFirstPoly(), agent.position, range, query, filter);
}

void UpdateProximityCollect(const JobData& job)
{
    PROFILER_AUTO(gProximityCollect, nullptr);
    UpdateContext& c = *job.context;
    // Each job works with a query of its own, because a query keeps search state that parallel
    // jobs would overwrite.
    dtNavMeshQuery* query = c.crowd->getJobQuery(job.job);
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        dtCrowdAgent& agent = c.agents[c.activeIds[i]];
        // Agents on a link or without avoidance get an empty list, so later stages cannot act on
        // neighbours from an earlier frame.
        if (agent.state != kDtCrowdAgentOffMesh && HasAvoidance(agent))
            CollectNeighbours(c, i, agent);
        else
            agent.neighbourCount = 0;
    }
    // The corners read by UpdateBoundary are those of the previous corner search, since
    // UpdateCorners runs after this function.
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        const int slot = c.activeIds[i];
        dtCrowdAgent& agent = c.agents[slot];
        if (agent.state != kDtCrowdAgentOffMesh && HasAvoidance(agent))
            UpdateBoundary(agent, query, &c.filters[slot]);
    }
}

// Returns the area-weighted cost of the straight line and reports in t how far the ray came. A
// failed cast gives 0, which the caller treats like a blocked line.
float RayCost(dtNavMeshQuery* query, dtPolyRef from, const float* start, const float* end, const dtQueryFilter* filter, float* t)
{
    float cost = 0.0f;
    *t = 0.0f;
    if (dtStatusFailed(query->simpleRaycast(from, start, end, filter, t, nullptr, nullptr, &cost, nullptr)))
        *t = 0.0f;
    return cost;
}

// Checks the near part of the path, up to the polygon of the next corner, and marks the corridor
// invalid if it can no longer be walked. The path itself is not repaired here.
void ValidateLocalPath(dtCrowdAgent& agent, const dtQueryFilter& filter, dtNavMeshQuery* query)
{
    dtPathCorridor& corridor = agent.corridor;
    if (!corridor.isPathValid())
        return;
    const dtPolyRef* path = corridor.getPath();
    const int count = corridor.getPathCount();
    dtPolyRef probe = 0;
    // The end of a path is reported as a corner with reference 0. In that case the next polygon of
    // the path is checked, or the only one.
    if (agent.cornerCount > 0 && agent.cornerPolys[0] != 0)
        probe = agent.cornerPolys[0];
    else if (count > 1)
        probe = path[1];
    else if (count > 0)
        probe = path[0];
    if (probe == 0)
        return;
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    for (int k = 0; k < count; ++k)
    {
        // The flags are tested for each polygon up to and including the probe, so a change further
        // along the path is noticed only when the agent comes closer.
        if (!filter.passFlags(query->getPolygonFlags(path[k])))
        {
            corridor.SetPathValid(false);
            return;
        }
        if (path[k] != probe)
            continue;
        // The first polygon has no predecessor whose connection could be tested.
        if (k > 0 && !mesh->IsPolyConnectedToDynamicOffMeshLink(path[k - 1], probe))
            corridor.SetPathValid(false);
        return;
    }
}

// Finds the next corners of each walking agent and tries to shorten its corridor by sight.
// Validation follows in a second loop, on the corridors as the shortening left them.
void UpdateCorners(const JobData& job)
{
    PROFILER_AUTO(gCorners, nullptr);
    UpdateContext& c = *job.context;
    dtNavMeshQuery* query = c.crowd->getJobQuery(job.job);
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        const int slot = c.activeIds[i];
        dtCrowdAgent& agent = c.agents[slot];
        const dtQueryFilter* filter = &c.filters[slot];
        // Agents in other states keep their corners. A waiting agent needs this, because
        // IsAtOffMeshLink looks for the link among them.
        if (agent.state != kDtCrowdAgentWalking)
            continue;
        dtPathCorridor& corridor = agent.corridor;
        agent.cornerCount = 0;
        const dtStatus status = corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount, 3, query);
        if (agent.cornerCount == 0)
            continue;
        const float* pos = corridor.getPos();
        // With two corners or more, the line to the second is compared with the way around the
        // first. With a single one, a partial result marks the path invalid, and otherwise the
        // corridor is straightened towards that corner.
        if (agent.cornerCount >= 2)
        {
            const float* c0 = &agent.cornerVerts[0];
            const float* c1 = &agent.cornerVerts[3];
            // The bound is a squared distance, so this means closer than 0.01, where a ray would
            // have no useful direction.
            if (dtDistSqr2D(pos, c1) < 0.0001f)
                continue;
            float t = 0.0f;
            const float direct = RayCost(query, corridor.getFirstPoly(), pos, c1, filter, &t);
            // The ray must reach the second corner, or there is no shortcut to weigh up.
            if (t != 1.0f)
                continue;
            float t0 = 0.0f, t1 = 0.0f;
            const float viaCorner = RayCost(query, corridor.getFirstPoly(), pos, c0, filter, &t0) + RayCost(query, agent.cornerPolys[0], c0, c1, filter, &t1);
            // Being visible is not enough: the straight line may cross expensive areas, so it is
            // taken only when it costs less than the way by the corner.
            if (direct < viaCorner)
                corridor.optimizePathVisibilitySimple(c1, query, filter);
        }
        else if ((status & kDtPartialResult) != 0)
            corridor.SetPathValid(false);
        else if (dtDistSqr2D(pos, agent.cornerVerts) >= 0.0001f)
            corridor.optimizePathVisibilitySimple(agent.cornerVerts, query, filter);
    }
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        const int slot = c.activeIds[i];
        ValidateLocalPath(c.agents[slot], c.filters[slot], query);
    }
}

// Both parts can share one job because they write to the job's own agents only, and neither
// changes the positions and velocities that other jobs read from these agents.
void* UpdateCrowd1(void* data)
{
    const JobData& job = *static_cast<JobData*>(data);
    UpdateProximityCollect(job);
    UpdateCorners(job);
    return nullptr;
}

// Sets the speed and velocity the agent wants: towards its next corner, slowed near the end if
// auto braking is on, then bent away from close neighbours. Avoidance planning takes the result as
// its wish.
void Steer(UpdateContext& c, dtCrowdAgent& agent)
{
    agent.braking = false;
    // Leaving here skips separation too, so idle agents are not nudged by others in this stage.
    if (agent.state == kDtCrowdAgentIdle || agent.state == kDtCrowdAgentOffMesh)
    {
        agent.desiredSpeed = 0.0f;
        Set3(agent.desiredVelocity, 0.0f, 0.0f, 0.0f);
        return;
    }
    const dtPathCorridor& corridor = agent.corridor;
    float direction[3] = { 0.0f, 0.0f, 0.0f };
    if (agent.state == kDtCrowdAgentWalking)
    {
        // Aim for the first corner, or for the corridor's target if no corner is known. The
        // direction stays flat, as y is never set.
        const float* toward = agent.cornerCount > 0 ? agent.cornerVerts : (corridor.getPathCount() > 0 ? corridor.getTarget() : nullptr);
        if (toward != nullptr)
        {
            direction[0] = toward[0] - agent.position[0];
            direction[2] = toward[2] - agent.position[2];
            const float length = Length3(direction);
            if (length > 0.0f)
                Scale3(direction, direction, 1.0f / length);
        }
    }
    // Stopped and waiting agents get speed 0, and the limit at the end then removes any separation
    // push as well.
    float speed = (agent.stopped || agent.state == kDtCrowdAgentWaitingAtLink) ? 0.0f : agent.params.maxSpeed;

    if ((agent.params.updateFlags & kDtCrowdAutoBraking) != 0)
    {
        // Braking begins one agent diameter before the end, for example 0.8 at radius 0.4.
        const float brake = 2.0f * agent.params.radius;
        const bool lastIsEnd = agent.cornerCount > 0 && (agent.cornerFlags[agent.cornerCount - 1] & kDtStraightPathEnd) != 0;
        const bool endKnown = agent.cornerCount == 0 || lastIsEnd;
        float endDistance = kInfinity;
        if (agent.cornerCount == 0)
            endDistance = Distance2D(agent.position, corridor.getTarget());
        else if (lastIsEnd)
            endDistance = Distance2D(agent.position, &agent.cornerVerts[(agent.cornerCount - 1) * 3]);
        // With the end not in sight, d equals the braking distance and neither branch below is
        // taken.
        const float d = endKnown ? dtMin(endDistance, brake) : brake;
        const float s = Length3(agent.velocity);
        const float step = s * c.dt;
        // The coming step would reach or pass the end, so the agent is put there at once. At speed
        // 3.5 and dt 0.1 the step is 0.35, which is enough for an end 0.3 away.
        if ((step + 0.0001f > d && d < brake) || (step > brake && endKnown && endDistance < step))
        {
            speed = 0.0f;
            // Corridor first, then the position from it, so that the two agree. This write to
            // position is the reason separation reads the copied start positions.
            agent.corridor.setToEnd();
            dtCopy3(agent.position, agent.corridor.getPos());
            Set3(agent.velocity, 0.0f, 0.0f, 0.0f);
            agent.boundary.reset();
            agent.braking = true;
        }
        else if (d < brake && brake * s > agent.params.maxSpeed * d)
        {
            // Constant deceleration that comes to rest after d: v * v / (2 * d). At speed 3.5, d
            // 0.7 and dt 0.1 the loss is 12.25 * 0.1 / 1.4 = 0.875, which leaves 2.625.
            speed = s - s * s * c.dt / (2.0f * d);
            agent.boundary.reset();
            agent.braking = true;
        }
    }
    agent.desiredSpeed = speed;
    Set3(agent.desiredVelocity, direction[0] * speed, 0.0f, direction[2] * speed);

    // Separation from the agents around, read as every range had them when the stage began.
    const float separation = 2.5f * agent.params.radius;
    float sum[3] = { 0.0f, 0.0f, 0.0f };
    float counted = 0.0f;
    // The agent's offset in the array is its slot, which is the index into the start positions.
    const float* own = c.startPositions[&agent - c.agents];
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const int index = agent.neighbours[n].index;
        // Obstacles take no part in separation; avoidance and collision deal with them.
        if (index >= c.activeCount)
            continue;
        const dtCrowdAgent& other = c.agents[c.activeIds[index]];
        const float* q = c.startPositions[c.activeIds[index]];
        const float e[3] = { own[0] - q[0], 0.0f, own[2] - q[2] };
        const float l = e[0] * e[0] + e[2] * e[2];
        // Nearly coincident agents have no usable direction between them and are left to the
        // collision stage.
        if (l < 0.00001f || l > separation * separation)
            continue;
        // A neighbour with a higher priority number pushes twice as hard as an equal one, and one
        // with a lower number not at all.
        const float f = other.params.priority == agent.params.priority ? 1.0f : (other.params.priority > agent.params.priority ? 2.0f : 0.0f);
        const float distance = sqrtf(l);
        const float ratio = distance / separation;
        // The push falls from 0.7 at contact to 0 at the separation distance; the division makes e
        // a unit vector. At radius 0.4 the range is 1.0, so an equal neighbour at 0.5 gives (1 -
        // 0.25) * 0.7 = 0.525.
        const float weight = (1.0f - ratio * ratio) * 0.7f * f / distance;
        AddScaled3(sum, sum, e, weight);
        counted += 1.0f;
    }
    if (counted > 0.0001f)
    {
        AddScaled3(agent.desiredVelocity, agent.desiredVelocity, sum, 1.0f / counted);
        const float square = LengthSquared3(agent.desiredVelocity);
        // The factor is speed squared over length squared, so the result is shorter than the speed
        // and not equal to it: a length of 4 at speed 3 becomes 9 / 4 = 2.25. Speed 0 gives a zero
        // vector.
        if (square > speed * speed)
            Scale3(agent.desiredVelocity, agent.desiredVelocity, speed * speed / square);
    }
}

void* UpdateCrowd2(void* data)
{
    const JobData& job = *static_cast<JobData*>(data);
    PROFILER_AUTO(gSteering, nullptr);
    for (int i = job.first; i < job.first + job.count; ++i)
        Steer(*job.context, job.context->agents[job.context->activeIds[i]]);
    return nullptr;
}

// Planning reads the neighbours' positions and velocities, which integration writes; the two
// therefore run as separate job groups.
void* UpdateCrowd3Plan(void* data)
{
    const JobData& job = *static_cast<JobData*>(data);
    UpdateContext& c = *job.context;
    PROFILER_AUTO(gAvoidance, nullptr);
    // Local to the job, so parallel ranges do not mix their circles and segments. It is reset
    // before each agent.
    dtObstacleAvoidanceQuery avoidance;
    const dtObstacleAvoidanceParams* sets = c.crowd->getAllObstacleAvoidanceParams();
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        dtCrowdAgent& agent = c.agents[c.activeIds[i]];
        if (agent.state == kDtCrowdAgentOffMesh)
            continue;
        if (!HasAvoidance(agent))
        {
            // Without avoidance the wish is the plan, and integration can read plannedVelocity in
            // either case.
            dtCopy3(agent.plannedVelocity, agent.desiredVelocity);
            continue;
        }
        avoidance.reset();
        for (int n = 0; n < agent.neighbourCount; ++n)
        {
            const Other other = GetOther(c, agent.neighbours[n].index);
            if (agent.neighbours[n].index < c.activeCount)
            {
                // The weight is the share of the evasion this agent takes on: half between equals,
                // all of it towards a higher priority number, none towards a lower one.
                const float weight = other.priority == agent.params.priority ? 0.5f : (other.priority > agent.params.priority ? 1.0f : 0.0f);
                avoidance.addCircle(other.position, other.radius, weight, other.velocity, other.desiredVelocity);
            }
            else
                avoidance.addCircle(other.position, other.radius, 1.0f, other.velocity, other.velocity);
        }
        const float* a = agent.position;
        for (int s = 0; s < agent.boundary.getSegmentCount(); ++s)
        {
            const float* p = agent.boundary.getSegment(s);
            const float* q = p + 3;
            // The sign of the cross product tells which side of the wall the agent is on. Seen
            // from the origin, p (-1, 1) and q (1, 1) in x and z give 2 and are kept, while the
            // reverse order gives -2 and is left out.
            if ((q[0] - a[0]) * (p[2] - a[2]) - (p[0] - a[0]) * (q[2] - a[2]) >= 0.0f)
                avoidance.addSegment(p, q);
        }
        const float* target = agent.cornerCount > 0 ? agent.cornerVerts : agent.corridor.getTarget();
        // Types beyond the last parameter set use the last one, which keeps the index inside the
        // table.
        const int set = dtMin((int)agent.params.obstacleAvoidanceType, kDtCrowdMaxObstacleAvoidanceParams - 1);
        avoidance.sampleVelocityAdaptive(a, agent.params.radius, agent.desiredSpeed, agent.velocity, agent.desiredVelocity, target, agent.plannedVelocity,
            &sets[set]);
    }
    return nullptr;
}

// Changes velocity towards goal by at most maxDelta. From rest towards 3.5 with a limit of 0.8 the
// result is 0.8. Equal vectors take the first branch, so there is no division by zero.
void MoveToward(float* velocity, const float* goal, float maxDelta)
{
    float difference[3];
    dtSub3(difference, goal, velocity);
    const float length = Length3(difference);
    if (length <= maxDelta)
        dtCopy3(velocity, goal);
    else
        AddScaled3(velocity, velocity, difference, maxDelta / length);
}

void* UpdateCrowd3Integrate(void* data)
{
    const JobData& job = *static_cast<JobData*>(data);
    UpdateContext& c = *job.context;
    PROFILER_AUTO(gIntegrate, nullptr);
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        dtCrowdAgent& agent = c.agents[c.activeIds[i]];
        // actualVelocity holds the old position for now. UpdateCrowd4 turns it into a velocity
        // after collision and link travel have had their say, so links are included by storing it
        // before the skip.
        dtCopy3(agent.actualVelocity, agent.position);
        if (agent.state == kDtCrowdAgentOffMesh)
            continue;
        // The position moves with the velocity from the previous frame. The velocity planned in
        // this frame is set below and moves the agent in the next one.
        AddScaled3(agent.position, agent.position, agent.velocity, c.dt);
        const float maxDelta = agent.params.maxAcceleration * c.dt;
        // A braking agent follows its desired velocity and not the plan, so that avoidance cannot
        // carry it past the end.
        if (!agent.braking)
            MoveToward(agent.velocity, agent.plannedVelocity, maxDelta);
        else if (LengthSquared3(agent.desiredVelocity) > LengthSquared3(agent.velocity))
        {
            // Speeding up is still bound by the acceleration. The reached velocity is copied back,
            // so desired and planned velocity report what the agent really does.
            MoveToward(agent.velocity, agent.desiredVelocity, maxDelta);
            dtCopy3(agent.desiredVelocity, agent.velocity);
            dtCopy3(agent.plannedVelocity, agent.velocity);
        }
        else
        {
            // Slowing down is not bound by the acceleration, as the braking formula in Steer
            // counts on its speed being taken at once.
            dtCopy3(agent.velocity, agent.desiredVelocity);
            dtCopy3(agent.plannedVelocity, agent.desiredVelocity);
        }
    }
    return nullptr;
}

void* UpdateCrowd4(void* data)
{
    const JobData& job = *static_cast<JobData*>(data);
    UpdateContext& c = *job.context;
    PROFILER_AUTO(gMovement, nullptr);
    dtNavMeshQuery* query = c.crowd->getJobQuery(job.job);
    // A frame of no length yields velocity 0 and no division by zero.
    const float inverse = c.dt > 0.0f ? 1.0f / c.dt : 0.0f;
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        dtCrowdAgent& agent = c.agents[c.activeIds[i]];
        float moved[3];
        // Old position out, real velocity in. This happens before the move over the mesh, so it
        // covers integration, collision and link travel but not the correction below.
        dtSub3(moved, agent.position, agent.actualVelocity);
        Scale3(agent.actualVelocity, moved, inverse);
    }
    for (int i = job.first; i < job.first + job.count; ++i)
    {
        const int slot = c.activeIds[i];
        dtCrowdAgent& agent = c.agents[slot];
        if (agent.state == kDtCrowdAgentOffMesh)
        {
            agent.remainingDistance = kInfinity;
            continue;
        }
        // The corridor follows the wanted position over the walkable surface and may stop short at
        // a wall. Taking its position back keeps the agent on the mesh.
        agent.corridor.movePosition(agent.position, query, &c.filters[slot]);
        dtCopy3(agent.position, agent.corridor.getPos());
        float verts[kDtCrowdMaxCorners * 3];
        uint8_t flags[kDtCrowdMaxCorners];
        dtPolyRef polys[kDtCrowdMaxCorners];
        int count = 0;
        // Local arrays are used so that the agent's own corners stay as UpdateCorners left them.
        agent.corridor.findCorners(verts, flags, polys, &count, kDtCrowdMaxCorners, query);
        agent.remainingDistance = dtCalculateKnownPathLength(agent.position, verts, flags, count, agent.corridor);
    }
    return nullptr;
}

// Pushes overlapping agents apart in four rounds. It runs on one thread because positions are read
// through live pointers and changed in the same stage.
void UpdateCollision(UpdateContext& c)
{
    PROFILER_AUTO(gCollision, nullptr);
    for (int iteration = 0; iteration < 4; ++iteration)
    {
        for (int i = 0; i < c.activeCount; ++i)
        {
            const int slot = c.activeIds[i];
            dtCrowdAgent& agent = c.agents[slot];
            if (agent.state == kDtCrowdAgentOffMesh)
                continue;
            Set3(agent.displacement, 0.0f, 0.0f, 0.0f);
            float counted = 0.0f;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const Other other = GetOther(c, agent.neighbours[n].index);
                const float e[3] = { agent.position[0] - other.position[0], 0.0f, agent.position[2] - other.position[2] };
                const float reach = agent.params.radius + other.radius;
                const float square = e[0] * e[0] + e[2] * e[2];
                if (square > reach * reach)
                    continue;
                const float distance = sqrtf(square);
                float push[3] = { 0.0f, 0.0f, 0.0f };
                if (distance < 0.0001f)
                {
                    // Two agents on one spot have no direction to part in, so they sidestep at
                    // right angles to their own desired velocity. The slot comparison gives
                    // opposite signs, which sends two agents with the same wish to different
                    // sides.
                    const float* dv = agent.desiredVelocity;
                    if (slot > other.slot)
                        Set3(push, -dv[2] * 0.01f, 0.0f, dv[0] * 0.01f);
                    else
                        Set3(push, dv[2] * 0.01f, 0.0f, -dv[0] * 0.01f);
                }
                else
                {
                    // Equals share the correction. With radii 0.4 and distance 0.6 the overlap is
                    // 0.2, and each moves 0.2 * 0.5 * 0.7 = 0.07 in a round. The 0.7 softens the
                    // push, and further rounds do the rest.
                    const float f = other.priority == agent.params.priority ? 0.5f : (other.priority > agent.params.priority ? 1.0f : 0.0f);
                    Scale3(push, e, f * (reach - distance) * 0.7f / distance);
                }
                dtAdd3(agent.displacement, agent.displacement, push);
                counted += 1.0f;
            }
            // The average is used and not the sum, so an agent amid a crowd is not thrown out by
            // many pushes at once.
            if (counted > 0.0001f)
                Scale3(agent.displacement, agent.displacement, 1.0f / counted);
        }
        // Positions change only after all displacements of the round are known, so the result does
        // not depend on the order of the agents.
        for (int i = 0; i < c.activeCount; ++i)
        {
            dtCrowdAgent& agent = c.agents[c.activeIds[i]];
            if (agent.state != kDtCrowdAgentOffMesh)
                dtAdd3(agent.position, agent.position, agent.displacement);
        }
    }
}

// Carries agents that are on a link along it: first from where they entered to the link's start,
// then on to its end. The crowd is told when the length has been covered.
void UpdateMoveOffMesh(UpdateContext& c)
{
    PROFILER_AUTO(gOffMeshMovement, nullptr);
    dtCrowdAgentAnimation* animations = c.crowd->getAgentAnimations();
    for (int i = 0; i < c.activeCount; ++i)
    {
        const int slot = c.activeIds[i];
        dtCrowdAgent& agent = c.agents[slot];
        dtCrowdAgentAnimation& link = animations[slot];
        // Without the auto traverse flag the agent stays on its link until somebody else completes
        // it.
        if (agent.stopped || link.linkRef == 0 || (agent.params.updateFlags & kDtCrowdAutoTraverseOffMesh) == 0)
            continue;
        link.travelled += 2.0f * agent.params.maxSpeed * c.dt;
        const bool done = link.travelled > link.length;
        // The values are copied before completeOffMeshLink ends the traversal, so the last step
        // does not depend on what that call leaves in the record.
        const float start[3] = { link.linkStart[0], link.linkStart[1], link.linkStart[2] };
        const float end[3] = { link.linkEnd[0], link.linkEnd[1], link.linkEnd[2] };
        const float entry[3] = { link.entryPosition[0], link.entryPosition[1], link.entryPosition[2] };
        const float travelled = link.travelled;
        const float length = link.length;
        if (done)
            c.crowd->completeOffMeshLink(slot);
        // A link with no horizontal length has nothing to interpolate: it ends at once at its end.
        if (!(length > 0.0f))
        {
            dtCopy3(agent.position, end);
            Set3(agent.velocity, 0.0f, 0.0f, 0.0f);
            continue;
        }
        // The approach is kept to 15 percent of the link. For length 3 and radius 0.4 it is
        // min(0.9, 0.45) = 0.45. At radius 0 it is 0, and the branch that divides by it is not
        // entered.
        const float approach = dtMin(2.25f * agent.params.radius, 0.15f * length);
        float direction[3];
        if (travelled < approach)
        {
            dtLerp3(agent.position, entry, start, travelled / approach);
            dtSub3(direction, start, entry);
        }
        else
        {
            dtLerp3(agent.position, start, end, (travelled - approach) / (length - approach));
            dtSub3(direction, end, start);
        }
        // The reported velocity is flat and has the length of maxSpeed, although travelled grows
        // at twice that rate.
        direction[1] = 0.0f;
        const float l = Length3(direction);
        if (l > 0.0f)
            Scale3(direction, direction, agent.params.maxSpeed / l);
        dtCopy3(agent.velocity, direction);
    }
}

// Looking at the last corner is enough, because the corner list ends where a link begins. Reach is
// 2.25 radii, so 0.9 at radius 0.4.
bool IsAtOffMeshLink(const dtCrowdAgent& agent)
{
    if (agent.cornerCount == 0)
        return false;
    const int last = agent.cornerCount - 1;
    if ((agent.cornerFlags[last] & kDtStraightPathOffMeshConnection) == 0)
        return false;
    return sqrtf(dtDistSqr2D(agent.position, &agent.cornerVerts[last * 3])) < 2.25f * agent.params.radius;
}
}

// Lets agents onto links, one per link. It runs on a single thread since the occupied set is
// shared, and the order of the active list decides who goes first.
void UpdateEnterOffMeshSingleThreaded(dtCrowd& crowd)
{
    dtNavMeshQuery* query = crowd.getNavMeshQuery();
    if (query == nullptr)
        return;
    for (int i = 0; i < crowd.getActiveAgentCount(); ++i)
    {
        const int slot = crowd.getActiveAgentIds()[i];
        dtCrowdAgent& agent = *crowd.getAgentAtSlot(slot);
        if (agent.state == kDtCrowdAgentOffMesh)
            continue;
        if (!IsAtOffMeshLink(agent))
        {
            // The agent was moved away from the link or has a new path, so it need not wait any
            // longer.
            if (agent.state == kDtCrowdAgentWaitingAtLink)
                agent.state = kDtCrowdAgentWalking;
            continue;
        }

        // Waiting is the state to fall back on: it remains if the link is taken or the corridor
        // cannot be moved over it, and is replaced at the end if the agent gets on.
        agent.state = kDtCrowdAgentWaitingAtLink;
        const dtPolyRef link = agent.cornerPolys[agent.cornerCount - 1];
        if (crowd.IsRefOccupied(link))
            continue;
        dtCrowdAgentAnimation& animation = *crowd.getAgentAnimationAtSlot(slot);
        float start[3], end[3];
        // On success the corridor has already moved on past the link, and start and end are filled
        // in for the direction of travel.
        if (!agent.corridor.moveOverOffmeshConnection(link, start, end, query))
        {
            agent.corridor.SetPathValid(false);
            continue;
        }
        // Marked at once, so that agents later in this loop find it taken. In later frames
        // prepareUpdate derives the same from linkRef.
        crowd.OccupyRef(link);
        dtCopy3(animation.entryPosition, agent.position);
        dtCopy3(animation.linkStart, start);
        dtCopy3(animation.linkEnd, end);
        animation.linkRef = link;
        animation.travelled = 0.0f;
        // Horizontal length only. A straight vertical link has length 0, a case UpdateMoveOffMesh
        // handles on its own.
        animation.length = sqrtf(dtDistSqr2D(start, end));
        agent.state = kDtCrowdAgentOffMesh;
        // The corners belong to the path before the link and must not steer the agent any more.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// One job below 50 agents or without workers. Otherwise there are up to four jobs per thread, the
// calling one included, with at least 50 agents each: 3 workers and 200 agents give at most 200 /
// 50 = 4 jobs.
int CalculateNumberOfJobs(int workerCount, int agentCount)
{
    if (workerCount + 1 <= 1 || agentCount < 50)
        return 1;
    return dtMin(dtMin(4 * (workerCount + 1), kDtCrowdMaxJobs), agentCount / 50);
}

// Gives job number job its part of the agents, without gaps or overlaps. Each size is the rest
// divided by the jobs left, so 10 agents in 3 jobs become 3, 3 and 4. job must be below jobCount.
void CalculateJobRange(int agentCount, int jobCount, int job, int* first, int* count)
{
    int start = 0;
    int remaining = agentCount;
    for (int i = 0; i < job; ++i)
    {
        const int size = remaining / (jobCount - i);
        start += size;
        remaining -= size;
    }
    *first = start;
    *count = remaining / (jobCount - job);
}

namespace
{
float (*AllocStartPositions(dtCrowd& crowd))[3]
{
    // Sized by slots and not by active agents, because it is indexed by slot. The caller releases
    // it with dtFreeTemp.
    return (float(*)[3])dtAllocTemp(sizeof(float) * 3 * (size_t)dtMax(crowd.getAgentCount(), 1));
}

UpdateContext MakeContext(dtCrowd& crowd, float dt, float (*startPositions)[3])
{
    const int activeCount = crowd.getActiveAgentCount();
    // The grid holds the obstacles that fit after the agents, and neighbour indices count on it.
    const int gridAgents = dtMin(activeCount, (int)dtProximityGrid::kMaxItems);
    // If agents alone fill the grid this is 0, and no neighbour index can then point at an
    // obstacle that the grid does not hold.
    const int obstacles = dtMin(crowd.getActiveObstacleCount(), (int)dtProximityGrid::kMaxItems - gridAgents);
    return { &crowd, crowd.getAgents(), crowd.getAgentFilters(), crowd.getActiveAgentIds(), activeCount, crowd.getActiveObstacleIds(), obstacles, dt,
        startPositions };
}

void CopyStartPositions(UpdateContext& c)
{
    for (int i = 0; i < c.activeCount; ++i)
        dtCopy3(c.startPositions[c.activeIds[i]], c.agents[c.activeIds[i]].position);
}

// Runs one stage for all ranges, in place when there is one job or no scheduler. It waits for the
// group before returning, which keeps the stages apart and lets the job data live on the caller's
// stack.
void RunStage(JobScheduler* scheduler, JobData* jobs, int jobCount, JobFunc stage)
{
    if (jobCount == 1 || scheduler == nullptr)
    {
        for (int i = 0; i < jobCount; ++i)
            stage(&jobs[i]);
        return;
    }
    const JobScheduler::JobGroupID group = scheduler->BeginGroup(jobCount);
    for (int i = 0; i < jobCount; ++i)
        scheduler->SubmitJob(group, stage, &jobs[i], nullptr);
    if (group >= 0)
        scheduler->WaitForGroup(group);
}
}

// Returns the number of jobs used, or 0 if nothing was done: no active agents, no query for the
// first job, or no temporary memory.
int CrowdUpdateMultiThreaded(dtCrowd& crowd, float dt, JobScheduler* scheduler)
{
    const int activeCount = crowd.getActiveAgentCount();
    if (activeCount == 0 || crowd.getJobQuery(0) == nullptr)
        return 0;
    const int workers = scheduler != nullptr ? scheduler->GetThreadCount() : 0;
    const int jobCount = CalculateNumberOfJobs(workers, activeCount);

    float(*startPositions)[3] = AllocStartPositions(crowd);
    if (startPositions == nullptr)
        return 0;
    UpdateContext context = MakeContext(crowd, dt, startPositions);
    // The fixed size is enough because CalculateNumberOfJobs caps its result at kDtCrowdMaxJobs.
    JobData jobs[kDtCrowdMaxJobs];
    for (int i = 0; i < jobCount; ++i)
    {
        jobs[i].context = &context;
        jobs[i].job = i;
        CalculateJobRange(activeCount, jobCount, i, &jobs[i].first, &jobs[i].count);
    }

    RunStage(scheduler, jobs, jobCount, UpdateCrowd1);
    {
        PROFILER_AUTO(gOffMeshTrigger, nullptr);
        // Entry has to lie between corners and steering: it needs the corners just found, and
        // steering must already see who waits and who is on a link.
        UpdateEnterOffMeshSingleThreaded(crowd);
    }
    // Taken directly before steering, the first stage that writes positions.
    CopyStartPositions(context);
    RunStage(scheduler, jobs, jobCount, UpdateCrowd2);
    RunStage(scheduler, jobs, jobCount, UpdateCrowd3Plan);
    RunStage(scheduler, jobs, jobCount, UpdateCrowd3Integrate);
    UpdateCollision(context);
    UpdateMoveOffMesh(context);
    // The mesh move comes last, so that it corrects whatever integration, collision and link
    // travel did to the positions.
    RunStage(scheduler, jobs, jobCount, UpdateCrowd4);
    dtFreeTemp(startPositions);
    return jobCount;
}

// Runs the steering stage alone, as one job over all active agents, with the neighbours and
// corners that are already stored in them.
void UpdateSteeringSingleThreaded(dtCrowd& crowd, float dt)
{
    float(*startPositions)[3] = AllocStartPositions(crowd);
    if (startPositions == nullptr)
        return;
    UpdateContext context = MakeContext(crowd, dt, startPositions);
    CopyStartPositions(context);
    JobData job = { &context, 0, 0, context.activeCount };
    UpdateCrowd2(&job);
    dtFreeTemp(startPositions);
}

void UpdateCollisionSingleThreaded(dtCrowd& crowd)
{
    // The collision stage reads neither the time step nor the start positions, so 0 and null will
    // do.
    UpdateContext context = MakeContext(crowd, 0.0f, nullptr);
    UpdateCollision(context);
}

void UpdateMoveOffMeshSingleThreaded(dtCrowd& crowd, float dt)
{
    // Link travel needs the time step but no start positions.
    UpdateContext context = MakeContext(crowd, dt, nullptr);
    UpdateMoveOffMesh(context);
}
