// Halos: the handles the manager hands out, the halo component's entry, and the one strip of
// camera-facing discs drawn per camera: which halos it holds, their fade near the camera, their
// vertices, and the cap on how many one strip holds.
#include "Runtime/Camera/HaloManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CameraEffectsTestFixture.h"
#include "Runtime/Camera/Halo.h"

namespace
{
// Runs a real HaloManager against the fixture's recording vertex buffer, so that a test can read
// back what would have been drawn. SetUp creates the manager and puts it in its context slot, and
// TearDown undoes this in reverse. Draw returns null when no chunk was submitted and an empty
// chunk when one was submitted with each halo culled; the tests rely on that difference. A chunk
// is submitted only after the test has made the halo shader and a current camera.
class HaloTest : public CameraEffectsFixture
{
protected:
    void SetUp() override
    {
        CameraEffectsFixture::SetUp();
        halos = static_cast<HaloManager*>(CreateGameManager(kHaloManagerClassID));
        // With the slot filled, GetHaloManagerPtr finds this instance.
        SetManagerPtrInContext(ManagerContext::kHaloManager, halos);
    }

    void TearDown() override
    {
        // The slot is emptied first, so that no lookup can return the manager while it is being
        // destroyed.
        SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
        DestroySingleObject(halos);
        CameraEffectsFixture::TearDown();
    }

    int AddHalo(const Vector3f& position, float size, const ColorRGBA32& color = ColorRGBA32(255, 255, 255, 255), uint32_t layers = 1)
    {
        // AddHalo makes an entry with default values; the update then gives it the ones the test
        // wants.
        const int handle = halos->AddHalo();
        halos->UpdateHalo(handle, position, color, size, layers);
        return handle;
    }

    std::vector<int> Handles() const
    {
        std::vector<int> handles;
        for (const HaloManager::Halo& halo : halos->GetHalos())
            handles.push_back(halo.handle);
        return handles;
    }

    // The halos drawn in the one strip for the camera, as the render loops draw them.
    const EffectChunkVBO::Chunk* Draw(const CullResults& results)
    {
        // Without this, a draw that submits nothing would return the chunk of the draw before. The
        // pointer returned earlier is no longer good after this point.
        effects.chunks.drawn.clear();
        halos->RenderRenderable(results);
        return effects.chunks.drawn.empty() ? nullptr : &effects.chunks.drawn.back();
    }

    HaloManager* halos = nullptr;
};
}

TEST_F(HaloTest, HandlesGrowFromTheLastEntry)
{
    struct Row
    {
        const char* name;
        int deleted;
        int expectedHandle;
        // Handles in list order, since a new entry has to land at the end.
        std::vector<int> expectedOrder;
    };
    const Row rows[] = {
        { "one from the middle", 2, 4, { 1, 3, 4 } },
        { "the last one", 3, 3, { 1, 2, 3 } },
        { "a handle no entry has", 7, 4, { 1, 2, 3, 4 } },
    };
    // Each row starts from handles 1, 2, 3. Deleting 2 leaves 3 last, so the next is 4; deleting 3
    // leaves 2 last, so 3 is given again; deleting 7 changes nothing, so the next is 4.
    for (const Row& row : rows)
    {
        // Emptying the list restarts the numbering at 1, which keeps the rows independent of each
        // other.
        while (!halos->GetHalos().empty())
            halos->DeleteHalo(halos->GetHalos().back().handle);
        EXPECT_EQ(halos->AddHalo(), 1) << row.name;
        halos->AddHalo();
        halos->AddHalo();
        halos->DeleteHalo(row.deleted);
        EXPECT_EQ(halos->AddHalo(), row.expectedHandle) << row.name;
        EXPECT_EQ(Handles(), row.expectedOrder) << row.name;
    }
}

TEST_F(HaloTest, TheManagerIsDrawnAtTheTransparentQueue)
{
    // The manager has been listed by SetUp alone. An entry in another queue adds 100, so the sum
    // is 1 only for a single entry at queue 3000.
    int listed = 0;
    for (const RenderManager::Renderables::value_type& entry : GetRenderManager().GetRenderables())
        if (entry.second == halos)
            listed += entry.first == 3000 ? 1 : 100;
    EXPECT_EQ(listed, 1);
    // A second wake without a destroy in between: AwakeFromLoad has to take the old entry out
    // before it adds the new one.
    halos->AwakeFromLoad(kAwakeDefault);
    listed = 0;
    for (const RenderManager::Renderables::value_type& entry : GetRenderManager().GetRenderables())
        listed += entry.second == halos ? 1 : 0;
    EXPECT_EQ(listed, 1) << "woken again, still drawn once";
}

