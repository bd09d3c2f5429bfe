// Cloth's registration and factory.
#include "Runtime/Dynamics/Cloth.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Cloth::Cloth(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Cloth::InitializeClass()
{
}

void Cloth::CleanupClass()
{
}

IMPLEMENT_ABSTRACT_CLASS(Cloth)
IMPLEMENT_OBJECT_SERIALIZE(Cloth)

IMPLEMENT_REGISTER_CLASS(Cloth, &Cloth::InitializeClass, nullptr, &Cloth::CleanupClass)
