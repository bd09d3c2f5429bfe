// The light component: its stored form (version 3 byte for byte, version 2 without the cookie
// size), the repairs of stored values and cookies, the values it derives, attenuation and the
// light texture matrix, the fixed-function lights, and its entries in the light, halo and flare
// managers as it is enabled, moved and disabled.
#include "Runtime/Camera/Light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// The bytes are copied out of the temp-memory array into a std::vector, which gtest can compare
// and which outlives this function. A failed build is only an expectation failure, so the caller
// still goes on to its own comparison.
std::vector<uint8_t> BuildBytes(const DataFileBuilder& builder)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    EXPECT_TRUE(builder.Build(bytes));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Compares channel by channel with the few-ulp tolerance of EXPECT_FLOAT_EQ, so that a product
// such as colour times intensity need not be bit exact.
void ExpectColor(const ColorRGBAf& actual, const ColorRGBAf& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

// Bottom-up window coordinates like the OpenGL device: scissor rectangles are not flipped.
class BottomUpRecordingDevice : public RecordingGfxDevice
{
public:
    BottomUpRecordingDevice() { m_UsesOpenGLTextureCoords = true; }
};

// Each test gets its own recording device and its own render settings and halo manager. The flare
// manager, the light manager and the shader keywords are reached through global accessors, so what
// a test leaves in those can be seen by the next one.
class LightTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first, then the manager classes and the device, and the two
        // managers are created only after that. Both are put into the manager context as well,
        // where code that looks a manager up by its slot finds these instances.
        GameObjectFixture::SetUp();
        ManagerContextInitializeClasses();
        SetGfxDevice(&device);
        m_RenderSettings = static_cast<RenderSettings*>(CreateGameManager(kRenderSettingsClassID));
        m_HaloManager = static_cast<HaloManager*>(CreateGameManager(kHaloManagerClassID));
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_RenderSettings);
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_HaloManager);
    }

    void TearDown() override
    {
        // The loaded lights go first, while the managers that may hold their entries and the
        // device still exist. The rest is taken down in the reverse of the order in SetUp.
        m_Files.Clear();
        DestroySingleObject(m_HaloManager);
        DestroySingleObject(m_RenderSettings);
        // The device is a member of the fixture and dies with it, so the global pointer has to be
        // dropped before that.
        SetGfxDevice(nullptr);
        GameObjectFixture::TearDown();
    }

    Object* LoadFirst(const DataFileBuilder& builder)
    {
        return m_Files.LoadFirst(builder);
    }

    // Gives null both when nothing was loaded and when the object is not a Light, so callers
    // assert on the result before they use it. The object belongs to m_Files, which destroys it in
    // TearDown.
    Light* LoadLight(StoredLight& stored)
    {
        DataFileBuilder builder;
        builder.AddValue(1, kLightClassID, "Light", stored);
        return dynamic_cast<Light*>(LoadFirst(builder));
    }

    // A light made in code, reset, not attached.
    Light* NewLight(LightType type)
    {
        Light* light = Make<Light>(kLightClassID);
        // Reset comes before the type, since it puts the defaults back. Several tests lean on
        // those defaults without setting them: a spot angle of 30, a range of 10, a cookie size of
        // 10 and an intensity of 1.
        light->Reset();
        light->SetType(type);
        return light;
    }

    // On an active game object with a transform at the position, in the layer.
    Korva::GameObject* Attach(Light* light, const Vector3f& position, int layer = 0)
    {
        // Activation comes last, so the light comes on with its transform, layer and position
        // already in place. The halo and flare tests read their manager entries straight after
        // this call and expect those values in them.
        Korva::GameObject* gameObject = MakeGameObject("Lamp");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        gameObject->AddComponentInternal(light);
        gameObject->SetLayer(layer);
        transform->SetLocalPosition(position);
        gameObject->Activate();
        return gameObject;
    }

    Texture2D* NewTexture2D(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
        return texture;
    }

    BottomUpRecordingDevice device;
    RenderSettings* m_RenderSettings = nullptr;
    HaloManager* m_HaloManager = nullptr;
    LightingTestFiles m_Files{"LightTest"};
};
}

