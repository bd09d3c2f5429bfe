// Render settings and graphics settings: the fog values pushed to the shader globals and the
// device by mode, the flares' fog factor, the ambient handed to the device in both colour
// spaces, consistency, the stored forms (the old "m_Ambient" name among them) and the
// always-included shader list.
#include "Runtime/Camera/RenderSettings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Keeps the last ambient handed to the device, so a test can read back what SetupAmbient computed;
// everything else is left to the base device.
class AmbientRecordingDevice : public RecordingGfxDevice
{
public:
    void SetAmbient(const float* values) override { ambient = Vector4f(values[0], values[1], values[2], values[3]); }
    // SetupAmbient gives no negative components for the colours used here, so -1 shows that no
    // ambient has arrived.
    Vector4f ambient = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
};

// The fields of a settings file that still names its ambient "m_Ambient".
struct OldRenderSettings
{
    // The values differ from the RenderSettings defaults, so a field that failed to load would
    // show: fog is on instead of off, and the linear end is 50 instead of 300.
    bool fog = true;
    ColorRGBAf fogColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f);
    // Stored as a plain number, as RenderSettings stores its mode; 1 reads back as kFogLinear.
    int fogMode = 1;
    float fogDensity = 0.25f;
    float linearStart = 5.0f;
    float linearEnd = 50.0f;
    ColorRGBAf ambient = ColorRGBAf(0.4f, 0.5f, 0.6f, 1.0f);
    PPtr<Korva::Material> sky;
    float haloStrength = 3.0f;
    float flareStrength = 0.75f;
    float flareFadeSpeed = 2.0f;
    PPtr<Texture2D> halo;
    PPtr<Texture2D> cookie;

    // Mirrors RenderSettings::Transfer in order, names and flags, except for the ambient's name. A
    // field added there belongs here only if the old layout had it too.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fog, "m_Fog", (TransferMetaFlags)2048);
        // Pads after the single bool, at the same place as in RenderSettings, so the colour that
        // follows starts aligned.
        transfer.Align();
        transfer.Transfer(fogColor, "m_FogColor", (TransferMetaFlags)2048);
        transfer.Transfer(fogMode, "m_FogMode", (TransferMetaFlags)2048);
        transfer.Transfer(fogDensity, "m_FogDensity", (TransferMetaFlags)2048);
        transfer.Transfer(linearStart, "m_LinearFogStart", (TransferMetaFlags)2048);
        transfer.Transfer(linearEnd, "m_LinearFogEnd", (TransferMetaFlags)2048);
        transfer.Transfer(ambient, "m_Ambient", (TransferMetaFlags)2048);
        transfer.Transfer(sky, "m_SkyboxMaterial", (TransferMetaFlags)2048);
        transfer.Transfer(haloStrength, "m_HaloStrength");
        transfer.Transfer(flareStrength, "m_FlareStrength");
        transfer.Transfer(flareFadeSpeed, "m_FlareFadeSpeed");
        transfer.Transfer(halo, "m_HaloTexture");
        transfer.Transfer(cookie, "m_SpotCookie");
    }
};

// Gives each test a recording device and restores the global fog mode afterwards, since every fog
// setter and every waking settings object overwrites it.
class RenderSettingsTest : public GameObjectFixture
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        // Installed before any settings exist: without a device ApplyFog stops after the global
        // mode and SetupAmbient does nothing.
        SetGfxDevice(&device);
        m_SavedFogMode = Tintcraft::g_GlobalFogMode;
    }
    void TearDown() override
    {
        Tintcraft::g_GlobalFogMode = m_SavedFogMode;
        m_Files.Clear();
        GameObjectFixture::TearDown();
        // Uninstalled last, so the cleanup above still has a device, but before the member itself
        // is destroyed, which would leave the global pointer dangling.
        SetGfxDevice(nullptr);
    }

    RenderSettings* MakeSettings()
    {
        RenderSettings* settings = Make<RenderSettings>(kRenderSettingsClassID);
        // Starts each test from the known defaults. Reset applies no fog, so the device holds
        // nothing of these settings until a test calls a setter.
        settings->Reset();
        return settings;
    }

    // Reading x is enough for the start, end and density, whose four components are all equal.
    float Fog(BuiltinShaderVectorParam param) { return device.GetBuiltinParamValues().GetVectorParam(param).x; }

    AmbientRecordingDevice device;
    LightingTestFiles m_Files{"RenderSettingsTest"};

private:
    FogMode m_SavedFogMode = kFogDisabled;
};
}

