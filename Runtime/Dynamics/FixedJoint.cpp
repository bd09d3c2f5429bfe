// FixedJoint's registration and factory.
#include "Runtime/Dynamics/FixedJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

FixedJoint::FixedJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(FixedJoint)
IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

IMPLEMENT_REGISTER_CLASS(FixedJoint, nullptr, nullptr, nullptr)
