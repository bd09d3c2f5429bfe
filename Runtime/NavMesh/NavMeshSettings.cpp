// NavMeshSettings: binding the level's mesh on waking, unbinding on destruction, the manager's
// life, and the off-mesh link operations on the runtime mesh.
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/NavMesh/NavMeshManager.h"

// Connects the mesh named by the level with the navigation manager, which outlives any one
// settings object. The accessors find the settings in their context slot, AwakeFromLoad hands the
// built mesh to the manager, and the off-mesh calls look the mesh up each time and do nothing
// without one.
NavMeshSettings& GetNavMeshSettings()
{
    return static_cast<NavMeshSettings&>(GetManagerFromContext(ManagerContext::kNavMeshSettings));
}

NavMeshSettings* GetNavMeshSettingsPtr()
{
    return static_cast<NavMeshSettings*>(GetManagerPtrFromContext(ManagerContext::kNavMeshSettings));
}

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

NavMeshSettings::~NavMeshSettings()
{
    // The manager belongs to the class hooks, not to this object, so it may be absent here.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->CleanupMeshDependencies();
}

void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    CleanupNavMeshManager();
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    NavMesh* navMesh = m_NavMesh;
    if (navMesh != nullptr)
    {
        // Create has to come first: the pointers passed to Initialize are read from the asset
        // after it.
        navMesh->Create();
        if (manager != nullptr)
            manager->Initialize(navMesh->GetInternalNavMesh(), navMesh->GetHeightMeshQuery());
    }
    else if (manager != nullptr)
    {
        // Users of the old mesh let go of it before the manager is bound to nothing.
        manager->CleanupMeshDependencies();
        manager->Initialize(nullptr, nullptr);
    }
}

// Follows m_NavMesh at once, whereas the manager stays bound to the earlier mesh after SetNavMesh
// until the next AwakeFromLoad.
dtNavMesh* NavMeshSettings::GetInternalNavMesh() const
{
    const NavMesh* navMesh = m_NavMesh;
    return navMesh != nullptr ? navMesh->GetInternalNavMesh() : nullptr;
}

void NavMeshSettings::SetOffMeshPolyAccess(dtPolyRef ref, bool access)
{
    if (dtNavMesh* mesh = GetInternalNavMesh())
        mesh->setOffMeshPolyAccess(ref, access);
}

void NavMeshSettings::SetOffMeshPolyCostOverride(dtPolyRef ref, float costOverride)
{
    if (dtNavMesh* mesh = GetInternalNavMesh())
        mesh->setOffMeshPolyCostOverride(ref, costOverride);
}

bool NavMeshSettings::SetOffMeshPolyInstanceID(dtPolyRef ref, int instanceID)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    // A missing mesh and a refused reference both give false, so the caller cannot tell them
    // apart.
    return mesh != nullptr && mesh->setOffMeshPolyInstanceID(ref, instanceID) == kDtSuccess;
}

IMPLEMENT_CLASS(NavMeshSettings)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)

IMPLEMENT_REGISTER_CLASS(NavMeshSettings, &NavMeshSettings::InitializeClass, nullptr, &NavMeshSettings::CleanupClass)
