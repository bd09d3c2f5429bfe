// MeshCollider: the engine class with class ID 64, derived from Collider; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Collider.h"

class MeshCollider : public Collider
{
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Its kit shape comes with the rest of its class; until then it has none.
    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
