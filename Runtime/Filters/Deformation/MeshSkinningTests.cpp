// Tests of CPU skinning: a two-bone cylinder skinned in the device's skinning jobs against a GLM
// reference for every bone count and channel set, identity bones, the tangent sign under a
// mirroring bone, unskinned bytes carried over, records without bones, blend shapes applied
// before the bones, and the record's one block.
#include "Runtime/Filters/Deformation/MeshSkinning.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/BlendShapeData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
// The fast inverse square root leaves unit vectors up to about 0.18% short.
const float kLengthTolerance = 2e-3f;
// Bounds each component of a position or of a normalised direction; lengths have the looser limit
// above.
const float kTolerance = 1e-3f;

// Which channels a vertex holds, in this order: position, colour (4 bytes no loop touches),
// normal, tangent.
struct SkinLayout
{
    // Used in the failure messages to tell the runs apart.
    const char* name;
    bool color;
    bool normals;
    bool tangents;

    int ColorOffset() const { return 12; }
    // Each offset is the sum of the channels before it. With all four channels the normal is at
    // 16, the tangent at 28 and the stride is 44; without colour and normals the tangent moves up
    // to 12 and the stride is 28.
    int NormalOffset() const { return 12 + (color ? 4 : 0); }
    int TangentOffset() const { return NormalOffset() + (normals ? 12 : 0); }
    int Stride() const { return TangentOffset() + (tangents ? 16 : 0); }
};

// A vertex with all its channels, whatever the layout under test. The checks compare against this
// form, while the skinning sees the bytes Pack makes of it.
struct SkinVertex
{
    glm::vec3 position;
    uint8_t color[4];
    glm::vec3 normal;
    glm::vec4 tangent;
};

// A cylinder of radius 0.5 along y from 0 to 2, bound to a root bone and an upper bone whose
// weight rises with height; every vertex carries its four-, two- and one-bone influences.
struct SkinnedCylinder
{
    // Parallel arrays: index v is the same vertex in all four, and the constructor appends to them
    // together.
    std::vector<SkinVertex> vertices;
    std::vector<BoneInfluence> four;
    std::vector<TwoBoneInfluence> two;
    std::vector<int32_t> one;

    // Nine rings of twelve vertices, 108 in all, so the weights pass through the mixed values
    // between the two bones as well as both ends.
    SkinnedCylinder()
    {
        const int kRings = 9;
        const int kSegments = 12;
        for (int ring = 0; ring < kRings; ++ring)
        {
            const float height = 2.0f * ring / (kRings - 1);
            // Runs from 0 on the bottom ring to 1 on the top one; ring 4, at height 1, is shared
            // equally by both bones.
            const float upper = height / 2.0f;
            for (int s = 0; s < kSegments; ++s)
            {
                const float angle = 6.2831853f * s / kSegments;
                SkinVertex vertex;
                vertex.position = glm::vec3(0.5f * std::cos(angle), height, 0.5f * std::sin(angle));
                vertex.normal = glm::vec3(std::cos(angle), 0.0f, std::sin(angle));
                // The direction of travel around the ring, at right angles to the normal. The sign
                // alternates between neighbours, so a loop that wrote a constant would fail.
                vertex.tangent = glm::vec4(-std::sin(angle), 0.0f, std::cos(angle), s % 2 == 0 ? 1.0f : -1.0f);
                // Different bytes for neighbouring vertices; the largest is 8 * 16 + 11 + 3 = 142,
                // which still fits a byte.
                for (int c = 0; c < 4; ++c)
                    vertex.color[c] = (uint8_t)(ring * 16 + s + c);
                vertices.push_back(vertex);

                // Slots 2 and 3 name the bones in the other order, so a slot that reads the
                // wrong index or weight shows.
                BoneInfluence influence;
                // Each bone's two slots add up to its share in the two-bone form, so both forms
                // blend to the same matrix. An upper share of 0.25 gives 0.525, 0.175, 0.075 and
                // 0.225: 0.75 for bone 0 and 0.25 for bone 1.
                influence.weight[0] = 0.7f * (1.0f - upper);
                influence.weight[1] = 0.7f * upper;
                influence.weight[2] = 0.3f * upper;
                influence.weight[3] = 0.3f * (1.0f - upper);
                influence.boneIndex[0] = 0;
                influence.boneIndex[1] = 1;
                influence.boneIndex[2] = 1;
                influence.boneIndex[3] = 0;
                four.push_back(influence);
                two.push_back({ { 1.0f - upper, upper }, { 0, 1 } });
                // The middle ring, at exactly 0.5, stays with the root bone.
                one.push_back(upper > 0.5f ? 1 : 0);
            }
        }
    }

