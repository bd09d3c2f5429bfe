// MonoScript: the engine class with class ID 115, derived from TextAsset; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Scripting/TextAsset.h"

class MonoScript : public TextAsset
{
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
