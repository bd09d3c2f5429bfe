// AssetBundle: the engine class with class ID 142, derived from NamedObject; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class AssetBundle : public NamedObject
{
    REGISTER_DERIVED_CLASS(AssetBundle, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    AssetBundle(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
