// Tests of the mesh utilities: normals, surface area, the vertex-cache reordering (its choice
// rule against a plain scan of every triangle, and the cache hits meshoptimizer's analyser
// counts) and renumbering vertices by first use.
#include "Runtime/Filters/Mesh/MeshUtility.h"

#include <gtest/gtest.h>

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <vector>

#include "Runtime/Filters/Mesh/MeshTestFixture.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The helpers build inputs and a slow reference for the reordering; the tests then compare whole
// index lists rather than samples. Small cases have results worked out by hand, while shuffled
// grids and random triangles are checked against ReorderByScanning and meshoptimizer's analyser.
// The MeshFixture tests run the same functions through a Mesh, where submeshes, vertex channels,
// bone weights and blend shapes have to stay in step.
template<class T>
void Fill(dynamic_array<T>& array, std::initializer_list<T> values)
{
    array.assign(values.begin(), values.end());
}

std::vector<Vector3f> NormalsOf(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles)
{
    // Filled with 9s, so a normal that is not overwritten shows up, including that of an unused
    // vertex, which has to become zero.
    std::vector<Vector3f> normals(positions.size(), Vector3f(9.0f, 9.0f, 9.0f));
    CalculateNormals(StrideIterator<Vector3f>((void*)positions.data(), sizeof(Vector3f)), triangles.data(), (unsigned int)positions.size(),
        (unsigned int)(triangles.size() / 3), StrideIterator<Vector3f>(normals.data(), sizeof(Vector3f)));
    return normals;
}

void ExpectVector(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// The choice rule as written: every step scans all triangles left, in order.
std::vector<uint32_t> ReorderByScanning(const std::vector<uint32_t>& source, unsigned int vertexCount, bool mostCachedFirst)
{
    const size_t triangleCount = source.size() / 3;
    std::vector<uint8_t> cached(vertexCount, 0), done(triangleCount, 0);
    std::vector<int> cache(16, -1);
    std::vector<uint32_t> result;
    for (;;)
    {
        int64_t kept = -1;
        // Starting values just outside the score range of 1 to 4, so the first remaining triangle
        // is always taken.
        int keptScore = mostCachedFirst ? 0 : 5;
        for (size_t t = 0; t < triangleCount; ++t)
        {
            if (done[t])
                continue;
            const int score = 1 + cached[source[t * 3]] + cached[source[t * 3 + 1]] + cached[source[t * 3 + 2]];
            // The strict comparison keeps the first triangle among equals, the other the last, as
            // CacheScoreBuckets does with First and Last.
            if (mostCachedFirst ? score > keptScore : score <= keptScore)
            {
                kept = (int64_t)t;
                keptScore = score;
            }
            // For the most cached, stopping at 4 only saves time. For the least cached, stopping
            // at 1 is part of the rule: without it the <= would go on to the last uncached
            // triangle instead of the first.
            if ((mostCachedFirst && score == 4) || (!mostCachedFirst && score == 1))
                break;
        }
        if (kept < 0)
            return result;
        done[(size_t)kept] = 1;
        for (int corner = 0; corner < 3; ++corner)
        {
            const uint32_t vertex = source[(size_t)kept * 3 + corner];
            result.push_back(vertex);
            // A hit leaves the order of the FIFO alone, as in the optimiser.
            if (cached[vertex])
                continue;
            // The list always holds 16 entries, with -1 for the empty ones, so the front is the
            // one to evict.
            if (cache[0] != -1)
                cached[(size_t)cache[0]] = 0;
            cache.erase(cache.begin());
            cache.push_back((int)vertex);
            cached[vertex] = 1;
        }
    }
}

// A grid of quads, two triangles each, with the triangles shuffled.
std::vector<uint32_t> ShuffledGrid(unsigned int side, unsigned int seed)
{
    std::vector<std::array<uint32_t, 3> > triangles;
    for (unsigned int y = 0; y < side; ++y)
    {
        for (unsigned int x = 0; x < side; ++x)
        {
            // With side 20 the first quad has corners 0, 1, 21 and 22, giving triangles (0, 1, 21)
            // and (1, 22, 21). Neighbouring quads share vertices, which is what a good order can
            // exploit.
            const uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
            triangles.push_back({ a, b, c });
            triangles.push_back({ b, d, c });
        }
    }
    std::mt19937 random(seed);
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<uint32_t> indices;
    for (const auto& triangle : triangles)
        indices.insert(indices.end(), triangle.begin(), triangle.end());
    return indices;
}

// Vertices transformed per triangle for a 16-entry FIFO: 3 when every corner misses, lower when
// corners are reused.
float FifoMissRatio(const std::vector<uint32_t>& indices, unsigned int vertexCount)
{
    return meshopt_analyzeVertexCache(indices.data(), indices.size(), vertexCount, 16, 0, 0).acmr;
}
}

