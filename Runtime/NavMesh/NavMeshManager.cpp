// The navigation manager's life and its binding to the current level's runtime mesh.
#include "Runtime/NavMesh/NavMeshManager.h"

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
NavMeshManager* gManager = nullptr;
}

void InitializeNavMeshManager()
{
    if (gManager == nullptr)
        gManager = KORVA_NEW(NavMeshManager, kMemNavigation)();
}

void CleanupNavMeshManager()
{
    KORVA_DELETE(gManager, kMemNavigation);
}

NavMeshManager& GetNavMeshManager()
{
    return *gManager;
}

NavMeshManager* GetNavMeshManagerPtr()
{
    return gManager;
}

NavMeshManager::NavMeshManager() : m_Mesh(nullptr), m_HeightQuery(nullptr)
{
}

NavMeshManager::~NavMeshManager()
{
}

void NavMeshManager::Initialize(dtNavMesh* mesh, const HeightMeshQuery* heightQuery)
{
    if (mesh == nullptr || mesh->getTileCount() == 0 || mesh->getMaxTiles() == 0 || mesh->getTile(0)->header == nullptr)
    {
        CleanupMeshDependencies();
        return;
    }
    m_Mesh = mesh;
    m_HeightQuery = heightQuery;
}

void NavMeshManager::CleanupMeshDependencies()
{
    m_Mesh = nullptr;
    m_HeightQuery = nullptr;
}

void NavMeshManager::CleanupMeshDependencies(const dtNavMesh* mesh)
{
    if (mesh == m_Mesh)
        CleanupMeshDependencies();
}

void NavMeshManager::UpdateAllNavMeshAgentCosts(int layer, float cost)
{
    // No crowd yet, so no agent to tell.
    (void)layer;
    (void)cost;
}
