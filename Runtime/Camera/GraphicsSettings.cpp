// GraphicsSettings's registration and factory.
#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void GraphicsSettings::InitializeClass()
{
}

void GraphicsSettings::CleanupClass()
{
}

IMPLEMENT_CLASS(GraphicsSettings)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

IMPLEMENT_REGISTER_CLASS(GraphicsSettings, &GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass)
