// GUITexture's registration and factory.
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void GUITexture::InitializeClass()
{
}

void GUITexture::CleanupClass()
{
}

IMPLEMENT_CLASS(GUITexture)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

IMPLEMENT_REGISTER_CLASS(GUITexture, &GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass)
