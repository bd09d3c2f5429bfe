// NavMeshSettings: the level manager (class ID 196, level slot 21) that names the level's NavMesh.
// Waking it builds that mesh and binds the navigation manager to it; destroying it unbinds the
// manager. Its class initialisation makes the navigation manager, which lives across levels,
// and it forwards three per-polygon operations of off-mesh links to the runtime mesh.
#pragma once

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/NavMesh/NavMesh.h"

class NavMeshSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();

    // Loaded from its file when it is not loaded yet; null when the level names none.
    NavMesh* GetNavMesh() const { return m_NavMesh; }
    void SetNavMesh(PPtr<NavMesh> navMesh) { m_NavMesh = navMesh; }
    // The runtime mesh of the level's NavMesh, null when there is none.
    dtNavMesh* GetInternalNavMesh() const;

    // Forwarded to the runtime mesh when there is one.
    void SetOffMeshPolyAccess(dtPolyRef ref, bool access);
    void SetOffMeshPolyCostOverride(dtPolyRef ref, float costOverride);
    // True exactly when the mesh reports plain success.
    bool SetOffMeshPolyInstanceID(dtPolyRef ref, int instanceID);

private:
    PPtr<NavMesh> m_NavMesh;
};

NavMeshSettings& GetNavMeshSettings();
// Null when the level has no settings.
NavMeshSettings* GetNavMeshSettingsPtr();

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_NavMesh);
}
