// The mesh's device buffer on a device that records what reaches its buffers: lazy and partial
// uploads, the descriptions handed over, the release of the CPU copies of meshes scripts may not
// read, dynamic meshes, device loss, and destruction; and the collision cooking of loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Filters/Mesh/MeshTestFixture.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestPhysics.h"

namespace
{
const unsigned int kVertexBit = 1u << kShaderChannelVertex;
const unsigned int kNormalBit = 1u << kShaderChannelNormal;
const unsigned int kColorBit = 1u << kShaderChannelColor;
const unsigned int kUV0Bit = 1u << kShaderChannelTexCoord0;
const unsigned int kUV1Bit = 1u << kShaderChannelTexCoord1;

// Answers the questions a mesh asks of its buffer as the test sets them, and keeps the last
// descriptions it was handed.
class MeshTestVBO : public VBO
{
public:
    // The trace is held by reference. Buffers made by the device share the device's trace, so
    // calls on both appear in one order; the trace must outlive the buffer.
    explicit MeshTestVBO(std::vector<std::string>& trace) : m_Trace(trace) {}

    void UpdateVertexData(const VertexBufferData& data) override
    {
        m_Trace.push_back(Format("UpdateVertexData %u", data.vertexCount));
        lastVertices = data;
        // The bytes are copied because the description only points into the mesh's CPU block,
        // which may be freed right after the upload. Later checks on a released mesh can use this
        // copy but not lastVertices.buffer.
        vertexBytes.assign(data.buffer, data.buffer + data.bufferSize);
    }
    void UpdateIndexData(const IndexBufferData& data) override
    {
        m_Trace.push_back(Format("UpdateIndexData %u", data.count));
        // Only the description is kept, not the indices behind its pointer. Once a mesh has
        // released its index buffer, the count is still good to read but the pointer is not.
        lastIndices = data;
    }
    void DrawVBO(const ChannelAssigns&, unsigned int, unsigned int, GfxPrimitiveType, unsigned int, unsigned int) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, unsigned int, GfxPrimitiveType, unsigned int, unsigned int, unsigned int) override {}
    bool MapVertexStream(VertexStreamData&, unsigned int) override { return false; }
    void UnmapVertexStream(unsigned int) override {}
    // GetSharedVBO asks this only for dynamic meshes; for others the answer has no effect.
    bool IsVertexBufferLost() const override { return lost; }
    // A true answer here makes UploadMeshData keep the vertices, and with them the indices.
    bool IsUsingSourceVertices() const override { return usingSourceVertices; }
    bool IsUsingSourceIndices() const override { return usingSourceIndices; }
    void UnloadSourceVertices() override { m_Trace.push_back("UnloadSourceVertices"); }
    void SetVertexStreamMode(unsigned int stream, StreamMode mode) override
    {
        m_Trace.push_back(Format("SetVertexStreamMode %u %d", stream, (int)mode));
        VBO::SetVertexStreamMode(stream, mode);
    }
    void SetIndicesDynamic(bool dynamic) override
    {
        m_Trace.push_back(Format("SetIndicesDynamic %d", dynamic ? 1 : 0));
        VBO::SetIndicesDynamic(dynamic);
    }
    // A fixed figure that a test can find again in the mesh's own memory size.
    int GetRuntimeMemorySize() const override { return 1000; }

    bool lost = false;
    bool usingSourceVertices = false;
    bool usingSourceIndices = false;
    VertexBufferData lastVertices = {};
    IndexBufferData lastIndices = {};
    std::vector<uint8_t> vertexBytes;

private:
    std::vector<std::string>& m_Trace;
};

class MeshBufferDevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        MeshTestVBO* vbo = KORVA_NEW(MeshTestVBO, kMemGfxDevice)(trace);
        // The answers are copied at creation, so changing the device's flags later does not affect
        // a buffer that already exists.
        vbo->usingSourceVertices = usingSourceVertices;
        vbo->usingSourceIndices = usingSourceIndices;
        OnCreateVBO(vbo);
        trace.push_back("CreateVBO");
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        trace.push_back("DeleteVBO");
        OnDeleteVBO(vbo);
        // The memory label has to match the one used in CreateVBO.
        KORVA_DELETE(vbo, kMemGfxDevice);
    }
    void WaitOnCPUFence(unsigned int fence) override { trace.push_back(Format("WaitOnCPUFence %u", fence)); }

    // Given to the buffers made from now on.
    bool usingSourceVertices = false;
    bool usingSourceIndices = false;
};

