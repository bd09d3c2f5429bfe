// A kit convex mesh: the hull cooked from a cloud of points, as its corners and its faces (each
// a loop of corners, wound outwards), read from a cooked stream. One mesh serves every convex
// shape made from it; the SDK frees a released mesh once its last shape goes.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxTriangleMesh.h"

class btVector3;
template<typename T>
class btAlignedObjectArray;

enum NxConvexFlags
{
    NX_CF_FLIPNORMALS = 1 << 0,
    NX_CF_16_BIT_INDICES = 1 << 1,
    // The hull is computed from the points alone; the triangles are not read.
    NX_CF_COMPUTE_CONVEX = 1 << 2
};

struct NxConvexMeshDesc : NxSimpleTriangleMesh
{
};

class NxConvexMesh : public NxSharedMesh
{
public:
    // Null (reported) for bytes that are not a cooked convex mesh.
    static NxConvexMesh* createFromStream(NxPhysicsSDK& sdk, const NxStream& stream);
    // An empty mesh of the SDK; createFromStream fills it.
    explicit NxConvexMesh(NxPhysicsSDK& sdk);
    ~NxConvexMesh();
    NxConvexMesh(const NxConvexMesh&) = delete;
    NxConvexMesh& operator=(const NxConvexMesh&) = delete;

    // The hull's corners and its faces cut into 32-bit triangles, pointing into the mesh.
    bool saveToDesc(NxConvexMeshDesc& desc) const;
    NxU32 getNbPolygons() const { return (NxU32)m_PolygonSizes.size(); }
    // Zero for a flat hull.
    float getVolume() const { return m_Volume; }

    // The first outward face the ray meets within the distance (a ray from inside meets none);
    // the direction is a unit vector. Hulls report no triangle and no (u, v).
    bool raycast(const NxVec3& origin, const NxVec3& direction, float maxDistance, NxMeshRaycastHit& hit) const;

    // The corners as the library's points, which the shapes' point clouds read.
    const btVector3* getHullPoints() const;
    NxU32 getNbHullPoints() const { return (NxU32)m_Points.size(); }
    void removeReference();

private:
    NxPhysicsSDK& m_SDK;
    NxKitArray<NxVec3> m_Points;
    NxKitArray<uint16_t> m_PolygonSizes;
    NxKitArray<uint16_t> m_PolygonCorners;
    // The faces as fans of triangles, for rays and the SDK's description.
    NxKitArray<NxU32> m_Triangles;
    float m_Volume;
    btAlignedObjectArray<btVector3>* m_HullPoints;
};
