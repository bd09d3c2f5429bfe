// ProceduralTexture: the engine class with class ID 186, derived from Texture; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Graphics/Texture.h"

class ProceduralTexture : public Texture
{
    REGISTER_DERIVED_CLASS(ProceduralTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
