// The particle renderer as a component: its stored layout against hand-built bytes, the limits a
// load applies, the mesh cache with its user-list nodes and a deleted mesh, the bounds over the
// system and its renderer-less descendants, and its place in the scene and visibility events.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemRendererTestFixture.h"
#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// How many of a renderer's nodes each mesh's user list holds, counted by the message a mesh sends
// through its list.
std::map<const Object*, int>* gRendererMeshMessages = nullptr;

// Reached through the message system with no test object at hand, so it reports through the global
// map. The count is kept per receiver: a renderer with two nodes in the notified list is called
// twice and ends at 2. The key matches a renderer's address seen as an Object pointer.
void CountRendererMeshMessage(void* receiver, int, MessageData&)
{
    // The pointer is null outside NodesInUserList, so mesh changes made while a test sets up its
    // meshes are not counted.
    if (gRendererMeshMessages != nullptr)
        ++(*gRendererMeshMessages)[static_cast<const Object*>(receiver)];
}

// Adds to the renderer fixture a way to count user-list nodes from outside, through the messages
// they deliver, and a hand-written form of the stored fields to hold the serializer against.
class ParticleRendererComponentTest : public ParticleRendererTest
{
protected:
    void RegisterHandlers() override
    {
        // The base handlers are still needed by the systems the fixture makes; the counter is
        // added after them, for the renderer's class and the mesh-modified message.
        ParticleRendererTest::RegisterHandlers();
        Korva::GameObject::RegisterMessageHandler(kParticleSystemRendererClassID, kDidModifyMesh, &CountRendererMeshMessage, kMessageParamNone);
    }

    // The renderer's nodes in the mesh's user list.
    int NodesInUserList(Mesh& mesh, const ParticleSystemRenderer& renderer)
    {
        // The map lives on the stack, so the global pointer to it is set just around the
        // notification and cleared before returning; a later message would otherwise write into a
        // dead map.
        std::map<const Object*, int> counts;
        gRendererMeshMessages = &counts;
        mesh.NotifyObjectUsers(kDidModifyMesh);
        gRendererMeshMessages = nullptr;
        // Indexing inserts a zero for a renderer that received nothing, so a mesh that does not
        // list the renderer gives 0 and needs no special case.
        return counts[&renderer];
    }

    // Three vertices, one triangle, indices in range: a mesh the cache accepts. Tests that want a
    // refused mesh start from this and spoil one property.
    Mesh* MakeTriangle(const char* name) { return MakeMesh(name, { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) }, { 0, 1, 2 }); }

    // The renderer's own stored fields as the stored layout holds them, in the given byte order,
    // with null mesh references.
    static std::vector<uint8_t> StoredRendererFields(int renderMode, const float floats[6], int sortMode, bool bigEndian)
    {
        std::vector<uint8_t> bytes;
        ObjectTransferTest::AppendInt(bytes, renderMode, bigEndian);
        for (int i = 0; i < 6; ++i)
            ObjectTransferTest::AppendFloat(bytes, floats[i], bigEndian);
        ObjectTransferTest::AppendInt(bytes, sortMode, bigEndian);
        // Four mesh references of two ints apiece, all zero for null. This is the part that makes
        // the sort mode the eighth value and not the last one.
        for (int i = 0; i < 8; ++i)
            ObjectTransferTest::AppendInt(bytes, 0, bigEndian);
        return bytes;
    }
};

// Render mode 4, six floats 24, sort mode 4 and four mesh references of 8 bytes make 64. It has to
// change together with StoredRendererFields, because the tests cut this many bytes off the end of
// a record.
const size_t kStoredRendererFieldBytes = 64;
}

