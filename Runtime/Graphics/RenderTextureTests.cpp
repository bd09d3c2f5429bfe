// Render textures without a drawing device: the corrections of waking, the global property
// binding and the setters' rules that need no surfaces.
#include "Runtime/Graphics/TextureTestFixture.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/SerializeTestUtility.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

using SerializeTest::LogCapture;

namespace
{
// Exercises what a render texture does from its description alone: the corrections made on waking,
// the refusals of setters, the size estimate and the binding in the global property sheet.
// Described makes each texture and hands ownership to the fixture, which destroys them all in
// TearDown, so a test must not destroy one itself. Tests that change the capability for mip
// generation save it first and restore it at the end.
class RenderTextureTest : public TextureTest
{
protected:
    RenderTexture* Described(void (*describe)(RenderTexture&))
    {
        // Creation wakes the texture with its defaults before describe runs, so the new settings
        // are still uncorrected when the texture is returned.
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>(kAwakeCreatedOrInstantiated);
        describe(*texture);
        m_Made.push_back(texture);
        return texture;
    }
    void TearDown() override
    {
        // The textures go before the base fixture is torn down.
        for (RenderTexture* texture : m_Made)
            DestroySingleObject(texture);
        TextureTest::TearDown();
    }
    std::vector<RenderTexture*> m_Made;
};
}

TEST_F(RenderTextureTest, WakingCorrectsTheDescription)
{
    // Each row spoils one part of the default description of 256 by 256 and states what waking
    // must make of it. In the repeat rows only the width changes: 24 forces the wrap mode from 0
    // to 1, while 32 leaves it.
    const struct
    {
        const char* name;
        void (*describe)(RenderTexture&);
        bool (*holds)(const RenderTexture&);
    } cases[] = {
        { "a cube takes its height from its width", [](RenderTexture& t) { t.SetDimension(kTexDimCUBE); t.SetWidth(64); t.SetHeight(16); },
            [](const RenderTexture& t) { return t.GetHeight() == 64; } },
        { "no size becomes one pixel", [](RenderTexture& t) { t.SetWidth(0); t.SetHeight(-3); t.SetVolumeDepth(0); },
            [](const RenderTexture& t) { return t.GetWidth() == 1 && t.GetHeight() == 1 && t.GetVolumeDepth() == 1; } },
        { "repeat on a non-power-of-two size clamps", [](RenderTexture& t) { t.SetWidth(24); t.GetSettings().m_WrapMode = 0; },
            [](const RenderTexture& t) { return t.GetSettings().m_WrapMode == 1; } },
        { "repeat on a power-of-two size stays", [](RenderTexture& t) { t.SetWidth(32); t.GetSettings().m_WrapMode = 0; },
            [](const RenderTexture& t) { return t.GetSettings().m_WrapMode == 0; } },
        { "a depth format has no mip maps and clamps", [](RenderTexture& t) { t.SetColorFormat(kRTFormatDepth); t.GetSettings().m_WrapMode = 0; },
            [](const RenderTexture& t) { return !t.GetMipMap() && t.GetSettings().m_WrapMode == 1; } },
    };
    for (const auto& row : cases)
    {
        RenderTexture* texture = Described(row.describe);
        // The second waking is the one under test, as it sees the settings that describe made.
        texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        EXPECT_TRUE(row.holds(*texture)) << row.name;
        // The texel size has to follow the corrected width: a cube 64 wide gives 1/64, and a zero
        // width raised to one pixel gives 1.
        EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / (float)texture->GetWidth()) << row.name;
    }
}

