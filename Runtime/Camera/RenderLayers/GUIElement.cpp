// GUIElement's registration and factory.
#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/TransferRedirects.h"

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

IMPLEMENT_ABSTRACT_CLASS(GUIElement)
IMPLEMENT_OBJECT_SERIALIZE(GUIElement)

IMPLEMENT_REGISTER_CLASS(GUIElement, nullptr, nullptr, nullptr)
