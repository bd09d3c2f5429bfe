// SpringJoint's registration and factory.
#include "Runtime/Dynamics/SpringJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SpringJoint::SpringJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(SpringJoint)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

IMPLEMENT_REGISTER_CLASS(SpringJoint, nullptr, nullptr, nullptr)
