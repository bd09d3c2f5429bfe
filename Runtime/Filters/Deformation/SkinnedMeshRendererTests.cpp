// The skinned mesh renderer as a component: membership of the visible list, the placement a cull
// hands on for a renderer it first sees, bounds from the bones with and without updating off
// screen, the placement of a rigid mesh, baking, the stored form and the weights cut on load, the
// blend-shape weight accessors and their animation binding, and the three errors it reports.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Camera/RegistryCullSetup.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Filters/Deformation/BlendshapePropertyBinding.h"
#include "Runtime/Filters/Deformation/SkinnedMeshTestFixture.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

using namespace KorvaEngine::Animation;

namespace
{
// An absolute tolerance for each coordinate. The values compared with it are a few units at most,
// so it absorbs the rounding of matrix products while a wrongly placed corner still shows.
const float kEpsilon = 1e-4f;

void ExpectNear(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, kEpsilon) << what;
    EXPECT_NEAR(actual.y, expected.y, kEpsilon) << what;
    EXPECT_NEAR(actual.z, expected.z, kEpsilon) << what;
}

// Expected boxes are given as corners, whereas the AABB constructor takes a centre and half sizes:
// centre (1, 2, 3) with half sizes (4, 5, 6) has the corners (-3, -3, -3) and (5, 7, 9).
void ExpectBox(const AABB& box, const Vector3f& minimum, const Vector3f& maximum, const std::string& what)
{
    ExpectNear(box.GetMin(), minimum, what + " minimum");
    ExpectNear(box.GetMax(), maximum, what + " maximum");
}

ChannelAssigns PositionAndColorChannels()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

// Hashes the bytes of the name without the terminating zero. Letter case counts, so "Shape0" and
// "shape0" give different hashes; the binding test relies on that.
uint32_t NameHash(const char* name)
{
    return CRCDone(CRCFeed(CRCBegin(), name, strlen(name)));
}

// The stored form as it must be: the renderer's fields (written by a renderer of its own), then
// the skinned renderer's in their order with their flags.
struct StoredSkinned
{
    // Must be set before Transfer runs, which dereferences it unchecked. The struct does not own
    // it.
    Renderer* rendererPart = nullptr;
    int quality = 0;
    bool updateWhenOffscreen = false;
    PPtr<Mesh> mesh;
    dynamic_array<PPtr<Transform> > bones { kMemTempAlloc };
    dynamic_array<float> weights { kMemTempAlloc };
    PPtr<Transform> rootBone;
    AABB aabb = AABB::zero;
    bool dirtyAABB = true;

    // The order of the calls, the flags and the alignments all shape the bytes that the
    // stored-form test compares. A field added to or moved in the skinned renderer's own transfer
    // has to be mirrored here, or that test fails.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The qualified call writes the base renderer's fields alone, whatever the concrete class
        // of rendererPart would write beyond them.
        rendererPart->Renderer::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(quality, "m_Quality", (TransferMetaFlags)2048);
        transfer.Transfer(updateWhenOffscreen, "m_UpdateWhenOffscreen", (TransferMetaFlags)2048);
        // Pads after the one-byte bool, so that the mesh reference that follows starts on an
        // aligned offset.
        transfer.Align();
        transfer.Transfer(mesh, "m_Mesh");
        transfer.Transfer(bones, "m_Bones", (TransferMetaFlags)1);
        transfer.Align();
        transfer.Transfer(weights, "m_BlendShapeWeights");
        transfer.Transfer(rootBone, "m_RootBone");
        transfer.Transfer(aabb, "m_AABB");
        transfer.Transfer(dirtyAABB, "m_DirtyAABB", (TransferMetaFlags)1);
        transfer.Align();
    }
};

