// PolygonColliderBase2D: the abstract engine class with class ID 69, derived from Collider2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class PolygonColliderBase2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(PolygonColliderBase2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode);

    // Its convex pieces come with the polygon outline; until then it builds nothing.
    void Create(const Rigidbody2D* ignoreRigidbody) override;
};

template<class TransferFunction>
void PolygonColliderBase2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