    int VertexCount() const { return (int)vertices.size(); }

    // Writes the chosen channels one after the other without padding, at the offsets the record is
    // later given. Position is part of each layout, so it is copied without a test.
    std::vector<uint8_t> Pack(const SkinLayout& layout) const
    {
        std::vector<uint8_t> bytes(vertices.size() * layout.Stride());
        for (size_t v = 0; v < vertices.size(); ++v)
        {
            uint8_t* vertex = bytes.data() + v * layout.Stride();
            memcpy(vertex, &vertices[v].position, 12);
            if (layout.color)
                memcpy(vertex + layout.ColorOffset(), vertices[v].color, 4);
            if (layout.normals)
                memcpy(vertex + layout.NormalOffset(), &vertices[v].normal, 12);
            if (layout.tangents)
                memcpy(vertex + layout.TangentOffset(), &vertices[v].tangent, 16);
        }
        return bytes;
    }

    // Points into the cylinder's own vectors, so the cylinder has to outlive any record made from
    // it.
    const void* Influences(int bonesPerVertex) const
    {
        if (bonesPerVertex == 4)
            return four.data();
        if (bonesPerVertex == 2)
            return two.data();
        return one.data();
    }

    // The reference: GLM's matrix sum and exact normalisation.
    glm::mat4 Blend(int bonesPerVertex, size_t v, const glm::mat4* bones) const
    {
        // A single bone has no stored weight: its matrix counts in full.
        if (bonesPerVertex == 1)
            return bones[one[v]];
        // Starts from a matrix of zeros; GLM's single-value constructor fills the diagonal, so 1
        // would add an identity to the sum.
        glm::mat4 sum(0.0f);
        const int count = bonesPerVertex == 4 ? 4 : 2;
        for (int k = 0; k < count; ++k)
        {
            const float weight = bonesPerVertex == 4 ? four[v].weight[k] : two[v].weight[k];
            const int bone = bonesPerVertex == 4 ? four[v].boneIndex[k] : two[v].boneIndex[k];
            sum += weight * bones[bone];
        }
        return sum;
    }
};

// Copies the floats as they lie, without transposing, so both libraries must use the same element
// order.
glm::mat4 ToGlm(const Matrix4x4f& matrix)
{
    glm::mat4 result;
    memcpy(&result[0][0], matrix.GetPtr(), sizeof(float) * 16);
    return result;
}

// Copies the bytes out, since the packed buffer holds plain bytes and not GLM objects.
glm::vec3 ReadVec3(const uint8_t* bytes)
{
    glm::vec3 value;
    memcpy(&value, bytes, sizeof(value));
    return value;
}

// A direction within kTolerance of the reference after normalising, and a length close to 1.
void ExpectUnitDirection(const glm::vec3& actual, const glm::vec3& expected, const std::string& what)
{
    // The length is tested by itself and then divided out, so a slightly short vector does not
    // also count as a wrong direction. A zero vector fails both: its direction is not a number.
    // The expected vector must already have length 1.
    const float length = glm::length(actual);
    EXPECT_NEAR(length, 1.0f, kLengthTolerance) << what;
    const glm::vec3 direction = actual / length;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(direction[c], expected[c], kTolerance) << what << " component " << c;
}

