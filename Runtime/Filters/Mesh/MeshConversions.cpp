// Turning older stored mesh layouts into the current model: the fixed layout of one older engine
// version, per-channel vertex arrays, strip submeshes into triangle lists, level-of-detail records
// into submeshes, separate tangent records into vertex channels.
#include "Runtime/Filters/Mesh/MeshConversions.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// On reading, TransferOlderLayout fills the mesh from the stream and then brings it to the current
// model, through ConvertStoredVersion for the tolerant reader and through strip conversion alone
// for the others. The conversions share the mesh's submeshes, index buffer and vertex data and run
// in a fixed order: triangles from old detail records, vertex ranges, tangents, then strips.
// Indices are handled as 16-bit values, while a submesh's start is counted in bytes. A stored
// submesh range is checked against the index buffer before its indices are read, and one that
// fails ends up empty.
typedef dynamic_array<uint16_t> Indices16;
typedef std::vector<Indices16, stl_allocator<Indices16, kMemTempAllocId> > SubMeshIndexLists;

// Stored submeshes name their own index range; one past the buffer is refused with a message.
bool SubMeshInsideIndexBuffer(const Mesh& mesh, unsigned int s)
{
    const SubMesh& submesh = mesh.GetSubMeshFast(s);
    // An empty submesh passes whatever its start says, since no index of it is read.
    if (submesh.indexCount == 0)
        return true;
    // The start must be even for 16-bit indices, and the end may touch the end of the buffer: 6
    // indices from byte 8 need 20 bytes. The sum is done in 64 bits because a count of 0x80000000
    // times 2 would wrap to 0 in 32 bits and pass.
    if (submesh.firstByte % 2 == 0 && (uint64_t)submesh.firstByte + (uint64_t)submesh.indexCount * 2 <= mesh.GetIndexBuffer().size())
        return true;
    ErrorString(Format("The mesh '%s' has a submesh %u whose %u indices from byte %u lie outside its index buffer of %u bytes; the submesh is left empty.",
        mesh.GetName(), s, submesh.indexCount, submesh.firstByte, (unsigned int)mesh.GetIndexBuffer().size()));
    return false;
}

// Every submesh as a triangle list: strips converted, other topologies taken as they are.
void CollectTriangleLists(const Mesh& mesh, SubMeshIndexLists& lists)
{
    // One list per submesh, also for those skipped below, so that list s always belongs to submesh
    // s.
    lists.assign(mesh.GetSubMeshCount(), Indices16(kMemTempAlloc));
    for (unsigned int s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        const SubMesh& submesh = mesh.GetSubMeshFast(s);
        if (submesh.indexCount == 0 || !SubMeshInsideIndexBuffer(mesh, s))
            continue;
        // The start is a byte offset, so it is added before the cast to 16-bit indices.
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().data() + submesh.firstByte);
        // A strip of 4 indices describes 2 triangles, so its list can grow to 6 indices.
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
    // Without a strip there is nothing to convert, and the mesh is spared the rebuild below.
    if (m_IndexBuffer.empty() || !HasStripSubMesh(*this))
        return;
    SubMeshIndexLists lists;
    // The lists are copies, which have to be taken before the submeshes and their indices are
    // dropped.
    CollectTriangleLists(*this, lists);
    const unsigned int count = GetSubMeshCount();
    // Going through 0 discards the old submeshes together with their indices; the second call
    // brings back the same number, empty, to be filled in order.
    SetSubMeshCount(0);
    SetSubMeshCount(count);
    // A list that is no whole number of triangles is refused there, and its submesh stays empty.
    for (unsigned int s = 0; s < count; ++s)
        SetIndicesComplex(lists[s].data(), (unsigned int)lists[s].size(), s, kPrimitiveTriangles, kIndicesDefaultOptions | k16BitIndices);
}

