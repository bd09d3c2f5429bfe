// BoxCollider's registration and factory.
#include "Runtime/Dynamics/BoxCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(BoxCollider)
IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

IMPLEMENT_REGISTER_CLASS(BoxCollider, nullptr, nullptr, nullptr)
