// Physics2DSettings's registration and factory.
#include "Runtime/Physics2D/Physics2DSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

Physics2DSettings::Physics2DSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void Physics2DSettings::InitializeClass()
{
}

void Physics2DSettings::CleanupClass()
{
}

IMPLEMENT_CLASS(Physics2DSettings)
IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

IMPLEMENT_REGISTER_CLASS(Physics2DSettings, &Physics2DSettings::InitializeClass, nullptr, &Physics2DSettings::CleanupClass)
