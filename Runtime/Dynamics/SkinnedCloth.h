// SkinnedCloth: the engine class with class ID 163, derived from Cloth; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Cloth.h"

class SkinnedCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(SkinnedCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    SkinnedCloth(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
