// Splat materials: the pass chain of the built-in shaders, tiling, templates, the "Diffuse"
// fallback with its message, and terrains with more layers than the passes hold.
#include "Runtime/Terrain/SplatMaterials.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Framework/TestLogCapture.h"

using Tintcraft::FastPropertyName;

namespace
{
// Checks the materials generated for a terrain's layers by reading their shaders, textures and
// tiling back, without drawing anything. The fixture supplies terrain data that has no layers; a
// test registers the shaders it wants, sets layers and then goes through Materials(), which builds
// the SplatMaterials object on first use and keeps it for the rest of the test. GetMaterials takes
// a template or null and reports the number of passes through count. Shaders must be registered
// before the first GetMaterials call, because that is when they are looked up, and the tests on
// messages depend on the same object serving several calls.
const char kSplatProperties[] = R"(Properties {
  _Control ("Control", 2D) = "red" {}
  _Splat0 ("Layer 0", 2D) = "white" {} _Splat1 ("Layer 1", 2D) = "white" {} _Splat2 ("Layer 2", 2D) = "white" {} _Splat3 ("Layer 3", 2D) = "white" {}
  _Normal0 ("Normal 0", 2D) = "bump" {} _Normal1 ("Normal 1", 2D) = "bump" {} _Normal2 ("Normal 2", 2D) = "bump" {} _Normal3 ("Normal 3", 2D) = "bump" {}
  _MainTex ("Base", 2D) = "white" {}
})";

// Builds a shader whose "SplatCount" tag is 4, the tag that sets a splat shader apart from an
// ordinary one in these tests. The dependencies text lands after the SubShader, still inside the
// Shader block.
std::string SplatShader(const char* name, const char* dependencies)
{
    return std::string("Shader \"") + name + "\" { " + kSplatProperties + " SubShader { Tags { \"SplatCount\" = \"4\" } Pass { } } " + dependencies + " }";
}

const char kDiffuse[] = R"(Shader "Diffuse" { Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { } } })";

class SplatMaterialsTest : public ShaderAssetFixture
{
protected:
    void SetUp() override
    {
        ShaderAssetFixture::SetUp();
        m_Data = TerrainData::CreateFromCode();
        // The x and z sizes differ, so a mix-up of the two axes shows in the tiling test.
        m_Data->GetHeightmap().SetSize(Vector3f(1000.0f, 50.0f, 600.0f));
        Splats().SetAlphamapResolution(16);
        Splats().SetBaseMapResolution(16);
    }
    void TearDown() override
    {
        // The materials go first, while the terrain data and the textures they refer to still
        // exist. The alpha textures follow, because their list lives in the terrain data destroyed
        // after them.
        m_Materials.reset();
        for (const PPtr<Texture2D>& alpha : Splats().GetAlphaTextures())
            DestroySingleObject(alpha);
        DestroySingleObject(m_Data);
        for (Texture2D* texture : m_Textures)
            DestroySingleObject(texture);
        ShaderAssetFixture::TearDown();
    }
    // Not part of SetUp, so that a test can leave the shaders out and reach the fallback. The
    // three shader members stay null until they are assigned.
    void RegisterBuiltinShaders()
    {
        // Dependencies resolve when a shader is parsed: theirs come first.
        m_Diffuse = NewShader(kDiffuse);
        m_AddPass = NewShader(SplatShader("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", ""));
        m_FirstPass = NewShader(SplatShader("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass",
            R"(Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" Dependency "BaseMapShader" = "Diffuse")"));
    }
    SplatDatabase& Splats() { return m_Data->GetSplatDatabase(); }
    // The pixels are left unset, since the tests compare texture pointers and not colours. The
    // texture is recorded for TearDown, so a test need not destroy it.
    Texture2D* NewTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kAwakeDefault);
        texture->InitTexture(2, 2, kTexFormatRGBA32, 0);
        m_Textures.push_back(texture);
        return texture;
    }
    // Layers with textures of their own.
    void SetLayers(int count)
    {
        std::vector<SplatPrototype> layers((size_t)count);
        for (SplatPrototype& layer : layers)
            layer.texture = PPtr<Texture2D>(NewTexture());
        Splats().SetSplatPrototypes(layers);
    }
    // Created on the first call, after the test has had its chance to register shaders and set
    // layers. Later calls return the same object, which is what makes reuse of materials and the
    // count of messages observable.
    SplatMaterials& Materials()
    {
        if (m_Materials == nullptr)
            m_Materials.reset(new SplatMaterials(PPtr<TerrainData>(m_Data)));
        return *m_Materials;
    }
    static FastPropertyName Name(const char* name) { return FastPropertyName(name); }
    // Appends a single digit, so slot 2 gives "_Splat2"; it holds for slots 0 to 9.
    static FastPropertyName Splat(int slot) { return Name((std::string("_Splat") + char('0' + slot)).c_str()); }

    TerrainData* m_Data = nullptr;
    Shader* m_FirstPass = nullptr;
    Shader* m_AddPass = nullptr;
    Shader* m_Diffuse = nullptr;
    std::vector<Texture2D*> m_Textures;
    std::unique_ptr<SplatMaterials> m_Materials;
};
}

