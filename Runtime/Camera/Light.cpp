// Light's registration and factory.
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Light::InitializeClass()
{
}

void Light::CleanupClass()
{
}

IMPLEMENT_CLASS(Light)
IMPLEMENT_OBJECT_SERIALIZE(Light)

IMPLEMENT_REGISTER_CLASS(Light, &Light::InitializeClass, nullptr, &Light::CleanupClass)