// Fills in all but the bone matrices, which the caller writes into cachedPose. The record keeps
// pointers into both buffers, so neither may be resized until the skinning is done. A test that
// deforms the record itself has to release it; one that submits it leaves that to the device.
SkinMeshInfo MakeRecord(const SkinnedCylinder& cylinder, const SkinLayout& layout, int bonesPerVertex, const std::vector<uint8_t>& input, std::vector<uint8_t>& output)
{
    SkinMeshInfo info;
    info.bonesPerVertex = bonesPerVertex;
    info.compactSkin = cylinder.Influences(bonesPerVertex);
    info.boneCount = 2;
    info.inVertices = input.data();
    info.outVertices = output.data();
    info.inStride = layout.Stride();
    info.outStride = layout.Stride();
    info.normalOffset = layout.NormalOffset();
    info.tangentOffset = layout.TangentOffset();
    info.skinNormals = layout.normals;
    info.skinTangents = layout.tangents;
    info.vertexCount = cylinder.VertexCount();
    // Needs boneCount, set above, to make room for the two matrices.
    info.Allocate();
    return info;
}

// Creates the scheduler before each test and destroys it after, so the device's tasks run as jobs.
// This device gets no trace: the tests here look at the skinned bytes and not at the buffer calls.
class MeshSkinningFixture : public testing::Test
{
protected:
    void SetUp() override { CreateJobScheduler(); }
    void TearDown() override { DestroyJobScheduler(); }

    RecordingGfxDevice device;
};
}

TEST_F(MeshSkinningFixture, JobsSkinTheCylinderLikeTheReferenceForEveryBoneCountAndChannelSet)
{
    // The first four layouts take the four branches that choose a loop by channels, and their
    // strides are exactly what that loop writes. The fifth has a stride of 44 against 40 written
    // bytes, which makes SkinMesh copy the input first.
    const SkinLayout layouts[] = {
        { "positions", false, false, false },
        { "normals", false, true, false },
        { "normals and tangents", false, true, true },
        { "tangents without normals", false, false, true },
        { "a colour in the stream", true, true, true },
    };
    const int boneCounts[] = { 1, 2, 4 };

    Matrix4x4f bones[2];
    // The root bone only translates; the upper one also rotates, so a mistake in the order of the
    // matrix elements shows.
    bones[0].SetTR(Vector3f(0.25f, -0.5f, 1.0f), Quaternionf::identity);
    // The upper bone turns the cylinder's upper half about its middle and lifts it.
    Matrix4x4f toJoint;
    toJoint.SetTranslate(Vector3f(0, -1, 0));
    bones[1].SetTR(Vector3f(0, 1.5f, 0.2f), Normalize(Quaternionf(0.38f, 0.0f, 0.1f, 0.92f)));
    // Multiplied on the right, so it acts first: a vertex moves down by 1, which puts the middle
    // of the cylinder at the origin, then turns, then moves to its new place.
    bones[1] *= toJoint;
    const glm::mat4 reference[2] = { ToGlm(bones[0]), ToGlm(bones[1]) };

    const SkinnedCylinder cylinder;
    // Keeps one run's input and output alive from submission to the checks. All runs are built
    // before the first record, so the list does not grow while jobs use the buffers.
    struct Run
    {
        std::string name;
        SkinLayout layout;
        int bones;
        std::vector<uint8_t> input;
        std::vector<uint8_t> output;
    };
    std::vector<Run> runs;
    for (const SkinLayout& layout : layouts)
    {
        for (int boneCount : boneCounts)
        {
            Run run { std::string(layout.name) + ", " + std::to_string(boneCount) + " bones", layout, boneCount, cylinder.Pack(layout), {} };
            // Bytes no step writes would keep this pattern.
            run.output.assign(run.input.size(), 0xCD);
            runs.push_back(std::move(run));
        }
    }

    // Announces all 5 * 3 = 15 records, as a task past this number would be refused.
    device.BeginSkinning((int)runs.size());
    for (Run& run : runs)
    {
        SkinMeshInfo info = MakeRecord(cylinder, run.layout, run.bones, run.input, run.output);
        // Two matrices, matching the bone count MakeRecord allocated for.
        memcpy(info.cachedPose, bones, sizeof(bones));
        // Without a target buffer the jobs write to the record's own output.
        ASSERT_TRUE(device.SkinMesh(info, nullptr)) << run.name;
    }
    // The outputs may be read only from here on; until then the jobs can still be writing them.
    device.EndSkinning();

    for (const Run& run : runs)
    {
        const SkinLayout& layout = run.layout;
        for (int v = 0; v < cylinder.VertexCount(); ++v)
        {
            const std::string what = run.name + ", vertex " + std::to_string(v);
            const SkinVertex& source = cylinder.vertices[v];
            const uint8_t* out = run.output.data() + (size_t)v * layout.Stride();
            // The same influences and matrices as the record, blended by GLM, so both sides start
            // from equal input.
            const glm::mat4 m = cylinder.Blend(run.bones, v, reference);
            const glm::vec3 position = glm::vec3(m * glm::vec4(source.position, 1.0f));
            const glm::vec3 skinned = ReadVec3(out);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(skinned[c], position[c], kTolerance) << what << " position " << c;
            if (layout.color)
            {
                // The loop does not write these four bytes, so they are right only if the copy of
                // the input ran before it; otherwise the fill pattern would still be there.
                EXPECT_EQ(memcmp(out + layout.ColorOffset(), source.color, 4), 0) << what << ": the colour is carried over";
            }
            if (layout.normals)
                ExpectUnitDirection(ReadVec3(out + layout.NormalOffset()), glm::normalize(glm::mat3(m) * source.normal), what + " normal");
            if (layout.tangents)
            {
                ExpectUnitDirection(ReadVec3(out + layout.TangentOffset()), glm::normalize(glm::mat3(m) * glm::vec3(source.tangent)), what + " tangent");
                float sign;
                // The fourth float of the tangent, 12 bytes in.
                memcpy(&sign, out + layout.TangentOffset() + 12, sizeof(sign));
                // Compared exactly, because the sign is handed on and not computed.
                EXPECT_EQ(sign, source.tangent.w) << what << " tangent sign";
            }
        }
    }
}

