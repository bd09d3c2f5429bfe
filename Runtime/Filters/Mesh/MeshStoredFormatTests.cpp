// Tests of the mesh's stored form: round trips raw and at every compression level through the
// streamed and the tolerant readers, the type tree, the padding between fields, bind poses row
// by row, compressed records in place of the raw fields (and not in in-memory copies), data of
// the other byte order, colours stored in their own order, fields older data lacks, refused
// geometry, and the data-folder builder's meshes loaded from a data file.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/Mesh/MeshTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"
#include "Tools/DataFolderBuilder/StoredRecordRewriter.h"

namespace
{
// Writes meshes to bytes and reads them back, then checks the result in one of two ways: Compare
// measures how far two meshes differ, or the bytes themselves are walked with a Cursor or through
// the field offsets that RewriteStoredRecord reports. Most tests build their mesh with MakeShape,
// which makes the same geometry for the same shape and detail, so an expected mesh can be rebuilt
// at will. A type tree describes the layout for the tolerant reader, while the streamed reader
// relies on the fixed field order. Both must accept the same bytes. Compression loses precision in
// some fields only, so Compare keeps exact and approximate results apart.
class MeshStoredFormat : public MeshFixture
{
protected:
    Mesh* MakeShape(ProceduralMeshShape shape, int detail, const char* name)
    {
        Mesh* mesh = MakeMesh();
        mesh->SetName(name);
        BuildProceduralMesh(*mesh, shape, detail);
        return mesh;
    }

    // Searches the direct children only. A missing name records a test failure and gives null, so
    // the name has to exist wherever the result is dereferenced at once.
    static const TypeTree* Child(const TypeTree& node, const char* name)
    {
        for (const TypeTree& child : node.m_Children)
        {
            if (child.m_Name == name)
                return &child;
        }
        ADD_FAILURE() << "no field " << name << " below " << node.m_Name.c_str();
        return nullptr;
    }
    // A stored vector has one child, its array node, whose children are the element count and then
    // the element. The element is therefore the second child of the first child.
    static const TypeTree& Element(const TypeTree& vector) { return *std::next(vector.m_Children.front().m_Children.begin()); }
    // The flag sits on the node after which the padding comes, not on the field that follows it.
    static bool AlignedAfter(const TypeTree& node) { return (node.m_MetaFlag & kMetaAlignAfter) != 0; }

    // The largest difference between the positions, normals and UVs of the meshes, and whether
    // everything stored exactly (indices, colours, submeshes, bones, bind poses) is equal.
    struct Difference
    {
        float position = 0.0f;
        float uv = 0.0f;
        // The smallest dot product seen for a pair of normals. It starts at 1, a perfect match for
        // unit vectors, and stays there if the mesh has no normals; the tangents work the same
        // way.
        float normalDot = 1.0f;
        float tangentDot = 1.0f;
        // The largest difference of any one bone weight.
        float weight = 0.0f;
        // Names of what was not exactly equal, for the failure message. A name is added for each
        // mismatch, so one can appear several times.
        std::vector<std::string> unequal;
    };

