// Motion's registration and factory.
#include "Runtime/Animation/Motion.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Motion::Motion(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_ABSTRACT_CLASS(Motion)
IMPLEMENT_OBJECT_SERIALIZE(Motion)

IMPLEMENT_REGISTER_CLASS(Motion, nullptr, nullptr, nullptr)
