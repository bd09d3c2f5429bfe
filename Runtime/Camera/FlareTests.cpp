// Lens flares: the manager's slots and per-camera visibilities, the fade towards what a camera
// sees (on screen and not behind a collider), the lens flare and flare layer components, and the
// quads a flare draws: where its elements sit, which image they show, how fog dims them, and
// one pass set-up for the sources that share a texture.
#include "Runtime/Camera/FlareManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraEffectsTestFixture.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareLayer.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// Hits whenever told to, and remembers the last ray it was asked about.
class ScriptedRaycast : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<BatchedRaycast>&, dynamic_array<BatchedRaycastResult>&, uint32_t, bool) override { return 0; }
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo&) override
    {
        // Counting the calls lets a test show that no ray was cast at all, which the last ray
        // alone could not.
        ++calls;
        lastRay = ray;
        lastLength = maxDistance;
        lastMask = (uint32_t)layerMask;
        return hit;
    }

    // The one answer given to every ray, whatever its direction, length or mask; tests flip it
    // between frames.
    bool hit = false;
    int calls = 0;
    Ray lastRay;
    float lastLength = 0.0f;
    uint32_t lastMask = 0;
};

// Drives the real FlareManager with a scripted raycast and a fixed clock. One Frame call then
// moves a visibility by a known amount: at the default fade speed of 3, up by 0.3 or down by 0.15.
// Tests register the camera themselves, since some check what happens before or after that.
class FlareTest : public CameraEffectsFixture
{
protected:
    void SetUp() override
    {
        CameraEffectsFixture::SetUp();
        // FlareManager::Update takes its step from this manager and uses 0 without it, so nothing
        // would fade.
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateGameManager(kTimeManagerClassID));
        // Every frame advances game time by exactly 0.1 s.
        GetTimeManager().SetCaptureFramerate(10);
        // Kept so that TearDown, and the test that needs real physics, can put it back.
        m_InstalledRaycast = GetRaycastInterface();
        SetRaycastInterface(&raycast);
        // An orthographic view of 8 by 8 units, so that the viewport's edges lie at x and y of +-4.
        camera = CurrentCamera();
        // With an orthographic view, a source's x and y alone decide whether it is on screen,
        // whatever its depth.
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(4.0f);
        camera->SetFar(100.0f);
    }

    void TearDown() override
    {
        // The manager lives for the whole run: every slot is freed for the next test.
        FlareManager& flares = FlareManager::Get();
        // Freeing all slots also makes handles predictable: the next test gets 0, 1, 2 in order,
        // because AddFlare takes the lowest free slot.
        for (size_t i = 0; i < flares.GetFlares().size(); ++i)
            flares.DeleteFlare((int)i);
        // The manager keys its entries by camera pointer and outlives the test, so the entry goes
        // while the camera still exists.
        flares.RemoveCamera(camera);
        // The physics module's own service goes back for its clean-up.
        SetRaycastInterface(m_InstalledRaycast);
        DestroySingleObject(GetManagerPtrFromContext(ManagerContext::kTimeManager));
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        // The base fixture is taken down last, after everything that was set up on top of it.
        CameraEffectsFixture::TearDown();
    }

    // A source at the position (the direction it faces when directional) on layer 0.
    int AddSource(const Vector3f& position, bool directional = false, Flare* flare = nullptr, uint32_t layerMask = 1, uint32_t ignoreMask = 6)
    {
        FlareManager& flares = FlareManager::Get();
        const int handle = flares.AddFlare();
        // The default masks do not overlap: layer bit 1 lies outside ignore mask 6, so Update
        // tests the source. Brightness 1 and white leave the element's own values unchanged in the
        // drawn quads.
        flares.UpdateFlare(handle, flare, position, directional, 1.0f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 3.0f, layerMask, ignoreMask);
        return handle;
    }

    void Move(int handle, const Vector3f& position, bool directional = false)
    {
        const FlareManager::FlareEntry& entry = FlareManager::Get().GetFlares()[(size_t)handle];
        FlareManager::Get().UpdateFlare(handle, PPtr<Flare>(entry.flare), position, directional, entry.brightness, entry.color, entry.fadeSpeed, entry.layerMask, entry.ignoreMask);
    }

    // One frame's time step, then the visibility pass for the camera.
    void Frame()
    {
        // The clock goes first, because the visibility pass reads the delta time that this call
        // sets.
        GetTimeManager().Update();
        FlareManager::Get().Update();
    }

    float Visibility(int handle) const
    {
        // An unregistered camera reads as -1, which no real visibility can be, so a forgotten
        // AddCamera does not pass for a hidden source.
        const FlareManager::Visibilities* visibilities = FlareManager::Get().GetVisibilities(camera);
        return visibilities != nullptr ? (*visibilities)[(size_t)handle] : -1.0f;
    }

    // A flare asset over a 4 by 4 texture, its elements as given.
    Flare* MakeFlare(const std::vector<FlareElement>& elements, int layout = 0, bool useFog = false)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
        Flare* flare = Make<Flare>(kFlareClassID);
        flare->Reset();
        // Waking marks the inset as uncomputed, so the first draw measures the 4 by 4 texture and
        // gets 0.125. Without this call the constructor's inset of 0 would stay.
        flare->AwakeFromLoad(kAwakeDefault);
        flare->SetTexture(texture);
        flare->SetTextureLayout(layout);
        // Reset turns fog on, so it is set explicitly here; most tests want brightness untouched
        // by it.
        flare->SetUseFog(useFog);
        flare->GetElements().clear();
        for (const FlareElement& element : elements)
            flare->GetElements().push_back(element);
        return flare;
    }

    // Plain white, neither rotated, zoomed nor faded.
    static FlareElement Element(float position, uint32_t image = 0, float size = 10.0f)
    {
        FlareElement element;
        element.m_ImageIndex = image;
        element.m_Position = position;
        // At depth 10 the default size 10 gives a half extent of 10 * 10 * 0.01 = 1 unit.
        element.m_Size = size;
        element.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        element.m_UseLightColor = false;
        element.m_Rotate = false;
        element.m_Zoom = false;
        element.m_Fade = false;
        return element;
    }

    // Lets the source reach full visibility, then draws the camera's flares once.
    const std::vector<EffectChunkVBO::Chunk>& DrawFullyVisible()
    {
        // Four steps of 0.3 reach 1 through the clamp. RenderFlares runs a further Update, which
        // leaves a visible source at 1.
        for (int i = 0; i < 4; ++i)
            Frame();
        // The returned reference is to the device's live list, so the next call replaces what an
        // earlier result showed.
        effects.chunks.drawn.clear();
        FlareManager::Get().RenderFlares();
        return effects.chunks.drawn;
    }

    ScriptedRaycast raycast;
    IRaycast* m_InstalledRaycast = nullptr;
    Camera* camera = nullptr;
};

