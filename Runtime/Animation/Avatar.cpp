// Avatar's registration and factory.
#include "Runtime/Animation/Avatar.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Avatar::Avatar(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(Avatar)
IMPLEMENT_OBJECT_SERIALIZE(Avatar)

IMPLEMENT_REGISTER_CLASS(Avatar, nullptr, nullptr, nullptr)
