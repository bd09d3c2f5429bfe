// Motion: the abstract engine class with class ID 207, derived from NamedObject; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class Motion : public NamedObject
{
    REGISTER_DERIVED_CLASS(Motion, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Motion(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
