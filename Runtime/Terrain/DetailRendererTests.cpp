// The detail renderer: the patch range around a camera, the density it builds with, the caches
// that drop what was not requested and rebuild it the same, the wave clock and the per-mode
// property blocks. No shader is registered here, so billboards count as unsupported.
#include "Runtime/Terrain/DetailRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/RendererTestFixture.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Fixture with a 100 x 10 x 100 terrain, a camera on its near edge and a renderer built with
// lightmap index 3. The shader message is counted during setup, so a test can check it after the
// renderer exists.
class DetailRendererTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // The render manager outlives the test, so its window is saved here and put back in
        // TearDown.
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        m_Data = Make<TerrainData>(kTerrainDataClassID);
        // The resolution comes before the size: SetSize divides by the number of cells, which
        // SetResolution decides.
        m_Data->GetHeightmap().SetResolution(33);
        m_Data->GetHeightmap().SetSize(Vector3f(100, 10, 100));
        m_Texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        m_Texture->InitTexture(16, 16, kTexFormatRGBA32, 0);
        std::vector<DetailPrototype> prototypes(2);
        for (int mode = 0; mode < 2; ++mode)
        {
            prototypes[(size_t)mode].prototypeTexture = m_Texture;
            // The prototypes take modes 1 and 2, the two mesh modes, so both have something to
            // build without a billboard shader.
            prototypes[(size_t)mode].renderMode = mode + 1;
        }
        Details().SetDetailPrototypes(prototypes);
        // 10 x 10 patches of 10 units, every cell of every patch with two objects of each layer.
        Details().SetDetailResolution(80, 8);
        std::vector<int> counts(80 * 80, 2);
        Details().SetLayer(0, 0, 80, 80, 0, counts.data());
        Details().SetLayer(0, 0, 80, 80, 1, counts.data());
        Korva::GameObject* go = MakeGameObject("Camera");
        m_CameraTransform = Make<Transform>(kTransformClassID);
        m_CameraTransform->Reset();
        go->AddComponentInternal(m_CameraTransform);
        m_Camera = Make<Camera>(kCameraClassID);
        m_Camera->Reset();
        go->AddComponentInternal(m_Camera);
        // Looking along +z from the terrain's near edge.
        MoveCamera(Vector3f(50, 5, -1));
        // The capture opens just before the constructor, so the count covers the messages logged
        // while the renderer is built.
        TestLogCapture log;
        m_Renderer = new DetailRenderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), 3);
        m_MissingShaderLogs = log.Count("Unable to find shaders used for the terrain engine.");
    }
    void TearDown() override
    {
        // The queue is emptied before the renderer is deleted, so that nothing queued refers to
        // meshes the renderer owned.
        m_Camera->GetIntermediateRenderers().Clear();
        delete m_Renderer;
        DestroySingleObject(m_Texture);
        GetRenderManager().SetWindowRect(m_SavedWindow);
        RendererFixture::TearDown();
    }
    DetailDatabase& Details() { return m_Data->GetDetailDatabase(); }
    void MoveCamera(const Vector3f& position) { m_CameraTransform->SetPosition(position); }
    // Runs one frame and returns how many renderers it queued. The queue is cleared first, so the
    // count belongs to this call alone and not to the frames before it.
    size_t Render(float distance = 30.0f, float density = 1.0f)
    {
        m_Camera->GetIntermediateRenderers().Clear();
        GetRenderManager().SetCurrentCamera(m_Camera->GetInstanceID());
        m_Renderer->Render(m_Camera, distance, 0, density);
        return m_Camera->GetIntermediateRenderers().GetRendererCount();
    }
    // Copies the vertex positions of a cached patch. A key that is not cached makes at() throw, so
    // callers render first; an entry without a mesh gives an empty vector.
    std::vector<Vector3f> Positions(int mode, uint32_t key)
    {
        const Mesh* mesh = m_Renderer->GetPatchRenders(mode).at(key).mesh;
        std::vector<Vector3f> positions(mesh != nullptr ? mesh->GetVertexCount() : 0);
        if (mesh != nullptr)
            mesh->ExtractVertexArray(positions.data());
        return positions;
    }

    TerrainData* m_Data = nullptr;
    Texture2D* m_Texture = nullptr;
    Transform* m_CameraTransform = nullptr;
    Camera* m_Camera = nullptr;
    DetailRenderer* m_Renderer = nullptr;
    int m_MissingShaderLogs = 0;
    Rectf m_SavedWindow;
};
} // namespace