// Works directly on the submesh records and the index buffer, for a mesh that has just been read,
// where DestripifyIndices goes through the mesh's setters.
void Mesh::DestripifySubmeshOnTransferInternal()
{
    if (m_IndexBuffer.empty() || m_SubMeshes.empty())
        return;
    SubMeshIndexLists lists;
    CollectTriangleLists(*this, lists);
    // The buffer is rebuilt packed in submesh order from the lists alone, so a stored range that
    // lay outside it is never reached.
    m_IndexBuffer.clear();
    // Every range is reset before the first list is stored, because the old ranges describe the
    // buffer that has just been cleared.
    for (SubMesh& submesh : m_SubMeshes)
    {
        submesh.firstByte = 0;
        submesh.indexCount = 0;
    }
    // Only strips become triangle lists: lines, points and quads keep their indices and their
    // topology, which a triangle list would garble.
    for (unsigned int s = 0; s < GetSubMeshCount(); ++s)
    {
        // The stored topology is still needed here, as the reset above clears just the range of
        // each submesh.
        const GfxPrimitiveType stored = m_SubMeshes[s].topology;
        const GfxPrimitiveType topology = stored == kPrimitiveTriangleStrip ? kPrimitiveTriangles : stored;
        SetIndexData(s, (unsigned int)lists[s].size(), lists[s].data(), topology, kIndicesDefaultOptions | k16BitIndices);
    }
}

// The first level becomes the mesh's geometry, one submesh per data record, and further levels are
// not used. The mesh's former submeshes are dropped in any case, so an empty list leaves it
// without any.
void LoadDeprecatedMeshData(Mesh& mesh, const DeprecatedLODList& levels)
{
    // No submeshes also means no indices.
    mesh.SetSubMeshCount(0);
    if (levels.empty())
        return;
    const DeprecatedLOD& level = levels.front();
    mesh.SetSubMeshCount((unsigned int)level.m_MeshData.size());
    // One buffer serves all submeshes, so it is cleared at the start of each round.
    Indices16 triangles(kMemTempAlloc);
    for (size_t s = 0; s < level.m_MeshData.size(); ++s)
    {
        const DeprecatedMeshData& data = level.m_MeshData[s];
        triangles.clear();
        // Faces take precedence: the strip is used when a record has no faces.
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
        // The flag goes with the 16-bit element type of the list.
        mesh.SetIndicesComplex(triangles.data(), (unsigned int)triangles.size(), (unsigned int)s, kPrimitiveTriangles, Mesh::k16BitIndices);
    }
}

// There is one record per vertex, so the number of records becomes the vertex count of the mesh.
void LoadDeprecatedTangentData(Mesh& mesh, const DeprecatedTangentList& tangents)
{
    const unsigned int count = (unsigned int)tangents.size();
    const unsigned int wanted = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    // Resizes when the count differs or either channel is lacking. The channels already there stay
    // in the mask, so that adding normals and tangents does not drop them.
    if (mesh.GetVertexCount() != count || (mesh.GetAvailableChannels() & wanted) != wanted)
        mesh.ResizeVertices(count, mesh.GetAvailableChannels() | wanted);
    // The iterators are made after the resize, which can give the vertex block another place and
    // layout.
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
        // The handedness, a separate value in the record, goes into the fourth component of the
        // tangent.
        tangentChannel[i] = Vector4f(t.x, t.y, t.z, tangents[i].handedness);
    }
}

// ---- stored versions 1 to 7, read tolerantly ----

namespace
{
// Copies the first min(vertices, values) values into the channel when it holds them as stored:
// floats of that dimension, or colours.
template<class T>
void CopyIntoChannel(const VertexData& data, ShaderChannel channel, const dynamic_array<T>& values, unsigned int vertexCount, int format, int dimension)
{
    if (values.empty() || !data.HasChannel(channel))
        return;
    const ChannelInfo& info = data.GetChannel(channel);
    // The values are copied as they are, so another format would turn them into wrong numbers. A
    // channel with more components than the value is accepted, and the extra ones are not written.
    if (info.format != format || info.dimension < dimension)
        return;
    StrideIterator<T> target = data.MakeStrideIterator<T>(channel);
    if (target.GetPointer() == nullptr)
        return;
    // With 4 vertices and 3 values the fourth vertex is not written; with 5 values the last is
    // ignored.
    const size_t count = std::min<size_t>(vertexCount, values.size());
    for (size_t i = 0; i < count; ++i)
        target[i] = values[i];
}
}