// Records the cooking and releasing asked of it; the meshes it makes are addresses in a table.
class CookingPhysics : public TestPhysics
{
public:
    void* CreateNxMeshFromNxStream(bool convex, const NxStream& stream) override
    {
        calls.push_back(Format("mesh from %s stream", StreamName(stream)));
        // The address only identifies which kind was made, entry 1 for convex and entry 0 for
        // triangles. Tests compare it and nothing here reads a mesh through it.
        return &meshes[convex ? 1 : 0];
    }
    // Releasing is only recorded, because the entries belong to this object and there is nothing
    // to free.
    void ReleaseNxTriangleMesh(NxTriangleMesh&) override { calls.push_back("release triangle mesh"); }
    void ReleaseNxConvexMesh(NxConvexMesh&) override { calls.push_back("release convex mesh"); }
    bool CreateNxStreamFromKorvaMesh(Mesh*, bool, const Matrix4x4f&, int, MemoryStream&) override { return false; }
    void* CreateNxMeshFromKorvaMesh(Mesh*, bool convex, const Matrix4x4f&, int) override
    {
        // This is the direct route, taken when a collider asks for a mesh that loading did not
        // prepare. Its wording differs from that of the stream route below, so a trace shows which
        // of the two ran.
        calls.push_back(convex ? "cook convex mesh" : "cook triangle mesh");
        return &meshes[convex ? 1 : 0];
    }
    MemoryStream* CreateNxStreamFromKorvaMesh(Mesh& mesh, bool convex) override
    {
        // The vertex count is recorded to show that the mesh already had its data when it was
        // cooked.
        calls.push_back(Format("cook %s stream of %u vertices", convex ? "convex" : "triangle", mesh.GetVertexCount()));
        return &streams[convex ? 1 : 0];
    }
    void DeleteMemoryStream(MemoryStream* stream) override
    {
        // A null stream leaves no record, so a mesh that deletes a stream it does not have adds
        // nothing to the trace.
        if (stream != nullptr)
            calls.push_back(Format("delete %s stream", StreamName(*stream)));
    }

    // Streams are told apart by address alone: anything other than entry 1 is reported as the
    // triangle stream.
    const char* StreamName(const NxStream& stream) const { return &stream == &streams[1] ? "convex" : "triangle"; }

    std::vector<std::string> calls;
    MemoryStream streams[2];
    int meshes[2] = {};
};

using Trace = std::vector<std::string>;

class MeshDeviceBuffers : public MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // The device goes in after the base fixture is ready and comes out after it has cleaned
        // up, so meshes made by a test have a device for their whole life unless the test removes
        // it.
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The meshes left give their buffers back to the device first.
        MeshFixture::TearDown();
        SetGfxDevice(nullptr);
    }

    // The calls made since the last look.
    Trace TakeCalls()
    {
        // Swapping leaves the device's trace empty, so calling this and ignoring the result is how
        // tests drop calls they do not care about.
        Trace calls;
        calls.swap(m_Device.trace);
        return calls;
    }
    // The cast holds because MeshBufferDevice makes no other kind of buffer. The result is null
    // while the mesh has none.
    static MeshTestVBO* BufferOf(const Mesh& mesh) { return static_cast<MeshTestVBO*>(mesh.GetSharedVBOIfCreated()); }

    // Three vertices with normals and one set of UVs, one triangle.
    Mesh* MakeLitTriangle()
    {
        // Colours, tangents and a second UV set are left out on purpose of the tests below, which
        // ask for channels the mesh lacks.
        Mesh* mesh = MakeTriangleMesh(3);
        const Vector3f normals[3] = { Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1) };
        const Vector2f uvs[3] = { Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1) };
        mesh->SetNormals(normals, 3);
        mesh->SetUv(0, uvs, 3);
        return mesh;
    }

    MeshBufferDevice m_Device;
};

