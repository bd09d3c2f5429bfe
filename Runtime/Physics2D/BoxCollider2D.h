// BoxCollider2D: the engine class with class ID 61, derived from Collider2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(BoxCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