// Returns a std::vector because EXPECT_EQ can compare and print one. A failed build is recorded as
// a test failure but does not stop the test, which then goes on to compare whatever bytes there
// are.
std::vector<uint8_t> BuildBytes(const DataFileBuilder& builder)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(builder.Build(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class SkinnedMeshRendererTest : public SkinnedMeshFixture
{
protected:
    void TearDown() override
    {
        // The files are cleared first, while what the base fixture has set up still stands.
        m_Files.Clear();
        SkinnedMeshFixture::TearDown();
    }

    LightingTestFiles m_Files { "SkinnedMeshRendererTest" };
};
}

TEST_F(SkinnedMeshRendererTest, TheVisibleListHoldsExactlyTheSeenEnabledRenderersOnActiveGameObjects)
{
    Mesh* mesh = MakeBarMesh();
    const std::vector<Transform*> bones = MakeBarBones();
    SkinnedMeshRenderer* a = MakeSkinned(mesh, bones, "A");
    SkinnedMeshRenderer* b = MakeSkinned(mesh, bones, "B");
    // The rows form one sequence: each acts on the state the earlier ones left, and the two flags
    // give the list's whole membership after the step. A row can't be moved or dropped without
    // working out the later ones again.
    const struct
    {
        const char* step;
        std::function<void()> act;
        bool aListed;
        bool bListed;
    } steps[] = {
        { "registered, not seen yet", [&] { Frame({}); }, false, false },
        { "both seen", [&] { Frame({ a, b }); }, true, true },
        { "A culled for a frame", [&] { Frame({ b }); TheScene().NotifyInvisible(); }, false, true },
        { "B disabled while seen", [&] { b->SetEnabled(false); }, false, false },
        { "B enabled again: not before it is seen", [&] { b->SetEnabled(true); Drain(); }, false, false },
        { "both seen again", [&] { NotifyVisible({ a, b }); }, true, true },
        { "A's game object deactivated", [&] { a->GetGameObjectPtr()->Deactivate(kNormalDeactivate); }, false, true },
        { "A's game object active again: not before it is seen", [&] { a->GetGameObjectPtr()->Activate(); TheScene().NotifyInvisible(); Drain(); }, false, true },
        { "A seen", [&] { NotifyVisible({ a }); }, true, true },
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ(a->IsInVisibleList(), step.aListed) << step.step;
        EXPECT_EQ(b->IsInVisibleList(), step.bListed) << step.step;
        // The list is shared by all renderers, so its total is checked as well as the two flags: a
        // stale entry left by some other renderer would show up here and nowhere else.
        EXPECT_EQ(SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount(), (step.aListed ? 1 : 0) + (step.bListed ? 1 : 0)) << step.step;
    }
    // Both renderers are listed after the last row, so destroying B without any disable or
    // deactivate step must take the count from 2 to 1. B must not be used after this.
    DestroySingleObject(b);
    EXPECT_EQ(SkinnedMeshRenderer::GetVisibleSkinnedMeshRendererCount(), 1) << "a destroyed renderer leaves the list";
}

TEST_F(SkinnedMeshRendererTest, TheCullThatFirstSeesARendererWithARootBoneDrawsItWhereTheBoneIsNow)
{
    Mesh* mesh = MakeBarMesh();
    const std::vector<Transform*> bones = MakeBarBones();
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, bones);
    renderer->SetRootBone(bones[1]);
    // Settles the registration while the bone is still in its old place, so the placement held
    // before the cull is out of date once the bone moves.
    Drain();
    // Nothing tells the renderer that its root bone moved; becoming visible in the cull makes it
    // work its placement out again before the cull hands it to the draw.
    bones[1]->SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));

    // Puts the camera five units back on z, looking along positive z. A point at z 0 moves to 5
    // and is then flipped to -5, in front of a projection that looks down negative z. At 90
    // degrees the view reaches 5 units to each side there, so the bar is well inside it.
    Matrix4x4f projection, flip, back, view, worldToClip;
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    back.SetTranslate(Vector3f(0.0f, 0.0f, 5.0f));
    MultiplyMatrices4x4(&flip, &back, &view);
    MultiplyMatrices4x4(&projection, &view, &worldToClip);
    RendererCullData groups[kVisibleListCount];
    CullResults results;
    PrepareRegistryCull(groups, UmbraTomeData(), worldToClip, results);
    CullScene(results.sceneCullParameters, results);

    // Fatal on failure, because nodes[0] is read below.
    ASSERT_EQ(results.nodes.size(), 1u);
    EXPECT_TRUE(renderer->IsInVisibleList());
    // An exact comparison works because 0.5 and 0 are represented exactly. A placement kept from
    // before the bone moved would fail it.
    EXPECT_EQ(results.nodes[0].worldMatrix.GetPosition(), Vector3f(0.5f, 0.0f, 0.0f));
}