TEST_F(MeshDeviceBuffers, UploadsAreLazyAndOnlyOfWhatChangedOrIsNewlyWanted)
{
    Mesh* mesh = MakeLitTriangle();
    EXPECT_TRUE(TakeCalls().empty()) << "editing uploads nothing";
    // The same three vertices in reverse order: the content changes while the index count in the
    // trace stays 3.
    const uint16_t triangle[3] = { 2, 1, 0 };
    const Vector3f normals[3] = {};

    // The steps run in order on one mesh, and each starts from the state the one before it left.
    // The uploaded channels therefore only grow: once normals were sent, wanting positions alone
    // still leaves both bits set.
    const struct
    {
        const char* step;
        std::function<void()> edit;
        // The mask passed to GetSharedVBO. With positions and normals held, wanting positions
        // gives wanted & ~held = 0, so no upload follows unless an edit left one pending.
        unsigned int wanted;
        Trace calls;
        unsigned int channelsAfter;
    } steps[] = {
        { "mask 0 means positions", [] {}, 0, { "CreateVBO", "UpdateVertexData 3", "UpdateIndexData 3" }, kVertexBit },
        { "nothing changed", [] {}, kVertexBit, {}, kVertexBit },
        { "normals wanted too", [] {}, kVertexBit | kNormalBit, { "UpdateVertexData 3" }, kVertexBit | kNormalBit },
        { "positions alone again", [] {}, kVertexBit, {}, kVertexBit | kNormalBit },
        { "new indices", [&] { mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles); }, kVertexBit, { "UpdateIndexData 3" }, kVertexBit | kNormalBit },
        { "new normals", [&] { mesh->SetNormals(normals, 3); }, kVertexBit, { "UpdateVertexData 3" }, kVertexBit | kNormalBit },
    };
    for (const auto& step : steps)
    {
        step.edit();
        // Empties the trace after the edit, so the comparison below covers GetSharedVBO alone.
        TakeCalls();
        EXPECT_NE(mesh->GetSharedVBO(step.wanted), nullptr) << step.step;
        EXPECT_EQ(TakeCalls(), step.calls) << step.step;
        EXPECT_EQ(mesh->GetVBOChannels(), step.channelsAfter) << step.step;
        EXPECT_FALSE(mesh->GetVertexUploadPending()) << step.step;
        EXPECT_FALSE(mesh->GetIndexUploadPending()) << step.step;
    }
    // The expected size is that of an empty mesh plus the 1000 bytes MeshTestVBO reports; the
    // three vertices and three indices are not expected to add to it.
    EXPECT_EQ(mesh->GetRuntimeMemorySize(), MakeMesh()->GetRuntimeMemorySize() + 1000) << "the buffer's memory counts";
}

TEST_F(MeshDeviceBuffers, TheDescriptionsCarryTheLayoutTheSecondUVSetAliasAndTheTopologies)
{
    Mesh* mesh = MakeLitTriangle();
    const uint16_t line[2] = { 0, 1 };
    mesh->SetSubMeshCount(2);
    // A second topology after the triangle: 3 + 2 = 5 indices in one buffer of 10 bytes, and a
    // topology mask with both bits set.
    ASSERT_TRUE(mesh->SetIndices(line, 2, 1, kPrimitiveLines));
    ASSERT_NE(mesh->GetSharedVBO(kVertexBit | kUV0Bit | kUV1Bit), nullptr);
    const MeshTestVBO& vbo = *BufferOf(*mesh);

    const VertexBufferData& vertices = vbo.lastVertices;
    const VertexData& held = mesh->GetVertexData();
    EXPECT_EQ(vertices.vertexCount, 3u);
    // The description points straight at the mesh's block. Comparing the pointers is valid because
    // this readable mesh still holds it.
    EXPECT_EQ(vertices.buffer, held.GetDataPtr());
    EXPECT_EQ(vertices.bufferSize, held.GetDataSize());
    EXPECT_FALSE(held.HasChannel(kShaderChannelTexCoord1)) << "the alias is only in the description";
    const ChannelInfo& first = vertices.channels[kShaderChannelTexCoord0];
    const ChannelInfo& second = vertices.channels[kShaderChannelTexCoord1];
    EXPECT_EQ(second.stream, first.stream);
    EXPECT_EQ(second.offset, first.offset);
    EXPECT_EQ(second.format, first.format);
    EXPECT_EQ(second.dimension, first.dimension);
    // The stream's own mask must name the second UV set as well, not just the channel entry, so
    // that both parts of the description agree.
    EXPECT_NE(vertices.streams[first.stream].channelMask & kUV1Bit, 0u);
    // Making the alias must not disturb the other channels.
    EXPECT_EQ(vertices.channels[kShaderChannelNormal].offset, held.GetChannel(kShaderChannelNormal).offset);

    const IndexBufferData& indices = vbo.lastIndices;
    EXPECT_EQ(indices.indices, mesh->GetIndexBuffer().data());
    EXPECT_EQ(indices.count, 5u);
    EXPECT_EQ(indices.hasTopologies, (1u << kPrimitiveTriangles) | (1u << kPrimitiveLines));

    IndexBufferData empty;
    // Called directly, because the upload paths turn back on an empty index buffer before they ask
    // for this description.
    MakeMesh()->GetIndexBufferData(empty);
    EXPECT_EQ(empty.indices, nullptr);
    EXPECT_EQ(empty.count, 0u);
}

