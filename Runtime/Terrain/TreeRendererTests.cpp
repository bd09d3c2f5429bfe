// The billboard corners and their bytes, tree colours under the lightmap colour, the billboard
// bounds and index list, a tree mesh's bounds under its scales; the pass's rules (distances, cells,
// order, fade, bend, tint), billboard meshes, and passes on the recording device without render
// textures.
#include "Runtime/Terrain/TreeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeTestFixture.h"

TEST(TreeBillboardGeometry, CornersFollowTheTreeSizeAndTheStrip)
{
    // Width 4, height 10, visible height 9: the largest side M is 10.
    TreeBillboardVertex corners[4];
    const Rectf strip(0.25f, 0.0f, 0.5f, 1.0f);
    WriteTreeBillboardVertices(corners, Vector3f(1.0f, 2.0f, 3.0f), TreeBillboardSize{4.0f, 10.0f, 9.0f}, 1.0f, 1.0f, ColorRGBA32(10, 20, 30, 40), strip);
    const struct { float u, half, x, y; } expected[4] = {
        {0.25f, -5.0f, -2.0f, -1.0f},
        {0.75f, -5.0f, 2.0f, -1.0f},
        {0.25f, 5.0f, -2.0f, 9.0f},
        {0.75f, 5.0f, 2.0f, 9.0f},
    };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(corners[i].uv0.x, expected[i].u) << i;
        EXPECT_FLOAT_EQ(corners[i].uv0.y, expected[i].half) << i;
        EXPECT_FLOAT_EQ(corners[i].uv1.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(corners[i].uv1.y, expected[i].y) << i;
    }

    // The stored corner: position at 0, colour bytes r g b a at 12, uv0 at 16, uv1 at 24.
    uint8_t bytes[32];
    std::memcpy(bytes, &corners[3], sizeof(bytes));
    float floats[3];
    std::memcpy(floats, bytes, 12);
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[2], 3.0f);
    EXPECT_EQ(bytes[12], 10);
    EXPECT_EQ(bytes[15], 40);
    float tail[4];
    std::memcpy(tail, bytes + 16, 16);
    EXPECT_EQ(tail[0], 0.75f);
    EXPECT_EQ(tail[1], 5.0f);
    EXPECT_EQ(tail[2], 2.0f);
    EXPECT_EQ(tail[3], 9.0f);

    // Scales: the half size and horizontal offsets follow the width scale, the vertical the height.
    WriteTreeBillboardVertices(corners, Vector3f(0.0f, 0.0f, 0.0f), TreeBillboardSize{4.0f, 10.0f, 9.0f}, 2.0f, 3.0f, ColorRGBA32(0, 0, 0, 0), strip);
    EXPECT_FLOAT_EQ(corners[0].uv0.y, -10.0f);
    EXPECT_FLOAT_EQ(corners[0].uv1.x, -4.0f);
    EXPECT_FLOAT_EQ(corners[0].uv1.y, -3.0f);
    EXPECT_FLOAT_EQ(corners[3].uv1.y, 27.0f);
}

TEST(TreeBillboardGeometry, ColourIsTheTreeColourTimesTheLightmapColour)
{
    struct Case { uint8_t color, lightmap, expected; };
    const Case cases[] = { {255, 128, 128}, {255, 255, 255}, {0, 255, 0}, {128, 128, 64}, {1, 255, 1} };
    for (const Case& c : cases)
    {
        const ColorRGBA32 result = TreeBillboardColor(ColorRGBA32(c.color, c.color, 255, c.color), ColorRGBA32(c.lightmap, 255, c.lightmap, c.lightmap));
        EXPECT_EQ(result.r, c.expected) << int(c.color) << " x " << int(c.lightmap);
        EXPECT_EQ(result.g, c.color);
        EXPECT_EQ(result.b, c.lightmap);
        EXPECT_EQ(result.a, c.expected);
    }
}

