// Axis-aligned boxes: AABB (centre and half extent, the stored form) and MinMaxAABB (corners,
// empty until something is added), with distance, containment, union, corners and transforms.
#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;
class Quaternionf;

class AABB
{
public:
    Vector3f m_Center;
    // Half size per axis; a well-formed box has no negative component.
    Vector3f m_Extent;

    static const AABB zero;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent) { m_Center = center; m_Extent = extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Faces count as inside.
    bool IsInside(const Vector3f& point) const;
    void Encapsulate(const Vector3f& point);
    // Corner i takes the maximum on x for bit 0, on y for bit 1 and on z for bit 2.
    void GetVertices(Vector3f* outVertices) const;

    static const char* GetTypeString() { return "AABB"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }
};

inline constexpr AABB AABB::zero = AABB(Vector3f::zero, Vector3f::zero);

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() { Init(); }
    MinMaxAABB(const Vector3f& minimum, const Vector3f& maximum) : m_Min(minimum), m_Max(maximum) {}

    // Makes the box empty; the first point encapsulated becomes the whole box.
    void Init() { m_Min = Vector3f::infinityVec; m_Max = -Vector3f::infinityVec; }
    void Encapsulate(const Vector3f& point) { m_Min = Min(m_Min, point); m_Max = Max(m_Max, point); }
    // Empty only when a whole corner is still at its reset value; partly infinite boxes are valid.
    bool IsValid() const { return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec); }

    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    bool IsInside(const Vector3f& point) const;
    // Corners walk each z face around its rim: (min, min), (max, min), (max, max), (min, max).
    void GetVertices(Vector3f* outVertices) const;
};

float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// A point inside or on the box is returned unchanged with distance 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
// Touching the outer box's faces from inside counts as contained.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);
// The union; an empty operand is ignored.
MinMaxAABB AddAABB(const MinMaxAABB& lhs, const MinMaxAABB& rhs);

// The half size of the axis-aligned box around a box of this extent turned by the matrix.
Vector3f RotateExtents(const Vector3f& extent, const Matrix3x3f& rotation);
Vector3f RotateExtents(const Vector3f& extent, const Matrix4x4f& rotation);

// The matrix forms use the upper 3×4 only: no perspective division.
void TransformAABB(const AABB& aabb, const Matrix4x4f& transform, AABB& result);
void TransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result);
void InverseTransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result);
// Transforms the eight corners; for affine matrices the same box as TransformAABB.
void TransformAABBSlow(const AABB& aabb, const Matrix4x4f& transform, AABB& result);