TEST_F(SkinnedMeshRendererTest, UpdatedOffscreenTheBoundsFollowTheBonesAndTheStoredBoxIsKept)
{
    Mesh* mesh = MakeBarMesh();
    const std::vector<Transform*> bones = MakeBarBones();
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, bones);
    // Spans -3 to 3 on each axis, far larger than the bar, so bounds taken from this box instead
    // of from the bones can't pass for the right ones.
    const AABB stored(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 3.0f, 3.0f));
    renderer->SetLocalAABB(stored);
    renderer->SetUpdateWhenOffscreen(true);
    Drain();
    AABB world;
    renderer->GetWorldAABB(world);
    ExpectBox(world, Vector3f(-0.2f, -0.8f, 0.0f), Vector3f(0.2f, 0.8f, 0.0f), "the bar at rest");

    // Nothing tells the renderer that a bone moved: the renderer update works its bounds out
    // again every frame, seen or not.
    bones[1]->SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    Drain();
    renderer->GetWorldAABB(world);
    // Lifting the upper bone by 1 moves its quad from 0..0.8 to 1..1.8. The lower quad stays at
    // -0.8..0, and the union of the two runs from -0.8 to 1.8.
    ExpectBox(world, Vector3f(-0.2f, -0.8f, 0.0f), Vector3f(0.2f, 1.8f, 0.0f), "the upper bone lifted");
    AABB local;
    renderer->GetSkinnedMeshLocalAABB(local);
    ExpectBox(local, Vector3f(-0.2f, -0.8f, 0.0f), Vector3f(0.2f, 1.8f, 0.0f), "local bounds of a renderer at the origin");

    // From here the getter answers from the stored box again. Had the bounds worked out from the
    // bones been written into it, -0.8 to 1.8 would come back on y instead of -3 to 3.
    renderer->SetUpdateWhenOffscreen(false);
    renderer->GetSkinnedMeshLocalAABB(local);
    ExpectBox(local, stored.GetMin(), stored.GetMax(), "the stored box was neither read nor changed");
}

TEST_F(SkinnedMeshRendererTest, NotUpdatedOffscreenTheBoxIsTakenOnceFromThePoseAndReused)
{
    Mesh* mesh = MakeBarMesh();
    const std::vector<Transform*> bones = MakeBarBones();
    bones[1]->SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, bones, "Skin", Vector3f(0.0f, 0.5f, 0.0f));
    Drain();
    AABB local;
    renderer->GetSkinnedMeshLocalAABB(local);
    // With the upper bone at y 1 the pose spans -0.8 to 1.8 in the world. No root bone is set, so
    // the renderer's own Transform at y 0.5 is the root, and subtracting it gives -1.3 to 1.3.
    ExpectBox(local, Vector3f(-0.2f, -1.3f, 0.0f), Vector3f(0.2f, 1.3f, 0.0f), "the current pose in the root's space");

    // Moves the bone and the root together to tell the two effects apart: a box worked out again
    // from the pose would reach y 5.8, while the kept one just follows the root.
    bones[1]->SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    renderer->GetGameObjectPtr()->GetComponentT<Transform>()->SetLocalPosition(Vector3f(2.0f, 0.5f, 0.0f));
    Drain();
    AABB world;
    renderer->GetWorldAABB(world);
    // The kept box plus the root's new position: x is 2 - 0.2 to 2 + 0.2, and y is 0.5 - 1.3 to
    // 0.5 + 1.3.
    ExpectBox(world, Vector3f(1.8f, -0.8f, 0.0f), Vector3f(2.2f, 1.8f, 0.0f), "the box moves with the root and keeps its size");
}

