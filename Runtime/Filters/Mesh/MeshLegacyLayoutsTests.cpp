// Tests of meshes stored by older engine versions: a small builder writes each stored version's
// fields with their type tree, and the tolerant reader brings them into the current model; the
// fixed layout of one older engine version is read by the fast reader, also from a data file.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/Mesh/MeshConversions.h"
#include "Runtime/Filters/Mesh/MeshTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// These only choose the branch inside the loop of the fixed layout test, which runs the same
// checks through both readers.
const int kFastReader = 0;
const int kTolerantReader = 1;

// A submesh as versions 1 (strip flag) and 2 (topology) stored it.
template<int kVersion>
struct StoredSubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    // Holds 0 or 1 as the strip flag in version 1 and a primitive type value in version 2, so
    // callers must fill it to suit kVersion.
    uint32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        if (kVersion == 1)
            transfer.Transfer(topology, "isTriStrip");
        else
        {
            // The copy gives the stored field a signed type. It goes one way only: a read through
            // this function would not reach topology, which is enough for a record that is only
            // written.
            int32_t stored = (int32_t)topology;
            transfer.Transfer(stored, "topology");
        }
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

// The fields of a mesh as stored version kVersion held them; what a version lacks is not written.
template<int kVersion>
struct StoredMesh
{
    KorvaStr m_Name = "old";
    // Only a version 1 mesh holds version 1 submeshes; every later mesh version here uses the
    // topology form. The two version numbers are therefore not the same thing.
    std::vector<StoredSubMesh<kVersion == 1 ? 1 : 2> > m_SubMeshes;
    uint8_t m_MeshCompression = 0;
    Mesh::IndexContainer m_IndexBuffer;
    dynamic_array<BoneInfluence> m_Skin { kMemTempAlloc };
    dynamic_array<Vector3f> m_Vertices { kMemTempAlloc };
    dynamic_array<Vector2f> m_UV { kMemTempAlloc };
    dynamic_array<Vector2f> m_UV1 { kMemTempAlloc };
    dynamic_array<Vector4f> m_Tangents { kMemTempAlloc };
    dynamic_array<Vector3f> m_Normals { kMemTempAlloc };
    dynamic_array<ColorRGBA32> m_Colors { kMemTempAlloc };
    VertexData m_VertexData;
    AABB m_LocalAABB = AABB::zero;
    int32_t m_MeshUsageFlags = 0;
    DeprecatedLODList m_LODData;
    DeprecatedTangentList m_TangentSpace { kMemTempAlloc };

    static const char* GetTypeString() { return "Mesh"; }
    void AddSubMesh(const std::vector<uint16_t>& indices, uint32_t topology)
    {
        StoredSubMesh<kVersion == 1 ? 1 : 2> submesh;
        // The offset must be taken before the indices are appended. It counts bytes, not indices:
        // after a first submesh of four indices the next one starts at 8. Vertex range and bounds
        // stay zero unless a test sets them, so correct values in the loaded mesh must come from
        // the reader.
        submesh.firstByte = (uint32_t)m_IndexBuffer.size();
        submesh.indexCount = (uint32_t)indices.size();
        submesh.topology = topology;
        m_SubMeshes.push_back(submesh);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(indices.data());
        m_IndexBuffer.insert(m_IndexBuffer.end(), bytes, bytes + indices.size() * 2);
    }
    void AddPositions(unsigned int count)
    {
        // The x coordinate equals the vertex number, so a test can tell from a position or from
        // bounds which vertices were used.
        for (unsigned int i = 0; i < count; ++i)
            m_Vertices.push_back(Vector3f((float)i, 1.0f, 0.0f));
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kVersion);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        // The single compression byte is followed by an alignment step, which belongs to the same
        // version condition: the index buffer must not start right behind one odd byte.
        if (kVersion >= 4)
        {
            transfer.Transfer(m_MeshCompression, "m_MeshCompression");
            transfer.Align();
        }
        MeshIndexBufferField indexField { m_IndexBuffer };
        transfer.Transfer(indexField, "m_IndexBuffer");
        transfer.Transfer(m_Skin, "m_Skin");
        // Up to version 5 each channel is an array with its own length, so the arrays may disagree
        // in size. From version 6 one vertex block replaces them, and positions added with
        // AddPositions are then not written.
        if (kVersion <= 5)
        {
            transfer.Transfer(m_Vertices, "m_Vertices");
            transfer.Transfer(m_UV, "m_UV");
            transfer.Transfer(m_UV1, "m_UV1");
            transfer.Transfer(m_Tangents, "m_Tangents");
            transfer.Transfer(m_Normals, "m_Normals");
            transfer.Transfer(m_Colors, "m_Colors");
        }
        else
            transfer.Transfer(m_VertexData, "m_VertexData");
        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
        if (kVersion == 1)
            transfer.Transfer(m_LODData, "m_LODData");
        // Tangent records exist in versions 1 and 2, levels of detail in version 1 alone. Filling
        // either list for a later version has no effect on the written bytes.
        if (kVersion <= 2)
            transfer.Transfer(m_TangentSpace, "m_TangentSpace");
    }
};

