// Turning older stored mesh layouts into the current model: strip submeshes into triangle lists,
// level-of-detail records into submeshes, separate tangent records into vertex channels.
#include "Runtime/Filters/Mesh/MeshConversions.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"

namespace
{
typedef dynamic_array<uint16_t> Indices16;
typedef std::vector<Indices16, stl_allocator<Indices16, kMemTempAllocId> > SubMeshIndexLists;

// Every submesh as a triangle list: strips converted, other topologies taken as they are.
void CollectTriangleLists(const Mesh& mesh, SubMeshIndexLists& lists)
{
    lists.assign(mesh.GetSubMeshCount(), Indices16(kMemTempAlloc));
    for (unsigned int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& submesh = mesh.GetSubMeshFast(s);
        const uint16_t* indices = mesh.GetSubMeshBuffer16(s);
        // A range past the buffer gives no indices.
        if (indices == nullptr || (uint64_t)submesh.firstByte + (uint64_t)submesh.indexCount * 2 > mesh.GetIndexBuffer().size())
            continue;
        if (submesh.topology == kPrimitiveTriangleStrip)
            Destripify(indices, (int)submesh.indexCount, lists[s]);
        else
            lists[s].assign(indices, indices + submesh.indexCount);
    }
}

bool HasStripSubMesh(const Mesh& mesh)
{
    for (unsigned int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        if (mesh.GetSubMeshFast(s).topology == kPrimitiveTriangleStrip)
            return true;
    }
    return false;
}
}

void Mesh::DestripifyIndices()
{
    if (m_IndexBuffer.empty() || !HasStripSubMesh(*this))
        return;
    SubMeshIndexLists lists;
    CollectTriangleLists(*this, lists);
    const unsigned int count = GetSubMeshCount();
    SetSubMeshCount(0);
    SetSubMeshCount(count);
    // A list that is no whole number of triangles is refused there, and its submesh stays empty.
    for (unsigned int s = 0; s < count; ++s)
        SetIndicesComplex(lists[s].data(), (unsigned int)lists[s].size(), s, kPrimitiveTriangles, kIndicesDefaultOptions | k16BitIndices);
}

void Mesh::DestripifySubmeshOnTransferInternal()
{
    if (m_IndexBuffer.empty() || m_SubMeshes.empty())
        return;
    SubMeshIndexLists lists;
    CollectTriangleLists(*this, lists);
    for (unsigned int s = 0; s < GetSubMeshCount(); ++s)
        SetIndexData(s, (unsigned int)lists[s].size(), lists[s].data(), kPrimitiveTriangles, kIndicesDefaultOptions | k16BitIndices);
}

void LoadDeprecatedMeshData(Mesh& mesh, const DeprecatedLODList& levels)
{
    mesh.SetSubMeshCount(0);
    if (levels.empty())
        return;
    const DeprecatedLOD& level = levels.front();
    mesh.SetSubMeshCount((unsigned int)level.m_MeshData.size());
    Indices16 triangles(kMemTempAlloc);
    for (size_t s = 0; s < level.m_MeshData.size(); ++s)
    {
        const DeprecatedMeshData& data = level.m_MeshData[s];
        triangles.clear();
        if (data.faces.empty())
            Destripify(data.strips.data(), (int)data.strips.size(), triangles);
        else
        {
            for (const DeprecatedFace& face : data.faces)
            {
                triangles.push_back(face.v1);
                triangles.push_back(face.v2);
                triangles.push_back(face.v3);
            }
        }
        mesh.SetIndicesComplex(triangles.data(), (unsigned int)triangles.size(), (unsigned int)s, kPrimitiveTriangles, Mesh::k16BitIndices);
    }
}

void LoadDeprecatedTangentData(Mesh& mesh, const DeprecatedTangentList& tangents)
{
    const unsigned int count = (unsigned int)tangents.size();
    const unsigned int wanted = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    if (mesh.GetVertexCount() != count || (mesh.GetAvailableChannels() & wanted) != wanted)
        mesh.ResizeVertices(count, mesh.GetAvailableChannels() | wanted);
    const VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> normals = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    StrideIterator<Vector4f> tangentChannel = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent);
    // The records are floats: a mesh held in compact formats is left as it is.
    if (normals.GetPointer() == nullptr || tangentChannel.GetPointer() == nullptr
        || data.GetChannel(kShaderChannelNormal).format != kChannelFormatFloat || data.GetChannel(kShaderChannelNormal).dimension < 3
        || data.GetChannel(kShaderChannelTangent).format != kChannelFormatFloat || data.GetChannel(kShaderChannelTangent).dimension < 4)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        normals[i] = tangents[i].normal;
        const Vector3f& t = tangents[i].tangent;
        tangentChannel[i] = Vector4f(t.x, t.y, t.z, tangents[i].handedness);
    }
}
