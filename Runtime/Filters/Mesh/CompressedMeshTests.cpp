// Tests of mesh compression: bone weights in steps of 1/31 with the implied last weight, normals
// rebuilt from x, y and a sign, a second UV set without a first, stored records whose counts
// do not fit their vertices refused before anything is written, and indices that are all 0.
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/Filters/Mesh/MeshTestFixture.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

namespace
{
class CompressedMeshes : public MeshFixture
{
protected:
    // One vertex keeps the packed lists short: every weight and bone index in the record then
    // belongs to the influence passed in.
    Mesh* MakeSkinnedVertex(const BoneInfluence& influence)
    {
        Mesh* mesh = MakeMesh();
        const Vector3f position(1, 2, 3);
        mesh->SetVertices(&position, 1);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_TRUE(mesh->SetBoneWeights(&influence, 1));
        return mesh;
    }

    // Unpacks a whole vector for comparison. The buffer is sized from m_NumItems first, since
    // UnpackInts gets only a bare pointer and cannot tell how much room there is.
    static std::vector<uint32_t> Values(const PackedIntVector& vector)
    {
        std::vector<uint32_t> values(vector.m_NumItems);
        EXPECT_TRUE(vector.UnpackInts(values.data()));
        return values;
    }
};

// Fills the slots in order from two independent lists. Neither list may be longer than the four
// slots, as nothing checks the slot number.
BoneInfluence Influence(std::initializer_list<float> weights, std::initializer_list<int> bones)
{
    // The empty braces zero all slots, so a bone that is not listed has weight 0 and index 0.
    BoneInfluence influence = {};
    int slot = 0;
    for (float weight : weights)
        influence.weight[slot++] = weight;
    slot = 0;
    for (int bone : bones)
        influence.boneIndex[slot++] = bone;
    return influence;
}
}

// In the first case 0.4, 0.3 and 0.2 times 31 give 12.4, 9.3 and 6.2, stored as 12, 9 and 6. The
// fourth weight is not stored but comes back as 31 - 27 = 4, although 0.1 * 31 is nearer 3. Its
// bone index is still stored, so that row has three weights and four bones.
TEST_F(CompressedMeshes, BoneWeightsAreStoredInStepsOf31WithTheLastImplied)
{
    const struct
    {
        const char* name;
        BoneInfluence influence;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        // Restored weights are step counts over 31, so they add up to 1 even when the input did
        // not: a lone 0.5 comes back as 1.
        float restored[4];
        int restoredBones[4];
    } cases[] = {
        { "four bones: the fourth weight is what is left", Influence({ 0.4f, 0.3f, 0.2f, 0.1f }, { 1, 2, 3, 4 }), { 12, 9, 6 }, { 1, 2, 3, 4 },
            { 12.0f / 31, 9.0f / 31, 6.0f / 31, 4.0f / 31 }, { 1, 2, 3, 4 } },
        { "one bone at half weight takes all 31 steps", Influence({ 0.5f }, { 7 }), { 31 }, { 7 }, { 1, 0, 0, 0 }, { 7, 0, 0, 0 } },
        { "two halves add up to 31", Influence({ 0.5f, 0.5f }, { 2, 5 }), { 15, 16 }, { 2, 5 }, { 15.0f / 31, 16.0f / 31, 0, 0 }, { 2, 5, 0, 0 } },
    };
    for (const auto& row : cases)
    {
        Mesh* mesh = MakeSkinnedVertex(row.influence);
        CompressedMesh compressed;
        compressed.Compress(*mesh, 2);
        EXPECT_EQ(Values(compressed.m_Weights), row.weights) << row.name;
        EXPECT_EQ(Values(compressed.m_BoneIndices), row.bones) << row.name;

        Mesh* restored = MakeMesh();
        ASSERT_TRUE(compressed.Decompress(*restored)) << row.name;
        // Must stop the test on failure, because the next line reads the first skin entry.
        ASSERT_EQ(restored->GetSkin().size(), 1u) << row.name;
        const BoneInfluence& influence = restored->GetSkin()[0];
        for (int slot = 0; slot < 4; ++slot)
        {
            EXPECT_FLOAT_EQ(influence.weight[slot], row.restored[slot]) << row.name << ", slot " << slot;
            EXPECT_EQ(influence.boneIndex[slot], row.restoredBones[slot]) << row.name << ", slot " << slot;
        }
    }
}

