// MeshCollider's registration and factory.
#include "Runtime/Dynamics/MeshCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void MeshCollider::InitializeClass()
{
}

void MeshCollider::CleanupClass()
{
}

IMPLEMENT_CLASS(MeshCollider)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

IMPLEMENT_REGISTER_CLASS(MeshCollider, &MeshCollider::InitializeClass, nullptr, &MeshCollider::CleanupClass)