// The vertex block as the fixed older layout stores it: positions only, one stream.
struct StoredOlderVertexData
{
    std::vector<Vector3f> positions;

    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The channel word stays zero while the position bit is set in the mask of the first
        // stream, so a reader has to learn from the streams that positions are present.
        uint32_t currentChannels = 0;
        uint32_t vertexCount = (uint32_t)positions.size();
        transfer.Transfer(currentChannels, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        StoredStreamInfoOlder streams[4] = { { 1u << kShaderChannelVertex, 0, 12, 0 }, {}, {}, {} };
        // The four streams are written as separate fields with the index in their names, not as
        // one array, so no element count stands in front of them.
        transfer.Transfer(streams[0], "m_Streams[0]");
        transfer.Transfer(streams[1], "m_Streams[1]");
        transfer.Transfer(streams[2], "m_Streams[2]");
        transfer.Transfer(streams[3], "m_Streams[3]");
        // The size goes ahead of the raw bytes because a reader needs it to know how much follows.
        // Four positions of three floats give 4 * 12 = 48 bytes.
        uint32_t byteCount = (uint32_t)(positions.size() * sizeof(Vector3f));
        transfer.TransferTypeless(&byteCount, "m_DataSize");
        transfer.TransferTypelessData(byteCount, positions.data());
    }
};

// The 48-byte submesh of the fixed older layout.
struct StoredOlderSubMesh
{
    // Six 4-byte fields take 24 bytes and the bounds, two vectors of three floats, another 24.
    // Adding, dropping or reordering a field would shift everything behind it for a reader that
    // goes by position.
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;
    uint32_t triangleCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB = AABB::zero;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(triangleCount, "triangleCount");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
};

// A raw mesh in the fixed older layout, field by field in its stored order.
struct StoredOlderMesh
{
    KorvaStr m_Name = "older";
    std::vector<StoredOlderSubMesh> m_SubMeshes;
    Mesh::IndexContainer m_IndexBuffer;
    StoredOlderVertexData m_VertexData;

    static const char* GetTypeString() { return "Mesh"; }
    void AddStrip(const std::vector<uint16_t>& indices)
    {
        // Triangle count and vertex range stay zero, so a correct result after loading has to be
        // derived from the flag, the byte offset and the indices.
        StoredOlderSubMesh submesh;
        submesh.firstByte = (uint32_t)m_IndexBuffer.size();
        submesh.indexCount = (uint32_t)indices.size();
        submesh.isTriStrip = 1;
        m_SubMeshes.push_back(submesh);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(indices.data());
        m_IndexBuffer.insert(m_IndexBuffer.end(), bytes, bytes + indices.size() * 2);
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // StoredMesh<6> would declare the same version with different submesh fields, so the
        // number alone does not identify this layout. The reader is told by the
        // kSerializedFileMeshesOnFastPath flag or by the engine version of the file.
        transfer.SetVersion(6);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        // Fields that the tests do not vary are still written, here and below, as default locals:
        // the fast reader gets no type tree, so a left-out field would make it take the following
        // bytes for the wrong value.
        uint8_t compression = 0;
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Align();
        MeshIndexBufferField indexField { m_IndexBuffer };
        transfer.Transfer(indexField, "m_IndexBuffer");
        dynamic_array<BoneInfluence> skin(kMemTempAlloc);
        transfer.Transfer(skin, "m_Skin");
        dynamic_array<Matrix4x4f> bindPoses(kMemTempAlloc);
        // One entry makes the array visible in the result: the test expects exactly one bind pose,
        // which shows that this field was read at its right place.
        bindPoses.push_back(Matrix4x4f::identity);
        transfer.Transfer(bindPoses, "m_BindPose");
        transfer.Transfer(m_VertexData, "m_VertexData");
        transfer.Align();
        CompressedMesh compressed;
        transfer.Transfer(compressed, "m_CompressedMesh");
        AABB bounds = AABB::zero;
        transfer.Transfer(bounds, "m_LocalAABB");
        int32_t usage = 0;
        transfer.Transfer(usage, "m_MeshUsageFlags");
    }
};

