// Halo's registration and factory.
#include "Runtime/Camera/Halo.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Halo::InitializeClass()
{
}

void Halo::CleanupClass()
{
}

IMPLEMENT_CLASS(Halo)
IMPLEMENT_OBJECT_SERIALIZE(Halo)

IMPLEMENT_REGISTER_CLASS(Halo, &Halo::InitializeClass, nullptr, &Halo::CleanupClass)
