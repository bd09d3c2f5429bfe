// A terrain drawn by a camera on the OpenGL device through the terrain manager: heights from a
// grayscale PNG the test writes, a layer from libpng's pngtest.png and one made in code. Near
// the camera the layers show, beyond the base-map distance the base map (drawn half as bright by
// this test's base shader), and no background shows through the terrain anywhere.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/DetailShaderTexts.h"
#include "Runtime/Terrain/SplatTestShaders.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Tests/Framework/PngPixels.h"

namespace
{
using SplatTestShaders::kAddPassShader;
using SplatTestShaders::kFirstPassShader;

// The base map at half brightness, so that a test can tell it from the layers.
const char kTerrainDiffuseShader[] = R"(Shader "Diffuse" { Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Cull Off Pass { Program "vp" { SubProgram "opengl " { "!!GLSL
#ifdef VERTEX
varying vec2 terrainUV;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; terrainUV = gl_MultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
varying vec2 terrainUV;
void main() { gl_FragColor = vec4(texture2D(_MainTex, terrainUV).rgb * 0.5, 1.0); }
#endif
" } } } } })";

const int kResolution = 129;

class TerrainRendererGL : public LitSceneGLTest
{
protected:
    void TearDown() override
    {
        if (!m_Skipped)
        {
            if (m_Terrain != nullptr)
            {
                GetITerrainManager()->RemoveTerrain(m_Terrain);
                delete m_Terrain;
            }
            // The splat database destroys its alpha maps and base map with it.
            if (m_Data != nullptr)
                DestroySingleObject(m_Data);
            for (Texture2D* texture : m_Textures)
                DestroySingleObject(texture);
        }
        LitSceneGLTest::TearDown();
    }

    Texture2D* TextureOf(int width, int height, const std::vector<ColorRGBAf>& colors)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        m_Textures.push_back(texture);
        texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        texture->SetPixels(0, 0, width, height, width * height, colors.data(), 0);
        texture->Apply(false, false);
        return texture;
    }

    TerrainData* m_Data = nullptr;
    TerrainInstance* m_Terrain = nullptr;
    std::vector<Texture2D*> m_Textures;
};

// A gentle slope with ripples, written as an 8-bit grayscale PNG and read back.
std::vector<float> HeightsFromPng(const std::string& path)
{
    std::vector<uint8_t> gray((size_t)kResolution * kResolution);
    for (int z = 0; z < kResolution; ++z)
        for (int x = 0; x < kResolution; ++x)
            gray[(size_t)z * kResolution + x] = (uint8_t)(x + (z % 16) * 4);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = kResolution;
    image.height = kResolution;
    image.format = PNG_FORMAT_GRAY;
    if (!png_image_write_to_file(&image, path.c_str(), 0, gray.data(), 0, nullptr))
        return {};
    png_image read = {};
    read.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&read, path.c_str()) || read.width != (png_uint_32)kResolution)
        return {};
    read.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(read));
    if (!png_image_finish_read(&read, nullptr, back.data(), 0, nullptr))
        return {};
    std::vector<float> heights(back.size());
    for (size_t i = 0; i < back.size(); ++i)
        heights[i] = back[i] / 255.0f;
    return heights;
}
}

TEST_F(TerrainRendererGL, LayersNearTheCameraAndTheBaseMapBeyondWithNoGaps)
{
    for (const std::string& text : std::initializer_list<std::string> {kTerrainDiffuseShader, kAddPassShader, kFirstPassShader, DetailShaderTexts::kBillboard,
             DetailShaderTexts::VertexLit(), DetailShaderTexts::Waving()})
        scene.mapper->AddShader(*scene.MakeShader(text));

    const std::string heightPath = "/tmp/korva-terrain-heights-" + std::to_string(getpid()) + ".png";
    const std::vector<float> heights = HeightsFromPng(heightPath);
    std::remove(heightPath.c_str());
    ASSERT_EQ(heights.size(), (size_t)kResolution * kResolution);
    PngPixels pngtest;
    ASSERT_TRUE(ReadPng("/usr/share/doc/libpng-dev/examples/pngtest.png", pngtest));

    // 256 x 256 units, at most 4 high.
    m_Data = TerrainData::CreateFromCode();
    Heightmap& map = m_Data->GetHeightmap();
    map.SetResolution(kResolution);
    map.SetSize(Vector3f(256.0f, 4.0f, 256.0f));
    ASSERT_TRUE(map.SetHeights(0, 0, kResolution, kResolution, heights.data(), false));

    std::vector<ColorRGBAf> picture((size_t)pngtest.width * pngtest.height);
    for (int r = 0; r < pngtest.height; ++r)
        for (int c = 0; c < pngtest.width; ++c)
        {
            const uint8_t* p = pngtest.At(c, r);
            picture[(size_t)r * pngtest.width + c] = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
        }
    SplatDatabase& splats = m_Data->GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetBaseMapResolution(64);
    std::vector<SplatPrototype> layers(2);
    layers[0].texture = PPtr<Texture2D>(TextureOf(pngtest.width, pngtest.height, picture));
    layers[1].texture = PPtr<Texture2D>(TextureOf(4, 4, std::vector<ColorRGBAf>(16, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f))));
    layers[0].tileSize = layers[1].tileSize = Vector2f(256.0f, 256.0f);
    splats.SetSplatPrototypes(layers);
    // The picture on x < 128, the green layer on x >= 128.
    std::vector<float> weights(16 * 16 * 2);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            weights[((size_t)row * 16 + column) * 2 + (column < 8 ? 0 : 1)] = 1.0f;
    ASSERT_TRUE(splats.SetAlphamaps(0, 0, 16, 16, weights.data()));
    splats.GetAlphaTexture(0)->Apply(false, false);

    Korva::GameObject* owner = scene.MakeGameObject("Terrain", Vector3f(0.0f, 0.0f, 0.0f));
    owner->Activate();
    m_Terrain = new TerrainInstance(owner);
    m_Terrain->SetTerrainData(PPtr<TerrainData>(m_Data));
    m_Terrain->m_BasemapDistance = 40.0f;
    m_Terrain->m_HeightmapPixelError = 1.0f;
    m_Terrain->OnEnable();
    GetITerrainManager()->AddTerrainAndSetActive(m_Terrain);

    // 30 up over the middle of the near edge, looking along +z and 40 degrees down: the bottom of
    // the view is near, the top about 170 away.
    scene.MakeCamera(Vector3f(160.0f, 30.0f, 0.0f), 0.3f, 1000.0f, AxisAngle(Vector3f(1, 0, 0), 40.0f));
    const std::vector<uint8_t> frame = RenderFrame(kRenderPathForward);
    ASSERT_FALSE(m_Terrain->GetRenderers().empty());

    const auto pixel = [&](int x, int y) { return &frame[((size_t)y * kSize + x) * 4]; };
    // Every pixel shows the terrain: no background (0, 0, 64) along patch or level borders.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_FALSE(pixel(x, y)[0] == 0 && pixel(x, y)[1] == 0 && pixel(x, y)[2] == 64) << "background at " << x << ", " << y;
    // Right of the middle (x >= 128 on the ground) is the green layer: full near, half far.
    const uint8_t* nearGreen = pixel(kSize * 7 / 8, 1);
    const uint8_t* farGreen = pixel(kSize * 7 / 8, kSize - 2);
    EXPECT_NEAR(nearGreen[1], 255, 3);
    EXPECT_NEAR(nearGreen[0], 0, 3);
    EXPECT_NEAR(farGreen[1], 128, 4);
    EXPECT_NEAR(farGreen[0], 0, 3);
}