// Compares two independent writers of the same layout: the light's own transfer and the
// StoredLight structure. Fields that neither side sets must agree too, so a default changed in
// only one of them fails here.
TEST_F(LightTest, Version3IsWrittenAsTabledAndRoundTripsByteForByte)
{
    // Most values here are set away from the obvious defaults, and the three colour channels
    // differ from each other, so a swapped or skipped field changes the bytes.
    Light* light = NewLight(kLightSpot);
    light->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    light->SetIntensity(2.0f);
    light->SetShadows(kShadowSoft);
    light->SetActuallyLightmapped(true);
    light->SetEnabled(false);

    StoredLight stored;
    stored.enabled = 0;
    stored.type = kLightSpot;
    stored.color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    stored.intensity = 2.0f;
    stored.shadows.m_Type = kShadowSoft;
    stored.actuallyLightmapped = true;

    DataFileBuilder written;
    // File ID 1 is needed because LoadFirst looks up the object with that ID.
    written.AddObject(1, *light);
    DataFileBuilder expected;
    expected.AddValue(1, kLightClassID, "Light", stored);
    const std::vector<uint8_t> writtenBytes = BuildBytes(written);
    // The type tree and the bytes, padding after m_ActuallyLightmapped included.
    EXPECT_EQ(writtenBytes, BuildBytes(expected));

    Light* read = dynamic_cast<Light*>(LoadFirst(written));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetType(), kLightSpot);
    EXPECT_TRUE(read->GetActuallyLightmapped());
    EXPECT_EQ(read->GetShadows(), kShadowSoft);
    // Writing the loaded light again covers the stored fields that have no getter check above: if
    // reading lost one, or loading altered one, the bytes would differ.
    DataFileBuilder again;
    again.AddObject(1, *read);
    EXPECT_EQ(BuildBytes(again), writtenBytes);
}

TEST_F(LightTest, Version2TakesTheCookieSizeFromTheSpotAngle)
{
    StoredLight stored;
    stored.version = 2;
    stored.type = kLightSpot;
    // The angle of 40 and the softness of 6 lie inside the ranges of the consistency check (1 to
    // 179 and 1 to 8), so clamping cannot be what produces the values read back.
    stored.spotAngle = 40.0f;
    stored.shadows.m_Softness = 6.0f;
    stored.renderMode = kLightRenderModeNotImportant;
    stored.cullingMask = BitField(0x00F0u);
    stored.lightmapping = kLightmappingBakedOnly;
    Light* light = LoadLight(stored);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetSpotAngle(), 40.0f);
    // The file holds no cookie size, so it is made from the angle: 2 × 40 = 80.
    EXPECT_EQ(light->GetCookieSize(), 80.0f);
    // The fields after the missing one are read from where they are.
    EXPECT_EQ(light->GetShadowSettings().m_Softness, 6.0f);
    EXPECT_EQ(light->GetRenderMode(), kLightRenderModeNotImportant);
    EXPECT_EQ(light->GetCullingMask(), 0x00F0u);
    EXPECT_EQ(light->GetLightmapping(), kLightmappingBakedOnly);
}