// Each test fills a stored record, has it read into a real mesh and checks that mesh through its
// public getters. The log capture is part of the check, since some conversions must stay silent
// and others must report.
class MeshLegacyLayouts : public MeshFixture
{
protected:
    // The stored record read into a new mesh by the tolerant reader, with its own type tree.
    template<class T>
    Mesh* ReadStored(T& stored, int32_t flags = 0)
    {
        // Bytes and type tree are made from the same record, so they agree field by field. The
        // reader sees the differences from the current model only through the tree.
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(stored);
        const TypeTree tree = ObjectTransferTest::DescribeStored(stored, "Mesh");
        Mesh* mesh = MakeMesh();
        MemoryCacheReader source(bytes);
        SafeBinaryRead read;
        // The order matters: Init sets up the tree and byte range and hands out the cache,
        // InitRead attaches the bytes to it, and only then can the mesh transfer itself. The cache
        // is ended before the result is checked.
        CachedReader& cache = read.Init(tree, 0, (int64_t)bytes.size(), flags);
        cache.InitRead(source, 0, bytes.size());
        mesh->VirtualRedirectTransfer(read);
        cache.End();
        // A fatal assertion cannot be used in a function that returns a value, so a failed read is
        // recorded and the mesh is returned all the same.
        EXPECT_FALSE(read.DidReadFail());
        return mesh;
    }

    static std::vector<uint16_t> SubMeshIndices(const Mesh& mesh, unsigned int submesh)
    {
        const SubMesh& range = mesh.GetSubMeshFast(submesh);
        const uint16_t* indices = mesh.GetSubMeshBuffer16(submesh);
        // A missing buffer yields an empty list, which lets callers compare an emptied submesh
        // with {} directly. The pointer already stands at the first index of the submesh, so no
        // offset is added below.
        if (indices == nullptr)
            return {};
        return std::vector<uint16_t>(indices, indices + range.indexCount);
    }

    // It lives as long as the test, so the checks for an empty log or a line count cover every
    // read made since the test began.
    TestLogCapture log;
};

