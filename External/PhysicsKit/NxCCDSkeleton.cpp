// Continuous-collision skeletons: the mesh's points and triangles copied in, and the radius of
// the sphere the body's sweep stands for it with.
#include "External/PhysicsKit/NxCCDSkeleton.h"

#include <algorithm>
#include <cstring>

#include "External/PhysicsKit/BulletBridge.h"

bool NxSimpleTriangleMesh::isValid() const
{
    if (numVertices == 0 || numTriangles == 0 || points == nullptr || triangles == nullptr)
        return false;
    if (pointStrideBytes < 3 * sizeof(float) || triangleStrideBytes < 3 * sizeof(NxU32))
        return false;
    for (NxU32 i = 0; i < numVertices; ++i)
    {
        float point[3];
        std::memcpy(point, static_cast<const char*>(points) + (size_t)i * pointStrideBytes, sizeof(point));
        if (!IsFiniteValue(NxVec3(point[0], point[1], point[2])))
            return false;
    }
    for (NxU32 i = 0; i < numTriangles; ++i)
    {
        NxU32 triangle[3];
        std::memcpy(triangle, static_cast<const char*>(triangles) + (size_t)i * triangleStrideBytes, sizeof(triangle));
        if (triangle[0] >= numVertices || triangle[1] >= numVertices || triangle[2] >= numVertices)
            return false;
    }
    return true;
}

NxCCDSkeleton::NxCCDSkeleton(const NxSimpleTriangleMesh& mesh)
    : m_InnerRadius(0.0f)
{
    m_Points.resize(mesh.numVertices);
    for (NxU32 i = 0; i < mesh.numVertices; ++i)
    {
        float point[3];
        std::memcpy(point, static_cast<const char*>(mesh.points) + (size_t)i * mesh.pointStrideBytes, sizeof(point));
        m_Points[i] = NxVec3(point[0], point[1], point[2]);
    }
    m_Triangles.resize((size_t)mesh.numTriangles * 3);
    for (NxU32 i = 0; i < mesh.numTriangles; ++i)
        std::memcpy(&m_Triangles[(size_t)i * 3], static_cast<const char*>(mesh.triangles) + (size_t)i * mesh.triangleStrideBytes, 3 * sizeof(NxU32));

    NxVec3 minimum = m_Points[0];
    NxVec3 maximum = m_Points[0];
    for (const NxVec3& point : m_Points)
    {
        minimum = NxVec3(std::min(minimum.x, point.x), std::min(minimum.y, point.y), std::min(minimum.z, point.z));
        maximum = NxVec3(std::max(maximum.x, point.x), std::max(maximum.y, point.y), std::max(maximum.z, point.z));
    }
    m_InnerRadius = 0.5f * std::min(maximum.x - minimum.x, std::min(maximum.y - minimum.y, maximum.z - minimum.z));
}