TEST_F(LightTest, ConsistencyCheckClampsStoredValuesButNotIntensityOrStrength)
{
    // Each row spoils one field through its first function and checks the outcome through the
    // second. The lambdas capture nothing, which lets them convert to plain function pointers.
    const struct
    {
        const char* name;
        void (*store)(StoredLight&);
        bool (*holds)(const Light&);
    } cases[] = {
        { "spot angle 0 becomes 1", [](StoredLight& s) { s.spotAngle = 0.0f; }, [](const Light& l) { return l.GetSpotAngle() == 1.0f; } },
        { "spot angle 200 becomes 179", [](StoredLight& s) { s.spotAngle = 200.0f; }, [](const Light& l) { return l.GetSpotAngle() == 179.0f; } },
        { "negative range becomes 0", [](StoredLight& s) { s.range = -4.0f; }, [](const Light& l) { return l.GetRange() == 0.0f; } },
        { "negative cookie size becomes 0", [](StoredLight& s) { s.cookieSize = -1.0f; }, [](const Light& l) { return l.GetCookieSize() == 0.0f; } },
        { "bias above 10", [](StoredLight& s) { s.shadows.m_Bias = 12.0f; }, [](const Light& l) { return l.GetShadowSettings().m_Bias == 10.0f; } },
        { "negative bias", [](StoredLight& s) { s.shadows.m_Bias = -1.0f; }, [](const Light& l) { return l.GetShadowSettings().m_Bias == 0.0f; } },
        { "softness below 1", [](StoredLight& s) { s.shadows.m_Softness = 0.5f; }, [](const Light& l) { return l.GetShadowSettings().m_Softness == 1.0f; } },
        { "softness above 8", [](StoredLight& s) { s.shadows.m_Softness = 9.0f; }, [](const Light& l) { return l.GetShadowSettings().m_Softness == 8.0f; } },
        { "softness fade below 0.1", [](StoredLight& s) { s.shadows.m_SoftnessFade = 0.0f; }, [](const Light& l) { return l.GetShadowSettings().m_SoftnessFade == 0.1f; } },
        { "softness fade above 5", [](StoredLight& s) { s.shadows.m_SoftnessFade = 6.0f; }, [](const Light& l) { return l.GetShadowSettings().m_SoftnessFade == 5.0f; } },
        { "intensity 9 is kept", [](StoredLight& s) { s.intensity = 9.0f; }, [](const Light& l) { return l.GetIntensity() == 9.0f; } },
        { "strength 3 is kept", [](StoredLight& s) { s.shadows.m_Strength = 3.0f; }, [](const Light& l) { return l.GetShadowSettings().m_Strength == 3.0f; } },
    };
    for (const auto& row : cases)
    {
        // A fresh structure for every row keeps one row's bad value out of the next. The values go
        // in through a file because the setters may clamp: SetIntensity would turn the 9 into 8,
        // while the stored 9 has to survive.
        StoredLight stored;
        stored.type = kLightSpot;
        row.store(stored);
        Light* light = LoadLight(stored);
        ASSERT_NE(light, nullptr) << row.name;
        // Called explicitly, so the row holds whether or not loading has already run the check. A
        // second run must leave a repaired value as it is.
        light->CheckConsistency();
        EXPECT_TRUE(row.holds(*light)) << row.name;
    }
}

TEST_F(LightTest, ValidToRenderNeedsARangeAndASpotAngle)
{
    // The range of 1e-7 shows that a spot or point light is not measured against a tolerance: a
    // tiny range still counts, 0 does not. Directional and area lights pass with a range of 0.
    const struct { const char* name; LightType type; float range; bool valid; } cases[] = {
        { "spot with range", kLightSpot, 5.0f, true },
        { "spot without range", kLightSpot, 0.0f, false },
        { "point with a tiny range", kLightPoint, 1e-7f, true },
        { "point without range", kLightPoint, 0.0f, false },
        { "directional without range", kLightDirectional, 0.0f, true },
        { "area without range", kLightArea, 0.0f, true },
    };
    for (const auto& row : cases)
    {
        StoredLight stored;
        stored.type = row.type;
        stored.range = row.range;
        Light* light = LoadLight(stored);
        ASSERT_NE(light, nullptr) << row.name;
        EXPECT_EQ(light->IsValidToRender(), row.valid) << row.name;
    }
}

TEST_F(LightTest, SetIntensityKeepsItBetween0And8)
{
    // Covers a value past each end, one inside and the upper limit itself. One light serves all
    // rows, since each call replaces the value of the one before.
    const struct { float given; float stored; } cases[] = { { 9.0f, 8.0f }, { -1.0f, 0.0f }, { 3.5f, 3.5f }, { 8.0f, 8.0f } };
    Light* light = NewLight(kLightPoint);
    for (const auto& row : cases)
    {
        light->SetIntensity(row.given);
        EXPECT_EQ(light->GetIntensity(), row.stored) << row.given;
    }
}

