// The built-in textures: their texel values, the defaults by dimension and the device binding.
#include "Runtime/Graphics/TextureTestFixture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/TexEnv.h"

namespace
{
// Builds the engine's built-in textures on a test device and compares single texels, default
// handles and bindings with worked values. The textures and their random generator are state
// shared between tests, so SetUp resets it and TearDown destroys the textures it finds, then
// resets again. Each test triggers generation itself, directly or through RenderSettings, and
// reads the results through the builtintex getters. 3D texture support is switched on meanwhile
// because the dither mask is a Texture3D.
class BuiltinTexturesTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        builtintex::ResetBuiltinTextureStateForTests();
        m_Saved3D = GetGraphicsCaps().has3DTexture;
        GetGraphicsCaps().has3DTexture = true;
    }
    void TearDown() override
    {
        // The textures are destroyed while the base fixture is still set up, and the reset
        // follows, so the next test generates new ones instead of meeting handles of destroyed
        // objects.
        dynamic_array<Object*, alignof(Object*)> made(kMemTempAlloc);
        Object::FindObjectsOfType(kTextureClassID, &made, false);
        for (Object* object : made)
            DestroySingleObject(object);
        builtintex::ResetBuiltinTextureStateForTests();
        GetGraphicsCaps().has3DTexture = m_Saved3D;
        TextureTest::TearDown();
    }
    // The cast is unchecked, so pass only textures that are a Texture2D; the dither mask is read
    // through Texture3D instead.
    static const uint8_t* Data(Texture* texture) { return static_cast<Texture2D*>(texture)->GetRawImageData(); }
    bool m_Saved3D = false;
};
}

TEST_F(BuiltinTexturesTest, TexelsHaveTheirValues)
{
    builtintex::GenerateBuiltinTextures();
    const uint8_t* halo = Data(builtintex::GetHaloTexture());
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(halo[32 * 64 + 32], 255);
    EXPECT_EQ(halo[32 * 64 + 0], 0);
    EXPECT_EQ(halo[0], 0);
    // Column 48 is halfway from the centre column 32 to the border at 64, where the halo still has
    // three quarters of full brightness: 0.75 * 255 = 191.25, stored as 191.
    EXPECT_EQ(halo[32 * 64 + 48], 191);

    const int columns[] = { 0, 1, 256, 512, 900, 1023 };
    const uint16_t expected16[] = { 65535, 63973, 9039, 4854, 960, 7 };
    const uint16_t* attenuation = reinterpret_cast<const uint16_t*>(Data(builtintex::GetAttenuationTexture()));
    EXPECT_EQ(static_cast<Texture2D*>(builtintex::GetAttenuationTexture())->GetTextureFormat(), kTexFormatAlpha16);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(attenuation[columns[i]], expected16[i]) << columns[i];

    const uint8_t* ramp = Data(builtintex::GetGrayscaleRampTexture());
    EXPECT_EQ(ramp[200 * 4], 200);
    EXPECT_EQ(ramp[(256 + 200) * 4 + 3], 200);
    EXPECT_EQ(builtintex::GetGrayscaleRampTexture()->GetSettings().m_WrapMode, 1);

    // The first texel comes from one xorshift step of the starting state.
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    // With x = 0, t is 0 and the step reduces to w ^ (w >> 19) = 0x714AC516. Its low 23 bits
    // divided by 8388607 give about 0.584 of a full turn. This holds only if the generator was
    // restarted in SetUp.
    const uint32_t t = x ^ (x << 11);
    x = y; y = z; z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    const float angle = (float)(w & 0x7FFFFF) * (1.0f / 8388607.0f) * 6.2831855f;
    const uint8_t* rotation = Data(builtintex::GetRandomRotationTexture());
    EXPECT_EQ(rotation[0], (uint8_t)(int)(std::clamp(std::cos(angle) * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f + 0.5f));
    EXPECT_EQ(rotation[2], (uint8_t)(int)(std::clamp(std::sin(angle) * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f + 0.5f));
    EXPECT_EQ(rotation[3], rotation[0]);

    Texture3D* dither = static_cast<Texture3D*>(builtintex::GetDitherMaskTexture());
    ASSERT_NE(dither, nullptr);
    // Sixteen slices cannot hold the seventeen counts from 0 to 16, so 8 is left out and slice 8
    // already lights 9 texels.
    const int lit[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16 };
    for (int slice = 0; slice < 16; ++slice)
    {
        int count = 0;
        for (int j = 0; j < 16; ++j)
            count += dither->GetData()[slice * 16 + j] == 255;
        EXPECT_EQ(count, lit[slice]) << slice;
    }
    EXPECT_EQ(dither->GetData()[16], 255) << "slice 1 lights texel 0 only";
}

TEST_F(BuiltinTexturesTest, Alpha8AttenuationWithoutAlpha16Support)
{
    const bool saved = GetGraphicsCaps().supportsTextureFormat[kTexFormatAlpha16];
    GetGraphicsCaps().supportsTextureFormat[kTexFormatAlpha16] = false;
    builtintex::GenerateBuiltinTextures();
    // The support flag matters only during generation and is put back before the checks, so a
    // failed one cannot leave it off for later tests.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatAlpha16] = saved;
    const int columns[] = { 0, 1, 256, 512, 900, 1023 };
    // These are the 16-bit values scaled to 255 and rounded: 960 / 65535 * 255 is about 3.7,
    // giving 4, and 7 gives 0.
    const uint8_t expected[] = { 255, 249, 35, 19, 4, 0 };
    const uint8_t* attenuation = Data(builtintex::GetAttenuationTexture());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(attenuation[columns[i]], expected[i]) << columns[i];
}

TEST_F(BuiltinTexturesTest, DefaultsAndBindingsAreMadeOnce)
{
    builtintex::GenerateBuiltinTextures();
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDim2D), 0u);
    EXPECT_EQ(builtintex::GetDefaultTexture(kTexDimAny), builtintex::GetDefaultTexture(kTexDim2D));
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDim3D), 0u);
    EXPECT_NE(builtintex::GetDefaultTexture(kTexDimCUBE), 0u);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(values.GetTexEnvParam(kShaderTexEnvWhite).GetTextureID(), builtintex::GetWhiteTexture()->GetTextureID());

    // Without a list the call only returns the count, which must not grow when generation is asked
    // for again.
    const int before = Object::FindObjectsOfType(kTextureClassID, nullptr, false);
    builtintex::GenerateBuiltinTextures();
    const int after = Object::FindObjectsOfType(kTextureClassID, nullptr, false);
    EXPECT_EQ(after, before);
}

TEST_F(BuiltinTexturesTest, MadeWhenTheRenderSettingsClassFinishesInitialising)
{
    // Null here shows that the reset took effect and that the textures below come from
    // PostInitializeClass.
    EXPECT_EQ(builtintex::GetHaloTexture(), nullptr);
    RenderSettings::PostInitializeClass();
    ASSERT_NE(builtintex::GetHaloTexture(), nullptr);
    ASSERT_NE(builtintex::GetAttenuationTexture(), nullptr);
    EXPECT_EQ(device.GetBuiltinParamValues().GetTexEnvParam(kShaderTexEnvWhite).GetTextureID(), builtintex::GetWhiteTexture()->GetTextureID());
}
