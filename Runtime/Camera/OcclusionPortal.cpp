// OcclusionPortal's open state and its gate in the renderer registry.
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Camera/Scene.h"

namespace
{
void SetGate(int32_t gate, bool open)
{
    // An unbound portal stops here; cast to unsigned, -1 would become gate index 4294967295.
    if (gate == -1)
        return;
    if (Korva::Scene* scene = Korva::GetScenePtr())
        scene->SetOcclusionPortalEnabled((uint32_t)gate, open);
}
} // namespace

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Center(Vector3f::zero)
    , m_Size(1.0f, 1.0f, 1.0f)
    , m_PortalIndex(-1)
    , m_Open(true)
{
}

bool OcclusionPortal::CalculatePortalEnabled() const
{
    Korva::GameObject* gameObject = GetGameObjectPtr();
    // The stored state counts only on an active game object, so a closed portal on an inactive one
    // still yields true.
    if (gameObject != nullptr && gameObject->IsActive())
        return m_Open;
    return true;
}

void OcclusionPortal::SetIsOpen(bool open)
{
    m_Open = open;
    // Pushes the calculated state, not the argument: closing an inactive portal stores false but
    // leaves its gate open.
    SetGate(m_PortalIndex, CalculatePortalEnabled());
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetGate(m_PortalIndex, CalculatePortalEnabled());
}

void OcclusionPortal::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Opens the gate without touching m_Open, so a portal that was closed can close its gate again
    // in AwakeFromLoad.
    SetGate(m_PortalIndex, true);
}

IMPLEMENT_CLASS(OcclusionPortal)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)

IMPLEMENT_REGISTER_CLASS(OcclusionPortal, nullptr, nullptr, nullptr)