TEST_F(MeshLegacyLayouts, StripsOfOlderVersionsBecomeTriangleListsAndOtherTopologiesStay)
{
    // A strip gives one triangle for each run of three indices, and every second one is turned to
    // keep its facing: 0 1 2 3 becomes (0, 1, 2) and (2, 1, 3). In 0 1 1 2 3 the runs (0, 1, 1)
    // and (1, 1, 2) repeat an index and are dropped, while (1, 2, 3) is the third run and keeps
    // its order. Two indices hold no run at all.
    const struct
    {
        const char* name;
        std::vector<uint16_t> strip;
        std::vector<uint16_t> triangles;
    } cases[] = {
        { "four indices", { 0, 1, 2, 3 }, { 0, 1, 2, 2, 1, 3 } },
        { "a repeated index drops its triangles", { 0, 1, 1, 2, 3 }, { 1, 2, 3 } },
        { "too short for a triangle", { 0, 1 }, {} },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        StoredMesh<7> stored;
        stored.m_VertexData.Resize(4, 1u << kShaderChannelVertex, VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault);
        // The strip stands between two submeshes of other topologies, so its change in size must
        // move the third one without touching the contents of either neighbour.
        stored.AddSubMesh({ 0, 1, 2, 3 }, kPrimitiveLines);
        stored.AddSubMesh(row.strip, kPrimitiveTriangleStrip);
        stored.AddSubMesh({ 3, 2, 1 }, kPrimitiveTriangles);
        Mesh* mesh = ReadStored(stored);
        ASSERT_EQ(mesh->GetSubMeshCount(), 3u);
        EXPECT_EQ(mesh->GetSubMeshFast(0).topology, kPrimitiveLines);
        EXPECT_EQ(SubMeshIndices(*mesh, 0), (std::vector<uint16_t> { 0, 1, 2, 3 }));
        EXPECT_EQ(mesh->GetSubMeshFast(1).topology, kPrimitiveTriangles);
        EXPECT_EQ(mesh->GetSubMeshFast(1).indexCount, row.triangles.size());
        EXPECT_EQ(SubMeshIndices(*mesh, 1), row.triangles);
        // The buffer ends packed in submesh order.
        EXPECT_EQ(mesh->GetSubMeshFast(2).firstByte, 8u + 2u * row.triangles.size());
        EXPECT_EQ(SubMeshIndices(*mesh, 2), (std::vector<uint16_t> { 3, 2, 1 }));
        // The 7 counts the indices that are not converted, four for the lines and three for the
        // last triangle. The first row thus ends with 2 * (7 + 6) = 26 bytes.
        EXPECT_EQ(mesh->GetIndexBuffer().size(), 2u * (7 + row.triangles.size()));
    }

    // The current version stores strips as they are meant.
    Mesh* current = MakeTriangleMesh(4);
    // This is the counterpart to the loop above: a mesh written with the current tree must come
    // back with its strip unconverted, so the conversion has to depend on the stored version and
    // not on the topology alone.
    const uint16_t strip[4] = { 0, 1, 2, 3 };
    current->SetIndexData(0, 4, strip, kPrimitiveTriangleStrip, Mesh::k16BitIndices);
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*current);
    Mesh* read = MakeMesh();
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*read, ObjectTransferTest::GenerateObjectTree(*current), bytes));
    EXPECT_EQ(read->GetSubMeshFast(0).topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(SubMeshIndices(*read, 0), (std::vector<uint16_t> { 0, 1, 2, 3 }));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(MeshLegacyLayouts, SubMeshesOutsideTheIndexBufferAreLeftEmptyWithAnError)
{
    // Three submeshes of three indices make a buffer of 18 bytes. The ranges of the second and
    // third are then spoilt after AddSubMesh has computed them, while the first stays valid.
    StoredMesh<4> stored;
    stored.AddPositions(10);
    stored.AddSubMesh({ 5, 9, 7 }, kPrimitiveTriangles);
    stored.AddSubMesh({ 0, 1, 2 }, kPrimitiveTriangleStrip);
    // At two bytes an index this count needs 0x80000000 bytes, one more than a signed 32-bit value
    // can hold, so it also exercises the range check at that limit.
    stored.m_SubMeshes[1].indexCount = 0x40000000;
    stored.AddSubMesh({ 2, 3, 4 }, kPrimitiveTriangles);
    // Here the count is small and the start lies far behind the 18 bytes, so the offset has to be
    // checked as well as the length.
    stored.m_SubMeshes[2].firstByte = 0x7FFFFFF0;
    Mesh* mesh = ReadStored(stored);
    ASSERT_EQ(mesh->GetSubMeshCount(), 3u);
    EXPECT_EQ(SubMeshIndices(*mesh, 0), (std::vector<uint16_t> { 5, 9, 7 }));
    // The bad submeshes keep their places with zero counts instead of being removed, so the number
    // of every other submesh stays the same.
    for (unsigned int s = 1; s < 3; ++s)
    {
        EXPECT_EQ(mesh->GetSubMeshFast(s).indexCount, 0u) << s;
        EXPECT_EQ(mesh->GetSubMeshFast(s).vertexCount, 0u) << s;
    }
    // Only the three indices of the valid submesh remain, 6 of the 18 stored bytes.
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 6u);
    EXPECT_EQ(log.Count("lie outside its index buffer"), 2) << log.Text();
}

