// MeshCollider: the engine class with class ID 64, derived from Collider; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"

class Mesh;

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

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }

private:
    PPtr<Mesh> m_Mesh;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