// Checks the layout twice, in the type tree and in the written bytes. Moving a field or adding
// alignment would make existing stored data read into the wrong members.
TEST_F(ParticleRendererComponentTest, TheStoredLayoutPutsTheSortModeAfterTheNormalDirectionWithoutPadding)
{
    ParticleSystemRenderer* renderer = Make<ParticleSystemRenderer>(kParticleSystemRendererClassID);
    renderer->Reset();
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*renderer);
    EXPECT_STREQ(tree.m_Type.c_str(), "ParticleSystemRenderer");
    const char* const names[] = { "m_RenderMode", "m_MaxParticleSize", "m_CameraVelocityScale", "m_VelocityScale", "m_LengthScale", "m_SortingFudge", "m_NormalDirection",
        "m_SortMode", "m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3" };
    const char* const types[] = { "int", "float", "float", "float", "float", "float", "float", "int", "PPtr<Mesh>", "PPtr<Mesh>", "PPtr<Mesh>", "PPtr<Mesh>" };
    // Stepping back twelve from the end is undefined on a shorter list, so this has to stop the
    // test first.
    ASSERT_GE(tree.m_Children.size(), 12u);
    TypeTree::const_iterator child = tree.m_Children.end();
    // The inherited fields come before the renderer's own, so counting from the end keeps the test
    // independent of how many the base classes store.
    std::advance(child, -12);
    for (int i = 0; i < 12; ++i, ++child)
    {
        EXPECT_STREQ(child->m_Name.c_str(), names[i]);
        EXPECT_STREQ(child->m_Type.c_str(), types[i]) << names[i];
        // An align flag on one of these fields would put padding after it and shift whatever
        // follows.
        EXPECT_EQ(child->m_MetaFlag & kMetaAlignAfter, 0) << names[i];
    }

    // Written: the renderer's fields close the record, the sort mode after the seven others.
    ParticleSystemRendererData& data = renderer->GetData();
    // The eight values all differ, so two fields written in each other's place cannot compare
    // equal by chance.
    data.m_RenderMode = 3;
    data.m_SortMode = 2;
    data.m_MaxParticleSize = 0.25f;
    data.m_CameraVelocityScale = 0.5f;
    data.m_VelocityScale = 1.5f;
    data.m_LengthScale = 4.0f;
    data.m_SortingFudge = -2.0f;
    data.m_NormalDirection = 0.75f;
    const float floats[6] = { 0.25f, 0.5f, 1.5f, 4.0f, -2.0f, 0.75f };
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "byte-swapped" : "native");
        const std::vector<uint8_t> bytes = bigEndian ? ObjectTransferTest::WriteObject<true>(*renderer) : ObjectTransferTest::WriteObject<false>(*renderer);
        // Guards the iterator subtraction below, and being strict it also demands that inherited
        // data precedes the 64 bytes.
        ASSERT_GT(bytes.size(), kStoredRendererFieldBytes);
        EXPECT_EQ(std::vector<uint8_t>(bytes.end() - kStoredRendererFieldBytes, bytes.end()), StoredRendererFields(3, floats, 2, bigEndian));
    }
}

// The reading side of the layout test: hand-built bytes go in, so a mistake made alike in writing
// and reading cannot cancel itself out.
TEST_F(ParticleRendererComponentTest, AStoredRendererReadsItsSortModeAfterTheNormalDirection)
{
    ParticleSystemRenderer* source = Make<ParticleSystemRenderer>(kParticleSystemRendererClassID);
    source->Reset();
    const float floats[6] = { 0.125f, 0.0f, 0.25f, 3.0f, 1.0f, 0.5f };
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "byte-swapped" : "native");
        std::vector<uint8_t> bytes = bigEndian ? ObjectTransferTest::WriteObject<true>(*source) : ObjectTransferTest::WriteObject<false>(*source);
        ASSERT_GT(bytes.size(), kStoredRendererFieldBytes);
        // The inherited part is kept as the serializer wrote it, and just the last 64 bytes are
        // replaced by hand-built ones; the test then needs no knowledge of the base class layout.
        bytes.resize(bytes.size() - kStoredRendererFieldBytes);
        const std::vector<uint8_t> fields = StoredRendererFields(1, floats, 3, bigEndian);
        bytes.insert(bytes.end(), fields.begin(), fields.end());

        // A new object for each byte order, so nothing read in the first pass can satisfy the
        // second. The values checked below also differ from the defaults in
        // ParticleSystemRendererData, so a field that was skipped shows up.
        ParticleSystemRenderer* read = Make<ParticleSystemRenderer>(kParticleSystemRendererClassID);
        ASSERT_TRUE(bigEndian ? ObjectTransferTest::ReadObject<true>(*read, bytes) : ObjectTransferTest::ReadObject<false>(*read, bytes));
        const ParticleSystemRendererData& data = read->GetData();
        EXPECT_EQ(data.m_RenderMode, 1);
        EXPECT_EQ(data.m_MaxParticleSize, 0.125f);
        EXPECT_EQ(data.m_VelocityScale, 0.25f);
        EXPECT_EQ(data.m_LengthScale, 3.0f);
        EXPECT_EQ(data.m_SortingFudge, 1.0f);
        EXPECT_EQ(read->GetSortingFudge(), 1.0f);
        EXPECT_EQ(data.m_NormalDirection, 0.5f);
        EXPECT_EQ(data.m_SortMode, 3);
        EXPECT_EQ(read->GetParticleRenderMode(), 1);
    }
}

