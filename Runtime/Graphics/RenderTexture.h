// RenderTexture: the engine class with class ID 84, derived from Texture; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Graphics/Texture.h"

class RenderTexture : public Texture
{
    REGISTER_DERIVED_CLASS(RenderTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    RenderTexture(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
