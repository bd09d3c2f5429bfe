// NavMeshAgent's queries of the level's mesh: rays, the closest edge, paths computed without
// moving, sampling along its own path, and adopting or copying a polygon path. They start from
// the corridor position, not the Transform, and use the agent's filter in the crowd.
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <algorithm>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshPath.h"
#include "Runtime/NavMesh/NavMeshSettings.h"

namespace
{
// Null both when there are no navigation settings and when the settings hold no mesh, so callers
// need only one check.
NavMesh* LevelNavMesh()
{
    const NavMeshSettings* settings = GetNavMeshSettingsPtr();
    return settings != nullptr ? settings->GetNavMesh() : nullptr;
}

// The level's mesh; without one the hit is the no-result record.
const NavMesh* LevelNavMeshOrNoResult(NavMeshHit& hit)
{
    const NavMesh* navMesh = LevelNavMesh();
    if (navMesh == nullptr)
        InvalidateNavMeshHit(hit);
    return navMesh;
}
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshHit& hit)
{
    // The two failures differ for the caller: an unplaced agent leaves the hit as it was passed
    // in, while a missing mesh overwrites it with the no-result record.
    if (!CheckPlaced("Raycast"))
        return false;
    const NavMesh* navMesh = LevelNavMeshOrNoResult(hit);
    if (navMesh == nullptr)
        return false;
    return navMesh->Raycast(hit, Vector3f(GetInternalAgent()->corridor.getPos()), target, *GetFilter());
}

bool NavMeshAgent::DistanceToEdge(NavMeshHit& hit)
{
    if (!CheckPlaced("DistanceToEdge"))
        return false;
    const NavMesh* navMesh = LevelNavMeshOrNoResult(hit);
    if (navMesh == nullptr)
        return false;
    return navMesh->DistanceToEdge(hit, Vector3f(GetInternalAgent()->corridor.getPos()), *GetFilter());
}

int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path)
{
    // Both early returns leave the path object untouched, so a reused one still holds its earlier
    // polygons when the answer is 0.
    if (!CheckPlaced("CalculatePolygonPath"))
        return 0;
    NavMesh* navMesh = LevelNavMesh();
    if (navMesh == nullptr)
        return 0;
    return navMesh->CalculatePolygonPath(&path, Vector3f(GetInternalAgent()->corridor.getPos()), target, *GetFilter());
}

uint32_t NavMeshAgent::GetCurrentPolygonMask() const
{
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    if (query == nullptr || !IsPlaced())
        return 0;
    dtPolyRef ref = GetInternalAgent()->corridor.getFirstPoly();
    // While the agent crosses a link, the link's own reference replaces the corridor's first
    // polygon, so the flags are those of the link.
    if (IsOnOffMeshLink())
        ref = GetCrowdSystem()->getAgentAnimation(GetCrowdHandle())->linkRef;
    return query->getPolygonFlags(ref);
}