// The size is limited to zero or more and the normal direction to 0 to 1, with NaN becoming 0 in
// both. NaN needs its own rows because its comparisons are false, which lets it slip through a
// carelessly ordered clamp.
TEST_F(ParticleRendererComponentTest, ConsistencyLimitsTheLargestSizeAndTheNormalDirection)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float maxParticleSize, normalDirection;
        float expectedSize, expectedNormal;
    } cases[] = {
        { "negative size, normal past 1", -3.0f, 1.5f, 0.0f, 1.0f },
        { "NaN size, negative normal", nan, -0.5f, 0.0f, 0.0f },
        { "values in range", 0.7f, 0.3f, 0.7f, 0.3f },
        { "NaN normal", 2.0f, nan, 2.0f, 0.0f },
    };
    ParticleSystemRenderer* renderer = Make<ParticleSystemRenderer>(kParticleSystemRendererClassID);
    for (const auto& row : cases)
    {
        renderer->GetData().m_MaxParticleSize = row.maxParticleSize;
        renderer->GetData().m_NormalDirection = row.normalDirection;
        renderer->CheckConsistency();
        // Exact comparison is right here: values in range must come back unchanged, and a NaN left
        // in place would fail because it does not equal even itself.
        EXPECT_EQ(renderer->GetData().m_MaxParticleSize, row.expectedSize) << row.name;
        EXPECT_EQ(renderer->GetData().m_NormalDirection, row.expectedNormal) << row.name;
    }
    // A reset brings back every default.
    renderer->GetData().m_SortMode = 2;
    // The last row left the size at 2 and the normal direction at 0, and the sort mode was just
    // set to 2, so the reset has real changes to undo.
    renderer->Reset();
    EXPECT_EQ(renderer->GetData().m_SortMode, 0);
    EXPECT_EQ(renderer->GetData().m_MaxParticleSize, 0.5f);
    EXPECT_EQ(renderer->GetData().m_LengthScale, 2.0f);
    EXPECT_EQ(renderer->GetData().m_NormalDirection, 1.0f);
}

