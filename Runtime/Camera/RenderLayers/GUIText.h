// GUIText: the engine class with class ID 132, derived from GUIElement; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Camera/RenderLayers/GUIElement.h"

class GUIText : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUIText(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
