// SpringJoint2D's registration and factory.
#include "Runtime/Physics2D/SpringJoint2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

SpringJoint2D::SpringJoint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(SpringJoint2D)
IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)

IMPLEMENT_REGISTER_CLASS(SpringJoint2D, nullptr, nullptr, nullptr)
