// Tests of the Mesh asset's editing: every rejection leaves the mesh as it was, indices move
// the submeshes behind them, bone weights choose the streams, bounds follow vertex counts, users
// and intermediate renderers hear of changes, edits wait for the render thread, and stored
// geometry that does not fit its vertices is refused.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/MeshTestFixture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
// The base fixture clears the recorded deliveries and restores the graphics caps around each test,
// so a test here may change either freely.
class MeshEditing : public MeshFixture
{
};

// What a rejected edit must leave alone.
struct MeshSnapshot
{
    unsigned int vertexCount;
    unsigned int channels;
    // Raw bytes of the index buffer, so a snapshot notices a changed index as well as a changed
    // count.
    std::vector<uint8_t> indices;
    unsigned int subMeshes;
    Vector3f boundsCenter;
    // The number of bone weights, not their values.
    size_t skin;

    // Everything is copied out of the mesh, so the snapshot stays comparable after the mesh has
    // been edited.
    explicit MeshSnapshot(const Mesh& mesh)
        : vertexCount(mesh.GetVertexCount()), channels(mesh.GetAvailableChannels()), indices(mesh.GetIndexBuffer().begin(), mesh.GetIndexBuffer().end())
        , subMeshes(mesh.GetSubMeshCount()), boundsCenter(mesh.GetBounds().m_Center), skin(mesh.GetSkin().size())
    {
    }
    bool operator==(const MeshSnapshot& other) const
    {
        return vertexCount == other.vertexCount && channels == other.channels && indices == other.indices && subMeshes == other.subMeshes
            && boundsCenter == other.boundsCenter && skin == other.skin;
    }
};

// Stands in for the graphics device and notes each fence it is asked to wait for instead of
// blocking, so a test can count the waits and see their order.
class FenceDevice : public RecordingGfxDevice
{
public:
    void WaitOnCPUFence(unsigned int fence) override { waits.push_back(fence); }
    std::vector<unsigned int> waits;
};
}

TEST_F(MeshEditing, ANewMeshHasOneEmptySubmesh)
{
    Mesh* mesh = MakeMesh();
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_TRUE(Triangles(*mesh).empty());
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    EXPECT_TRUE(mesh->GetIsReadable());
    // Both uploads are pending from the start, even though there is no geometry yet.
    EXPECT_TRUE(mesh->GetVertexUploadPending());
    EXPECT_TRUE(mesh->GetIndexUploadPending());
}

