// Mesh: the engine class with class ID 43, derived from NamedObject; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Mesh(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