// Slots are what a user assigns; cache entries are the usable meshes among them, moved together
// from entry 0. A cache index is therefore not a slot number.
TEST_F(ParticleRendererComponentTest, TheCachePacksUsableMeshesToTheFrontAsTriangleLists)
{
    ParticleSystemRenderer* renderer = RendererOf(*MakeDrawnSystem("meshes"));
    Mesh* first = MakeTriangle("first");
    // Two triangles of a strip and two degenerate ones between them.
    Mesh* strip = MakeMesh("strip", { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 0, 0) }, { 0, 1, 2, 2, 3, 4 }, kPrimitiveTriangleStrip);
    Mesh* twoParts = MakeTriangle("two parts");
    twoParts->SetSubMeshCount(2);
    // The second submesh is a valid triangle, so the number of submeshes is the one reason left
    // for refusing this mesh.
    twoParts->SetIndices(std::vector<uint16_t> { 0, 2, 1 }.data(), 3, 1, kPrimitiveTriangles);
    ASSERT_EQ(twoParts->GetSubMeshCount(), 2u);

    // Slots 0 and 3 stay empty, so the meshes in slots 1 and 2 must land in entries 0 and 1.
    renderer->SetMesh(1, PPtr<Mesh>(first));
    renderer->SetMesh(2, PPtr<Mesh>(strip));
    renderer->UpdateCachedMesh();
    EXPECT_EQ(renderer->GetCachedMesh(0), first);
    EXPECT_EQ(renderer->GetCachedMesh(1), strip);
    EXPECT_EQ(renderer->GetCachedMesh(2), nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(3), nullptr);
    const dynamic_array<uint16_t>& firstIndices = renderer->GetCachedMeshIndices(0);
    EXPECT_EQ(std::vector<uint16_t>(firstIndices.begin(), firstIndices.end()), (std::vector<uint16_t> { 0, 1, 2 }));
    // Triangle 0 is (0, 1, 2); triangle 3, odd, is (s4, s3, s5) = (3, 2, 4).
    const dynamic_array<uint16_t>& stripIndices = renderer->GetCachedMeshIndices(1);
    EXPECT_EQ(std::vector<uint16_t>(stripIndices.begin(), stripIndices.end()), (std::vector<uint16_t> { 0, 1, 2, 3, 2, 4 }));

    // A mesh of two submeshes in the first slot is passed over.
    renderer->SetMesh(0, PPtr<Mesh>(twoParts));
    // Slot 1 still holds the first mesh, so after this it is the one usable mesh left.
    renderer->SetMesh(2, PPtr<Mesh>());
    renderer->UpdateCachedMesh();
    EXPECT_EQ(renderer->GetCachedMesh(0), first);
    EXPECT_EQ(renderer->GetCachedMesh(1), nullptr);
    // Neither a refused mesh nor one dropped from the slots may keep a node, or it would go on
    // sending messages to a renderer that does not use it.
    EXPECT_EQ(NodesInUserList(*twoParts, *renderer), 0);
    EXPECT_EQ(NodesInUserList(*strip, *renderer), 0);
}

TEST_F(ParticleRendererComponentTest, AMeshWithAnIndexPastItsVerticesIsRefusedWithAnError)
{
    ParticleSystemRenderer* renderer = RendererOf(*MakeDrawnSystem("meshes"));
    Mesh* broken = MakeTriangle("Broken Rock");
    // As a file could store it: no check on the way in.
    const uint16_t indices[] = { 0, 1, 7 };
    // The mesh has three vertices, so 2 is the highest valid index and 7 would read past the
    // vertex data once the cached indices were used for drawing.
    broken->SetIndexData(0, 3, indices, kPrimitiveTriangles, Mesh::k16BitIndices);
    Mesh* good = MakeTriangle("good");
    renderer->SetMesh(0, PPtr<Mesh>(broken));
    renderer->SetMesh(1, PPtr<Mesh>(good));
    // The capture has to exist before the rebuild, since that call is what logs the error.
    TestLogCapture log;
    renderer->UpdateCachedMesh();
    EXPECT_TRUE(log.Contains("Broken Rock")) << "the error names the mesh";
    // A refusal leaves no gap: the mesh from slot 1 takes entry 0.
    EXPECT_EQ(renderer->GetCachedMesh(0), good);
    EXPECT_EQ(renderer->GetCachedMesh(1), nullptr);
    EXPECT_EQ(NodesInUserList(*broken, *renderer), 0);
}

TEST_F(ParticleRendererComponentTest, RebuildingTheCacheLeavesEachNodeInItsMeshsListOnce)
{
    ParticleSystemRenderer* renderer = RendererOf(*MakeDrawnSystem("meshes"));
    Mesh* a = MakeTriangle("a");
    Mesh* b = MakeTriangle("b");
    // The same mesh in two slots fills two cache entries, and each entry has its own node in the
    // mesh's list.
    renderer->SetMesh(0, PPtr<Mesh>(a));
    renderer->SetMesh(1, PPtr<Mesh>(a));
    renderer->SetMesh(3, PPtr<Mesh>(b));
    renderer->UpdateCachedMesh();
    // The second rebuild runs over unchanged slots. It has to release the nodes of the first one,
    // so the counts stay at 2 and 1 and do not grow.
    renderer->UpdateCachedMesh();
    EXPECT_EQ(NodesInUserList(*a, *renderer), 2) << "one node per cache entry holding it";
    EXPECT_EQ(NodesInUserList(*b, *renderer), 1);

    // A cache built over other meshes leaves nothing in the old lists.
    renderer->SetMesh(0, PPtr<Mesh>());
    renderer->SetMesh(1, PPtr<Mesh>());
    renderer->UpdateCachedMesh();
    EXPECT_EQ(NodesInUserList(*a, *renderer), 0);
    // This mesh moved from entry 2 to entry 0, and its list must still hold a single node, not the
    // old one beside the new.
    EXPECT_EQ(NodesInUserList(*b, *renderer), 1);
    EXPECT_EQ(renderer->GetCachedMesh(0), b);
}

