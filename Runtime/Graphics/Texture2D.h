// Texture2D: the engine class with class ID 28, derived from Texture; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Graphics/Texture.h"

class Texture2D : public Texture
{
    REGISTER_DERIVED_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