// The centre of a quad's four vertices.
Vector3f QuadCentre(const CameraSpaceVertex* quad)
{
    // Opposite corners have opposite offsets, so they cancel and the mean is the element's centre,
    // rotated or not.
    Vector3f sum = Vector3f::zero;
    for (int i = 0; i < 4; ++i)
        sum += Vector3f(quad[i].x, quad[i].y, quad[i].z);
    return sum / 4.0f;
}
}

TEST_F(FlareTest, AFreedSlotIsReusedFirstAndStartsHidden)
{
    FlareManager& flares = FlareManager::Get();
    flares.AddCamera(camera);
    // Handles 0 to 2 rely on every slot having been freed by the test before.
    EXPECT_EQ(AddSource(Vector3f(0.0f, 0.0f, 10.0f)), 0);
    EXPECT_EQ(AddSource(Vector3f(0.0f, 0.0f, 10.0f)), 1);
    EXPECT_EQ(AddSource(Vector3f(0.0f, 0.0f, 10.0f)), 2);
    Frame();
    EXPECT_FLOAT_EQ(Visibility(0), 0.3f);

    flares.DeleteFlare(0);
    // Slot 0 had faded to 0.3. Taking it again must clear that value, while slot 1 keeps its own.
    EXPECT_EQ(flares.AddFlare(), 0);
    EXPECT_EQ(Visibility(0), 0.0f) << "the reused slot starts hidden for every camera";
    EXPECT_FLOAT_EQ(Visibility(1), 0.3f);
    // Slots 0 to 2 are in use, so the answer is 3 whether that slot is new or was left free by an
    // earlier test.
    EXPECT_EQ(flares.AddFlare(), 3);
    // Handles index both arrays, so their sizes must match after slots are added.
    EXPECT_EQ(flares.GetVisibilities(camera)->size(), flares.GetFlares().size());

    flares.RemoveCamera(camera);
    EXPECT_EQ(flares.GetVisibilities(camera), nullptr);
    // Removing a camera twice must do no harm.
    flares.RemoveCamera(camera);
}

