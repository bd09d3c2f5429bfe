// CircleCollider2D (class ID 58): a 2D collider of one circle, its radius and centre in the
// collider's local units before the Transform's scale; it builds one Box2D circle.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(CircleCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the circle to the game object's local bounds (its renderer's, else its mesh's).
    void SmartReset() override;
    void CheckConsistency() override;
    void Create(const Rigidbody2D* ignoreRigidbody) override;

    float GetRadius() const { return m_Radius; }
    // Clamped to 0.0001..1000000; a disabled collider stores it and builds nothing.
    void SetRadius(float radius);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);

private:
    float m_Radius;
    Vector2f m_Center;
};

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center", kMetaCompactValue);
}