// Reads the separate arrays of the old layout, sizes the vertex data to the channels that turned
// out to have values, and then copies them in.
void Mesh::ReadPerChannelVertices(SafeBinaryRead& transfer)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<Vector2f> uv(kMemTempAlloc);
    dynamic_array<Vector2f> uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");

    // The positions alone decide the vertex count. Without positions it is 0, and the other arrays
    // have nowhere to go.
    const unsigned int count = (unsigned int)positions.size();
    // An array that came back empty gets no bit, so the mesh has no space set aside for a channel
    // without data.
    unsigned int mask = 0;
    if (!positions.empty())
        mask |= 1u << kShaderChannelVertex;
    if (!normals.empty())
        mask |= 1u << kShaderChannelNormal;
    if (!colors.empty())
        mask |= 1u << kShaderChannelColor;
    if (!uv.empty())
        mask |= 1u << kShaderChannelTexCoord0;
    if (!uv1.empty())
        mask |= 1u << kShaderChannelTexCoord1;
    if (!tangents.empty())
        mask |= 1u << kShaderChannelTangent;
    // These versions stored no channel compression: the arrays are floats and colours as they are.
    ResizeVertices(count, mask, GetStreamsLayout(), VertexDataInfo::kVertexChannelsDefault);

    CopyIntoChannel(m_VertexData, kShaderChannelVertex, positions, count, kChannelFormatFloat, 3);
    CopyIntoChannel(m_VertexData, kShaderChannelNormal, normals, count, kChannelFormatFloat, 3);
    // A colour counts as a single component of its own format, not as four floats.
    CopyIntoChannel(m_VertexData, kShaderChannelColor, colors, count, kChannelFormatColor, 1);
    CopyIntoChannel(m_VertexData, kShaderChannelTexCoord0, uv, count, kChannelFormatFloat, 2);
    CopyIntoChannel(m_VertexData, kShaderChannelTexCoord1, uv1, count, kChannelFormatFloat, 2);
    CopyIntoChannel(m_VertexData, kShaderChannelTangent, tangents, count, kChannelFormatFloat, 4);
}

// Derives each submesh's vertex range and bounds from its indices, so the index buffer has to be
// complete before this runs.
void Mesh::RecalculateSubMeshVertexRanges()
{
    for (unsigned int s = 0; s < GetSubMeshCount(); ++s)
    {
        SubMesh& submesh = m_SubMeshes[s];
        // A range outside the buffer resets the whole record, not just the count. This comes
        // before the test for an empty submesh, so that a refused one takes that branch and its
        // indices are never read.
        if (submesh.indexCount != 0 && !SubMeshInsideIndexBuffer(*this, s))
            submesh = SubMesh();
        if (submesh.indexCount == 0)
        {
            submesh.firstVertex = 0;
            submesh.vertexCount = 0;
        }
        else
        {
            const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer.data() + submesh.firstByte);
            // The result is dereferenced below, which requires at least one index; the branch
            // above has taken the empty case.
            const std::pair<const uint16_t*, const uint16_t*> range = std::minmax_element(indices, indices + submesh.indexCount);
            submesh.firstVertex = *range.first;
            // The range runs from the lowest to the highest index, including vertices between them
            // that are not used: indices 5, 9, 7 give first vertex 5 and count 9 - 5 + 1 = 5.
            // Indices 0 and 65535 give 65536, one more than 16 bits hold.
            submesh.vertexCount = (uint32_t)*range.second - *range.first + 1;
        }
        RecalculateSubmeshBoundsInternal(s);
    }
}