TEST(MeshNormals, FollowTheTrianglesWeightedByArea)
{
    // One triangle; vertex 3 is used by none.
    const std::vector<Vector3f> single = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 5, 5, 5 } };
    const std::vector<Vector3f> normals = NormalsOf(single, { 0, 1, 2 });
    for (int i = 0; i < 3; ++i)
        ExpectVector(normals[(size_t)i], Vector3f(0, 0, 1), "corner of the single triangle");
    ExpectVector(normals[3], Vector3f(0, 0, 0), "unused vertex");

    // A small triangle facing +z and a large one facing +x share vertex 0: its normal leans
    // towards +x.
    const std::vector<Vector3f> hinge = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 4, 0 }, { 0, 0, 4 } };
    // The face vectors are (0, 0, 1) for the small triangle and (16, 0, 0) for the large one, so
    // vertex 0 sums to (16, 0, 1). Normalising each face first would give x and z equal weight,
    // and the comparison below would fail.
    const std::vector<Vector3f> bent = NormalsOf(hinge, { 0, 1, 2, 0, 3, 4 });
    ExpectVector(bent[0], Normalize(Vector3f(16, 0, 1)), "shared vertex");
    EXPECT_GT(bent[0].x, bent[0].z);
}

TEST_F(MeshFixture, RecalculateNormalsAddsTheChannel)
{
    Mesh* mesh = MakeMesh();
    // The edges from vertex 0 are (0, 0, 1) and (1, 0, 0), whose cross product is (0, 1, 0).
    // Vertex 3 belongs to no triangle.
    const Vector3f positions[4] = { { 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 0 }, { 7, 7, 7 } };
    mesh->SetVertices(positions, 4);
    const uint32_t indices[3] = { 0, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles));
    // Makes sure the channel is missing beforehand, so the check after the call shows that the
    // call added it.
    ASSERT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    mesh->RecalculateNormals();
    ASSERT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    Vector3f normals[4];
    mesh->ExtractNormalArray(normals);
    ExpectVector(normals[0], Vector3f(0, 1, 0), "triangle in the xz plane");
    ExpectVector(normals[3], Vector3f(0, 0, 0), "unused vertex");
}

TEST(MeshSurfaceArea, TransformsThePositionsAndSumsTheTriangles)
{
    dynamic_array<Vector3f> square(kMemTempAlloc);
    Fill(square, { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) });
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    Fill(triangles, { 0u, 1u, 2u, 0u, 2u, 3u });
    Matrix4x4f doubled;
    doubled.SetScale(Vector3f(2, 2, 2));
    // The unit square has area 1; doubling both of its sides makes 4, that is 2 for each triangle.
    EXPECT_FLOAT_EQ(CalculateSurfaceArea(doubled, triangles, square), 4.0f);
    ExpectVector(square[2], Vector3f(2, 2, 0), "positions hold the scaled points");

    // Two indices make no triangle, so the area is exactly 0.
    dynamic_array<uint32_t> tooFew(kMemTempAlloc);
    Fill(tooFew, { 0u, 1u });
    EXPECT_EQ(CalculateSurfaceArea(Matrix4x4f::identity, tooFew, square), 0.0f);
}

