// OffMeshLink: the baked link's switch and cost, the dynamic link's life on the level's mesh
// (made, moved, removed), registration with the navigation manager, and the per-frame check of
// the end transforms.
#include "Runtime/NavMesh/OffMeshLink.h"

#include "External/Recast/Detour/Source/DetourCommon.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"

namespace
{
// The default layer "Not Walkable": a link there could never be crossed.
const uint32_t kNotWalkableLayer = 1;

// The mesh the manager is bound to: the level's, and unbound (with every link told) before it
// is freed.
dtNavMesh* LevelInternalNavMesh()
{
    // Null without a manager or while no mesh is bound; callers must check for both through this
    // one result.
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetInternalNavMesh() : nullptr;
}

void SetPolyAccess(dtPolyRef ref, bool access)
{
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyAccess(ref, access);
}

void SetPolyCostOverride(dtPolyRef ref, float costOverride)
{
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
        settings->SetOffMeshPolyCostOverride(ref, costOverride);
}

// Strictly within the radius, in 3D.
bool WithinRadius(const Vector3f& position, const float* stored, float radius)
{
    const float dx = position.x - stored[0], dy = position.y - stored[1], dz = position.z - stored[2];
    // Comparing squares avoids the root. An offset of exactly 0.5 with radius 0.5 gives 0.25 <
    // 0.25, which is false, so it counts as moved.
    return dx * dx + dy * dy + dz * dz < radius * radius;
}
}

OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_NavMeshLayer(0)
    , m_DtPolyRef(0)
    , m_CostOverride(-1.0f)
    , m_BiDirectional(true)
    , m_Activated(true)
    , m_AutoUpdatePositions(false)
    , m_PositionsDirty(false)
    , m_DynamicPolyRef(0)
    , m_ManagerIndex(-1)
{
}

OffMeshLink::~OffMeshLink()
{
    Unregister();
    RemoveDynamic();
}

// The index guard makes repeated calls harmless, which matters because EnableDynamic calls this
// each time it runs.
void OffMeshLink::Register()
{
    if (m_ManagerIndex == -1)
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->RegisterOffMeshLink(*this, m_ManagerIndex);
}

// The member is not reset here: the manager puts the index back to -1, and Register depends on
// that to enter the link again.
void OffMeshLink::Unregister()
{
    if (m_ManagerIndex != -1)
        if (NavMeshManager* manager = GetNavMeshManagerPtr())
            manager->UnregisterOffMeshLink(m_ManagerIndex);
}

void OffMeshLink::RemoveDynamic()
{
    if (m_DynamicPolyRef != 0)
        if (dtNavMesh* mesh = LevelInternalNavMesh())
            mesh->RemoveDynamicOffMeshLink(m_DynamicPolyRef);
    // Cleared even when no mesh is bound, since the reference means nothing without the mesh that
    // gave it.
    m_DynamicPolyRef = 0;
}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Without a baked link, or with automatic updates, the component runs a dynamic link and must
    // be in the manager's list. Otherwise it only steers the baked polygon and needs no updates.
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        // The first manager update makes the dynamic link.
        m_PositionsDirty = true;
        Register();
        return;
    }
    // The component may have been dynamic before this load, so its registration and old link go
    // first.
    Unregister();
    RemoveDynamic();
    if (NavMeshSettings* settings = GetNavMeshSettingsPtr())
    {
        // Cost and access are written only if the polygon takes the instance ID, so a reference it
        // refuses changes nothing further.
        if (settings->SetOffMeshPolyInstanceID(m_DtPolyRef, GetInstanceID()))
        {
            settings->SetOffMeshPolyCostOverride(m_DtPolyRef, m_CostOverride);
            settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
        }
    }
}

// A dynamic link is made at once if the component is active. A baked one only gets its switch set,
// even with automatic updates; its dynamic replacement waits for an update.
void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef == 0)
        UpdatePositions();
    else
        SetPolyAccess(m_DtPolyRef, m_Activated);
}

void OffMeshLink::RemoveFromManager()
{
    // A disabled component leaves its baked link as usable as its flag says.
    if (m_DtPolyRef != 0)
        SetPolyAccess(m_DtPolyRef, m_Activated);
    Unregister();
    RemoveDynamic();
}

void OffMeshLink::OnNavMeshChanged()
{
    // The reference is dropped without a removal call because the mesh's dynamic links are already
    // gone.
    m_DynamicPolyRef = 0;
    m_PositionsDirty = true;
}

void OffMeshLink::OnNavMeshCleanup()
{
    // No dirty mark is needed: UpdateMovedPositions also acts on a reference of 0.
    m_DynamicPolyRef = 0;
}

