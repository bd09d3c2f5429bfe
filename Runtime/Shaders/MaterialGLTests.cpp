// Materials drawn on the OpenGL device: a textured material with a tint, its texture and colour
// changed between draws, and a material read from a data file with its shader and texture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

using Korva::Material;
using Tintcraft::FastPropertyName;

namespace
{
// The one stage multiplies the texel by _Color, so an expected pixel is their product per channel.
// The default white tint leaves the texel as it is.
const char kTexturedShader[] = R"(Shader "Test/Textured" {
Properties { _MainTex ("Base", 2D) = "white" {}  _Color ("Tint", Color) = (1, 1, 1, 1) }
SubShader { Pass { SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } }
})";

// Joins the OpenGL device fixture with the asset world that makes the shaders. SetUp starts the
// world on top of the device, and TearDown takes things apart in the opposite order, with the
// device's own tear-down last.
class MaterialGL : public GfxDeviceGLTest, protected ShaderAssetWorld
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        Start();
        // Stages without a texture of their own sample the default of their kind.
        m_White = MakeTexture(255, 255, 255, 255);
        SetDefaultTextures(m_White);
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        Finish();
        // Kept as instance IDs because a test may destroy one of its textures itself, as the data
        // file test does. A kept pointer would dangle by now.
        for (int id : m_Textures)
            DestroySingleObject(Object::IDToPointerNoThreadCheck(id));
        // The default textures are globals that outlive the fixture, so they must stop naming
        // m_White before it is deleted.
        SetDefaultTextures(0);
        device->UnbindObjects();
        device->DeleteTexture(m_White);
        Object::CleanupAllClasses();
        GfxDeviceGLTest::TearDown();
    }

    static void SetDefaultTextures(TextureID texture)
    {
        // The same ID fills each slot whatever its dimension; kTexturedShader declares only a 2D
        // texture.
        for (int dimension = 0; dimension < builtintex::kDefaultTextureCount; ++dimension)
        {
            builtintex::gDefaultTextures[dimension] = texture;
            Tintcraft::g_DefaultTexEnvs[dimension].SetTextureInfo(0, (TextureDimension)dimension, nullptr, nullptr);
        }
    }

    // Point-sampled, clamped, one texel per colour from left to right.
    Texture2D* NewTexture(const std::vector<ColorRGBA32>& texels)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Textures.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture((int)texels.size(), 1, kTexFormatRGBA32, 0, 1));
        // One row of four-byte texels, matching the width given to InitTexture: two colours copy 8
        // bytes.
        memcpy(texture->GetRawImageData(), texels.data(), texels.size() * sizeof(ColorRGBA32));
        // With filtering, the two colours would blend across the stretched quad and the sampled
        // pixels might not show a pure texel.
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetWrapMode(kTexWrapClamp);
        // Has to follow the memcpy, since it works from the raw image data as it stands at this
        // call.
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }

    void DrawMaterial(Material& material)
    {
        // Cleared at each draw, so a pixel left by the draw before cannot satisfy the next check.
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        // Recording stays allowed by default, so where the device records, a later draw replays
        // the pass unless the material has dropped its recording. A failed assertion leaves only
        // this helper: the quad is not drawn and the caller's pixel checks still run.
        ASSERT_NE(material.SetPass(0, material.GetShader()->GetActiveSubShaderIndex()), nullptr);
        DrawQuad(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, nullptr, true);
    }

private:
    TextureID m_White = 0;
    std::vector<int> m_Textures;
};

const ColorRGBA32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);
}

TEST_F(MaterialGL, ATexturedMaterialDrawsItsTextureTintedByItsColour)
{
    Shader* shader = NewShader(kTexturedShader);
    ASSERT_TRUE(shader->IsSupported());
    Material* material = Material::CreateMaterial(*shader, 0);
    material->SetTexture(FastPropertyName("_MainTex"), NewTexture({ kRed, kGreen }));
    DrawMaterial(*material);
    // The tint is still the declared white here, so red (1, 0, 0) comes out unchanged.
    ExpectPixel(8, 32, 1.0f, 0.0f, 0.0f, 1.0f, "the texture's left texel");
    ExpectPixel(56, 32, 0.0f, 1.0f, 0.0f, 1.0f, "the texture's right texel");

    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
    DrawMaterial(*material);
    // Red (1, 0, 0) times the tint (0.5, 1, 1) gives (0.5, 0, 0).
    ExpectPixel(8, 32, 0.5f, 0.0f, 0.0f, 1.0f, "tinted");

    material->SetTexture(FastPropertyName("_MainTex"), NewTexture({ kBlue }));
    DrawMaterial(*material);
    // The single texel covers the whole quad, so the right side is blue too. The tint's halved red
    // has no effect on a texel without red.
    ExpectPixel(56, 32, 0.0f, 0.0f, 1.0f, 1.0f, "the new texture");
    material->SetTexture(FastPropertyName("_MainTex"), nullptr);
    DrawMaterial(*material);
    // White times the tint is the tint itself. This relies on the defaults installed in SetUp.
    ExpectPixel(56, 32, 0.5f, 1.0f, 1.0f, 1.0f, "no texture samples the default white one");
}

TEST_F(MaterialGL, AMaterialReadFromADataFileDrawsWithItsStoredTexture)
{
    Shader* writtenShader = NewShader(kTexturedShader);
    Texture2D* writtenTexture = NewTexture({ kGreen, kRed });
    Material* written = Material::CreateMaterial(*writtenShader, 0);
    written->SetTexture(FastPropertyName("_MainTex"), writtenTexture);
    written->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f));
    DataFileBuilder builder;
    // The numbers are the file IDs in the written file; the material is looked up by its 3 below.
    builder.AddObject(1, *writtenShader);
    builder.AddObject(2, *writtenTexture);
    builder.AddObject(3, *written);
    // The process ID keeps test runs going on at the same time from writing to one file.
    const std::string pathText = testing::TempDir() + "MaterialGL_stored_" + std::to_string(getpid()) + ".assets";
    ASSERT_TRUE(builder.WriteToFile(pathText));
    // The originals go before anything is read, so what is drawn below can only come from the
    // file.
    DestroySingleObject(written);
    DestroySingleObject(writtenTexture);
    DestroySingleObject(writtenShader);

    const KorvaStr path(pathText.c_str());
    // Only the material is asked for by ID. Its shader and texture are reached through the
    // references stored with it.
    Material* material = dynamic_instanceID_cast<Material*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 3));
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetTexture(FastPropertyName("_MainTex")), nullptr) << "loaded through the stored reference";
    DrawMaterial(*material);
    // Green (0, 1, 0) times the stored tint (1, 0.5, 1) gives (0, 0.5, 0); the red texel on the
    // right has no green to halve.
    ExpectPixel(8, 32, 0.0f, 0.5f, 0.0f, 1.0f, "the stored texture with the stored tint");
    ExpectPixel(56, 32, 1.0f, 0.0f, 0.0f, 1.0f, "the stored texture's right texel");

    // Loaded objects are not in m_Textures, so the test destroys them itself. The texture is
    // reached through the material and therefore goes first.
    DestroySingleObject(material->GetTexture(FastPropertyName("_MainTex")));
    DestroySingleObject(material);
    DestroyAllShadersForTest();
    // The stream is let go before the file under it is removed.
    GetPersistentManager().UnloadStream(path);
    std::remove(pathText.c_str());
}
