// Tests of the per-frame renderers: which cameras see them and when they are gone, the stored
// layer and submesh, the fixed placement, a mesh or sprite destroyed while queued, and the
// per-draw property block copied when queued.
#include "Runtime/Camera/IntermediateRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraObjectsTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Framework/RecordingGfxDevice.h"

namespace
{
// Records the property blocks handed over for the next draw.
class PropertyRecordingDevice : public RecordingGfxDevice
{
public:
    // Records the number of properties before forwarding the block to the base device. The trace
    // shows that a block arrived and how many properties it had, but not their values.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        Record(Format("SetMaterialProperties %zu", block.GetProperties().size()));
        RecordingGfxDevice::SetMaterialProperties(block);
    }
};

// Each test gets its own device, installed for as long as the test runs. Draws queued with a null
// camera land in the scene's list, outside the fixture, so the teardown has to empty that list
// itself.
class IntermediateRendererTest : public WithCameraObjects<GameObjectFixture>
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The queued renderers are deleted first, while the device is still installed and before
        // the base fixture tears down.
        Korva::GetScene().ClearIntermediateRenderers();
        // The device is a member of this fixture and dies with it, so the global pointer is
        // dropped before that.
        SetGfxDevice(nullptr);
        GameObjectFixture::TearDown();
    }

    // A camera at the origin looking down +z.
    Camera* MakeCamera(const char* name) { return MakeCameraObject(name); }

    // A mesh with one triangle in each of two submeshes.
    Mesh* MakeTwoSubmeshMesh()
    {
        // Both submeshes use the same triangle, which spans 0 to 1 in x and y. The local bounds
        // therefore have centre 0.5 and extent 0.5 on those axes, and the placement test computes
        // its expected numbers from that.
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        const Vector3f positions[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } };
        mesh->SetVertices(positions, 3);
        mesh->SetSubMeshCount(2);
        const uint32_t triangle[3] = { 0, 1, 2 };
        mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        mesh->SetIndices(triangle, 3, 1, kPrimitiveTriangles);
        return mesh;
    }

    static Matrix4x4f Translation(const Vector3f& position)
    {
        Matrix4x4f matrix = Matrix4x4f::identity;
        matrix.SetTranslate(position);
        return matrix;
    }

    // The per-frame renderers the camera's cull sees, from the scene's list and its own.
    std::vector<BaseRenderer*> Cull(Camera& camera)
    {
        SceneCullingParameters parameters;
        camera.CalculateCullingParameters(parameters);
        const IntermediateRenderers& scene = Korva::GetScene().m_IntermediateRenderers;
        IntermediateRenderers& own = camera.GetIntermediateRenderers();
        // The groups hold pointers into the two lists' arrays, not copies, so neither list may
        // gain or lose a renderer until the results have been read.
        parameters.nodeGroups[kSceneIntermediate] = { scene.GetBoundingBoxes(), scene.GetSceneNodes(), scene.GetRendererCount() };
        parameters.nodeGroups[kCameraIntermediate] = { own.GetBoundingBoxes(), own.GetSceneNodes(), own.GetRendererCount() };
        CullingOutput output;
        // The output is created from the node groups, so both must be filled in before this call.
        CreateCullingOutput(parameters.nodeGroups, output);
        CullSceneWithoutUmbra(parameters, output);
        std::vector<BaseRenderer*> visible;
        // The visible indices count within their own group, so each is looked up in that group's
        // nodes. Scene renderers come before the camera's own, and the expected vectors in the
        // tests rely on that order.
        for (int group : { (int)kSceneIntermediate, (int)kCameraIntermediate })
            for (int32_t i = 0; i < output.visible[group].size; ++i)
                visible.push_back(parameters.nodeGroups[group].nodes[output.visible[group].indices[i]].renderer);
        // The collected pointers refer to renderers owned by the lists, so they stay valid after
        // the output is destroyed.
        DestroyCullingOutput(output);
        return visible;
    }

    PropertyRecordingDevice device;
    ChannelAssigns channels;
};
}

