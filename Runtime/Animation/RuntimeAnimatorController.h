// RuntimeAnimatorController: the abstract engine class with class ID 93, derived from NamedObject; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class RuntimeAnimatorController : public NamedObject
{
    REGISTER_DERIVED_CLASS(RuntimeAnimatorController, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