TEST(VertexCacheOptimizer, EmitsTheTriangleOfCachedCornersNext)
{
    // The last triangle reuses all three corners of the first.
    const std::vector<uint32_t> source = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 1, 0 };
    std::vector<uint32_t> destination(source.size());
    VertexCacheOptimizer optimizer;
    ASSERT_TRUE(optimizer.OptimizeTriangles(destination.data(), 9, source.data(), 4));
    // After 0, 1, 2 the last triangle has all corners cached and a score of 4, so it passes the
    // two uncached ones, which follow in source order. Its corners are the 3 hits; the 9 distinct
    // vertices fit in 16 slots and miss once each.
    EXPECT_EQ(destination, (std::vector<uint32_t> { 0, 1, 2, 2, 1, 0, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(optimizer.GetHits(), 3u);
    EXPECT_EQ(optimizer.GetMisses(), 9u);
}

// Compares complete output orders, so a wrong tie-break shows up even where the number of misses
// would stay the same.
TEST(VertexCacheOptimizer, ChoosesAsAScanOfEveryTriangleWould)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        unsigned int vertexCount;
    };
    std::mt19937 random(7);
    // 600 triangles over only 90 vertices give each vertex about 20 uses, so scores change often,
    // and some triangles name a vertex twice.
    std::vector<uint32_t> randomSoup;
    for (int i = 0; i < 3 * 600; ++i)
        randomSoup.push_back((uint32_t)(random() % 90));
    const Case cases[] = {
        { "shuffled grid", ShuffledGrid(20, 1), 21 * 21 },
        // Repeated corners count once per corner.
        { "random soup with degenerate triangles", randomSoup, 90 },
        { "two triangles", { 0, 1, 2, 2, 1, 3 }, 4 },
        { "no triangles", {}, 0 },
    };
    for (const Case& c : cases)
    {
        const unsigned int triangleCount = (unsigned int)(c.indices.size() / 3);
        std::vector<uint32_t> optimized(c.indices.size()), deoptimized(c.indices.size());
        VertexCacheOptimizer optimizer;
        VertexCacheDeOptimizer deoptimizer;
        ASSERT_TRUE(optimizer.OptimizeTriangles(optimized.data(), c.vertexCount, c.indices.data(), triangleCount)) << c.name;
        ASSERT_TRUE(deoptimizer.DeOptimizeTriangles(deoptimized.data(), c.vertexCount, c.indices.data(), triangleCount)) << c.name;
        // The scan recounts every score from the cache flags at each step, so it would expose a
        // bucket that has drifted from the real state.
        EXPECT_EQ(optimized, ReorderByScanning(c.indices, c.vertexCount, true)) << c.name;
        EXPECT_EQ(deoptimized, ReorderByScanning(c.indices, c.vertexCount, false)) << c.name;
    }
}

TEST(VertexCacheOptimizer, RaisesTheHitRateOfASixteenEntryFifo)
{
    const unsigned int side = 40;
    const unsigned int vertexCount = (side + 1) * (side + 1);
    const std::vector<uint32_t> shuffled = ShuffledGrid(side, 3);
    std::vector<uint32_t> optimized(shuffled.size()), deoptimized(shuffled.size());
    VertexCacheOptimizer optimizer;
    ASSERT_TRUE(optimizer.OptimizeTriangles(optimized.data(), vertexCount, shuffled.data(), (unsigned int)(shuffled.size() / 3)));
    VertexCacheDeOptimizer deoptimizer;
    // The de-optimiser starts from the optimised order, so it has to undo a good order rather than
    // keep a bad one.
    ASSERT_TRUE(deoptimizer.DeOptimizeTriangles(deoptimized.data(), vertexCount, optimized.data(), (unsigned int)(optimized.size() / 3)));

    // Misses per triangle: a shuffled grid misses nearly every corner, a well ordered one about
    // one vertex per triangle.
    const float before = FifoMissRatio(shuffled, vertexCount);
    const float after = FifoMissRatio(optimized, vertexCount);
    EXPECT_GT(before, 2.0f);
    EXPECT_LT(after, 1.2f);
    EXPECT_GT(FifoMissRatio(deoptimized, vertexCount), after);
    // The optimiser's own model is that FIFO: its misses are the analyser's transformed vertices.
    EXPECT_EQ(optimizer.GetMisses(), meshopt_analyzeVertexCache(optimized.data(), optimized.size(), vertexCount, 16, 0, 0).vertices_transformed);
    // Every triangle is still there.
    auto sortedTriangles = [](const std::vector<uint32_t>& indices) {
        // Sorting whole triangles ignores their order but keeps the corner order within each one,
        // so a lost, repeated or rewound triangle makes the lists differ.
        std::vector<std::array<uint32_t, 3> > triangles;
        for (size_t i = 0; i < indices.size(); i += 3)
            triangles.push_back({ indices[i], indices[i + 1], indices[i + 2] });
        std::sort(triangles.begin(), triangles.end());
        return triangles;
    };
    EXPECT_EQ(sortedTriangles(optimized), sortedTriangles(shuffled));
}

TEST(VertexCacheOptimizer, RefusesIndicesPastTheVertices)
{
    TestLogCapture log;
    const std::vector<uint32_t> source = { 0, 1, 5 };
    // 77 appears nowhere in the source, so equality below proves that the refused call still
    // filled the destination.
    std::vector<uint32_t> destination(3, 77);
    VertexCacheOptimizer optimizer;
    EXPECT_FALSE(optimizer.OptimizeTriangles(destination.data(), 3, source.data(), 1));
    EXPECT_EQ(destination, source);
    EXPECT_TRUE(log.Contains("index 5 is not below the vertex count 3"));
}