TEST(TreeBillboardGeometry, BoundsAndIndices)
{
    const AABB box = TreeBillboardBounds(Vector3f(5.0f, 1.0f, 7.0f), TreeBillboardSize{4.0f, 10.0f, 9.0f}, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(box.m_Center.y, 1.0f + 4.0f * 3.0f);
    EXPECT_FLOAT_EQ(box.m_Extent.x, 4.0f);
    EXPECT_FLOAT_EQ(box.m_Extent.y, 15.0f);
    EXPECT_FLOAT_EQ(box.m_Extent.z, 4.0f);

    // Sorted lists name the trees' places in the vertex list; indices go past 65535 unclipped.
    std::vector<uint32_t> indices;
    BuildTreeBillboardIndices({2, 0, 20000}, indices);
    const std::vector<uint32_t> expected = {8, 9, 10, 10, 9, 11, 0, 1, 2, 2, 1, 3, 80000, 80001, 80002, 80002, 80001, 80003};
    EXPECT_EQ(indices, expected);
    BuildTreeBillboardIndices({}, indices);
    EXPECT_TRUE(indices.empty());
}

TEST(TreeMeshBounds, TheBottomStaysWhileTheHeightScales)
{
    const AABB scaled = ScaledTreeMeshBounds(AABB(Vector3f(0.0f, 5.0f, 0.0f), Vector3f(2.0f, 5.0f, 2.0f)), 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(scaled.m_Center.x, 0.0f);
    EXPECT_FLOAT_EQ(scaled.m_Center.y, 15.0f);
    EXPECT_FLOAT_EQ(scaled.m_Extent.x, 4.0f);
    EXPECT_FLOAT_EQ(scaled.m_Extent.y, 15.0f);
    EXPECT_FLOAT_EQ(scaled.m_Extent.z, 4.0f);
}

namespace
{
const char kBillboardTree[] = R"(Shader "Hidden/TerrainEngine/BillboardTree" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { } } })";

class TreeRendererTest : public TreeFixture
{
protected:
    TreeRenderer* Made()
    {
        m_Renderer = KORVA_NEW(TreeRenderer, kMemTerrain)(Trees(), Vector3f(10.0f, 0.0f, 20.0f), -1);
        return m_Renderer;
    }
    void TearDown() override
    {
        if (m_Renderer != nullptr)
            KORVA_DELETE(m_Renderer, kMemTerrain);
        TreeFixture::TearDown();
    }
    TreeRenderer* m_Renderer = nullptr;
};
}

TEST_F(TreeRendererTest, ADatabaseWithoutUsableMaterialsGivesAnInertRenderer)
{
    SetPrototypes({ Prefab("Bare", BoxMesh(Vector3f(-1, 0, -1), Vector3f(1, 4, 1)), { nullptr }) });
    Trees().AddTree(At(0.5f, 0.5f));
    TreeRenderer& renderer = *Made();
    EXPECT_EQ(renderer.GetDatabase(), nullptr);
    renderer.ReloadTrees();
    renderer.InjectTree(At(0.1f, 0.1f));
    renderer.RemoveTrees(Vector3f::zero, 10.0f, -1);
    EXPECT_EQ(renderer.GetBinaryTree(), nullptr);
    EXPECT_TRUE(renderer.GetInstanceRenderers().empty());
    EXPECT_TRUE(renderer.GetTreeSceneNodes().empty());
}

TEST_F(TreeRendererTest, EveryTreeGetsItsMeshRenderersInInstanceOrder)
{
    NewShader(kBillboardTree);
    Korva::Material* bark = NewMaterial(*NewShader(kSoftOcclusion));
    SetPrototypes({ Prefab("Oak", BoxMesh(Vector3f(-2, 0, -2), Vector3f(2, 10, 2)), { bark }),
                    Prefab("Ghost", nullptr, { bark }) });
    Trees().AddTree(At(0.5f, 0.5f));
    Trees().AddTree(At(0.2f, 0.2f, 1));
    TreeRenderer& renderer = *Made();
    ASSERT_NE(renderer.GetDatabase(), nullptr);
    ASSERT_NE(renderer.GetBillboardMaterial(), nullptr);
    ASSERT_NE(renderer.GetBinaryTree(), nullptr);
    ASSERT_EQ(renderer.GetInstanceRenderers().size(), 2u);
    EXPECT_EQ(renderer.GetInstanceRenderers()[0].first, 0);
    EXPECT_EQ(renderer.GetInstanceRenderers()[0].count, 1);
    EXPECT_EQ(renderer.GetInstanceRenderers()[1].first, -1);
    EXPECT_EQ(renderer.GetInstanceRenderers()[1].count, 0);
    ASSERT_EQ(renderer.GetTreeSceneNodes().size(), 1u);
    ASSERT_EQ(renderer.GetTreeBoundingBoxes().size(), 1u);
    // Terrain 100 x 50 x 100 at (10, 0, 20): the tree stands at (60, 0, 70).
    const AABB& box = renderer.GetTreeBoundingBoxes()[0];
    EXPECT_FLOAT_EQ(box.m_Center.x, 60.0f);
    EXPECT_FLOAT_EQ(box.m_Center.z, 70.0f);
    EXPECT_FLOAT_EQ(box.m_Extent.y, 5.0f);

    // Before any pass no tree is drawn as a mesh, so culling gets nothing.
    dynamic_array<SceneNode, alignof(void*)> nodes(kMemTerrain);
    dynamic_array<AABB> boxes(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, boxes);
    EXPECT_TRUE(nodes.empty());

    // Trees added one by one extend the list; removal rebuilds it from what is left.
    for (int i = 0; i < 1200; ++i)
    {
        Trees().AddTree(At(0.5f, 0.5f));
        renderer.InjectTree(Trees().GetInstances().back());
    }
    EXPECT_EQ(renderer.GetInstanceRenderers().size(), 1202u);
    EXPECT_EQ(renderer.GetTreeSceneNodes().size(), 1201u);
    EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.5f, 0.5f), 0.01f, -1), 1201);
    renderer.RemoveTrees(Vector3f::zero, 0.0f, -1);
    EXPECT_EQ(renderer.GetInstanceRenderers().size(), 1u);
    EXPECT_EQ(renderer.GetTreeSceneNodes().size(), 0u);
}

