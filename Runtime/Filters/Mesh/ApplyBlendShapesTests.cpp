// Tests of applying blend shapes: the frame table (which frames a channel weight reaches and how
// strongly), the weight thresholds, zero and equal full weights, which deltas a record takes,
// and data that does not fit its mesh, which is skipped without writing past the buffer.
#include "Runtime/Filters/Mesh/ApplyBlendShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/Deformation/MeshSkinning.h"

namespace
{
// Position, normal, tangent: the float layout of a skinned stream.
const int kStride = 40;
// Follows the three position floats.
const int kNormalOffset = 12;
// Follows the three normal floats. The tangent has four floats, so the vertex ends at 24 + 16 =
// 40, which is kStride.
const int kTangentOffset = 24;

// Frame k of the single channel moves vertex k by (1, 0, 0), so that x of vertex k after the
// application is the strength frame k was applied with.
BlendShapeData MakeFrameTable(const std::vector<float>& fullWeights)
{
    BlendShapeData data;
    const size_t vertexCount = fullWeights.size();
    for (size_t k = 0; k < fullWeights.size(); ++k)
    {
        // There are as many vertices as frames, and each frame leaves the others' vertices at
        // zero, so the strengths can be read separately.
        dynamic_array<Vector3f> deltas(vertexCount, Vector3f::zero, kMemTempAlloc);
        deltas[k] = Vector3f(1, 0, 0);
        // The frame is added first because the next call fills in the last element of shapes.
        data.shapes.push_back(BlendShape());
        SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(kMemTempAlloc), dynamic_array<Vector3f>(kMemTempAlloc), data.vertices, data.shapes.back());
        // Runs parallel to shapes: ApplyChannel indexes both with the channel's frameIndex, and
        // skips the channel if either is too short.
        data.fullWeights.push_back(fullWeights[k]);
    }
    data.channels.resize(1);
    InitializeChannel("smile", 0, (int)fullWeights.size(), data.channels[0]);
    return data;
}

// Holds the input bytes and weights that its SkinMeshInfo points to. A copy of the record would
// have an info that still points into the vectors of the first one, so the tests build it in
// place.
struct BlendRecord
{
    // Starts as zeros, so an output value is the sum of the applied deltas unless a test writes a
    // start value.
    std::vector<uint8_t> input;
    std::vector<float> weights;
    SkinMeshInfo info;

    BlendRecord(const BlendShapeData& data, int vertexCount, std::vector<float> channelWeights, bool normals, bool tangents)
        : input((size_t)vertexCount * kStride, 0), weights(std::move(channelWeights))
    {
        info.inVertices = input.data();
        info.inStride = kStride;
        info.outStride = kStride;
        info.normalOffset = kNormalOffset;
        info.tangentOffset = kTangentOffset;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.vertexCount = vertexCount;
        // Only the address is kept: the data must outlive the record, and changes made to it later
        // are seen by the next application.
        info.blendshapes = &data;
        info.blendshapeWeights = weights.data();
        // Counts the weights, not the channels of the data; the two may differ.
        info.blendshapeCount = (int)weights.size();
    }
};

// Copies the bytes out, because a byte buffer may not be read through a float pointer.
float ReadFloat(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}
}

TEST(ApplyBlendShapes, AChannelWeightReachesItsFramesByFullWeight)
{
    // With full weights 50 and 100, weight 25 gives the first frame 25 / 50 = 0.5, and 75 gives t
    // = (75 - 50) / 50 = 0.5, so both get a half. At 120, t is 1.4: the first frame's -0.4 applies
    // nothing and the second is clamped to 1. With 10, 20 and 40, weight 30 lies between the last
    // two: (30 - 20) / 20 = 0.5.
    const struct
    {
        const char* name;
        std::vector<float> fullWeights;
        // The threshold is tested twice, on the channel weight and again on the frame weight.
        // 0.005 passes the first test, but against a full weight of 100 it becomes 0.00005 and
        // applies nothing. Negative weights already stop at the first.
        float weight;
        // The expected x of each vertex, one for each frame.
        std::vector<float> strengths;
    } cases[] = {
        { "below the first of two frames", { 50, 100 }, 25, { 0.5f, 0 } },
        { "between two frames", { 50, 100 }, 75, { 0.5f, 0.5f } },
        { "at the last frame", { 50, 100 }, 100, { 0, 1 } },
        { "beyond the last frame", { 50, 100 }, 120, { 0, 1 } },
        { "at the first of two frames", { 50, 100 }, 50, { 1, 0 } },
        { "one frame, beyond its full weight", { 100 }, 150, { 1 } },
        { "one frame, half way", { 100 }, 50, { 0.5f } },
        { "a weight at the threshold", { 1 }, 0.0001f, { 0 } },
        { "a weight just above the threshold", { 1 }, 0.00011f, { 0.00011f } },
        { "a frame weight below the threshold", { 100 }, 0.005f, { 0 } },
        { "a negative weight", { 50, 100 }, -30, { 0, 0 } },
        { "a negative weight on one frame", { 100 }, -100, { 0 } },
        { "three frames, between the last two", { 10, 20, 40 }, 30, { 0, 0.5f, 0.5f } },
        // Divisions by a zero full weight or a zero span between frames.
        { "a first frame at full weight zero", { 0 }, 10, { 1 } },
        { "two frames at one full weight, at it", { 50, 50 }, 50, { 0, 1 } },
        { "two frames at one full weight, beyond it", { 50, 50 }, 70, { 0, 1 } },
        { "two frames at one full weight, below it", { 50, 50 }, 25, { 0.5f, 0 } },
        { "two frames at full weight zero", { 0, 0 }, 1, { 0, 1 } },
    };
    for (const auto& row : cases)
    {
        const BlendShapeData data = MakeFrameTable(row.fullWeights);
        const int vertexCount = (int)row.fullWeights.size();
        BlendRecord record(data, vertexCount, { row.weight }, true, true);
        // The filler differs from the zero input, so a vertex that was not copied would show.
        std::vector<uint8_t> output(record.input.size(), 0xCD);
        ApplyBlendShapes(record.info, output.data());
        for (int k = 0; k < vertexCount; ++k)
        {
            const float strength = ReadFloat(output, (size_t)k * kStride);
            // Reports a division by zero as such, apart from a strength that is merely wrong.
            EXPECT_TRUE(std::isfinite(strength)) << row.name << ", frame " << k;
            // The tolerance is well below 0.00011, so the rows around the threshold can still tell
            // applied from not applied.
            EXPECT_NEAR(strength, row.strengths[k], 1e-6f) << row.name << ", frame " << k;
        }
    }
}