TEST_F(RenderTextureTest, GlobalPropertyBindingHasIdentityPlacement)
{
    Tintcraft::InitTintcraft();
    RenderTexture* texture = Described([](RenderTexture&) {});
    const Tintcraft::FastPropertyName name("_RenderTextureGlobalBinding");
    Tintcraft::g_GlobalProperties->SetTexture(name, texture);
    // Scale and offset are moved away from identity first, so the checks below fail unless
    // SetGlobalProperty resets them.
    Tintcraft::g_GlobalProperties->SetTextureScale(name, 2.0f, 3.0f);
    Tintcraft::g_GlobalProperties->SetTextureOffset(name, 0.5f, 0.25f);
    Tintcraft::TexEnv* binding = texture->SetGlobalProperty(name);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding, Tintcraft::g_GlobalProperties->GetTexEnv(name));
    EXPECT_EQ(binding->GetTexture(), texture);
    EXPECT_TRUE(binding->IsIdentityMatrix());
    EXPECT_EQ(binding->GetMatrixName(), -1);
    EXPECT_EQ(binding->GetScaleX(), 1.0f);
    EXPECT_EQ(binding->GetScaleY(), 1.0f);
    EXPECT_EQ(binding->GetOffsetX(), 0.0f);
    EXPECT_EQ(binding->GetOffsetY(), 0.0f);
    // The global sheet outlives the test while TearDown destroys the texture, so the binding must
    // not keep pointing to it.
    Tintcraft::g_GlobalProperties->SetTexture(name, nullptr);
}

TEST_F(RenderTextureTest, ManualMipGenerationWithADepthBufferIsRefused)
{
    const bool saved = GetGraphicsCaps().hasAutoMipMapGeneration;
    // With the capability off, SetMipMap would leave the flag false and the refusal below could
    // not be reached.
    GetGraphicsCaps().hasAutoMipMapGeneration = true;
    RenderTexture* texture = Described([](RenderTexture& t) { t.SetDepthFormat(kDepthFormat16); t.SetMipMap(true); });
    ASSERT_TRUE(texture->GetMipMap());
    LogCapture log;
    texture->SetGenerateMips(false);
    EXPECT_NE(log.Stop().find("Mipmapped RenderTextures with manual mip generation can't have depth buffer"), std::string::npos);
    // The refused call leaves generation on, the default.
    EXPECT_TRUE(texture->GetGenerateMips());

    GetGraphicsCaps().hasAutoMipMapGeneration = false;
    RenderTexture* withoutAutoMips = Described([](RenderTexture& t) { t.SetMipMap(true); });
    EXPECT_FALSE(withoutAutoMips->GetMipMap()) << "a device that makes no mip chains gets none";
    GetGraphicsCaps().hasAutoMipMapGeneration = saved;
}

TEST_F(RenderTextureTest, MemoryEstimatesCountFacesSlicesAndMips)
{
    const bool saved = GetGraphicsCaps().hasAutoMipMapGeneration;
    // The mip row needs this, because mip maps are granted only to a device that makes the chains
    // itself.
    GetGraphicsCaps().hasAutoMipMapGeneration = true;
    const struct
    {
        const char* name;
        TextureDimension dimension;
        bool mipMap;
        int bytes;
    } cases[] = {
        { "2D", kTexDim2D, false, 16 * 16 * 4 + 16 * 16 * 4 },
        { "cube: six faces, one depth buffer", kTexDimCUBE, false, 6 * 16 * 16 * 4 + 16 * 16 * 4 },
        { "volume of 4 slices", kTexDim3D, false, 4 * 16 * 16 * 4 + 16 * 16 * 4 },
        { "2D with a third for mips", kTexDim2D, true, 16 * 16 * 4 + 16 * 16 * 4 / 3 + 16 * 16 * 4 },
    };
    // A depth of 4 goes into every row but multiplies only the volume: 4 * 1024 + 1024 = 5120
    // bytes. The cube takes 7168, and the mipmapped row 1024 + 341 + 1024 = 2389, with the third
    // rounded down and no mips for the depth buffer.
    for (const auto& row : cases)
        EXPECT_EQ(RenderTexture::EstimateRenderTextureSize(16, 16, 4, kRTFormatARGB32, kDepthFormat24, row.dimension, row.mipMap), row.bytes) << row.name;
    GetGraphicsCaps().hasAutoMipMapGeneration = saved;
}
