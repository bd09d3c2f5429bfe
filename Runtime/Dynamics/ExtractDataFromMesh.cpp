// ExtractDataFromMesh: the positions and triangles of a mesh, checked against its vertices before
// they reach welding or cooking, which run on the loading thread too.
#include "Runtime/Dynamics/ExtractDataFromMesh.h"

#include <cstring>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Misc/MeshWelding.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// 16-bit indices number this many vertices.
const unsigned int kMaxExtractedVertices = 65536;
}

// Gathers the triangles of every submesh into one list, checks them against the unwelded vertex
// count and only then welds. The three arrays count only when the result is true: a refusal
// partway leaves whatever was filled so far.
bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const unsigned int vertexCount = mesh.GetVertexCount();
    // Tested ahead of the data pointer, so an empty mesh is refused without a message.
    if (vertexCount == 0)
        return false;
    if (mesh.GetVertexData().GetDataPtr() == nullptr)
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", &mesh);
        return false;
    }
    if (vertexCount > kMaxExtractedVertices)
    {
        ErrorStringObject(Format("Failed to extract collision data: %u vertices are more than 16-bit indices reach.", vertexCount), &mesh);
        return false;
    }

    positions.resize_uninitialized(vertexCount);
    mesh.ExtractVertexArray(positions.data());
    // Submeshes are appended below, so indices left from an earlier call must go first.
    indices.clear();
    const Mesh::IndexContainer& buffer = mesh.GetIndexBuffer();
    for (unsigned int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& submesh = mesh.GetSubMeshFast(s);
        // Checked before the skip of empty submeshes, so a quad submesh without indices still
        // refuses the whole mesh.
        if (submesh.topology != kPrimitiveTriangles && submesh.topology != kPrimitiveTriangleStrip)
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            return false;
        }
        if (submesh.indexCount == 0)
            continue;
        // An odd offset would misalign the 16-bit reads. The sum is taken in 64 bits so that it
        // can't wrap: offset 6 with 3 indices ends at byte 12 and passes in a buffer of 12.
        if ((submesh.firstByte & 1) != 0 || (uint64_t)submesh.firstByte + (uint64_t)submesh.indexCount * 2 > buffer.size())
        {
            ErrorStringObject("Failed to extract collision data: a submesh's indices lie outside the mesh's index buffer.", &mesh);
            return false;
        }
        const uint16_t* submeshIndices = reinterpret_cast<const uint16_t*>(buffer.data() + submesh.firstByte);
        const size_t start = indices.size();
        if (submesh.topology == kPrimitiveTriangles)
        {
            indices.resize_uninitialized(start + submesh.indexCount);
            std::memcpy(indices.data() + start, submeshIndices, submesh.indexCount * sizeof(uint16_t));
        }
        else
        {
            // Windows with a repeated index give no triangle; odd windows keep the winding.
            indices.resize_uninitialized(start + 3 * (size_t)CountTrianglesInStrip(submeshIndices, (int)submesh.indexCount));
            // The capacity passed is exactly the room just added: the strip 3, 4, 4, 5, 1 has one
            // real triangle, so 3 entries.
            Destripify(submeshIndices, (int)submesh.indexCount, indices.data() + start, (int)(indices.size() - start));
        }
    }
    // The indices still number the mesh's own vertices here; after welding this count would be the
    // wrong bound. With 65536 vertices no 16-bit index can fail.
    for (uint16_t index : indices)
    {
        if (index >= vertexCount)
        {
            ErrorStringObject(Format("Failed to extract collision data: index %u is past the mesh's %u vertices.", (unsigned)index, vertexCount), &mesh);
            return false;
        }
    }

    // Nothing to merge leaves every vertex its own, as the map then says.
    WeldVertexArray(positions, indices, remap);
    return true;
}
