// Combining meshes: offsets of merged indices, mirrored placements, channels filled in for meshes
// that lack them, lightmap coordinates, normals under scale, bone indices, the messages of the
// script call, and combinations past 16-bit indices.
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/MeshTestFixture.h"

namespace
{
// Each test builds small meshes, passes them through the combining calls and judges the result by
// reading the target mesh back and counting logged messages. MakeQuad supplies the source
// geometry, Instance and List put it into the argument form, and Channel copies one vertex channel
// out for comparison. The expected numbers follow from the quad's four vertices and six indices: a
// second quad in the same target starts at vertex 4. Several tests combine into the same target
// repeatedly, so they also rely on a combination replacing what the mesh held before.
Matrix4x4f Translation(const Vector3f& offset)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(offset);
    return matrix;
}

// A negative component gives a mirroring matrix, which the winding test uses with -1 along x.
Matrix4x4f Scaling(const Vector3f& scale)
{
    Matrix4x4f matrix;
    matrix.SetScale(scale);
    return matrix;
}

class MeshCombinerTest : public MeshFixture
{
protected:
    // A quad of two triangles at (0..1, 0..1, 0); with every channel when full.
    Mesh* MakeQuad(const char* name, bool full)
    {
        Mesh* mesh = MakeMesh();
        mesh->SetName(name);
        // Vertex 3 is the far corner (1, 1), so in a second quad it becomes vertex 7, the one the
        // tests look at to see a placement.
        const Vector3f positions[] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0) };
        mesh->SetVertices(positions, 4);
        const Vector2f uvs[] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1) };
        mesh->SetUv(0, uvs, 4);
        // A quad that is not full has positions and one set of texture coordinates, which leaves
        // the other channels for the combiner to fill. The values set here differ from the fill
        // values the tests expect, so a copied value cannot pass for a filled one.
        if (full)
        {
            const Vector3f normals[4] = { Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1) };
            mesh->SetNormals(normals, 4);
            const Vector4f tangents[4] = { Vector4f(0, 1, 0, -1), Vector4f(0, 1, 0, -1), Vector4f(0, 1, 0, -1), Vector4f(0, 1, 0, -1) };
            mesh->SetTangents(tangents, 4);
            const ColorRGBA32 colors[4] = { ColorRGBA32(10, 20, 30, 40), ColorRGBA32(10, 20, 30, 40), ColorRGBA32(10, 20, 30, 40), ColorRGBA32(10, 20, 30, 40) };
            mesh->SetColors(colors, 4);
        }
        // The triangles share the edge between vertices 1 and 2, and both are wound so that the
        // cross product of their edges points along -z, like the normals above.
        const uint32_t indices[] = { 0, 2, 1, 1, 2, 3 };
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a mesh.
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles));
        return mesh;
    }

    // The submesh, lightmap scale and offset, and vertex offset keep their defaults; a test that
    // needs others changes the returned copy.
    static CombineInstance Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f::identity)
    {
        CombineInstance instance;
        instance.mesh = mesh;
        instance.transform = transform;
        return instance;
    }

    // The order in the braces matters: it decides where each instance's vertices start and,
    // without merging, which submesh it becomes.
    static CombineInstances List(std::initializer_list<CombineInstance> instances)
    {
        CombineInstances list(kMemTempAlloc);
        for (const CombineInstance& instance : instances)
            list.push_back(instance);
        return list;
    }

    template<class T>
    static std::vector<T> Channel(const Mesh& mesh, void (Mesh::*extract)(T*) const)
    {
        // Sized before the extract method writes through the raw pointer. Callers index the result
        // unchecked, so a test reading element 7 asserts the vertex count first.
        std::vector<T> values(mesh.GetVertexCount());
        (mesh.*extract)(values.data());
        return values;
    }
};
}

