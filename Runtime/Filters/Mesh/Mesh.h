// Mesh: the engine class with class ID 43, derived from NamedObject; its declaration,
// stored form and factory, and the submesh records the drawing code reads.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VBO;

// One submesh: its first index (in bytes), index count, topology, the vertex range it uses, bounds.
struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;
};

class Mesh : public NamedObject
{
    REGISTER_DERIVED_CLASS(Mesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    Mesh(MemLabelId label, ObjectCreationMode mode);

    typedef std::vector<SubMesh, stl_allocator<SubMesh, kMemGeometryId> > SubMeshContainer;

    unsigned int GetSubMeshCount() const { return (unsigned int)m_SubMeshes.size(); }
    const SubMesh& GetSubMeshFast(unsigned int index) const { return m_SubMeshes[index]; }
    void SetSubMeshes(const SubMeshContainer& subMeshes) { m_SubMeshes = subMeshes; }
    // The mesh's vertex buffer holding at least the channels of the mask; null while the mesh
    // has not been uploaded to the device.
    VBO* GetSharedVBO(unsigned int channelMask);

private:
    SubMeshContainer m_SubMeshes;
    VBO* m_VBO = nullptr;
};

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
