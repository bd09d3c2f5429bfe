// ConstantForce's registration and factory.
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(ConstantForce)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)

IMPLEMENT_REGISTER_CLASS(ConstantForce, nullptr, nullptr, nullptr)