// A null camera queues into the scene's list, which every cull here reads. A camera argument
// queues into that camera's list alone.
TEST_F(IntermediateRendererTest, SceneDrawsReachEveryCameraAndCameraDrawsOnlyTheirOwn)
{
    Camera* first = MakeCamera("first");
    Camera* second = MakeCamera("second");
    Mesh* mesh = MakeTwoSubmeshMesh();
    // Both cameras sit at the origin looking down +z, so a mesh 10 units along z is in front of
    // each. Any renderer missing from a result is then missing because of its list, not its
    // position.
    const Matrix4x4f ahead = Translation(Vector3f(0, 0, 10));
    IntermediateRenderer* everywhere = AddMeshIntermediateRenderer(ahead, mesh, PPtr<Korva::Material>(), 0, true, true, 0, nullptr);
    IntermediateRenderer* firstOnly = AddMeshIntermediateRenderer(ahead, mesh, PPtr<Korva::Material>(), 0, true, true, 0, first);

    EXPECT_EQ(Cull(*first), (std::vector<BaseRenderer*> { everywhere, firstOnly }));
    EXPECT_EQ(Cull(*second), (std::vector<BaseRenderer*> { everywhere }));

    // The first camera's render ends by emptying its own list; the scene's lasts the frame.
    first->ClearIntermediateRenderers(0);
    // Clearing deletes the renderers, so firstOnly dangles from here on. The pointer in everywhere
    // stays valid until the scene's list is cleared below.
    EXPECT_EQ(first->GetIntermediateRenderers().GetRendererCount(), 0u);
    EXPECT_EQ(Cull(*second), (std::vector<BaseRenderer*> { everywhere }));
    Korva::GetScene().ClearIntermediateRenderers();
    EXPECT_TRUE(Cull(*first).empty());
    EXPECT_TRUE(Cull(*second).empty());
    // Nothing the mesh lists is left behind.
    EXPECT_TRUE(mesh->GetIntermediateUsers().IsEmpty());
}

// Covers both paths of Clear on a list of three: a start index at the end, and one inside the
// list.
TEST_F(IntermediateRendererTest, ClearFromAnIndexKeepsTheEarlierRenderers)
{
    Camera* camera = MakeCamera("camera");
    Mesh* mesh = MakeTwoSubmeshMesh();
    for (int i = 0; i < 3; ++i)
        AddMeshIntermediateRenderer(Matrix4x4f::identity, mesh, PPtr<Korva::Material>(), 0, false, false, 0, camera);
    // The start index equals the count, so Clear returns early and deletes nothing.
    camera->ClearIntermediateRenderers(3);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetRendererCount(), 3u);
    // Deletes entries 1 and 2 and keeps entry 0.
    camera->ClearIntermediateRenderers(1);
    EXPECT_EQ(camera->GetIntermediateRenderers().GetRendererCount(), 1u);
}

TEST_F(IntermediateRendererTest, LayersOutsideTheTableAreStoredAsZero)
{
    struct Case
    {
        int layer;
        int stored;
        int mask;
    };
    // Layers 0 to 31 are kept and others become 0. The mask is one bit at the stored layer: 5
    // gives 1 << 5 = 32, 40 falls back to layer 0 and gives 1, and 31 sets the sign bit, hence the
    // cast to int.
    const Case cases[] = { { 40, 0, 1 }, { -1, 0, 1 }, { 5, 5, 32 }, { 31, 31, (int)0x80000000u } };
    for (const Case& c : cases)
    {
        // No mesh is needed, since only the layer handling is checked.
        IntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Korva::Material>(), c.layer, false, false, 0, nullptr);
        EXPECT_EQ(renderer->GetLayer(), c.stored) << "layer " << c.layer;
        EXPECT_EQ(renderer->GetLayerMask(), c.mask) << "layer " << c.layer;
        // The scene node keeps its own copy of the layer, so it is checked as well as the
        // renderer. Each pass appends one renderer, which makes the last node the one just queued.
        const IntermediateRenderers& list = Korva::GetScene().m_IntermediateRenderers;
        EXPECT_EQ(list.GetSceneNodes()[list.GetRendererCount() - 1].layer, c.stored) << "layer " << c.layer;
    }
}

TEST_F(IntermediateRendererTest, SubmeshIndicesOutsideTheMeshDrawSubmeshZero)
{
    Mesh* mesh = MakeTwoSubmeshMesh();
    struct Case
    {
        Mesh* mesh;
        int requested;
        int drawn;
    };
    // The mesh has submeshes 0 and 1, so 2 is the first index past the end and falls back to 0, as
    // do 7 and -1. Without a mesh there is no count to compare with, and the requested 7 is kept.
    const Case cases[] = { { mesh, 7, 0 }, { mesh, 2, 0 }, { mesh, -1, 0 }, { mesh, 1, 1 }, { nullptr, 7, 7 } };
    for (const Case& c : cases)
    {
        MeshIntermediateRenderer* renderer = static_cast<MeshIntermediateRenderer*>(AddMeshIntermediateRenderer(Matrix4x4f::identity, c.mesh, PPtr<Korva::Material>(), 0, false, false, c.requested, nullptr));
        EXPECT_EQ(renderer->GetSubMesh(), c.drawn) << "submesh " << c.requested << (c.mesh == nullptr ? " without a mesh" : "");
    }
}