TEST_F(FlareTest, AnUnhiddenSourceFadesInOverFourFramesAndOutAtHalfThatRate)
{
    FlareManager::Get().AddCamera(camera);
    const int handle = AddSource(Vector3f(1.0f, 2.0f, 10.0f));
    // Steps of 3 * 0.1 = 0.3. The fourth would reach 1.2 and is clamped, and the fifth shows that
    // the value then holds.
    const float fadeIn[] = { 0.3f, 0.6f, 0.9f, 1.0f, 1.0f };
    for (float expected : fadeIn)
    {
        Frame();
        // Every expected number depends on this step, so a wrong clock stops the test here instead
        // of failing as a fade error.
        ASSERT_FLOAT_EQ(GetTimeManager().GetDeltaTime(), 0.1f);
        EXPECT_NEAR(Visibility(handle), expected, 1e-5f);
    }
    // Cast from the camera towards the source, over its distance, against every layer it does
    // not ignore.
    EXPECT_EQ(raycast.lastRay.GetOrigin(), Vector3f::zero);
    // The ray carries a unit direction, with the distance passed separately, so the expected value
    // is normalised.
    EXPECT_NEAR(Magnitude(raycast.lastRay.GetDirection() - Normalize(Vector3f(1.0f, 2.0f, 10.0f))), 0.0f, 1e-5f);
    EXPECT_NEAR(raycast.lastLength, Magnitude(Vector3f(1.0f, 2.0f, 10.0f)), 1e-4f);
    // Ignore mask 6 covers layers 1 and 2; the ray gets its complement.
    EXPECT_EQ(raycast.lastMask, ~6u);

    raycast.hit = true;
    // From 1, each frame takes away half of 0.3: 0.85, 0.7, 0.55.
    const float fadeOut[] = { 0.85f, 0.7f, 0.55f };
    for (float expected : fadeOut)
    {
        Frame();
        EXPECT_NEAR(Visibility(handle), expected, 1e-5f);
    }
}

TEST_F(FlareTest, OnlySourcesStrictlyInsideTheViewportAndBeforeTheFarPlaneAreSeen)
{
    FlareManager::Get().AddCamera(camera);
    struct Row
    {
        const char* name;
        Vector3f position;
        float visibility;
    };
    // One frame tells the cases apart: a seen source gains 0.3 and an unseen one stays at 0. The
    // edge rows pin the strict comparison, and the row at depth 100 shows that the far plane
    // itself is already too far.
    const Row rows[] = {
        { "inside", Vector3f(3.9f, -3.9f, 10.0f), 0.3f },
        { "on the right edge", Vector3f(4.0f, 0.0f, 10.0f), 0.0f },
        { "on the left edge", Vector3f(-4.0f, 0.0f, 10.0f), 0.0f },
        { "on the top edge", Vector3f(0.0f, 4.0f, 10.0f), 0.0f },
        { "at the far plane", Vector3f(1.0f, 1.0f, 100.0f), 0.0f },
        { "past the far plane", Vector3f(1.0f, 1.0f, 150.0f), 0.0f },
    };
    for (const Row& row : rows)
    {
        // Each row gets a slot that starts hidden, so no fade carries over from the row before.
        const int handle = AddSource(row.position);
        Frame();
        EXPECT_NEAR(Visibility(handle), row.visibility, 1e-5f) << row.name;
        FlareManager::Get().DeleteFlare(handle);
    }
}

TEST_F(FlareTest, ASourceOnALayerItIgnoresKeepsItsVisibility)
{
    FlareManager::Get().AddCamera(camera);
    // The source is on layer 2, mask 4, and 4 & ~6 is 0, so Update skips the slot.
    const int handle = AddSource(Vector3f(0.0f, 0.0f, 10.0f), false, nullptr, 1u << 2, 6);
    Frame();
    Frame();
    EXPECT_EQ(Visibility(handle), 0.0f);
    // The value alone could also come from a source that was tested and found hidden; the zero
    // count shows that the test was not made.
    EXPECT_EQ(raycast.calls, 0);
}

TEST_F(FlareTest, ADirectionalSourceIsHiddenOnlyByCollidersWithinTenThousandUnits)
{
    FlareManager::Get().AddCamera(camera);
    // Facing the camera, its light comes from +z.
    const int facing = AddSource(Vector3f(0.0f, 0.0f, -1.0f), true);
    Frame();
    EXPECT_NEAR(Visibility(facing), 0.3f, 1e-5f);
    // The ray runs against the direction the source faces, towards where its light comes from.
    EXPECT_EQ(raycast.lastRay.GetDirection(), Vector3f(0.0f, 0.0f, 1.0f));
    // The camera's far plane is at 100 here, so a length of 10000 cannot have come from it.
    EXPECT_FLOAT_EQ(raycast.lastLength, 10000.0f) << "not limited by the far plane";

    raycast.hit = true;
    Frame();
    // One fade-out step from 0.3: 0.3 - 0.15.
    EXPECT_NEAR(Visibility(facing), 0.15f, 1e-5f) << "hidden by a collider";
}