TEST_F(RenderSettingsTest, FogReachesTheShaderGlobalsAndTheDeviceByMode)
{
    RenderSettings* settings = MakeSettings();
    // Neither the defaults (0, 300, 0.01) nor the values for fog switched off, so each expectation
    // can be met only by these calls.
    settings->SetLinearFogStart(5.0f);
    settings->SetLinearFogEnd(50.0f);
    settings->SetFogDensity(0.5f);
    const struct
    {
        const char* name;
        bool fog;
        FogMode mode;
        FogMode globalMode;
        float start, end, density;
    } cases[] = {
        { "off, exponential", false, kFogExp, kFogDisabled, 10000.0f, 20000.0f, 0.0f },
        { "linear", true, kFogLinear, kFogLinear, 5.0f, 50.0f, 0.5f },
        { "exponential", true, kFogExp, kFogExp, 5.0f, 50.0f, 0.5f },
        { "squared", true, kFogExp2, kFogExp2, 5.0f, 50.0f, 0.5f },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Both setters apply the fog, and only the state after the second is checked. In the
        // linear row the fog is still off from the row before when the mode changes, so it is
        // SetUseFog that makes the mode effective.
        settings->SetFogMode(row.mode);
        settings->SetUseFog(row.fog);
        EXPECT_EQ(Tintcraft::g_GlobalFogMode, row.globalMode);
        EXPECT_EQ(Fog(kShaderVecFogStart), row.start);
        EXPECT_EQ(Fog(kShaderVecFogEnd), row.end);
        EXPECT_EQ(Fog(kShaderVecFogDensity), row.density);
        EXPECT_EQ(device.GetBuiltinParamValues().GetVectorParam(kShaderVecFogColor).x, 0.5f) << "the colour in every mode";
        if (!row.fog)
        {
            // Zero comes from the flag alone: density 0.5 at distance 100 would otherwise give a
            // factor of practically 1.
            EXPECT_EQ(settings->CalcFogFactor(100.0f), 0.0f);
        }
    }
}

TEST_F(RenderSettingsTest, FlaresFadeByTheSameCurveInEveryFogMode)
{
    RenderSettings* settings = MakeSettings();
    settings->SetUseFog(true);
    settings->SetFogDensity(0.01f);
    for (FogMode mode : { kFogLinear, kFogExp, kFogExp2 })
    {
        settings->SetFogMode(mode);
        // 0.01 * 100 = 1, so the expected factor is 1 - exp(-1) whichever mode is set.
        EXPECT_NEAR(settings->CalcFogFactor(100.0f), 1.0f - std::exp(-1.0f), 1e-6f) << "mode " << mode;
    }
    EXPECT_NEAR(settings->CalcFogFactor(100.0f), 0.632f, 0.001f);
}

TEST_F(RenderSettingsTest, AmbientReachesTheDeviceHalvedInTheActiveColorSpace)
{
    RenderSettings* settings = MakeSettings();
    settings->SetAmbientLight(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    settings->SetupAmbient();
    // In gamma space the colour passes unconverted, so only the halving shows: 0.5 becomes 0.25
    // and alpha 1 becomes 0.5.
    EXPECT_FLOAT_EQ(device.ambient.x, 0.25f) << "gamma space";
    EXPECT_FLOAT_EQ(device.ambient.w, 0.5f);

    PlayerSettings player(kMemBaseObject, kCreateOnMainThread);
    player.SetUsePlayerLog(false);
    player.m_ActiveColorSpace = kLinearColorSpace;
    // The capabilities are shared beyond this test, so the string is kept and put back at the end.
    const std::string savedExtensions = GetGraphicsCaps().extensions;
    GetGraphicsCaps().extensions = " GL_EXT_texture_sRGB GL_ARB_framebuffer_sRGB ";
    // Checks the setup first: if the active space were still gamma, the numbers below would fail
    // for a reason that has nothing to do with SetupAmbient.
    ASSERT_EQ(GetActiveColorSpace(), kLinearColorSpace);
    settings->SetupAmbient();
    // 0.5 in gamma space is about 0.214 in linear space, and half of that is 0.107.
    EXPECT_NEAR(device.ambient.x, 0.107f, 0.001f) << "linear space";
    EXPECT_NEAR(device.ambient.z, 0.107f, 0.001f);
    EXPECT_FLOAT_EQ(device.ambient.w, 0.5f) << "alpha is never converted";
    GetGraphicsCaps().extensions = savedExtensions;
}

TEST_F(RenderSettingsTest, ConsistencyKeepsDensityAndHaloStrengthInRange)
{
    RenderSettings* settings = MakeSettings();
    const struct
    {
        // One value below the range, one inside and one above. All are exact in binary floating
        // point, so the results can be compared with EXPECT_EQ.
        float stored, kept;
    } cases[] = { { -0.5f, 0.0f }, { 0.25f, 0.25f }, { 4.0f, 1.0f } };
    for (const auto& row : cases)
    {
        // The setters do not clamp, which is what lets the out-of-range values reach
        // CheckConsistency.
        settings->SetFogDensity(row.stored);
        settings->SetHaloStrength(row.stored);
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetFogDensity(), row.kept) << row.stored;
        EXPECT_EQ(settings->GetHaloStrength(), row.kept) << row.stored;
    }
}