TEST_F(MeshLegacyLayouts, VersionFourSubMeshesGetTheirVertexRangeAndBounds)
{
    StoredMesh<4> stored;
    stored.AddPositions(10);
    stored.AddSubMesh({ 5, 9, 7 }, kPrimitiveTriangles);
    stored.AddSubMesh({}, kPrimitiveTriangles);
    // This submesh has no indices but claims a vertex range. The checks below expect zeros, so
    // stored ranges must be replaced and not carried over.
    stored.m_SubMeshes[1].firstVertex = 3;
    stored.m_SubMeshes[1].vertexCount = 4;
    Mesh* mesh = ReadStored(stored);
    ASSERT_EQ(mesh->GetSubMeshCount(), 2u);
    const SubMesh& used = mesh->GetSubMeshFast(0);
    // The range runs from the lowest to the highest index used, 5 to 9, which gives 9 - 5 + 1 = 5
    // vertices even though 6 and 8 are not referenced.
    EXPECT_EQ(used.firstVertex, 5u);
    EXPECT_EQ(used.vertexCount, 5u);
    // Positions (i, 1, 0) of vertices 5, 7 and 9.
    EXPECT_FLOAT_EQ(used.localAABB.m_Center.x, 7.0f);
    // The extent is half the size: x runs from 5 to 9, so the centre is 7 and the extent 2.
    EXPECT_FLOAT_EQ(used.localAABB.m_Extent.x, 2.0f);
    EXPECT_EQ(mesh->GetSubMeshFast(1).firstVertex, 0u);
    EXPECT_EQ(mesh->GetSubMeshFast(1).vertexCount, 0u);
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(MeshLegacyLayouts, VersionFivePerChannelArraysFillTheChannelsTheyHave)
{
    StoredMesh<5> stored;
    stored.AddPositions(4);
    // The arrays differ in length on purpose: four positions, two texture coordinates and one
    // colour. The positions set the vertex count, and a shorter array still creates its channel.
    stored.m_UV.push_back(Vector2f(0.25f, 0.5f));
    stored.m_UV.push_back(Vector2f(0.75f, 1.0f));
    stored.m_Colors.push_back(ColorRGBA32(10, 20, 30, 40));
    stored.AddSubMesh({ 0, 1, 2 }, kPrimitiveTriangles);
    Mesh* mesh = ReadStored(stored);
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    // The comparison is exact, so the empty arrays for the second texture coordinates, normals and
    // tangents must not create channels.
    EXPECT_EQ(mesh->GetAvailableChannels(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelColor));
    const VertexData& data = mesh->GetVertexData();
    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    // Only entries that were really stored are compared; what the rest of the two short channels
    // holds is left open.
    EXPECT_EQ(positions[3], Vector3f(3, 1, 0));
    EXPECT_EQ(uv[0], Vector2f(0.25f, 0.5f));
    EXPECT_EQ(uv[1], Vector2f(0.75f, 1.0f));
    EXPECT_TRUE(colors[0] == ColorRGBA32(10, 20, 30, 40));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(MeshLegacyLayouts, VersionOneLevelsOfDetailBecomeSubMeshesAndTangentRecordsTheChannels)
{
    // No submesh is added to the record itself, so all three expected below must come from the
    // mesh data of the first level.
    StoredMesh<1> stored;
    DeprecatedLOD level;
    DeprecatedMeshData withFaces;
    withFaces.faces.push_back(DeprecatedFace { 0, 1, 2 });
    // This entry has both faces and a strip. The faces win: the first submesh must hold just 0 1 2
    // and nothing of the strip.
    const uint16_t unusedStrip[4] = { 3, 2, 1, 0 };
    withFaces.strips.assign(unusedStrip, unusedStrip + 4);
    DeprecatedMeshData stripOnly;
    const uint16_t strip[4] = { 0, 1, 2, 3 };
    stripOnly.strips.assign(strip, strip + 4);
    DeprecatedMeshData outOfRange;
    // With four vertices, index 9 is out of range. The whole entry becomes an empty submesh, which
    // keeps its place as the third.
    outOfRange.faces.push_back(DeprecatedFace { 0, 1, 9 });
    level.m_MeshData = { withFaces, stripOnly, outOfRange };
    stored.m_LODData.push_back(level);
    // A further level is ignored.
    stored.m_LODData.push_back(DeprecatedLOD());
    stored.AddPositions(4);
    // Only record 2 has a negative last value. It must arrive as the w component of that vertex's
    // tangent, so the different sign also shows that records and vertices stay matched.
    for (int i = 0; i < 4; ++i)
        stored.m_TangentSpace.push_back(DeprecatedTangent { Vector3f(0, 0, 1), Vector3f(1, 0, 0), i == 2 ? -1.0f : 1.0f });

    Mesh* mesh = ReadStored(stored);
    ASSERT_EQ(mesh->GetSubMeshCount(), 3u);
    EXPECT_EQ(SubMeshIndices(*mesh, 0), (std::vector<uint16_t> { 0, 1, 2 }));
    EXPECT_EQ(SubMeshIndices(*mesh, 1), (std::vector<uint16_t> { 0, 1, 2, 2, 1, 3 }));
    EXPECT_EQ(mesh->GetSubMeshFast(2).indexCount, 0u);
    // The single line goes with the out-of-range face. Neither the unused strip nor the ignored
    // second level may be reported.
    EXPECT_EQ(log.GetLines().size(), 1u) << log.Text();

    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    const unsigned int wanted = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    // The mask limits the check to the two channels that the tangent records supply; others may be
    // present too.
    EXPECT_EQ(mesh->GetAvailableChannels() & wanted, wanted);
    StrideIterator<Vector4f> tangents = mesh->GetVertexData().MakeStrideIterator<Vector4f>(kShaderChannelTangent);
    StrideIterator<Vector3f> normals = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    EXPECT_EQ(tangents[2], Vector4f(1, 0, 0, -1));
    EXPECT_EQ(normals[0], Vector3f(0, 0, 1));
}

TEST_F(MeshLegacyLayouts, VersionOneSubMeshStripFlagAndVersionTwoTangentRecords)
{
    StoredMesh<2> stored;
    stored.AddPositions(3);
    // One record stands against three positions, to show which of the two decides the vertex
    // count.
    stored.m_TangentSpace.push_back(DeprecatedTangent { Vector3f(0, 1, 0), Vector3f(1, 0, 0), -1.0f });
    Mesh* mesh = ReadStored(stored);
    // The vertex count follows the tangent records; the positions keep their channel.
    ASSERT_EQ(mesh->GetVertexCount(), 1u);
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<Vector4f>(kShaderChannelTangent)[0], Vector4f(1, 0, 0, -1));
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[0], Vector3f(0, 1, 0));

    // The strip flag of the first submesh version stands for the topology.
    StoredSubMesh<1> strip;
    strip.indexCount = 4;
    strip.topology = 1;
    StoredSubMesh<1> plain;
    plain.topology = 0;
    // The submesh is read on its own here, outside a mesh, so only the meaning of the flag is
    // tested and not the conversion of indices.
    for (StoredSubMesh<1>* record : { &strip, &plain })
    {
        dynamic_array<uint8_t> bytes = SerializeTest::WriteToBytes<false>(*record);
        TypeTree tree;
        // The proxy only describes the record, building the type tree that the tolerant reader
        // needs to find fields by their old names.
        ProxyTransfer proxy(tree, 0, record, (int)sizeof(*record));
        proxy.Transfer(*record, "Base");
        SubMesh read;
        // The value is one that neither record can produce, so a flag that is never read shows up
        // as quads instead of passing by chance.
        read.topology = kPrimitiveQuads;
        MemoryCacheReader source(bytes);
        SafeBinaryRead transfer;
        CachedReader& cache = transfer.Init(tree, 0, (int64_t)bytes.size(), 0);
        cache.InitRead(source, 0, bytes.size());
        transfer.Transfer(read, "Base");
        cache.End();
        // The strip stays a strip at this level. Turning it into a triangle list needs the index
        // buffer and so happens when the whole mesh is read.
        EXPECT_EQ(read.topology, record == &strip ? kPrimitiveTriangleStrip : kPrimitiveTriangles);
        EXPECT_EQ(read.indexCount, record->indexCount);
    }
}