TEST_F(MeshEditing, RejectedEditsLogTheirReasonAndChangeNothing)
{
    // Four vertices hold one whole triangle, 0, 1, 2, and leave vertex 3 unused. Three is
    // therefore the smallest vertex count the indices allow, and the arrays of 2, 3 and 5 elements
    // below all differ from the vertex count of 4.
    Mesh* mesh = MakeTriangleMesh(4);
    RecordingObject* user = MakeUser("user");
    ListNode<Object> node(user);
    mesh->AddObjectUser(node);

    // One more than the 65535 vertices that EditsAtTheLimitsAreAccepted sets.
    std::vector<Vector3f> many(65536, Vector3f::zero);
    const Vector3f three[3] = {};
    const Vector4f five[5] = {};
    const Vector2f uvs[3] = {};
    const ColorRGBA32 colors[2] = {};
    const BoneInfluence weights[3] = {};
    // Serves two rows: all four indices are no multiple of 3, while the first three make a valid
    // triangle whose target, submesh 1, does not exist because the mesh has just submesh 0.
    const uint32_t four[4] = { 0, 1, 2, 3 };
    const uint32_t beyond[3] = { 0, 1, 9 };
    const struct
    {
        const char* name;
        // The lambdas capture by reference, so the mesh and the arrays above have to outlive the
        // loop that calls them.
        std::function<void()> edit;
        const char* message;
    } cases[] = {
        { "65536 positions", [&] { mesh->SetVertices(many.data(), many.size()); }, "Mesh.vertices is too large. A mesh may not have more than 65000 vertices." },
        { "fewer positions than the indices use", [&] { mesh->SetVertices(three, 2); }, "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array." },
        { "normals of another count", [&] { mesh->SetNormals(three, 3); }, "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array." },
        { "second uv set of another count", [&] { mesh->SetUv(1, uvs, 3); }, "Mesh.uv2 is out of bounds." },
        { "tangents of another count", [&] { mesh->SetTangents(five, 5); }, "Mesh.tangents is out of bounds." },
        { "colours of another count", [&] { mesh->SetColors(colors, 2); }, "Mesh.colors is out of bounds." },
        { "triangles not a multiple of 3", [&] { mesh->SetIndices(four, 4, 0, kPrimitiveTriangles); }, "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3." },
        { "index past the vertices", [&] { mesh->SetIndices(beyond, 3, 0, kPrimitiveTriangles); }, "Failed setting triangles. Some indices are referencing out of bounds vertices." },
        { "submesh past the count", [&] { mesh->SetIndices(four, 3, 1, kPrimitiveTriangles); }, "Failed setting triangles. Submesh index is out of bounds." },
        { "null indices", [&] { mesh->SetIndicesComplex(nullptr, 3, 0, kPrimitiveTriangles, Mesh::kIndicesDefaultOptions); }, "failed setting triangles. triangles is NULL" },
        { "bone weights of another count", [&] { EXPECT_FALSE(mesh->SetBoneWeights(weights, 3)); }, "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array." },
    };
    for (const auto& row : cases)
    {
        // Taken anew for each row, so an edit that wrongly gets through fails its own row and does
        // not spread to the comparison of the next.
        const MeshSnapshot before(*mesh);
        Deliveries().clear();
        TestLogCapture log;
        row.edit();
        EXPECT_EQ(log.Count(row.message), 1) << row.name << ": " << log.Text();
        // Together with the count above, this demands that the expected message is the sole line
        // logged; a second complaint about the same edit fails the row.
        EXPECT_EQ(log.GetLines().size(), 1u) << row.name;
        EXPECT_TRUE(MeshSnapshot(*mesh) == before) << row.name;
        // A rejected edit must return before it notifies users; otherwise they would react to a
        // change that did not happen.
        EXPECT_TRUE(Deliveries().empty()) << row.name;
    }
}

TEST_F(MeshEditing, EditsAtTheLimitsAreAccepted)
{
    // The indices are 0, 1, 2, so replacing the three vertices by 65535 keeps them in range.
    Mesh* mesh = MakeTriangleMesh(3);
    std::vector<Vector3f> most(65535, Vector3f(1.0f, 2.0f, 3.0f));
    // Lives until the end of the test, where it must still be empty: none of the edits in between
    // may log.
    TestLogCapture log;
    mesh->SetVertices(most.data(), most.size());
    EXPECT_EQ(mesh->GetVertexCount(), 65535u);

    // Quads are not held to a multiple of 3.
    const uint32_t quad[4] = { 0, 1, 2, 3 };
    EXPECT_TRUE(mesh->SetIndices(quad, 4, 0, kPrimitiveQuads));

    // Without indices the vertices may shrink to any count.
    mesh->SetSubMeshCount(0);
    // The quad used index 3, so two vertices would be refused as too few if its indices were still
    // there. Dropping the submeshes first is what makes this call legal.
    mesh->SetVertices(most.data(), 2);
    EXPECT_EQ(mesh->GetVertexCount(), 2u);

    // An empty array removes its channel.
    const Vector3f normals[2] = { Vector3f(0, 1, 0), Vector3f(0, 1, 0) };
    mesh->SetNormals(normals, 2);
    EXPECT_TRUE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    // A count of 0 differs from the two vertices but is not treated as a mismatch; it asks for the
    // channel to be removed, and the null pointer is accepted with it.
    mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
}