TEST_F(FlareTest, WithoutAPhysicsModuleNothingHidesASource)
{
    // TearDown installs the original service again, so the null does not leak into later tests.
    SetRaycastInterface(nullptr);
    FlareManager::Get().AddCamera(camera);
    const int handle = AddSource(Vector3f(0.0f, 0.0f, 10.0f));
    Frame();
    EXPECT_NEAR(Visibility(handle), 0.3f, 1e-5f);
}

TEST_F(FlareTest, ElementsSitAtTheSourceTheCentreAndTheMirroredSource)
{
    // Supplies the shader under the name the manager looks up; a later FlareManager::Get makes the
    // material from it. Without it RenderFlares returns early.
    ColourShader("Hidden/Internal-Flare");
    FlareManager::Get().AddCamera(camera);
    Flare* flare = MakeFlare({ Element(0.0f), Element(1.0f), Element(2.0f) });
    AddSource(Vector3f(2.0f, 1.0f, 10.0f), false, flare);
    // A view matrix other than the identity, so that the last check can tell a restored matrix
    // from one left in camera space.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(5.0f, 6.0f, 7.0f));
    effects.SetViewMatrix(view.GetPtr());

    const std::vector<EffectChunkVBO::Chunk>& drawn = DrawFullyVisible();
    // All elements of one source share a chunk: three elements of four vertices make the 12
    // checked below.
    ASSERT_EQ(drawn.size(), 1u);
    const EffectChunkVBO::Chunk& chunk = drawn[0];
    EXPECT_EQ(chunk.mode, DynamicVBO::kDrawQuads);
    EXPECT_EQ(chunk.channelMask, 13u);
    ASSERT_EQ(chunk.vertices.size(), 12u);
    // In camera space the source is at (2, 1, -10).
    const Vector3f expected[3] = { Vector3f(2.0f, 1.0f, -10.0f), Vector3f(0.0f, 0.0f, -10.0f), Vector3f(-2.0f, -1.0f, -10.0f) };
    for (int i = 0; i < 3; ++i)
    {
        const Vector3f centre = QuadCentre(&chunk.vertices[(size_t)i * 4]);
        EXPECT_NEAR(Magnitude(centre - expected[i]), 0.0f, 1e-5f) << "element at position " << i;
    }
    // Half extent: size 10 hundredths of the depth.
    EXPECT_NEAR(std::fabs(chunk.vertices[1].x - chunk.vertices[0].x), 2.0f, 1e-5f);
    EXPECT_EQ(Matrix4x4f(effects.GetViewMatrix()).GetPosition(), Vector3f(5.0f, 6.0f, 7.0f)) << "the view matrix is given back";
}

TEST_F(FlareTest, LayoutThreeCutsTheTextureIntoQuarters)
{
    ColourShader("Hidden/Internal-Flare");
    FlareManager::Get().AddCamera(camera);
    // Layout 3 is a grid of 3 - 1 = 2 columns and rows, so index 3 falls in column 1, row 1.
    Flare* flare = MakeFlare({ Element(0.0f, 0), Element(0.0f, 3) }, 3);
    AddSource(Vector3f(0.0f, 0.0f, 10.0f), false, flare);
    const std::vector<EffectChunkVBO::Chunk>& drawn = DrawFullyVisible();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 8u);
    // Half a texel of the 4 by 4 texture.
    const float inset = 0.125f;
    struct Row
    {
        const char* name;
        float left, top, right, bottom;
    };
    const Row rows[] = {
        { "image 0: upper left", inset, inset, 0.5f - inset, 0.5f - inset },
        { "image 3: lower right", 0.5f + inset, 0.5f + inset, 1.0f - inset, 1.0f - inset },
    };
    for (int i = 0; i < 2; ++i)
    {
        const Row& row = rows[i];
        const CameraSpaceVertex* quad = &drawn[0].vertices[(size_t)i * 4];
        // Vertex order is upper right, upper left, lower left, lower right. Rectangles measure v
        // downwards and vertices upwards, hence 1 - top and 1 - bottom.
        const float uvs[4][2] = { { row.right, 1.0f - row.top }, { row.left, 1.0f - row.top }, { row.left, 1.0f - row.bottom }, { row.right, 1.0f - row.bottom } };
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_FLOAT_EQ(quad[v].u, uvs[v][0]) << row.name << " vertex " << v;
            EXPECT_FLOAT_EQ(quad[v].v, uvs[v][1]) << row.name << " vertex " << v;
        }
    }
}