TEST_F(LightTest, FinalColorIsTheColourTimesTheIntensityInEveryChannel)
{
    Light* light = NewLight(kLightPoint);
    // With an intensity of 2 the red channel becomes 2, so the result is not cut off at 1, and the
    // alpha of 0.5 becomes 1, so alpha is scaled like the colour.
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 0.5f));
    light->SetIntensity(2.0f);
    ExpectColor(light->GetFinalColor(), ColorRGBAf(2.0f, 1.0f, 0.0f, 1.0f), "final colour");
}

// The functions under test are static, so no fixture, device or manager is needed.
TEST(LightAttenuation, FadesToZeroOverTheLast36PercentOfTheSquaredRange)
{
    // The argument is the squared distance over the squared range. The curve is 1 / (1 + 25t): t =
    // 0.32 gives 1/9 and t = 0.64 gives 1/17. Beyond 0.64 it is multiplied by (1 − t) / 0.36, so t
    // = 0.82 gives 0.5 / 21.5, and from t = 1 on the result is 0.
    const struct { float t; float expected; } cases[] = {
        { 0.0f, 1.0f },
        { 0.32f, 1.0f / 9.0f },
        { 0.64f, 1.0f / 17.0f },
        { 0.82f, 0.5f / 21.5f },
        { 1.0f, 0.0f },
        { 2.0f, 0.0f },
    };
    for (const auto& row : cases)
        EXPECT_NEAR(Light::AttenuateNormalized(row.t), row.expected, 1e-6f) << row.t;
    // The factor is 25 over the squared range: 25 / 5² = 1. The fixed-function test meets the same
    // rule with a range of 10, where 25 / 100 = 0.25.
    EXPECT_FLOAT_EQ(Light::CalcQuadFac(5.0f), 1.0f);
}

TEST_F(LightTest, LightTextureAndKeywordFollowTheKindAndTheCookie)
{
    Texture2D* square = NewTexture2D(64, 64);
    Cubemap* cube = Make<Cubemap>(kCubemapClassID);
    cube->Reset();
    Texture* attenuation = builtintex::GetAttenuationTexture();
    // The built-in texture may be absent here. The expected ID is then 0, so the row for a point
    // light holds either way.
    const int attenuationID = attenuation != nullptr ? attenuation->GetInstanceID() : 0;
    // A cookie changes both the matrix kind and the keyword of a directional light, only the
    // keyword of a point light, and neither for a spot light, where just the texture differs.
    const struct { const char* name; LightType type; Texture* cookie; int textureID; LightMatrixKind kind; int keyword; } cases[] = {
        { "spot without cookie", kLightSpot, nullptr, 0, kLightMatrixSpot, 0 },
        { "spot with cookie", kLightSpot, square, square->GetInstanceID(), kLightMatrixSpot, 0 },
        { "directional", kLightDirectional, nullptr, 0, kLightMatrixDirectional, 1 },
        { "directional with cookie", kLightDirectional, square, square->GetInstanceID(), kLightMatrixDirectionalCookie, 2 },
        { "point", kLightPoint, nullptr, attenuationID, kLightMatrixPoint, 3 },
        { "point with cube cookie", kLightPoint, cube, cube->GetInstanceID(), kLightMatrixPoint, 4 },
    };
    for (const auto& row : cases)
    {
        Light* light = NewLight(row.type);
        light->SetCookie(row.cookie);
        EXPECT_EQ(light->GetLightTextureID(), row.textureID) << row.name;
        EXPECT_EQ(light->GetLightMatrixKind(), row.kind) << row.name;
        EXPECT_EQ(light->GetLightKeyword(), row.keyword) << row.name;

        // Only the light's own of the five light keywords is on; other keywords stay.
        g_ShaderKeywords.SetMask(0x1Fu | (1u << 10));
        // The mask starts with all five light bits and the foreign bit 10 set, so the call has to
        // clear as well as set. For keyword 3 the result is 0x8 | 0x400 = 0x408.
        light->SetLightKeyword();
        EXPECT_EQ(g_ShaderKeywords.GetMask(), (1u << row.keyword) | (1u << 10)) << row.name;
    }
    // The keyword mask is global, and bit 10 would otherwise stay on for later tests.
    g_ShaderKeywords.Reset();

    // An area light keeps what the light had.
    Light* light = NewLight(kLightDirectional);
    // The matrix kind and the keyword were worked out while the light was directional. Turning it
    // into an area light must not recompute or clear them.
    light->SetType(kLightArea);
    EXPECT_EQ(light->GetLightMatrixKind(), kLightMatrixDirectional);
    EXPECT_EQ(light->GetLightKeyword(), 1);
    EXPECT_EQ(light->GetLightmappingForBake(), kLightmappingBakedOnly);
}