// Between a mesh's deletion and the next rebuild the cache can have a null entry in front of a
// valid one, so code walking it in that time cannot take the first null as the end.
TEST_F(ParticleRendererComponentTest, ADeletedMeshLeavesTheCacheButNotItsSlotUntilTheCacheIsRebuilt)
{
    ParticleSystemRenderer* renderer = RendererOf(*MakeDrawnSystem("meshes"));
    Mesh* a = MakeTriangle("a");
    Mesh* b = MakeTriangle("b");
    renderer->SetMesh(0, PPtr<Mesh>(a));
    renderer->SetMesh(1, PPtr<Mesh>(b));
    renderer->UpdateCachedMesh();
    // Taken before the deletion, because the pointer may not be followed afterwards.
    const int deletedID = a->GetInstanceID();
    DestroySingleObject(a);
    EXPECT_EQ(renderer->GetCachedMesh(0), nullptr);
    EXPECT_EQ(renderer->GetCachedMesh(1), b);
    // The slot keeps the instance ID although the object is gone; deletion clears the cache entry
    // and not the user's assignment.
    EXPECT_EQ(renderer->GetMesh(0).GetInstanceID(), deletedID);

    // The reference in slot 0 no longer leads to a mesh, so the rebuild passes over it and closes
    // the gap.
    renderer->UpdateCachedMesh();
    EXPECT_EQ(renderer->GetCachedMesh(0), b);
    EXPECT_EQ(renderer->GetCachedMesh(1), nullptr);
}

TEST_F(ParticleRendererComponentTest, BoundsGatherRendererlessDescendantsInTheRenderersFrame)
{
    // World space, turned a quarter about y: the world box's x and z extents trade places.
    ParticleSystem* world = MakeDrawnSystem("world");
    world->SetSimulationSpace(kSimulationSpaceWorld);
    TransformOf(*world).SetLocalRotation(AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 90.0f));
    // The box is written into the state directly, so the expected extents follow from these
    // numbers: half sizes 1, 2, 3 become 3, 2, 1 in the turned frame of the renderer.
    world->GetState().minMaxAABB = MinMaxAABB(Vector3f(-1.0f, -2.0f, -3.0f), Vector3f(1.0f, 2.0f, 3.0f));
    MinMaxAABB bounds;
    ParticleSystemRenderer::CombineBoundsRec(*world, bounds, true);
    EXPECT_NEAR(bounds.GetExtent().x, 3.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().y, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().z, 1.0f, 1e-5f);
    // In local space the box is taken as it is.
    world->SetSimulationSpace(kSimulationSpaceLocal);
    // The same bounds variable is passed again with true, which starts the box afresh. Merged with
    // the earlier result, the x extent would stay at 3 instead of 1.
    ParticleSystemRenderer::CombineBoundsRec(*world, bounds, true);
    EXPECT_NEAR(bounds.GetExtent().x, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().z, 3.0f, 1e-5f);

    // A renderer-less child adds its box; a child with its own renderer adds nothing, and neither
    // does the renderer-less system below it.
    ParticleSystem* parent = MakeDrawnSystem("parent");
    ParticleSystem* plainChild = MakeDrawnSystem("plain child", parent, false);
    ParticleSystem* drawnChild = MakeDrawnSystem("drawn child", parent);
    ParticleSystem* grandchild = MakeDrawnSystem("grandchild", drawnChild, false);
    parent->GetState().minMaxAABB = MinMaxAABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    plainChild->GetState().minMaxAABB = MinMaxAABB(Vector3f(-2.0f, 0.0f, 0.0f), Vector3f(-1.0f, 1.0f, 1.0f));
    // This box and the next lie far out along x and y, so including either by mistake would push
    // the parent's maximum well past 1.
    drawnChild->GetState().minMaxAABB = MinMaxAABB(Vector3f(10.0f, 0.0f, 0.0f), Vector3f(11.0f, 1.0f, 1.0f));
    grandchild->GetState().minMaxAABB = MinMaxAABB(Vector3f(0.0f, 20.0f, 0.0f), Vector3f(1.0f, 21.0f, 1.0f));
    ParticleSystemRenderer::CombineBoundsRec(*parent, bounds, true);
    // The union of 0 to 1 and -2 to -1 along x. The test moves none of these systems, so the boxes
    // combine with their numbers as they stand.
    EXPECT_EQ(bounds.m_Min, Vector3f(-2.0f, 0.0f, 0.0f));
    EXPECT_EQ(bounds.m_Max, Vector3f(1.0f, 1.0f, 1.0f));
    // The child's own renderer bounds it and its renderer-less system.
    ParticleSystemRenderer::CombineBoundsRec(*drawnChild, bounds, true);
    // Started from the drawn child, the same walk joins x up to 11 with the grandchild's y up to
    // 21.
    EXPECT_EQ(bounds.m_Max, Vector3f(11.0f, 21.0f, 1.0f));
}