TEST_F(FlareTest, ImageRectanglesOfTheOtherLayouts)
{
    // Different insets in x and y, so that a mix-up of the axes shows.
    const Vector2f inset(0.01f, 0.02f);
    struct Row
    {
        const char* name;
        int layout;
        uint32_t image;
        FlareImageRect expected;
    };
    // Worked by hand from the formulas. Layout 0, image 4 is k = 3: left 0.5 + 0.01, top 0.75 +
    // 0.02. Layout 1, image 10 is k = 7, in row 3: top 0.5 + 0.375 + 0.02 = 0.895. In the last row
    // a 1 by 1 grid is asked for image 1, which continues one row down, from 1.02 to 1.98.
    const Row rows[] = {
        { "layout 0, large", 0, 0, { 0.01f, 0.02f, 0.99f, 0.48f } },
        { "layout 0, fourth small", 0, 4, { 0.51f, 0.77f, 0.99f, 0.98f } },
        { "layout 1, large, no inset left and top", 1, 0, { 0.0f, 0.0f, 0.99f, 0.48f } },
        { "layout 1, second medium", 1, 2, { 0.0f, 0.75f, 0.49f, 0.98f } },
        { "layout 1, last small", 1, 10, { 0.76f, 0.895f, 0.99f, 0.98f } },
        { "layout 2, the whole texture", 2, 0, { 0.01f, 0.02f, 0.99f, 0.98f } },
        { "layout 4, centre of 3 by 3", 4, 4, { 1.0f / 3.0f + 0.01f, 1.0f / 3.0f + 0.02f, 2.0f / 3.0f - 0.01f, 2.0f / 3.0f - 0.02f } },
        { "layout 2, past the texture", 2, 1, { 0.01f, 1.02f, 0.99f, 1.98f } },
    };
    for (const Row& row : rows)
    {
        const FlareImageRect rect = GetFlareImageRect(row.layout, row.image, inset);
        EXPECT_NEAR(rect.left, row.expected.left, 1e-6f) << row.name;
        EXPECT_NEAR(rect.top, row.expected.top, 1e-6f) << row.name;
        EXPECT_NEAR(rect.right, row.expected.right, 1e-6f) << row.name;
        EXPECT_NEAR(rect.bottom, row.expected.bottom, 1e-6f) << row.name;
    }
}

TEST_F(FlareTest, FogDimsFlaresThatUseItBySquaredExponentialFogWhateverItsMode)
{
    ColourShader("Hidden/Internal-Flare");
    RenderSettings* settings = static_cast<RenderSettings*>(CreateGameManager(kRenderSettingsClassID));
    // Flare::Render reads the settings from the context, and without any it applies no fog.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    FlareManager::Get().AddCamera(camera);
    struct Row
    {
        const char* name;
        bool sceneFog;
        bool flareUsesFog;
        int alpha;
    };
    // Density 0.05 at depth 10: exp(-0.25) of the light stays.
    const Row rows[] = {
        { "fog off", false, true, 255 },
        { "linear fog", true, true, 199 },
        { "a flare that ignores fog", true, false, 255 },
    };
    for (const Row& row : rows)
    {
        settings->SetUseFog(row.sceneFog);
        // The mode is linear, yet the expected alpha comes from the squared exponential formula,
        // which shows that the flare's fog does not follow the mode.
        settings->SetFogMode(kFogLinear);
        settings->SetFogDensity(0.05f);
        // A fresh flare and slot per row, so neither the fog flag nor a visibility is shared
        // between rows.
        const int handle = AddSource(Vector3f(0.0f, 0.0f, 10.0f), false, MakeFlare({ Element(0.0f) }, 0, row.flareUsesFog));
        const std::vector<EffectChunkVBO::Chunk>& drawn = DrawFullyVisible();
        ASSERT_EQ(drawn.size(), 1u) << row.name;
        // The element ignores the light colour, so its alpha is scaled by the fogged brightness:
        // 255 * exp(-0.25) = 198.6, which rounds to 199.
        EXPECT_EQ((int)drawn[0].vertices[0].color.a, row.alpha) << row.name;
        FlareManager::Get().DeleteFlare(handle);
    }
    // The context lets go of the settings before they are destroyed, so no later lookup finds a
    // dead object.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroySingleObject(settings);
}

