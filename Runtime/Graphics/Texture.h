// Texture: the abstract engine class with class ID 27, derived from NamedObject; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class Texture : public NamedObject
{
    REGISTER_DERIVED_CLASS(Texture, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
