// Convex meshes: the cooked hull read with every count bounded by what the stream holds, its
// faces cut into fans for rays and volume, and the corners the shapes' point clouds read.
#include "External/PhysicsKit/NxConvexMesh.h"

#include <cmath>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxCookedFormat.h"
#include "External/PhysicsKit/NxMeshRaycast.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"

NxConvexMesh::NxConvexMesh(NxPhysicsSDK& sdk)
    : m_SDK(sdk)
    , m_Volume(0.0f)
    , m_HullPoints(nullptr)
{
}

NxConvexMesh::~NxConvexMesh()
{
    delete m_HullPoints;
}

NxConvexMesh* NxConvexMesh::createFromStream(NxPhysicsSDK& sdk, const NxStream& stream)
{
    const NxU32 kHeaderWords = 5;
    if (stream.getRemainingBytes() < kHeaderWords * sizeof(NxU32))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createConvexMesh: the stream is too short for a cooked convex mesh");
        return nullptr;
    }
    const NxU32 tag = stream.readDword();
    const NxU32 version = stream.readDword();
    const NxU32 vertexCount = stream.readDword();
    const NxU32 polygonCount = stream.readDword();
    const NxU32 cornerCount = stream.readDword();
    if (tag != kNxCookedConvexMeshTag || version != kNxCookedVersion)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createConvexMesh: the stream holds no cooked convex mesh of this kit");
        return nullptr;
    }
    // A hull has at least three corners and two faces (a flat one, both sides).
    if (vertexCount < 3 || vertexCount > kNxMaxCookedVertices || polygonCount < 2 || cornerCount < 3 * (uint64_t)polygonCount)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createConvexMesh: %u corners, %u faces and %u face corners are not a hull", vertexCount, polygonCount, cornerCount);
        return nullptr;
    }

    NxConvexMesh* mesh = NxKitNew<NxConvexMesh>(sdk);
    bool valid = NxReadCookedArray(stream, vertexCount, mesh->m_Points) && NxCookedPointsAreUsable(mesh->m_Points)
        && NxReadCookedArray(stream, polygonCount, mesh->m_PolygonSizes) && NxReadCookedArray(stream, cornerCount, mesh->m_PolygonCorners);
    uint64_t cornersNamed = 0;
    for (size_t i = 0; valid && i < mesh->m_PolygonSizes.size(); ++i)
    {
        valid = mesh->m_PolygonSizes[i] >= 3;
        cornersNamed += mesh->m_PolygonSizes[i];
    }
    valid = valid && cornersNamed == cornerCount;
    for (size_t i = 0; valid && i < mesh->m_PolygonCorners.size(); ++i)
        valid = mesh->m_PolygonCorners[i] < vertexCount;
    if (!valid)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createConvexMesh: the cooked hull is cut short or names corners it does not hold");
        NxKitDelete(mesh);
        return nullptr;
    }

    // Fans from each face's first corner; the volume by the divergence theorem over them.
    size_t first = 0;
    double volume = 0.0;
    for (uint16_t size : mesh->m_PolygonSizes)
    {
        const uint16_t* corners = mesh->m_PolygonCorners.data() + first;
        for (uint16_t k = 1; k + 1 < size; ++k)
        {
            const NxU32 triangle[3] = { corners[0], corners[k], corners[k + 1] };
            mesh->m_Triangles.insert(mesh->m_Triangles.end(), triangle, triangle + 3);
            const btVector3 a = ToBullet(mesh->m_Points[triangle[0]]);
            const btVector3 b = ToBullet(mesh->m_Points[triangle[1]]);
            const btVector3 c = ToBullet(mesh->m_Points[triangle[2]]);
            volume += (double)a.dot(b.cross(c)) / 6.0;
        }
        first += size;
    }
    mesh->m_Volume = (float)std::fabs(volume);

    mesh->m_HullPoints = new btAlignedObjectArray<btVector3>();
    mesh->m_HullPoints->reserve((int)vertexCount);
    for (const NxVec3& point : mesh->m_Points)
        mesh->m_HullPoints->push_back(ToBullet(point));
    return mesh;
}

bool NxConvexMesh::saveToDesc(NxConvexMeshDesc& desc) const
{
    desc = NxConvexMeshDesc();
    desc.numVertices = (NxU32)m_Points.size();
    desc.numTriangles = (NxU32)m_Triangles.size() / 3;
    desc.pointStrideBytes = (NxU32)sizeof(NxVec3);
    desc.triangleStrideBytes = 3 * (NxU32)sizeof(NxU32);
    desc.points = m_Points.data();
    desc.triangles = m_Triangles.data();
    return true;
}

bool NxConvexMesh::raycast(const NxVec3& origin, const NxVec3& direction, float maxDistance, NxMeshRaycastHit& hit) const
{
    // Faces wind outwards, so a ray meets the front of the face it enters through only.
    bool found = false;
    NxMeshRaycastHit candidate;
    for (size_t i = 0; i + 2 < m_Triangles.size(); i += 3)
    {
        const btVector3 a = ToBullet(m_Points[m_Triangles[i]]);
        const btVector3 b = ToBullet(m_Points[m_Triangles[i + 1]]);
        const btVector3 c = ToBullet(m_Points[m_Triangles[i + 2]]);
        if (!NxRayFrontTriangle(ToBullet(origin), ToBullet(direction), a, b, c, candidate) || candidate.distance > maxDistance)
            continue;
        if (!found || candidate.distance < hit.distance)
        {
            hit = candidate;
            found = true;
        }
    }
    hit.faceID = 0;
    hit.u = 0.0f;
    hit.v = 0.0f;
    return found;
}

const btVector3* NxConvexMesh::getHullPoints() const
{
    return &(*m_HullPoints)[0];
}

void NxConvexMesh::removeReference()
{
    if (dropReference())
        m_SDK.destroyConvexMesh(*this);
}