TEST_F(MeshCombinerTest, MergedInstancesGetOneSubmeshWithTheSecondsIndicesOffset)
{
    Mesh* quad = MakeQuad("Quad", true);
    Mesh* target = MakeMesh();
    target->SetName("Target");
    CombineMeshes(List({ Instance(quad), Instance(quad, Translation(Vector3f(5, 0, 0))) }), *target, true, true);
    ASSERT_EQ(target->GetVertexCount(), 8u);
    EXPECT_EQ(target->GetSubMeshCount(), 1u);
    // The second half is the first with 4 added to each index, the number of vertices the first
    // quad brought in.
    EXPECT_EQ(Triangles(*target), (std::vector<uint32_t>{ 0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7 }));
    // Vertex 7 is the second quad's corner (1, 1, 0) moved by 5 along x.
    EXPECT_EQ(Channel(*target, &Mesh::ExtractVertexArray)[7], Vector3f(6, 1, 0));
    // The two quads span x from 0 to 6 and y from 0 to 1, and the extent is half of that.
    EXPECT_EQ(target->GetBounds().m_Extent, Vector3f(3.0f, 0.5f, 0.0f)) << "bounds recalculated";
    EXPECT_STREQ(target->GetName(), "Target");

    // One submesh per instance; without matrices the positions are copied.
    CombineMeshes(List({ Instance(quad), Instance(quad, Translation(Vector3f(5, 0, 0))) }), *target, false, false);
    ASSERT_EQ(target->GetSubMeshCount(), 2u);
    Mesh::TemporaryIndexContainer second(kMemTempAlloc);
    target->GetTriangles(second, 1);
    // A submesh of its own does not restart the numbering: the indices still address the vertices
    // shared by the whole target.
    EXPECT_EQ(std::vector<uint32_t>(second.begin(), second.end()), (std::vector<uint32_t>{ 4, 6, 5, 5, 6, 7 }));
    EXPECT_EQ(Channel(*target, &Mesh::ExtractVertexArray)[7], Vector3f(1, 1, 0));
}

TEST_F(MeshCombinerTest, AMirroringPlacementReversesTheIndexOrder)
{
    Mesh* quad = MakeQuad("Quad", true);
    Mesh* target = MakeMesh();
    CombineMeshes(List({ Instance(quad, Scaling(Vector3f(-1, 1, 1))) }), *target, true, true);
    // The whole list 0 2 1 1 2 3 is read backwards. That reverses the winding of both triangles
    // and so makes up for the mirror turning them over, while the triangles themselves change
    // places.
    EXPECT_EQ(Triangles(*target), (std::vector<uint32_t>{ 3, 2, 1, 1, 2, 0 }));
}