namespace TreeRendererTests
{
constexpr float kDegree = 3.14159265359f / 180.0f;

// A renderer over trees of two prototypes on the 100 x 50 x 100 terrain at (10, 0, 20), with a
// camera and no render textures: no billboards are possible.
class TreePassTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        m_SavedRenderToTexture = gGraphicsCaps.hasRenderToTexture;
        gGraphicsCaps.hasRenderToTexture = false;
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
        NewShader(kBillboardTree);
        NewShader(kBillboard);
        m_Bark = NewMaterial(*NewShader(kSoftOcclusion));
        // Oak: 3.8 wide, 10 high, all of it above ground. Birch: 1.9 wide, 10 high, 9 visible.
        SetPrototypes({ Prefab("Oak", BoxMesh(Vector3f(-2, 0, -2), Vector3f(2, 10, 2)), { m_Bark }),
                        Prefab("Birch", BoxMesh(Vector3f(-1, -1, -1), Vector3f(1, 9, 1)), { m_Bark }) });
    }
    void TearDown() override
    {
        if (m_Renderer != nullptr)
            KORVA_DELETE(m_Renderer, kMemTerrain);
        if (m_Camera != nullptr)
            m_Camera->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        GetRenderManager().SetCurrentCamera(0);
        gGraphicsCaps.hasRenderToTexture = m_SavedRenderToTexture;
        TreeFixture::TearDown();
    }
    TreeRenderer& Made()
    {
        m_Renderer = KORVA_NEW(TreeRenderer, kMemTerrain)(Trees(), Vector3f(10.0f, 0.0f, 20.0f), -1);
        return *m_Renderer;
    }
    // A camera at the world position looking down +z, pitched down by the angle.
    Camera& Eye(const Vector3f& position, float pitchDegrees = 0.0f)
    {
        Korva::GameObject* gameObject = MakeGameObject("Eye");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetPosition(position);
        transform->SetRotation(EulerToQuaternion(Vector3f(pitchDegrees * TreeRendererTests::kDegree, 0.0f, 0.0f)));
        gameObject->AddComponentInternal(transform);
        m_Camera = Make<Camera>(kCameraClassID);
        m_Camera->Reset();
        m_Camera->SetFar(1000.0f);
        gameObject->AddComponentInternal(m_Camera);
        gameObject->Activate();
        return *m_Camera;
    }
    // A tree at the world position (x, z) on the terrain.
    TreeInstance AtWorld(float x, float z, int index = 0)
    {
        TreeInstance tree = At((x - 10.0f) / 100.0f, (z - 20.0f) / 100.0f, index);
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        return tree;
    }

    Korva::Material* m_Bark = nullptr;
    TreeRenderer* m_Renderer = nullptr;
    Camera* m_Camera = nullptr;
    bool m_SavedRenderToTexture = false;
    Rectf m_SavedWindow;
    dynamic_array<Light*> m_NoLights = dynamic_array<Light*>(kMemTerrain);
};
}


using TreeRendererTests::TreePassTest;

TEST(TreePassRules, DistancesOfThePass)
{
    struct Case { const char* name; bool billboards; float b, t, l; TreePassDistances expected; };
    const Case cases[] = {
        {"billboards beyond the tree distance start there, no band", true, 50, 40, 5, {40, 0, 40}},
        {"a negative band is none", true, 30, 100, -1, {30, 0, 100}},
        {"the band as given", true, 30, 100, 10, {30, 10, 100}},
        {"the band stops at the tree distance", true, 30, 35, 10, {30, 5, 35}},
        {"without billboards nothing past the billboard distance", false, 30, 100, 10, {30, 0, 30}},
    };
    for (const Case& c : cases)
    {
        const TreePassDistances d = ComputeTreePassDistances(c.billboards, c.b, c.t, c.l);
        EXPECT_FLOAT_EQ(d.billboard, c.expected.billboard) << c.name;
        EXPECT_FLOAT_EQ(d.crossFade, c.expected.crossFade) << c.name;
        EXPECT_FLOAT_EQ(d.tree, c.expected.tree) << c.name;
    }
}

TEST(TreePassRules, HorizontalDistanceIgnoresHeight)
{
    const AABB tree(Vector3f(60.0f, 5.0f, 0.0f), Vector3f(1.0f, 5.0f, 1.0f));
    EXPECT_FLOAT_EQ(SqrHorizontalDistance(Vector3f(0.0f, 500.0f, 0.0f), tree), 59.0f * 59.0f);
    // Within the box's x range only z counts; inside both it is 0.
    EXPECT_FLOAT_EQ(SqrHorizontalDistance(Vector3f(60.5f, -100.0f, 4.0f), tree), 9.0f);
    EXPECT_FLOAT_EQ(SqrHorizontalDistance(Vector3f(60.5f, 100.0f, 0.5f), tree), 0.0f);
}