    // Fields that must survive at every compression level go into unequal by name, while lossy
    // ones give their worst deviation, which the caller holds against the tolerance for its level.
    // The channels walked are those of the original.
    static Difference Compare(const Mesh& original, const Mesh& read)
    {
        Difference difference;
        const unsigned int n = original.GetVertexCount();
        // Despite its name it takes true for equal, and adds the name only when the values differ.
        const auto unequal = [&difference](bool same, const char* what) {
            if (!same)
                difference.unequal.push_back(what);
        };
        unequal(read.GetVertexCount() == n, "vertex count");
        unequal(read.GetAvailableChannels() == original.GetAvailableChannels(), "channels");
        unequal(IndexBytes(read) == IndexBytes(original), "indices");
        unequal(read.GetSubMeshCount() == original.GetSubMeshCount(), "submesh count");
        // Stops at the shorter list. A difference in length has been recorded just above.
        for (unsigned int s = 0; s < original.GetSubMeshCount() && s < read.GetSubMeshCount(); ++s)
        {
            const SubMesh& a = original.GetSubMeshFast(s);
            const SubMesh& b = read.GetSubMeshFast(s);
            unequal(a.firstByte == b.firstByte && a.indexCount == b.indexCount && a.topology == b.topology && a.firstVertex == b.firstVertex && a.vertexCount == b.vertexCount, "submesh");
        }
        unequal(read.GetBounds().m_Center == original.GetBounds().m_Center && read.GetBounds().m_Extent == original.GetBounds().m_Extent, "bounds");
        // The sizes are compared first, so memcmp never runs past the shorter array. Bind poses
        // must match bit for bit, also for compressed meshes.
        unequal(read.GetBindposes().size() == original.GetBindposes().size()
            && memcmp(read.GetBindposes().data(), original.GetBindposes().data(), original.GetBindposes().size() * sizeof(Matrix4x4f)) == 0, "bind poses");
        unequal(std::vector<uint32_t>(read.GetBoneNameHashes().begin(), read.GetBoneNameHashes().end())
            == std::vector<uint32_t>(original.GetBoneNameHashes().begin(), original.GetBoneNameHashes().end()), "bone name hashes");
        unequal(read.GetRootBoneNameHash() == original.GetRootBoneNameHash(), "root bone name hash");
        // For blend shapes only the number of vertices and channels is compared, not their
        // contents.
        unequal(read.GetBlendShapeData().vertices.size() == original.GetBlendShapeData().vertices.size() && read.GetBlendShapeData().channels.size() == original.GetBlendShapeData().channels.size(), "blend shapes");
        // The arrays below are sized by the original's vertex count and filled from both meshes,
        // so counts and channels must agree before going on.
        if (read.GetVertexCount() != n || read.GetAvailableChannels() != original.GetAvailableChannels())
            return difference;

        const VertexData& a = original.GetVertexData();
        std::vector<Vector3f> positions[2] = { std::vector<Vector3f>(n), std::vector<Vector3f>(n) };
        original.ExtractVertexArray(positions[0].data());
        read.ExtractVertexArray(positions[1].data());
        for (unsigned int i = 0; i < n; ++i)
            difference.position = std::max(difference.position, Magnitude(positions[0][i] - positions[1][i]));
        // Covers the first two UV sets; one that the original lacks is skipped.
        for (int set = 0; set < 2; ++set)
        {
            if (!a.HasChannel(set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1))
                continue;
            std::vector<Vector2f> uvs[2] = { std::vector<Vector2f>(n), std::vector<Vector2f>(n) };
            original.ExtractUvArray(set, uvs[0].data());
            read.ExtractUvArray(set, uvs[1].data());
            // Takes the worse of u and v on their own, not the length of the difference, which is
            // why the caller allows a single quantization step here.
            for (unsigned int i = 0; i < n; ++i)
                difference.uv = std::max({ difference.uv, std::fabs(uvs[0][i].x - uvs[1][i].x), std::fabs(uvs[0][i].y - uvs[1][i].y) });
        }
        if (a.HasChannel(kShaderChannelNormal))
        {
            std::vector<Vector3f> normals[2] = { std::vector<Vector3f>(n), std::vector<Vector3f>(n) };
            original.ExtractNormalArray(normals[0].data());
            read.ExtractNormalArray(normals[1].data());
            for (unsigned int i = 0; i < n; ++i)
                difference.normalDot = std::min(difference.normalDot, Dot(normals[0][i], normals[1][i]));
        }
        if (a.HasChannel(kShaderChannelTangent))
        {
            std::vector<Vector4f> tangents[2] = { std::vector<Vector4f>(n), std::vector<Vector4f>(n) };
            original.ExtractTangentArray(tangents[0].data());
            read.ExtractTangentArray(tangents[1].data());
            for (unsigned int i = 0; i < n; ++i)
            {
                const Vector4f& t0 = tangents[0][i];
                const Vector4f& t1 = tangents[1][i];
                // Only x, y and z make up the direction. The w component is a handedness sign,
                // which must come back exactly and is compared by itself.
                difference.tangentDot = std::min(difference.tangentDot, t0.x * t1.x + t0.y * t1.y + t0.z * t1.z);
                unequal(t0.w == t1.w, "tangent handedness");
            }
        }
        if (a.HasChannel(kShaderChannelColor))
        {
            std::vector<ColorRGBA32> colors[2] = { std::vector<ColorRGBA32>(n), std::vector<ColorRGBA32>(n) };
            original.ExtractColorArray(colors[0].data());
            read.ExtractColorArray(colors[1].data());
            // Colours must be equal even when they went through compression.
            unequal(colors[0] == colors[1], "colours");
        }
        unequal(read.GetSkin().size() == original.GetSkin().size(), "skin size");
        for (size_t i = 0; i < original.GetSkin().size() && i < read.GetSkin().size(); ++i)
        {
            for (int slot = 0; slot < 4; ++slot)
            {
                difference.weight = std::max(difference.weight, std::fabs(original.GetSkin()[i].weight[slot] - read.GetSkin()[i].weight[slot]));
                // For a small weight the bone may differ. The weights of a compressed mesh may be
                // off by more than 0.05, so such a slot can come back with no weight, and then its
                // bone index has no effect.
                if (original.GetSkin()[i].weight[slot] > 0.05f)
                    unequal(original.GetSkin()[i].boneIndex[slot] == read.GetSkin()[i].boneIndex[slot], "bone index");
            }
        }
        return difference;
    }

    // Reads the written bytes in order.
    struct Cursor
    {
        // Held by reference, so the byte vector has to outlive the cursor.
        const std::vector<uint8_t>& bytes;
        size_t at = 0;
        // Copies through memcpy because the offset need not be aligned for the type. The bytes are
        // taken in the machine's own order, so this suits records written without swapping.
        uint32_t U32()
        {
            uint32_t value = 0;
            memcpy(&value, bytes.data() + at, 4);
            at += 4;
            return value;
        }
        float F32()
        {
            float value = 0;
            memcpy(&value, bytes.data() + at, 4);
            at += 4;
            return value;
        }
        // Returns a copy of the next count bytes and moves past them. It is also used just to skip
        // a record whose contents are not checked.
        std::vector<uint8_t> Take(size_t count)
        {
            std::vector<uint8_t> taken(bytes.begin() + (ptrdiff_t)at, bytes.begin() + (ptrdiff_t)(at + count));
            at += count;
            return taken;
        }
    };
};
}

