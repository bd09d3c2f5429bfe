// Flare's registration and factory.
#include "Runtime/Camera/Flare.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(Flare)
IMPLEMENT_OBJECT_SERIALIZE(Flare)

IMPLEMENT_REGISTER_CLASS(Flare, nullptr, nullptr, nullptr)
