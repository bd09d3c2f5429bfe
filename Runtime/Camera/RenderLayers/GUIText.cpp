// GUIText's registration and factory.
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_CLASS(GUIText)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)

IMPLEMENT_REGISTER_CLASS(GUIText, nullptr, nullptr, nullptr)
