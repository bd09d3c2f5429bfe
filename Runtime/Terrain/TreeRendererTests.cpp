// The billboard corners and their bytes, tree colours under the lightmap colour, the billboard
// bounds and index list, and a tree mesh's bounds under its scales.
#include "Runtime/Terrain/TreeRenderer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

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

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeTestFixture.h"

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
