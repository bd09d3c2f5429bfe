// Continuous-collision skeletons: the mesh's points and triangles copied in, and the radius of
// the sphere the body's sweep stands for it with.
#include "External/PhysicsKit/NxCCDSkeleton.h"

#include <algorithm>
#include <cstring>

#include "External/PhysicsKit/BulletBridge.h"

NxCCDSkeleton::NxCCDSkeleton(const NxSimpleTriangleMesh& mesh)
    : m_InnerRadius(0.0f)
{
    m_Points.resize(mesh.numVertices);
    for (NxU32 i = 0; i < mesh.numVertices; ++i)
        m_Points[i] = mesh.getPoint(i);
    m_Triangles.resize((size_t)mesh.numTriangles * 3);
    for (NxU32 i = 0; i < mesh.numTriangles; ++i)
        for (int corner = 0; corner < 3; ++corner)
            m_Triangles[(size_t)i * 3 + corner] = mesh.getTriangleIndex(i, corner);

    NxVec3 minimum = m_Points[0];
    NxVec3 maximum = m_Points[0];
    for (const NxVec3& point : m_Points)
    {
        minimum = NxVec3(std::min(minimum.x, point.x), std::min(minimum.y, point.y), std::min(minimum.z, point.z));
        maximum = NxVec3(std::max(maximum.x, point.x), std::max(maximum.y, point.y), std::max(maximum.z, point.z));
    }
    m_InnerRadius = 0.5f * std::min(maximum.x - minimum.x, std::min(maximum.y - minimum.y, maximum.z - minimum.z));
}