TEST_F(ParticleRendererComponentTest, TheRendererJoinsTheSceneOnlyWithAParticleSystemAndPassesVisibilityOn)
{
    ParticleSystem* system = MakeDrawnSystem("drawn");
    ParticleSystemRenderer* renderer = RendererOf(*system);
    Drain();
    EXPECT_TRUE(renderer->GetVisible());
    EXPECT_TRUE(renderer->IsInScene());

    // Alone on its game object it stays invisible and leaves the update list.
    Korva::GameObject* bare = MakeGameObject("bare");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    bare->AddComponentInternal(transform);
    ParticleSystemRenderer* alone = Make<ParticleSystemRenderer>(kParticleSystemRendererClassID);
    alone->Reset();
    // The object has a transform and a renderer but no particle system, which is the one thing
    // missing compared with the system above.
    bare->AddComponentInternal(alone);
    bare->Activate();
    Drain();
    EXPECT_FALSE(alone->GetVisible());
    EXPECT_FALSE(alone->IsInScene());
    EXPECT_FALSE(alone->IsQueuedForUpdate());

    // Visibility reaches the system's culling.
    SetIsWorldPlaying(true);
    system->Play();
    // Culling is checked with a playing system and these two flags set by hand; they have to be in
    // place before the renderer reports that it is invisible.
    system->GetState().supportsProcedural = true;
    system->GetState().invalidateProcedural = false;
    // The visibility events are called directly, so no camera or culling pass is needed to see
    // that they reach the system's state.
    renderer->RendererBecameInvisible();
    EXPECT_TRUE(system->GetState().culled);
    EXPECT_FALSE(renderer->IsVisibleInScene());
    renderer->RendererBecameVisible();
    EXPECT_FALSE(system->GetState().culled);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    // The system was left playing, so it is stopped and emptied and the particle update ended
    // before the fixture takes the objects apart.
    system->Stop();
    system->Clear();
    ParticleSystem::EndUpdateAll();
}

TEST_F(ParticleRendererComponentTest, TheWorldBoxPlacesTheLocalBoxWithoutTheScale)
{
    ParticleSystem* system = MakeDrawnSystem("placed");
    ParticleSystemRenderer* renderer = RendererOf(*system);
    Transform& transform = TransformOf(*system);
    transform.SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    transform.SetLocalRotation(AxisAngle(Vector3f(0.0f, 0.0f, 1.0f), 90.0f));
    // With the scale applied, the centre's y would be 3 and the extents 6, 3 and 1.5, so the
    // expectations below tell the two cases apart.
    transform.SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    renderer->Update(AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 0.5f)));
    EXPECT_TRUE(renderer->IsQueuedForUpdate());
    // The quarter turn about z takes the local centre (1, 0, 0) to (0, 1, 0), and the position
    // moves it to (5, 1, 0). The x and y extents 1 and 2 trade places, and z keeps its 0.5.
    const AABB world = renderer->GetWorldAABB();
    EXPECT_NEAR(world.m_Center.x, 5.0f, 1e-5f);
    EXPECT_NEAR(world.m_Center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.x, 2.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.y, 1.0f, 1e-5f);
    EXPECT_NEAR(world.m_Extent.z, 0.5f, 1e-5f);
}
