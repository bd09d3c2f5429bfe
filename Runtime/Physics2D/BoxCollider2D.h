// BoxCollider2D (class ID 61): a 2D collider of one box, its size and centre in the collider's
// local units before the Transform's scale; it builds one Box2D box polygon.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

class BoxCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(BoxCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the box to the game object's local bounds (its renderer's, else its mesh's).
    void SmartReset() override;
    void CheckConsistency() override;
    void Create(const Rigidbody2D* ignoreRigidbody) override;

    const Vector2f& GetSize() const { return m_Size; }
    // Each component at least 0.0001; the same value again builds nothing.
    void SetSize(const Vector2f& size);
    const Vector2f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector2f& center);

private:
    Vector2f m_Size;
    Vector2f m_Center;
};

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", kMetaCompactValue);
    transfer.Transfer(m_Center, "m_Center", kMetaCompactValue);
}
