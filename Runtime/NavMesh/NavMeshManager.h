// NavMeshManager: the one run-time owner of the navigation state that is never stored, from the
// class initialisation of NavMeshSettings to its clean-up. A level's NavMeshSettings binds it to
// the level's runtime mesh and unbinds it again; a NavMesh asset unbinds it before freeing the
// mesh it is bound to. Until the crowd exists the manager keeps the bound mesh itself.
#pragma once

class dtNavMesh;
class HeightMeshQuery;

class NavMeshManager
{
public:
    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Binds to the mesh and its height query (either may be null); a mesh without tiles or
    // without a tile in slot 0 binds nothing.
    void Initialize(dtNavMesh* mesh, const HeightMeshQuery* heightQuery);
    // Unbinds from the current mesh.
    void CleanupMeshDependencies();
    // Unbinds only when bound to that mesh (none bound counts as null).
    void CleanupMeshDependencies(const dtNavMesh* mesh);

    // Writes the layer's cost into every crowd agent's filter.
    void UpdateAllNavMeshAgentCosts(int layer, float cost);

    // The bound mesh and height query, null when unbound.
    dtNavMesh* GetInternalNavMesh() const { return m_Mesh; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }

private:
    dtNavMesh* m_Mesh;
    const HeightMeshQuery* m_HeightQuery;
};

// Made by NavMeshSettings' class initialisation and destroyed by its clean-up.
void InitializeNavMeshManager();
void CleanupNavMeshManager();
NavMeshManager& GetNavMeshManager();
// Null outside the life of the navigation classes.
NavMeshManager* GetNavMeshManagerPtr();