TEST_F(MeshEditing, SubmeshesFollowTheIndicesBeforeThem)
{
    Mesh* mesh = MakeTriangleMesh(6);
    RecordingObject* user = MakeUser("user");
    ListNode<Object> node(user);
    mesh->AddObjectUser(node);

    mesh->SetSubMeshCount(2);
    const uint32_t six[6] = { 0, 1, 2, 3, 4, 5 };
    const uint32_t other[3] = { 5, 4, 3 };
    // The offsets checked below build on these two calls, so a failure here ends the test.
    ASSERT_TRUE(mesh->SetIndices(six, 6, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(other, 3, 1, kPrimitiveTriangles));
    // Submesh 0 holds 6 indices of 2 bytes each, so submesh 1 starts at byte 12.
    EXPECT_EQ(mesh->GetSubMeshFast(1).firstByte, 12u);
    // Replacing 6 indices by 3 takes 6 bytes out of the middle of the buffer. Submesh 1 has to
    // slide from byte 12 to byte 6, and the buffer shrinks to (3 + 3) * 2 = 12 bytes.
    ASSERT_TRUE(mesh->SetIndices(six, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(mesh->GetSubMeshFast(1).firstByte, 6u);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 12u);
    Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
    // Reading submesh 1 back shows that its data moved along with its offset; a corrected
    // firstByte alone would not give 5, 4, 3.
    mesh->GetIndices(indices, 1);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{ 5, 4, 3 }));
    // The vertex range comes from the lowest and highest index: 3 to 5 gives firstVertex 3 and a
    // count of 5 - 3 + 1 = 3, whatever the order of the indices.
    EXPECT_EQ(mesh->GetSubMeshFast(1).firstVertex, 3u);
    EXPECT_EQ(mesh->GetSubMeshFast(1).vertexCount, 3u);

    // Growing the count appends empty submeshes at the end of the buffer and announces bounds;
    // shrinking it cuts the buffer silently.
    mesh->SetSubMeshCount(1);
    ASSERT_TRUE(mesh->SetIndices(six, 6, 0, kPrimitiveTriangles));
    // Drops the messages of the setup edits, so the list checked below holds what the growth alone
    // sent.
    Deliveries().clear();
    mesh->SetSubMeshCount(3);
    ASSERT_EQ(mesh->GetSubMeshCount(), 3u);
    // Both new submeshes start at byte 12, the end of the 6 indices of submesh 0. As they are
    // empty, they can share that offset.
    EXPECT_EQ(mesh->GetSubMeshFast(1).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMeshFast(2).firstByte, 12u);
    EXPECT_EQ(mesh->GetSubMeshFast(2).indexCount, 0u);
    EXPECT_EQ(Deliveries(), std::vector<std::string>{ "user OnDidModifyMeshBounds" });
    // Adds 6 bytes behind submesh 0, which makes 18, so that the following cut has something to
    // remove and must return the buffer to 12.
    mesh->SetIndices(other, 3, 2, kPrimitiveTriangles);
    Deliveries().clear();
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(mesh->GetIndexBuffer().size(), 12u);
    EXPECT_TRUE(Deliveries().empty());
}

TEST_F(MeshEditing, BoundsFollowTheVertexCountNotTheValues)
{
    Mesh* mesh = MakeMesh();
    const Vector3f first[3] = { Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 4, 0) };
    mesh->SetVertices(first, 3);
    // The box spans x from -1 to 1 and y from 0 to 4, so its centre is (0, 2, 0). The extent is
    // half the size, (1, 2, 0).
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(0, 2, 0));
    EXPECT_EQ(mesh->GetBounds().m_Extent, Vector3f(1, 2, 0));

    const Vector3f moved[3] = { Vector3f(9, 9, 9), Vector3f(10, 9, 9), Vector3f(9, 10, 9) };
    // Three positions replace three, so the bounds are not recomputed. Code that moves vertices
    // without changing their number has to call RecalculateBounds itself.
    mesh->SetVertices(moved, 3);
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(0, 2, 0)) << "the same count keeps the bounds";
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetBounds().m_Center, Vector3f(9.5f, 9.5f, 9));

    // A submesh's bounds cover only the vertices its indices name.
    const uint16_t two[3] = { 1, 1, 2 };
    ASSERT_TRUE(mesh->SetIndices(two, 3, 0, kPrimitiveTriangles));
    // The indices name vertex 1 at (10, 9, 9) and vertex 2 at (9, 10, 9). Their box runs from 9 to
    // 10 in x and y, which gives the centre 9.5 and the extent 0.5.
    EXPECT_EQ(mesh->GetBounds(0).m_Center, Vector3f(9.5f, 9.5f, 9));
    EXPECT_EQ(mesh->GetBounds(0).m_Extent, Vector3f(0.5f, 0.5f, 0));
    EXPECT_EQ(mesh->GetSubMeshFast(0).firstVertex, 1u);
    // Index 1 appears twice but the range 1 to 2 counts it once, hence two vertices for three
    // indices.
    EXPECT_EQ(mesh->GetSubMeshFast(0).vertexCount, 2u);
}

