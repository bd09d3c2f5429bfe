// RenderSettings's registration and factory.
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"
#include "Runtime/Graphics/BuiltinTextures.h"

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void RenderSettings::InitializeClass()
{
}

// The built-in halo and attenuation textures exist before any settings wake.
void RenderSettings::PostInitializeClass()
{
    builtintex::GenerateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
}

IMPLEMENT_CLASS(RenderSettings)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

IMPLEMENT_REGISTER_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass, &RenderSettings::CleanupClass)