TEST_F(HaloTest, HalosFadeInOverTheLastRadiusBeforeTheCamera)
{
    ColourShader("Hidden/Internal-Halo");
    CurrentCamera();
    CullResults results;
    struct Row
    {
        const char* name;
        float depth;
        bool drawn;
        ColorRGBA32 expected;
    };
    // The camera looks along +z, so view depth -d is d in front of it.
    const Row rows[] = {
        { "one radius away: 1/256", 1.0f, true, ColorRGBA32(0, 0, 0, 0) },
        { "one and a half radii: 129/256", 1.5f, true, ColorRGBA32(100, 50, 25, 128) },
        { "two radii: full", 2.0f, true, ColorRGBA32(200, 100, 50, 255) },
        { "farther: full", 9.0f, true, ColorRGBA32(200, 100, 50, 255) },
        { "closer than a radius", 0.9f, false, ColorRGBA32(0, 0, 0, 0) },
        { "behind", -3.0f, false, ColorRGBA32(0, 0, 0, 0) },
    };
    // With a radius of 1 the depth reads directly as a number of radii. At 1.5 the factor is 129,
    // so 200, 100, 50, 255 become 100, 50, 25, 128; at 1 the factor is 1, and each channel shifts
    // down to 0 although the disc is still written.
    for (const Row& row : rows)
    {
        const int handle = AddHalo(Vector3f(0.0f, 0.0f, row.depth), 1.0f, ColorRGBA32(200, 100, 50, 255));
        const EffectChunkVBO::Chunk* chunk = Draw(results);
        // A culled halo still leaves a submitted chunk, just one without vertices.
        ASSERT_NE(chunk, nullptr) << row.name;
        ASSERT_EQ(chunk->vertices.size(), row.drawn ? 21u : 0u) << row.name;
        if (row.drawn)
        {
            // One vertex is enough to check, as WriteHalo gives all 21 the same colour.
            const ColorRGBA32& color = chunk->vertices[0].color;
            EXPECT_EQ((int)color.r, (int)row.expected.r) << row.name;
            EXPECT_EQ((int)color.g, (int)row.expected.g) << row.name;
            EXPECT_EQ((int)color.b, (int)row.expected.b) << row.name;
            EXPECT_EQ((int)color.a, (int)row.expected.a) << row.name;
        }
        // Leaves the list empty, so that the next row's chunk holds its own halo alone.
        halos->DeleteHalo(handle);
    }
}

TEST_F(HaloTest, OneHaloIsACentreFanOfTwentyOneStripVertices)
{
    ColourShader("Hidden/Internal-Halo");
    CurrentCamera();
    CullResults results;
    // World z 5 becomes view z -5. The ring reaches 0.5 to each side of (1, 2), and the centre
    // lies at -5 + 0.1665 = -4.8335.
    AddHalo(Vector3f(1.0f, 2.0f, 5.0f), 0.5f);
    const EffectChunkVBO::Chunk* chunk = Draw(results);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->mode, DynamicVBO::kDrawTriangleStrip);
    EXPECT_EQ(chunk->channelMask, 13u);
    ASSERT_EQ(chunk->vertices.size(), 21u);
    // Ring vertices by (x, y) offset in radii and texture coordinate; the centre between each.
    const float ring[9][4] = { { -1, 0, 0, 0.5f }, { -1, -1, 0, 0 }, { 0, -1, 0.5f, 0 }, { 1, -1, 1, 0 }, { 1, 0, 1, 0.5f },
        { 1, 1, 1, 1 }, { 0, 1, 0.5f, 1 }, { -1, 1, 0, 1 }, { -1, 0, 0, 0.5f } };
    // The vertices are compared as text, which allows for rounding beyond six significant digits
    // and shows the whole strip when the test fails.
    std::vector<std::string> expected;
    expected.push_back(Format("%g %g %g %g %g", 1.0f, 2.0f, -5.0f + 0.333f * 0.5f, 0.5f, 0.5f));
    for (const float* vertex : ring)
    {
        // Repeats the centre before each ring vertex, as the strip does.
        expected.push_back(expected[0]);
        expected.push_back(Format("%g %g %g %g %g", 1.0f + 0.5f * vertex[0], 2.0f + 0.5f * vertex[1], -5.0f, vertex[2], vertex[3]));
    }
    // Two closing centres bring the count to 1 + 18 + 2 = 21.
    expected.push_back(expected[0]);
    expected.push_back(expected[0]);
    std::vector<std::string> actual;
    for (const CameraSpaceVertex& vertex : chunk->vertices)
        actual.push_back(Format("%g %g %g %g %g", vertex.x, vertex.y, vertex.z, vertex.u, vertex.v));
    EXPECT_EQ(actual, expected);
}