// With identity matrices the positions must come back as they were, while directions of the wrong
// length must come back with length 1: the loop normalises whatever it is given.
TEST_F(MeshSkinningFixture, IdentityBonesKeepPositionsAndNormaliseNormalsAndTangents)
{
    const SkinLayout layout { "normals and tangents", false, true, true };
    SkinnedCylinder cylinder;
    // Lengths other than 1 come out normalised; the four weights of every vertex sum to 1.
    for (SkinVertex& vertex : cylinder.vertices)
    {
        vertex.normal *= 3.0f;
        // Scales the direction alone; the sign in w has to stay 1 or -1.
        vertex.tangent = glm::vec4(glm::vec3(vertex.tangent) * 0.25f, vertex.tangent.w);
    }
    for (int bonesPerVertex : { 1, 2, 4 })
    {
        const std::vector<uint8_t> input = cylinder.Pack(layout);
        std::vector<uint8_t> output(input.size());
        SkinMeshInfo info = MakeRecord(cylinder, layout, bonesPerVertex, input, output);
        info.cachedPose[0].SetIdentity();
        info.cachedPose[1].SetIdentity();
        // Called directly on the test's thread, so the result is ready on return and the record is
        // still the test's to release.
        DeformSkinnedMesh(info);
        info.Release();
        for (int v = 0; v < cylinder.VertexCount(); ++v)
        {
            const std::string what = std::to_string(bonesPerVertex) + " bones, vertex " + std::to_string(v);
            const SkinVertex& source = cylinder.vertices[v];
            const uint8_t* out = output.data() + (size_t)v * layout.Stride();
            const glm::vec3 position = ReadVec3(out);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(position[c], source.position[c], 1e-5f) << what;
            ExpectUnitDirection(ReadVec3(out + layout.NormalOffset()), glm::normalize(source.normal), what + " normal");
            ExpectUnitDirection(ReadVec3(out + layout.TangentOffset()), glm::normalize(glm::vec3(source.tangent)), what + " tangent");
        }
    }
}