TEST_F(IntermediateRendererTest, PlacementIsFixedWhenQueued)
{
    Mesh* mesh = MakeTwoSubmeshMesh();
    Matrix4x4f matrix;
    // A uniform scale of 2 makes the inverse scale 1 / 2 = 0.5.
    matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(2, 2, 2));
    IntermediateRenderer* renderer = AddMeshIntermediateRenderer(matrix, mesh, PPtr<Korva::Material>(), 0, true, false, 0, nullptr);
    // The transform data is complete as soon as the draw is queued, so nothing is left to update
    // before culling or drawing.
    EXPECT_FALSE(renderer->IsTransformInfoDirty());
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_TRUE(renderer->GetCastShadows());
    EXPECT_FALSE(renderer->GetReceiveShadows());
    const TransformInfo& info = renderer->GetTransformInfo();
    EXPECT_EQ(info.transformType, kScaleUniform);
    EXPECT_FLOAT_EQ(info.invScale, 0.5f);
    AABB world;
    renderer->GetWorldAABB(world);
    // The mesh's local centre 0.5 is scaled by 2 and moved by 1, giving 2. The extent 0.5 is
    // scaled to 1.
    EXPECT_FLOAT_EQ(world.m_Center.x, 1 + 2 * 0.5f);
    EXPECT_FLOAT_EQ(world.m_Extent.y, 1.0f);

    // New vertices give the mesh new bounds; the queued draw keeps its own.
    const Vector3f far[3] = { { 100, 100, 100 }, { 101, 100, 100 }, { 100, 101, 100 } };
    // The new local centre in x is 100.5, so a draw that followed the mesh would report 1 + 2 *
    // 100.5 = 202 instead of 2.
    mesh->SetVertices(far, 3);
    mesh->RecalculateBounds();
    renderer->GetWorldAABB(world);
    EXPECT_FLOAT_EQ(world.m_Center.x, 2.0f);
}

TEST_F(IntermediateRendererTest, MeshDestroyedWhileQueuedDrawsNothing)
{
    Mesh* mesh = MakeTwoSubmeshMesh();
    MeshIntermediateRenderer* renderer = static_cast<MeshIntermediateRenderer*>(AddMeshIntermediateRenderer(Matrix4x4f::identity, mesh, PPtr<Korva::Material>(), 0, false, false, 0, nullptr));
    // The block makes Render leave a mark in the trace while the mesh exists. Without that mark,
    // an empty trace after the mesh is destroyed would show nothing.
    MaterialPropertyBlock block;
    block.AddPropertyFloat(Tintcraft::FastPropertyName("_Cutoff"), 1.0f);
    renderer->SetPropertyBlock(block);
    renderer->Render(0, channels);
    EXPECT_EQ(device.trace, (std::vector<std::string> { "SetMaterialProperties 1" }));

    DestroySingleObject(mesh);
    // Destroying the mesh clears the renderer's pointer but does not remove the renderer, because
    // the scene's list owns it and still counts it.
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    EXPECT_EQ(Korva::GetScene().m_IntermediateRenderers.GetRendererCount(), 1u);
    // Drops the entry from the first Render, so that an empty trace speaks for the second one
    // only.
    device.trace.clear();
    renderer->Render(0, channels);
    EXPECT_TRUE(device.trace.empty());
    // Clearing after the mesh is gone unlinks nothing that is freed.
    Korva::GetScene().ClearIntermediateRenderers();
}