// z is rebuilt as the root of 1 - x² - y²: for x = 0.6 and y = 0 that is the root of 0.64, or 0.8.
// For 0.8 and 0.8 the squares add up to 1.28, which leaves no real root, so the pair is divided by
// its length of about 1.131 and z becomes 0.
TEST_F(CompressedMeshes, NormalsComeBackFromXYAndTheSignOfZ)
{
    const struct
    {
        const char* name;
        float x, y;
        uint32_t sign;
        Vector3f normal;
        // Kept apart from the expected normal because a comparison of values cannot tell -0 from
        // 0; the last row differs from the one before it only in this.
        bool negativeZ;
    } cases[] = {
        { "on the unit disc", 0.6f, 0.0f, 1, Vector3f(0.6f, 0.0f, 0.8f), false },
        { "below, z negated", 0.6f, 0.0f, 0, Vector3f(0.6f, 0.0f, -0.8f), true },
        { "past the unit circle: x and y scaled, z zero", 0.8f, 0.8f, 1, Vector3f(0.70710677f, 0.70710677f, 0.0f), false },
        { "past it with a negative sign: z is -0", 0.8f, 0.8f, 0, Vector3f(0.70710677f, 0.70710677f, 0.0f), true },
    };
    for (const auto& row : cases)
    {
        CompressedMesh compressed;
        const float position[3] = { 0, 0, 0 };
        // One position of three floats, 12 bytes apart, at 16 bits. It gives the record the one
        // vertex that the pair of normal values and the single sign below must match.
        compressed.m_Vertices.PackFloats(position, 3, 12, 1, 16, false);
        // One pair packs with a range of 0, so it comes back exactly.
        const float pair[2] = { row.x, row.y };
        compressed.m_Normals.PackFloats(pair, 2, 8, 1, 8, false);
        compressed.m_NormalSigns.PackInts(&row.sign, 1);
        Mesh* mesh = MakeMesh();
        ASSERT_TRUE(compressed.Decompress(*mesh)) << row.name;
        const Vector3f normal = mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal)[0];
        EXPECT_NEAR(normal.x, row.normal.x, 1e-6f) << row.name;
        EXPECT_NEAR(normal.y, row.normal.y, 1e-6f) << row.name;
        EXPECT_NEAR(normal.z, row.normal.z, 1e-6f) << row.name;
        EXPECT_EQ(std::signbit(normal.z), row.negativeZ) << row.name;
    }
}

// Only the texture coordinates are lost; the rest of the record must still be filled.
TEST_F(CompressedMeshes, ASecondUVSetWithoutAFirstIsDroppedWithAnError)
{
    Mesh* mesh = MakeTriangleMesh(3);
    const Vector2f uvs[3] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1) };
    mesh->SetUv(1, uvs, 3);
    TestLogCapture log;
    CompressedMesh compressed;
    compressed.Compress(*mesh, 1);
    // The message is matched word for word, so rewording it in the compressor breaks this test.
    EXPECT_EQ(log.Count("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped."), 1) << log.Text();
    EXPECT_EQ(compressed.m_UV.m_NumItems, 0u);
    // Three vertices with three floats each.
    EXPECT_EQ(compressed.m_Vertices.m_NumItems, 9u) << "the other channels are still compressed";
    EXPECT_EQ(compressed.m_Triangles.m_NumItems, 3u);
}

