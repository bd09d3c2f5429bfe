// PhysicsManager: the engine class with class ID 55, derived from GlobalGameManager; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"

class PhysicsManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    PhysicsManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