TEST(TreePassRules, TheCameraCellAroundALeaf)
{
    const AABB leaf(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    struct Case { float x, z; int cell; };
    const Case cases[] = {
        {-2, 2, 0}, {0, 2, 1}, {2, 2, 2},
        {-2, 0, 3}, {0, 0, 4}, {2, 0, 5},
        {-2, -2, 6}, {0, -2, 7}, {2, -2, 8},
    };
    for (const Case& c : cases)
    {
        const int cell = TreeLeafSortIndex(Vector3f(c.x, 50.0f, c.z), leaf);
        EXPECT_EQ(cell, c.cell) << c.x << ", " << c.z;
        // Each direction points from the leaf towards the camera's cell.
        const Vector3f& direction = SortUtility::sortDirections[cell];
        EXPECT_EQ(direction.x, c.x / 2.0f) << cell;
        EXPECT_EQ(direction.z, c.z / 2.0f) << cell;
    }
}

TEST(TreePassRules, FadeAcrossTheBand)
{
    struct Case { float distance, fade; };
    const Case cases[] = { {20, 1}, {30, 1}, {35, 0.5f}, {37.5f, 0.15625f}, {40, 0}, {90, 0} };
    for (const Case& c : cases)
        EXPECT_NEAR(TreeCrossFade(c.distance * c.distance, 30.0f, 10.0f), c.fade, 1e-5f) << c.distance;
    // No band: every mesh tree is whole.
    EXPECT_EQ(TreeCrossFade(900.0f * 900.0f, 30.0f, 0.0f), 1.0f);
}

TEST(TreePassRules, BendLeansWithTheWindAndSwaysWithTurbulence)
{
    // No wind: no lean and no sway, at any time.
    const Quaternionf still = ComputeTreeBendRotation(1.0f, Vector4f(0, 0, 0, 0), Vector3f(12.0f, 3.0f, 40.0f), 17.0f);
    EXPECT_NEAR(still.w, 1.0f, 1e-6f);
    EXPECT_NEAR(still.x, 0.0f, 1e-6f);
    EXPECT_NEAR(still.z, 0.0f, 1e-6f);

    // Wind of strength 1 along +x with bend 1: the top tilts 7 degrees towards +x.
    const Vector3f up = RotateVectorByQuat(ComputeTreeBendRotation(1.0f, Vector4f(1, 0, 0, 0), Vector3f(12.0f, 3.0f, 40.0f), 17.0f), Vector3f(0, 1, 0));
    EXPECT_NEAR(up.x, std::sin(7.0f * TreeRendererTests::kDegree), 1e-5f);
    EXPECT_NEAR(up.y, std::cos(7.0f * TreeRendererTests::kDegree), 1e-5f);
    EXPECT_NEAR(up.z, 0.0f, 1e-5f);
    // Half the bend, half the lean; along +z the tilt is towards +z.
    const Vector3f half = RotateVectorByQuat(ComputeTreeBendRotation(0.5f, Vector4f(0, 0, 2, 0), Vector3f(0, 0, 0), 0.0f), Vector3f(0, 1, 0));
    EXPECT_NEAR(half.z, std::sin(7.0f * TreeRendererTests::kDegree), 1e-5f);

    // Turbulence sways by the noise at the tree's centre and the time.
    const Quaternionf swayed = ComputeTreeBendRotation(1.0f, Vector4f(0, 0, 0, 10.0f), Vector3f(12.0f, 3.0f, 40.0f), 17.0f);
    const float nx = PerlinNoise::Noise(12.0f * 0.22f - 4.7f * 17.0f, 12.0f * 9.005f);
    const float nz = PerlinNoise::Noise(40.0f * 0.22f - 4.3f * 17.0f, 40.0f * 9.005f);
    const Quaternionf expected = EulerToQuaternion(Vector3f((nx + 0.69f) / 1.483f * 0.7f * 10.0f * 0.017453292f, 0.0f, (nz + 0.69f) / 1.483f * 0.5f * 10.0f * 0.017453292f));
    EXPECT_NEAR(swayed.x, expected.x, 1e-6f);
    EXPECT_NEAR(swayed.z, expected.z, 1e-6f);
    EXPECT_GT(std::fabs(swayed.x), 1e-4f);
}

TEST(TreePassRules, TintIsAnEightBitProduct)
{
    struct Case { uint8_t color, lightmap, product; };
    const Case cases[] = { {255, 255, 255}, {255, 127, 127}, {128, 0, 0}, {200, 128, 100}, {0, 255, 0} };
    for (const Case& c : cases)
    {
        const ColorRGBAf tint = TreeTintColor(ColorRGBA32(c.color, 255, 255, c.color), ColorRGBA32(c.lightmap, 255, 255, c.lightmap));
        EXPECT_FLOAT_EQ(tint.r, c.product / 255.0f) << int(c.color) << " x " << int(c.lightmap);
        EXPECT_FLOAT_EQ(tint.a, c.product / 255.0f);
        EXPECT_FLOAT_EQ(tint.g, 1.0f);
    }
}

TEST_F(TreePassTest, BillboardMeshHoldsTheListedTreesInListOrder)
{
    Trees().AddTree(AtWorld(30.0f, 40.0f, 0));
    TreeInstance birch = AtWorld(50.0f, 70.0f, 1);
    birch.widthScale = 2.0f;
    birch.color = ColorRGBA32(255, 128, 0, 255);
    birch.lightmapColor = ColorRGBA32(128, 255, 255, 255);
    Trees().AddTree(birch);
    TreeRenderer& renderer = Made();
    Mesh* mesh = CreateObjectFromCode<Mesh>(kAwakeCreatedOrInstantiated);
    m_Created.push_back(mesh);

    renderer.GenerateBillboardMesh(*mesh, {1, 0}, true);
    ASSERT_EQ(mesh->GetVertexCount(), 8u);
    EXPECT_EQ(mesh->GetAvailableChannels(), 29u);
    // One 32-byte vertex: position at 0, colour at 12, the two texture coordinates at 16 and 24.
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetChannelStride(kShaderChannelVertex), 32u);
    EXPECT_EQ(data.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).offset, 12);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 16);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord1).offset, 24);

    // The birch comes first: 1.9 wide at width scale 2, 10 high with 9 visible.
    const uint8_t* first = data.GetChannelDataPtr(kShaderChannelVertex);
    float floats[3];
    std::memcpy(floats, first, 12);
    EXPECT_FLOAT_EQ(floats[0], 50.0f);
    EXPECT_FLOAT_EQ(floats[2], 70.0f);
    EXPECT_EQ(first[12], 128); // 255 under lightmap 128
    EXPECT_EQ(first[13], 128);
    EXPECT_EQ(first[14], 0);
    float offsets[2];
    std::memcpy(offsets, first + 24, 8);
    EXPECT_FLOAT_EQ(offsets[0], -1.9f);
    EXPECT_FLOAT_EQ(offsets[1], -1.0f);
    std::memcpy(floats, first + 4 * 32, 12);
    EXPECT_FLOAT_EQ(floats[0], 30.0f);

    // Both boxes, the birch 3.8 wide around x 50, the oak 0 to 10 high.
    const AABB& bounds = mesh->GetBounds();
    EXPECT_FLOAT_EQ(bounds.m_Center.x - bounds.m_Extent.x, 30.0f - 1.9f);
    EXPECT_FLOAT_EQ(bounds.m_Center.x + bounds.m_Extent.x, 50.0f + 1.9f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y - bounds.m_Extent.y, -1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y + bounds.m_Extent.y, 10.0f);

    // Two triangles a tree in list order; the sub-mesh spans every vertex.
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
    mesh->GetIndices(indices, 0);
    const std::vector<uint32_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), expected);
    EXPECT_EQ(mesh->GetSubMeshFast(0).vertexCount, 8u);

    // Fewer trees, then none: the old indices never outlive their vertices.
    renderer.GenerateBillboardMesh(*mesh, {0}, true);
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(indices.size(), 6u);
    renderer.GenerateBillboardMesh(*mesh, {}, true);
    mesh->GetIndices(indices, 0);
    EXPECT_TRUE(indices.empty());
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
}