TEST(DetailRendererRange, TheReachAroundTheCentrePatchIsClampedToTheTerrain)
{
    struct Case
    {
        float relX, relZ;
        DetailRenderer::PatchRange expected;
    };
    // 1000 wide, 64 patches, distance 80: reach ceil(5.12) = 6, visiting 7 each side.
    const Case cases[] = {
        { 500, 500, { 25, 39, 25, 39 } },
        { -10, 500, { 0, 6, 25, 39 } }, // centre trunc(-0.14 - 0.99999994) = -1
        { 995, 3, { 57, 63, 0, 7 } }, // centre 64, past the last patch
    };
    // The expected centre is position / 1000 * 64 plus a half, rounded down. For 500 that is 32,
    // and 7 each side gives 25 to 39. For -10 it is -1, so the end is 6 and the beginning is
    // clamped to 0. For 995 it is 64, which gives 57 up to the last patch, 63.
    for (const Case& c : cases)
    {
        const DetailRenderer::PatchRange r = DetailRenderer::ComputePatchRange(Vector3f(c.relX, 0, c.relZ), Vector3f(1000, 50, 1000), 64, 80.0f);
        EXPECT_EQ(r.xBegin, c.expected.xBegin) << c.relX;
        EXPECT_EQ(r.xEnd, c.expected.xEnd) << c.relX;
        EXPECT_EQ(r.zBegin, c.expected.zBegin) << c.relZ;
        EXPECT_EQ(r.zEnd, c.expected.zEnd) << c.relZ;
    }
}

TEST_F(DetailRendererTest, MissingShadersAreReportedOnceAndBillboardsAreNotBuilt)
{
    EXPECT_EQ(m_MissingShaderLogs, 1);
    // The mesh modes are still queued although their shaders were not found.
    EXPECT_GT(Render(), 0u);
    EXPECT_TRUE(m_Renderer->GetPatchRenders(kDetailRenderBillboard).empty());
    EXPECT_FALSE(m_Renderer->GetPatchRenders(kDetailRenderVertexLit).empty());
}

TEST_F(DetailRendererTest, DensityIsClampedToZeroAndOne)
{
    Render(30.0f, 2.0f);
    // Key 5 is the patch from x 50 to 60 in the row nearest the camera, so it is in range at the
    // starting position.
    const std::vector<Vector3f> dense = Positions(kDetailRenderWaving, 5);
    // Without the reload the second frame would reuse the cached mesh, and the comparison would
    // say nothing about density 1.
    m_Renderer->ReloadAllDetails();
    Render(30.0f, 1.0f);
    EXPECT_EQ(Positions(kDetailRenderWaving, 5), dense) << "2 builds as 1";

    m_Renderer->ReloadAllDetails();
    // A density of -1 counts as 0: no mesh comes out, so nothing is queued.
    EXPECT_EQ(Render(30.0f, -1.0f), 0u);
    for (const auto& entry : m_Renderer->GetPatchRenders(kDetailRenderWaving))
        EXPECT_TRUE(entry.second.isMeshNull) << "cached as empty, not built again";
}

