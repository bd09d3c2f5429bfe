// Cloth meshes of the physics kit: the welded points and 16-bit triangles a cloth is made from,
// cooked into a stream (NxCookClothMesh) and read back by the SDK into a mesh that cloths share.
// A mesh cooked tearable lets its cloths split vertices; the cooked form says so.
#pragma once

#include "External/PhysicsKit/NxFoundation.h"
#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxSharedMesh.h"
#include "External/PhysicsKit/NxSimpleTriangleMesh.h"

class NxStream;

enum NxClothMeshFlags
{
    // Cloths of this mesh may tear: their buffers hold room for split vertices.
    NX_CLOTH_MESH_TEARABLE = 1 << 8
};

struct NxClothMeshDesc : NxSimpleTriangleMesh
{
    // Per-vertex masses and flags: not used by this kit, which spreads a cloth's density over the
    // triangles.
    NxU32 vertexMassStrideBytes = 0;
    NxU32 vertexFlagStrideBytes = 0;
    const void* vertexMasses = nullptr;
    const void* vertexFlags = nullptr;
};

// False (reported) for a description that is not valid, one with indices other than 16-bit, or a
// mesh past what 16-bit indices number.
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream);

class NxClothMesh : public NxSharedMesh
{
public:
    // Null (reported) for bytes that are not a cooked cloth mesh.
    static NxClothMesh* createFromStream(const NxStream& stream);

    NxU32 getNbVertices() const { return (NxU32)m_Points.size(); }
    NxU32 getNbTriangles() const { return (NxU32)m_Triangles.size() / 3; }
    const NxKitArray<NxVec3>& getPoints() const { return m_Points; }
    const NxKitArray<uint16_t>& getTriangles() const { return m_Triangles; }
    bool isTearable() const { return m_Tearable; }

    // A cloth let the mesh go: true when it was the last holder of a released mesh.
    bool releaseReference() { return dropReference(); }

private:
    NxKitArray<NxVec3> m_Points;
    NxKitArray<uint16_t> m_Triangles;
    bool m_Tearable = false;
};