// Each shape is written at levels 0 to 3 and read by both readers. Level 0 stores raw fields and
// must come back exactly, or within float rounding, while levels 1 to 3 get tolerances worked out
// from the precision they were packed with.
TEST_F(MeshStoredFormat, MeshesRoundTripRawAndWithinEachCompressionLevel)
{
    const struct
    {
        const char* name;
        ProceduralMeshShape shape;
        int detail;
    } shapes[] = {
        { "cube", kProceduralCube, 1 }, { "sphere", kProceduralSphere, 6 }, { "grid", kProceduralGrid, 5 },
        { "strip", kProceduralStrip, 7 }, { "cylinder", kProceduralSkinnedCylinder, 5 },
    };
    for (const auto& shape : shapes)
    {
        for (int level = 0; level <= 3; ++level)
        {
            SCOPED_TRACE(std::string(shape.name) + " at level " + std::to_string(level));
            Mesh* original = MakeShape(shape.shape, shape.detail, shape.name);
            original->SetMeshCompression((uint8_t)level);
            // The same compression is run here a second time, only to learn the value range and
            // bit size it picks for this shape and level.
            CompressedMesh record;
            record.Compress(*original, level);
            // A packed value is one of 2^bits - 1 equal steps across the range. A range of 2
            // packed in 10 bits would give steps of 2 / 1023, about 0.002. The shift is done in 64
            // bits so that a width of 32 would still work.
            const float positionStep = level == 0 ? 0.0f : record.m_Vertices.m_Range / (float)((1ull << record.m_Vertices.m_BitSize) - 1);
            // A mesh without UVs has no range to divide up, so its step is 0, as at level 0.
            const float uvStep = level == 0 || record.m_UV.m_NumItems == 0 ? 0.0f : record.m_UV.m_Range / (float)((1ull << record.m_UV.m_BitSize) - 1);
            const float tolerance = 1e-5f;

            const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*original);
            const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*original);
            // The first reader takes the fields in their fixed order; the second finds them
            // through the type tree. Both get the same bytes.
            for (int reader = 0; reader < 2; ++reader)
            {
                SCOPED_TRACE(reader == 0 ? "streamed reader" : "tolerant reader");
                Mesh* read = MakeMesh();
                TestLogCapture log;
                ASSERT_TRUE(reader == 0 ? ObjectTransferTest::ReadObject<false>(*read, stored) : ObjectTransferTest::ReadWithTree(*read, tree, stored, 0));
                // A good mesh must load silently, so a warning counts as a failure too.
                EXPECT_TRUE(log.GetLines().empty()) << log.Text();
                EXPECT_STREQ(read->GetName(), shape.name);
                EXPECT_EQ(read->GetMeshCompression(), level);
                const Difference difference = Compare(*original, *read);
                EXPECT_TRUE(difference.unequal.empty()) << ::testing::PrintToString(difference.unequal);
                // Each coordinate may be off by up to one step, so a position may be off by the
                // square root of 3, about 1.73 steps. The factor 1.8 leaves a little room for
                // rounding.
                EXPECT_LE(difference.position, positionStep * 1.8f + tolerance);
                EXPECT_LE(difference.uv, uvStep + tolerance);
                // Six bits of normal x and y still leave every normal within 25 degrees.
                EXPECT_GE(difference.normalDot, level == 0 ? 1.0f - tolerance : 0.9f);
                EXPECT_GE(difference.tangentDot, level == 0 ? 1.0f - tolerance : 0.9f);
                // A compressed weight may be off by three steps of 1/31, about 0.097; a raw one
                // must be exact.
                EXPECT_LE(difference.weight, level == 0 ? 0.0f : 3.0f / 31.0f);
            }
        }
    }
}

