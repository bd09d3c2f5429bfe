// NavMeshObstacle: the engine class with class ID 208, derived from Behaviour; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class NavMeshObstacle : public Behaviour
{
    REGISTER_DERIVED_CLASS(NavMeshObstacle, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshObstacle(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // The navigation manager's calls. The component's own part (its connection on the mesh or in
    // the crowd) is not built yet, so each does nothing.
    void OnNavMeshChanged() {}
    void OnNavMeshCleanup() {}

    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }

private:
    // Position in the navigation manager's list, -1 while not registered.
    int m_ManagerIndex = -1;
};

template<class TransferFunction>
void NavMeshObstacle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