TEST_F(MeshDeviceBuffers, WantingColoursGivesAMeshWithoutThemOpaqueWhiteOnes)
{
    Mesh* mesh = MakeLitTriangle();
    // Adding the colour channel lays the vertex block out anew, so the positions are saved to show
    // that they survive the move.
    std::vector<Vector3f> positions(3);
    mesh->ExtractVertexArray(positions.data());
    ASSERT_NE(mesh->GetSharedVBO(kVertexBit | kColorBit), nullptr);

    // The channel is the mesh's own from now on, the other channels as they were.
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelColor));
    StrideIterator<ColorRGBA32> colors = mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(colors[i], ColorRGBA32(255, 255, 255, 255)) << i;
    std::vector<Vector3f> after(3);
    mesh->ExtractVertexArray(after.data());
    EXPECT_EQ(after, positions);
    // A dimension other than 0 shows that the new channel reached the uploaded description as well
    // as the mesh.
    EXPECT_NE(BufferOf(*mesh)->lastVertices.channels[kShaderChannelColor].dimension, 0);

    // Colours a mesh has are left alone; no other channel is ever made up.
    const ColorRGBA32 red[3] = { ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255) };
    mesh->SetColors(red, 3);
    // The tangents are wanted but absent. The request is accepted and the upload runs, yet the
    // mesh does not gain a channel for them.
    mesh->GetSharedVBO(kVertexBit | kColorBit | (1u << kShaderChannelTangent));
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[1], red[1]);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelTangent));
}

TEST_F(MeshDeviceBuffers, AMeshScriptsMayNotReadReleasesWhatTheDeviceHoldsACopyOf)
{
    // The first five flags set up the mesh and the device, the last two say which CPU copies
    // should be left after waking. Indices can go only in a row where the vertices go too.
    const struct
    {
        const char* name;
        bool readable;
        bool keepVertices;
        bool keepIndices;
        bool deviceUsesSourceVertices;
        bool deviceUsesSourceIndices;
        bool vertexBlockKept;
        bool indicesKept;
    } cases[] = {
        { "readable", true, false, false, false, false, true, true },
        { "both released", false, false, false, false, false, false, false },
        { "indices kept", false, false, true, false, false, false, true },
        // The indices go only with the vertices: a mesh that keeps its vertices is uploaded
        // again from its CPU copy, and that needs its indices.
        { "vertices kept", false, true, false, false, false, true, true },
        { "both kept", false, true, true, false, false, true, true },
        { "device draws from the CPU vertices", false, false, false, true, false, true, true },
        { "device draws from the CPU indices", false, false, false, false, true, false, true },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Has to be set before the mesh wakes, as the buffer made then takes its answers from the
        // device.
        m_Device.usingSourceVertices = row.deviceUsesSourceVertices;
        m_Device.usingSourceIndices = row.deviceUsesSourceIndices;
        Mesh* mesh = MakeLitTriangle();
        const std::vector<uint8_t> indices = IndexBytes(*mesh);
        // Read before waking, which may add the colour channel to the mesh.
        const unsigned int channels = mesh->GetAvailableChannels();
        mesh->SetIsReadable(row.readable);
        mesh->SetKeepVertices(row.keepVertices);
        mesh->SetKeepIndices(row.keepIndices);
        TakeCalls();
        mesh->AwakeFromLoad(kAwakeDefault);

        EXPECT_EQ(mesh->GetIsReadable(), row.readable) << "waking leaves the flag as it is";
        EXPECT_EQ(mesh->GetVertexData().GetDataPtr() != nullptr, row.vertexBlockKept);
        // A released index buffer gives no bytes, hence the empty vector.
        EXPECT_EQ(IndexBytes(*mesh), row.indicesKept ? indices : std::vector<uint8_t>());
        const Trace calls = TakeCalls();
        // The device is told to drop its link to the source vertices exactly when the CPU block
        // was freed, and once only.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "UnloadSourceVertices"), row.vertexBlockKept ? 0 : 1);
        ASSERT_NE(BufferOf(*mesh), nullptr);
        // What the mesh still answers, and the buffer's copy, are whole.
        EXPECT_EQ(mesh->GetVertexCount(), 3u);
        // The submesh records stay when the index buffer is emptied, and drawing takes its range
        // from them.
        EXPECT_EQ(mesh->GetSubMeshFast(0).indexCount, 3u);
        EXPECT_EQ(BufferOf(*mesh)->lastIndices.count, 3u);
        // Colours are added when the CPU vertices may go, for the shaders that want them later.
        const unsigned int uploaded = !row.readable && !row.keepVertices ? channels | kColorBit : channels;
        // The colour bit depends on the flags alone, not on whether the release then happened. In
        // the row where the device draws from the CPU vertices the block stays, yet the colours
        // were already added. In the row that keeps the vertices they are not.
        EXPECT_EQ(mesh->GetAvailableChannels(), uploaded);
        EXPECT_EQ(mesh->GetVBOChannels(), uploaded);
        // The mesh goes on reporting the size of its vertex data after the block itself is gone,
        // so it can still be compared with the bytes that were uploaded.
        EXPECT_EQ(BufferOf(*mesh)->vertexBytes.size(), mesh->GetVertexData().GetDataSize());

        // The buffer it has is what it draws with, even for channels never uploaded.
        const VBO* buffer = mesh->GetSharedVBO(kVertexBit | kNormalBit);
        EXPECT_EQ(buffer, mesh->GetSharedVBOIfCreated());
        if (!row.vertexBlockKept)
        {
            // Tangents were not uploaded, but with no CPU vertices left there is nothing to send.
            // The buffer comes back as it is, and the empty trace covers this request and the one
            // before it.
            EXPECT_EQ(mesh->GetSharedVBO(kVertexBit | (1u << kShaderChannelTangent)), buffer);
            EXPECT_TRUE(TakeCalls().empty());
        }
    }
}