TEST_F(IntermediateRendererTest, SpriteDestroyedWhileQueuedDrawsNothing)
{
    Sprite* sprite = Make<Sprite>(kSpriteClassID);
    // Blue 51 becomes 51 / 255 = 0.2 as a float.
    const ColorRGBA32 tint(255, 0, 51, 255);
    // This form is given its bounds, so the sprite needs no texture or rectangle. Layer 40 lies
    // outside the table and is stored as 0, as for meshes.
    SpriteIntermediateRenderer* renderer = static_cast<SpriteIntermediateRenderer*>(AddSpriteIntermediateRenderer(Matrix4x4f::identity, sprite, AABB::zero, PPtr<Korva::Material>(), 40, tint, nullptr));
    EXPECT_FLOAT_EQ(renderer->GetColor().b, 0.2f);
    EXPECT_EQ(renderer->GetLayer(), 0);
    // The sprite form has no shadow arguments, and both flags come out false.
    EXPECT_FALSE(renderer->GetCastShadows());
    EXPECT_FALSE(renderer->GetReceiveShadows());
    DestroySingleObject(sprite);
    EXPECT_EQ(renderer->GetSprite(), nullptr);
    renderer->Render(0, channels);
    EXPECT_TRUE(device.trace.empty());
}

TEST_F(IntermediateRendererTest, SpriteFormWithoutBoundsTakesTheSpriteBounds)
{
    Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
    ASSERT_TRUE(texture->InitTexture(256, 128, kTexFormatRGBA32, 0, 1));
    Sprite* sprite = Make<Sprite>(kSpriteClassID);
    // 200 by 100 pixels at 100 pixels a unit, pivot at the bottom-left corner.
    ASSERT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 200, 100), Vector2f(0, 0), 100, 0, kSpriteMeshQuad));
    IntermediateRenderer* renderer = AddSpriteIntermediateRenderer(Translation(Vector3f(0, 0, 10)), sprite, PPtr<Korva::Material>(), 0, ColorRGBA32(255, 255, 255, 255), nullptr);
    const AABB& local = renderer->GetTransformInfo().localAABB;
    // 200 by 100 pixels at 100 pixels a unit is 2 by 1 units. With the pivot at the bottom-left
    // corner the box runs from (0, 0) to (2, 1), so its centre is (1, 0.5) and its extent is the
    // same.
    EXPECT_FLOAT_EQ(local.m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(local.m_Center.y, 0.5f);
    EXPECT_FLOAT_EQ(local.m_Extent.x, 1.0f);
    EXPECT_FLOAT_EQ(local.m_Extent.y, 0.5f);
    AABB world;
    renderer->GetWorldAABB(world);
    // The local bounds stay in the sprite's space; the translation of 10 along z shows only in the
    // world bounds.
    EXPECT_FLOAT_EQ(world.m_Center.z, 10.0f);

    // Without a sprite there are no bounds to take, and the box is left with no extent.
    IntermediateRenderer* none = AddSpriteIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Korva::Material>(), 0, ColorRGBA32(255, 255, 255, 255), nullptr);
    EXPECT_FLOAT_EQ(none->GetTransformInfo().localAABB.m_Extent.x, 0.0f);
}

TEST_F(IntermediateRendererTest, PropertyBlockIsCopiedWhenQueued)
{
    Mesh* mesh = MakeTwoSubmeshMesh();
    IntermediateRenderer* renderer = AddMeshIntermediateRenderer(Matrix4x4f::identity, mesh, PPtr<Korva::Material>(), 0, false, false, 0, nullptr);
    // A renderer without a block reports null and hash 0, which callers can tell apart from a
    // queued block.
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), 0u);

    MaterialPropertyBlock scriptBlock;
    const Tintcraft::FastPropertyName tint("_Tint");
    scriptBlock.AddPropertyVector(tint, Vector4f(1, 0, 0, 1));
    renderer->SetPropertyBlock(scriptBlock);
    const uint32_t queuedHash = renderer->GetCustomPropertiesHash();
    EXPECT_EQ(queuedHash, ComputePropertyBlockHash(scriptBlock));

    // The script goes on changing its block after the call.
    scriptBlock.Clear();
    // The same name gets a different first component, 0 instead of 1, so a renderer sharing the
    // script's block would show the new value below.
    scriptBlock.AddPropertyVector(tint, Vector4f(0, 1, 0, 1));
    const MaterialPropertyBlock* queued = renderer->GetCustomProperties();
    ASSERT_NE(queued, nullptr);
    EXPECT_NE(queued, &scriptBlock);
    // One vector property is stored as four floats. The count is asserted before the first value
    // is read, so a shorter block ends the test instead of being read past its end.
    ASSERT_EQ(queued->GetValueCount(), 4u);
    EXPECT_EQ(queued->GetValuesBegin()[0], 1.0f);
    // The hash belongs to the copy, so it does not follow the script's later changes either.
    EXPECT_EQ(renderer->GetCustomPropertiesHash(), queuedHash);
}