TEST_F(MeshLegacyLayouts, OlderFixedLayoutIsReadByTheFastReaderWithItsStripsConverted)
{
    StoredOlderMesh stored;
    stored.m_VertexData.positions = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0) };
    stored.AddStrip({ 0, 1, 2, 3 });
    // The fast reader gets these bytes alone, while ReadStored writes the record again and adds
    // its type tree. Both are given the same flag, so they must arrive at the same mesh.
    const dynamic_array<uint8_t> written = SerializeTest::WriteToBytes<false>(stored);
    const std::vector<uint8_t> bytes(written.begin(), written.end());

    for (int reader : { kFastReader, kTolerantReader })
    {
        SCOPED_TRACE(reader == kFastReader ? "fast reader" : "tolerant reader");
        Mesh* mesh = MakeMesh();
        if (reader == kFastReader)
            ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*mesh, bytes, kSerializedFileMeshesOnFastPath));
        else
            mesh = ReadStored(stored, kSerializedFileMeshesOnFastPath);
        EXPECT_STREQ(mesh->GetName(), "older");
        ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetSubMeshFast(0).topology, kPrimitiveTriangles);
        EXPECT_EQ(mesh->GetSubMeshFast(0).indexCount, 6u);
        EXPECT_EQ(SubMeshIndices(*mesh, 0), (std::vector<uint16_t> { 0, 1, 2, 2, 1, 3 }));
        ASSERT_EQ(mesh->GetVertexCount(), 4u);
        EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[3], Vector3f(1, 1, 0));
        EXPECT_EQ(mesh->GetBindposes().size(), 1u);
    }
    // Every read of this layout says so on the console, and nothing else is logged.
    EXPECT_EQ(log.Count("Reading compressed mesh..."), 2) << log.Text();
    // Each of the two readers may log its one line, so a total of two rules out further messages
    // from the strip conversion.
    EXPECT_EQ(log.GetLines().size(), 2u) << log.Text();
}