TEST_F(MeshDeviceBuffers, AMeshThatKeepsItsVerticesKeepsItsBufferThroughLaterUploads)
{
    Mesh* mesh = MakeLitTriangle();
    mesh->SetIsReadable(false);
    mesh->SetKeepVertices(true);
    // Not asking to keep the indices is the point here: they must stay all the same, because the
    // next upload would take an empty index buffer as a reason to delete the device buffer.
    mesh->SetKeepIndices(false);
    mesh->AwakeFromLoad(kAwakeDefault);
    const VBO* buffer = mesh->GetSharedVBOIfCreated();
    ASSERT_NE(buffer, nullptr);

    const Vector3f normals[3] = { Vector3f(1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0) };
    // Marks the vertices as pending. The mesh is not readable, but since it keeps its vertices
    // GetSharedVBO still goes through the upload check.
    mesh->SetNormals(normals, 3);
    TakeCalls();
    EXPECT_EQ(mesh->GetSharedVBO(kVertexBit | kNormalBit), buffer);
    EXPECT_EQ(TakeCalls(), Trace{ "UpdateVertexData 3" });
    // Three 16-bit indices take 6 bytes.
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 6u);
}

TEST_F(MeshDeviceBuffers, ASkinnedMeshKeepsItsCPUDataAndUploadsIntoItsRenderersBuffer)
{
    Mesh* mesh = MakeLitTriangle();
    // Zeroed influences with the first weight at 1, so each vertex follows a single bone in full.
    BoneInfluence weights[3] = {};
    for (BoneInfluence& weight : weights)
        weight.weight[0] = 1.0f;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    mesh->SetIsReadable(false);
    TakeCalls();
    mesh->AwakeFromLoad(kAwakeDefault);
    // UploadMeshData skips the shared buffer for a mesh with a skin, and without such a buffer it
    // returns before releasing anything.
    EXPECT_TRUE(TakeCalls().empty()) << "no shared buffer";
    EXPECT_NE(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 6u);

    std::vector<std::string> rendererTrace;
    // This buffer stands outside the device and has its own trace, so what reaches it cannot be
    // mistaken for calls on the mesh's own buffer.
    MeshTestVBO rendererBuffer(rendererTrace);
    // CopyToVBO sends both vertices and indices on each call; it neither reads nor clears the
    // pending flags, which describe the shared buffer only.
    EXPECT_TRUE(mesh->CopyToVBO(kVertexBit | kNormalBit, rendererBuffer));
    EXPECT_EQ(rendererTrace, (Trace{ "UpdateVertexData 3", "UpdateIndexData 3" }));
    EXPECT_EQ(mesh->GetSharedVBOIfCreated(), nullptr);
    EXPECT_TRUE(mesh->GetVertexUploadPending()) << "the mesh's own state is untouched";
    EXPECT_EQ(mesh->GetVBOChannels(), 0u);

    rendererTrace.clear();
    // A mesh without indices is turned down before the target is touched, so the buffer keeps what
    // it was given earlier.
    EXPECT_FALSE(MakeMesh()->CopyToVBO(kVertexBit, rendererBuffer));
    EXPECT_TRUE(rendererTrace.empty());
}

