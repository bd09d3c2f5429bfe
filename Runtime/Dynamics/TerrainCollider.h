// TerrainCollider: the engine class with class ID 154, derived from Collider; its declaration,
// stored form and factory.
#pragma once

#include "Runtime/Dynamics/Collider.h"

class TerrainCollider : public Collider
{
    REGISTER_DERIVED_CLASS(TerrainCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Its kit shape comes with the rest of its class; until then it has none.
    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}
    bool SupportsMaterial() const override { return false; }

    // 1 / the terrain's size per axis, kept when the shape is made; hit texture coordinates
    // read it.
    const Vector3f& GetCachedInvSize() const { return m_CachedInvSize; }

private:
    Vector3f m_CachedInvSize = Vector3f(1.0f, 1.0f, 1.0f);
};

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
