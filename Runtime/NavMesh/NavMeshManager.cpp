// The navigation manager's life, its component lists, its binding to the current level's runtime
// mesh and the frame's navigation step.
#include "Runtime/NavMesh/NavMeshManager.h"

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshCarving.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
// Keeps lists of registered components and a crowd that lives only while a mesh is bound, and
// steps them from the player loop. Initialize binds the mesh before it tells the components, since
// they look up the crowd to join it; CleanupMeshDependencies tells them before it destroys the
// crowd, since they still have to leave it. Each component holds its own slot number, which the
// two list templates below keep in step with the array. Update carves, refreshes the links, runs
// the crowd and then lets the agents read the result.
NavMeshManager* gManager = nullptr;

// gCrowdUpdate is still open during the two agent passes, so their samples nest in it. The link
// sample opens before the delta time is tested, so it also appears in paused frames.
ProfilerInformation gCrowdUpdate("CrowdManager.Update", kProfilerAI);
ProfilerInformation gAgentStates("CrowdManager.NavMeshAgentStates", kProfilerAI);
ProfilerInformation gAgentTransforms("CrowdManager.NavMeshAgentTransforms", kProfilerAI);
ProfilerInformation gDynamicOffMeshLinks("CrowdManager.DynamicOffMeshLinks", kProfilerAI);

// Both go to dtCrowd::init, once per crowd; binding another mesh to a crowd that exists does not
// apply them again.
const int kInitialAgentCount = 4;
const int kPathQueueIterations = 100;

// Sets 1 to 4 differ from set 0 only in their adaptive sampling.
struct SamplingQuality
{
    unsigned char divisions, rings, depth;
};
// Row set - 1 belongs to set, so set 3 reads { 7, 2, 3 }. Four rows cover sets 1 to 4:
// kDtCrowdMaxObstacleAvoidanceParams cannot go above 5 without a further row.
const SamplingQuality kSamplingQuality[4] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };

void ForwardNavMeshUpdate()
{
    if (gManager != nullptr)
        gManager->Update();
}

// The size before the push is the new slot, 0 in an empty list. Nothing looks for a duplicate, so
// a component must not be in the list already. The list borrows the pointer and does not own the
// component.
template<class T>
void AddToList(dynamic_array<T*>& list, T& component, int& managerIndex)
{
    managerIndex = (int)list.size();
    list.push_back(&component);
}

// The last element fills the gap, so removal needs no search and no shift.
template<class T>
void RemoveFromList(dynamic_array<T*>& list, int& managerIndex)
{
    // Covers -1 for a component that is not registered, and an empty list, where size() - 1 below
    // would wrap around.
    if (managerIndex < 0 || (size_t)managerIndex >= list.size())
    {
        managerIndex = -1;
        return;
    }
    // With A, B, C and index 0, C is copied to slot 0 and told its index is 0, and the pop leaves
    // C, B. List order is therefore not registration order.
    const size_t last = list.size() - 1;
    if ((size_t)managerIndex != last)
    {
        list[(size_t)managerIndex] = list[last];
        list[(size_t)managerIndex]->SetManagerIndex(managerIndex);
    }
    list.pop_back();
    // Written last, because the index is still needed above to find the gap.
    managerIndex = -1;
}
}

// A second call keeps the existing manager and only sets the player loop slot again.
void InitializeNavMeshManager()
{
    if (gManager == nullptr)
        gManager = KORVA_NEW(NavMeshManager, kMemNavigation)();
    gPlayerLoopCallbacks.NavMeshUpdate = ForwardNavMeshUpdate;
}

void CleanupNavMeshManager()
{
    // The slot is cleared only while it still holds this function, so a callback installed by
    // someone else stays.
    if (gPlayerLoopCallbacks.NavMeshUpdate == ForwardNavMeshUpdate)
        gPlayerLoopCallbacks.NavMeshUpdate = nullptr;
    KORVA_DELETE(gManager, kMemNavigation);
}

