// RaycastCollider's registration and factory.
#include "Runtime/Dynamics/RaycastCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

RaycastCollider::RaycastCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void RaycastCollider::InitializeClass()
{
}

void RaycastCollider::CleanupClass()
{
}

IMPLEMENT_CLASS(RaycastCollider)
IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

IMPLEMENT_REGISTER_CLASS(RaycastCollider, &RaycastCollider::InitializeClass, nullptr, &RaycastCollider::CleanupClass)