// A mirror flips the direction of a tangent but must not touch its sign. Segment 3 of a ring has
// the tangent (-1, 0, 0) and sign -1; mirrored in x it becomes (1, 0, 0), still with sign -1.
TEST_F(MeshSkinningFixture, TheTangentSignSurvivesAMirroringBone)
{
    const SkinLayout layout { "normals and tangents", false, true, true };
    const SkinnedCylinder cylinder;
    const std::vector<uint8_t> input = cylinder.Pack(layout);
    std::vector<uint8_t> output(input.size());
    SkinMeshInfo info = MakeRecord(cylinder, layout, 4, input, output);
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1, 1, 1));
    // Both bones get the same mirror, so with weights that sum to 1 the blend is that mirror on
    // every ring.
    info.cachedPose[0] = mirror;
    info.cachedPose[1] = mirror;
    DeformSkinnedMesh(info);
    info.Release();
    for (int v = 0; v < cylinder.VertexCount(); ++v)
    {
        const SkinVertex& source = cylinder.vertices[v];
        const uint8_t* out = output.data() + (size_t)v * layout.Stride();
        float tangent[4];
        memcpy(tangent, out + layout.TangentOffset(), sizeof(tangent));
        EXPECT_EQ(tangent[3], source.tangent.w) << "vertex " << v;
        // Compares the components without normalising them first, so it has to allow for the
        // slightly short length.
        EXPECT_NEAR(tangent[0], -source.tangent.x, kLengthTolerance) << "vertex " << v;
        EXPECT_NEAR(tangent[2], source.tangent.z, kLengthTolerance) << "vertex " << v;
    }
}

// Needs no scheduler and no block: with no bones and no blend shapes DeformSkinnedMesh takes its
// copying branch and returns before it would touch a matrix or a weight.
TEST(MeshSkinning, ARecordWithoutBonesOrBlendShapesCopiesItsInput)
{
    // An odd stride and bytes that are no floats: the copy is byte for byte.
    const int kStride = 21;
    const int kVertices = 5;
    std::vector<uint8_t> input(kStride * kVertices);
    // Multiplying by an odd number gives different values for the first 256 bytes, so among these
    // 105 a shifted or repeated copy cannot pass.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (uint8_t)(i * 7 + 3);
    // Eight guard bytes after the vertices, to catch a copy that runs too far.
    std::vector<uint8_t> output(input.size() + 8, 0xEE);
    SkinMeshInfo info;
    info.inVertices = input.data();
    info.outVertices = output.data();
    info.inStride = kStride;
    info.outStride = kStride;
    info.vertexCount = kVertices;
    DeformSkinnedMesh(info);
    EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + input.size()), input);
    for (size_t i = input.size(); i < output.size(); ++i)
        EXPECT_EQ(output[i], 0xEE) << "byte " << i << " lies past the vertices";
}

