// SphereCollider's registration and factory.
#include "Runtime/Dynamics/SphereCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(SphereCollider)
IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

IMPLEMENT_REGISTER_CLASS(SphereCollider, nullptr, nullptr, nullptr)
