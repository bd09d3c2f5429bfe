#include "External/Recast/DetourCrowd/Source/DetourCrowdUpdate.h"

#include <cmath>

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"

namespace
{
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
            if (agent.state == kDtCrowdAgentWaitingAtLink)
                agent.state = kDtCrowdAgentWalking;
            continue;
        }

        agent.state = kDtCrowdAgentWaitingAtLink;
        const dtPolyRef link = agent.cornerPolys[agent.cornerCount - 1];
        if (crowd.IsRefOccupied(link))
            continue;
        dtCrowdAgentAnimation& animation = *crowd.getAgentAnimationAtSlot(slot);
        float start[3], end[3];
        if (!agent.corridor.moveOverOffmeshConnection(link, start, end, query))
        {
            agent.corridor.SetPathValid(false);
            continue;
        }
        crowd.OccupyRef(link);
        dtCopy3(animation.entryPosition, agent.position);
        dtCopy3(animation.linkStart, start);
        dtCopy3(animation.linkEnd, end);
        animation.linkRef = link;
        animation.travelled = 0.0f;
        animation.length = sqrtf(dtDistSqr2D(start, end));
        agent.state = kDtCrowdAgentOffMesh;
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}
