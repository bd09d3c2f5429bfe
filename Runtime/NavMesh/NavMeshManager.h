// NavMeshManager: the one run-time owner of the navigation state that is never stored, from the
// class initialisation of NavMeshSettings to its clean-up. A level's NavMeshSettings binds it to
// the level's runtime mesh and unbinds it again; a NavMesh asset unbinds it before freeing the
// mesh it is bound to. While bound it owns the crowd simulation over that mesh, which its
// Update, installed in the player loop's navigation slot, steps once per frame.
#pragma once

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;
class NavMeshCarving;

class NavMeshManager
{
public:
    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Binds the crowd to the mesh and its height query (either may be null), making the crowd
    // when there is none and keeping its agents when there is; a mesh without tiles or without a
    // tile in slot 0, or a crowd that cannot be made or bound, leaves the manager without a mesh.
    // The carving system is made on the first call, whatever the mesh.
    void Initialize(dtNavMesh* mesh, const HeightMeshQuery* heightQuery);
    // Unbinds from the current mesh and destroys the crowd.
    void CleanupMeshDependencies();
    // Unbinds only when bound to that mesh (none bound counts as null).
    void CleanupMeshDependencies(const dtNavMesh* mesh);

    // Writes the layer's cost into every crowd agent's filter.
    void UpdateAllNavMeshAgentCosts(int layer, float cost);

    // The frame's navigation step: carving, then the crowd over the frame's delta time. Nothing
    // at all without a mesh; no crowd step in a frame of delta time 0.
    virtual void Update();

    // The crowd's query and its mesh, null when unbound.
    dtNavMeshQuery* GetInternalNavMeshQuery() const;
    dtNavMesh* GetInternalNavMesh() const;
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    dtCrowd* GetCrowdSystem() const { return m_CrowdSystem; }
    NavMeshCarving* GetCarvingSystem() const { return m_CarvingSystem; }

private:
    bool InitializeCrowdSystem(dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float walkableRadius);
    void InitializeObstacleSamplingQuality();

    NavMeshCarving* m_CarvingSystem;
    dtCrowd* m_CrowdSystem;
    const HeightMeshQuery* m_HeightQuery;
};

// Made by NavMeshSettings' class initialisation, which also installs its Update in the player
// loop, and destroyed by its clean-up.
void InitializeNavMeshManager();
void CleanupNavMeshManager();
NavMeshManager& GetNavMeshManager();
// Null outside the life of the navigation classes.
NavMeshManager* GetNavMeshManagerPtr();
