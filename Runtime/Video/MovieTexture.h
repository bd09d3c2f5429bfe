// MovieTexture: the engine class with class ID 152, derived from Texture; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Graphics/Texture.h"

class MovieTexture : public Texture
{
    REGISTER_DERIVED_CLASS(MovieTexture, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    MovieTexture(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void MovieTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