// Runs the same shape once alone and once with a bone. The pair shows that the bone works on the
// blended vertices and that the loop, not the blending, restores the length of the normals.
TEST_F(MeshSkinningFixture, BlendShapesApplyBeforeTheBonesAndLeaveTheInputAlone)
{
    // Two vertices of position and normal; one channel moves vertex 1 up by 2 and tilts its normal.
    const float source[] = { 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1 };
    std::vector<uint8_t> input(sizeof(source));
    memcpy(input.data(), source, sizeof(source));
    // Kept to show that the blending writes to its temporary buffer and not to the source; both
    // records read the same input.
    const std::vector<uint8_t> untouched = input;

    BlendShapeData shapes;
    // One entry per vertex; the zeros leave vertex 0 where it is.
    dynamic_array<Vector3f> deltas(2, Vector3f::zero, kMemTempAlloc);
    dynamic_array<Vector3f> normals(2, Vector3f::zero, kMemTempAlloc);
    deltas[1] = Vector3f(0, 2, 0);
    normals[1] = Vector3f(0, 1, -1);
    shapes.shapes.resize_initialized(1);
    SetBlendShapeVertices(deltas, normals, dynamic_array<Vector3f>(kMemTempAlloc), shapes.vertices, shapes.shapes[0]);
    // The weight at which the shape counts in full, so the 50 set below applies half of it.
    shapes.fullWeights.push_back(100.0f);
    shapes.channels.resize(1);
    InitializeChannel("lift", 0, 1, shapes.channels[0]);

    // Both records are deformed in the device's jobs, each blending into a buffer of its own.
    const int32_t bone[2] = { 0, 0 };
    // False is the record with blend shapes alone, true the one with a bone as well; the same flag
    // picks the output.
    const bool kinds[] = { false, true };
    std::vector<uint8_t> outputs[2];
    device.BeginSkinning(2);
    for (const bool skinned : kinds)
    {
        std::vector<uint8_t>& output = outputs[skinned ? 1 : 0];
        output.resize(input.size());
        SkinMeshInfo info;
        info.bonesPerVertex = skinned ? 1 : 0;
        // With one bone per vertex the influences are plain bone indices, here 0 for both
        // vertices. Null and a bone count of 0 make DeformSkinnedMesh copy the blended vertices
        // straight to the output.
        info.compactSkin = skinned ? bone : nullptr;
        info.boneCount = skinned ? 1 : 0;
        info.inVertices = input.data();
        info.outVertices = output.data();
        info.inStride = 24;
        info.outStride = 24;
        info.normalOffset = 12;
        info.skinNormals = true;
        info.vertexCount = 2;
        info.blendshapeCount = 1;
        info.blendshapes = &shapes;
        info.Allocate();
        // Set after Allocate, because the weights lie in the block it creates.
        info.blendshapeWeights[0] = 50.0f;
        // Only the skinned record has a matrix to write to.
        if (skinned)
            info.cachedPose[0].SetTranslate(Vector3f(10, 0, 0));
        ASSERT_TRUE(device.SkinMesh(info, nullptr));
    }
    device.EndSkinning();

    for (const bool skinned : kinds)
    {
        float out[12];
        memcpy(out, outputs[skinned ? 1 : 0].data(), sizeof(out));
        const char* what = skinned ? "blend shapes and a bone" : "blend shapes alone";
        // The bone moves x by 10 and nothing else, so the lift in y has to be the same for both
        // records.
        const float moveX = skinned ? 10.0f : 0.0f;
        EXPECT_FLOAT_EQ(out[0], moveX) << what;
        EXPECT_FLOAT_EQ(out[6], 1.0f + moveX) << what;
        // Half of the delta of 2 on a starting height of 0.
        EXPECT_FLOAT_EQ(out[7], 1.0f) << what << ": half the lift";
        if (skinned)
        {
            // The skinning renormalises the blended normal (0, 0.5, 0.5).
            ExpectUnitDirection(glm::vec3(out[9], out[10], out[11]), glm::normalize(glm::vec3(0, 0.5f, 0.5f)), what);
        }
        else
        {
            // Half of (0, 1, -1) added to (0, 0, 1) gives (0, 0.5, 0.5), which is about 0.707 long
            // and is left so when no loop runs.
            EXPECT_FLOAT_EQ(out[10], 0.5f) << what << ": blend shapes alone do not renormalise";
            EXPECT_FLOAT_EQ(out[11], 0.5f) << what;
        }
        EXPECT_EQ(input, untouched) << what;
    }
}

// Pins down the layout that the record's users rely on: one allocation, with the matrices first
// and the weights straight after them.
TEST(MeshSkinning, TheRecordOwnsOneAlignedBlockOfMatricesThenWeights)
{
    const int allocationsBefore = GetMemoryManager().GetAllocCount(kMemSkinning);
    SkinMeshInfo info;
    info.boneCount = 3;
    info.blendshapeCount = 5;
    info.Allocate();
    ASSERT_NE(info.allocatedBuffer, nullptr);
    // One more block than before, though both matrices and weights were asked for.
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemSkinning), allocationsBefore + 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.allocatedBuffer) % 64, 0u);
    EXPECT_EQ(static_cast<void*>(info.cachedPose), info.allocatedBuffer);
    // Three matrices of 16 floats take 192 bytes, so the five weights start at byte 192 of the
    // block.
    EXPECT_EQ(info.blendshapeWeights, reinterpret_cast<float*>(info.cachedPose + 3));
    info.Release();
    EXPECT_EQ(GetMemoryManager().GetAllocCount(kMemSkinning), allocationsBefore);

    // With no bones and no blend shapes nothing is allocated and the pointers stay null; Release
    // has to accept such a record.
    SkinMeshInfo empty;
    empty.Allocate();
    EXPECT_EQ(empty.allocatedBuffer, nullptr);
    EXPECT_EQ(empty.cachedPose, nullptr);
    EXPECT_EQ(empty.blendshapeWeights, nullptr);
    empty.Release();
}
