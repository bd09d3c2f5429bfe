// PhysicMaterial's registration and factory.
#include "Runtime/Dynamics/PhysicMaterial.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void PhysicMaterial::InitializeClass()
{
}

void PhysicMaterial::CleanupClass()
{
}

IMPLEMENT_CLASS(PhysicMaterial)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

IMPLEMENT_REGISTER_CLASS(PhysicMaterial, &PhysicMaterial::InitializeClass, nullptr, &PhysicMaterial::CleanupClass)
