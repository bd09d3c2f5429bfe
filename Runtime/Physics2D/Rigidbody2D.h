// Rigidbody2D: the engine class with class ID 50, derived from Component; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/Component.h"

class Rigidbody2D : public Korva::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody2D, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();
};

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