TEST_F(FlareTest, ColoursFollowTheLightTheBrightnessAndTheElementsFlags)
{
    ColourShader("Hidden/Internal-Flare");
    FlareManager::Get().AddCamera(camera);
    struct Row
    {
        const char* name;
        bool useLightColor, fade, zoom;
        ColorRGBA32 expected;
        float halfExtent;
    };
    // Light (1, 0.5, 0, 1) at brightness 0.5; element colour (1, 1, 0.5, 2).
    const Row rows[] = {
        { "element colour times brightness", false, false, false, ColorRGBA32(128, 128, 64, 255), 1.0f },
        { "times the light colour", true, false, false, ColorRGBA32(255, 128, 0, 255), 1.0f },
        { "times the light and faded", true, true, false, ColorRGBA32(128, 64, 0, 255), 1.0f },
        { "zoomed by the brightness", false, false, true, ColorRGBA32(128, 128, 64, 255), 0.5f },
    };
    for (const Row& row : rows)
    {
        FlareElement element = Element(0.0f);
        // Alpha 2 shows the clamp. At brightness 0.5 it comes to exactly 1, and in the row without
        // brightness it is 2 and still stored as 255.
        element.m_Color = ColorRGBAf(1.0f, 1.0f, 0.5f, 2.0f);
        element.m_UseLightColor = row.useLightColor;
        element.m_Fade = row.fade;
        element.m_Zoom = row.zoom;
        Flare* flare = MakeFlare({ element });
        FlareManager& flares = FlareManager::Get();
        const int handle = flares.AddFlare();
        // Written out because AddSource fixes brightness at 1 and the colour at white, which would
        // hide the factors under test.
        flares.UpdateFlare(handle, flare, Vector3f(0.0f, 0.0f, 10.0f), false, 0.5f, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 3.0f, 1, 6);
        const std::vector<EffectChunkVBO::Chunk>& drawn = DrawFullyVisible();
        ASSERT_EQ(drawn.size(), 1u) << row.name;
        const CameraSpaceVertex& vertex = drawn[0].vertices[0];
        // Row one, for example: 1 * 0.5 gives 128, blue 0.5 * 0.5 gives 64. In row two the light
        // (1, 0.5, 0) replaces the brightness factor, so red stays at 255 and blue falls to 0.
        EXPECT_EQ((int)vertex.color.r, (int)row.expected.r) << row.name;
        EXPECT_EQ((int)vertex.color.g, (int)row.expected.g) << row.name;
        EXPECT_EQ((int)vertex.color.b, (int)row.expected.b) << row.name;
        EXPECT_EQ((int)vertex.color.a, (int)row.expected.a) << row.name;
        // The first two vertices are the ends of one side, so they lie two half extents apart.
        // Only the zoomed row halves this, from 2 units to 1.
        EXPECT_NEAR(std::fabs(drawn[0].vertices[1].x - vertex.x), 2.0f * row.halfExtent, 1e-5f) << row.name;
        flares.DeleteFlare(handle);
    }
}

TEST_F(FlareTest, NothingIsDrawnWithoutTheShaderATextureOrAVisibleSource)
{
    FlareManager::Get().AddCamera(camera);
    Flare* flare = MakeFlare({ Element(0.0f) });
    const int handle = AddSource(Vector3f(0.0f, 0.0f, 10.0f), false, flare);
    // This case comes first, while no flare shader has been made in this test.
    EXPECT_TRUE(DrawFullyVisible().empty()) << "no flare shader";

    ColourShader("Hidden/Internal-Flare");
    flare->SetTexture(nullptr);
    EXPECT_TRUE(DrawFullyVisible().empty()) << "a flare without a texture";

    // The empty flare is made only for its texture. The asset stays the same, so the slot needs no
    // update.
    flare->SetTexture(MakeFlare({})->GetTexture());
    // The pass is still set in this case; it is the refused vertex memory that ends the draw.
    effects.chunks.refuse = true;
    EXPECT_TRUE(DrawFullyVisible().empty()) << "a refused chunk";
    effects.chunks.refuse = false;
    // The control: with the texture back and chunks granted, the same source draws, so the empty
    // results above came from the condition under test.
    EXPECT_EQ(DrawFullyVisible().size(), 1u);

    raycast.hit = true;
    // Seven steps of 0.15 make 1.05, enough to bring full visibility down to 0, where the clamp
    // holds it. Drawing needs a visibility above 0.
    for (int i = 0; i < 7; ++i)
        Frame();
    EXPECT_EQ(Visibility(handle), 0.0f);
    EXPECT_TRUE(DrawFullyVisible().empty()) << "hidden";
}