// Dereferences without a check, so it may be called only between InitializeNavMeshManager and
// CleanupNavMeshManager; GetNavMeshManagerPtr is the one to use when the manager may be gone.
NavMeshManager& GetNavMeshManager()
{
    return *gManager;
}

NavMeshManager* GetNavMeshManagerPtr()
{
    return gManager;
}

NavMeshManager::NavMeshManager()
    : m_CarvingSystem(nullptr)
    , m_CrowdSystem(nullptr)
    , m_Profiler(KORVA_NEW(CrowdProfiler, kMemNavigation)())
    , m_HeightQuery(nullptr)
{
}

// The listed components and m_HeightQuery are borrowed, so they are not deleted here.
NavMeshManager::~NavMeshManager()
{
    // At shutdown nobody is told: the crowd simply goes.
    KORVA_DELETE(m_CrowdSystem, kMemNavigation);
    KORVA_DELETE(m_Profiler, kMemNavigation);
    KORVA_DELETE(m_CarvingSystem, kMemNavigation);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& managerIndex)
{
    AddToList(m_Agents, agent, managerIndex);
}

// The slot is found by the index alone, so the caller must pass the one it was given; another
// component's index would remove that component.
void NavMeshManager::UnregisterAgent(int& managerIndex)
{
    RemoveFromList(m_Agents, managerIndex);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& managerIndex)
{
    AddToList(m_Obstacles, obstacle, managerIndex);
}

void NavMeshManager::UnregisterObstacle(int& managerIndex)
{
    RemoveFromList(m_Obstacles, managerIndex);
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& managerIndex)
{
    AddToList(m_OffMeshLinks, link, managerIndex);
}

void NavMeshManager::UnregisterOffMeshLink(int& managerIndex)
{
    RemoveFromList(m_OffMeshLinks, managerIndex);
}

void NavMeshManager::NotifyNavMeshChanged()
{
    // By index: a component told may leave its list (an agent that fails to be placed stays).
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshChanged();
}

void NavMeshManager::NotifyNavMeshCleanup()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowdSystem();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshCleanup();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshCleanup();
}

void NavMeshManager::Initialize(dtNavMesh* mesh, const HeightMeshQuery* heightQuery)
{
    // Comes before the mesh is checked, so carving exists even after a call with a null mesh.
    if (m_CarvingSystem == nullptr)
        m_CarvingSystem = KORVA_NEW(NavMeshCarving, kMemNavigation)();
    // The order matters: the pointer is tested before the counts, and slot 0 is read only when the
    // mesh has slots. The header of that tile supplies the walkable radius used for the whole
    // mesh.
    if (mesh == nullptr || mesh->getTileCount() == 0 || mesh->getMaxTiles() == 0 || mesh->getTile(0)->header == nullptr)
    {
        CleanupMeshDependencies();
        return;
    }
    if (!InitializeCrowdSystem(mesh, heightQuery, mesh->getTile(0)->header->walkableRadius))
    {
        // A failed init leaves a crowd object behind. Destroying it makes the next Initialize
        // start with a new one; otherwise the null test in InitializeCrowdSystem would skip init.
        CleanupMeshDependencies();
        return;
    }
    InitializeObstacleSamplingQuality();
    NotifyNavMeshChanged();
}

bool NavMeshManager::InitializeCrowdSystem(dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float walkableRadius)
{
    if (m_CrowdSystem == nullptr)
    {
        m_CrowdSystem = KORVA_NEW(dtCrowd, kMemNavigation)();
        if (!m_CrowdSystem->init(kInitialAgentCount, kPathQueueIterations))
            return false;
    }
    // A walkable radius of 0.5 passes 5.0 here.
    if (!m_CrowdSystem->setNavMesh(mesh, 10.0f * walkableRadius))
        return false;
    m_CrowdSystem->setHeightMeshQuery(heightQuery);
    // Reached only after the mesh was accepted.
    m_HeightQuery = heightQuery;
    return true;
}