TEST_F(MeshEditing, BoneWeightsSwitchBetweenOneStreamAndTheHotColdSplit)
{
    Mesh* mesh = MakeTriangleMesh(3);
    const Vector2f uvs[3] = { Vector2f(0.5f, 0.25f), Vector2f(1, 0), Vector2f(0, 1) };
    mesh->SetUv(0, uvs, 3);
    // The starting point: without bone weights, positions and texture coordinates share one
    // stream.
    ASSERT_EQ(mesh->GetVertexData().GetActiveStreamCount(), 1);

    // Zeroed indices with a first weight of 1 bind each vertex wholly to bone 0.
    BoneInfluence weights[3] = {};
    for (BoneInfluence& weight : weights)
        weight.weight[0] = 1.0f;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetActiveStreamCount(), 2);
    // Positions stay in stream 0, while the texture coordinates move to stream 1.
    EXPECT_EQ(data.GetStreamIndex(kShaderChannelVertex), 0);
    EXPECT_EQ(data.GetStreamIndex(kShaderChannelTexCoord0), 1);
    // MakeTriangleMesh puts vertex i at (i, 2i, 0), so vertex 2 is (2, 4, 0). Finding it here
    // shows that changing the streams carried the existing values over.
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2], Vector3f(2, 4, 0));
    EXPECT_EQ(data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0)[0].x, 0.5f);

    // An empty array removes the skin and counts as success, unlike the wrong count of 3 for 4
    // vertices that an earlier test sees refused.
    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(mesh->GetVertexData().GetActiveStreamCount(), 1);
    EXPECT_TRUE(mesh->GetSkin().empty());
    // The values must survive the way back into a single stream too.
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2], Vector3f(2, 4, 0));
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0)[0].y, 0.25f);
}