TEST_F(LightTest, CookiesThatDoNotFitTheLightAreDropped)
{
    Texture2D* wide = NewTexture2D(256, 128);
    Texture2D* square = NewTexture2D(64, 64);
    Cubemap* cube = Make<Cubemap>(kCubemapClassID);
    cube->Reset();
    const char* const kSquareMessage = "Spotlight cookies must be square (width and height must be equal)";
    // A spot light takes a square 2D texture, a directional light a 2D texture of either shape
    // here, and a point light a cube map. Only the shape mismatch is reported; a texture of the
    // wrong dimension is dropped without the message.
    const struct { const char* name; LightType type; Texture* cookie; bool kept; int messages; } cases[] = {
        { "spot, 256 by 128", kLightSpot, wide, false, 1 },
        { "spot, square", kLightSpot, square, true, 0 },
        { "spot, cube map", kLightSpot, cube, false, 0 },
        { "directional, 256 by 128", kLightDirectional, wide, true, 0 },
        { "directional, cube map", kLightDirectional, cube, false, 0 },
        { "point, 2D", kLightPoint, square, false, 0 },
        { "point, cube map", kLightPoint, cube, true, 0 },
    };
    for (const auto& row : cases)
    {
        Light* light = NewLight(row.type);
        // A new capture in every row starts the count at 0.
        TestLogCapture log;
        light->SetCookie(row.cookie);
        EXPECT_EQ(light->GetCookie(), row.kept ? row.cookie : nullptr) << row.name;
        EXPECT_EQ(log.Count(kSquareMessage), row.messages) << row.name;
        // A second check of a kept cookie says nothing new.
        light->CheckConsistency();
        // The count must also stay at 1 for the dropped texture: the cookie is already null by
        // now, so the check has nothing left to report.
        EXPECT_EQ(log.Count(kSquareMessage), row.messages) << row.name;
    }
}