void NavMeshManager::InitializeObstacleSamplingQuality()
{
    for (int set = 1; set < kDtCrowdMaxObstacleAvoidanceParams; ++set)
    {
        // A fresh copy of set 0 for each pass, so everything but the three sampling values follows
        // set 0. The loop starts at 1 to leave that source alone.
        dtObstacleAvoidanceParams params = *m_CrowdSystem->getObstacleAvoidanceParams(0);
        params.adaptiveDivisions = kSamplingQuality[set - 1].divisions;
        params.adaptiveRings = kSamplingQuality[set - 1].rings;
        params.adaptiveDepth = kSamplingQuality[set - 1].depth;
        m_CrowdSystem->setObstacleAvoidanceParams(set, &params);
    }
}

void NavMeshManager::CleanupMeshDependencies()
{
    // Has to come first: the components give their handles back to a crowd that must still exist.
    // They stay in the manager's lists, so a later Initialize reaches them again.
    NotifyNavMeshCleanup();
    if (m_CrowdSystem != nullptr)
        m_CrowdSystem->purge();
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
    // The query hands out a const mesh, but Initialize received it as non-const, so the cast only
    // restores that access.
    return query != nullptr ? const_cast<dtNavMesh*>(query->getAttachedNavMesh()) : nullptr;
}

// Without a crowd the cost is dropped; the manager keeps no copy for a crowd made later.
void NavMeshManager::UpdateAllNavMeshAgentCosts(int layer, float cost)
{
    if (m_CrowdSystem != nullptr)
        m_CrowdSystem->UpdateFilterCost(layer, cost);
}

// Obstacles are not told, because their OnNavMeshChanged sets the force flag and NeedsRebuild
// would answer true again right after the carve.
void NavMeshManager::UpdateCarving()
{
    if (m_CarvingSystem == nullptr || !m_CarvingSystem->Carve())
        return;
    InvalidateDynamicLinks();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
}

void NavMeshManager::InvalidateDynamicLinks()
{
    // The mesh comes from the settings, not from the crowd. Clearing comes before the links are
    // told, and they are told even when there are no settings or no mesh.
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        if (dtNavMesh* mesh = settings->GetInternalNavMesh())
            mesh->ClearDynamicOffMeshLinks();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshChanged();
}

void NavMeshManager::UpdateDynamicLinks()
{
    PROFILER_AUTO(gDynamicOffMeshLinks, nullptr);
    const bool playing = IsWorldPlaying();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
    {
        if (playing)
            m_OffMeshLinks[i]->UpdateMovedPositions();
        else
            m_OffMeshLinks[i]->UpdatePositions();
    }
}

// Needs a crowd; Update makes sure of it through its query test.
void NavMeshManager::UpdateCrowdSystem(float deltaTime)
{
    m_CrowdSystem->update(deltaTime, m_Profiler, GetJobScheduler());
}

void NavMeshManager::Update()
{
    if (GetInternalNavMeshQuery() == nullptr)
        return;
    // Carving clears the dynamic links and flags them, so the link pass must follow it for them to
    // be handled in the same frame, before the crowd moves.
    UpdateCarving();
    UpdateDynamicLinks();
    const TimeManager* time = GetTimeManagerPtr();
    // A missing time manager counts as a paused frame.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (deltaTime == 0.0f)
        return;

    PROFILER_AUTO(gCrowdUpdate, nullptr);
    UpdateCrowdSystem(deltaTime);
    {
        // Every agent's state is updated before the first Transform is written, and both passes
        // follow the crowd step whose results they use.
        PROFILER_AUTO(gAgentStates, nullptr);
        for (size_t i = 0; i < m_Agents.size(); ++i)
            m_Agents[i]->UpdateState();
    }
    {
        PROFILER_AUTO(gAgentTransforms, nullptr);
        for (size_t i = 0; i < m_Agents.size(); ++i)
            m_Agents[i]->UpdateTransform(deltaTime);
    }
}