TEST_F(MeshEditing, UsersAndIntermediateRenderersHearOfChanges)
{
    Mesh* mesh = MakeMesh();
    mesh->SetName("shared");
    RecordingObject* first = MakeUser("first");
    RecordingObject* second = MakeUser("second");
    ListNode<Object> firstNode(first);
    ListNode<Object> secondNode(second);
    // Messages reach users in the order in which they were added, and the expected lists below
    // depend on that.
    mesh->AddObjectUser(firstNode);
    mesh->AddObjectUser(secondNode);
    std::vector<std::string> intermediate;
    MeshTestIntermediateRenderer queued(intermediate);
    // Intermediate renderers are kept in a list of their own. They hear of bounds changes and
    // deletion, not of the plain mesh edits in the rows below.
    mesh->GetIntermediateUsers().AddUser(queued.GetUserNode());

    const Vector3f positions[3] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0) };
    // The rows run in order on one mesh and build on each other. The first takes the vertex count
    // from 0 to 3, the second needs that count unchanged, and the normals and indices need the
    // three vertices. Message order matters as well: new vertices announce the mesh before the
    // bounds, indices the bounds before the mesh.
    const struct
    {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> delivered;
        std::vector<std::string> toIntermediate;
    } cases[] = {
        { "new vertex count", [&] { mesh->SetVertices(positions, 3); },
            { "first OnDidModifyMesh", "second OnDidModifyMesh", "first OnDidModifyMeshBounds", "second OnDidModifyMeshBounds" }, { "intermediate bounds" } },
        { "same vertex count", [&] { mesh->SetVertices(positions, 3); }, { "first OnDidModifyMesh", "second OnDidModifyMesh" }, {} },
        { "normals", [&] { mesh->SetNormals(positions, 3); }, { "first OnDidModifyMesh", "second OnDidModifyMesh" }, {} },
        { "bounds", [&] { mesh->SetBounds(AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2))); }, { "first OnDidModifyMeshBounds", "second OnDidModifyMeshBounds" }, { "intermediate bounds" } },
        { "indices", [&] { const uint16_t triangle[3] = { 0, 1, 2 }; mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles); },
            { "first OnDidModifyMeshBounds", "second OnDidModifyMeshBounds", "first OnDidModifyMesh", "second OnDidModifyMesh" }, { "intermediate bounds" } },
    };
    for (const auto& row : cases)
    {
        Deliveries().clear();
        intermediate.clear();
        row.edit();
        EXPECT_EQ(Deliveries(), row.delivered) << row.name;
        EXPECT_EQ(intermediate, row.toIntermediate) << row.name;
    }

    // Destruction tells each once, and leaves no node pointing at the freed mesh.
    Deliveries().clear();
    intermediate.clear();
    // Frees the mesh, so from here on the test looks at the recorded messages and the nodes, not
    // at the mesh.
    DestroySingleObject(mesh);
    EXPECT_EQ(Deliveries(), (std::vector<std::string>{ "first OnDidModifyMeshDelete", "second OnDidModifyMeshDelete" }));
    EXPECT_EQ(intermediate, std::vector<std::string>{ "intermediate deleted" });
    // The nodes belong to the test and the renderer and outlive the mesh. If they were still
    // linked, using or destroying them later would touch freed memory.
    EXPECT_FALSE(firstNode.IsInList());
    EXPECT_FALSE(queued.GetUserNode().IsInList());
}

TEST_F(MeshEditing, EditsWaitOnceForTheRenderThreadFence)
{
    FenceDevice device;
    // Installed before the mesh is built, so an unwanted wait during its creation would show up in
    // the recorded list as well.
    SetGfxDevice(&device);
    Mesh* mesh = MakeTriangleMesh(3);
    const Vector3f normals[3] = {};
    mesh->SetRenderThreadFence(7);
    mesh->SetNormals(normals, 3);
    mesh->SetNormals(normals, 3);
    // The first edit waits for fence 7 and uses it up; the second finds nothing left to wait for.
    EXPECT_EQ(device.waits, std::vector<unsigned int>{ 7 });
    mesh->SetRenderThreadFence(9);
    // Clearing changes the geometry too, so it has to wait for the new fence, 9, like any setter.
    mesh->Clear(true);
    EXPECT_EQ(device.waits, (std::vector<unsigned int>{ 7, 9 }));
    // The device is a local of this test, so it must be uninstalled before it goes out of scope;
    // the fixture's TearDown runs after that.
    SetGfxDevice(nullptr);
}

TEST_F(MeshEditing, ClearingEmptiesGeometryAndKeepsTheLayoutWhenAsked)
{
    Mesh* mesh = MakeTriangleMesh(3);
    const Vector3f normals[3] = {};
    mesh->SetNormals(normals, 3);
    const unsigned int channels = mesh->GetAvailableChannels();
    mesh->Clear(true);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    // The channel mask survives although no vertices are left, so a refill can reuse the same
    // layout.
    EXPECT_EQ(mesh->GetAvailableChannels(), channels);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());

    // Any three vectors will do as positions here; the mesh just needs vertices again before the
    // second kind of clearing.
    mesh->SetVertices(normals, 3);
    mesh->Clear(false);
    EXPECT_EQ(mesh->GetAvailableChannels(), 0u);
}

