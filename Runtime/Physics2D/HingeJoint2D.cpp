// HingeJoint2D's registration and factory.
#include "Runtime/Physics2D/HingeJoint2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

HingeJoint2D::HingeJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(HingeJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint2D)

IMPLEMENT_REGISTER_CLASS(HingeJoint2D, nullptr, nullptr, nullptr)
