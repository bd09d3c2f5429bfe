// Grass on the OpenGL device through the terrain manager: a detail layer of textured quads over
// a flat terrain shows red within the detail distance of the camera and nowhere beyond it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/DetailShaderTexts.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"

namespace
{
class DetailRendererGL : public LitSceneGLTest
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
            if (m_Data != nullptr)
                DestroySingleObject(m_Data);
            if (m_Texture != nullptr)
                DestroySingleObject(m_Texture);
        }
        LitSceneGLTest::TearDown();
    }

    TerrainData* m_Data = nullptr;
    TerrainInstance* m_Terrain = nullptr;
    Texture2D* m_Texture = nullptr;
};
} // namespace

TEST_F(DetailRendererGL, GrassShowsWithinTheDetailDistanceAndNotBeyond)
{
    DetailShaderTexts::AddTerrainShaders(scene, "0.2");

    m_Data = TerrainData::CreateFromCode();
    m_Data->GetHeightmap().SetResolution(65);
    m_Data->GetHeightmap().SetSize(Vector3f(256.0f, 4.0f, 256.0f));

    m_Texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
    m_Texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
    std::vector<ColorRGBAf> red(16, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    m_Texture->SetPixels(0, 0, 4, 4, 16, red.data(), 0);
    m_Texture->Apply(false, false);
    std::vector<DetailPrototype> prototypes(1);
    prototypes[0].prototypeTexture = m_Texture;
    prototypes[0].renderMode = kDetailRenderVertexLit;
    prototypes[0].healthyColor = prototypes[0].dryColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    DetailDatabase& db = m_Data->GetDetailDatabase();
    db.SetDetailPrototypes(prototypes);
    db.SetDetailResolution(256, 8);
    std::vector<int> counts(256 * 256, 6);
    db.SetLayer(0, 0, 256, 256, 0, counts.data());

    Korva::GameObject* owner = scene.MakeGameObject("Terrain", Vector3f(0.0f, 0.0f, 0.0f));
    owner->Activate();
    m_Terrain = new TerrainInstance(owner);
    m_Terrain->SetTerrainData(PPtr<TerrainData>(m_Data));
    m_Terrain->m_DetailObjectDistance = 30.0f;
    m_Terrain->OnEnable();
    GetITerrainManager()->AddTerrainAndSetActive(m_Terrain);

    // 8 up, looking along +z and 10 degrees down: the bottom of the view is near, the top far.
    scene.MakeCamera(Vector3f(128.0f, 8.0f, 10.0f), 0.3f, 1000.0f, AxisAngle(Vector3f(1, 0, 0), 10.0f));
    const std::vector<uint8_t> frame = RenderFrame(kRenderPathForward);
    const auto isGrass = [&](int x, int y) {
        const uint8_t* p = &frame[((size_t)y * kSize + x) * 4];
        return p[0] > 120 && p[1] < 60 && p[2] < 60;
    };
    int nearGrass = 0, farGrass = 0;
    for (int x = 0; x < kSize; ++x)
    {
        for (int y = 0; y < kSize / 8; ++y)
            nearGrass += isGrass(x, y) ? 1 : 0;
        // Just below the horizon the ground is 70 units away and more; patches are drawn whole
        // when their box is within 30 units, so grass up to about 42 away, at most 2 high, stays
        // well below this band.
        for (int y = kSize * 9 / 16; y < kSize * 5 / 8; ++y)
            farGrass += isGrass(x, y) ? 1 : 0;
    }
    EXPECT_GT(nearGrass, kSize * kSize / 64) << "grass near the camera";
    EXPECT_EQ(farGrass, 0) << "no grass beyond the detail distance";
}