void OffMeshLink::EnableDynamic()
{
    // Registering comes before the checks, so a link that cannot be made yet, for want of a mesh
    // or an end transform, is tried again on later updates.
    Register();
    if (m_DynamicPolyRef != 0 || !m_Activated)
        return;
    const Transform* end = m_End;
    const Transform* start = m_Start;
    if (end == nullptr || start == nullptr || m_NavMeshLayer == kNotWalkableLayer)
        return;
    // Scripts may set any number; only the mesh's layers fit its area byte.
    if (m_NavMeshLayer >= (uint32_t)NavMeshLayers::kLayerCount)
        return;
    dtNavMesh* mesh = LevelInternalNavMesh();
    if (mesh == nullptr)
        return;
    const Vector3f startPosition = start->GetPosition();
    const Vector3f endPosition = end->GetPosition();
    m_DynamicPolyRef = mesh->AddDynamicOffMeshLink(&startPosition.x, &endPosition.x, GetInstanceID(), m_BiDirectional, (uint8_t)m_NavMeshLayer);
    // The cost belongs to the polygon reference, so each newly made link has to be given it again.
    if (m_DynamicPolyRef != 0)
        SetPolyCostOverride(m_DynamicPolyRef, m_CostOverride);
}

void OffMeshLink::UpdatePositions()
{
    if (!IsActive())
        return;
    SetPolyAccess(m_DtPolyRef, false);
    // The old link must go before EnableDynamic, which returns early while a reference is held.
    RemoveDynamic();
    EnableDynamic();
    m_PositionsDirty = false;
}

void OffMeshLink::CheckDynamicPositions()
{
    if (m_DynamicPolyRef == 0 || m_PositionsDirty)
        return;
    const Transform* start = m_Start;
    const Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return;
    dtNavMesh* mesh = LevelInternalNavMesh();
    const dtDynamicOffMeshLinkData* link = mesh != nullptr ? mesh->GetLiveDynamicOffMeshLink(m_DynamicPolyRef) : nullptr;
    // The mesh no longer knows the reference, so the link is marked for making again.
    if (link == nullptr)
    {
        m_PositionsDirty = true;
        return;
    }
    // Ends are compared with the positions stored when the link was made, not with the last
    // frame's, so slow drift adds up until it leaves the radius.
    m_PositionsDirty = !(WithinRadius(start->GetPosition(), link->startPos, link->rad) && WithinRadius(end->GetPosition(), link->endPos, link->rad));
}

void OffMeshLink::UpdateMovedPositions()
{
    if (m_AutoUpdatePositions)
        CheckDynamicPositions();
    if (m_PositionsDirty || m_DynamicPolyRef == 0)
        UpdatePositions();
}

bool OffMeshLink::GetOccupied() const
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    const dtCrowd* crowd = manager != nullptr ? manager->GetCrowdSystem() : nullptr;
    if (crowd == nullptr)
        return false;
    return crowd->IsRefOccupied(m_DtPolyRef != 0 ? m_DtPolyRef : m_DynamicPolyRef);
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    // Set before EnableDynamic runs, which refuses to make a link while the flag is false.
    m_Activated = activated;
    if (m_DtPolyRef != 0)
    {
        SetPolyAccess(m_DtPolyRef, activated);
        return;
    }
    // Activating makes the link immediately rather than at the next update. Deactivating also
    // leaves the manager's list, so updates stop reaching it.
    if (activated && m_DynamicPolyRef == 0)
        EnableDynamic();
    else if (!activated && m_DynamicPolyRef != 0)
    {
        Unregister();
        RemoveDynamic();
    }
}

void OffMeshLink::SetCostOverride(float costOverride)
{
    if (costOverride == m_CostOverride)
        return;
    SetPolyCostOverride(m_DtPolyRef != 0 ? m_DtPolyRef : m_DynamicPolyRef, costOverride);
    m_CostOverride = costOverride;
}

void OffMeshLink::SetNavMeshLayer(uint32_t layer)
{
    if (layer == m_NavMeshLayer)
        return;
    m_NavMeshLayer = layer;
    // A link's layer is fixed when it is made, so a new layer needs a new link. For an active
    // component this also switches a baked link off in favour of a dynamic one.
    UpdatePositions();
}

Transform* OffMeshLink::GetStartTransform() const
{
    return m_Start;
}

void OffMeshLink::SetStartTransform(Transform* transform)
{
    // Storing the transform does not mark the link dirty. Automatic updates notice the new
    // position at their next check; otherwise it counts when the link is next made.
    if ((Transform*)m_Start != transform)
        m_Start = transform;
}

Transform* OffMeshLink::GetEndTransform() const
{
    return m_End;
}

void OffMeshLink::SetEndTransform(Transform* transform)
{
    if ((Transform*)m_End != transform)
        m_End = transform;
}

IMPLEMENT_CLASS(OffMeshLink)
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)

IMPLEMENT_REGISTER_CLASS(OffMeshLink, nullptr, nullptr, nullptr)