TEST_F(LightTest, LightMatrixScalesByTheRangeAndProjectsTheCone)
{
    Matrix4x4f worldToLight;
    worldToLight.SetIdentity();
    // Half of the default spot angle of 30 degrees, in radians. The cone's edge lies at this angle
    // from the light's axis.
    const float h = 15.0f / 180.0f * 3.14159265f;
    const struct { const char* name; LightType type; Vector3f point; Vector3f expected; } cases[] = {
        // The cone's edge lands at 0.5 after the projective divide, at every distance.
        { "spot, cone edge at 5", kLightSpot, Vector3f(5.0f * std::tan(h), 0.0f, 5.0f), Vector3f(0.5f, 0.0f, 0.5f / std::tan(h)) },
        { "spot, cone edge at 10", kLightSpot, Vector3f(0.0f, 10.0f * std::tan(h), 10.0f), Vector3f(0.0f, 0.5f, 0.5f / std::tan(h)) },
        { "point, at the range", kLightPoint, Vector3f(10.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) },
        { "point, half way", kLightPoint, Vector3f(0.0f, -5.0f, 5.0f), Vector3f(0.0f, -0.5f, 0.5f) },
    };
    for (const auto& row : cases)
    {
        Light* light = NewLight(row.type);
        Matrix4x4f out;
        light->GetMatrix(&worldToLight, &out);
        // The rows are multiplied out by hand because the divide needs w. At a depth of 5 the
        // cone's edge is at x = 5 × tan 15° ≈ 1.34, and x / w has to come to 0.5. A point light
        // with a range of 10 scales by 1/10, so −5 becomes −0.5.
        const float x = out.Get(0, 0) * row.point.x + out.Get(0, 1) * row.point.y + out.Get(0, 2) * row.point.z + out.Get(0, 3);
        const float y = out.Get(1, 0) * row.point.x + out.Get(1, 1) * row.point.y + out.Get(1, 2) * row.point.z + out.Get(1, 3);
        const float z = out.Get(2, 0) * row.point.x + out.Get(2, 1) * row.point.y + out.Get(2, 2) * row.point.z + out.Get(2, 3);
        const float w = out.Get(3, 0) * row.point.x + out.Get(3, 1) * row.point.y + out.Get(3, 2) * row.point.z + out.Get(3, 3);
        EXPECT_NEAR(x / w, row.expected.x, 1e-5f) << row.name;
        EXPECT_NEAR(y / w, row.expected.y, 1e-5f) << row.name;
        EXPECT_NEAR(z / w, row.expected.z, 1e-4f) << row.name;
    }

    // A directional cookie of size 10 tiles every 10 units around (0.5, 0.5); no cookie, no matrix.
    Light* directional = NewLight(kLightDirectional);
    // The scale by 7 is a marker: if GetMatrix wrote anything for a light without a cookie, an
    // element would differ from it.
    Matrix4x4f untouched;
    untouched.SetScale(Vector3f(7.0f, 7.0f, 7.0f));
    Matrix4x4f out = untouched;
    directional->GetMatrix(&worldToLight, &out);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], untouched[i]) << i;
    // The tiling follows the light's cookie size of 10, not the 8 by 8 pixels of the texture.
    directional->SetCookie(NewTexture2D(8, 8));
    directional->GetMatrix(&worldToLight, &out);
    // x is 10 / 10 + 0.5 = 1.5 and y is −5 / 10 + 0.5 = 0. The depth of 3 is flattened to 0.
    const Vector3f tiled = out.MultiplyPoint3(Vector3f(10.0f, -5.0f, 3.0f));
    EXPECT_NEAR(tiled.x, 1.5f, 1e-6f);
    EXPECT_NEAR(tiled.y, 0.0f, 1e-6f);
    EXPECT_NEAR(tiled.z, 0.0f, 1e-6f);
}

TEST_F(LightTest, VertexLightsProgramTheListedLightsSkippingNull)
{
    Light* first = NewLight(kLightPoint);
    first->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    Light* third = NewLight(kLightPoint);
    third->SetColor(ColorRGBAf(0.0f, 0.5f, 1.0f, 1.0f));
    Attach(first, Vector3f(1.0f, 2.0f, 3.0f));
    Attach(third, Vector3f(-1.0f, 0.0f, 0.0f));
    // Cleared after the lights are attached, so that the trace holds only the calls of
    // SetupVertexLights.
    device.trace.clear();
    SetupVertexLights(std::vector<Light*> { first, nullptr, third });
    // A null entry uses up no device slot: the third list entry becomes light 1, and the lights
    // from slot 2 on are switched off.
    EXPECT_EQ(device.trace, (std::vector<std::string> { "SetAmbient", "SetLight 0", "SetLight 1", "DisableLights 2" }));
    // The diffuse parameters follow one another by slot, so + 1 reads slot 1. It must hold the
    // colour of the third entry, which proves that the slots close up over the null.
    const Vector4f& secondColor = device.GetBuiltinParamValues().GetVectorParam((BuiltinShaderVectorParam)(kShaderVecLight0Diffuse + 1));
    EXPECT_EQ(secondColor, Vector4f(0.0f, 0.5f, 1.0f, 1.0f));
}

