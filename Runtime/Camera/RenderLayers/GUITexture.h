// GUITexture: the engine class with class ID 131, derived from GUIElement; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Camera/RenderLayers/GUIElement.h"

class GUITexture : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    GUITexture(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
