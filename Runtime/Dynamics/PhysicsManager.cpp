// PhysicsManager's registration and factory.
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void PhysicsManager::InitializeClass()
{
}

void PhysicsManager::CleanupClass()
{
}

IMPLEMENT_CLASS(PhysicsManager)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

IMPLEMENT_REGISTER_CLASS(PhysicsManager, &PhysicsManager::InitializeClass, nullptr, &PhysicsManager::CleanupClass)