// The mesh is given no bones, so its vertices move by blend shapes alone and the renderer's own
// Transform places it.
TEST_F(SkinnedMeshRendererTest, ARigidShapedMeshIsPlacedWithTheFullMatrixOnlyUnderScale)
{
    Mesh* mesh = MakeShapedMesh(1);
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, {}, "Skin", Vector3f(1.0f, 2.0f, 3.0f));
    Transform* transform = renderer->GetGameObjectPtr()->GetComponentT<Transform>();
    Drain();
    renderer->RefreshTransformInfoIfDirty();
    EXPECT_EQ(renderer->GetTransformInfo().transformType, kScaleIdentity);
    EXPECT_EQ(renderer->GetTransformInfo().worldMatrix.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(renderer->GetTransformInfo().worldMatrix.Get(0, 0), 1.0f);

    transform->SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    Drain();
    // The transform info is brought up to date before it is read; the reference taken next then
    // shows the scaled state.
    renderer->RefreshTransformInfoIfDirty();
    const TransformInfo& info = renderer->GetTransformInfo();
    // Tests one bit rather than the whole value, since the type is a set of flags and others may
    // be set beside this one.
    EXPECT_TRUE((info.transformType & kScaleNonUniform) != 0) << info.transformType;
    EXPECT_FLOAT_EQ(info.worldMatrix.Get(0, 0), 2.0f) << "the scale is in the drawn matrix";
    AABB world;
    renderer->GetWorldAABB(world);
    // The mesh reaches 0.2 on x and 0.8 on y from its centre. Doubled on x and moved to (1, 2, 3),
    // that gives 1 - 0.4 to 1 + 0.4 and 2 - 0.8 to 2 + 0.8.
    ExpectBox(world, Vector3f(0.6f, 1.2f, 3.0f), Vector3f(1.4f, 2.8f, 3.0f), "the mesh's own bounds, scaled");
}

