// Box distance, containment, union, corners and the transforms of boxes by matrices and by
// position and rotation.
#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>

namespace
{
template<class Matrix>
Vector3f RotateExtentsBlock(const Vector3f& extent, const Matrix& m)
{
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = std::fabs(m.Get(row, 0) * extent.x) + std::fabs(m.Get(row, 1) * extent.y) + std::fabs(m.Get(row, 2) * extent.z);
    return result;
}
} // namespace

bool AABB::IsInside(const Vector3f& point) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (point[axis] < m_Center[axis] - m_Extent[axis])
            return false;
        if (point[axis] > m_Center[axis] + m_Extent[axis])
            return false;
    }
    return true;
}

void AABB::Encapsulate(const Vector3f& point)
{
    const Vector3f maximum = Max(point, m_Center + m_Extent);
    const Vector3f minimum = Min(point, m_Center - m_Extent);
    m_Center = (maximum + minimum) * 0.5f;
    m_Extent = (maximum - minimum) * 0.5f;
}

void AABB::GetVertices(Vector3f* outVertices) const
{
    const Vector3f minimum = m_Center - m_Extent;
    const Vector3f maximum = m_Center + m_Extent;
    for (int i = 0; i < 8; ++i)
        outVertices[i] = Vector3f((i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y, (i & 4) ? maximum.z : minimum.z);
}

bool MinMaxAABB::IsInside(const Vector3f& point) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (point[axis] < m_Min[axis])
            return false;
        if (point[axis] > m_Max[axis])
            return false;
    }
    return true;
}

void MinMaxAABB::GetVertices(Vector3f* outVertices) const
{
    outVertices[0] = Vector3f(m_Min.x, m_Min.y, m_Min.z);
    outVertices[1] = Vector3f(m_Max.x, m_Min.y, m_Min.z);
    outVertices[2] = Vector3f(m_Max.x, m_Max.y, m_Min.z);
    outVertices[3] = Vector3f(m_Min.x, m_Max.y, m_Min.z);
    outVertices[4] = Vector3f(m_Min.x, m_Min.y, m_Max.z);
    outVertices[5] = Vector3f(m_Max.x, m_Min.y, m_Max.z);
    outVertices[6] = Vector3f(m_Max.x, m_Max.y, m_Max.z);
    outVertices[7] = Vector3f(m_Min.x, m_Max.y, m_Max.z);
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float offset = point[axis] - box.m_Center[axis];
        const float extent = box.m_Extent[axis];
        if (offset < -extent)
        {
            const float excess = offset + extent;
            sqrDistance += excess * excess;
        }
        else if (offset > extent)
        {
            const float excess = offset - extent;
            sqrDistance += excess * excess;
        }
    }
    return sqrDistance;
}

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f clamped;
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        float offset = point[axis] - box.m_Center[axis];
        const float extent = box.m_Extent[axis];
        if (offset < -extent)
        {
            const float excess = offset + extent;
            sqrDistance += excess * excess;
            offset = -extent;
        }
        else if (offset > extent)
        {
            const float excess = offset - extent;
            sqrDistance += excess * excess;
            offset = extent;
        }
        clamped[axis] = offset;
    }

    // Inside or on the surface the point itself is exact; centre plus offset could round.
    if (sqrDistance == 0.0f)
    {
        outPoint = point;
        outSqrDistance = 0.0f;
        return;
    }
    outPoint = box.m_Center + clamped;
    outSqrDistance = sqrDistance;
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMax = inner.m_Center + inner.m_Extent;
    const Vector3f innerMin = inner.m_Center - inner.m_Extent;
    const Vector3f outerMax = outer.m_Center + outer.m_Extent;
    const Vector3f outerMin = outer.m_Center - outer.m_Extent;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (innerMax[axis] > outerMax[axis] || innerMin[axis] < outerMin[axis])
            return false;
    }
    return true;
}

MinMaxAABB AddAABB(const MinMaxAABB& lhs, const MinMaxAABB& rhs)
{
    MinMaxAABB result;
    if (lhs.IsValid())
        result = lhs;
    if (rhs.IsValid())
    {
        result.m_Min = Min(Min(result.m_Min, rhs.m_Max), rhs.m_Min);
        result.m_Max = Max(Max(result.m_Max, rhs.m_Max), rhs.m_Min);
    }
    return result;
}

Vector3f RotateExtents(const Vector3f& extent, const Matrix3x3f& rotation)
{
    return RotateExtentsBlock(extent, rotation);
}

Vector3f RotateExtents(const Vector3f& extent, const Matrix4x4f& rotation)
{
    return RotateExtentsBlock(extent, rotation);
}

void TransformAABB(const AABB& aabb, const Matrix4x4f& transform, AABB& result)
{
    const Vector3f extent = RotateExtents(aabb.m_Extent, transform);
    result.m_Center = transform.MultiplyPoint3(aabb.m_Center);
    result.m_Extent = extent;
}

void TransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    const Vector3f extent = RotateExtents(aabb.m_Extent, m);
    result.m_Center = m.MultiplyPoint3(aabb.m_Center) + position;
    result.m_Extent = extent;
}

void InverseTransformAABB(const AABB& aabb, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f m;
    QuaternionToMatrix(Conjugate(rotation), m);
    const Vector3f extent = RotateExtents(aabb.m_Extent, m);
    result.m_Center = m.MultiplyPoint3(aabb.m_Center - position);
    result.m_Extent = extent;
}

void TransformAABBSlow(const AABB& aabb, const Matrix4x4f& transform, AABB& result)
{
    Vector3f corners[8];
    aabb.GetVertices(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(transform.MultiplyPoint3(corner));
    result.m_Center = bounds.GetCenter();
    result.m_Extent = bounds.GetExtent();
}