// The order of the steps matters, since each works on what the ones before it left in the mesh.
void Mesh::ConvertStoredVersion(SafeBinaryRead& transfer, bool alwaysDestripify)
{
    if (transfer.IsOldVersion(1))
    {
        DeprecatedLODList levels;
        transfer.Transfer(levels, "m_LODData");
        // Loading starts by dropping all submeshes, so it must not run with the empty list that
        // remains when the field is not in the data.
        if (transfer.DidReadLastField())
            LoadDeprecatedMeshData(*this, levels);
    }
    // Comes after the detail records, because those create the submeshes whose ranges are computed
    // here.
    if (transfer.IsVersionSmallerOrEqual(4))
        RecalculateSubMeshVertexRanges();
    if (transfer.IsVersionSmallerOrEqual(2))
    {
        DeprecatedTangentList tangents(kMemTempAlloc);
        transfer.Transfer(tangents, "m_TangentSpace");
        // Tested for a similar reason: an empty list would resize the mesh to 0 vertices.
        if (transfer.DidReadLastField())
            LoadDeprecatedTangentData(*this, tangents);
    }
    // Runs last, as it rebuilds the index buffer from the submeshes in their final form. A caller
    // can ask for it whatever the stored version.
    if (alwaysDestripify || transfer.IsVersionSmallerOrEqual(7))
        DestripifySubmeshOnTransferInternal();
}

// ---- the fixed layout of files of one older engine version ----

