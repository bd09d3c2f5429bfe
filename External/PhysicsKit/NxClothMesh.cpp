// Cloth meshes in the kit's cooked form: the points and 16-bit triangles as they are, with the
// tearable flag.
#include "External/PhysicsKit/NxClothMesh.h"

#include "External/PhysicsKit/BulletBridge.h"
#include "External/PhysicsKit/NxCookedFormat.h"

bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream)
{
    if (!desc.isValid() || desc.numTriangles == 0)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookClothMesh: the cloth mesh description is not valid");
        return false;
    }
    if ((desc.flags & NX_MF_16_BIT_INDICES) == 0 || desc.numVertices > kNxMaxCookedVertices || desc.numTriangles > kNxMaxCookedTriangles)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookClothMesh: cloth meshes take 16-bit indices and at most %u points", kNxMaxCookedVertices);
        return false;
    }
    NxKitArray<NxVec3> points(desc.numVertices);
    for (NxU32 i = 0; i < desc.numVertices; ++i)
        points[i] = desc.getPoint(i);
    if (!NxCookedPointsAreUsable(points))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookClothMesh: the points must be within a trillion units of the origin");
        return false;
    }
    NxKitArray<uint16_t> triangles((size_t)desc.numTriangles * 3);
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
        for (int corner = 0; corner < 3; ++corner)
            triangles[(size_t)t * 3 + corner] = (uint16_t)desc.getTriangleIndex(t, corner);
    const bool tearable = (desc.flags & NX_CLOTH_MESH_TEARABLE) != 0;
    stream.storeDword(kNxCookedClothMeshTag).storeDword(kNxCookedVersion).storeDword(tearable ? kNxCookedTearable : 0u);
    stream.storeDword(desc.numVertices).storeDword(desc.numTriangles);
    stream.storeBuffer(points.data(), desc.numVertices * (NxU32)sizeof(NxVec3));
    stream.storeBuffer(triangles.data(), (NxU32)(triangles.size() * sizeof(uint16_t)));
    return true;
}

NxClothMesh* NxClothMesh::createFromStream(const NxStream& stream)
{
    NxClothMesh* mesh = NxKitNew<NxClothMesh>();
    NxU32 flags = 0;
    if (!NxReadCookedTriangles(stream, kNxCookedClothMeshTag, kNxCookedTearable, "createClothMesh", "cloth mesh", flags, mesh->m_Points, mesh->m_Triangles))
    {
        NxKitDelete(mesh);
        return nullptr;
    }
    mesh->m_Tearable = (flags & kNxCookedTearable) != 0;
    return mesh;
}