bool NavMeshAgent::SamplePathPosition(uint32_t areaMask, float maxDistance, NavMeshHit& hit)
{
    if (!CheckPlaced("SamplePathPosition"))
        return false;
    const NavMesh* navMesh = LevelNavMeshOrNoResult(hit);
    if (navMesh == nullptr)
        return false;
    const dtCrowdAgent& agent = *GetInternalAgent();
    // The mask is applied to a copy, so the agent's own routing is unaffected. The intersection
    // can only narrow: a layer missing from the agent's filter stays out even if areaMask has it.
    dtQueryFilter filter = *GetFilter();
    filter.setIncludeFlags(filter.getIncludeFlags() & areaMask);

    hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
    hit.distance = 0.0f;
    // The negated comparison also catches a NaN distance, along with zero and negative ones.
    // areaMask plays no part in this answer.
    if (agent.cornerCount <= 0 || !(maxDistance > 0.0f))
    {
        hit.position = Vector3f(agent.position);
        hit.mask = (int32_t)GetCurrentPolygonMask();
        hit.hit = 0;
        return false;
    }
    const Vector3f corridorPosition = Vector3f(agent.corridor.getPos());
    // Tested before any ray is cast: an agent already standing on an excluded polygon counts as
    // stopped at once, at the distance of 0 set above.
    if (!GetInternalNavMeshQuery()->passRef(agent.corridor.getFirstPoly(), &filter))
    {
        hit.position = corridorPosition;
        hit.mask = (int32_t)GetCurrentPolygonMask();
        hit.hit = 1;
        return true;
    }

    Vector3f start = corridorPosition;
    float travelled = 0.0f;
    // On entry to each pass, travelled is the length of the segments already walked and does not
    // exceed maxDistance, since a segment that would go past it returns from within the loop.
    for (int i = 0; i < agent.cornerCount; ++i)
    {
        const Vector3f corner = Vector3f(&agent.cornerVerts[i * 3]);
        // A wall beyond the distance does not end the walk: the distance is reached first.
        if (navMesh->Raycast(hit, start, corner, filter) && travelled + hit.distance <= maxDistance)
        {
            // A ray measures from its own start, so the earlier segments are added: a hit 1.5 into
            // a segment after 2 walked is reported at 3.5.
            hit.distance += travelled;
            return true;
        }
        const float length = Magnitude(corner - start);
        if (travelled + length > maxDistance)
        {
            // The segment is longer than the distance left, so length is above zero here. With 3
            // travelled, a maxDistance of 4 and a length of 2, t is 0.5 and the point lies
            // halfway.
            const float t = (maxDistance - travelled) / length;
            hit.position = start * (1.0f - t) + corner * t;
            // The ray may have met a wall farther along this segment and filled in its normal, so
            // the record is written again for an endpoint in the open.
            hit.normal = Vector3f(0.0f, 0.0f, 0.0f);
            hit.distance = maxDistance;
            hit.mask = (int32_t)GetInternalNavMeshQuery()->getPolygonFlags(agent.cornerPolys[i]);
            hit.hit = 0;
            return false;
        }
        start = corner;
        travelled += length;
    }
    // The known corners end before the distance: the record is the last ray's, with the whole
    // length walked.
    hit.distance = travelled;
    return false;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!CheckPlaced("SetPath"))
        return false;
    dtCrowd* crowd = GetCrowdSystem();
    const dtCrowdHandle handle = GetCrowdHandle();
    // The old path is dropped before the new one is examined, so a refused path still leaves the
    // agent without one. An explicit stop and a requested destination are cleared with it.
    crowd->resetAgentPath(handle);
    m_StopDistanceReached = 0;
    m_StopExplicit = 0;
    m_HasRequestedDestination = 0;
    m_TargetPolyRef = kNoTargetPoly;
    if (path.GetStatus() == kPathInvalid || path.GetPolygonCount() <= 0)
        return false;

    const int count = std::min(path.GetPolygonCount(), (int)NavMeshPath::kMaxPathPolygons);
    const Vector3f& source = path.GetSourcePosition();
    const Vector3f& target = path.GetTargetPosition();
    crowd->setAgentPath(handle, &source.x, &target.x, path.GetPolygonPath(), count, path.GetStatus() == kPathPartial);
    // The outcome is read from the corridor: if it does not end in the last polygon handed over,
    // the path was not taken up and m_TargetPolyRef stays at kNoTargetPoly. Comparing with count -
    // 1 keeps this right for a path cut at kMaxPathPolygons.
    const dtPolyRef last = GetInternalAgent()->corridor.getLastPoly();
    if (last != path.GetPolygonPath()[count - 1])
        return false;
    m_TargetPolyRef = last;
    return true;
}

void NavMeshAgent::CopyPath(NavMeshPath& path) const
{
    if (!IsPlaced())
    {
        path.SetPolygonCount(0);
        path.SetStatus(kPathInvalid);
        return;
    }
    const dtPathCorridor& corridor = GetInternalAgent()->corridor;
    // The clamp bounds the write into the path's polygon array. A longer corridor is cut, yet the
    // target copied below is still the corridor's own.
    const int count = std::min(corridor.getPathCount(), (int)NavMeshPath::kMaxPathPolygons);
    std::copy(corridor.getPath(), corridor.getPath() + count, path.GetPolygonPath());
    path.SetPolygonCount(count);
    path.SetSourcePosition(Vector3f(corridor.getPos()));
    path.SetTargetPosition(Vector3f(corridor.getTarget()));
    // Validity is tested first, so a corridor that is both invalid and partial is reported as
    // invalid.
    if (!corridor.isPathValid())
        path.SetStatus(kPathInvalid);
    else
        path.SetStatus(corridor.isPathPartial() ? kPathPartial : kPathComplete);
}