TEST_F(MeshCombinerTest, MissingChannelsAreFilledAndLightmapCoordinatesScaled)
{
    Mesh* full = MakeQuad("Full", true);
    Mesh* bare = MakeQuad("Bare", false);
    Mesh* target = MakeMesh();
    CombineInstance lightmapped = Instance(bare);
    // Coordinates are halved, then moved by 0.25 along x.
    lightmapped.lightmapScaleOffset = Vector4f(0.5f, 0.5f, 0.25f, 0.0f);
    CombineMeshes(List({ Instance(full), lightmapped }), *target, true, true);
    ASSERT_EQ(target->GetVertexCount(), 8u);

    const std::vector<Vector3f> normals = Channel(*target, &Mesh::ExtractNormalArray);
    EXPECT_EQ(normals[0], Vector3f(0, 0, -1));
    EXPECT_EQ(normals[4], Vector3f(0, 1, 0));
    const std::vector<Vector4f> tangents = Channel(*target, &Mesh::ExtractTangentArray);
    EXPECT_EQ(tangents[0], Vector4f(0, 1, 0, -1));
    EXPECT_EQ(tangents[4], Vector4f(1, 0, 0, 1));
    const std::vector<ColorRGBA32> colors = Channel(*target, &Mesh::ExtractColorArray);
    EXPECT_EQ(colors[0], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(colors[4], ColorRGBA32(255, 255, 255, 255));
    // The first instance's lightmap coordinates are its first set unchanged; the second's are
    // its first set scaled and moved.
    std::vector<Vector2f> lightmap(8);
    // Neither quad has a second set of texture coordinates, so what is read here was made from the
    // first set.
    target->ExtractUvArray(1, lightmap.data());
    EXPECT_EQ(lightmap[3], Vector2f(1, 1));
    // Vertex 7 has the coordinates (1, 1): 1 * 0.5 + 0.25 = 0.75 and 1 * 0.5 + 0 = 0.5.
    EXPECT_EQ(lightmap[7], Vector2f(0.75f, 0.5f));
    // Vertex 4 has the coordinates (0, 0), which leaves the bare offset.
    EXPECT_EQ(lightmap[4], Vector2f(0.25f, 0.0f));
}

TEST_F(MeshCombinerTest, NormalsStayUnitLengthUnderScale)
{
    Mesh* quad = MakeQuad("Quad", true);
    // The normal has to lie between the axes: (0, 0, -1) would keep its direction under both
    // scales and could not tell the normal matrix from the plain one.
    const Vector3f tilted[4] = { Normalize(Vector3f(1, 1, 0)), Normalize(Vector3f(1, 1, 0)), Normalize(Vector3f(1, 1, 0)), Normalize(Vector3f(1, 1, 0)) };
    quad->SetNormals(tilted, 4);
    Mesh* target = MakeMesh();
    const struct
    {
        Vector3f scale;
        Vector3f normal;
    } cases[] = {
        { Vector3f(2, 2, 2), Normalize(Vector3f(1, 1, 0)) },
        // The normal matrix of a stretch along x leans the normal away from x.
        { Vector3f(2, 1, 1), Normalize(Vector3f(0.5f, 1, 0)) },
    };
    // For the stretch, the plain matrix would give (2, 1, 0). Dividing by the scale gives (0.5, 1,
    // 0) instead, about (0.447, 0.894, 0) at unit length.
    for (const auto& test : cases)
    {
        CombineMeshes(List({ Instance(quad, Scaling(test.scale)) }), *target, true, true);
        const Vector3f normal = Channel(*target, &Mesh::ExtractNormalArray)[0];
        // The z component is not compared below, but once x and y match, a length of 1 leaves it
        // near 0.
        EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-5f);
        EXPECT_NEAR(normal.x, test.normal.x, 1e-5f);
        EXPECT_NEAR(normal.y, test.normal.y, 1e-5f);
    }
}

TEST_F(MeshCombinerTest, BoneIndicesAreOffsetByTheBindPosesBefore)
{
    Mesh* skinned = MakeQuad("Skinned", true);
    // The braces zero the other weights and bone indices, so each vertex hangs on bone 1 alone.
    BoneInfluence influence = {};
    influence.weight[0] = 1.0f;
    influence.boneIndex[0] = 1;
    const BoneInfluence influences[4] = { influence, influence, influence, influence };
    ASSERT_TRUE(skinned->SetBoneWeights(influences, 4));
    const Matrix4x4f poses[2] = { Matrix4x4f::identity, Translation(Vector3f(1, 0, 0)) };
    skinned->SetBindposes(poses, 2);
    Mesh* plain = MakeQuad("Plain", true);
    Mesh* target = MakeMesh();
    // The same mesh used twice still brings its two bind poses twice. Its bone 1 becomes 1 + 2 = 3
    // in the second instance, and the plain quad adds no poses, which makes 4 in all.
    CombineMeshes(List({ Instance(skinned), Instance(skinned), Instance(plain) }), *target, true, true);
    // One influence per vertex, 3 * 4 = 12, including the vertices of the mesh without bones.
    ASSERT_EQ(target->GetSkin().size(), 12u);
    EXPECT_EQ(target->GetSkin()[0].boneIndex[0], 1);
    EXPECT_EQ(target->GetSkin()[4].boneIndex[0], 3);
    EXPECT_EQ(target->GetSkin()[8].weight[0], 0.0f) << "a mesh without bones gets no influence";
    EXPECT_EQ(target->GetSkin()[8].boneIndex[0], 0);
    EXPECT_EQ(target->GetBindposes().size(), 4u);
    // No name hashes were set on the sources, yet the target has to hold one per bind pose.
    EXPECT_EQ(target->GetBoneNameHashes().size(), 4u);
}