TEST_F(TreePassTest, WithoutRenderTexturesNoTreeIsDrawnPastTheBillboardDistance)
{
    Trees().AddTree(AtWorld(40.0f, 45.0f, 0));  // 25 ahead
    Trees().AddTree(AtWorld(40.0f, 70.0f, 1));  // 50 ahead
    Trees().AddTree(AtWorld(40.0f, 110.0f, 0)); // 90 ahead
    TreeRenderer& renderer = Made();
    Camera& eye = Eye(Vector3f(40.0f, 2.0f, 20.0f));
    GetRenderManager().SetCurrentCamera(eye.GetInstanceID());
    renderer.Render(eye, m_NoLights, 30.0f, 100.0f, 10.0f, 50, 7);

    EXPECT_FLOAT_EQ(renderer.GetSqrTreeDistance(), 900.0f);
    EXPECT_FLOAT_EQ(renderer.GetCrossFadeLength(), 0.0f);
    EXPECT_EQ(renderer.GetFullTrees(), std::vector<int>{0});
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
    EXPECT_EQ(renderer.GetBillboardMesh(), nullptr);
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), 0u);

    dynamic_array<SceneNode, alignof(void*)> nodes(kMemTerrain);
    dynamic_array<AABB> boxes(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, boxes);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].layer, 7);
    EXPECT_EQ(nodes[0].renderer->GetLayer(), 7);
    EXPECT_TRUE(nodes[0].renderer->GetCastShadows());
    EXPECT_EQ(nodes[0].renderer->GetLightmapIndexInt(), -1);
}

TEST_F(TreePassTest, HeightNeverCountsInTheDistances)
{
    Trees().AddTree(AtWorld(100.0f, 30.0f, 0)); // 60 to the side
    Trees().AddTree(AtWorld(40.0f, 90.0f, 0));  // 60 ahead
    Trees().AddTree(AtWorld(115.0f, 110.0f, 1)); // 75 to the side, 80 ahead: 110
    TreeRenderer& renderer = Made();
    // 500 above, looking straight down.
    Camera& eye = Eye(Vector3f(40.0f, 500.0f, 30.0f), 90.0f);
    renderer.Render(eye, m_NoLights, 100.0f, 100.0f, 0.0f, 50, 0);
    std::vector<int> drawn = renderer.GetFullTrees();
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
}

