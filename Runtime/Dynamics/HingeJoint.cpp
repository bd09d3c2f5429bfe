// HingeJoint's registration and factory.
#include "Runtime/Dynamics/HingeJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

HingeJoint::HingeJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(HingeJoint)
IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

IMPLEMENT_REGISTER_CLASS(HingeJoint, nullptr, nullptr, nullptr)
