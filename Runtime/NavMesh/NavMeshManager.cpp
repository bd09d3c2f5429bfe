// The navigation manager's life and its binding to the current level's runtime mesh.
#include "Runtime/NavMesh/NavMeshManager.h"

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
NavMeshManager* gManager = nullptr;

ProfilerInformation gCrowdUpdate("CrowdManager.Update", kProfilerAI);

const int kInitialAgentCount = 4;
const int kPathQueueIterations = 100;

// Sets 1 to 4 differ from set 0 only in their adaptive sampling.
struct SamplingQuality
{
    unsigned char divisions, rings, depth;
};
const SamplingQuality kSamplingQuality[4] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };

void ForwardNavMeshUpdate()
{
    if (gManager != nullptr)
        gManager->Update();
}
}

void InitializeNavMeshManager()
{
    if (gManager == nullptr)
        gManager = KORVA_NEW(NavMeshManager, kMemNavigation)();
    gPlayerLoopCallbacks.NavMeshUpdate = ForwardNavMeshUpdate;
}

void CleanupNavMeshManager()
{
    if (gPlayerLoopCallbacks.NavMeshUpdate == ForwardNavMeshUpdate)
        gPlayerLoopCallbacks.NavMeshUpdate = nullptr;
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

NavMeshManager::NavMeshManager() : m_CarvingSystem(nullptr), m_CrowdSystem(nullptr), m_HeightQuery(nullptr)
{
}

NavMeshManager::~NavMeshManager()
{
    // At shutdown nobody is told: the crowd simply goes.
    KORVA_DELETE(m_CrowdSystem, kMemNavigation);
    KORVA_DELETE(m_CarvingSystem, kMemNavigation);
}

void NavMeshManager::Initialize(dtNavMesh* mesh, const HeightMeshQuery* heightQuery)
{
    if (m_CarvingSystem == nullptr)
        m_CarvingSystem = KORVA_NEW(NavMeshCarving, kMemNavigation)();
    if (mesh == nullptr || mesh->getTileCount() == 0 || mesh->getMaxTiles() == 0 || mesh->getTile(0)->header == nullptr)
    {
        CleanupMeshDependencies();
        return;
    }
    if (!InitializeCrowdSystem(mesh, heightQuery, mesh->getTile(0)->header->walkableRadius))
    {
        CleanupMeshDependencies();
        return;
    }
    InitializeObstacleSamplingQuality();
}

bool NavMeshManager::InitializeCrowdSystem(dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float walkableRadius)
{
    if (m_CrowdSystem == nullptr)
    {
        m_CrowdSystem = KORVA_NEW(dtCrowd, kMemNavigation)();
        if (!m_CrowdSystem->init(kInitialAgentCount, kPathQueueIterations))
            return false;
    }
    if (!m_CrowdSystem->setNavMesh(mesh, 10.0f * walkableRadius))
        return false;
    m_CrowdSystem->setHeightMeshQuery(heightQuery);
    m_HeightQuery = heightQuery;
    return true;
}

void NavMeshManager::InitializeObstacleSamplingQuality()
{
    for (int set = 1; set < kDtCrowdMaxObstacleAvoidanceParams; ++set)
    {
        dtObstacleAvoidanceParams params = *m_CrowdSystem->getObstacleAvoidanceParams(0);
        params.adaptiveDivisions = kSamplingQuality[set - 1].divisions;
        params.adaptiveRings = kSamplingQuality[set - 1].rings;
        params.adaptiveDepth = kSamplingQuality[set - 1].depth;
        m_CrowdSystem->setObstacleAvoidanceParams(set, &params);
    }
}

void NavMeshManager::CleanupMeshDependencies()
{
    KORVA_DELETE(m_CrowdSystem, kMemNavigation);
    m_HeightQuery = nullptr;
}

void NavMeshManager::CleanupMeshDependencies(const dtNavMesh* mesh)
{
    if (mesh == GetInternalNavMesh())
        CleanupMeshDependencies();
}

dtNavMeshQuery* NavMeshManager::GetInternalNavMeshQuery() const
{
    return m_CrowdSystem != nullptr ? m_CrowdSystem->getNavMeshQuery() : nullptr;
}

dtNavMesh* NavMeshManager::GetInternalNavMesh() const
{
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    return query != nullptr ? const_cast<dtNavMesh*>(query->getAttachedNavMesh()) : nullptr;
}

void NavMeshManager::UpdateAllNavMeshAgentCosts(int layer, float cost)
{
    if (m_CrowdSystem != nullptr)
        m_CrowdSystem->UpdateFilterCost(layer, cost);
}

void NavMeshManager::Update()
{
    if (GetInternalNavMeshQuery() == nullptr)
        return;
    if (m_CarvingSystem != nullptr)
        m_CarvingSystem->Carve();
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (deltaTime == 0.0f)
        return;
    PROFILER_AUTO(gCrowdUpdate, nullptr);
    m_CrowdSystem->update(deltaTime, GetJobScheduler());
}
