// InteractiveCloth: the engine class with class ID 160, derived from Cloth; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Cloth.h"

class InteractiveCloth : public Cloth
{
    REGISTER_DERIVED_CLASS(InteractiveCloth, Cloth)
    DECLARE_OBJECT_SERIALIZE()
public:
    InteractiveCloth(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void InteractiveCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
