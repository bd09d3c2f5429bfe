// ProceduralMaterial: the engine class with class ID 185, derived from Material; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Shaders/Material.h"

class ProceduralMaterial : public Korva::Material
{
    REGISTER_DERIVED_CLASS(ProceduralMaterial, Korva::Material)
    DECLARE_OBJECT_SERIALIZE()
public:
    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);

    // A new procedural material from code carrying this one's procedural data; the caller
    // copies the material part.
    ProceduralMaterial* Clone() const;
};

template<class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