TEST_F(FlareTest, ALensFlareKeepsItsSlotCurrentWhileEnabled)
{
    Korva::GameObject* gameObject = MakeGameObject("Sun");
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    gameObject->AddComponentInternal(transform);
    gameObject->SetLayer(4);
    LensFlare* lensFlare = Make<LensFlare>(kLensFlareClassID);
    lensFlare->Reset();
    Flare* flare = MakeFlare({ Element(0.0f) });
    lensFlare->SetFlare(flare);
    gameObject->AddComponentInternal(lensFlare);
    // The component has its flare before activation, so the slot taken here can be checked with no
    // further setter call.
    gameObject->Activate();

    const int handle = lensFlare->GetHandle();
    ASSERT_GE(handle, 0);
    const FlareManager::FlareEntry& entry = FlareManager::Get().GetFlares()[(size_t)handle];
    EXPECT_TRUE(entry.used);
    EXPECT_EQ(entry.flare, flare->GetInstanceID());
    EXPECT_EQ(entry.position, Vector3f(1.0f, 2.0f, 3.0f));
    // The slot holds a mask, not a layer number: layer 4 is stored as 16.
    EXPECT_EQ(entry.layerMask, 1u << 4);
    // This value and the two after it come from the component's Reset, as the test sets none of
    // them.
    EXPECT_EQ(entry.ignoreMask, 6u);
    EXPECT_FLOAT_EQ(entry.fadeSpeed, 3.0f);
    EXPECT_FLOAT_EQ(entry.color.a, 0.0f);

    transform->SetLocalPosition(Vector3f(0.0f, 0.0f, 9.0f));
    // No frame has run since the move, so the slot must be written by the move itself. The setters
    // below are checked in the same way.
    EXPECT_EQ(FlareManager::Get().GetFlares()[(size_t)handle].position, Vector3f(0.0f, 0.0f, 9.0f));
    lensFlare->SetBrightness(0.25f);
    EXPECT_FLOAT_EQ(FlareManager::Get().GetFlares()[(size_t)handle].brightness, 0.25f);
    lensFlare->SetDirectional(true);
    lensFlare->SetFadeSpeed(5.0f);
    EXPECT_TRUE(FlareManager::Get().GetFlares()[(size_t)handle].directional);
    // For a directional source the position field holds a direction, so the unrotated transform
    // gives +z and its place of (0, 0, 9) no longer matters.
    EXPECT_EQ(FlareManager::Get().GetFlares()[(size_t)handle].position, Vector3f(0.0f, 0.0f, 1.0f)) << "its forward axis";

    // The component forgets its handle, but the local copy still names the slot, which stays in
    // the array marked free.
    lensFlare->SetEnabled(false);
    EXPECT_EQ(lensFlare->GetHandle(), -1);
    EXPECT_FALSE(FlareManager::Get().GetFlares()[(size_t)handle].used);
}

TEST_F(FlareTest, AFlareLayerGivesItsCameraVisibilitiesThatStartHidden)
{
    // The source exists before the layer, so registering the camera has to size its array for
    // slots already there.
    const int handle = AddSource(Vector3f(0.0f, 0.0f, 10.0f));
    FlareLayer* layer = Make<FlareLayer>(kFlareLayerClassID);
    // The layer finds its camera through the shared game object, so it goes on the camera's own.
    camera->GetGameObjectPtr()->AddComponentInternal(layer);
    layer->AwakeFromLoad(kAwakeDefault);
    ASSERT_NE(FlareManager::Get().GetVisibilities(camera), nullptr);
    Frame();
    EXPECT_NEAR(Visibility(handle), 0.3f, 1e-5f);

    layer->SetEnabled(false);
    EXPECT_EQ(FlareManager::Get().GetVisibilities(camera), nullptr);
    layer->SetEnabled(true);
    // The visibility was 0.3 before the layer was disabled. The entry was erased then, so the new
    // one starts from 0.
    EXPECT_EQ(Visibility(handle), 0.0f) << "flares fade in again on a newly enabled layer";
}