TEST_F(MeshEditing, WakingGivesASmallIDThatDestructionFrees)
{
    Mesh* first = MakeMesh();
    first->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    const uint32_t id = first->GetMeshIDSmall();
    EXPECT_NE(id, 0u);
    // Waking a second time must not take another ID, or the first one would be lost.
    first->AwakeFromLoad(kAwakeDefault);
    EXPECT_EQ(first->GetMeshIDSmall(), id) << "a mesh keeps its ID";
    DestroySingleObject(first);
    // Made after the first mesh is destroyed, because the ID can be handed out again once its
    // owner has given it back.
    Mesh* second = MakeMesh();
    second->AwakeFromLoad(kAwakeCreatedOrInstantiated);
    EXPECT_EQ(second->GetMeshIDSmall(), id);
}

TEST_F(MeshEditing, ColoursAreHeldInDeviceOrderAndStoredInTheirOwn)
{
    // Has to be set before the colours are, since they are swizzled when stored in the mesh.
    // TearDown restores the caps.
    GetGraphicsCaps().needsToSwizzleVertexColors = true;
    Mesh* mesh = MakeTriangleMesh(3);
    const ColorRGBA32 colors[3] = { ColorRGBA32(10, 20, 30, 40), ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8) };
    mesh->SetColors(colors, 3);
    const ColorRGBA32 held = mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[0];
    // Red and blue trade places, so (10, 20, 30, 40) is held as (30, 20, 10, 40); green and alpha
    // stay.
    EXPECT_EQ(held, ColorRGBA32(30, 20, 10, 40));
    ColorRGBA32 extracted[3];
    // Extraction undoes the swap, so callers get back the order they supplied.
    mesh->ExtractColorArray(extracted);
    EXPECT_EQ(extracted[0], colors[0]);

    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*mesh);
    EXPECT_TRUE(mesh->GetColorsInDeviceOrder());
    EXPECT_EQ(mesh->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[0], held) << "writing leaves the held order";
    Mesh* copy = MakeMesh();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*copy, stored));
    // Reading does not swizzle, even with the cap still set. The flag tells which order the
    // channel is in, and it must match the unswapped bytes checked next.
    EXPECT_FALSE(copy->GetColorsInDeviceOrder());
    EXPECT_EQ(copy->GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[0], colors[0]) << "stored colours are red, green, blue, alpha";
}

TEST_F(MeshEditing, BoneIndicesBelowZeroAreRefusedWhenSetAndWhenRead)
{
    // Skinning reads the matrix a bone index names; one below zero would read before them.
    Mesh* mesh = MakeTriangleMesh(3);
    mesh->SetName("negative");
    BoneInfluence weights[3] = {};
    for (BoneInfluence& weight : weights)
        weight.weight[0] = 1.0f;
    // The third influence of vertex 1 has a weight of 0, yet its index is still checked.
    weights[1].boneIndex[2] = -1;
    {
        TestLogCapture log;
        EXPECT_FALSE(mesh->SetBoneWeights(weights, 3));
        EXPECT_EQ(log.Count("Mesh.boneWeights[1] names bone -1"), 1) << log.Text();
        EXPECT_TRUE(mesh->GetSkin().empty());
    }

    // A stored file may hold one all the same: a marker index is turned into -1 in the bytes.
    const int32_t kMarker = 0x5A5A5A;
    // A large index passes the setter, as the check here concerns values below zero. It also gives
    // the search a pattern that is easy to find among the stored bytes.
    weights[1].boneIndex[2] = kMarker;
    ASSERT_TRUE(mesh->SetBoneWeights(weights, 3));
    std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*mesh);
    const uint8_t* markerBytes = reinterpret_cast<const uint8_t*>(&kMarker);
    // Compares the marker as it lies in memory, so this relies on the object being written in the
    // byte order of the host.
    auto found = std::search(stored.begin(), stored.end(), markerBytes, markerBytes + sizeof(kMarker));
    ASSERT_NE(found, stored.end());
    const int32_t negative = -1;
    // Overwrites four bytes with four, so the rest of the stored object keeps its layout.
    memcpy(&*found, &negative, sizeof(negative));
    Mesh* read = MakeMesh();
    TestLogCapture log;
    // Reading itself succeeds; the refusal shows in the log and in the emptied mesh, not in the
    // return value.
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, stored));
    EXPECT_EQ(log.Count("The mesh 'negative' is refused: vertex 1 names bone -1."), 1) << log.Text();
    EXPECT_TRUE(read->GetSkin().empty());
    // The whole geometry is dropped, not just the bone weights.
    EXPECT_EQ(read->GetVertexCount(), 0u);
}