TEST_F(SkinnedMeshRendererTest, BakingWritesThePoseInTheRenderersOwnSpaceIntoAnotherMesh)
{
    Mesh* mesh = MakeBarMesh();
    const std::vector<Transform*> bones = MakeBarBones();
    bones[1]->SetLocalRotation(SkinnedTestRotationZ(90.0f));
    SkinnedMeshRenderer* renderer = MakeSkinned(mesh, bones, "Skin", Vector3f(1.0f, 0.0f, 0.0f));
    // A root bone elsewhere: baking uses the renderer's own Transform instead.
    Transform* root = MakeBone("Root", Vector3f(5.0f, 5.0f, 5.0f));
    renderer->SetRootBone(root);
    Drain();
    // Emptied after the setup has been drained, so the trace checked below holds what happens from
    // the bake on.
    device.trace.clear();

    Mesh* target = Make<Mesh>(kMeshClassID);
    {
        // The target starts with a different vertex count and with bone weights, so the bake has
        // to replace the vertices and drop the weights rather than merely fill an empty mesh.
        const Vector3f junk[3] = { Vector3f(9, 9, 9), Vector3f(8, 8, 8), Vector3f(7, 7, 7) };
        target->SetVertices(junk, 3);
        BoneInfluence weights[3] = {};
        ASSERT_TRUE(target->SetBoneWeights(weights, 3));
    }
    renderer->BakeMesh(*target);

    ASSERT_EQ(target->GetVertexCount(), (unsigned int)SkinnedBar::kVertexCount);
    EXPECT_TRUE(target->GetSkin().empty()) << "a baked mesh is not skinned";
    dynamic_array<Vector3f> positions(SkinnedBar::kVertexCount, Vector3f::zero, kMemTempAlloc);
    target->ExtractVertexArray(positions.data());
    for (int v = 0; v < SkinnedBar::kVertexCount; ++v)
    {
        const Vector3f corner = SkinnedBar::Corner(v);
        // The upper quad turns a quarter about the origin; everything then moves into the
        // renderer's space, one to the left.
        const Vector3f world = SkinnedBar::BoneOf(v) == 1 ? Vector3f(-corner.y, corner.x, 0.0f) : corner;
        // The offset is the renderer's position. Had the root bone been used, the vertices would
        // be shifted by (5, 5, 5) instead.
        ExpectNear(positions[v], world - Vector3f(1.0f, 0.0f, 0.0f), "vertex " + std::to_string(v));
    }
    dynamic_array<ColorRGBA32> colors(SkinnedBar::kVertexCount, ColorRGBA32(0, 0, 0, 0), kMemTempAlloc);
    target->ExtractColorArray(colors.data());
    EXPECT_EQ(colors[5], ColorRGBA32(255, 0, 0, 255)) << "channels outside the skinned stream are copied";
    // Compared as raw bytes: baking changes the vertices, not how they are joined into triangles.
    EXPECT_EQ(std::vector<uint8_t>(target->GetIndexBuffer().begin(), target->GetIndexBuffer().end()), std::vector<uint8_t>(mesh->GetIndexBuffer().begin(), mesh->GetIndexBuffer().end()));
    ASSERT_EQ(target->GetSubMeshCount(), 1u);
    EXPECT_EQ(target->GetSubMeshFast(0).indexCount, 12u);
    // Turned, the upper quad covers x -0.8..0 and y -0.2..0.2; the lower one covers x -0.2..0.2
    // and y -0.8..0. Their union is x -0.8..0.2 and y -0.8..0.2, and moving it one to the left
    // gives these corners.
    ExpectBox(target->GetBounds(), Vector3f(-1.8f, -0.8f, 0.0f), Vector3f(-0.8f, 0.2f, 0.0f), "bounds from the bones");

    EXPECT_EQ(renderer->GetRootBone(), root) << "the root bone is back";
    EXPECT_EQ(renderer->GetDeviceBuffer(), nullptr) << "baking makes no device buffer";
    // The search is case-sensitive, hence the two spellings of the buffer's name. A hit on any of
    // the three words means that the bake touched a device buffer or had the device skin.
    for (const std::string& line : device.trace)
    {
        EXPECT_EQ(line.find("VBO"), std::string::npos) << line;
        EXPECT_EQ(line.find("vbo"), std::string::npos) << line;
        EXPECT_EQ(line.find("Skin"), std::string::npos) << line;
    }

    TestLogCapture log;
    const unsigned int sourceVertices = mesh->GetVertexCount();
    // A bake clears the target's bone weights, so baking into the source would strip the very data
    // the renderer skins from. The call must report one error and leave the mesh as it was.
    renderer->BakeMesh(*mesh);
    EXPECT_EQ(log.Count("BakeMesh: the target is the renderer's own mesh"), 1) << log.Text();
    EXPECT_EQ(mesh->GetVertexCount(), sourceVertices);
    EXPECT_FALSE(mesh->GetSkin().empty()) << "the source keeps its bone weights";
}