template<class TransferFunction>
void Mesh::TransferOlderLayout(TransferFunction& transfer)
{
    // Known at compile time, so that code fit for the tolerant reader alone can be left out for
    // the other transfer functions.
    constexpr bool kTolerant = std::is_same<TransferFunction, SafeBinaryRead>::value;
    transfer.SetVersion(6);
    // The layout keeps colours in stored order for good.
    if (m_ColorsInDeviceOrder)
    {
        // This changes the mesh itself, even when it is being written. Clearing the flag along
        // with the exchange keeps a second transfer from swapping red and blue back.
        ExchangeColorRedAndBlue();
        m_ColorsInDeviceOrder = false;
    }

    // From here on the order of the Transfer and Align calls is the layout itself. Streamed data
    // is read field after field, so moving, adding or leaving out a call would shift everything
    // behind it.
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMetaHiddenField);
    // Data of version 3 and lower predates compression.
    if (kTolerant && transfer.IsVersionSmallerOrEqual(3))
        m_MeshCompression = 0;
    else
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaHiddenField);
    transfer.Align();

    if (m_MeshCompression != 0)
    {
        // Only the bind poses are kept of the raw arrays a compressed mesh stores beside its record.
        IndexContainer indices;
        // These locals stay empty on writing, so a compressed mesh stores empty arrays in their
        // places. On reading they take up whatever is stored there and are then discarded.
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        BoneInfluenceContainer skin(kMemTempAlloc);
        dynamic_array<Vector2f> uv(kMemTempAlloc);
        dynamic_array<Vector2f> uv1(kMemTempAlloc);
        dynamic_array<Vector4f> tangents(kMemTempAlloc);
        dynamic_array<Vector3f> normals(kMemTempAlloc);
        dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
        MeshIndexBufferField indexField { indices };
        transfer.Transfer(indexField, "m_IndexBuffer", kMetaHiddenField);
        transfer.Transfer(positions, "m_Vertices", kMetaHiddenField);
        transfer.Transfer(skin, "m_Skin", kMetaHiddenField);
        transfer.Transfer(m_BindPose, "m_BindPose", kMetaHiddenField);
        transfer.Transfer(uv, "m_UV", kMetaHiddenField);
        transfer.Transfer(uv1, "m_UV1", kMetaHiddenField);
        transfer.Transfer(tangents, "m_Tangents", kMetaHiddenField);
        transfer.Transfer(normals, "m_Normals", kMetaHiddenField);
        transfer.Transfer(colors, "m_Colors", kMetaHiddenField);
    }
    else
    {
        MeshIndexBufferField indexField { m_IndexBuffer };
        transfer.Transfer(indexField, "m_IndexBuffer", kMetaHiddenField);
        transfer.Transfer(m_Skin, "m_Skin", kMetaHiddenField);
        transfer.Transfer(m_BindPose, "m_BindPose", kMetaHiddenField);
        // Stays false for the streamed functions, which expect the vertex data as one block.
        bool perChannelVertices = false;
        // A plain if would not compile for the other transfer functions, because
        // ReadPerChannelVertices takes a SafeBinaryRead.
        if constexpr (kTolerant)
        {
            // Up to version 5 the vertices were separate arrays, which take the place of the block
            // read below.
            perChannelVertices = transfer.IsVersionSmallerOrEqual(5);
            if (perChannelVertices)
                ReadPerChannelVertices(transfer);
        }
        if (!perChannelVertices)
        {
            transfer.Transfer(m_VertexData, "m_VertexData", kMetaHiddenField);
            // The byte order is changed only when reading data stored in the other order. The
            // per-channel path does not come through here, since its values were transferred as
            // typed arrays.
            if (transfer.IsReading() && transfer.ConvertEndianess())
                m_VertexData.SwapEndianess();
        }
        // Applies to both kinds of vertex storage, because the index buffer is read the same way
        // for either.
        if (transfer.IsReading() && transfer.ConvertEndianess())
            ByteSwapIndices();
    }
    transfer.Align();
    printf_console("Reading compressed mesh...\n");

    // The record is transferred for an uncompressed mesh too, as an empty one, because the layout
    // has a place for it either way.
    CompressedMesh compressed;
    if (m_MeshCompression != 0 && transfer.IsWriting())
        compressed.Compress(*this, m_MeshCompression);
    transfer.Transfer(compressed, "m_CompressedMesh", kMetaHiddenField);
    // A refusal is remembered instead of returning at once: the bounds and usage flags still
    // follow in the stream and have to be read.
    bool geometryRefused = false;
    if (m_MeshCompression != 0 && transfer.IsReading())
        geometryRefused = !DecompressReadRecord(transfer, compressed);

    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaHiddenField);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaHiddenField);
    // What follows changes the mesh to suit the data just read, so it must not run on a mesh that
    // is being written.
    if (!transfer.IsReading())
        return;
    // Returns before the conversions, which would otherwise work on geometry that was refused.
    if (geometryRefused)
    {
        DropReadGeometry();
        return;
    }
    // The version-dependent steps need the tolerant reader, which they query for old fields by
    // name. The other functions get the strip conversion alone, and passing true makes this branch
    // do that conversion for each version as well.
    if constexpr (kTolerant)
        ConvertStoredVersion(transfer, true);
    else
        DestripifySubmeshOnTransferInternal();
    // Comes last so that it sees the geometry after conversion, in the form the mesh will keep.
    CheckReadGeometry();
}

// Mesh::Transfer hands over to the older layout for every transfer function Mesh redirects to.
template void Mesh::TransferOlderLayout(StreamedBinaryWrite<false>&);
// The template's body is in this source file, so a transfer function without a line here would
// fail to link where Mesh::Transfer hands over to it.
template void Mesh::TransferOlderLayout(StreamedBinaryWrite<true>&);
template void Mesh::TransferOlderLayout(StreamedBinaryRead<false>&);
template void Mesh::TransferOlderLayout(StreamedBinaryRead<true>&);
template void Mesh::TransferOlderLayout(ProxyTransfer&);
// The one instantiation in which the tolerant branches are compiled in.
template void Mesh::TransferOlderLayout(SafeBinaryRead&);
template void Mesh::TransferOlderLayout(RemapPPtrTransfer&);
