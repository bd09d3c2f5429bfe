// Tests of reading meshes for cooking: welding across submeshes, strips turned into lists, and
// the meshes refused (empty, not kept in memory, other topologies, indices past the vertices,
// more vertices than 16-bit indices reach) with their messages.
#include "Runtime/Dynamics/ExtractDataFromMesh.h"

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Dynamics/CollisionMeshTestFixture.h"

namespace
{
// Runs ExtractDataFromMesh on small hand-made meshes and a procedural cube, and compares the
// arrays and the log with values worked out by hand. Extract fills the fixture's three arrays, and
// Indices and Remap copy two of them out for comparison. The arrays live as long as one test, so a
// test that extracts repeatedly reuses them.
class ExtractDataFromMeshTest : public CollisionMeshFixture
{
protected:
    bool Extract(Mesh& mesh)
    {
        return ExtractDataFromMesh(mesh, positions, indices, remap);
    }

    // Copied to a std::vector so that EXPECT_EQ can compare it with a literal list and print both
    // on failure.
    std::vector<uint16_t> Indices() const { return std::vector<uint16_t>(indices.begin(), indices.end()); }
    std::vector<uint16_t> Remap() const { return std::vector<uint16_t>(remap.begin(), remap.end()); }

    dynamic_array<Vector3f> positions { kMemTempAlloc };
    dynamic_array<uint16_t> indices { kMemTempAlloc };
    dynamic_array<uint16_t> remap { kMemTempAlloc };
};
}

TEST_F(ExtractDataFromMeshTest, EqualPositionsInDifferentSubmeshesWeldToTheFirstAndStripsBecomeLists)
{
    // Vertex 3 repeats vertex 0's position; the second submesh is a strip whose second window
    // repeats an index.
    const std::vector<Vector3f> corners = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 1, 0) };
    Mesh* mesh = MakeMesh(corners, { { { 0, 1, 2 } }, { { 3, 4, 4, 5, 1 }, kPrimitiveTriangleStrip } });
    ASSERT_TRUE(Extract(*mesh));
    // Six vertices, one repeated, leave five; those after the repeat move down one, so mesh vertex
    // 4 is position 3.
    ASSERT_EQ(positions.size(), 5u);
    EXPECT_EQ(positions[3], Vector3f(1, 1, 0));
    EXPECT_EQ(Remap(), (std::vector<uint16_t> { 0, 1, 2, 0, 3, 4 }));
    // Windows (3, 4, 4) and (4, 4, 5) give nothing; (4, 5, 1) is the third window, even, kept as
    // it is and welded to (3, 4, 1).
    EXPECT_EQ(Indices(), (std::vector<uint16_t> { 0, 1, 2, 3, 4, 1 }));
    EXPECT_TRUE(m_Log.GetLines().empty());
}

TEST_F(ExtractDataFromMeshTest, OddStripWindowsSwapTheirFirstTwoIndicesToKeepTheWinding)
{
    const std::vector<Vector3f> corners = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0) };
    Mesh* mesh = MakeMesh(corners, { { { 0, 1, 2, 3 }, kPrimitiveTriangleStrip } });
    ASSERT_TRUE(Extract(*mesh));
    // Window 0 is (0, 1, 2) as stored; window 1 is (1, 2, 3), odd, and comes out as (2, 1, 3). The
    // four corners differ, so welding changes no number.
    EXPECT_EQ(Indices(), (std::vector<uint16_t> { 0, 1, 2, 2, 1, 3 }));
    EXPECT_EQ(Remap(), (std::vector<uint16_t> { 0, 1, 2, 3 }));
}

TEST_F(ExtractDataFromMeshTest, MeshesThatCannotBeCookedGiveFalseWithTheirMessage)
{
    const std::vector<Vector3f> quadCorners = { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0) };
    const struct
    {
        const char* name;
        // A function rather than a mesh, so that each mesh is made inside the loop, after the log
        // is cleared.
        std::function<Mesh*()> make;
        // Null means refused without any message.
        const char* message;
    } rows[] = {
        { "no vertices", [&] { return Make<Mesh>(kMeshClassID); }, nullptr },
        { "vertex data not kept in memory", [&] {
             Mesh* mesh = MakeTriangle();
             // The vertex count stays above zero, so the mesh gets past the empty check to the one
             // on the data pointer.
             mesh->GetVertexData().Deallocate();
             return mesh;
         },
            "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible" },
        { "a quad submesh", [&] { return MakeMesh(quadCorners, { { { 0, 1, 2 } }, { { 0, 1, 2, 3 }, kPrimitiveQuads } }); }, "Failed to extract collision data: non-triangle mesh." },
        { "a line submesh", [&] { return MakeMesh(quadCorners, { { { 0, 1 }, kPrimitiveLines } }); }, "Failed to extract collision data: non-triangle mesh." },
        { "an index past the vertices", [&] {
             Mesh* mesh = MakeTriangle();
             // Three indices fit the index buffer, so it takes the check against the vertex count
             // to catch the 7.
             const uint16_t stored[3] = { 0, 1, 7 };
             mesh->SetIndexData(0, 3, stored, kPrimitiveTriangles, Mesh::k16BitIndices);
             return mesh;
         },
            "Failed to extract collision data: index 7 is past the mesh's 3 vertices." },
        { "more vertices than 16-bit indices reach", [&] {
             Mesh* mesh = Make<Mesh>(kMeshClassID);
             // Above the limit of 65536 and refused before any submesh is looked at, so no indices
             // are needed.
             mesh->ResizeVertices(70000, 1u << kShaderChannelVertex);
             return mesh;
         },
            "Failed to extract collision data: 70000 vertices are more than 16-bit indices reach." },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Log.Clear();
        Mesh* mesh = row.make();
        EXPECT_FALSE(Extract(*mesh));
        if (row.message == nullptr)
            EXPECT_TRUE(m_Log.GetLines().empty());
        else
            EXPECT_EQ(m_Log.Count(row.message), 1);
    }
}

TEST_F(ExtractDataFromMeshTest, AProceduralCubeWeldsItsFaceCornersIntoEightPositions)
{
    Mesh* cube = MakeProcedural(kProceduralCube, 0);
    ASSERT_GT(cube->GetSubMeshCount(), 1u);
    ASSERT_TRUE(Extract(*cube));
    EXPECT_EQ(positions.size(), 8u);
    // Six faces of two triangles make 12 triangles, 36 indices; welding renumbers them but drops
    // none.
    EXPECT_EQ(indices.size(), 36u);
    // One entry for each mesh vertex before welding, not for each of the eight positions.
    EXPECT_EQ(remap.size(), cube->GetVertexCount());
    for (uint16_t index : indices)
        EXPECT_LT(index, 8u);
}