TEST_F(FlareTest, TheStoredForms)
{
    Flare* flare = MakeFlare({ Element(0.5f) });
    // Pins the names, types, sizes and order that Transfer gives to stored data; a change to any
    // of them changes the asset's stored form. The list of elements has no fixed size, hence -1.
    EXPECT_EQ(StoredFields(*flare, 1), (std::vector<std::string> {
        "m_FlareTexture PPtr<Texture> 8 strong", "m_TextureLayout int 4 strong", "m_Elements vector -1 strong", "m_UseFog bool 1" }));
    TypeTree tree;
    GenerateTypeTree(*flare, &tree);
    const TypeTree* element = FindAttributeInTypeTreeNoArrays(tree, "m_Elements.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->m_Type.c_str(), "FlareElement");
    // An index of 4 bytes, two floats of 8, a colour of 16 and four one-byte flags: 4 + 8 + 16 + 4
    // = 32.
    EXPECT_EQ(element->m_ByteSize, 32);

    LensFlare* lensFlare = Make<LensFlare>(kLensFlareClassID);
    lensFlare->Reset();
    EXPECT_EQ(StoredFields(*lensFlare, 2), (std::vector<std::string> {
        "m_Flare PPtr<Flare> 8 strong", "m_Color ColorRGBA 16 strong", "m_Brightness float 4", "m_FadeSpeed float 4",
        "m_IgnoreLayers BitField 4 v2", "m_Directional bool 1" }));
}

TEST_F(FlareTest, SourcesSharingATextureShareThePassSetUp)
{
    ColourShader("Hidden/Internal-Flare");
    FlareManager::Get().AddCamera(camera);
    Flare* shared = MakeFlare({ Element(0.0f) });
    // MakeFlare creates a new texture on each call, so this flare differs from the shared one in
    // texture though its elements are equal.
    Flare* other = MakeFlare({ Element(0.0f) });
    // The slots are drawn in handle order, so the two sources with the same texture must be
    // neighbours for the set-up to be shared.
    AddSource(Vector3f(1.0f, 0.0f, 10.0f), false, shared);
    AddSource(Vector3f(-1.0f, 0.0f, 10.0f), false, shared);
    AddSource(Vector3f(0.0f, 1.0f, 10.0f), false, other);
    for (int i = 0; i < 4; ++i)
        Frame();
    // Cleared right before the draw, so the count below covers this one RenderFlares call.
    effects.trace.clear();
    effects.chunks.drawn.clear();
    FlareManager::Get().RenderFlares();

    EXPECT_EQ(effects.chunks.drawn.size(), 3u) << "one chunk per source";
    int passes = 0;
    // rfind with position 0 can match only at the start, so this counts the lines that begin with
    // SetColor, one for each time the pass is set.
    for (const std::string& line : effects.trace)
        passes += line.rfind("SetColor", 0) == 0 ? 1 : 0;
    EXPECT_EQ(passes, 2) << "set again only for the second texture";
}

TEST_F(FlareTest, ASourceBehindABoxColliderIsHiddenThroughThePhysicsRaycastService)
{
    // The physics module's own service, as the player has it, and a box between the camera and
    // the source on the default layer.
    SetRaycastInterface(m_InstalledRaycast);
    ASSERT_NE(GetRaycastInterface(), nullptr);
    PhysicsManager* physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
    // The manager goes into the context before the collider is made, so that physics is there when
    // the collider wakes.
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
    physics->AwakeFromLoad(kAwakeDefault);
    Korva::GameObject* wall = MakeGameObject("wall");
    Transform* transform = static_cast<Transform*>(AddNew(*wall, kTransformClassID));
    transform->Reset();
    wall->Activate();
    // Halfway along the ray to the source at depth 10. The ray to the other source has reached x =
    // 1 at this depth and passes beside the box.
    transform->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    BoxCollider* box = static_cast<BoxCollider*>(AddNew(*wall, kBoxColliderClassID));
    box->Reset();
    box->AwakeFromLoad(kAwakeDefault);

    FlareManager::Get().AddCamera(camera);
    const int behind = AddSource(Vector3f(0.0f, 0.0f, 10.0f));
    const int beside = AddSource(Vector3f(2.0f, 0.0f, 10.0f));
    // Four frames take an unhidden source all the way to 1, so the two results lie as far apart as
    // they can.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_FLOAT_EQ(Visibility(behind), 0.0f);
    EXPECT_FLOAT_EQ(Visibility(beside), 1.0f);

    // Taken apart from the inside out: the collider first, then its transform and game object, and
    // the physics manager once nothing uses it.
    DestroySingleObject(box);
    DestroySingleObject(transform);
    DestroySingleObject(wall);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(physics);
    SetRaycastInterface(&raycast);
}
