// Tests of a mesh's blend-shape data: frames keep only significant deltas and know which kinds
// they hold, channels are named by CRC-32 and found by exact name, and stored blend shapes that
// do not fit their mesh are refused on load.
#include "Runtime/Filters/Mesh/BlendShapeData.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/Mesh/MeshTestFixture.h"

namespace
{
// The frame tests feed small hand-made delta arrays to SetBlendShapeVertices and check the records
// and flags it leaves. The channel test names channels and looks them up again. The loading test
// works on whole meshes: it swaps shapes into a triangle mesh, writes the mesh to bytes, reads
// those into a second mesh and checks the log and what the second mesh holds. This helper turns a
// braced list into the array type the calls take.
dynamic_array<Vector3f> Deltas(std::vector<Vector3f> values)
{
    dynamic_array<Vector3f> deltas(kMemTempAlloc);
    for (const Vector3f& value : values)
        deltas.push_back(value);
    return deltas;
}

// An empty array means the frame has no deltas of that kind, which passes the size check whatever
// the vertex count.
const dynamic_array<Vector3f> kNoDeltas(kMemTempAlloc);
}

TEST(BlendShapeData, AFrameKeepsTheVerticesWithASignificantDelta)
{
    dynamic_array<BlendShapeVertex> vertices(kMemTempAlloc);
    BlendShape flat;
    // Normals are passed here but are all zero, so the flag must follow their lengths and not
    // their presence.
    EXPECT_EQ(SetBlendShapeVertices(Deltas({ Vector3f::zero, Vector3f::zero }), Deltas({ Vector3f::zero, Vector3f::zero }), kNoDeltas, vertices, flat), 0u);
    EXPECT_TRUE(vertices.empty()) << "a frame of zero deltas has no vertices";
    EXPECT_FALSE(flat.hasNormals);

    // Vertex 0: only a normal of length 0.00002; vertex 1: nothing significant (a tangent of
    // 0.000005); vertex 2: a position.
    BlendShape frame;
    const uint32_t count = SetBlendShapeVertices(Deltas({ Vector3f::zero, Vector3f(0.000005f, 0, 0), Vector3f(0, 0, 3) }),
        Deltas({ Vector3f(0, 0.00002f, 0), Vector3f::zero, Vector3f::zero }), Deltas({ Vector3f::zero, Vector3f(0, 0, 0.000005f), Vector3f::zero }), vertices, frame);
    ASSERT_EQ(count, 2u);
    // The flat frame added nothing, so this one still starts at 0.
    EXPECT_EQ(frame.firstVertex, 0u);
    EXPECT_EQ(frame.vertexCount, 2u);
    EXPECT_TRUE(frame.hasNormals);
    // Tangents were passed, but the only one that is not zero has length 0.000005, under the limit
    // of 0.00001.
    EXPECT_FALSE(frame.hasTangents);
    EXPECT_EQ(vertices[0].index, 0u);
    EXPECT_EQ(vertices[0].normal, Vector3f(0, 0.00002f, 0));
    // Vertex 1 was skipped, so record 1 belongs to mesh vertex 2: position in the array and mesh
    // index differ from here on.
    EXPECT_EQ(vertices[1].index, 2u);
    EXPECT_EQ(vertices[1].vertex, Vector3f(0, 0, 3));

    // A second frame follows the first in the shared array; missing normals and tangents are zero.
    BlendShape second;
    EXPECT_EQ(SetBlendShapeVertices(Deltas({ Vector3f(1, 0, 0), Vector3f::zero, Vector3f::zero }), kNoDeltas, kNoDeltas, vertices, second), 1u);
    // The earlier frame left two records, so this frame's only record is vertices[2].
    EXPECT_EQ(second.firstVertex, 2u);
    EXPECT_EQ(vertices[2].normal, Vector3f::zero);
    EXPECT_EQ(vertices[2].tangent, Vector3f::zero);

    // The flags follow the frame's vertices when they are edited.
    vertices[2].tangent = Vector3f(0, 1, 0);
    // Only the frame's own range is read. Record 0 still has a significant normal, but it belongs
    // to the first frame and must not set hasNormals here.
    second.UpdateFlags(vertices);
    EXPECT_FALSE(second.hasNormals);
    EXPECT_TRUE(second.hasTangents);
}

