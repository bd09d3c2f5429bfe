// A texture stage of the OpenGL device's combiners with a material sheet: the stage's texture
// comes from the sheet through the look-up chain, its constant from the stage, and a stage the
// device cannot sample is refused when the combiners are made.
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

namespace
{
const float kWhite[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
}

class GfxDevicePixelsGL : public GfxDeviceGLTest
{
};

TEST_F(GfxDevicePixelsGL, AStagesTextureComesFromTheMaterialSheetAndItsConstantFromTheStage)
{
    Tintcraft::InitTintcraft();
    for (TextureID& id : builtintex::gDefaultTextures)
        id = 0;
    const TextureID texture = MakeTexture(128, 255, 64, 255);
    const Tintcraft::FastPropertyName name("_CombinerStageTex");
    Tintcraft::PropertySheet sheet;
    sheet.SetRectTextureID(name, texture, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f);

    // Texture times constant in colour, the constant's alpha.
    Tintcraft::TextureBinding stage;
    stage.m_TextureName = name;
    stage.m_CombColor = (1u << 24) | (1u << 16) | (1u << 8) | 2u;
    stage.m_CombAlpha = (1u << 24) | (2u << 16) | (1u << 18);
    stage.m_ConstantColor = Tintcraft::VectorVal(1.0f, 0.5f, 0.25f, 0.5f);
    stage.m_HasConstantColor = true;
    TextureCombinersHandle combiners = device->CreateTextureCombiners(1, &stage, &sheet, false, false);
    ASSERT_TRUE(combiners.IsValid());
    device->SetTextureCombiners(combiners, &sheet);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, kWhite, true);
    ExpectPixel(32, 32, 128 / 255.0f, 0.5f, 64 / 255.0f * 0.25f, 0.5f, "sheet texture times stage constant");

    // A 3D texture stage cannot be made without 3D texture support.
    GetGraphicsCaps().has3DTexture = false;
    Tintcraft::TexEnv volume(kTexDim3D, nullptr, nullptr, kTexGenDisabled);
    const Tintcraft::FastPropertyName volumeName("_CombinerStageVolume");
    sheet.AddTextureProperty(volumeName, volume);
    Tintcraft::TextureBinding volumeStage;
    volumeStage.m_TextureName = volumeName;
    EXPECT_FALSE(device->CreateTextureCombiners(1, &volumeStage, &sheet, false, false).IsValid());
    device->DeleteTextureCombiners(combiners);
}
