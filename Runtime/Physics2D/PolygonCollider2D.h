// PolygonCollider2D: the engine class with class ID 60, derived from PolygonColliderBase2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/PolygonColliderBase2D.h"

class PolygonCollider2D : public PolygonColliderBase2D
{
    REGISTER_DERIVED_CLASS(PolygonCollider2D, PolygonColliderBase2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);
};

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