TEST_F(CompressedMeshes, RecordsWhoseCountsDoNotFitTheirVerticesAreRefused)
{
    Mesh* source = MakeMesh();
    source->SetName("column");
    BuildProceduralMesh(*source, kProceduralSkinnedCylinder, 4);
    const uint32_t n = source->GetVertexCount();
    // The reasons expected below spell out numbers that follow from 25 vertices, such as 52 = 2 *
    // 25 + 2 normal values and 49 = 2 * 25 - 1 tangent signs.
    ASSERT_EQ(n, 25u);

    // Drops values from the end for a negative delta or appends ones for a positive one, then
    // packs again, so that the count is wrong while bits and bytes still agree. A negative delta
    // must not exceed the number of values held.
    const auto repack = [](PackedIntVector& vector, int delta) {
        std::vector<uint32_t> values(vector.m_NumItems);
        vector.UnpackInts(values.data());
        if (delta < 0)
            values.resize(values.size() + delta);
        else
            values.insert(values.end(), (size_t)delta, 1u);
        vector.PackInts(values.data(), (int)values.size());
    };
    // Replaces the contents with count floats at 8 bits. The first is set to 0 so that the values
    // span 0 to 0.5 instead of being all equal; count must be at least 1.
    const auto floats = [](PackedFloatVector& vector, uint32_t count) {
        std::vector<float> values(count, 0.5f);
        values[0] = 0.0f;
        vector.PackFloats(values.data(), 1, 4, (int)count, 8, false);
    };
    // The rows at 0 bits matter because such values need no bytes, so the size of the data cannot
    // expose a huge count. Weights are then bounded by three per vertex, here 75, and bone indices
    // by four, here 100.
    const struct
    {
        const char* name;
        std::function<void(CompressedMesh&)> spoil;
        // A fragment of the logged error, which ties each row to its own check and not just to
        // some refusal.
        const char* reason;
    } cases[] = {
        { "normals past the vertices", [&](CompressedMesh& c) { floats(c.m_Normals, 2 * n + 2); }, "its normals hold 52 values for 25 vertices" },
        { "too few normal signs", [&](CompressedMesh& c) { repack(c.m_NormalSigns, -1); }, "its normal signs hold 24 values" },
        { "too few tangent signs", [&](CompressedMesh& c) { repack(c.m_TangentSigns, -1); }, "its tangent signs hold 49 values" },
        { "colours past the vertices", [&](CompressedMesh& c) { repack(c.m_Colors, 1); }, "its colours hold 26 values" },
        { "texture coordinates neither 2 nor 4 per vertex", [&](CompressedMesh& c) { floats(c.m_UV, 3 * n); }, "its texture coordinates hold 75 values" },
        { "weights past the skin", [&](CompressedMesh& c) { repack(c.m_Weights, 1); repack(c.m_BoneIndices, 1); }, "its bone weights go on past its 25 vertices" },
        { "bone indices run out", [&](CompressedMesh& c) { repack(c.m_BoneIndices, -1); }, "bone indices run out" },
        { "bone indices left over", [&](CompressedMesh& c) { repack(c.m_BoneIndices, 2); }, "bone indices for" },
        { "weights covering fewer vertices", [&](CompressedMesh& c) { repack(c.m_Weights, -1); }, "its bone weights cover 24 of its 25 vertices" },
        { "a bit size past 32", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 40; }, "its positions are packed at 40 bits, past 32" },
        { "data shorter than the count", [](CompressedMesh& c) { c.m_Tangents.m_Data.resize_initialized(3); }, "its tangents are packed at 6 bits in fewer bytes" },
        { "positions at 0 bits without bytes", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 0; c.m_Vertices.m_NumItems = 3000000000u; c.m_Vertices.m_Data.clear(); }, "are packed at 0 bits" },
        { "weights at 0 bits without bytes", [](CompressedMesh& c) { c.m_Weights.m_BitSize = 0; c.m_Weights.m_NumItems = 318767103u; c.m_Weights.m_Data.clear(); }, "its 318767103 bone weights are more than three for each of its 25 vertices" },
        { "bone indices at 0 bits without bytes", [](CompressedMesh& c) { c.m_BoneIndices.m_BitSize = 0; c.m_BoneIndices.m_NumItems = 4000000000u; c.m_BoneIndices.m_Data.clear(); }, "its 4000000000 bone indices are more than four" },
        { "indices at 0 bits without bytes", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 0; c.m_Triangles.m_NumItems = 4000000000u; c.m_Triangles.m_Data.clear(); }, "its 4000000000 indices are packed at 0 bits" },
        { "an index past 16 bits", [](CompressedMesh& c) { const uint32_t wide[3] = { 0, 1, 70000 }; c.m_Triangles.PackInts(wide, 3); }, "the index 70000" },
    };
    for (const auto& row : cases)
    {
        CompressedMesh compressed;
        // Compressed anew for each row, so that one row's damage does not carry over to the next.
        compressed.Compress(*source, 3);
        row.spoil(compressed);

        // The target already has 6 vertices and its own indices, so a partial write from the
        // 25-vertex record would show.
        Mesh* target = MakeTriangleMesh(6);
        target->SetName("column");
        const unsigned int vertexCount = target->GetVertexCount();
        // A copy taken before the attempt, to compare with afterwards.
        const std::vector<uint8_t> indices = IndexBytes(*target);
        TestLogCapture log;
        EXPECT_FALSE(compressed.Decompress(*target)) << row.name;
        EXPECT_EQ(log.Count("The compressed mesh 'column' is refused"), 1) << row.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(row.reason)) << row.name << ": " << log.Text();
        EXPECT_EQ(target->GetVertexCount(), vertexCount) << row.name << ": nothing is written";
        EXPECT_EQ(IndexBytes(*target), indices) << row.name;
        EXPECT_TRUE(target->GetSkin().empty()) << row.name;
    }

    // The unspoilt record rebuilds the mesh.
    CompressedMesh compressed;
    // Without this, the refusals above would also pass if every record of this mesh were turned
    // down.
    compressed.Compress(*source, 3);
    Mesh* target = MakeMesh();
    EXPECT_TRUE(compressed.Decompress(*target));
    EXPECT_EQ(target->GetVertexCount(), n);
    EXPECT_EQ(target->GetSkin().size(), n);
}

