// Test support for the crowd: agent parameters as the agent component sends them by default, and
// a crowd over a fixture set.
#pragma once

#include <vector>

#include "External/Recast/Detour/Source/DetourQueryTestFixture.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"

inline dtCrowdAgentParams AgentParams()
{
    dtCrowdAgentParams params = {};
    params.radius = 0.4f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.priority = 49;
    params.updateFlags = kDtCrowdObstacleAvoidance | kDtCrowdAutoTraverseOffMesh;
    params.obstacleAvoidanceType = 3;
    params.walkableMask = 0xffffffffu;
    return params;
}

// A crowd of capacity 4 and 100 search iterations per update, as the manager makes it, over a
// fixture set with extents for agents of radius 0.5.
struct CrowdOnMesh
{
    explicit CrowdOnMesh(const std::vector<uint8_t>& set, int iterations = 100) : mesh(set)
    {
        ready = mesh.Ready() && crowd.init(4, iterations) && crowd.setNavMesh(&mesh.Mesh(), 0.5f);
    }
    dtCrowdHandle Add(float x, float z, const dtCrowdAgentParams& params = AgentParams())
    {
        const float pos[3] = { x, 0.0f, z };
        dtCrowdHandle handle;
        crowd.addAgent(handle, pos, &params);
        return handle;
    }
    bool Request(dtCrowdHandle handle, float x, float z)
    {
        const float pos[3] = { x, 0.0f, z };
        return crowd.requestMoveTarget(handle, mesh.Poly(x, 0.0f, z), pos);
    }
    std::vector<dtPolyRef> Path(dtCrowdHandle handle)
    {
        const dtPathCorridor& corridor = crowd.getAgent(handle)->corridor;
        return std::vector<dtPolyRef>(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
    }
    QueriedMesh mesh;
    dtCrowd crowd;
    bool ready = false;
};

// On the off-mesh set: one agent next to the start of the bidirectional link at (2.5, 0, 0.5)
// and one a little behind it, both with paths over the link to (6.5, 0, 0.5), their last corner
// at the link. Returns the link, 0 when the setup did not come out so.
inline dtPolyRef SendTwoAgentsOverTheLink(CrowdOnMesh& c, dtCrowdHandle& first, dtCrowdHandle& second, const dtCrowdAgentParams& params = AgentParams())
{
    const dtPolyRef link = c.mesh.Mesh().getPolyRefBase(c.mesh.Mesh().getTile(0)) | 24;
    const dtPolyRef west = c.mesh.Poly(2.5f, 0.0f, 0.5f), above = c.mesh.Poly(2.5f, 0.0f, 1.5f);
    const dtPolyRef east[] = { c.mesh.Poly(5.5f, 0.0f, 0.5f), c.mesh.Poly(6.5f, 0.0f, 0.5f) };
    const float end[3] = { 6.5f, 0.0f, 0.5f };

    first = c.Add(2.2f, 0.5f, params);
    second = c.Add(2.5f, 1.1f, params);
    const dtPolyRef firstPath[] = { west, link, east[0], east[1] };
    const dtPolyRef secondPath[] = { above, west, link, east[0], east[1] };
    const float firstStart[3] = { 2.2f, 0.0f, 0.5f }, secondStart[3] = { 2.5f, 0.0f, 1.1f };
    c.crowd.setAgentPath(first, firstStart, end, firstPath, 4, false);
    c.crowd.setAgentPath(second, secondStart, end, secondPath, 5, false);
    for (dtCrowdHandle h : { first, second })
    {
        const dtCrowdAgent* agent = c.crowd.getAgent(h);
        if (agent == nullptr || agent->cornerCount == 0 || agent->cornerPolys[agent->cornerCount - 1] != link)
            return 0;
    }
    return link;
}
