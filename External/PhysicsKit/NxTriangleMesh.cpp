// Triangle meshes: the cooked bytes read with every count bounded by what the stream holds, the
// library's tree over the mesh's own arrays, front-face rays through the tree's candidates, and
// the release that waits for the mesh's last shape.
#include "External/PhysicsKit/NxTriangleMesh.h"

#include <algorithm>
#include <limits>

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxCookedFormat.h"
#include "External/PhysicsKit/NxMeshRaycast.h"
#include "External/PhysicsKit/NxPhysicsSDK.h"

// Leaves the tree and arrays null; raycast uses the tree untested, so it may run only on a mesh
// that createFromStream has returned.
NxTriangleMesh::NxTriangleMesh(NxPhysicsSDK& sdk)
    : m_SDK(sdk)
    , m_BoundsMin(0.0f, 0.0f, 0.0f)
    , m_BoundsMax(0.0f, 0.0f, 0.0f)
    , m_Flipped(false)
    , m_Arrays(nullptr)
    , m_Bvh(nullptr)
{
}

NxTriangleMesh::~NxTriangleMesh()
{
    // The tree refers to the arrays object without owning it, so it goes first. Both are still
    // null when reading the stream failed, and deleting null does nothing.
    delete m_Bvh;
    delete m_Arrays;
}

NxTriangleMesh* NxTriangleMesh::createFromStream(NxPhysicsSDK& sdk, const NxStream& stream)
{
    NxTriangleMesh* mesh = NxKitNew<NxTriangleMesh>(sdk);
    NxU32 flags = 0;
    if (!NxReadCookedTriangles(stream, kNxCookedTriangleMeshTag, kNxCookedFlipped, "createTriangleMesh", "triangle mesh", flags, mesh->m_Points, mesh->m_Triangles))
    {
        NxKitDelete(mesh);
        return nullptr;
    }
    mesh->m_Flipped = (flags & kNxCookedFlipped) != 0;

    // The box starts inside out, so the first point sets both corners.
    btVector3 minimum(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 maximum(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (const NxVec3& point : mesh->m_Points)
    {
        minimum.setMin(ToBullet(point));
        maximum.setMax(ToBullet(point));
    }
    mesh->m_BoundsMin = FromBullet(minimum);
    mesh->m_BoundsMax = FromBullet(maximum);

    // The library keeps these pointers instead of copying the data, so m_Points and m_Triangles
    // must not be resized or reallocated while the tree exists.
    btIndexedMesh part;
    part.m_numTriangles = (int)(mesh->m_Triangles.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->m_Triangles.data());
    part.m_triangleIndexStride = 3 * (int)sizeof(uint16_t);
    part.m_numVertices = (int)mesh->m_Points.size();
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->m_Points.data());
    part.m_vertexStride = (int)sizeof(NxVec3);
    part.m_indexType = PHY_SHORT;
    part.m_vertexType = PHY_FLOAT;
    mesh->m_Arrays = new btTriangleIndexVertexArray();
    // The index type is passed again because addIndexedMesh overwrites the part's own with its
    // argument, which defaults to 32-bit integers.
    mesh->m_Arrays->addIndexedMesh(part, PHY_SHORT);
    // The tree stores its boxes quantized within minimum and maximum, so these must enclose every
    // point.
    mesh->m_Bvh = new btBvhTriangleMeshShape(mesh->m_Arrays, true, minimum, maximum, true);
    return mesh;
}

bool NxTriangleMesh::saveToDesc(NxTriangleMeshDesc& desc) const
{
    // Resetting first clears whatever the caller's descriptor held, such as material indices. The
    // pointers set below stay good only as long as the mesh lives.
    desc = NxTriangleMeshDesc();
    desc.numVertices = (NxU32)m_Points.size();
    desc.numTriangles = getNbTriangles();
    desc.pointStrideBytes = (NxU32)sizeof(NxVec3);
    desc.triangleStrideBytes = 3 * (NxU32)sizeof(uint16_t);
    desc.points = m_Points.data();
    desc.triangles = m_Triangles.data();
    desc.flags = (NxU32)NX_MF_16_BIT_INDICES | (m_Flipped ? (NxU32)NX_MF_FLIPNORMALS : 0u);
    return true;
}

namespace
{
// Every triangle the tree finds near the ray, tested exactly; the nearest hit stays.
class NearestTriangle : public btTriangleCallback
{
public:
    NearestTriangle(const btVector3& origin, const btVector3& direction, float maxDistance)
        : m_Origin(origin), m_Direction(direction), m_MaxDistance(maxDistance) {}

    // Candidates come in tree order, not by distance: with hits at 5, 3 and 4 under a limit of 10,
    // 5 is kept, 3 replaces it and 4 is dropped. The unnamed part number is not needed, as the
    // mesh has a single part.
    void processTriangle(btVector3* triangle, int, int triangleIndex) override
    {
        NxMeshRaycastHit candidate;
        if (!NxRayFrontTriangle(m_Origin, m_Direction, triangle[0], triangle[1], triangle[2], candidate))
            return;
        // found is tested before hit.distance, which has no value until a first hit is stored. On
        // equal distances the earlier candidate stays.
        if (candidate.distance > m_MaxDistance || (found && candidate.distance >= hit.distance))
            return;
        candidate.faceID = (NxU32)triangleIndex;
        hit = candidate;
        found = true;
    }

    bool found = false;
    NxMeshRaycastHit hit;

private:
    btVector3 m_Origin;
    btVector3 m_Direction;
    float m_MaxDistance;
};
}

bool NxTriangleMesh::raycast(const NxVec3& origin, const NxVec3& direction, float maxDistance, NxMeshRaycastHit& hit) const
{
    // The tree walks the stretch of the ray inside the mesh's box, a little grown, so that an
    // endless ray stays finite.
    const float pad = 1e-3f * std::max(1.0f, (m_BoundsMax - m_BoundsMin).x + (m_BoundsMax - m_BoundsMin).y + (m_BoundsMax - m_BoundsMin).z);
    // The padding also gives a flat mesh's box some thickness. A 10 by 0 by 10 mesh gets 0.001 *
    // 20 = 0.02 on each side; small meshes get at least 0.001.
    const btVector3 padding(pad, pad, pad);
    float enter = 0.0f;
    float exit = 0.0f;
    if (!NxClipToBox(ToBullet(origin), ToBullet(direction), maxDistance, ToBullet(m_BoundsMin) - padding, ToBullet(m_BoundsMax) + padding, enter, exit))
        return false;
    const btVector3 from = ToBullet(origin) + ToBullet(direction) * enter;
    const btVector3 to = ToBullet(origin) + ToBullet(direction) * exit;
    // The exact test keeps the original origin, so distances count from there and not from the box
    // entry, and compare directly with maxDistance. The clipped segment only selects candidates.
    NearestTriangle nearest(ToBullet(origin), ToBullet(direction), maxDistance);
    m_Bvh->performRaycast(&nearest, from, to);
    if (!nearest.found)
        return false;
    // Written only on success, so a miss leaves the caller's hit as it was. For a triangle cooked
    // as A, B, C and stored as A, C, B, u arrives as the weight of C and the swap makes it that of
    // B.
    hit = nearest.hit;
    // The stored triangle of a flipped mesh has its last two corners swapped.
    if (m_Flipped)
        std::swap(hit.u, hit.v);
    return true;
}

void NxTriangleMesh::removeReference()
{
    // True only for the last shape of a mesh already released; an unreleased mesh stays alive with
    // no shapes. The call ends this object's life, so nothing may touch members after it.
    if (dropReference())
        m_SDK.destroyTriangleMesh(*this);
}
