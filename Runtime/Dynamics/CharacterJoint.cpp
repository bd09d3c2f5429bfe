// CharacterJoint's registration and factory.
#include "Runtime/Dynamics/CharacterJoint.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(CharacterJoint)
IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

IMPLEMENT_REGISTER_CLASS(CharacterJoint, nullptr, nullptr, nullptr)