TEST(BlendShapeData, AFrameWhoseNormalsOrTangentsDoNotMatchItsVerticesIsRefused)
{
    dynamic_array<BlendShapeVertex> vertices(kMemTempAlloc);
    BlendShape frame;
    // The capture has to exist before the call whose error it counts.
    TestLogCapture log;
    // Two positions against one normal: reading a normal for vertex 1 would run past the array, so
    // the call must return before it appends anything.
    EXPECT_EQ(SetBlendShapeVertices(Deltas({ Vector3f(1, 0, 0), Vector3f(1, 0, 0) }), Deltas({ Vector3f(0, 1, 0) }), kNoDeltas, vertices, frame), 0u);
    EXPECT_EQ(log.Count("Blend shape frame refused"), 1) << log.Text();
    EXPECT_TRUE(vertices.empty());
    EXPECT_EQ(frame.vertexCount, 0u);
}

TEST(BlendShapeData, ChannelsAreFoundByCRC32OfTheirNameOrByTheExactName)
{
    BlendShapeData data;
    // InitializeChannel fills a channel that already exists, so the three are made first.
    data.channels.resize(3);
    InitializeChannel("123456789", 0, 1, data.channels[0]);
    InitializeChannel("Blink", 1, 2, data.channels[1]);
    // A second channel of the same name: both lookups stop at channel 1, so this one is reached by
    // its index only.
    InitializeChannel("Blink", 3, 1, data.channels[2]);

    // The standard check value of the reflected CRC-32.
    EXPECT_EQ(data.channels[0].nameHash, 0xCBF43926u);
    EXPECT_EQ(data.channels[1].frameIndex, 1);
    EXPECT_EQ(data.channels[1].frameCount, 2);
    EXPECT_EQ(GetChannelIndex(data, 0xCBF43926u), 0);
    EXPECT_EQ(GetChannelIndex(data, data.channels[1].nameHash), 1) << "the first channel of a name";
    EXPECT_EQ(GetChannelIndex(data, 0x12345678u), -1);
    EXPECT_EQ(GetChannelIndex(data, "Blink"), 1);
    EXPECT_EQ(GetChannelIndex(data, "blink"), -1) << "letter case counts";
    EXPECT_EQ(GetChannelIndex(data, "Blin"), -1);
    EXPECT_STREQ(GetChannelName(data, 1), "Blink");
    // With three channels, 3 is the first index past the end.
    EXPECT_STREQ(GetChannelName(data, 3), "");
    EXPECT_STREQ(GetChannelName(data, -1), "");

    ClearBlendShapes(data);
    EXPECT_TRUE(data.channels.empty());
    EXPECT_EQ(GetChannelIndex(data, "Blink"), -1);
}

namespace
{
// Builds on the mesh fixture and supplies blend shapes that fit a mesh of 3 vertices, for the test
// to damage or to keep whole.
class BlendShapeLoading : public MeshFixture
{
protected:
    // A triangle mesh of 3 vertices with one channel of two frames, the second moving vertex 2.
    static BlendShapeData MakeShapes()
    {
        BlendShapeData shapes;
        // Both frames must exist before they are filled, since each call below writes into one by
        // reference.
        shapes.shapes.resize_initialized(2);
        SetBlendShapeVertices(Deltas({ Vector3f(1, 0, 0), Vector3f::zero, Vector3f::zero }), kNoDeltas, kNoDeltas, shapes.vertices, shapes.shapes[0]);
        // Only vertex 2 moves, so this frame gets firstVertex 1 and vertexCount 1, and its record
        // is shapes.vertices[1].
        SetBlendShapeVertices(Deltas({ Vector3f::zero, Vector3f::zero, Vector3f(0, 1, 0) }), kNoDeltas, kNoDeltas, shapes.vertices, shapes.shapes[1]);
        // One full weight per frame, in frame order; a different count is one of the refused
        // cases.
        shapes.fullWeights.push_back(50.0f);
        shapes.fullWeights.push_back(100.0f);
        shapes.channels.resize(1);
        InitializeChannel("Frown", 0, 2, shapes.channels[0]);
        return shapes;
    }
};
}

