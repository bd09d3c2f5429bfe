// Projector's registration and factory.
#include "Runtime/Camera/Projector.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Projector::InitializeClass()
{
}

void Projector::CleanupClass()
{
}

IMPLEMENT_CLASS(Projector)
IMPLEMENT_OBJECT_SERIALIZE(Projector)

IMPLEMENT_REGISTER_CLASS(Projector, &Projector::InitializeClass, nullptr, &Projector::CleanupClass)
