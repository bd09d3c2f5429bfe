// Collider's registration and factory.
#include "Runtime/Dynamics/Collider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Collider::InitializeClass()
{
}

void Collider::CleanupClass()
{
}

IMPLEMENT_ABSTRACT_CLASS(Collider)
IMPLEMENT_OBJECT_SERIALIZE(Collider)

IMPLEMENT_REGISTER_CLASS(Collider, &Collider::InitializeClass, nullptr, &Collider::CleanupClass)