TEST_F(RenderSettingsTest, AFileWithTheOldAmbientNameLoadsItsAmbient)
{
    OldRenderSettings stored;
    DataFileBuilder builder;
    // The old layout is written under the class ID of RenderSettings, so loading it creates a real
    // settings object, which matches the fields by name.
    builder.AddValue(1, kRenderSettingsClassID, "RenderSettings", stored);
    RenderSettings* settings = ClassTestedCast<RenderSettings>(m_Files.LoadFirst(builder));
    ASSERT_NE(settings, nullptr);
    // The default ambient is 0.2 grey, so a match shows that the name conversion carried the value
    // across.
    EXPECT_EQ(settings->GetAmbientLight(), stored.ambient);
    EXPECT_TRUE(settings->GetUseFog());
    EXPECT_EQ(settings->GetFogMode(), kFogLinear);
    EXPECT_EQ(settings->GetLinearFogEnd(), 50.0f);
    EXPECT_EQ(settings->GetFlareFadeSpeed(), 2.0f);
    EXPECT_EQ(Tintcraft::g_GlobalFogMode, kFogLinear) << "waking applies the fog";
}

TEST_F(RenderSettingsTest, TheStoredFormRoundTrips)
{
    RenderSettings* written = MakeSettings();
    // Each value set here differs from its default, so equality after loading cannot come from the
    // constructor.
    written->SetUseFog(true);
    written->SetFogColor(ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f));
    written->SetAmbientLight(ColorRGBAf(0.7f, 0.6f, 0.5f, 1.0f));
    written->SetFlareStrength(0.25f);
    DataFileBuilder builder;
    builder.AddObject(1, *written);
    RenderSettings* read = ClassTestedCast<RenderSettings>(m_Files.LoadFirst(builder));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetUseFog());
    EXPECT_EQ(read->GetFogColor(), ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f));
    EXPECT_EQ(read->GetAmbientLight(), ColorRGBAf(0.7f, 0.6f, 0.5f, 1.0f));
    EXPECT_EQ(read->GetFlareStrength(), 0.25f);
    // Never set above: the default mode must survive the trip as well.
    EXPECT_EQ(read->GetFogMode(), kFogExp2);
}

TEST_F(RenderSettingsTest, AlwaysIncludedShadersAnswerByInstanceID)
{
    GraphicsSettings* settings = Make<GraphicsSettings>(kGraphicsSettingsClassID);
    Shader* a = Make<Shader>(kShaderClassID);
    Shader* b = Make<Shader>(kShaderClassID);
    EXPECT_FALSE(settings->IsAlwaysIncludedShader(PPtr<Shader>(a))) << "an empty list";
    EXPECT_FALSE(settings->IsAlwaysIncludedShader(PPtr<Shader>())) << "an empty list and no shader";

    GraphicsSettings::ShaderArray shaders{ MemLabelId(kMemRendererId) };
    // The order b, a, b lists one shader twice, so a list that dropped duplicates or sorted its
    // entries would show in the checks after loading.
    shaders.push_back(PPtr<Shader>(b));
    shaders.push_back(PPtr<Shader>(a));
    shaders.push_back(PPtr<Shader>(b));
    settings->SetAlwaysIncludedShaders(shaders);
    EXPECT_TRUE(settings->IsAlwaysIncludedShader(PPtr<Shader>(a)));
    EXPECT_TRUE(settings->IsAlwaysIncludedShader(PPtr<Shader>(b))) << "listed twice";
    EXPECT_FALSE(settings->IsAlwaysIncludedShader(PPtr<Shader>()));

    DataFileBuilder builder;
    // The shaders are written along with the settings, so that the references in the stored list
    // have objects to point to.
    builder.AddObject(2, *a);
    builder.AddObject(3, *b);
    builder.AddObject(1, *settings);
    GraphicsSettings* read = ClassTestedCast<GraphicsSettings>(m_Files.LoadFirst(builder));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetAlwaysIncludedShaders().size(), 3u);
    // Loaded entries are compared with each other, not with a and b, because loading may give the
    // objects other instance IDs. The pattern b, a, b must still hold: first equals third and
    // differs from second.
    EXPECT_EQ(read->GetAlwaysIncludedShaders()[0], read->GetAlwaysIncludedShaders()[2]);
    EXPECT_NE(read->GetAlwaysIncludedShaders()[0], read->GetAlwaysIncludedShaders()[1]);
    read->Reset();
    EXPECT_EQ(read->GetAlwaysIncludedShaders().size(), 3u) << "a reset keeps the list";
}
