// Shader: the engine class with class ID 48, derived from TextAsset; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Scripting/TextAsset.h"

class Shader : public TextAsset
{
    REGISTER_DERIVED_CLASS(Shader, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    Shader(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