TEST_F(CompressedMeshes, IndicesThatAreAllVertexZeroTakeABitEachAndReadBackAsFarAsTheSubmeshesReach)
{
    // Ten degenerate triangles over four vertices: more indices than three per vertex.
    Mesh* source = MakeTriangleMesh(4);
    const std::vector<uint32_t> zeros(30, 0u);
    ASSERT_TRUE(source->SetIndices(zeros.data(), 30, 0, kPrimitiveTriangles));
    CompressedMesh compressed;
    compressed.Compress(*source, 1);
    // PackInts alone would choose 0 bits for values that are all 0, as the second half of the test
    // shows. At 1 bit the 30 indices need 4 bytes.
    EXPECT_EQ(compressed.m_Triangles.m_BitSize, 1) << "bytes that bound the count";
    Mesh* target = MakeMesh();
    // The submeshes are set before Decompress, which looks at how far they reach when it judges
    // indices packed at 0 bits.
    target->SetSubMeshes(Mesh::SubMeshContainer(1, source->GetSubMeshFast(0)));
    ASSERT_TRUE(compressed.Decompress(*target));
    EXPECT_EQ(IndexBytes(*target), IndexBytes(*source));

    // Packed at 0 bits by another writer: read when the submeshes reach that far.
    compressed.m_Triangles.PackInts(zeros.data(), 30);
    ASSERT_EQ(compressed.m_Triangles.m_BitSize, 0);
    const struct
    {
        const char* name;
        // Number of indices the single submesh uses. At 30 it covers the whole packed count; at 15
        // half of the indices lie beyond it and the record is refused.
        uint32_t reach;
        bool read;
    } cases[] = { { "reached", 30, true }, { "not reached", 15, false } };
    for (const auto& row : cases)
    {
        Mesh::SubMeshContainer submeshes(1);
        submeshes[0].indexCount = row.reach;
        Mesh* reading = MakeMesh();
        reading->SetSubMeshes(submeshes);
        TestLogCapture log;
        EXPECT_EQ(compressed.Decompress(*reading), row.read) << row.name << ": " << log.Text();
        // Thirty indices of 2 bytes each make 60 bytes; a refused record leaves the new mesh's
        // buffer empty.
        EXPECT_EQ(reading->GetIndexBuffer().size(), row.read ? 60u : 0u) << row.name;
    }
}

// Bit sizes stand in for the level, since they are what it changes in the record; the round trip
// then shows that the result can still be read.
TEST_F(CompressedMeshes, ALevelPastThreeCompressesAsThree)
{
    Mesh* source = MakeMesh();
    BuildProceduralMesh(*source, kProceduralSphere, 4);
    CompressedMesh three;
    three.Compress(*source, 3);
    for (int level : { 4, 200, 255 })
    {
        CompressedMesh past;
        past.Compress(*source, level);
        EXPECT_EQ(past.m_Vertices.m_BitSize, three.m_Vertices.m_BitSize) << level;
        EXPECT_EQ(past.m_UV.m_BitSize, three.m_UV.m_BitSize) << level;
        EXPECT_EQ(past.m_Normals.m_BitSize, three.m_Normals.m_BitSize) << level;
        EXPECT_EQ(past.m_Tangents.m_BitSize, three.m_Tangents.m_BitSize) << level;
        Mesh* target = MakeMesh();
        EXPECT_TRUE(past.Decompress(*target)) << level;
        EXPECT_EQ(target->GetVertexCount(), source->GetVertexCount()) << level;
    }
}