TEST_F(TreePassTest, EachMeshTreeGetsItsSevenPropertiesInOrder)
{
    TreeInstance tree = AtWorld(40.0f, 45.0f, 1);
    tree.widthScale = 2.0f;
    tree.heightScale = 3.0f;
    tree.color = ColorRGBA32(255, 255, 255, 255);
    tree.lightmapColor = ColorRGBA32(127, 255, 255, 255);
    Trees().AddTree(tree);
    TreeRenderer& renderer = Made();
    renderer.SetLightmapIndex(3);
    Camera& eye = Eye(Vector3f(40.0f, 2.0f, 20.0f));
    renderer.Render(eye, m_NoLights, 30.0f, 100.0f, 10.0f, 50, 0);
    ASSERT_EQ(renderer.GetFullTrees(), std::vector<int>{0});

    const BaseRenderer* drawn = renderer.GetTreeSceneNodes()[0].renderer;
    const MaterialPropertyBlock* block = drawn->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const char* const names[] = {"_TerrainEngineBendTree", "_Color", "_Cutoff", "_Scale", "_SquashPlaneNormal", "_SquashAmount", "_Wind"};
    ASSERT_EQ(block->GetPropertyCount(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(block->GetProperty(i).name, Tintcraft::FastPropertyName(names[i])) << names[i];
    EXPECT_EQ(drawn->GetCustomPropertiesHash(), ComputePropertyBlockHash(*block));

    // No wind zones: no bend. The material colour (white) under the tint 127/255.
    const float* bend = block->FindMatrix(Tintcraft::FastPropertyName("_TerrainEngineBendTree"));
    ASSERT_NE(bend, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(bend[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    ColorRGBAf color;
    ASSERT_TRUE(block->GetColor(Tintcraft::FastPropertyName("_Color"), color));
    EXPECT_NEAR(color.r, 127.0f / 255.0f, 1e-5f);
    EXPECT_NEAR(color.g, 1.0f, 1e-5f);
    const float* scale = block->FindVector(Tintcraft::FastPropertyName("_Scale"));
    EXPECT_EQ(scale[0], 2.0f);
    EXPECT_EQ(scale[1], 3.0f);
    EXPECT_EQ(scale[2], 2.0f);
    EXPECT_EQ(scale[3], 1.0f);
    // Looking along +z; no atlas, so the offset factor is 1: half the scaled width 1.9 x 2.
    const float* squashPlane = block->FindVector(Tintcraft::FastPropertyName("_SquashPlaneNormal"));
    EXPECT_NEAR(squashPlane[2], 1.0f, 1e-5f);
    EXPECT_NEAR(squashPlane[3], 1.9f, 1e-5f);
    EXPECT_EQ(*block->FindFloat(Tintcraft::FastPropertyName("_SquashAmount")), 1.0f);
    const float* wind = block->FindVector(Tintcraft::FastPropertyName("_Wind"));
    EXPECT_EQ(wind[0], 0.0f);
    EXPECT_EQ(wind[3], 0.0f);
    // A lightmapped terrain's trees take the terrain's own index.
    EXPECT_EQ(drawn->GetLightmapIndexInt(), 254);
}

TEST_F(TreePassTest, AMeshTreeBlockFollowsItsValuesFromPassToPass)
{
    Trees().AddTree(AtWorld(40.0f, 45.0f, 0));
    TreeRenderer& renderer = Made();
    Camera& eye = Eye(Vector3f(40.0f, 2.0f, 20.0f));
    const BaseRenderer* drawn = renderer.GetTreeSceneNodes()[0].renderer;
    const Tintcraft::FastPropertyName squashPlane("_SquashPlaneNormal");

    renderer.Render(eye, m_NoLights, 30.0f, 100.0f, 10.0f, 50, 0);
    ASSERT_NE(drawn->GetCustomProperties(), nullptr);
    EXPECT_NEAR(drawn->GetCustomProperties()->FindVector(squashPlane)[2], 1.0f, 1e-5f);
    const uint32_t lookingAhead = drawn->GetCustomPropertiesHash();

    // Turned down by 30 degrees: the squash plane follows the new forward direction.
    eye.GetGameObjectPtr()->GetComponentT<Transform>()->SetRotation(EulerToQuaternion(Vector3f(30.0f * TreeRendererTests::kDegree, 0.0f, 0.0f)));
    for (int pass = 0; pass < 2; ++pass)
    {
        renderer.Render(eye, m_NoLights, 30.0f, 100.0f, 10.0f, 50, 0);
        ASSERT_EQ(renderer.GetFullTrees(), std::vector<int>{0});
        const MaterialPropertyBlock* block = drawn->GetCustomProperties();
        ASSERT_NE(block, nullptr);
        const float* normal = block->FindVector(squashPlane);
        ASSERT_NE(normal, nullptr);
        EXPECT_NEAR(normal[1], -0.5f, 1e-5f) << pass;
        EXPECT_NEAR(normal[2], std::sqrt(3.0f) * 0.5f, 1e-5f) << pass;
        EXPECT_EQ(drawn->GetCustomPropertiesHash(), ComputePropertyBlockHash(*block)) << pass;
        EXPECT_NE(drawn->GetCustomPropertiesHash(), lookingAhead) << pass;
        // The scratch block ends the pass holding the last mesh tree's properties.
        EXPECT_EQ(ComputePropertyBlockHash(renderer.GetPropertyBlock()), drawn->GetCustomPropertiesHash()) << pass;
    }
}

TEST(TreePassRules, BillboardsBackToFrontForTheCameraCell)
{
    // Four trees of a leaf, listed in an order none of the cells uses.
    std::vector<TreeInstance> instances(6);
    const Vector3f positions[4] = { {0.5f, 0, 0.5f}, {0.1f, 0, 0.9f}, {0.9f, 0, 0.2f}, {0.3f, 0, 0.1f} };
    const std::vector<int> leaf = {5, 2, 4, 3};
    for (int j = 0; j < 4; ++j)
        instances[leaf[j]].position = positions[j];
    struct Case { const char* name; int cell; std::vector<int> order; };
    const Case cases[] = {
        // The farthest from the camera first: with the camera towards +z, the smallest z.
        {"camera towards +z", 1, {3, 2, 0, 1}},
        {"camera towards -z", 7, {1, 0, 2, 3}},
        {"camera towards +x", 5, {1, 3, 0, 2}},
        {"camera towards -x and +z", 0, {2, 3, 0, 1}}, // keys z - x: 0, 0.8, -0.7, -0.2
        {"camera above the leaf keeps the list", 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> order;
        OrderBillboardsBackToFront(instances, leaf, c.cell, order);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST_F(TreePassTest, MeshRenderersFollowTheFewerOfMaterialsAndSubMeshes)
{
    // Three materials on a mesh of two sub-meshes: two renderers, sub-meshes 0 and 1.
    Mesh* twoParts = MakeQuadMesh(true);
    twoParts->SetBounds(AABB(Vector3f(0, 5, 0), Vector3f(2, 5, 2)));
    SetPrototypes({ Prefab("Willow", twoParts, { m_Bark, m_Bark, m_Bark }) });
    TreeInstance tree = AtWorld(40.0f, 45.0f);
    tree.widthScale = 2.0f;
    tree.heightScale = 3.0f;
    Trees().AddTree(tree);
    TreeRenderer& renderer = Made();
    ASSERT_EQ(renderer.GetInstanceRenderers().size(), 1u);
    EXPECT_EQ(renderer.GetInstanceRenderers()[0].count, 2);
    ASSERT_EQ(renderer.GetTreeSceneNodes().size(), 2u);
    for (int s = 0; s < 2; ++s)
    {
        const MeshIntermediateRenderer* part = static_cast<const MeshIntermediateRenderer*>(renderer.GetTreeSceneNodes()[s].renderer);
        EXPECT_EQ(part->GetSubMesh(), s);
        EXPECT_EQ(part->GetMesh(), twoParts);
        // The scales reach the renderer's bounds only: at (40, 0, 45), the bottom kept at 0.
        const AABB& box = renderer.GetTreeBoundingBoxes()[s];
        EXPECT_FLOAT_EQ(box.m_Center.x, 40.0f);
        EXPECT_FLOAT_EQ(box.m_Center.y, 15.0f);
        EXPECT_FLOAT_EQ(box.m_Extent.x, 4.0f);
        EXPECT_FLOAT_EQ(box.m_Extent.y, 15.0f);
    }
    Camera& eye = Eye(Vector3f(40.0f, 2.0f, 20.0f));
    renderer.Render(eye, m_NoLights, 30.0f, 100.0f, 10.0f, 50, 0);
    dynamic_array<SceneNode, alignof(void*)> nodes(kMemTerrain);
    dynamic_array<AABB> boxes(kMemTerrain);
    renderer.CollectTreeRenderers(nodes, boxes);
    EXPECT_EQ(nodes.size(), 2u);
    EXPECT_EQ(boxes.size(), 2u);
}

namespace TreeRendererTests
{
// The same with render textures on the recording device: the atlas exists (its surfaces never do,
// so it is painted again each pass) and far trees become billboards.
class TreeBillboardPassTest : public TreePassTest
{
protected:
    void SetUp() override
    {
        TreePassTest::SetUp();
        gGraphicsCaps.hasRenderToTexture = true;
    }
    std::vector<int> MeshIDs(const TreeRenderer& renderer)
    {
        std::vector<int> ids;
        for (const TreeBinaryTree* leaf : renderer.GetRenderedBatches())
            ids.push_back(leaf->mesh != nullptr ? leaf->mesh->GetInstanceID() : 0);
        return ids;
    }
};
}

namespace TreeRendererTests
{
void CollectLeaves(const TreeBinaryTree* node, std::vector<const TreeBinaryTree*>& leaves)
{
    if (node == nullptr)
        return;
    if (node->IsLeaf())
        leaves.push_back(node);
    CollectLeaves(node->left, leaves);
    CollectLeaves(node->right, leaves);
}
}

using TreeRendererTests::TreeBillboardPassTest;

TEST_F(TreeBillboardPassTest, BatchMeshesAreKeptWhileDrawnAndDestroyedOnceNot)
{
    for (int i = 0; i < 40; ++i)
        Trees().AddTree(AtWorld(20.0f + 2.0f * (float)i, 100.0f + 0.4f * (float)i, i % 2));
    TreeRenderer& renderer = Made();
    renderer.ReloadTrees(8);
    Camera& eye = Eye(Vector3f(60.0f, 2.0f, 20.0f));
    GetRenderManager().SetCurrentCamera(eye.GetInstanceID());
    ASSERT_TRUE(renderer.GetImposterRenderTexture()->IsSupported());

    renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);
    const std::vector<int> first = MeshIDs(renderer);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), first.size());
    for (const TreeBinaryTree* leaf : renderer.GetRenderedBatches())
        EXPECT_EQ(leaf->meshState, 1);
    eye.GetIntermediateRenderers().Clear();

    // Drawn again: the same meshes.
    renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);
    EXPECT_EQ(MeshIDs(renderer), first);
    eye.GetIntermediateRenderers().Clear();

    // Not drawn: destroyed at the end of the pass.
    const std::vector<TreeBinaryTree*> leaves = renderer.GetRenderedBatches();
    renderer.Render(eye, m_NoLights, 20.0f, 30.0f, 0.0f, 50, 0);
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
    for (const TreeBinaryTree* leaf : leaves)
    {
        EXPECT_EQ(leaf->meshState, 0);
        EXPECT_EQ(leaf->mesh, nullptr);
    }
    for (int id : first)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);

    // Drawn, then the trees change: the old leaves and their meshes go with the old partition.
    renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);
    const std::vector<int> again = MeshIDs(renderer);
    ASSERT_FALSE(again.empty());
    eye.GetIntermediateRenderers().Clear();
    EXPECT_GT(Trees().RemoveTrees(Vector2f(0.3f, 0.8f), 0.1f, -1), 0);
    renderer.RemoveTrees(Vector3f::zero, 0.1f, -1);
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
    for (int id : again)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);
    EXPECT_FALSE(renderer.GetRenderedBatches().empty());
    eye.GetIntermediateRenderers().Clear();
}

TEST_F(TreeBillboardPassTest, SingleBillboardsPastWhat16BitIndicesReachTakeMoreMeshes)
{
    // Coincident trees make one leaf that no plane splits; past 16384 trees it cannot be one
    // batch, and its trees are drawn as single billboards in meshes of at most 16384 trees.
    // They arrive as a stored asset brings them, all at once and then one refresh: adding each
    // pulls every tree into range again.
    Trees().AddTree(AtWorld(60.0f, 100.0f, 0));
    Trees().AddTree(AtWorld(60.0f, 100.0f, 1));
    const std::vector<TreeInstance> pair = Trees().GetInstances();
    for (int i = 2; i < 16400; ++i)
        Trees().GetInstances().push_back(pair[(size_t)i % 2]);
    Trees().UpdateTreeInstances();
    TreeRenderer& renderer = Made();
    Camera& eye = Eye(Vector3f(60.0f, 2.0f, 20.0f));
    GetRenderManager().SetCurrentCamera(eye.GetInstanceID());
    renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);

    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
    Mesh* first = renderer.GetBillboardMesh();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(renderer.GetOverflowBillboardMeshes().size(), 1u);
    Mesh* rest = renderer.GetOverflowBillboardMeshes()[0];
    EXPECT_EQ(first->GetVertexCount(), 65536u);
    EXPECT_EQ(rest->GetVertexCount(), 64u);
    Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
    first->GetIndices(indices, 0);
    ASSERT_EQ(indices.size(), 6u * 16384u);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 65535u);
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), 2u);
    eye.GetIntermediateRenderers().Clear();

    // Fewer trees need fewer meshes: the extra one goes.
    EXPECT_EQ(Trees().RemoveTrees(Vector2f(0.5f, 0.8f), 0.01f, 1), 8200);
    renderer.RemoveTrees(Vector3f::zero, 0.01f, 1);
    renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);
    EXPECT_TRUE(renderer.GetOverflowBillboardMeshes().empty());
    EXPECT_EQ(renderer.GetRenderedBatches().size(), 1u) << "8200 trees fit one batch";
    eye.GetIntermediateRenderers().Clear();
}

