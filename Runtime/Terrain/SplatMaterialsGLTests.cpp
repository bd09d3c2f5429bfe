// A two-layer terrain patch drawn through a camera on the OpenGL device with its splat pass
// material: each part of the terrain shows its layers blended by the alpha map's weights.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/SplatTestShaders.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
using SplatTestShaders::kAddPassShader;
using SplatTestShaders::kFirstPassShader;

// Renders one terrain patch with its generated splat material and compares four pixels of the
// frame with the weights written to the alpha map, so the weights, layer textures, material and
// patch geometry are checked together. The test body fills m_Data, m_Renderer and m_Textures, and
// TearDown releases whatever exists by then, also after a failed ASSERT. Order matters in the
// body: shaders are registered before materials are requested, layers are set before their
// weights, and the patch is set up before the frame is rendered.
const char kDiffuseShader[] = R"(Shader "Diffuse" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { } } })";

class SplatMaterialsGL : public LitSceneGLTest
{
protected:
    void TearDown() override
    {
        if (!m_Skipped)
        {
            // The renderer goes before the terrain data it was built on. Deleting null does
            // nothing, so a test that stopped before making it passes through here too.
            delete m_Renderer;
            if (m_Data != nullptr)
            {
                // The list of alpha textures belongs to the splat database inside m_Data, so it
                // has to be walked before m_Data is destroyed.
                for (const PPtr<Texture2D>& alpha : m_Data->GetSplatDatabase().GetAlphaTextures())
                    DestroySingleObject(alpha);
                DestroySingleObject(m_Data);
            }
            for (Texture2D* texture : m_Textures)
                DestroySingleObject(texture);
        }
        LitSceneGLTest::TearDown();
    }

    // All 16 texels get the same colour, so neither tiling nor filtering can change what a layer
    // contributes to a pixel.
    Texture2D* SolidTexture(const ColorRGBAf& color)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        m_Textures.push_back(texture);
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
        std::vector<ColorRGBAf> colors(16, color);
        texture->SetPixels(0, 0, 4, 4, 16, colors.data(), 0);
        texture->Apply(false, false);
        return texture;
    }

    TerrainData* m_Data = nullptr;
    TerrainRenderer* m_Renderer = nullptr;
    std::vector<Texture2D*> m_Textures;
};
}

TEST_F(SplatMaterialsGL, APatchShowsItsLayersBlendedByTheAlphaMap)
{
    // The first pass shader names the other two as dependencies, and these resolve while it is
    // parsed, so it comes last.
    for (const char* text : {kDiffuseShader, kAddPassShader, kFirstPassShader})
        scene.mapper->AddShader(*scene.MakeShader(text));
    ASSERT_TRUE(scene.mapper->FindShader(KorvaStr("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"))->IsSupported());

    // A flat 32 x 32 terrain, red and green layers.
    m_Data = TerrainData::CreateFromCode();
    m_Data->GetHeightmap().SetSize(Vector3f(32.0f, 1.0f, 32.0f));
    SplatDatabase& splats = m_Data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetBaseMapResolution(16);
    std::vector<SplatPrototype> layers(2);
    layers[0].texture = PPtr<Texture2D>(SolidTexture(ColorRGBAf(1, 0, 0, 1)));
    layers[1].texture = PPtr<Texture2D>(SolidTexture(ColorRGBAf(0, 1, 0, 1)));
    splats.SetSplatPrototypes(layers);
    // Weights per quarter of the terrain (x, then z): (layer 0, layer 1).
    const float quarters[2][2][2] = {{{1.0f, 0.0f}, {0.0f, 1.0f}}, {{0.25f, 0.75f}, {0.5f, 0.5f}}};
    std::vector<float> weights(16 * 16 * 2);
    // Rows run along z and columns along x, with the layer index fastest. Row 3, column 10, layer
    // 1 is element (3 * 16 + 10) * 2 + 1 = 117 and takes quarters[1][0][1] = 0.75.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            for (int k = 0; k < 2; ++k)
                weights[((size_t)row * 16 + column) * 2 + k] = quarters[column / 8][row / 8][k];
    ASSERT_TRUE(splats.SetAlphamaps(0, 0, 16, 16, weights.data()));
    splats.GetAlphaTexture(0)->Apply(false, false);

    // Looking straight down at the terrain's middle: x to the right, z up the screen.
    Camera* camera = scene.MakeCamera(Vector3f(16.0f, 10.0f, 16.0f), 0.1f, 100.0f, AxisAngle(Vector3f(1, 0, 0), 90.0f));
    camera->SetOrthographic(true);
    // This is half the view's height: 16 units either side of the centre at 16 spans 0 to 32, so
    // the square frame holds exactly the terrain.
    camera->SetOrthographicSize(16.0f);

    m_Renderer = new TerrainRenderer(PPtr<TerrainData>(m_Data), Vector3f::zero, -1);
    int count = 0;
    Korva::Material** materials = m_Renderer->GetSplatMaterials().GetMaterials(nullptr, count);
    ASSERT_EQ(count, 1);
    QuadTreeNode node;
    node.x = 0;
    node.z = 0;
    node.level = 1;
    node.edgeMask = 15;
    // The node is new and has no buffers yet, so both rebuild flags are set; the check of node.vbo
    // after the frame shows that the vertices were built.
    node.flags = QuadTreeNode::kNear | QuadTreeNode::kRebuildVertices | QuadTreeNode::kRebuildIndices;
    QuadTreeNodeRenderer* patch = AddQuadTreeNodeRenderer(Matrix4x4f::identity, m_Data->GetHeightmap().GetBounds(0, 0, 1), PPtr<Korva::Material>(materials[0]), 0, false, true, camera);
    patch->Setup(m_Renderer, &node);

    const std::vector<uint8_t> frame = RenderFrame(kRenderPathForward);
    ASSERT_NE(node.vbo, nullptr);
    for (int qx = 0; qx < 2; ++qx)
    {
        for (int qz = 0; qz < 2; ++qz)
        {
            // Rows read back bottom first: row 0 looks at z = 0.
            const int px = kSize / 4 + qx * kSize / 2, py = kSize / 4 + qz * kSize / 2;
            // px and py pick the centre of a quarter, for example 3/4 of kSize for index 1, well
            // away from the borders where filtering mixes neighbouring weights.
            const uint8_t* pixel = &frame[((size_t)py * kSize + px) * 4];
            // Rounds to the nearest byte: 0.25 gives 64, 0.5 gives 128 and 0.75 gives 191. The
            // tolerance of 3 leaves room for rounding in the alpha map and on the device.
            const auto byte = [](float w) { return (int)(w * 255.0f + 0.5f); };
            EXPECT_NEAR(pixel[0], byte(quarters[qx][qz][0]), 3) << qx << ", " << qz;
            EXPECT_NEAR(pixel[1], byte(quarters[qx][qz][1]), 3) << qx << ", " << qz;
            EXPECT_NEAR(pixel[2], 0, 3) << qx << ", " << qz;
        }
    }
    // The node is a local of this test and TearDown deletes the renderer, so the buffer is given
    // back here while both still exist.
    m_Renderer->ReleaseNodeVBO(node);
}