// The tree is what lets data be matched field by field, so names, types, sizes, order and padding
// flags are all part of the stored format. Changing one of them here means that the format has
// changed.
TEST_F(MeshStoredFormat, TypeTreeHoldsTheStoredFieldsInOrder)
{
    Mesh* mesh = MakeShape(kProceduralSkinnedCylinder, 2, "cylinder");
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*mesh);
    EXPECT_EQ(std::string(tree.m_Name.c_str()), "Base");
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "Mesh");
    EXPECT_EQ(tree.m_Version, 8);

    // The rows are in stored order. A size of -1 marks a field whose length varies. Of the
    // single-byte fields only the last, m_KeepIndices, is followed by padding, so the five of them
    // together take 5 + 3 = 8 bytes.
    const struct
    {
        const char* name;
        const char* type;
        int byteSize;
        bool alignedAfter;
    } fields[] = {
        { "m_Name", "string", -1, false }, { "m_SubMeshes", "vector", -1, false }, { "m_Shapes", "BlendShapeData", -1, false },
        { "m_BindPose", "vector", -1, false }, { "m_BoneNameHashes", "vector", -1, false }, { "m_RootBoneNameHash", "unsigned int", 4, false },
        { "m_MeshCompression", "UInt8", 1, false }, { "m_StreamCompression", "UInt8", 1, false }, { "m_IsReadable", "bool", 1, false },
        { "m_KeepVertices", "bool", 1, false }, { "m_KeepIndices", "bool", 1, true }, { "m_IndexBuffer", "vector", -1, false },
        { "m_Skin", "vector", -1, false }, { "m_VertexData", "VertexData", -1, true }, { "m_CompressedMesh", "CompressedMesh", -1, false },
        { "m_LocalAABB", "AABB", 24, false }, { "m_MeshUsageFlags", "int", 4, false },
    };
    // Also keeps the loop below from reading past the table if a field is added to the mesh.
    ASSERT_EQ(tree.m_Children.size(), sizeof(fields) / sizeof(fields[0]));
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        const auto& row = fields[i++];
        EXPECT_EQ(std::string(child.m_Name.c_str()), row.name);
        EXPECT_EQ(std::string(child.m_Type.c_str()), row.type) << row.name;
        EXPECT_EQ(child.m_ByteSize, row.byteSize) << row.name;
        EXPECT_EQ(AlignedAfter(child), row.alignedAfter) << row.name;
        EXPECT_NE(child.m_MetaFlag & kMetaHiddenField, 0) << row.name;
    }

    // The records inside.
    const TypeTree& subMesh = Element(*Child(tree, "m_SubMeshes"));
    EXPECT_EQ(std::string(subMesh.m_Type.c_str()), "SubMesh");
    EXPECT_EQ(subMesh.m_Version, 2);
    // The padding test skips a submesh by this same size.
    EXPECT_EQ(subMesh.m_ByteSize, 44);
    // Here the flag is on the array inside the field, whereas m_VertexData carries it on the field
    // itself. Both pad, but at different nodes of the tree.
    const TypeTree& indexArray = Child(tree, "m_IndexBuffer")->m_Children.front();
    EXPECT_TRUE(indexArray.m_IsArray != 0 && AlignedAfter(indexArray)) << "the index bytes are padded inside their field";
    EXPECT_EQ(std::string(Element(*Child(tree, "m_IndexBuffer")).m_Type.c_str()), "UInt8");
    const TypeTree& frame = Element(*Child(*Child(tree, "m_Shapes"), "shapes"));
    EXPECT_EQ(std::string(frame.m_Type.c_str()), "MeshBlendShape");
    // The two flags at the end of a frame take two bytes, so two more bring the next frame back to
    // a multiple of four.
    EXPECT_TRUE(AlignedAfter(*Child(frame, "hasTangents")));
    EXPECT_EQ(std::string(Element(*Child(*Child(tree, "m_Shapes"), "channels")).m_Type.c_str()), "MeshBlendShapeChannel");
    const TypeTree& bindPose = Element(*Child(tree, "m_BindPose"));
    EXPECT_EQ(std::string(bindPose.m_Type.c_str()), "Matrix4x4f");
    // The fourth element is row 0, column 3. Stored column by column, the fourth would be e30.
    EXPECT_EQ(std::string(std::next(bindPose.m_Children.begin(), 3)->m_Name.c_str()), "e03") << "row by row";
    // Four weights and four bone indices of 4 bytes each: 16 + 16 = 32.
    EXPECT_EQ(Element(*Child(tree, "m_Skin")).m_ByteSize, 32);

    const TypeTree& compressed = *Child(tree, "m_CompressedMesh");
    // The first five are float vectors with a range and a start; the other six hold integers and
    // have neither. The size worked out for an empty record in a later test depends on this split.
    const char* const packed[] = { "m_Vertices", "m_UV", "m_BindPoses", "m_Normals", "m_Tangents", "m_Weights", "m_NormalSigns", "m_TangentSigns", "m_BoneIndices", "m_Triangles", "m_Colors" };
    ASSERT_EQ(compressed.m_Children.size(), 11u);
    i = 0;
    for (const TypeTree& vector : compressed.m_Children)
    {
        EXPECT_EQ(std::string(vector.m_Name.c_str()), packed[i++]);
        EXPECT_EQ(std::string(vector.m_Type.c_str()), "PackedBitVector");
    }
    const TypeTree& floats = *Child(compressed, "m_Vertices");
    EXPECT_TRUE(AlignedAfter(*Child(floats, "m_Data")) && AlignedAfter(*Child(floats, "m_BitSize")));
    EXPECT_EQ(Child(floats, "m_Range")->m_ByteSize, 4);
    EXPECT_EQ(Child(*Child(compressed, "m_Weights"), "m_BitSize")->m_ByteSize, 1);

    // The shape does not follow the compression level.
    mesh->SetMeshCompression(2);
    // The tree made at level 0 has to fit a mesh at level 2 as well, because compression only
    // empties fields and never removes them. Other tests use this by reading compressed bytes with
    // a tree made beforehand.
    EXPECT_TRUE(IsStreamedBinaryCompatbileAndIndices(tree, ObjectTransferTest::GenerateObjectTree(*mesh)));
}

