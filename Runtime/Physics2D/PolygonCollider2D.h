// PolygonCollider2D (class ID 60): the 2D collider of any outline, kept as its own Polygon2D in
// the collider's local units before the Transform's scale: a regular polygon by default, or the
// outline traced from the game object's sprite.
#pragma once

#include "Runtime/Physics2D/PolygonColliderBase2D.h"

class PolygonCollider2D : public PolygonColliderBase2D
{
    REGISTER_DERIVED_CLASS(PolygonCollider2D, PolygonColliderBase2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);

    // The pentagon of radius 1 around the origin; builds nothing.
    void Reset() override;
    // The sprite's traced outline, else a pentagon sized by the local bounds; builds nothing.
    void SmartReset() override;

    const Polygon2D& GetPoly() const override { return m_Poly; }
    // For editing from outside; RefreshPoly builds from the edited outline.
    Polygon2D& GetPolygon() { return m_Poly; }
    void RefreshPoly() { Rebuild(); }

    // The regular polygon of sides points, the first straight above the offset and the rest
    // clockwise, as the polygon's only path; no sides leave one empty path.
    static void CreateNgon(int sides, const Vector2f& scale, const Vector2f& offset, Polygon2D& polygon);
    // The regular polygon as the outline, then a build; the script member checks the arguments.
    void CreatePrimitive(int sides, const Vector2f& scale, const Vector2f& offset);

private:
    Polygon2D m_Poly;
};

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Poly, "m_Poly");
}
