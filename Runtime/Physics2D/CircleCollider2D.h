// CircleCollider2D: the engine class with class ID 58, derived from Collider2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(CircleCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
