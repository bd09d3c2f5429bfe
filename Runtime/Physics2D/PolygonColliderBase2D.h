// PolygonColliderBase2D (class ID 69, abstract): the 2D colliders built from a Polygon2D. Box2D
// knows only convex polygons of up to eight vertices, so the paths are tessellated (odd winding:
// a path inside another is a hole) into convex pieces, each piece screened against what Box2D can
// build, and every survivor becomes one fixture on the same body.
#pragma once

#include <box2d/b2_polygon_shape.h>

#include <cstddef>

#include "Runtime/Graphics/Polygon2D.h"
#include "Runtime/Physics2D/Collider2D.h"

class PolygonColliderBase2D : public Collider2D
{
    REGISTER_DERIVED_CLASS(PolygonColliderBase2D, Collider2D)
    DECLARE_OBJECT_SERIALIZE()
public:
    PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode);

    void Create(const Rigidbody2D* ignoreRigidbody) override;
    // The outline to build from.
    virtual const Polygon2D& GetPoly() const = 0;

    // The convex pieces of every path of more than two points, in the body's frame: built into
    // pieces (reserved before, so that shapes may point into it) and listed in shapes. False when
    // no piece survives.
    bool ExtractConvexShapes(const Matrix4x4f& matrix, dynamic_array<b2PolygonShape>& pieces, dynamic_array<b2Shape*>& shapes);
    // One path's points scaled, carried by the matrix and welded to the last kept one; 0 when any
    // of them is not finite or lies more than 1000000 units from the body's origin.
    static size_t TransformPoints(const Polygon2D::TPath& path, const Matrix4x4f& matrix, const Vector2f& scale, b2Vec2* out);
    // True when b2PolygonShape::Set builds a convex polygon of these points without tripping its
    // checks: 3 to 8 points that do not weld away, a hull of at least three points, no edge of
    // (nearly) no length and an area above the float epsilon.
    static bool ValidatePolygonShape(const b2Vec2* points, int count);
};

template<class TransferFunction>
void PolygonColliderBase2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