// Gives fields lengths that are not multiples of four, such as a name of 3 characters, a channel
// name of 5 and 6 bytes of indices, and then walks the bytes in order. The cursor must consume
// each field in full, or every later check reads from the wrong place.
TEST_F(MeshStoredFormat, FieldsArePaddedToFourBytesWhereTheLayoutSays)
{
    Mesh* mesh = MakeMesh();
    mesh->SetName("abc");
    const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
    mesh->SetVertices(positions, 3);
    // Three 16-bit indices make 6 bytes, which leaves 2 to pad.
    const uint16_t triangle[3] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
    Matrix4x4f bindPose;
    bindPose.SetTranslate(Vector3f(1, 2, 3));
    mesh->SetBindposes(&bindPose, 1);
    // Sets one of the five single bytes, so that their order shows in the output and not just
    // their number.
    mesh->SetKeepVertices(true);
    BlendShapeData shapes;
    BlendShapeVertex moved = {};
    moved.index = 1;
    shapes.vertices.push_back(moved);
    // First vertex 0, one vertex, then two flags that differ so that their order can be seen.
    BlendShape frame = { 0, 1, true, false };
    shapes.shapes.push_back(frame);
    BlendShapeChannel channel;
    channel.name.assign("smile", MemLabelId(kMemGeometryId));
    // An arbitrary number, not the hash of the name: writing stores the value it is given, which
    // makes it easy to recognise in the bytes.
    channel.nameHash = 77;
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    mesh->SwapBlendShapeData(shapes);

    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*mesh);
    Cursor cursor { bytes };
    EXPECT_EQ(cursor.U32(), 3u);
    EXPECT_EQ(cursor.Take(4), (std::vector<uint8_t>{ 'a', 'b', 'c', 0 }));
    EXPECT_EQ(cursor.U32(), 1u) << "submeshes";
    // The single submesh, whose contents other tests cover.
    cursor.Take(44);
    EXPECT_EQ(cursor.U32(), 1u) << "blend shape vertices";
    cursor.Take(40);
    EXPECT_EQ(cursor.U32(), 1u) << "frames";
    EXPECT_EQ(cursor.Take(12), (std::vector<uint8_t>{ 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 })) << "a frame: two integers, two flags, two zero bytes";
    EXPECT_EQ(cursor.U32(), 1u) << "channels";
    EXPECT_EQ(cursor.U32(), 5u);
    EXPECT_EQ(cursor.Take(8), (std::vector<uint8_t>{ 's', 'm', 'i', 'l', 'e', 0, 0, 0 })) << "a five-character name and three zero bytes";
    EXPECT_EQ(cursor.U32(), 77u) << "then the name hash";
    // The channel's first frame and then its frame count of 1.
    EXPECT_EQ(cursor.U32(), 0u);
    EXPECT_EQ(cursor.U32(), 1u);
    EXPECT_EQ(cursor.U32(), 1u) << "full weights";
    EXPECT_EQ(cursor.F32(), 100.0f);
    EXPECT_EQ(cursor.U32(), 1u) << "bind poses";
    float matrix[16];
    for (float& element : matrix)
        element = cursor.F32();
    // Element 3 is row 0, column 3, which holds the x translation of 1. Stored column by column,
    // it would be element 12, which is checked below to be 0.
    EXPECT_EQ(matrix[3], 1.0f) << "e03: the translation is stored row by row";
    EXPECT_EQ(matrix[7], 2.0f);
    EXPECT_EQ(matrix[11], 3.0f);
    EXPECT_EQ(matrix[12], 0.0f);
    EXPECT_EQ(cursor.U32(), 0u) << "bone name hashes";
    // The root bone's name hash, read only to move past it.
    cursor.U32();
    // In order: mesh compression 0, stream compression 0, readable 1, keep vertices 1, keep
    // indices 0.
    EXPECT_EQ(cursor.Take(8), (std::vector<uint8_t>{ 0, 0, 1, 1, 0, 0, 0, 0 })) << "five single bytes, then three zero bytes";
    // The count is in bytes, not indices, and leaves out the padding that follows.
    EXPECT_EQ(cursor.U32(), 6u) << "index bytes";
    EXPECT_EQ(cursor.Take(8), (std::vector<uint8_t>{ 0, 0, 1, 0, 2, 0, 0, 0 })) << "three indices, then two zero bytes";
    EXPECT_EQ(cursor.U32(), 0u) << "no skin";
}

// The same sphere is written three ways: raw, compressed, and compressed but with the flag for
// copies in memory. Each time the counts at the head of the raw fields show which form was used.
TEST_F(MeshStoredFormat, CompressedMeshesStoreTheRecordInPlaceOfTheRawFieldsExceptInCopies)
{
    Mesh* mesh = MakeShape(kProceduralSphere, 4, "ball");
    // A rewrite that changes nothing is run only for the offset at which each field starts. The
    // index and skin fields begin with their count, while the vertex data has another 4-byte value
    // before its vertex count, hence the extra 4.
    const auto rawFieldCounts = [](const std::vector<uint8_t>& bytes, const TypeTree& tree, uint32_t& indexBytes, uint32_t& skin, uint32_t& vertices) {
        StoredRecordRewrite plain;
        RewrittenRecord record;
        ASSERT_TRUE(RewriteStoredRecord(tree, bytes, plain, record));
        memcpy(&indexBytes, bytes.data() + record.fieldStarts["m_IndexBuffer"], 4);
        memcpy(&skin, bytes.data() + record.fieldStarts["m_Skin"], 4);
        memcpy(&vertices, bytes.data() + record.fieldStarts["m_VertexData"] + 4, 4);
    };

    // Uncompressed: the raw fields, and eleven empty packed vectors.
    const std::vector<uint8_t> raw = ObjectTransferTest::WriteObject<false>(*mesh);
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*mesh);
    uint32_t indexBytes = 0, skin = 0, vertices = 0;
    rawFieldCounts(raw, tree, indexBytes, skin, vertices);
    EXPECT_EQ(indexBytes, mesh->GetIndexBuffer().size());
    EXPECT_EQ(vertices, mesh->GetVertexCount());
    {
        StoredRecordRewrite plain;
        RewrittenRecord record;
        ASSERT_TRUE(RewriteStoredRecord(tree, raw, plain, record));
        const size_t start = record.fieldStarts["m_CompressedMesh"];
        const size_t end = record.fieldStarts["m_LocalAABB"];
        // Float vectors: items, range, start, data count, bit size padded; integer vectors:
        // items, data count, bit size padded.
        EXPECT_EQ(end - start, 5 * 20 + 6 * 12);
        // An empty record must be zero throughout, including its ranges, bit sizes and padding. It
        // takes 5 * 20 + 6 * 12 = 172 bytes.
        EXPECT_TRUE(std::all_of(raw.begin() + (ptrdiff_t)start, raw.begin() + (ptrdiff_t)end, [](uint8_t b) { return b == 0; }));
    }

    // Level 2: the raw fields are empty and reading rebuilds the geometry from the record.
    mesh->SetMeshCompression(2);
    const std::vector<uint8_t> compressed = ObjectTransferTest::WriteObject<false>(*mesh);
    // The tree from the uncompressed mesh still fits, since the level does not change the layout.
    rawFieldCounts(compressed, tree, indexBytes, skin, vertices);
    EXPECT_EQ(indexBytes, 0u);
    EXPECT_EQ(skin, 0u);
    EXPECT_EQ(vertices, 0u);
    EXPECT_LT(compressed.size(), raw.size());
    Mesh* read = MakeMesh();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, compressed));
    EXPECT_EQ(read->GetVertexCount(), mesh->GetVertexCount());
    // Triangles are packed without loss, so the indices match exactly although the positions do
    // not.
    EXPECT_EQ(IndexBytes(*read), IndexBytes(*mesh));

    // A copy in memory carries the raw geometry, exactly, and an empty record.
    const std::vector<uint8_t> copied = ObjectTransferTest::WriteObject<false>(*mesh, kTransferSkipComponentLinks);
    rawFieldCounts(copied, tree, indexBytes, skin, vertices);
    EXPECT_EQ(indexBytes, mesh->GetIndexBuffer().size());
    Mesh* copy = MakeMesh();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*copy, copied, kTransferSkipComponentLinks));
    const Difference difference = Compare(*mesh, *copy);
    EXPECT_TRUE(difference.unequal.empty()) << ::testing::PrintToString(difference.unequal);
    // Exactly zero: the slightest change would mean that the positions had been through the packed
    // form.
    EXPECT_EQ(difference.position, 0.0f) << "not decompressed";
    const VertexData& original = mesh->GetVertexData();
    ASSERT_EQ(copy->GetVertexData().GetDataSize(), original.GetDataSize());
    // Compares the whole vertex block, so the layout of the channels must match as well as their
    // values.
    EXPECT_EQ(memcmp(copy->GetVertexData().GetDataPtr(), original.GetDataPtr(), original.GetDataSize()), 0);
}

