// OffMeshLink: the engine class with class ID 191, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class OffMeshLink : public Behaviour
{
    REGISTER_DERIVED_CLASS(OffMeshLink, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);

    // The navigation manager's calls. The component's own part (its connection on the mesh or in
    // the crowd) is not built yet, so each does nothing.
    void OnNavMeshChanged() {}
    void OnNavMeshCleanup() {}
    void UpdatePositions() {}
    void UpdateMovedPositions() {}
    // Agents switch the link they stand on through this.
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated) { m_Activated = activated; }

    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }

private:
    // Position in the navigation manager's list, -1 while not registered.
    int m_ManagerIndex = -1;
    bool m_Activated = true;
};

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
