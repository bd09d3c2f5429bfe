// Rigidbody: the engine class with class ID 54, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class Rigidbody : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Rigidbody(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