// Level 0 swaps the raw fields and level 3 the packed record, so the two levels between add
// nothing for byte order. Both readers get the swapped bytes.
TEST_F(MeshStoredFormat, DataOfTheOtherByteOrderReadsBackTheSameMesh)
{
    for (int level = 0; level <= 3; level += 3)
    {
        SCOPED_TRACE(level);
        // More vertices than 258, so that the index 0x0102 is in range.
        Mesh* mesh = MakeShape(kProceduralSkinnedCylinder, 16, "column");
        mesh->SetMeshCompression((uint8_t)level);
        std::vector<uint8_t> swapped;
        TypeTree tree;
        ASSERT_TRUE(WriteMeshRecordSwapped(*mesh, swapped, tree));
        // Makes sure that the bytes really were swapped; otherwise the reads below would prove
        // nothing.
        EXPECT_NE(swapped, ObjectTransferTest::WriteObject<false>(*mesh));

        Mesh* fast = MakeMesh();
        ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(*fast, swapped));
        Mesh* tolerant = MakeMesh();
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*tolerant, tree, swapped, kTransferSwapEndian));
        for (Mesh* read : { fast, tolerant })
        {
            const Difference difference = Compare(*mesh, *read);
            EXPECT_TRUE(difference.unequal.empty()) << ::testing::PrintToString(difference.unequal);
            // Level 3 loses precision, so exact positions can only be asked of the raw form.
            if (level == 0)
            {
                EXPECT_EQ(difference.position, 0.0f);
            }
        }
    }

    // The index stored as the bytes 01 02 is 0x0102.
    Mesh* mesh = MakeShape(kProceduralSkinnedCylinder, 16, "column");
    std::vector<uint8_t> swapped;
    TypeTree tree;
    ASSERT_TRUE(WriteMeshRecordSwapped(*mesh, swapped, tree));
    // The fields lie where they lie in the machine's order.
    RewrittenRecord nativeLayout;
    // Swapping changes the order of the bytes within a value but not its size, so offsets found in
    // the native record also hold in the swapped one.
    ASSERT_TRUE(RewriteStoredRecord(tree, ObjectTransferTest::WriteObject<false>(*mesh), StoredRecordRewrite(), nativeLayout));
    // Skips the 4-byte count in front of the index bytes.
    const size_t firstIndex = nativeLayout.fieldStarts["m_IndexBuffer"] + 4;
    // The high byte goes first: 1 * 256 + 2 = 258. Read without swapping, the same bytes would
    // give 2 * 256 + 1 = 513.
    swapped[firstIndex] = 0x01;
    swapped[firstIndex + 1] = 0x02;
    Mesh* read = MakeMesh();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(*read, swapped));
    // An index past the last vertex would get the whole geometry refused, so this has to hold for
    // the index check below to mean anything.
    ASSERT_GT(read->GetVertexCount(), 258u);
    uint16_t index = 0;
    memcpy(&index, read->GetIndexBuffer().data(), 2);
    EXPECT_EQ(index, 258);
}