TEST_F(MeshLegacyLayouts, OnlyFilesOfThatEngineVersionAreReadInTheOlderLayout)
{
    // The version must stand at the start of the text: more text after a line break still counts
    // as a match, but a character in front does not.
    const struct
    {
        const char* version;
        bool older;
    } cases[] = { { "3.5.0f5", true }, { "3.5.0f5\n1", true }, { "x3.5.0f5", false } };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.version);
        StoredOlderMesh stored;
        stored.m_VertexData.positions = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0) };
        stored.AddStrip({ 0, 1, 2, 3 });
        DataFileOptions options;
        options.engineVersion = row.version;
        DataFileBuilder builder(options);
        // The object is stored under file ID 1, and the lookup by path below has to ask for the
        // same ID.
        builder.AddValue(1, kMeshClassID, "Mesh", stored);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(builder.Build(bytes));

        const char* const path = "older-meshes.assets";
        // The block points into bytes, which is declared inside the loop and so outlives the
        // stream unloaded at the end of the same pass.
        uint8_t* blocks[1] = { bytes.data() };
        PersistentManager& manager = GetPersistentManager();
        ASSERT_TRUE(manager.LoadMemoryBlockStream(path, blocks, 0, (int)bytes.size(), "older meshes"));
        // The cast gives null both for a failed read and for an object of another type; the
        // assertion prints the log to help tell them apart.
        Mesh* read = dynamic_cast<Mesh*>(manager.ReadObject(manager.GetInstanceIDFromPathAndFileID(path, 1)));
        ASSERT_NE(read, nullptr) << log.Text();
        if (row.older)
        {
            EXPECT_EQ(SubMeshIndices(*read, 0), (std::vector<uint16_t> { 0, 1, 2, 2, 1, 3 }));
            EXPECT_EQ(read->GetVertexCount(), 4u);
        }
        else
        {
            // The current layout finds none of the older vertex fields it needs.
            EXPECT_EQ(read->GetVertexCount(), 0u);
        }
        // Every pass uses the same path and file ID, so the mesh and then its stream are unloaded
        // to keep the next row from meeting the object of this one.
        UnloadObject(read);
        manager.UnloadStream(path);
    }
}

TEST_F(MeshLegacyLayouts, OlderLayoutLeavesColoursInStoredOrder)
{
    // The capability must be set before SetColors is called, since it makes the mesh keep its
    // colours in device order.
    GetGraphicsCaps().needsToSwizzleVertexColors = true;
    Mesh* mesh = MakeTriangleMesh(3);
    const ColorRGBA32 colors[3] = { ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255) };
    mesh->SetColors(colors, 3);
    // This secures the starting point: if the mark were not set here, the final check would pass
    // without the read having done anything.
    ASSERT_TRUE(mesh->GetColorsInDeviceOrder());
    StoredOlderMesh stored;
    stored.m_VertexData.positions = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
    const dynamic_array<uint8_t> written = SerializeTest::WriteToBytes<false>(stored);
    // The read goes into the same mesh and not a new one, so the mark left by SetColors has to be
    // cleared by the read itself.
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*mesh, std::vector<uint8_t>(written.begin(), written.end()), kSerializedFileMeshesOnFastPath));
    EXPECT_FALSE(mesh->GetColorsInDeviceOrder());
}
}