TEST_F(MeshEditing, StoredGeometryThatDoesNotFitItsVerticesIsRefused)
{
    const struct
    {
        const char* name;
        // Each spoiler leaves the mesh inconsistent by going past the checks of the setters. The
        // first cuts the vertices to 2 under indices 0, 1, 2. The second places 3 indices at byte
        // 4, so they end at 4 + 3 * 2 = 10 in a buffer of 6 bytes. The third resizes to 4 vertices
        // behind 3 bone weights and drops the submeshes, so the indices give no other reason for
        // refusal.
        std::function<void(Mesh&)> spoil;
        const char* reason;
    } cases[] = {
        { "indices past the vertices", [](Mesh& mesh) { mesh.GetVertexData().Resize(2, mesh.GetAvailableChannels(), VertexDataInfo::kVertexStreamsDefault, VertexDataInfo::kVertexChannelsDefault); }, "references vertices" },
        { "submesh past the buffer", [](Mesh& mesh) { Mesh::SubMeshContainer subMeshes(1); subMeshes[0].firstByte = 4; subMeshes[0].indexCount = 3; mesh.SetSubMeshes(subMeshes); }, "outside the index buffer" },
        { "bone weights of another count", [](Mesh& mesh) { BoneInfluence weights[3] = {}; mesh.SetBoneWeights(weights, 3); mesh.GetVertexData().Resize(4, mesh.GetAvailableChannels(), mesh.GetStreamsLayout(), mesh.GetChannelsLayout()); mesh.SetSubMeshCount(0); }, "bone weights for 4 vertices" },
    };
    for (const auto& row : cases)
    {
        // A fresh mesh for each row, since the spoilers leave theirs unusable for the next.
        Mesh* mesh = MakeTriangleMesh(3);
        mesh->SetName("spoilt");
        row.spoil(*mesh);
        const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*mesh);
        Mesh* read = MakeMesh();
        TestLogCapture log;
        ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, stored)) << row.name;
        EXPECT_EQ(log.Count("The mesh 'spoilt' is refused"), 1) << row.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(row.reason)) << row.name << ": " << log.Text();
        EXPECT_EQ(read->GetVertexCount(), 0u) << row.name;
        EXPECT_TRUE(read->GetIndexBuffer().empty()) << row.name;
        // A refused mesh ends up like a newly made one: no vertices, no indices, no skin and a
        // single submesh.
        EXPECT_EQ(read->GetSubMeshCount(), 1u) << row.name;
        EXPECT_TRUE(read->GetSkin().empty()) << row.name;
    }

    // Sound geometry reads back as it was written, without a word.
    Mesh* mesh = MakeTriangleMesh(6);
    const std::vector<uint8_t> stored = ObjectTransferTest::WriteObject<false>(*mesh);
    Mesh* read = MakeMesh();
    TestLogCapture log;
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, stored));
    EXPECT_TRUE(log.GetLines().empty()) << log.Text();
    EXPECT_EQ(Triangles(*read), Triangles(*mesh));
    EXPECT_EQ(read->GetBounds().m_Extent, mesh->GetBounds().m_Extent);
    // Vertex 5 was written at (5, 2 * 5, 0), so the last position also came through.
    EXPECT_EQ(read->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[5], Vector3f(5, 10, 0));
}
