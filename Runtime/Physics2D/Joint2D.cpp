// Joint2D's registration and factory, and the joint life its rigid body drives. No joint builds a
// Box2D joint yet, so clean-up and rebuilding have nothing to do.
#include "Runtime/Physics2D/Joint2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Joint2D::Cleanup()
{
}

void Joint2D::ReCreate()
{
}

IMPLEMENT_ABSTRACT_CLASS(Joint2D)
IMPLEMENT_OBJECT_SERIALIZE(Joint2D)

IMPLEMENT_REGISTER_CLASS(Joint2D, nullptr, nullptr, nullptr)
