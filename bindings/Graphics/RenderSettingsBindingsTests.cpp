// Tests of the RenderSettings and QualitySettings internal calls: level selection clamped and
// remembered, a level applied again at either end, the clamped and unclamped setters, resolution
// requests only for a changed anti-aliasing, settings stored without levels, fog reaching the
// device, and a destroyed sky material clearing the sky.
#include "bindings/BindingTestEnvironment.h"

#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Framework/RecordingGfxDevice.h"
#include "Tests/Framework/TemporaryEnvironment.h"
#include "bindings/Graphics/SettingsScriptsTestUtility.h"

namespace RenderSettingsBindingsTests
{
using SettingsScripts::CallText;
using SettingsScripts::CallValue;

namespace
{
// The key under which the selected level is read back. The tests read it with a default of -1, so
// a level that was never stored can't pass for a stored level 0.
const char kQualityPreference[] = "KorvaGraphicsQuality";

// The six default levels current at "Good", a windowless 320 x 240 screen, a recording device and
// preferences in a folder of the test's own.
class QualityBindings : public TemporaryEnvironmentTest
{
protected:
    QualityBindings() : TemporaryEnvironmentTest("korva-quality-bindings", { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" } }) {}

    // The base sets up the redirected folders first, and the preferences are dropped only after
    // that. The recording device is in place before the settings and the screen exist, so work
    // they hand to the device is recorded.
    void SetUp() override
    {
        TemporaryEnvironmentTest::SetUp();
        ASSERT_NE(nullptr, SettingsScripts::Image());
        PlayerPrefs::StaticDestroy();
        SetGfxDevice(&m_Device);
        m_Quality = m_Objects.Make<QualitySettings>();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        m_Screen = KORVA_NEW(ScreenManager, kMemManager)();
        SetScreenManager(m_Screen);
        // This gives the screen a known size, which the anti-aliasing test expects to see
        // requested again.
        ASSERT_TRUE(m_Screen->SetResolutionImmediate(320, 240, false, 0));
    }

    // The context pointers are cleared before DestroyAll, so neither manager slot points at a
    // destroyed object. The device is detached here because m_Device ends with the fixture.
    void TearDown() override
    {
        SetScreenManager(nullptr);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        m_Objects.DestroyAll();
        SetGfxDevice(nullptr);
        PlayerPrefs::StaticDestroy();
        TemporaryEnvironmentTest::TearDown();
    }

    // The script method takes its int by address, as Mono's invocation passes value types. The
    // answer is the level that the script reports after selecting.
    int Select(int index)
    {
        return CallValue<int>("QualityCases", "Select", { &index });
    }

    RecordingGfxDevice m_Device;
    SettingsScripts::MadeObjects m_Objects;
    QualitySettings* m_Quality = nullptr;
    ScreenManager* m_Screen = nullptr;
};
}

TEST_F(QualityBindings, AnIndexOutsideTheListSelectsItsNearestEndAndIsRemembered)
{
    // With six levels the valid indices are 0 to 5, so -5 gives 0 and 100 gives 5. The rows share
    // one fixture, and the last has to move the selection from 5 back to 2.
    const struct { const char* name; int index; int selected; } rows[] = {
        { "below the list", -5, 0 },
        { "past the list", 100, 5 },
        { "inside", 2, 2 },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.selected, Select(row.index)) << row.name;
        EXPECT_EQ(row.selected, m_Quality->GetCurrentIndex()) << row.name;
        // The remembered value is the clamped one: after a request for 100 the preference holds 5.
        EXPECT_EQ(row.selected, PlayerPrefs::GetInt(kQualityPreference, -1)) << row.name;
    }
}

// The master texture limit is the level's own once the level is applied.
TEST_F(QualityBindings, StepsPastEitherEndApplyTheLevelAgain)
{
    Select(5);
    // The limit is moved away from what Select applied. The index stays at 5, so the comparison
    // below shows that Increase applied the level again, provided the level's own value is not 6.
    Texture::SetMasterTextureLimit(6, false);
    EXPECT_EQ(5, CallValue<int>("QualityCases", "Increase"));
    EXPECT_EQ(m_Quality->GetQualitySettings()[5].textureQuality, Texture::GetMasterTextureLimit());

    Select(0);
    Texture::SetMasterTextureLimit(6, false);
    EXPECT_EQ(0, CallValue<int>("QualityCases", "Decrease"));
    EXPECT_EQ(m_Quality->GetQualitySettings()[0].textureQuality, Texture::GetMasterTextureLimit());
    EXPECT_EQ(0, PlayerPrefs::GetInt(kQualityPreference, -1));
    // The limit is static state that outlives the fixture, so it is put back to 0 for later tests.
    Texture::SetMasterTextureLimit(0, false);
}

TEST_F(QualityBindings, SettersClampWhereTheSettingsDoAndStoreTheRestAsGiven)
{
    // Each entry is a setting with the value given, then the value read back: 3 cascades become 2
    // and 9 become 4, a distance of -10 becomes 0, and 50 frames become 10. The pixel light count
    // of -3 comes back unchanged.
    EXPECT_EQ("cascades3=2;cascades0=1;cascades9=4;projection5=1;distance-10=0;frames50=10;frames-7=-1;frames3=3;"
              "pixelLights-3=-3;budget7=7;softVegetation=false",
        CallText("QualityCases", "Clamps"));
    // The last frame count the script set, 3, is also what the device received.
    EXPECT_EQ(3, m_Device.GetMaxBufferedFrames());
    // Only the current level changed.
    EXPECT_EQ(2, m_Quality->GetQualitySettings()[4].shadowCascades);
    EXPECT_EQ(4, m_Quality->GetQualitySettings()[3].shadowCascades);
}

TEST_F(QualityBindings, AntiAliasingAsksForTheResolutionOnlyWhenItChanges)
{
    // Setting the value already in force must leave the requested width at -1, which stands for no
    // request.
    const int current = m_Quality->GetCurrent().antiAliasing;
    CallText("QualityCases", "SetAntiAliasing", { const_cast<int*>(&current) });
    EXPECT_EQ(-1, m_Screen->GetRequestedWidth());

    // A changed sample count asks for the size the screen already has, 320 x 240, and is stored in
    // the current level.
    int samples = 4;
    CallText("QualityCases", "SetAntiAliasing", { &samples });
    EXPECT_EQ(320, m_Screen->GetRequestedWidth());
    EXPECT_EQ(240, m_Screen->GetRequestedHeight());
    EXPECT_EQ(4, m_Quality->GetCurrent().antiAliasing);
}

// Stored settings whose list holds no level (current index 2, no levels, no stripped level) get
// the default level when they wake.
TEST_F(QualityBindings, SettingsStoredWithoutLevelsAnswerOneLevel)
{
    QualitySettings* stored = m_Objects.Make<QualitySettings>();
    // The twelve bytes are three little-endian 32-bit values: 2, 0 and 0.
    dynamic_array<uint8_t> bytes = SerializeTest::Bytes({ 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    ASSERT_TRUE(SerializeTest::ReadFromBytes<false>(*stored, bytes));
    // The list is still empty after reading, so the level seen below must come from AwakeFromLoad.
    ASSERT_EQ(0, stored->GetQualitySettingsCount());
    stored->AwakeFromLoad(kAwakeLoadedFromDisk);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, stored);
    EXPECT_EQ("names=Good;level=0;pixelLights=2;desired=0;active=0", CallText("QualityCases", "Levels"));
    EXPECT_EQ(0, Select(4));

    // Without any manager the same script calls answer an empty list and zeros.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    EXPECT_EQ("names=;level=0;pixelLights=0;desired=0;active=0", CallText("QualityCases", "Levels"));
}

namespace
{
// A recording device and a RenderSettings object installed as the current manager, with no screen
// or preferences.
class RenderSettingsBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, SettingsScripts::Image());
        SetGfxDevice(&m_Device);
        m_Settings = m_Objects.Make<RenderSettings>();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        m_Objects.DestroyAll();
        SetGfxDevice(nullptr);
        // The fog mode is a global that the fog test changes, so it is reset for whichever test
        // runs next.
        Tintcraft::g_GlobalFogMode = kFogDisabled;
    }