// The device setting is switched back and forth within each level: on while the mesh is made and
// written, off to see the stored order plainly, then on again to read into a mesh that holds
// device order.
TEST_F(MeshStoredFormat, ColoursAreStoredRedGreenBlueAlphaWhateverOrderTheMeshHolds)
{
    GetGraphicsCaps().needsToSwizzleVertexColors = true;
    for (int level = 0; level <= 1; ++level)
    {
        SCOPED_TRACE(level);
        Mesh* mesh = MakeTriangleMesh(3);
        const ColorRGBA32 colors[3] = { ColorRGBA32(10, 20, 30, 40), ColorRGBA32(10, 20, 30, 40), ColorRGBA32(10, 20, 30, 40) };
        mesh->SetColors(colors, 3);
        ASSERT_TRUE(mesh->GetColorsInDeviceOrder());
        // The colour as it lies in memory, in device order. It is compared with the memory again
        // after writing and with the second mesh at the end.
        const ColorRGBA32 held = mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[0];
        mesh->SetMeshCompression((uint8_t)level);
        const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*mesh);
        // Writing has to convert the colours for storage without leaving the mesh itself
        // converted.
        EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[0], held) << "the mesh keeps its order";

        // The raw vertex block holds the bytes in that order; either form reads back as them on
        // a device that takes colours as they are stored.
        if (level == 0)
        {
            // Four different values, so that a channel in the wrong place would break the match.
            // The search tries every byte offset, as the place of the colours in the record is not
            // worked out here.
            const uint8_t rgba[4] = { 10, 20, 30, 40 };
            bool found = false;
            for (size_t at = 0; at + 4 <= bytes.size() && !found; ++at)
                found = memcmp(bytes.data() + at, rgba, 4) == 0;
            EXPECT_TRUE(found);
        }
        // With swizzling off, a loaded mesh holds colours just as they are stored, so the check
        // below sees the stored order directly.
        GetGraphicsCaps().needsToSwizzleVertexColors = false;
        Mesh* stored = MakeMesh();
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*stored, bytes));
        EXPECT_FALSE(stored->GetColorsInDeviceOrder());
        EXPECT_EQ(stored->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[0], ColorRGBA32(10, 20, 30, 40));
        GetGraphicsCaps().needsToSwizzleVertexColors = true;

        // A mesh that holds device order keeps it for the colours it reads.
        Mesh* read = MakeTriangleMesh(3);
        // Setting colours first puts this mesh in device order before it reads, so the stored
        // colours must be converted on the way in.
        read->SetColors(colors, 3);
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, bytes));
        EXPECT_TRUE(read->GetColorsInDeviceOrder());
        EXPECT_EQ(read->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[0], held);
    }
}

// Fields are cut out of the record and its tree to stand for data from before they existed. The
// reader must leave the mesh's own value for the lost field and still find the others in their
// places.
TEST_F(MeshStoredFormat, TheTolerantReaderKeepsWhatTheStoredDataLacks)
{
    Mesh* mesh = MakeShape(kProceduralCube, 1, "box");
    // Both values differ from those of a new mesh, so a value that was read can be told from one
    // that was kept.
    mesh->SetIsReadable(false);
    mesh->SetStreamCompression(1);
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*mesh);

    // In each row the dropped field shows a new mesh's value and the other one shows the stored
    // value. Without m_IsReadable, for example, the mesh stays readable while its stream
    // compression is read as 1.
    const struct
    {
        const char* dropped;
        bool readable;
        uint8_t streamCompression;
    } cases[] = {
        { "m_IsReadable", true, 1 },
        { "m_StreamCompression", false, 0 },
    };
    for (const auto& row : cases)
    {
        StoredRecordRewrite rewrite;
        rewrite.droppedFields.push_back(row.dropped);
        RewrittenRecord older;
        // The rewrite returns new bytes and a new tree that agree with each other. The original
        // tree would no longer describe the shortened record.
        ASSERT_TRUE(RewriteStoredRecord(tree, ObjectTransferTest::WriteObject<false>(*mesh), rewrite, older)) << row.dropped;
        Mesh* read = MakeMesh();
        ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*read, older.tree, older.bytes, 0)) << row.dropped;
        EXPECT_EQ(read->GetIsReadable(), row.readable) << row.dropped;
        EXPECT_EQ(read->GetStreamCompression(), row.streamCompression) << row.dropped;
        // A cube has 6 faces with 4 vertices each. Finding all 24 shows that the fields after the
        // gap were still read from the right place.
        EXPECT_EQ(read->GetVertexCount(), 24u) << row.dropped;
    }

    // A compressed mesh whose data has no record keeps the geometry it had: none.
    mesh->SetMeshCompression(3);
    StoredRecordRewrite rewrite;
    rewrite.droppedFields.push_back("m_CompressedMesh");
    RewrittenRecord older;
    ASSERT_TRUE(RewriteStoredRecord(tree, ObjectTransferTest::WriteObject<false>(*mesh), rewrite, older));
    Mesh* read = MakeMesh();
    ASSERT_TRUE(ObjectTransferTest::ReadWithTree(*read, older.tree, older.bytes, 0));
    EXPECT_EQ(read->GetVertexCount(), 0u);
    EXPECT_TRUE(read->GetIndexBuffer().empty());
}

// The skinned cylinder brings one channel, named "bulge". Code that looks a channel up by hash
// depends on the hash being this exact function of the name.
TEST_F(MeshStoredFormat, BlendShapeChannelNamesAreHashedWithCRC32)
{
    Mesh* mesh = MakeShape(kProceduralSkinnedCylinder, 4, "column");
    Mesh* read = MakeMesh();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, ObjectTransferTest::WriteObject<false>(*mesh)));
    ASSERT_EQ(read->GetBlendShapeData().channels.size(), 1u);
    const BlendShapeChannel& channel = read->GetBlendShapeData().channels[0];
    EXPECT_STREQ(channel.name.c_str(), "bulge");
    // The length of 5 leaves the terminating zero out of the hash.
    EXPECT_EQ(channel.nameHash, (uint32_t)crc32(0, reinterpret_cast<const Bytef*>("bulge"), 5));
}

