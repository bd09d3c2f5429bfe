// EdgeCollider2D: the engine class with class ID 68, derived from Collider2D; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(EdgeCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);

    // Its chain comes with the edge collider's points; until then it builds nothing.
    void Create(const Rigidbody2D* ignoreRigidbody) override;
};

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