TEST_F(SkinnedMeshRendererTest, TheStoredFormIsWrittenAsTabledAndWeightsAreCutToTheChannelsOnLoad)
{
    Mesh* threeChannels = MakeShapedMesh(3);
    Mesh* oneChannel = MakeShapedMesh(1);
    oneChannel->SetName("OneChannel");
    SkinnedMeshRenderer* renderer = Make<SkinnedMeshRenderer>(kSkinnedMeshRendererClassID);
    renderer->Reset();
    // The mesh comes before the weights because a weight can be set only below the channel count
    // of the current mesh; without the three channels the calls that follow would be refused.
    renderer->SetMesh(threeChannels);
    renderer->SetBlendShapeWeight(0, 10.0f);
    renderer->SetBlendShapeWeight(1, 20.0f);
    renderer->SetBlendShapeWeight(2, 30.0f);
    renderer->SetQuality(2);
    renderer->SetLocalAABB(AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f)));
    // The weights stay as they are until the renderer is woken.
    renderer->SetMesh(oneChannel);

    // Supplies the base part of the expected bytes. Its base fields must hold the same values as
    // those of the tested renderer, or the comparison fails before the skinned fields are reached.
    BoxRenderer* rendererPart = Make<BoxRenderer>(BoxRenderer::kTestClassID);
    StoredSkinned stored;
    stored.rendererPart = rendererPart;
    stored.quality = 2;
    stored.mesh = oneChannel;
    // All three weights are expected in the file although the mesh now has one channel: writing
    // does not cut them, loading does.
    stored.weights.push_back(10.0f);
    stored.weights.push_back(20.0f);
    stored.weights.push_back(30.0f);
    stored.aabb = AABB(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f));
    // Setting the local box by hand settles it, so the dirty flag is stored as false and the box
    // is used as it is after loading.
    stored.dirtyAABB = false;

    DataFileBuilder written;
    // Maps the mesh to the identifier 2 that it is added under below. Both builders need the same
    // mapping, as the renderer's mesh reference is part of the compared bytes.
    written.MapInstanceID(oneChannel->GetInstanceID(), 0, 2);
    written.AddObject(1, *renderer);
    written.AddObject(2, *oneChannel);
    DataFileBuilder expected;
    expected.MapInstanceID(oneChannel->GetInstanceID(), 0, 2);
    expected.AddValue(1, kSkinnedMeshRendererClassID, "SkinnedMeshRenderer", stored);
    expected.AddObject(2, *oneChannel);
    EXPECT_EQ(BuildBytes(written), BuildBytes(expected));

    SkinnedMeshRenderer* read = dynamic_cast<SkinnedMeshRenderer*>(m_Files.LoadFirst(written));
    ASSERT_NE(read, nullptr);
    Mesh* readMesh = read->GetMesh();
    ASSERT_NE(readMesh, nullptr);
    EXPECT_STREQ(readMesh->GetName(), "OneChannel");
    EXPECT_EQ(read->GetQuality(), 2);
    AABB local;
    read->GetSkinnedMeshLocalAABB(local);
    ExpectBox(local, Vector3f(-3.0f, -3.0f, -3.0f), Vector3f(5.0f, 7.0f, 9.0f), "the stored box, not dirty");
    EXPECT_FLOAT_EQ(read->GetBlendShapeWeight(0), 10.0f);
    // The mesh read back has one channel, and its weight of 10 is above the threshold, so the
    // count is one past index 0.
    EXPECT_EQ(read->GetValidBlendShapeWeightCount(), 1);
    // Cut, not hidden: a mesh with more channels later does not bring the dropped weights back.
    read->SetMesh(threeChannels);
    EXPECT_FLOAT_EQ(read->GetBlendShapeWeight(0), 10.0f);
    EXPECT_FLOAT_EQ(read->GetBlendShapeWeight(1), 0.0f);
    EXPECT_FLOAT_EQ(read->GetBlendShapeWeight(2), 0.0f);
}

