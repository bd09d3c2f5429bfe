// Rigidbody's registration and factory.
#include "Runtime/Dynamics/Rigidbody.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Rigidbody::InitializeClass()
{
}

void Rigidbody::CleanupClass()
{
}

IMPLEMENT_CLASS(Rigidbody)
IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

IMPLEMENT_REGISTER_CLASS(Rigidbody, &Rigidbody::InitializeClass, nullptr, &Rigidbody::CleanupClass)
