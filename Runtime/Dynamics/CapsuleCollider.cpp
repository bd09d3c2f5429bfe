// CapsuleCollider's registration and factory.
#include "Runtime/Dynamics/CapsuleCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(CapsuleCollider)
IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

IMPLEMENT_REGISTER_CLASS(CapsuleCollider, nullptr, nullptr, nullptr)