TEST(ApplyBlendShapes, ChannelsAddUpAndTheInputIsCopiedFirst)
{
    // Two one-frame channels over two vertices; vertex 1 starts at (5, 6, 7).
    BlendShapeData data;
    dynamic_array<Vector3f> none(kMemTempAlloc);
    for (int c = 0; c < 2; ++c)
    {
        dynamic_array<Vector3f> deltas(2, Vector3f::zero, kMemTempAlloc);
        // The two channels move vertex 1 along different axes, so each one's share can be read by
        // itself.
        deltas[1] = c == 0 ? Vector3f(1, 0, 0) : Vector3f(0, 2, 0);
        data.shapes.push_back(BlendShape());
        SetBlendShapeVertices(deltas, none, none, data.vertices, data.shapes.back());
        data.fullWeights.push_back(100.0f);
    }
    // Channel 0 takes frame 0 and channel 1 takes frame 1, one frame each.
    data.channels.resize(2);
    InitializeChannel("left", 0, 1, data.channels[0]);
    InitializeChannel("right", 1, 1, data.channels[1]);

    // The strengths are 100 / 100 = 1 and 50 / 100 = 0.5, so vertex 1 goes from (5, 6, 7) to (6,
    // 7, 7).
    BlendRecord record(data, 2, { 100.0f, 50.0f }, false, false);
    const float start[3] = { 5, 6, 7 };
    memcpy(record.input.data() + kStride, start, sizeof(start));
    // Gives every byte of vertex 0 its own nonzero value, 1 to 40, so the comparison covers the
    // whole stride, not just the position.
    for (int i = 0; i < kStride; ++i)
        record.input[i] = (uint8_t)(i + 1);
    std::vector<uint8_t> output(record.input.size(), 0xCD);
    ApplyBlendShapes(record.info, output.data());

    EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + kStride), std::vector<uint8_t>(record.input.begin(), record.input.begin() + kStride))
        << "an unshaped vertex is copied as it is";
    EXPECT_FLOAT_EQ(ReadFloat(output, kStride + 0), 6.0f);
    EXPECT_FLOAT_EQ(ReadFloat(output, kStride + 4), 7.0f);
    EXPECT_FLOAT_EQ(ReadFloat(output, kStride + 8), 7.0f);

    // Only the leading blendshapeCount channels count.
    record.info.blendshapeCount = 1;
    // Writes into the same output again. The input is copied over it first, so x is 6 once more
    // rather than 7, and y falls back to 6 without the second channel.
    ApplyBlendShapes(record.info, output.data());
    EXPECT_FLOAT_EQ(ReadFloat(output, kStride + 0), 6.0f);
    EXPECT_FLOAT_EQ(ReadFloat(output, kStride + 4), 6.0f);
}