TEST_F(SkinnedMeshRendererTest, WeightsAreReadWrittenAndCountedWithinTheChannels)
{
    // The count is one past the last weight strictly above 0.0001, not the number of such weights.
    // In { 0, 0, 0.0002 } the last is index 2, which gives 3 with the leading zeros included; in {
    // 0.5, 0, 0.00005 } it is index 0, which gives 1.
    const struct
    {
        const char* name;
        int channels;
        std::vector<float> weights;
        int validCount;
    } rows[] = {
        { "a small last weight does not count", 3, { 0.5f, 0.0f, 0.00005f }, 1 },
        { "all zero", 3, { 0.0f, 0.0f, 0.0f }, 0 },
        { "exactly the threshold does not count", 2, { 0.0001f, 0.0f }, 0 },
        { "the last above the threshold", 3, { 0.0f, 0.0f, 0.0002f }, 3 },
        { "no weights set", 2, {}, 0 },
    };
    for (const auto& row : rows)
    {
        SkinnedMeshRenderer* renderer = MakeSkinned(MakeShapedMesh(row.channels), {}, row.name);
        for (size_t i = 0; i < row.weights.size(); ++i)
            renderer->SetBlendShapeWeight((uint32_t)i, row.weights[i]);
        EXPECT_EQ(renderer->GetValidBlendShapeWeightCount(), row.validCount) << row.name;
    }

    SkinnedMeshRenderer* renderer = MakeSkinned(MakeShapedMesh(3), {}, "Grows");
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(2), 0.0f) << "below the channel count, beyond the weights";
    // Setting index 1 on a renderer without weights grows the list to all three channels, not just
    // to two entries.
    renderer->SetBlendShapeWeight(1, 40.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 40.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(2), 0.0f) << "grown to the channel count with zeros";
    TestLogCapture log;
    // Index 3 is the first one past the three channels. The write is refused with an error, and
    // reading the same index gives 0.
    renderer->SetBlendShapeWeight(3, 1.0f);
    EXPECT_EQ(log.Count("Array index (3) is out of bounds (size=3)"), 1) << log.Text();
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(3), 0.0f);

    // A mesh that lost channels since: weights beyond its channels neither read nor count.
    Mesh* fewer = MakeShapedMesh(1);
    // The weights are now 0, 40 and 5. With a mesh of one channel only index 0 is looked at, and
    // as it is 0 the valid count is 0 although larger weights are still held beyond it.
    renderer->SetBlendShapeWeight(2, 5.0f);
    renderer->SetMesh(fewer);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(2), 0.0f);
    EXPECT_EQ(renderer->GetValidBlendShapeWeightCount(), 0);
}

TEST_F(SkinnedMeshRendererTest, ItsThreeErrorsAreReportedAndNothingIsDrawn)
{
    const struct
    {
        const char* name;
        std::function<SkinnedMeshRenderer*()> make;
        const char* message;
    } rows[] = {
        { "a mesh with neither bones nor blend shapes",
            [&] { return MakeSkinned(MakeBarMesh(false), MakeBarBones(), "Plain"); },
            "SkinnedMeshRenderer requires a mesh with skinning or blendshape information." },
        { "a vertex names a bone past the bind poses",
            [&] {
                Mesh* mesh = MakeBarMesh();
                BoneInfluence influences[SkinnedBar::kVertexCount] = {};
                for (BoneInfluence& influence : influences)
                    influence.weight[0] = 1.0f;
                // This influence has weight 0 and would not move the vertex, yet its index alone
                // must be enough for the error: with two bind poses the valid indices are 0 and 1.
                influences[3].boneIndex[2] = 2;
                EXPECT_TRUE(mesh->SetBoneWeights(influences, SkinnedBar::kVertexCount));
                return MakeSkinned(mesh, MakeBarBones(), "PastTheBones");
            },
            "Bone influences do not match bones." },
        { "bind poses and bone names of different counts under an animator",
            [&] {
                Mesh* mesh = MakeBarMesh();
                // One name hash against two bind poses makes the counts differ. The renderer gets
                // no bones of its own, so its matrices have to come through the animator, where
                // the counts matter.
                const uint32_t oneName = NameHash("Bone0");
                mesh->SetBoneNameHashes(&oneName, 1);
                // Held back from activation, as the last argument asks, until the Animator has
                // been added to the same game object.
                SkinnedMeshRenderer* renderer = MakeSkinned(mesh, {}, "Animated", Vector3f::zero, false);
                AddNew(*renderer->GetGameObjectPtr(), kAnimatorClassID);
                renderer->GetGameObjectPtr()->Activate();
                return renderer;
            },
            "Bones do not match bindpose." },
    };
    for (const auto& row : rows)
    {
        // Bounds computed on registration may try (and report) the same first.
        TestLogCapture log;
        // Made while the log is already being captured, so reports from the setup are counted too.
        // The number taken just before the draw is subtracted, which leaves the single report that
        // the draw itself must make.
        SkinnedMeshRenderer* renderer = row.make();
        Drain();
        NotifyVisible({ renderer });
        device.trace.clear();
        const int before = log.Count(row.message);
        renderer->Render(0, PositionAndColorChannels());
        EXPECT_EQ(log.Count(row.message) - before, 1) << row.name << ": " << log.Text();
        for (const std::string& line : device.trace)
        {
            // Reporting is not enough: the draw must also stop before it skins or submits anything
            // to the device.
            EXPECT_EQ(line.find("DrawVBO"), std::string::npos) << row.name << ": " << line;
            EXPECT_EQ(line.find("SkinMesh"), std::string::npos) << row.name << ": " << line;
        }
    }
}

TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindToChannelsByTheHashOfTheirName)
{
    IAnimationBinding* binding = GetGenericAnimationBindingCache().GetIAnimationBindingForClass(kSkinnedMeshRendererClassID);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(GetGenericAnimationBindingCache().GetCustomBindingTypeForClass(kSkinnedMeshRendererClassID), (int)BlendshapePropertyBinding::kCustomBindingType);
    SkinnedMeshRenderer* renderer = MakeSkinned(MakeShapedMesh(3), {});

    // Generating a binding checks the curve kind and the prefix and hashes the rest, without
    // looking at a mesh. So "blendShape.shape0" is generated but then finds no channel with its
    // hash, and binding it gives -1. An object-reference curve or a name without the prefix is
    // refused at once.
    const struct
    {
        const char* attribute;
        bool pptrCurve;
        bool generated;
        int channel;
    } rows[] = {
        { "blendShape.Shape2", false, true, 2 },
        { "blendShape.Shape0", false, true, 0 },
        { "blendShape.shape0", false, true, -1 },
        { "blendShape.Shape1", true, false, -1 },
        { "m_Shape1", false, false, -1 },
    };
    for (const auto& row : rows)
    {
        GenericBinding generic;
        EXPECT_EQ(binding->GenerateBinding(KorvaStr(row.attribute), row.pptrCurve, generic), row.generated) << row.attribute;
        if (!row.generated)
            continue;
        const char* name = row.attribute + strlen("blendShape.");
        EXPECT_EQ(generic.attribute, NameHash(name)) << row.attribute;
        BoundCurve bound;
        const int kind = binding->BindValue(*renderer, generic, bound);
        EXPECT_EQ(kind, row.channel < 0 ? -1 : (int)kMessageParamFloat) << row.attribute;
        if (row.channel < 0)
            continue;
        // The setter and getter take just the bound curve, so the renderer they act on has to be
        // put into it first.
        bound.targetObject = renderer;
        // Adding the channel number gives each channel a value of its own, 62 for channel 2 and 60
        // for channel 0, so a write to the wrong channel can't go unnoticed.
        binding->SetFloatValue(bound, 60.0f + row.channel);
        EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight((uint32_t)row.channel), 60.0f + row.channel) << row.attribute;
        EXPECT_FLOAT_EQ(binding->GetFloatValue(bound), 60.0f + row.channel) << row.attribute;
        EXPECT_EQ(binding->CurveAttributeToSerializedPath(bound), KorvaStr(("m_BlendShapeWeights.Array.data[" + std::to_string(row.channel) + "]").c_str()));
    }

    // The way back, from a stored path to a curve name, needs the mesh to turn an index into a
    // shape name. Index 3 is one past the last channel, an empty index names none, and another
    // property's array is not a weight at all, so none of these yields an attribute.
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(*renderer, "m_BlendShapeWeights.Array.data[1]"), KorvaStr("blendShape.Shape1"));
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(*renderer, "m_BlendShapeWeights.Array.data[3]"), KorvaStr()) << "past the channels";
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(*renderer, "m_BlendShapeWeights.Array.data[]"), KorvaStr());
    EXPECT_EQ(binding->SerializedPropertyPathToCurveAttribute(*renderer, "m_Materials.Array.data[0]"), KorvaStr());
}
