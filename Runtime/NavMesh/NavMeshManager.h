// NavMeshManager: the one run-time owner of the navigation state that is never stored, from the
// class initialisation of NavMeshSettings to its clean-up: the lists of enabled agents, obstacles
// and off-mesh links, the crowd simulation over the current level's runtime mesh, the carving
// system and the crowd's profiler context. A level's NavMeshSettings binds it to the level's
// mesh and unbinds it again; a NavMesh asset unbinds it before freeing the mesh it is bound to.
// Its Update, installed in the player loop's navigation slot, runs once per frame.
#pragma once

#include "Runtime/Containers/dynamic_array.h"

class CrowdProfiler;
class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;

class NavMeshManager final
{
public:
    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Components register themselves while enabled and active. The manager writes each one's
    // position in its list into the index it passes, and on removal moves the last element into
    // the gap, rewriting that one's index; the removed index becomes -1.
    void RegisterAgent(NavMeshAgent& agent, int& managerIndex);
    void UnregisterAgent(int& managerIndex);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& managerIndex);
    void UnregisterObstacle(int& managerIndex);
    void RegisterOffMeshLink(OffMeshLink& link, int& managerIndex);
    void UnregisterOffMeshLink(int& managerIndex);

    // Binds the crowd to the mesh and its height query (either may be null), making the crowd
    // when there is none and keeping its agents when there is, then tells every component; a
    // mesh without tiles or without a tile in slot 0, or a crowd that cannot be made or bound,
    // leaves the manager without a mesh. The carving system is made on the first call.
    void Initialize(dtNavMesh* mesh, const HeightMeshQuery* heightQuery);
    // Takes every component out of the crowd and destroys the crowd.
    void CleanupMeshDependencies();
    // Unbinds only when bound to that mesh (none bound counts as null).
    void CleanupMeshDependencies(const dtNavMesh* mesh);
    // Agents, then obstacles, then links, each list front to back.
    void NotifyNavMeshChanged();
    void NotifyNavMeshCleanup();

    // Writes the layer's cost into every crowd agent's filter.
    void UpdateAllNavMeshAgentCosts(int layer, float cost);

    // The frame's navigation step: carving, the dynamic off-mesh links, then the crowd over the
    // frame's delta time and every agent's state and Transform. Nothing at all without a mesh;
    // only carving and the links in a frame of delta time 0.
    virtual void Update();

    // The crowd's query and its mesh, null when unbound.
    dtNavMeshQuery* GetInternalNavMeshQuery() const;
    dtNavMesh* GetInternalNavMesh() const;
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    dtCrowd* GetCrowdSystem() const { return m_CrowdSystem; }
    NavMeshCarving* GetCarvingSystem() const { return m_CarvingSystem; }

    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    const dynamic_array<NavMeshObstacle*>& GetObstacles() const { return m_Obstacles; }
    const dynamic_array<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }

private:
    bool InitializeCrowdSystem(dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float walkableRadius);
    void InitializeObstacleSamplingQuality();
    void UpdateCarving();
    // Clears the level mesh's dynamic links and flags every link to add its own again.
    void InvalidateDynamicLinks();
    void UpdateDynamicLinks();
    void UpdateCrowdSystem(float deltaTime);

    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<NavMeshObstacle*> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    NavMeshCarving* m_CarvingSystem;
    dtCrowd* m_CrowdSystem;
    CrowdProfiler* m_Profiler;
    const HeightMeshQuery* m_HeightQuery;
};

// Made by NavMeshSettings' class initialisation, which also installs its Update in the player
// loop, and destroyed by its clean-up.
void InitializeNavMeshManager();
void CleanupNavMeshManager();
NavMeshManager& GetNavMeshManager();
// Null outside the life of the navigation classes.
NavMeshManager* GetNavMeshManagerPtr();