    // The density is the x component of the built-in fog density vector, as last written to the
    // device.
    float DeviceFogDensity() { return m_Device.GetBuiltinParamValues().GetVectorParam(kShaderVecFogDensity).x; }

    RecordingGfxDevice m_Device;
    SettingsScripts::MadeObjects m_Objects;
    RenderSettings* m_Settings = nullptr;
};
}

// The script reads back mode 3 and density 0.25 even with fog off, while the device gets the
// disabled mode and density 0. Turning fog on sends the stored values through.
TEST_F(RenderSettingsBindings, FogOffGivesTheDeviceNoFogWhateverTheMode)
{
    bool on = false;
    int mode = 3;
    EXPECT_EQ("fog=false;mode=3;density=0.25", CallText("QualityCases", "Fog", { &on, &mode }));
    EXPECT_EQ(kFogDisabled, Tintcraft::g_GlobalFogMode);
    EXPECT_EQ(0.0f, DeviceFogDensity());

    on = true;
    EXPECT_EQ("fog=true;mode=3;density=0.25", CallText("QualityCases", "Fog", { &on, &mode }));
    EXPECT_EQ(3, (int)Tintcraft::g_GlobalFogMode);
    EXPECT_EQ(0.25f, DeviceFogDensity());
}

// Nothing is ordered or clamped: a start of 30 stays beyond an end of 10, and the fade stays at
// -2.
TEST_F(RenderSettingsBindings, ValuesAreStoredAsGiven)
{
    EXPECT_EQ("fogColor=(0.5,0.25,1,1);ambient=(0.1,0.2,0.3,0.4);start=30;end=10;fade=-2", CallText("QualityCases", "RenderValues"));
    EXPECT_EQ(10.0f, m_Settings->GetLinearFogEnd());
}

TEST_F(RenderSettingsBindings, ADestroyedSkyMaterialClearsTheSky)
{
    Korva::Material* material = m_Objects.Make<Korva::Material>();
    material->SetName("Dusk");
    EXPECT_EQ("Dusk", CallText("QualityCases", "Skybox", { SettingsScripts::Wrap(material) }));
    EXPECT_EQ(material, m_Settings->GetSkyboxMaterial());

    // The wrapper is taken while the material lives, so the second call passes a script object
    // whose native side is gone.
    MonoObject* wrapper = SettingsScripts::Wrap(material);
    DestroySingleObject(material);
    EXPECT_EQ("null", CallText("QualityCases", "Skybox", { wrapper }));
    EXPECT_EQ(nullptr, m_Settings->GetSkyboxMaterial());
}

// This runs without a fixture and needs the manager pointer to be null, which the fixture above
// leaves behind in its TearDown. The script passes true and 2 and still reads false and 0.
TEST(RenderSettingsBindingsWithoutLevel, GettersAnswerZerosAndSettersDoNothing)
{
    ASSERT_NE(nullptr, SettingsScripts::Image());
    ASSERT_EQ(nullptr, GetRenderSettingsPtr());
    bool on = true;
    int mode = 2;
    EXPECT_EQ("fog=false;mode=0;density=0", CallText("QualityCases", "Fog", { &on, &mode }));
}
}