TEST_F(MeshDeviceBuffers, AMeshScriptsMayNotReadKeepsItsCPUDataWhenItHasBlendShapes)
{
    // Its skinned renderer blends the CPU vertices every frame: releasing them would leave it
    // nothing to blend.
    Mesh* mesh = MakeLitTriangle();
    BlendShapeData shapes;
    // One delta for each of the three vertices, moving it up by 1. The normal and tangent deltas
    // passed below are empty.
    dynamic_array<Vector3f> deltas(3, Vector3f(0, 1, 0), kMemTempAlloc);
    shapes.shapes.resize_initialized(1);
    SetBlendShapeVertices(deltas, dynamic_array<Vector3f>(kMemTempAlloc), dynamic_array<Vector3f>(kMemTempAlloc), shapes.vertices, shapes.shapes[0]);
    shapes.fullWeights.push_back(100.0f);
    shapes.channels.resize(1);
    InitializeChannel("Lift", 0, 1, shapes.channels[0]);
    mesh->SwapBlendShapeData(shapes);
    mesh->SetIsReadable(false);
    mesh->AwakeFromLoad(kAwakeDefault);
    EXPECT_NE(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 6u);
    // Uploads are allowed in this trace, since a mesh with blend shapes but no skin still gets a
    // shared buffer. Only the call that goes with a release is ruled out.
    for (const std::string& call : TakeCalls())
        EXPECT_NE(call, "UnloadSourceVertices");
}

