// Tests of the transformed packed copy: what each channel becomes, the order channels are
// packed in (tangent last), and the output stride of the channels present.
#include "Runtime/GfxDevice/TransformVertex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// One interleaved source vertex holding every channel, as a mesh's single stream does.
struct PackSourceVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float tangent[4];
};

// k goes into the position's x, the colour's alpha and the second component of both uv sets; the
// rest is the same in each vertex. With k = 1, x is 2, alpha is 41 and uv0 is (0.25, 1), so a
// vertex read at the wrong stride shows up.
PackSourceVertex MakeSourceVertex(float k)
{
    return PackSourceVertex { { 1 + k, 1, 1 }, { 0, 1, 0 }, { 10, 20, 30, (uint8_t)(40 + k) }, { 0.25f, k }, { 0.5f, k }, { 1, 0, 0, -1 } };
}

// A null pointer marks a channel as absent. The stride is the whole struct's size whichever member
// is given, because the channels are interleaved.
StridedChannel Channel(const void* member, bool present)
{
    return StridedChannel { present ? static_cast<const uint8_t*>(member) : nullptr, sizeof(PackSourceVertex) };
}

// The offset counts bytes, not floats, and must leave four bytes before the end. Copying the bytes
// out avoids reading a float through a pointer into a byte array.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Maps x to 2x + 1 and y and z to 2y and 2z, so the source point (1, 1, 1) becomes (3, 2, 2).
Matrix4x4f ScaleTwoMoveAlongX()
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, 0, 0), Quaternionf::identity, Vector3f(2, 2, 2));
    return matrix;
}
}

TEST(TransformVertex, EveryChannelIsPackedInOrderWithTheTangentLast)
{
    const std::vector<PackSourceVertex> source = { MakeSourceVertex(0), MakeSourceVertex(1) };
    const PackSourceVertex& first = source[0];
    // With every channel present a vertex takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes. The eight
    // extra bytes keep their fill value unless something writes too far.
    std::vector<uint8_t> out(2 * 60 + 8, 0xCD);
    TransformVerticesStridedREF(Channel(first.position, true), Channel(first.normal, true), Channel(first.color, true), Channel(first.uv0, true), Channel(first.uv1, true), Channel(first.tangent, true), out.data(), ScaleTwoMoveAlongX(), 2);

    for (size_t vertex = 0; vertex < 2; ++vertex)
    {
        const size_t base = vertex * 60;
        const float k = (float)vertex;
        // The point takes the scale and the move; the directions only lose the uniform scale.
        EXPECT_FLOAT_EQ(FloatAt(out, base + 0), 3 + 2 * k);
        EXPECT_FLOAT_EQ(FloatAt(out, base + 4), 2);
        EXPECT_FLOAT_EQ(FloatAt(out, base + 8), 2);
        // The normal is still (0, 1, 0): the matrix's scale of 2 does not lengthen it and its move
        // does not shift it.
        EXPECT_FLOAT_EQ(FloatAt(out, base + 12), 0);
        EXPECT_FLOAT_EQ(FloatAt(out, base + 16), 1);
        EXPECT_FLOAT_EQ(FloatAt(out, base + 20), 0);
        EXPECT_EQ(out[base + 24], 10);
        // Alpha is the colour byte that differs between the vertices: 40, then 41.
        EXPECT_EQ(out[base + 27], 40 + vertex);
        EXPECT_EQ(FloatAt(out, base + 28), 0.25f);
        EXPECT_EQ(FloatAt(out, base + 32), k);
        EXPECT_EQ(FloatAt(out, base + 36), 0.5f);
        EXPECT_EQ(FloatAt(out, base + 40), k);
        // The tangent follows uv1, at 12 + 12 + 4 + 8 + 8 = 44, and keeps its length of 1 under
        // the scale.
        EXPECT_FLOAT_EQ(FloatAt(out, base + 44), 1);
        EXPECT_FLOAT_EQ(FloatAt(out, base + 48), 0);
        EXPECT_FLOAT_EQ(FloatAt(out, base + 52), 0);
        EXPECT_EQ(FloatAt(out, base + 56), -1.0f) << "the tangent's sign is copied";
    }
    for (size_t i = 120; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xCD) << "nothing is written past the last vertex";
}

TEST(TransformVertex, TheOutputStrideIsThatOfTheChannelsPresent)
{
    const std::vector<PackSourceVertex> source = { MakeSourceVertex(0), MakeSourceVertex(1), MakeSourceVertex(2) };
    const PackSourceVertex& first = source[0];
    const struct
    {
        const char* name;
        bool normal, color, uv0, uv1, tangent;
        size_t stride;
        // Counted from the start of a vertex, and 0 in rows without a tangent. Without the normals
        // it is 12 + 4 + 8 + 8 = 32, and the stride is 32 + 16 = 48.
        size_t tangentOffset;
    } rows[] = {
        { "positions only", false, false, false, false, false, 12, 0 },
        { "positions and colours", false, true, false, false, false, 16, 0 },
        { "positions and the second uv set", false, false, false, true, false, 20, 0 },
        { "positions, normals and tangents", true, false, false, false, true, 40, 24 },
        { "all but the normals", false, true, true, true, true, 48, 32 },
    };
    for (const auto& row : rows)
    {
        std::vector<uint8_t> out(3 * row.stride + 8, 0xCD);
        TransformVerticesStridedREF(Channel(first.position, true), Channel(first.normal, row.normal), Channel(first.color, row.color), Channel(first.uv0, row.uv0), Channel(first.uv1, row.uv1), Channel(first.tangent, row.tangent), out.data(), ScaleTwoMoveAlongX(), 3);
        // Each vertex's position starts one stride after the last one's.
        for (size_t vertex = 0; vertex < 3; ++vertex)
            EXPECT_FLOAT_EQ(FloatAt(out, vertex * row.stride), 3 + 2 * (float)vertex) << row.name;
        if (row.tangent)
        {
            // The sign is the tangent's fourth float, 12 bytes in. Reading it in the third vertex
            // checks the stride and the offset together.
            EXPECT_EQ(FloatAt(out, 2 * row.stride + row.tangentOffset + 12), -1.0f) << row.name;
        }
        if (row.uv1 && !row.uv0)
        {
            // With uv0 absent, uv1 moves up to byte 12, right behind the position. Its second
            // float is then at 16 and holds k, which is 2 in the third vertex.
            EXPECT_EQ(FloatAt(out, 2 * row.stride + 16), 2.0f) << row.name;
        }
        EXPECT_EQ(out[3 * row.stride], 0xCD) << row.name;
    }
}