// The position count in a good compressed record is overwritten, which leaves every other byte and
// the record's length as they were. The rest of the record can therefore still be read, and only
// the geometry fails to fit together.
TEST_F(MeshStoredFormat, ReadGeometryThatDoesNotHoldTogetherIsRefusedWithOneError)
{
    // Positions only, so that the vertex count alone decides what fits.
    Mesh* mesh = MakeTriangleMesh(6);
    mesh->SetName("spoilt");
    mesh->SetMeshCompression(1);
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*mesh);
    RewrittenRecord layout;
    ASSERT_TRUE(RewriteStoredRecord(ObjectTransferTest::GenerateObjectTree(*mesh), stored, StoredRecordRewrite(), layout));
    // The record starts with the position vector's item count.
    const size_t positionCount = layout.fieldStarts["m_CompressedMesh"];

    // The count is of single coordinates, three to a position. The mesh has 6 vertices, so 18 is
    // the true count: 3000 asks for more than was packed, while 9 leaves 3 positions under
    // triangles that use all 6 vertices.
    const struct
    {
        const char* name;
        uint32_t items;
        const char* error;
    } cases[] = {
        { "more positions than the data holds", 3000, "The compressed mesh 'spoilt' is refused" },
        { "triangles past the vertices left", 9, "The mesh 'spoilt' is refused: submesh 0 references vertices the mesh does not have." },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> spoilt = stored;
        memcpy(spoilt.data() + positionCount, &row.items, 4);
        // The target already holds a triangle of its own, so the checks below also show that old
        // geometry does not survive a refused read.
        Mesh* read = MakeTriangleMesh(3);
        TestLogCapture log;
        // The read itself succeeds. A refusal shows in the log and in the emptied mesh, not in the
        // return value.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, spoilt));
        EXPECT_EQ(log.GetLines().size(), 1u) << log.Text();
        EXPECT_TRUE(log.Contains(row.error)) << log.Text();
        // Nothing of the geometry read, nor of what the mesh held, is left to draw from.
        EXPECT_EQ(read->GetVertexCount(), 0u);
        EXPECT_TRUE(read->GetIndexBuffer().empty());
        // One empty submesh remains, so code that looks at submesh 0 still finds one.
        EXPECT_EQ(read->GetSubMeshCount(), 1u);
        EXPECT_EQ(read->GetSubMeshFast(0).indexCount, 0u);
        EXPECT_TRUE(Triangles(*read).empty());
    }
}

// Follows meshes all the way from a text description through the file builder to a load by the
// persistent manager, once for each way the file can be written.
TEST_F(MeshStoredFormat, DescribedDataFilesHoldMeshesThePersistentManagerLoads)
{
    // Each line gives the path ID, the shape and its detail, followed by options. The lines differ
    // in compression, naming and flags, so that a mix-up between objects would show.
    const char* const text =
        "mesh 1 cube 1\n"
        "mesh 2 sphere 6 compression 1 name \"ball\"\n"
        "mesh 3 grid 5 compression 2 readable off keepindices on\n"
        "mesh 4 cylinder 4 compression 3 keepvertices on name \"column\"\n";
    // The file without type trees gives the loader no layout to follow, so it depends on the
    // built-in field order matching what the builder wrote.
    const struct
    {
        const char* name;
        bool bigEndian;
        bool typeTrees;
    } variants[] = { { "native", false, true }, { "other byte order", true, true }, { "without type trees", false, false } };
    for (const auto& variant : variants)
    {
        SCOPED_TRACE(variant.name);
        DataFileDescription description;
        std::string error;
        ASSERT_TRUE(ParseDataFileDescription(text, description, error)) << error;
        ASSERT_EQ(description.meshes.size(), 4u);
        // The options must be set before the builder is made, since it takes them in its
        // constructor.
        description.options.bigEndian = variant.bigEndian;
        description.options.typeTrees = variant.typeTrees;
        DataFileBuilder builder(description.options);
        AddDescribedObjects(description, builder);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(builder.Build(bytes));

        const char* const path = "described-meshes.assets";
        // The manager is given the file as a list of memory blocks, here a single one. The bytes
        // stay alive until the stream is unloaded at the end of the loop.
        uint8_t* blocks[1] = { bytes.data() };
        PersistentManager& manager = GetPersistentManager();
        TestLogCapture log;
        ASSERT_TRUE(manager.LoadMemoryBlockStream(path, blocks, 0, (int)bytes.size(), "described meshes"));
        for (const DescribedMesh& described : description.meshes)
        {
            SCOPED_TRACE(described.pathID);
            // The path ID is first turned into an instance ID for this file, and the object is
            // then loaded by that ID.
            Mesh* read = dynamic_cast<Mesh*>(manager.ReadObject(manager.GetInstanceIDFromPathAndFileID(path, (int32_t)described.pathID)));
            ASSERT_NE(read, nullptr) << log.Text();
            // The description names a shape and detail, so building them again gives the
            // uncompressed original. Only the exactly stored parts are checked, as three of the
            // four meshes are compressed.
            Mesh* expected = MakeShape(described.shape, described.detail, described.name.c_str());
            const Difference difference = Compare(*expected, *read);
            EXPECT_TRUE(difference.unequal.empty()) << ::testing::PrintToString(difference.unequal);
            EXPECT_STREQ(read->GetName(), described.name.c_str());
            EXPECT_EQ(read->GetMeshCompression(), described.compression);
            EXPECT_EQ(read->GetIsReadable(), described.readable);
            EXPECT_EQ(read->GetKeepVertices(), described.keepVertices);
            EXPECT_EQ(read->GetKeepIndices(), described.keepIndices);
            // Each mesh is released before the stream it came from is closed.
            UnloadObject(read);
        }
        EXPECT_TRUE(log.GetLines().empty()) << log.Text();
        // The next variant loads under the same path, so this stream has to go first, and before
        // its bytes are freed.
        manager.UnloadStream(path);
    }
}