// Six layers at four per pass round up to two passes: layers 0 to 3 fill the first, layers 4 and 5
// fill slots 0 and 1 of the second.
TEST_F(SplatMaterialsTest, SixLayersMakeTwoPassesOfFourLayersEachUnderTheirAlphaMaps)
{
    RegisterBuiltinShaders();
    SetLayers(6);
    int count = 0;
    Korva::Material** materials = Materials().GetMaterials(nullptr, count);
    ASSERT_EQ(count, 2);
    Korva::Material* first = materials[0];
    Korva::Material* second = materials[1];
    EXPECT_EQ(first->GetShader(), m_FirstPass);
    EXPECT_EQ(second->GetShader(), m_AddPass);
    // The same value as TerrainData::kGeneratedObjectHideFlags.
    EXPECT_EQ(first->GetHideFlags(), 13);
    // One queue later makes the add pass draw after the first pass, whose result it adds to.
    EXPECT_EQ(second->GetActualRenderQueue(), first->GetActualRenderQueue() + 1);
    EXPECT_EQ(first->GetTexture(Name("_Control")), Splats().GetAlphaTexture(0));
    EXPECT_EQ(second->GetTexture(Name("_Control")), Splats().GetAlphaTexture(1));
    const std::vector<SplatPrototype>& layers = Splats().GetSplatPrototypes();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(first->GetTexture(Splat(slot)), (Texture2D*)layers[(size_t)slot].texture) << slot;
    EXPECT_EQ(second->GetTexture(Splat(0)), (Texture2D*)layers[4].texture);
    EXPECT_EQ(second->GetTexture(Splat(1)), (Texture2D*)layers[5].texture);
    // The base map's shader comes from the first pass shader's "BaseMapShader" dependency, here
    // "Diffuse".
    EXPECT_EQ(Materials().GetSplatBaseMaterial(nullptr)->GetShader(), m_Diffuse);
    EXPECT_EQ(Materials().GetSplatBaseMaterial(nullptr)->GetTexture(Name("_MainTex")), Splats().GetBasemap());

    // The next frame reuses the materials; slots past the layers keep what they held.
    Texture2D* kept = NewTexture();
    // Slot 2 of the second pass has no layer, so this texture acts as a marker: a rebuilt
    // material, or one whose unused slots were cleared again, would lose it.
    second->SetTexture(Splat(2), kept);
    EXPECT_EQ(Materials().GetMaterials(nullptr, count), materials);
    EXPECT_EQ(materials[1], second);
    EXPECT_EQ(second->GetTexture(Splat(2)), kept);
}

// Scale is terrain size over tile size: 1000 / 20 = 50 along x and 600 / 30 = 20 along z. Offset
// is tile offset over tile size: 5 / 20 = 0.25 and 15 / 30 = 0.5.
TEST_F(SplatMaterialsTest, TilingScalesAndOffsetsTheLayerAcrossTheTerrain)
{
    RegisterBuiltinShaders();
    std::vector<SplatPrototype> layers(1);
    layers[0].tileSize = Vector2f(20.0f, 30.0f);
    layers[0].tileOffset = Vector2f(5.0f, 15.0f);
    Splats().SetSplatPrototypes(layers);
    int count = 0;
    Korva::Material* pass = Materials().GetMaterials(nullptr, count)[0];
    ASSERT_EQ(count, 1);
    EXPECT_EQ(pass->GetTextureScale(Splat(0)), Vector2f(50.0f, 20.0f));
    EXPECT_EQ(pass->GetTextureOffset(Splat(0)), Vector2f(0.25f, 0.5f));
    // Slots past the last layer are emptied.
    EXPECT_EQ(pass->GetTexture(Splat(1)), nullptr);
}

