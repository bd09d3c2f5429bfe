// WheelCollider's registration and factory.
#include "Runtime/Dynamics/WheelCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void WheelCollider::InitializeClass()
{
}

void WheelCollider::CleanupClass()
{
}

IMPLEMENT_CLASS(WheelCollider)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

IMPLEMENT_REGISTER_CLASS(WheelCollider, &WheelCollider::InitializeClass, nullptr, &WheelCollider::CleanupClass)
