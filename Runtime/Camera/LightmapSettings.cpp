// LightmapSettings's registration and factory.
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

IMPLEMENT_REGISTER_CLASS(LightmapSettings, nullptr, nullptr, nullptr)