// Without the tag the template cannot hold layers, so six layers give one material instead of two,
// and the base map stands in for their blend.
TEST_F(SplatMaterialsTest, ATemplateWithoutSplatCountGivesOneCopyOfItWithTheBaseMap)
{
    RegisterBuiltinShaders();
    SetLayers(6);
    Shader* custom = NewShader(R"(Shader "Test/Custom" { Properties { _Color ("Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { } } })");
    Korva::Material* templateMaterial = Korva::Material::CreateMaterial(*custom, 0);
    templateMaterial->SetColor(Name("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    int count = 0;
    Korva::Material** materials = Materials().GetMaterials(templateMaterial, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(materials[0]->GetShader(), custom);
    EXPECT_EQ(materials[0]->GetColor(Name("_Color")), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(materials[0]->GetTexture(Name("_MainTex")), Splats().GetBasemap());
    EXPECT_EQ(Materials().GetSplatBaseMaterial(templateMaterial)->GetTexture(Name("_MainTex")), Splats().GetBasemap());

    // Back to no template: every generated material goes and the built-in shaders return.
    const int generated = materials[0]->GetInstanceID();
    // Instance IDs are kept because the next GetMaterials call destroys these materials; looking
    // an ID up afterwards is valid where following the old pointer is not.
    const int base = Materials().GetSplatBaseMaterial(templateMaterial)->GetInstanceID();
    Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(Object::IDToPointer(generated), nullptr);
    EXPECT_EQ(Object::IDToPointer(base), nullptr);
    EXPECT_EQ(count, 2);
    // Reads through the array returned earlier, so the test also relies on GetMaterials refilling
    // the same array when the template changes.
    EXPECT_EQ(materials[0]->GetShader(), m_FirstPass);
}

TEST_F(SplatMaterialsTest, ATemplateOfASplatShaderTakesItsDependenciesForTheLaterPassesAndTheBaseMap)
{
    RegisterBuiltinShaders();
    // The add pass and base map shaders come before the shader that names them, for its
    // dependencies resolve while it is parsed.
    Shader* customAdd = NewShader(SplatShader("Test/CustomAdd", ""));
    Shader* customBase = NewShader(R"(Shader "Test/CustomBase" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { } } })");
    Shader* custom = NewShader(SplatShader("Test/CustomFirst", R"(Dependency "AddPassShader" = "Test/CustomAdd" Dependency "BaseMapShader" = "Test/CustomBase")"));
    Korva::Material* templateMaterial = Korva::Material::CreateMaterial(*custom, 0);
    // Five layers are the fewest that need a second pass, and so the fewest that show the add pass
    // dependency in use.
    SetLayers(5);
    int count = 0;
    Korva::Material** materials = Materials().GetMaterials(templateMaterial, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(materials[0]->GetShader(), custom);
    EXPECT_EQ(materials[1]->GetShader(), customAdd);
    EXPECT_EQ(Materials().GetSplatBaseMaterial(templateMaterial)->GetShader(), customBase);
}

// Zero layers still yield one pass, not none, so a terrain without layers has a material to draw
// with; its control and layer slots hold no texture.
TEST_F(SplatMaterialsTest, NoLayersGiveOnePassWithoutAnAlphaMap)
{
    RegisterBuiltinShaders();
    int count = 0;
    Korva::Material** materials = Materials().GetMaterials(nullptr, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(materials[0]->GetTexture(Name("_Control")), nullptr);
    EXPECT_EQ(materials[0]->GetTexture(Splat(0)), nullptr);
}

TEST_F(SplatMaterialsTest, MissingTerrainShadersFallBackToDiffuseWithOneMessagePerReload)
{
    // Neither splat shader is registered; "Diffuse" is.
    m_Diffuse = NewShader(kDiffuse);
    SetLayers(2);
    // Capturing starts after the setup, so the counts below cover just what the material calls
    // log.
    TestLogCapture log;
    int count = 0;
    Korva::Material** materials = Materials().GetMaterials(nullptr, count);
    Materials().GetMaterials(nullptr, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(materials[0]->GetShader(), m_Diffuse);
    const char* const message = "Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.";
    EXPECT_EQ(log.Count(message), 1);
    // Cleanup makes the next GetMaterials call look for the shaders again, and with that the
    // message may appear once more.
    Materials().Cleanup();
    Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(log.Count(message), 2);
    // Two lines in total, both the expected message, rule out any other output from the fallback.
    EXPECT_EQ((int)log.GetLines().size(), 2) << log.Text();
}

// With not even "Diffuse" registered, callers get a count of 0 and a null base material, and must
// be ready for both.
TEST_F(SplatMaterialsTest, NoShaderAtAllDrawsNoPassAndDoesNotCrash)
{
    SetLayers(1);
    TestLogCapture log;
    int count = 0;
    Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Materials().GetSplatBaseMaterial(nullptr), nullptr);
    // Asked again every frame, it logs once per reload, not once per frame.
    for (int frame = 0; frame < 3; ++frame)
        Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine"), 1);
    Materials().Cleanup();
    Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine"), 2);
}

// 130 layers would need 33 passes of four. The limit of 32 passes holds 32 * 4 = 128 layers, so
// layers 128 and 129 are dropped and index 31 is the last pass. The layers have no textures, as
// their number is all that matters here.
TEST_F(SplatMaterialsTest, LayersPastTheThirtyTwoPassesAreLeftOutWithOneMessagePerReload)
{
    RegisterBuiltinShaders();
    std::vector<SplatPrototype> layers(130);
    Splats().SetSplatPrototypes(layers);
    TestLogCapture log;
    int count = 0;
    Korva::Material** materials = Materials().GetMaterials(nullptr, count);
    Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(count, 32);
    EXPECT_EQ(materials[31]->GetTexture(Name("_Control")), Splats().GetAlphaTexture(31));
    EXPECT_EQ(log.Count("only the first 128 are drawn"), 1);
    Materials().Cleanup();
    Materials().GetMaterials(nullptr, count);
    EXPECT_EQ(log.Count("only the first 128 are drawn"), 2);
}
