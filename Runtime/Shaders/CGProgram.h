// CGProgram: the engine class with class ID 109, derived from TextAsset; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
    REGISTER_DERIVED_CLASS(CGProgram, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    CGProgram(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void CGProgram::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