TEST_F(TreePassTest, APassBeforeTheReloadSkipsTreesThatAreGone)
{
    for (int i = 0; i < 6; ++i)
        Trees().AddTree(AtWorld(40.0f + (float)i, 45.0f, i % 2));
    TreeRenderer& renderer = Made();
    Camera& eye = Eye(Vector3f(40.0f, 2.0f, 20.0f));
    // The instances shrink behind the renderer's back; the partition still names all six.
    Trees().GetInstances().resize(2);
    renderer.Render(eye, m_NoLights, 30.0f, 100.0f, 10.0f, 50, 0);
    EXPECT_EQ(renderer.GetFullTrees(), (std::vector<int>{0, 1}));
    renderer.ReloadTrees();
    renderer.Render(eye, m_NoLights, 30.0f, 100.0f, 10.0f, 50, 0);
    EXPECT_EQ(renderer.GetFullTrees(), (std::vector<int>{0, 1}));
}

TEST_F(TreeBillboardPassTest, TreesAddedBetweenPassesLeaveNoBatchOnAReplacedLeaf)
{
    // 995 trees on one spot: one leaf, which the sixth addition fills, so the partition is rebuilt.
    for (int i = 0; i < 995; ++i)
        Trees().AddTree(AtWorld(60.0f, 100.0f));
    TreeRenderer& renderer = Made();
    Camera& eye = Eye(Vector3f(60.0f, 2.0f, 20.0f));
    GetRenderManager().SetCurrentCamera(eye.GetInstanceID());
    bool rebuilt = false;
    for (int i = 0; i < 8; ++i)
    {
        renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);
        eye.GetIntermediateRenderers().Clear();
        ASSERT_FALSE(renderer.GetRenderedBatches().empty()) << i;
        Trees().AddTree(AtWorld(60.0f + 0.01f * (float)i, 100.0f));
        renderer.InjectTree(Trees().GetInstances().back());
        // A rebuild forgets the batches; otherwise each is still a leaf of the partition.
        rebuilt = rebuilt || renderer.GetRenderedBatches().empty();
        std::vector<const TreeBinaryTree*> leaves;
        TreeRendererTests::CollectLeaves(renderer.GetBinaryTree(), leaves);
        for (const TreeBinaryTree* leaf : renderer.GetRenderedBatches())
            EXPECT_NE(std::find(leaves.begin(), leaves.end(), leaf), leaves.end()) << "after adding tree " << i;
    }
    EXPECT_TRUE(rebuilt);
    renderer.Render(eye, m_NoLights, 20.0f, 200.0f, 0.0f, 50, 0);
    size_t batched = 0;
    for (const TreeBinaryTree* leaf : renderer.GetRenderedBatches())
        batched += leaf->mesh != nullptr ? leaf->mesh->GetVertexCount() / 4 : 0;
    EXPECT_EQ(batched, Trees().GetInstances().size());
    eye.GetIntermediateRenderers().Clear();
}
