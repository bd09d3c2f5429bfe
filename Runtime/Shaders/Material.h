// Material: the engine class with class ID 21, derived from NamedObject; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Material(MemLabelId label, ObjectCreationMode mode);

    // A property changed behind the material's back (a bound texture's UV scale or mip bias):
    // its cached per-pass state is rebuilt before the next pass.
    void SetPropertiesDirty() { m_PropertiesDirty = true; }
    bool ArePropertiesDirty() const { return m_PropertiesDirty; }

private:
    bool m_PropertiesDirty = false;
};

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
