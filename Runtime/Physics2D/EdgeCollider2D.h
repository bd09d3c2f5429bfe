// EdgeCollider2D (class ID 68): a 2D collider along a polyline, its points in the collider's local
// units before the Transform's scale; ground lines and terrain outlines. Each segment that survives
// welding is a two-sided Box2D edge of its own, so that the line collides from either side; the
// collider still counts as one shape.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

struct b2Vec2;

class EdgeCollider2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(EdgeCollider2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    // A horizontal line across the game object's local bounds at their centre height.
    void SmartReset() override;
    void Create(const Rigidbody2D* ignoreRigidbody) override;
    int GetShapeCount() const override;

    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    // False, changing nothing, for fewer than two points; otherwise replaces them and builds.
    bool SetPoints(const Vector2f* points, size_t count);
    // The stored points less one, welded or not.
    int GetEdgeCount() const { return (int)m_Points.size() - 1; }

    // The points scaled, carried by the matrix into the body's frame and welded to the last kept
    // one; 0 when any of them is not finite or lies more than 1000000 units from the body's origin.
    size_t TransformPoints(const Matrix4x4f& matrix, const Vector2f& scale, b2Vec2* out) const;

private:
    dynamic_array<Vector2f> m_Points;
};

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
