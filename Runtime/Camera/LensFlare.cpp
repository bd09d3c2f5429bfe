// LensFlare's registration and factory.
#include "Runtime/Camera/LensFlare.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void LensFlare::InitializeClass()
{
}

void LensFlare::CleanupClass()
{
}

IMPLEMENT_CLASS(LensFlare)
IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

IMPLEMENT_REGISTER_CLASS(LensFlare, &LensFlare::InitializeClass, nullptr, &LensFlare::CleanupClass)
