// DistanceJoint2D's registration and factory.
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

DistanceJoint2D::DistanceJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(DistanceJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)

IMPLEMENT_REGISTER_CLASS(DistanceJoint2D, nullptr, nullptr, nullptr)
