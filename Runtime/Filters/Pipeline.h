// Pipeline: the engine class with class ID 17, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class Pipeline : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Pipeline, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Pipeline(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