// Each row breaks one rule in otherwise sound shapes, so the reason logged can only come from that
// change. The limits are exact: with 3 vertices the index 3 is the first one refused, and with 2
// deltas a frame from 1 with a count of 2 ends at 3.
TEST_F(BlendShapeLoading, StoredBlendShapesThatDoNotFitTheirMeshAreRefused)
{
    const struct
    {
        const char* name;
        std::function<void(BlendShapeData&)> spoil;
        const char* reason;
    } cases[] = {
        { "a delta past the vertices", [](BlendShapeData& shapes) { shapes.vertices[1].index = 3; }, "moves vertex 3 of 3" },
        { "a frame past the deltas", [](BlendShapeData& shapes) { shapes.shapes[1].vertexCount = 2; }, "frame lies outside" },
        { "a frame starting past the deltas", [](BlendShapeData& shapes) { shapes.shapes[1].firstVertex = 0xFFFFFFFFu; }, "frame lies outside" },
        { "a channel past the frames", [](BlendShapeData& shapes) { shapes.channels[0].frameCount = 3; }, "channel lies outside" },
        { "a channel before the frames", [](BlendShapeData& shapes) { shapes.channels[0].frameIndex = -1; }, "channel lies outside" },
        { "full weights short of the frames", [](BlendShapeData& shapes) { shapes.fullWeights.pop_back(); }, "1 blend shape full weights for 2 frames" },
    };
    for (const auto& row : cases)
    {
        Mesh* mesh = MakeTriangleMesh(3);
        mesh->SetName("shaped");
        BlendShapeData shapes = MakeShapes();
        row.spoil(shapes);
        // The swap hands the spoiled shapes to the mesh; the local variable then holds what the
        // mesh had before.
        mesh->SwapBlendShapeData(shapes);
        const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*mesh);
        Mesh* read = MakeMesh();
        TestLogCapture log;
        // The read itself still succeeds. The refusal shows in the log and in the emptied mesh
        // checked below.
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, stored)) << row.name;
        EXPECT_EQ(log.Count("The mesh 'shaped' is refused"), 1) << row.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(row.reason)) << row.name << ": " << log.Text();
        EXPECT_FALSE(read->HasBlendShapes()) << row.name;
        EXPECT_TRUE(read->GetBlendShapeData().vertices.empty()) << row.name;
        // Not only the shapes are dropped: the mesh keeps no vertices either.
        EXPECT_EQ(read->GetVertexCount(), 0u) << row.name;
    }

    // Sound blend shapes read back as they were written, without a word.
    Mesh* mesh = MakeTriangleMesh(3);
    BlendShapeData shapes = MakeShapes();
    mesh->SwapBlendShapeData(shapes);
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*mesh);
    Mesh* read = MakeMesh();
    TestLogCapture log;
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, stored));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    const BlendShapeData& readShapes = read->GetBlendShapeData();
    // The sizes are asserted before elements are indexed, so a failed read ends the test instead
    // of reaching past an array.
    ASSERT_EQ(readShapes.channels.size(), 1u);
    EXPECT_EQ(GetChannelIndex(readShapes, "Frown"), 0);
    EXPECT_EQ(readShapes.channels[0].nameHash, mesh->GetBlendShapeData().channels[0].nameHash);
    ASSERT_EQ(readShapes.vertices.size(), 2u);
    // Record 1 comes from the second frame, which moves vertex 2.
    EXPECT_EQ(readShapes.vertices[1].index, 2u);
    EXPECT_EQ(readShapes.fullWeights[1], 100.0f);
}