TEST_F(HaloTest, CulledLayersReplacementShadersAndAMissingShaderDrawNothing)
{
    Camera* camera = CurrentCamera();
    CullResults results;
    AddHalo(Vector3f(0.0f, 0.0f, 5.0f), 1.0f, ColorRGBA32(255, 255, 255, 255), 1u << 3);
    // A camera is current here, so the absent shader is what stops the draw.
    EXPECT_EQ(Draw(results), nullptr) << "no halo shader, no material, no message";

    ColourShader("Hidden/Internal-Halo");
    // Every layer but 3, the one the halo is on.
    camera->SetCullingMask(~(1u << 3));
    const EffectChunkVBO::Chunk* chunk = Draw(results);
    ASSERT_NE(chunk, nullptr) << "the first draw makes the material";
    EXPECT_TRUE(chunk->vertices.empty()) << "the camera culls the halo's layer";

    // The halo is visible again, so the null below can come only from the replacement shader.
    camera->SetCullingMask(~0u);
    results.shaderReplaceData.replacementShader = ColourShader("Test/Replacement");
    EXPECT_EQ(Draw(results), nullptr) << "a replacement shader";

    results.shaderReplaceData.replacementShader = nullptr;
    // The vertex buffer now gives no memory, and RenderRenderable has to return before it writes.
    effects.chunks.refuse = true;
    EXPECT_EQ(Draw(results), nullptr) << "a refused chunk";
    effects.chunks.refuse = false;
    // The same halo draws normally again, so the early returns left nothing behind.
    chunk = Draw(results);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->vertices.size(), 21u);
}

TEST_F(HaloTest, OneStripHoldsTheFirst3120Halos)
{
    ColourShader("Hidden/Internal-Halo");
    CurrentCamera();
    CullResults results;
    // Index 3120 is the 3121st entry and the only one in front of the camera; the others are
    // behind it.
    for (int i = 0; i < 3121; ++i)
        AddHalo(Vector3f(0.0f, 0.0f, i == 3120 ? 5.0f : -5.0f), 1.0f);
    const EffectChunkVBO::Chunk* chunk = Draw(results);
    ASSERT_NE(chunk, nullptr);
    // The reservation follows the capped count, not the number of vertices written.
    EXPECT_EQ(chunk->reservedVertices, 3120u * 21u);
    EXPECT_TRUE(chunk->vertices.empty()) << "the one visible halo is past the cap";

    // Handle 1 is the first entry, well within the cap, so moving it in front of the camera makes
    // it the one halo drawn.
    halos->UpdateHalo(1, Vector3f(0.0f, 0.0f, 5.0f), ColorRGBA32(255, 255, 255, 255), 1.0f, 1);
    chunk = Draw(results);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->vertices.size(), 21u);
}

TEST_F(HaloTest, AHaloComponentKeepsItsEntryWhileEnabledAndFollowsItsObject)
{
    Korva::GameObject* gameObject = MakeGameObject("Glow");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    gameObject->AddComponentInternal(transform);
    // The layer is set before activation, and the entry below must carry it as the bit 1 << 5.
    gameObject->SetLayer(5);
    Halo* halo = Make<Halo>(kHaloClassID);
    halo->Reset();
    gameObject->AddComponentInternal(halo);
    gameObject->Activate();

    ASSERT_EQ(halos->GetHalos().size(), 1u);
    // A reference into the manager's array, good only while no entry is added or removed.
    const HaloManager::Halo& entry = halos->GetHalos()[0];
    EXPECT_EQ(entry.handle, halo->GetHandle());
    EXPECT_EQ(entry.position, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ((int)entry.color.r, 128);
    EXPECT_EQ((int)entry.color.a, 255);
    EXPECT_FLOAT_EQ(entry.size, 5.0f);
    EXPECT_EQ(entry.layers, 1u << 5);

    // The move alone has to update the entry; nothing is drawn or ticked in between.
    transform->SetLocalPosition(Vector3f(-4.0f, 0.0f, 8.0f));
    EXPECT_EQ(halos->GetHalos()[0].position, Vector3f(-4.0f, 0.0f, 8.0f));

    halo->SetEnabled(false);
    EXPECT_TRUE(halos->GetHalos().empty());
    // 0 stands for no entry, since handles start at 1.
    EXPECT_EQ(halo->GetHandle(), 0);
    transform->SetLocalPosition(Vector3f::zero);
    EXPECT_TRUE(halos->GetHalos().empty()) << "a disabled halo is not put back by a move";
}

TEST_F(HaloTest, TheStoredFormHoldsTheColourAsFourBytes)
{
    Halo* halo = Make<Halo>(kHaloClassID);
    halo->Reset();
    // The handle is not among the stored fields: it is given out at run time and would mean
    // nothing after loading.
    EXPECT_EQ(StoredFields(*halo, 2), (std::vector<std::string> { "m_Color ColorRGBA 4 strong v2", "m_Size float 4 strong" }));
}