TEST_F(DetailRendererTest, APatchOutOfRangeForAFrameIsDroppedAndRebuiltTheSame)
{
    Render();
    ASSERT_EQ(m_Renderer->GetPatchRenders(kDetailRenderVertexLit).count(5), 1u);
    // The positions are copied because the mesh itself goes away when its entry is dropped.
    const std::vector<Vector3f> before = Positions(kDetailRenderVertexLit, 5);
    const Mesh* first = m_Renderer->GetPatchRenders(kDetailRenderVertexLit).at(5).mesh;
    Render(); // requested again: kept
    EXPECT_EQ(m_Renderer->GetPatchRenders(kDetailRenderVertexLit).at(5).mesh, first);
    // At z 500 the camera is far past the 100 unit terrain, so the patch range is empty and the
    // frame requests no patch.
    MoveCamera(Vector3f(50, 5, 500));
    Render();
    EXPECT_EQ(m_Renderer->GetPatchRenders(kDetailRenderVertexLit).count(5), 0u);
    MoveCamera(Vector3f(50, 5, -1));
    Render();
    // The rebuilt mesh is a new object, so its positions are compared and not its address. Equal
    // positions mean that the placement of the details is repeatable.
    EXPECT_EQ(Positions(kDetailRenderVertexLit, 5), before);
}

TEST_F(DetailRendererTest, ReloadingDirtyDetailsRebuildsOnlyTheChangedPatch)
{
    Render();
    // Patch 4 is the clean neighbour; its mesh pointer shows later whether the entry was left
    // alone.
    const Mesh* kept = m_Renderer->GetPatchRenders(kDetailRenderWaving).at(4).mesh;
    // SetLayer flags the patch dirty while the users hear 16; a user reloads then.
    std::vector<DetailPatch> patches = Details().GetPatches();
    // The flag is set on a copy of the patches, which has to be handed back before the reload can
    // see it.
    patches[5].dirty = true;
    Details().SetPatches(patches);
    m_Renderer->ReloadDirtyDetails();
    // The dirty flag belongs to the patch and not to a mode, so the entry must go from both mesh
    // caches. No frame is rendered in between, so nothing has rebuilt it yet.
    EXPECT_EQ(m_Renderer->GetPatchRenders(kDetailRenderVertexLit).count(5), 0u);
    EXPECT_EQ(m_Renderer->GetPatchRenders(kDetailRenderWaving).count(5), 0u);
    EXPECT_EQ(m_Renderer->GetPatchRenders(kDetailRenderWaving).at(4).mesh, kept);
}

TEST_F(DetailRendererTest, TheWaveClockStandsStillWhileTheWorldIsNotPlaying)
{
    // The playing state is global; it is saved here and restored at the end for the tests that
    // follow.
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(false);
    Render();
    Render();
    EXPECT_EQ(m_Renderer->GetWaveTime(), 0.0f);
    SetIsWorldPlaying(wasPlaying);
}

TEST_F(DetailRendererTest, EachModeGetsItsWaveAmountAndTheDrawsTheLightmapIndex)
{
    Details().SetWavingGrassAmount(0.5f);
    Details().SetWavingGrassSpeed(0.5f);
    // Stops here if nothing was queued, since front() and back() below need at least one amount.
    ASSERT_GT(Render(30.0f), 0u);
    const IntermediateRenderers& queued = m_Camera->GetIntermediateRenderers();
    std::vector<float> amounts;
    static const Tintcraft::FastPropertyName wave("_WaveAndDistance");
    for (size_t i = 0; i < queued.GetRendererCount(); ++i)
    {
        const BaseRenderer* renderer = queued.GetSceneNodes()[i].renderer;
        ASSERT_NE(renderer->GetCustomProperties(), nullptr);
        // The vector holds the wave time, the speed, the wave amount and the squared view
        // distance. With a distance of 30 the last is 900, and the speed and distance are expected
        // to be the same for both modes.
        const float* value = renderer->GetCustomProperties()->FindVector(wave);
        ASSERT_NE(value, nullptr);
        EXPECT_FLOAT_EQ(value[1], 0.2f);
        EXPECT_FLOAT_EQ(value[3], 900.0f);
        amounts.push_back(value[2]);
        EXPECT_EQ(renderer->GetLightmapIndex(), 3);
    }
    // Vertex-lit (amount 0) are queued before waving (amount 3).
    EXPECT_EQ(amounts.front(), 0.0f);
    // The last renderer queued belongs to the waving mode, where an amount of 0.5 arrives as 3.
    EXPECT_FLOAT_EQ(amounts.back(), 3.0f);
}