TEST_F(MeshFixture, OptimizeIndexBuffersReordersEverySubmesh)
{
    Mesh* mesh = MakeTriangleMesh(12);
    mesh->SetSubMeshCount(2);
    // Both submeshes have the same pattern, the second shifted by 6, so each has one triangle that
    // should move forward to second place.
    const uint32_t first[] = { 0, 1, 2, 3, 4, 5, 2, 1, 0 };
    const uint32_t second[] = { 6, 7, 8, 9, 10, 11, 8, 7, 6 };
    ASSERT_TRUE(mesh->SetIndices(first, 9, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(second, 9, 1, kPrimitiveTriangles));
    OptimizeIndexBuffers(*mesh);
    Mesh::TemporaryIndexContainer triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles, 1);
    // Triangle (8, 7, 6) has moved up behind (6, 7, 8), whose corners it reuses.
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()), (std::vector<uint32_t> { 6, 7, 8, 8, 7, 6, 9, 10, 11 }));
    DeOptimizeIndexBuffers(*mesh);
    mesh->GetTriangles(triangles, 0);
    // Submesh 0 was 0 1 2, 2 1 0, 3 4 5 after optimising. With 0, 1, 2 cached, the de-optimiser
    // prefers the uncached 3 4 5, which brings back the starting order.
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5, 2, 1, 0 }));
}

TEST_F(MeshFixture, RenumberingKeepsTheVerticesTrianglesUseInFirstUseOrder)
{
    Mesh* mesh = MakeMesh();
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> skin;
    for (int i = 0; i < 10; ++i)
    {
        // Position, uv and bone index all carry the vertex's old number, so each one can be traced
        // after the renumbering.
        positions.push_back(Vector3f((float)i, 0, 0));
        uvs.push_back(Vector2f((float)i, (float)-i));
        skin.push_back(BoneInfluence { { 1, 0, 0, 0 }, { i, 0, 0, 0 } });
    }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetUv(0, uvs.data(), uvs.size());
    ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), skin.size()));
    // Deliberately not ascending: new numbers follow first use, so 5, 2, 9 become 0, 1, 2, and the
    // other seven vertices are dropped.
    const uint32_t triangle[] = { 5, 2, 9 };
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));

    // Two shapes: the first moves vertices 2 and 4 (4 is dropped), the second vertices 9 and 3.
    BlendShapeData shapes;
    auto shapeVertex = [](uint32_t index) { BlendShapeVertex vertex = {}; vertex.vertex = Vector3f((float)index, 0, 0); vertex.index = index; return vertex; };
    // In the first range the dropped vertex 4 stands before the kept 2, so it has to be sorted to
    // the end before it can be cut off.
    Fill(shapes.vertices, { shapeVertex(4), shapeVertex(2), shapeVertex(9), shapeVertex(3) });
    Fill(shapes.shapes, { BlendShape { 0, 2, false, false }, BlendShape { 2, 2, false, false } });
    mesh->SwapBlendShapeData(shapes);

    OptimizeReorderVertexBuffer(*mesh);

    ASSERT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t> { 0, 1, 2 }));
    Vector3f reordered[3];
    Vector2f reorderedUvs[3];
    mesh->ExtractVertexArray(reordered);
    mesh->ExtractUvArray(0, reorderedUvs);
    // The old vertex expected at each new number, which is the order of the triangle's corners.
    const int oldOf[3] = { 5, 2, 9 };
    for (int j = 0; j < 3; ++j)
    {
        EXPECT_EQ(reordered[j].x, (float)oldOf[j]) << "vertex " << j;
        EXPECT_EQ(reorderedUvs[j].y, (float)-oldOf[j]) << "uv " << j;
        EXPECT_EQ(mesh->GetSkin()[(size_t)j].boneIndex[0], oldOf[j]) << "bone weight " << j;
    }
    const BlendShapeData& result = mesh->GetBlendShapeData();
    // One vertex goes from each shape, leaving two of four.
    ASSERT_EQ(result.vertices.size(), 2u);
    ASSERT_EQ(result.shapes.size(), 2u);
    EXPECT_EQ(result.shapes[0].firstVertex, 0u);
    EXPECT_EQ(result.shapes[0].vertexCount, 1u);
    EXPECT_EQ(result.vertices[0].index, 1u);
    // The second range started at 2 and moved down by the one entry removed from the first.
    EXPECT_EQ(result.shapes[1].firstVertex, 1u);
    EXPECT_EQ(result.shapes[1].vertexCount, 1u);
    EXPECT_EQ(result.vertices[1].index, 2u);
    // The shape's offset data moved along with its index: old vertex 9, now number 2, still
    // carries x = 9.
    EXPECT_EQ(result.vertices[1].vertex.x, 9.0f);
}
