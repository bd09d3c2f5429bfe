// OcclusionPortal (class ID 41): an opening (a door, a window) that the baked occlusion data
// models as a gate. While the portal is closed the occlusion query treats the opening as
// blocking sight; a portal whose game object is inactive counts as open. The registry binds
// the portal to its gate when it builds its gate states.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Vector3.h"

class OcclusionPortal : public Korva::Component
{
    REGISTER_DERIVED_CLASS(OcclusionPortal, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    // The stored state while the game object is active; open otherwise.
    bool CalculatePortalEnabled() const;
    bool GetIsOpen() const { return m_Open; }
    // Stores the state and, once bound, pushes it to the gate.
    void SetIsOpen(bool open);

    // The gate of the occlusion data this portal drives; -1 while unbound.
    int32_t GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int32_t index) { m_PortalIndex = index; }

    Vector3f m_Center;
    Vector3f m_Size;

private:
    int32_t m_PortalIndex;
    bool m_Open;
};

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}
