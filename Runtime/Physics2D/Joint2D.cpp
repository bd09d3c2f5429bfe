// Joint2D's registration and factory.
#include "Runtime/Physics2D/Joint2D.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_ABSTRACT_CLASS(Joint2D)
IMPLEMENT_OBJECT_SERIALIZE(Joint2D)

IMPLEMENT_REGISTER_CLASS(Joint2D, nullptr, nullptr, nullptr)
