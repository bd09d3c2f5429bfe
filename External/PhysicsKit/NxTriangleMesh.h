// A kit triangle mesh: positions and 16-bit triangles read from a cooked stream, with the
// library's bounding-volume tree over them. One mesh serves every triangle-mesh shape made from
// it; the SDK frees a released mesh once its last shape goes. Its rays hit front faces only
// (the side the winding faces) and report the triangle's number and the hit's (u, v).
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxSharedMesh.h"
#include "External/PhysicsKit/NxSimpleTriangleMesh.h"

class NxPhysicsSDK;
class NxStream;
class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

// The vertical axis of a mesh that is not a height field.
const NxU32 NX_NOT_HEIGHTFIELD = 255;

// A simple triangle mesh with the rest of what cooking is told.
struct NxTriangleMeshDesc : NxSimpleTriangleMesh
{
    NxU32 materialIndexStride = 0;
    const void* materialIndices = nullptr;
    NxU32 heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    float heightFieldVerticalExtent = 0.0f;
    void* pmap = nullptr;
    float convexEdgeThreshold = 0.001f;
};

// A ray's entry into a kit mesh, in the mesh's own frame.
struct NxMeshRaycastHit
{
    float distance;
    NxVec3 normal;
    NxU32 faceID;
    // Where the impact lies in the triangle: (1 - u - v) at its first corner, u at its second,
    // v at its third, in the order the triangle was cooked from.
    float u;
    float v;
};

class NxTriangleMesh : public NxSharedMesh
{
public:
    // Null (reported) for bytes that are not a cooked triangle mesh.
    static NxTriangleMesh* createFromStream(NxPhysicsSDK& sdk, const NxStream& stream);
    // An empty mesh of the SDK; createFromStream fills it.
    explicit NxTriangleMesh(NxPhysicsSDK& sdk);
    ~NxTriangleMesh();
    NxTriangleMesh(const NxTriangleMesh&) = delete;
    NxTriangleMesh& operator=(const NxTriangleMesh&) = delete;

    // The points and 16-bit triangles as cooked (the winding flipped when it was), pointing into
    // the mesh.
    bool saveToDesc(NxTriangleMeshDesc& desc) const;
    NxU32 getNbTriangles() const { return (NxU32)m_Triangles.size() / 3; }

    // The first front face the ray meets within the distance; the direction is a unit vector.
    bool raycast(const NxVec3& origin, const NxVec3& direction, float maxDistance, NxMeshRaycastHit& hit) const;

    // The library's tree that shapes wrap; a shape that goes lets the mesh go with it.
    btBvhTriangleMeshShape* getBvhShape() const { return m_Bvh; }
    void removeReference();

private:
    NxPhysicsSDK& m_SDK;
    NxKitArray<NxVec3> m_Points;
    NxKitArray<uint16_t> m_Triangles;
    NxVec3 m_BoundsMin;
    NxVec3 m_BoundsMax;
    bool m_Flipped;
    btTriangleIndexVertexArray* m_Arrays;
    btBvhTriangleMeshShape* m_Bvh;
};