TEST_F(LightTest, FixedFunctionLightOfEachKind)
{
    Light* spot = NewLight(kLightSpot);
    Attach(spot, Vector3f(1.0f, 2.0f, 3.0f));
    GfxVertexLight out;
    spot->ComputeGfxLight(out);
    // The w of 1 marks a position. The direction is +z, since the transform was not rotated.
    EXPECT_EQ(out.position, Vector4f(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(out.spotDirection, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(out.spotAngle, 30.0f);
    EXPECT_FLOAT_EQ(out.quadAtten, 0.25f);

    Light* directional = NewLight(kLightDirectional);
    Attach(directional, Vector3f(5.0f, 5.0f, 5.0f));
    // The structure filled by the spot light is used again, so the −1 and 0 below show that the
    // directional light overwrites the spot angle and attenuation.
    directional->ComputeGfxLight(out);
    // With w = 0 the field carries a direction, and the light's place at (5, 5, 5) does not enter
    // into it.
    EXPECT_EQ(out.position, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(out.spotAngle, -1.0f);
    EXPECT_EQ(out.quadAtten, 0.0f);

    // Another type says so and leaves the kind's own fields alone.
    Light* odd = NewLight((LightType)7);
    // The fields are filled with marker values beforehand, so that any write to them shows. The
    // type itself is still copied, even though it is not a supported one.
    GfxVertexLight untouched;
    untouched.position = Vector4f(9.0f, 9.0f, 9.0f, 9.0f);
    untouched.spotAngle = 42.0f;
    untouched.quadAtten = 3.0f;
    TestLogCapture log;
    odd->ComputeGfxLight(untouched);
    EXPECT_EQ(log.Count("Unsupported light type"), 1) << log.Text();
    EXPECT_EQ(untouched.type, 7);
    EXPECT_EQ(untouched.position, Vector4f(9.0f, 9.0f, 9.0f, 9.0f));
    EXPECT_EQ(untouched.spotAngle, 42.0f);
    EXPECT_EQ(untouched.quadAtten, 3.0f);
}

TEST_F(LightTest, ScissorRectangleCoversTheLightsPartOfTheViewport)
{
    device.trace.clear();
    // The light's rectangle is a fraction of the viewport: x is 0.25 × 200 = 50, y is 0.5 × 100 =
    // 50, and the size is 100 by 25. With the flag true the viewport's origin is left out; with
    // false it is added, giving 60 and 70.
    SetLightScissorRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(10.0f, 20.0f, 200.0f, 100.0f), true, device);
    SetLightScissorRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(10.0f, 20.0f, 200.0f, 100.0f), false, device);
    const int previous[4] = { 1, 2, 3, 4 };
    // With true the previous rectangle is set again; with false the scissor is switched off and
    // the rectangle is ignored.
    ClearScissorRect(true, previous, device);
    ClearScissorRect(false, previous, device);
    EXPECT_EQ(device.trace, (std::vector<std::string> { "SetScissorRect 50 50 100 25", "SetScissorRect 60 70 100 25", "SetScissorRect 1 2 3 4", "DisableScissor" }));
}

TEST_F(LightTest, EnabledLightIsListedAndKeepsItsHaloWhereItIs)
{
    StoredLight stored;
    stored.drawHalo = true;
    stored.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    stored.range = 10.0f;
    Light* light = LoadLight(stored);
    ASSERT_NE(light, nullptr);
    // A handle of 0 means no halo. Loading alone gives none, although drawHalo is stored as true;
    // the light has to come on first.
    EXPECT_EQ(light->GetHaloHandle(), 0);
    Korva::GameObject* lamp = Attach(light, Vector3f(1.0f, 2.0f, 3.0f), 4);

    EXPECT_TRUE(light->GetManagerNode().IsInList());
    ASSERT_EQ(m_HaloManager->GetHalos().size(), 1u);
    const HaloManager::Halo& halo = m_HaloManager->GetHalos()[0];
    // Red is 1 × 0.5 × 255 = 127.5, stored as 128; green is 63.75, stored as 64; blue is 31.875,
    // stored as 32. Alpha is scaled by the halo strength as well.
    EXPECT_EQ(halo.handle, light->GetHaloHandle());
    // Colour times intensity × halo strength (0.5) × alpha; size halo strength × range.
    EXPECT_EQ(halo.color, ColorRGBA32(128, 64, 32, 128));
    EXPECT_EQ(halo.size, 5.0f);
    EXPECT_EQ(halo.layers, 1u << 4);
    EXPECT_EQ(halo.position, Vector3f(1.0f, 2.0f, 3.0f));

    // Only the transform is touched here; the light and its halo have to follow without a call on
    // the light itself.
    lamp->GetComponentT<Transform>()->SetLocalPosition(Vector3f(-4.0f, 0.0f, 8.0f));
    EXPECT_EQ(light->GetWorldPosition(), Vector3f(-4.0f, 0.0f, 8.0f));
    EXPECT_EQ(m_HaloManager->GetHalos()[0].position, Vector3f(-4.0f, 0.0f, 8.0f));

    // Disabling must undo both registrations and reset the handle, so that enabling again adds
    // exactly one halo.
    light->SetEnabled(false);
    EXPECT_FALSE(light->GetManagerNode().IsInList());
    EXPECT_TRUE(m_HaloManager->GetHalos().empty());
    EXPECT_EQ(light->GetHaloHandle(), 0);
    light->SetEnabled(true);
    EXPECT_TRUE(light->GetManagerNode().IsInList());
    EXPECT_EQ(m_HaloManager->GetHalos().size(), 1u);
}

TEST_F(LightTest, FlareOfADirectionalLightFacesAlongTheLight)
{
    Flare* flare = Make<Flare>(kFlareClassID);
    Light* light = NewLight(kLightDirectional);
    light->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    light->SetFlare(flare);
    EXPECT_EQ(light->GetFlareHandle(), -1) << "no flare while the light is not on an active game object";
    Attach(light, Vector3f(3.0f, 3.0f, 3.0f), 2);
    // Flare handles are indices into the flare list, so 0 is a valid one and −1 means none, unlike
    // halo handles.
    ASSERT_GE(light->GetFlareHandle(), 0);
    const FlareManager::FlareEntry& entry = FlareManager::Get().GetFlares()[(size_t)light->GetFlareHandle()];
    EXPECT_TRUE(entry.used);
    EXPECT_TRUE(entry.directional);
    // For a directional entry this field holds the light's +z direction, not its place at (3, 3,
    // 3).
    EXPECT_EQ(entry.position, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(entry.flare, flare->GetInstanceID());
    EXPECT_EQ(entry.brightness, 1.0f);
    EXPECT_EQ(entry.fadeSpeed, 3.0f);
    EXPECT_EQ(entry.layerMask, 1u << 2);
    EXPECT_EQ(entry.ignoreMask, 6u);
    ExpectColor(entry.color, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), "flare colour");

    // Kept aside because removing the flare sets the light's own handle to −1. The entry stays in
    // the list and is only marked unused, so the old index can still be looked up.
    const int handle = light->GetFlareHandle();
    light->SetFlare(nullptr);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    EXPECT_FALSE(FlareManager::Get().GetFlares()[(size_t)handle].used);
}

TEST_F(LightTest, LightManagerListsEnabledLightsInTheOrderTheyCameOn)
{
    Light* a = NewLight(kLightPoint);
    Light* b = NewLight(kLightSpot);
    Attach(a, Vector3f(0.0f, 0.0f, 0.0f));
    Attach(b, Vector3f(0.0f, 0.0f, 0.0f));
    // Turning the first light off and on again moves it to the end of the list, hence b before a.
    a->SetEnabled(false);
    a->SetEnabled(true);
    std::vector<Light*> listed;
    // The whole list is compared, so lights of earlier tests must have left the shared manager
    // before this one starts.
    for (const ListNode<Light>* node = GetLightManager().GetAllLights().begin(); node != GetLightManager().GetAllLights().end(); node = node->GetNext())
        listed.push_back(node->GetData());
    EXPECT_EQ(listed, (std::vector<Light*> { b, a }));
}
