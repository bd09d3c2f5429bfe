// GUILayer's registration and factory.
#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

void GUILayer::InitializeClass()
{
}

void GUILayer::CleanupClass()
{
}

IMPLEMENT_CLASS(GUILayer)
IMPLEMENT_OBJECT_SERIALIZE(GUILayer)

IMPLEMENT_REGISTER_CLASS(GUILayer, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass)
