// Transform: the engine class with class ID 4, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class Transform : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Transform, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Transform(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