// Normal and tangent deltas are added when both sides have the channel; positions move in every
// row.
TEST(ApplyBlendShapes, NormalAndTangentDeltasGoWhereTheFrameAndTheRecordHaveThem)
{
    const struct
    {
        const char* name;
        bool frameNormals;
        bool frameTangents;
        bool recordNormals;
        bool recordTangents;
    } cases[] = {
        { "both everywhere", true, true, true, true },
        { "record without tangents", true, true, true, false },
        { "record without normals", true, true, false, true },
        { "record with neither", true, true, false, false },
        { "frame with normals only", true, false, true, true },
        { "frame with tangents only", false, true, true, true },
    };
    for (const auto& row : cases)
    {
        BlendShapeData data;
        dynamic_array<Vector3f> deltas(1, Vector3f(1, 0, 0), kMemTempAlloc);
        // A channel the frame lacks is passed as zero deltas, so its expected value is 0 whatever
        // the record asks for.
        dynamic_array<Vector3f> normals(1, row.frameNormals ? Vector3f(0, 1, 0) : Vector3f::zero, kMemTempAlloc);
        dynamic_array<Vector3f> tangents(1, row.frameTangents ? Vector3f(0, 0, 1) : Vector3f::zero, kMemTempAlloc);
        data.shapes.push_back(BlendShape());
        SetBlendShapeVertices(deltas, normals, tangents, data.vertices, data.shapes.back());
        data.fullWeights.push_back(1.0f);
        data.channels.resize(1);
        InitializeChannel("shape", 0, 1, data.channels[0]);

        BlendRecord record(data, 1, { 1.0f }, row.recordNormals, row.recordTangents);
        const float sign = -1.0f;
        // The fourth tangent float, at byte 24 + 12 = 36. Deltas have three components and must
        // leave it alone.
        memcpy(record.input.data() + kTangentOffset + 12, &sign, sizeof(sign));
        std::vector<uint8_t> output(record.input.size(), 0xCD);
        ApplyBlendShapes(record.info, output.data());

        EXPECT_FLOAT_EQ(ReadFloat(output, 0), 1.0f) << row.name;
        // Position, normal and tangent deltas use x, y and z in turn, so a delta added at a wrong
        // offset would not give the 1 expected here.
        EXPECT_FLOAT_EQ(ReadFloat(output, kNormalOffset + 4), row.frameNormals && row.recordNormals ? 1.0f : 0.0f) << row.name;
        EXPECT_FLOAT_EQ(ReadFloat(output, kTangentOffset + 8), row.frameTangents && row.recordTangents ? 1.0f : 0.0f) << row.name;
        EXPECT_FLOAT_EQ(ReadFloat(output, kTangentOffset + 12), -1.0f) << row.name << ": the tangent sign is not a delta";
    }
}

// Each row breaks one thing in otherwise valid data and checks both the bytes after the vertices
// and how much was still applied.
TEST(ApplyBlendShapes, DataThatDoesNotFitItsMeshIsSkippedWithoutWritingPastTheBuffer)
{
    const int kVertices = 2;
    const size_t kCanary = 64;
    // Three weights are cut to the one channel there is. The delta for vertex 7 is skipped alone,
    // as the mesh has 2 vertices, so vertex 1 still moves. A frame of 9 deltas is dropped whole,
    // and so is a channel that needs 2 frames of 1, starts at -1, has no frames, or lacks a full
    // weight.
    const struct
    {
        const char* name;
        void (*spoil)(BlendShapeData&);
        // The number of weights in the record; the data itself has one channel in each row.
        int channelCount;
        // What fits is still applied.
        bool secondVertexMoves;
    } cases[] = {
        { "more weights than channels", [](BlendShapeData&) {}, 3, true },
        { "a delta for a vertex the mesh lost", [](BlendShapeData& data) { data.vertices[0].index = 7; }, 1, true },
        { "a frame past the deltas", [](BlendShapeData& data) { data.shapes[0].vertexCount = 9; }, 1, false },
        { "a channel past the frames", [](BlendShapeData& data) { data.channels[0].frameCount = 2; }, 1, false },
        { "a channel before the frames", [](BlendShapeData& data) { data.channels[0].frameIndex = -1; }, 1, false },
        { "a channel without frames", [](BlendShapeData& data) { data.channels[0].frameCount = 0; }, 1, false },
        { "fewer full weights than frames", [](BlendShapeData& data) { data.fullWeights.clear(); }, 1, false },
    };
    for (const auto& row : cases)
    {
        BlendShapeData data;
        dynamic_array<Vector3f> deltas(kVertices, Vector3f(1, 1, 1), kMemTempAlloc);
        data.shapes.push_back(BlendShape());
        SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(kMemTempAlloc), dynamic_array<Vector3f>(kMemTempAlloc), data.vertices, data.shapes.back());
        data.fullWeights.push_back(1.0f);
        data.channels.resize(1);
        InitializeChannel("shape", 0, 1, data.channels[0]);
        // Comes after the data is complete, so that nothing later overwrites the broken value.
        row.spoil(data);

        BlendRecord record(data, kVertices, std::vector<float>(row.channelCount, 1.0f), true, true);
        // The vertices take 80 bytes, and the 64 after them must keep the filler.
        std::vector<uint8_t> output(record.input.size() + kCanary, 0xCD);
        ApplyBlendShapes(record.info, output.data());
        for (size_t i = record.input.size(); i < output.size(); ++i)
            ASSERT_EQ(output[i], 0xCD) << row.name << ": byte " << i - record.input.size() << " past the vertices";
        // Reads x of vertex 1, since the row with the lost vertex redirects the delta of vertex 0.
        EXPECT_FLOAT_EQ(ReadFloat(output, kStride), row.secondVertexMoves ? 1.0f : 0.0f) << row.name;
    }
}
