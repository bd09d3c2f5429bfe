// Tests of vertex welding: merged copies, kept bone-weighted vertices, signed zeros, NaN, and
// input that is refused without change.
#include "Runtime/Misc/MeshWelding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "Runtime/Filters/Mesh/BoneInfluence.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Integer literals would deduce int, so callers that need 16-bit indices name the type.
template<class T>
dynamic_array<T> Array(std::initializer_list<T> values)
{
    dynamic_array<T> array(kMemTempAlloc);
    array.assign(values.begin(), values.end());
    return array;
}

// Copies into a standard vector, so that a whole array can be compared with an expected list in
// one check.
template<class T>
std::vector<T> Vector(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// Two bones at half weight each; the unused slots hold bone 0 at weight 0, so two results differ
// only in the bones passed in.
BoneInfluence Bones(int first, int second)
{
    return BoneInfluence { { 0.5f, 0.5f, 0, 0 }, { first, second, 0, 0 } };
}
}

TEST(MeshWelding, MergesCopiesOfOnePosition)
{
    dynamic_array<Vector3f> vertices = Array({ Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f(1, 2, 3) });
    dynamic_array<uint16_t> indices = Array<uint16_t>({ 0, 1, 2 });
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_EQ(vertices[0].z, 3.0f);
    EXPECT_EQ(Vector(indices), (std::vector<uint16_t> { 0, 0, 0 }));
    EXPECT_EQ(Vector(remap), (std::vector<uint16_t> { 0, 0, 0 }));
}

// Old vertices 0, 1 and 3 stay and become 0, 1 and 2, while 2 and 4 are copies of the first two.
// The indices run backwards, so that their rewritten values differ from remap itself: index 4
// becomes 1 and index 3 becomes 2.
TEST(MeshWelding, NumbersTheKeptVerticesInOrder)
{
    dynamic_array<Vector3f> vertices = Array({ Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 0, 0) });
    dynamic_array<uint16_t> indices = Array<uint16_t>({ 4, 3, 2, 1, 0 });
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[2].x, 2.0f);
    EXPECT_EQ(Vector(remap), (std::vector<uint16_t> { 0, 1, 0, 2, 1 }));
    EXPECT_EQ(Vector(indices), (std::vector<uint16_t> { 1, 2, 0, 1, 0 }));
}

TEST(MeshWelding, LeavesDistinctPositionsAlone)
{
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        dynamic_array<Vector3f> vertices;
    };
    Case cases[] = {
        { "distinct positions", Array({ Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0) }) },
        // NaN never equals itself.
        { "NaN copies", Array({ Vector3f(nan, 0, 0), Vector3f(nan, 0, 0) }) },
        { "no vertices", Array<Vector3f>({}) },
    };
    for (Case& c : cases)
    {
        const size_t count = c.vertices.size();
        dynamic_array<uint16_t> indices = Array<uint16_t>({ 0, 1, 0 });
        // Any index would be past an empty vertex array and take the refusing path, while this
        // case is about having nothing to merge.
        if (count == 0)
            indices.clear();
        const std::vector<uint16_t> before = Vector(indices);
        dynamic_array<uint16_t> remap(kMemTempAlloc);
        // False is the answer for nothing to merge as well as for bad input, so the sizes and
        // indices are checked too.
        EXPECT_FALSE(WeldVertexArray(c.vertices, indices, remap)) << c.name;
        EXPECT_EQ(c.vertices.size(), count) << c.name;
        EXPECT_EQ(Vector(indices), before) << c.name;
    }
}