TEST_F(MeshCombinerTest, RefusalsAndWarningsOfTheScriptCall)
{
    Mesh* quad = MakeQuad("Quad", true);
    Mesh* locked = MakeQuad("Locked", true);
    locked->SetIsReadable(false);
    Mesh* target = MakeMesh();
    target->SetName("Target");
    const std::vector<Vector3f> before = { Vector3f(9, 9, 9) };
    // A single vertex at a place no quad reaches marks the target, so any change by a refused call
    // shows in both count and position.
    target->SetVertices(before.data(), 1);

    // The case that does combine has to stay last: it replaces the marker vertex that the refused
    // cases expect to find.
    const struct
    {
        const char* name;
        CombineInstances instances;
        Mesh* into;
        const char* message;
        bool combined;
    } cases[] = {
        { "locked target", List({ Instance(quad) }), locked, "Cannot combine into mesh that does not allow access: Locked", false },
        { "locked source", List({ Instance(locked) }), target, "Cannot combine mesh that does not allow access: Locked", false },
        { "target in input", List({ Instance(quad), Instance(target) }), target, "Cannot combine into a mesh that is also in the CombineInstances input: Target", false },
        { "null instance", List({ Instance(nullptr), Instance(quad) }), target, "Combine mesh instance 0 is null.", true },
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new capture for each case, so that a count of 1 belongs to that case alone.
        TestLogCapture log;
        CombineMeshes(test.instances, *test.into, true, true);
        EXPECT_EQ(log.Count(test.message), 1);
        EXPECT_EQ(target->GetVertexCount(), test.combined ? 4u : 1u);
        if (!test.combined)
        {
            EXPECT_EQ(Channel(*target, &Mesh::ExtractVertexArray)[0], Vector3f(9, 9, 9));
        }
    }

    // A submesh out of range is warned of and contributes nothing; in the per-instance mode a
    // null instance's submesh stays empty.
    TestLogCapture log;
    CombineInstance outOfRange = Instance(quad);
    outOfRange.submesh = 3;
    CombineMeshes(List({ Instance(nullptr), outOfRange, Instance(quad) }), *target, false, true);
    EXPECT_EQ(log.Count("Submesh index 3 is invalid for mesh Quad."), 1);
    EXPECT_EQ(target->GetVertexCount(), 4u);
    ASSERT_EQ(target->GetSubMeshCount(), 3u);
    EXPECT_EQ(target->GetSubMeshFast(0).indexCount, 0u);
    EXPECT_EQ(target->GetSubMeshFast(1).indexCount, 0u);
    Mesh::TemporaryIndexContainer third(kMemTempAlloc);
    target->GetTriangles(third, 2);
    // The indices start at 0 because the two instances before added no vertices and so did not
    // move the running offset.
    EXPECT_EQ(std::vector<uint32_t>(third.begin(), third.end()), (std::vector<uint32_t>{ 0, 2, 1, 1, 2, 3 }));
}

TEST_F(MeshCombinerTest, MoreVerticesThan16BitIndicesReachAreRefused)
{
    Mesh* big = MakeTriangleMesh(40000);
    Mesh* target = MakeMesh();
    target->SetName("Target");
    const Vector3f before[] = { Vector3f(9, 9, 9) };
    target->SetVertices(before, 1);
    TestLogCapture log;
    CombineMeshes(List({ Instance(big), Instance(big) }), *target, true, true);
    EXPECT_EQ(log.Count("Cannot combine meshes into Target: the combined mesh would have more than 65535 vertices, which 16-bit indices cannot address."), 1);
    EXPECT_EQ(target->GetVertexCount(), 1u) << "left as it was";

    // Indices based past 16 bits by a script's vertex offset are refused too.
    CombineInstance shifted = Instance(MakeQuad("Quad", true));
    // The quad's indices 0 and 1 would still fit as 65534 and 65535, but 2 and 3 would become
    // 65536 and 65537.
    shifted.vertexOffset = 65534;
    // The last argument makes the instance's own vertex offset count instead of a running one.
    CombineMeshIndicesForStaticBatching(List({ shifted }), *target, false, true);
    EXPECT_EQ(log.Count("Cannot combine the indices of mesh Quad at vertex offset 65534: they would not fit 16-bit indices."), 1);
    // The submesh exists but is left empty, since the instance's indices are refused as a whole.
    EXPECT_EQ(target->GetSubMeshFast(0).indexCount, 0u);
}
