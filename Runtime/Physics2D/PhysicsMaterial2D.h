// PhysicsMaterial2D (class ID 62): the surface of 2D colliders, a friction coefficient and a
// bounciness. Colliders copy both into their fixtures when they build them, so a change reaches
// the physics only at each collider's next build.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"

class PhysicsMaterial2D : public NamedObject
{
    REGISTER_DERIVED_CLASS(PhysicsMaterial2D, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;
    static constexpr float kMaximumFriction = 100000.0f;

    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;

    float GetFriction() const { return m_Friction; }
    // Clamped to 0..100000 and 0..1; colliders are not told.
    void SetFriction(float friction);
    float GetBounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness);

private:
    float m_Friction;
    float m_Bounciness;
};

template<class TransferFunction>
void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", (TransferMetaFlags)0x800);
    transfer.Transfer(m_Bounciness, "bounciness", (TransferMetaFlags)0x800);
}