TEST(MeshWelding, SignedZerosWeldWhereverTheyHash)
{
    // +0 and -0 are the same position; in a large table the two patterns would land in
    // different buckets unless -0 hashes as +0.
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    // The fillers have x from 1 to 1000, so none merges with another or with the zeros that
    // follow. With those two there are 1002 vertices, which makes a table of 1024 buckets.
    for (int i = 0; i < 1000; ++i)
        vertices.push_back(Vector3f((float)(i + 1), 5, 5));
    vertices.push_back(Vector3f(0.0f, 1.0f, 0.0f));
    vertices.push_back(Vector3f(-0.0f, 1.0f, -0.0f));
    dynamic_array<uint16_t> indices = Array<uint16_t>({ 1000, 1001, 3 });
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 1001u);
    // Vertex 1001 merges into 1000, and the filler index 3 keeps its number.
    EXPECT_EQ(Vector(indices), (std::vector<uint16_t> { 1000, 1000, 3 }));
}

// All positions are equal, so only the bones decide: the third vertex joins the first, and the
// second stays as number 1 with its own bones.
TEST(MeshWelding, BoneWeightsKeepVerticesApart)
{
    dynamic_array<Vector3f> vertices = Array({ Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1) });
    dynamic_array<BoneInfluence> skin = Array({ Bones(0, 1), Bones(0, 2), Bones(0, 1) });
    dynamic_array<uint16_t> indices = Array<uint16_t>({ 0, 1, 2 });
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    EXPECT_TRUE(WeldVertexArray(vertices, skin, indices, remap));
    ASSERT_EQ(vertices.size(), 2u);
    ASSERT_EQ(skin.size(), 2u);
    // Bone 2 belongs to the second vertex, which shows that the weights were kept in step with the
    // positions.
    EXPECT_EQ(skin[1].boneIndex[1], 2);
    EXPECT_EQ(Vector(indices), (std::vector<uint16_t> { 0, 1, 0 }));

    // Weights within a millionth are the same.
    dynamic_array<Vector3f> close = Array({ Vector3f(1, 1, 1), Vector3f(1, 1, 1) });
    BoneInfluence nudged = Bones(0, 1);
    // Half the tolerance, yet several float steps at 0.5, so the stored weight really changes.
    nudged.weight[0] += 0.0000005f;
    dynamic_array<BoneInfluence> closeSkin = Array({ Bones(0, 1), nudged });
    dynamic_array<uint16_t> closeIndices = Array<uint16_t>({ 1 });
    // The remap of the first weld is passed in again; the call resizes it from three entries to
    // two.
    EXPECT_TRUE(WeldVertexArray(close, closeSkin, closeIndices, remap));
    EXPECT_EQ(closeIndices[0], 0);
}

// Each case breaks one rule and meets the ones checked before it, so the logged message tells
// which check refused the input.
TEST(MeshWelding, RefusesInputItCannotWeld)
{
    struct Case
    {
        const char* name;
        size_t vertexCount;
        size_t skinCount;
        std::vector<uint16_t> indices;
        const char* message;
    };
    // A weight count of 0 selects the position-only form, so the first and last cases do not trip
    // the weight check. 65537 is one more than the limit.
    const Case cases[] = {
        { "index past the vertices", 2, 0, { 0, 2 }, "index 2 is past the 2 vertices" },
        { "bone weights of another count", 2, 1, { 0, 1 }, "1 bone weights for 2 vertices" },
        { "more vertices than 16 bits number", 65537, 0, { 0 }, "65537 vertices are more than 16-bit indices can number" },
    };
    for (const Case& c : cases)
    {
        TestLogCapture log;
        // All the vertices are copies of one position, so a weld that went ahead would shrink the
        // array and fail the size check below.
        dynamic_array<Vector3f> vertices(c.vertexCount, Vector3f(1, 1, 1), kMemTempAlloc);
        dynamic_array<BoneInfluence> skin(c.skinCount, Bones(0, 1), kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        indices.assign(c.indices.begin(), c.indices.end());
        dynamic_array<uint16_t> remap(kMemTempAlloc);
        EXPECT_FALSE(WeldVertexArray(vertices, skin, indices, remap)) << c.name;
        EXPECT_EQ(vertices.size(), c.vertexCount) << c.name;
        EXPECT_EQ(Vector(indices), c.indices) << c.name;
        // The expected text is only the part of the message that carries the numbers.
        EXPECT_TRUE(log.Contains(c.message)) << c.name;
    }
}