TEST_F(MeshDeviceBuffers, AMeshWithoutIndicesHasNoBufferAndANewOneGetsEverything)
{
    Mesh* mesh = MakeLitTriangle();
    ASSERT_NE(mesh->GetSharedVBO(kVertexBit | kNormalBit), nullptr);
    TakeCalls();
    // Removing the submeshes empties the index buffer, but the device buffer stays until somebody
    // next asks for it.
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(mesh->GetSharedVBO(kVertexBit), nullptr);
    // The request finds no indices and deletes the buffer instead of updating it. No fence was
    // set, so no wait comes first.
    EXPECT_EQ(TakeCalls(), Trace{ "DeleteVBO" });
    EXPECT_EQ(mesh->GetSharedVBO(kVertexBit), nullptr);
    // Asking again runs the same path with no buffer left to delete, so the device sees nothing.
    EXPECT_TRUE(TakeCalls().empty());

    const uint16_t triangle[3] = { 0, 1, 2 };
    mesh->SetSubMeshCount(1);
    ASSERT_TRUE(mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
    EXPECT_NE(mesh->GetSharedVBO(kVertexBit), nullptr);
    EXPECT_EQ(TakeCalls(), (Trace{ "CreateVBO", "UpdateVertexData 3", "UpdateIndexData 3" }));
    // Deleting the old buffer also forgot its channels. The normals sent to it are not carried
    // over, and the new buffer counts only what was wanted this time.
    EXPECT_EQ(mesh->GetVBOChannels(), kVertexBit);
}

TEST_F(MeshDeviceBuffers, ADeviceUnloadAndReloadUploadsEverythingWantedAgain)
{
    Mesh* mesh = MakeLitTriangle();
    ASSERT_NE(mesh->GetSharedVBO(kVertexBit | kNormalBit), nullptr);
    // Stands for a render thread that may still be using the buffer; the wait has to come before
    // the delete.
    mesh->SetRenderThreadFence(5);
    TakeCalls();
    mesh->UnloadVBOFromGfxDevice();
    EXPECT_EQ(TakeCalls(), (Trace{ "WaitOnCPUFence 5", "DeleteVBO" }));
    EXPECT_EQ(mesh->GetSharedVBOIfCreated(), nullptr);
    EXPECT_EQ(mesh->GetVBOChannels(), 0u);

    mesh->ReloadVBOToGfxDevice();
    EXPECT_TRUE(TakeCalls().empty()) << "reloading is lazy";
    EXPECT_NE(mesh->GetSharedVBO(kVertexBit | kNormalBit), nullptr);
    // No wait appears here, because unloading also cleared the fence along with the buffer.
    EXPECT_EQ(TakeCalls(), (Trace{ "CreateVBO", "UpdateVertexData 3", "UpdateIndexData 3" }));
    EXPECT_EQ(mesh->GetVBOChannels(), kVertexBit | kNormalBit);

    // A mesh made at run time that released its copy has no file to be read again from: it
    // keeps drawing nothing rather than failing.
    Mesh* released = MakeLitTriangle();
    released->SetIsReadable(false);
    released->AwakeFromLoad(kAwakeDefault);
    released->UnloadVBOFromGfxDevice();
    // The mesh is neither readable nor holds CPU data, and it is not persistent, so both branches
    // of the reload are passed over. The vertex count below shows that it still answers for
    // itself.
    released->ReloadVBOToGfxDevice();
    EXPECT_EQ(released->GetVertexCount(), 3u);
}

TEST_F(MeshDeviceBuffers, ADynamicMeshUsesTheDynamicModeAndUploadsAgainWhenItsBufferIsLost)
{
    for (bool dynamic : { true, false })
    {
        SCOPED_TRACE(dynamic);
        Mesh* mesh = MakeLitTriangle();
        // Marked before the first request, so the modes are set on the new buffer ahead of each
        // upload. The 2 in the trace is the numeric value of kStreamModeDynamic.
        if (dynamic)
            mesh->MarkDynamic();
        ASSERT_NE(mesh->GetSharedVBO(kVertexBit), nullptr);
        const Trace expected = dynamic ? Trace{ "CreateVBO", "SetVertexStreamMode 0 2", "UpdateVertexData 3", "SetIndicesDynamic 1", "UpdateIndexData 3" }
                                       : Trace{ "CreateVBO", "UpdateVertexData 3", "UpdateIndexData 3" };
        EXPECT_EQ(TakeCalls(), expected);

        // Only vertex loss is reported, so a dynamic mesh sends its vertices again and leaves the
        // indices alone. An ordinary mesh does not ask, which is why its trace stays empty.
        BufferOf(*mesh)->lost = true;
        mesh->GetSharedVBO(kVertexBit);
        EXPECT_EQ(TakeCalls(), (dynamic ? Trace{ "SetVertexStreamMode 0 2", "UpdateVertexData 3" } : Trace{}));
    }
}

TEST_F(MeshDeviceBuffers, TheStatisticsExclusionIsSetWhenTheBufferIsMade)
{
    Mesh* mesh = MakeLitTriangle();
    // Set before the first request, because the flag is passed on at the moment the buffer is
    // created. The second mesh shows that it does not spread to other buffers.
    mesh->SetExcludeFromVBOStats(true);
    ASSERT_NE(mesh->GetSharedVBO(kVertexBit), nullptr);
    EXPECT_TRUE(mesh->GetSharedVBOIfCreated()->GetHideFromRuntimeStats());
    EXPECT_FALSE(MakeLitTriangle()->GetSharedVBO(kVertexBit)->GetHideFromRuntimeStats());
}

TEST_F(MeshDeviceBuffers, DestructionWaitsForTheRenderThreadThenTellsEachUserOnceAndFreesTheBuffer)
{
    Mesh* mesh = MakeLitTriangle();
    RecordingObject* first = MakeUser("first");
    RecordingObject* second = MakeUser("second");
    // The nodes link the users into the mesh's list and live on the stack, so they must last until
    // the mesh is destroyed below.
    ListNode<Object> firstNode(first);
    ListNode<Object> secondNode(second);
    mesh->AddObjectUser(firstNode);
    mesh->AddObjectUser(secondNode);
    ASSERT_NE(mesh->GetSharedVBO(kVertexBit), nullptr);
    // The fence is set after the upload, so the only wait in the trace is the one made by
    // destruction.
    mesh->SetRenderThreadFence(3);
    TakeCalls();
    Deliveries().clear();

    DestroySingleObject(mesh);
    EXPECT_EQ(TakeCalls(), (Trace{ "WaitOnCPUFence 3", "DeleteVBO" }));
    // The users are told in the order they were added.
    EXPECT_EQ(Deliveries(), (std::vector<std::string>{ "first OnDidModifyMeshDelete", "second OnDidModifyMeshDelete" }));
}

TEST_F(MeshDeviceBuffers, WithoutADeviceNothingIsUploadedOrReleased)
{
    SetGfxDevice(nullptr);
    Mesh* mesh = MakeLitTriangle();
    mesh->SetIsReadable(false);
    // Waking tries to upload but finds no device and so makes no buffer. The release step needs a
    // buffer to exist, so both CPU copies stay although the mesh is not readable.
    mesh->AwakeFromLoad(kAwakeDefault);
    EXPECT_EQ(mesh->GetSharedVBO(kVertexBit), nullptr);
    EXPECT_TRUE(mesh->GetVertexUploadPending());
    EXPECT_NE(mesh->GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 6u);
    // Destroyed while there is still no device, which checks that a mesh without a buffer can go
    // without one.
    DestroySingleObject(mesh);
    SetGfxDevice(&m_Device);

    // The data left pending reaches the device once there is one.
    Mesh* later = MakeLitTriangle();
    later->SetIsReadable(false);
    SetGfxDevice(nullptr);
    // Leaves the vertices and indices pending. The argument false does not make the mesh readable
    // again, so the same call with a device both uploads and releases.
    later->UploadMeshData(false);
    SetGfxDevice(&m_Device);
    TakeCalls();
    later->UploadMeshData(false);
    EXPECT_EQ(TakeCalls(), (Trace{ "CreateVBO", "UpdateVertexData 3", "UpdateIndexData 3", "UnloadSourceVertices" }));
}

TEST_F(MeshDeviceBuffers, LoadingCooksTheCollisionMeshesTheUsageFlagsAskForAndWakingMakesThem)
{
    CookingPhysics physics;
    IPhysics* const saved = GetIPhysics();
    // The global now points at a local object and must be put back at the end. All checks in this
    // test are EXPECT for that reason to hold: a failing ASSERT would return early and skip the
    // restore.
    SetIPhysics(&physics);
    const struct
    {
        const char* name;
        // Bit 4 asks for the triangle mesh and bit 2 for the convex one, so 6 asks for both.
        int32_t usage;
        std::vector<std::string> onLoadingThread;
        // Each stream is deleted right after the mesh is made from it, and the triangle pair comes
        // before the convex pair.
        std::vector<std::string> onWaking;
    } cases[] = {
        { "no usage", 0, {}, {} },
        { "triangles", 4, { "cook triangle stream of 3 vertices" }, { "mesh from triangle stream", "delete triangle stream" } },
        { "convex", 2, { "cook convex stream of 3 vertices" }, { "mesh from convex stream", "delete convex stream" } },
        { "both", 6, { "cook triangle stream of 3 vertices", "cook convex stream of 3 vertices" },
            { "mesh from triangle stream", "delete triangle stream", "mesh from convex stream", "delete convex stream" } },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        Mesh* mesh = MakeLitTriangle();
        mesh->SetMeshUsageFlags(row.usage);
        physics.calls.clear();
        // This stage cooks streams only; no physics mesh is made until the mesh wakes.
        mesh->AwakeFromLoadThreaded();
        EXPECT_EQ(physics.calls, row.onLoadingThread);
        physics.calls.clear();
        mesh->AwakeFromLoad(kAwakeLoadedThreaded);
        EXPECT_EQ(physics.calls, row.onWaking);

        // What was made on loading is what colliders get; the rest is cooked on first use.
        physics.calls.clear();
        EXPECT_EQ(static_cast<void*>(mesh->GetSharedNxMesh()), &physics.meshes[0]);
        EXPECT_EQ(static_cast<void*>(mesh->GetSharedNxConvexMesh()), &physics.meshes[1]);
        Trace cookedLater;
        // With usage 2 only the convex mesh was prepared: 2 & 4 is 0, so the triangle mesh is
        // cooked when the getter asks for it. With usage 6 neither getter cooks anything.
        if ((row.usage & 4) == 0)
            cookedLater.push_back("cook triangle mesh");
        if ((row.usage & 2) == 0)
            cookedLater.push_back("cook convex mesh");
        EXPECT_EQ(physics.calls, cookedLater);

        physics.calls.clear();
        DestroySingleObject(mesh);
        // By now both meshes exist in each row, whether made on waking or on first use, and both
        // are released the same way.
        EXPECT_EQ(physics.calls, (Trace{ "release triangle mesh", "release convex mesh" }));
    }

    // Streams cooked for a mesh that is destroyed before it wakes are deleted with it.
    Mesh* unwoken = MakeLitTriangle();
    unwoken->SetMeshUsageFlags(6);
    unwoken->AwakeFromLoadThreaded();
    physics.calls.clear();
    DestroySingleObject(unwoken);
    // Nothing is released in this trace, as no physics mesh was made from the streams.
    EXPECT_EQ(physics.calls, (Trace{ "delete triangle stream", "delete convex stream" }));
    // Restored only after the last mesh is gone, so that its streams were deleted through the
    // physics that cooked them.
    SetIPhysics(saved);
}
}
