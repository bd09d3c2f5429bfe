// Tests of materials on the recording device: a stored material read back and merged with its
// shader, keywords, render queues, the runtime sheet against the stored one, colours in the
// linear space, the state key, copies per owner, the shared materials, and loading without a
// graphics device.
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

using Korva::Material;
using Tintcraft::FastPropertyName;

namespace
{
// Declares one property of each kind that the stored sheet keeps in a map of its own: floats,
// colours and textures. The defaults are the values the tests expect back after a merge.
const char kPropertiesShader[] = R"(Shader "Test/Props" {
Properties {
  _Cutoff ("Cutoff", Float) = 0.5
  _Color ("Color", Color) = (1, 1, 1, 1)
  _MainTex ("Base", 2D) = "white" {}
}
SubShader { Pass { } } })";

// Only _CullMode is read by the pass's state, so a change of _Unrelated must leave the state key
// as it was.
const char kStateShader[] = R"(Shader "Test/State" {
Properties { _CullMode ("Cull", Float) = 2  _Unrelated ("Unrelated", Float) = 0 }
SubShader { Pass { Cull [_CullMode] } } })";

// The stored layout of a material, written field by field as a data file holds it.
struct StoredMaterial
{
    KorvaStr m_Name;
    PPtr<Shader> m_Shader;
    std::vector<KorvaStr> m_ShaderKeywords;
    // -1 stands for no queue of its own; the shader's is used then.
    int32_t m_CustomRenderQueue = -1;
    KorvaPropertySheet m_SavedProperties;

    DECLARE_SERIALIZE(Material)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version, names and order here have to match what Material itself transfers, since
        // the file is meant to stand for one that holds a real material.
        // TheStoredFormIsVersionThreeWithItsFieldsInOrder holds Material to the same list.
        transfer.SetVersion(3);
        transfer.Transfer(m_Name, "m_Name", kMetaHiddenField);
        TRANSFER(m_Shader);
        TRANSFER(m_ShaderKeywords);
        TRANSFER(m_CustomRenderQueue);
        TRANSFER(m_SavedProperties);
    }
};

std::vector<float> MatrixFloats(const Matrix4x4f& matrix)
{
    return std::vector<float>(matrix.m_Data, matrix.m_Data + 16);
}

std::map<std::string, float> FloatsByName(const KorvaPropertySheet& sheet)
{
    std::map<std::string, float> floats;
    for (const auto& [name, value] : sheet.m_Floats)
        floats[name.GetName()] = value;
    return floats;
}

class MaterialTest : public ShaderAssetFixture
{
protected:
    Material* NewMaterial(const char* shaderText)
    {
        Shader* shader = NewShader(shaderText);
        return Material::CreateMaterial(*shader, 0);
    }

    // A texture with an instance ID, destroyed with the test's objects.
    Texture2D* NewTexture()
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        texture->InitTexture(2, 2, kTexFormatRGBA32, 0);
        m_Textures.push_back(texture->GetInstanceID());
        return texture;
    }

    void TearDown() override
    {
        for (int id : m_Textures)
            DestroySingleObject(Object::IDToPointerNoThreadCheck(id));
        ShaderAssetFixture::TearDown();
    }

private:
    std::vector<int> m_Textures;
};
}

TEST_F(MaterialTest, AStoredMaterialReadsBackAndMergesWithItsShadersDeclaredProperties)
{
    // Exists only to be written into the file. It is destroyed before the material is loaded, so
    // the shader found through the material has to be the one read from there.
    Shader* writtenShader = MakeShaderObject();
    writtenShader->SetScriptDontDirty(KorvaStr(kPropertiesShader));
    StoredMaterial stored;
    stored.m_Name = "Stored";
    stored.m_Shader = writtenShader;
    // The repeated A tells removing one listed name from clearing the keyword.
    stored.m_ShaderKeywords = { "A", "B", "A" };
    stored.m_CustomRenderQueue = 3000;
    // No property of the shader has this name: the value has to survive the merge in the stored
    // sheet and yet stay out of the runtime one.
    stored.m_SavedProperties.m_Floats[FastPropertyName("_Retired")] = 2.0f;
    DataFileBuilder builder;
    // The shader gets file ID 1 and the material 2, the ID asked for when the material is looked
    // up by path.
    builder.AddObject(1, *writtenShader);
    builder.AddValue(2, kMaterialClassID, "Material", stored);
    // The process ID keeps test processes that run at the same time from writing the same file.
    const std::string pathText = testing::TempDir() + "MaterialTest_stored_" + std::to_string(getpid()) + ".assets";
    ASSERT_TRUE(builder.WriteToFile(pathText));
    DestroySingleObject(writtenShader);
    const KorvaStr path(pathText.c_str());

    Material* material = dynamic_instanceID_cast<Material*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 2));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "Stored");
    ASSERT_NE(material->GetShaderPPtr().GetInstanceID(), 0);
    EXPECT_STREQ(material->GetShader()->GetName(), "Test/Props");
    EXPECT_EQ(material->GetCustomRenderQueue(), 3000);

    // Merged with the declared defaults; compared by name, since the maps keep interned order.
    const KorvaPropertySheet& saved = material->GetSavedProperties();
    // _Cutoff was not in the file and comes from the shader's default of 0.5; _Retired keeps its
    // stored 2.
    EXPECT_EQ(FloatsByName(saved), (std::map<std::string, float> { { "_Cutoff", 0.5f }, { "_Retired", 2.0f } }));
    ASSERT_EQ(saved.m_Colors.size(), 1u) << "no companion vectors of the texture";
    EXPECT_STREQ(saved.m_Colors.begin()->first.GetName(), "_Color");
    EXPECT_EQ(ColorRGBAf(saved.m_Colors.begin()->second), ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(saved.m_TexEnvs.size(), 1u);
    const KorvaTexEnv& mainTex = saved.m_TexEnvs.begin()->second;
    EXPECT_STREQ(saved.m_TexEnvs.begin()->first.GetName(), "_MainTex");
    EXPECT_EQ(mainTex.m_Scale, Vector2f(1, 1));
    EXPECT_EQ(mainTex.m_Offset, Vector2f(0, 0));
    EXPECT_EQ(mainTex.m_Texture.GetInstanceID(), 0);
    KorvaPropertySheet again = saved;
    // Merging once more into a copy adds nothing, so the load had already merged in the declared
    // properties.
    EXPECT_FALSE(again.AddNewTintcraftProps(*material->GetShader()->GetShader()->m_DefaultProperties));
    EXPECT_FALSE(material->HasProperty(FastPropertyName("_Retired"))) << "stored without effect";

    // Keywords: A and B are set; removing the first "A" leaves the second.
    const ShaderKeyword a = keywords::Create("A"), b = keywords::Create("B");
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(a));
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(b));
    material->DisableKeyword(KorvaStr("A"));
    EXPECT_EQ(material->GetShaderKeywords(), (Material::KeywordNames { "B", "A" }));
    EXPECT_TRUE(material->GetShaderKeywordSet().IsEnabled(a));
    material->EnableKeyword(KorvaStr("B"));
    EXPECT_EQ(material->GetShaderKeywords().size(), 2u) << "a listed name is not added again";

    // The objects read from the file go before its stream is unloaded, and the file is deleted
    // last.
    DestroySingleObject(material);
    DestroyAllShadersForTest();
    GetPersistentManager().UnloadStream(path);
    std::remove(pathText.c_str());
}

TEST_F(MaterialTest, TheStoredFormIsVersionThreeWithItsFieldsInOrder)
{
    Material* material = NewMaterial(kPropertiesShader);
    // The tree describes Material's own stored form, so a field that is renamed, moved or given
    // another type shows up in the comparison below.
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*material);
    EXPECT_STREQ(tree.m_Type.c_str(), "Material");
    EXPECT_EQ(tree.m_Version, 3);
    std::vector<std::string> fields;
    // Each field becomes name, type and version in one string, such as m_Shader:PPtr<Shader>:1, so
    // one comparison covers all three and the order.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str() + ":" + std::to_string(child.m_Version));
    EXPECT_EQ(fields, (std::vector<std::string> { "m_Name:string:1", "m_Shader:PPtr<Shader>:1", "m_ShaderKeywords:vector:1", "m_CustomRenderQueue:int:1", "m_SavedProperties:KorvaPropertySheet:2" }));

    // A written material reads back into one made from nothing.
    material->SetFloat(FastPropertyName("_Cutoff"), 0.125f);
    material->EnableKeyword(KorvaStr("WRITTEN"));
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<true>(*material);
    // Neither a shader nor keywords are set on this object here, so what the checks below find has
    // to come from the bytes.
    Material* read = static_cast<Material*>(Object::Produce(kMaterialClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    ASSERT_TRUE(ObjectTransferTest::ReadObject<true>(*read, bytes));
    // The keyword set and the runtime sheet are not among the stored fields; the checks on them
    // wait until the object has been awakened.
    read->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_EQ(read->GetShader(), material->GetShader());
    EXPECT_EQ(read->GetFloat(FastPropertyName("_Cutoff")), 0.125f);
    EXPECT_EQ(read->GetShaderKeywordSet(), material->GetShaderKeywordSet());
}

TEST_F(MaterialTest, TheActualRenderQueueIsTheMaterialsOwnOrElseTheShaders)
{
    // A custom queue of -1 falls back to the shader's. The Overlay row shows that the material's
    // 3000 wins over a tag, and the last row that 0 counts as a queue, so the test for having one
    // cannot be a test for nonzero.
    const struct
    {
        const char* what;
        const char* shader;
        int custom;
        int expected;
    } rows[] = {
        { "no queue tag", "Shader \"Q/None\" { SubShader { Pass { } } }", -1, 2000 },
        { "a transparent shader", "Shader \"Q/Transparent\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } } }", -1, 3000 },
        { "its own queue", "Shader \"Q/Own\" { SubShader { Tags { \"Queue\" = \"Overlay\" } Pass { } } }", 3000, 3000 },
        { "its own queue of 0", "Shader \"Q/Zero\" { SubShader { Pass { } } }", 0, 0 },
    };
    for (const auto& row : rows)
    {
        Material* material = NewMaterial(row.shader);
        material->SetCustomRenderQueue(row.custom);
        EXPECT_EQ(material->GetActualRenderQueue(), row.expected) << row.what;
    }
}

TEST_F(MaterialTest, AnUndeclaredValueLivesInTheRuntimeSheetUntilItIsBuiltAgain)
{
    Material* material = NewMaterial(kPropertiesShader);
    const FastPropertyName undeclared("_NotDeclared");
    // GetFloat answers from the runtime sheet, where a setter may add a name; the stored sheet
    // takes the value only if it already holds the name.
    material->SetFloat(undeclared, 4.0f);
    EXPECT_EQ(material->GetFloat(undeclared), 4.0f);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(undeclared), 0u) << "a setter never adds a stored name";
    material->SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    EXPECT_EQ(FloatsByName(material->GetSavedProperties())["_Cutoff"], 0.25f);

    // Starts the runtime sheet over from the shader's defaults and the stored sheet, so the 4 is
    // lost while _Cutoff comes back as 0.25 and not as the default 0.5.
    material->BuildProperties();
    EXPECT_FALSE(material->HasProperty(undeclared));
    // A float that the sheet does not hold reads as 0, the same as a real 0; HasProperty tells the
    // two apart.
    EXPECT_EQ(material->GetFloat(undeclared), 0.0f);
    EXPECT_EQ(material->GetFloat(FastPropertyName("_Cutoff")), 0.25f) << "the stored value wins over the default";
}

TEST_F(MaterialTest, TexturesAreStoredOnlyForDeclaredNames)
{
    Material* material = NewMaterial(kPropertiesShader);
    Texture2D* texture = NewTexture();
    material->SetTexture(FastPropertyName("_MainTex"), texture);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_MainTex")), texture);
    EXPECT_EQ(material->GetProperties()->GetTexEnv(FastPropertyName("_MainTex"))->GetTexture(), texture);
    // An undeclared float can be read back until the next rebuild; an undeclared texture cannot be
    // read back even at once.
    material->SetTexture(FastPropertyName("_NotATexture"), texture);
    EXPECT_EQ(material->GetTexture(FastPropertyName("_NotATexture")), nullptr);

    material->SetTextureScale(FastPropertyName("_MainTex"), Vector2f(2, 4));
    // Index 3 is the y of the offset: the scale stays (2, 4) and the offset goes from (0, 0) to
    // (0, 0.5).
    material->SetTextureScaleAndOffsetIndexed(FastPropertyName("_MainTex"), 3, 0.5f);
    EXPECT_EQ(material->GetTextureScale(FastPropertyName("_MainTex")), Vector2f(2, 4));
    EXPECT_EQ(material->GetTextureOffset(FastPropertyName("_MainTex")), Vector2f(0, 0.5f));
    // Rebuilt from the stored sheet, the texture and its placement come back.
    material->BuildProperties();
    EXPECT_EQ(material->GetProperties()->GetTexEnv(FastPropertyName("_MainTex"))->GetTexture(), texture);
    EXPECT_EQ(material->GetTextureOffset(FastPropertyName("_MainTex")), Vector2f(0, 0.5f));
    EXPECT_EQ(material->GetTextureScale(FastPropertyName("_Absent")), Vector2f(1, 1));
}

TEST_F(MaterialTest, MatricesLiveOnlyInTheRuntimeSheet)
{
    Material* material = NewMaterial(kPropertiesShader);
    EXPECT_EQ(MatrixFloats(material->GetMatrix(FastPropertyName("_Cutoff"))), MatrixFloats(Matrix4x4f::identity)) << "a float is no matrix";
    Matrix4x4f matrix = Matrix4x4f::identity;
    // One element away from identity, so the answer for a missing matrix cannot pass for the one
    // that was set.
    matrix.m_Data[12] = 3.0f;
    material->SetMatrix(FastPropertyName("_Projector"), matrix);
    EXPECT_EQ(MatrixFloats(material->GetMatrix(FastPropertyName("_Projector"))), MatrixFloats(matrix));
}

TEST_F(MaterialTest, ColoursAreStoredInGammaAndUsedInTheActiveSpace)
{
    // ((0.5 + 0.055) / 1.055) ^ 2.4
    const float linearHalf = 0.21404114f;
    for (bool linear : { false, true })
    {
        // Lives to the end of the round, so the setters and getters below all run in the same
        // colour space; in the gamma round the pointer is null and the space stays as it was.
        std::unique_ptr<LinearColorSpaceScope> space(linear ? new LinearColorSpaceScope() : nullptr);
        Material* material = NewMaterial(kPropertiesShader);
        const FastPropertyName color("_Color");
        material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_EQ(ColorRGBAf(material->GetSavedProperties().m_Colors.at(color)), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)) << "linear " << linear;
        const Vector4f& runtime = material->GetProperties()->GetVector(color);
        EXPECT_NEAR(runtime.x, linear ? linearHalf : 0.5f, 1e-6f) << "linear " << linear;
        EXPECT_NEAR(runtime.z, linear ? linearHalf : 0.5f, 1e-6f) << "linear " << linear;
        // SetColor leaves alpha out of the conversion, so it is exactly 0.5 in both spaces.
        EXPECT_EQ(runtime.w, 0.5f);
        const ColorRGBAf back = material->GetColor(color);
        // In linear space the value has gone through the curve and back, 0.5 to about 0.214 and to
        // 0.5 again, so only a near match can be asked for.
        EXPECT_NEAR(back.r, 0.5f, 1e-5f) << "linear " << linear;
        EXPECT_EQ(back.a, 0.5f);

        // One component: alpha goes through the curve too.
        material->SetColorIndexed(color, 3, 0.5f);
        // Here 0.5 in alpha becomes about 0.214 in linear space, where SetColor above kept it at
        // 0.5.
        EXPECT_NEAR(material->GetProperties()->GetVector(color).w, linear ? linearHalf : 0.5f, 1e-6f) << "linear " << linear;
        // An untagged vector is never converted.
        material->SetColor(FastPropertyName("_UntaggedColor"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_EQ(material->GetProperties()->GetVector(FastPropertyName("_UntaggedColor")).x, 0.5f);
    }
}

TEST_F(MaterialTest, TheStateKeyFollowsOnlyTheValuesTheRenderStateReads)
{
    Material* material = NewMaterial(kStateShader);
    const uint32_t initial = material->GetStateKeyHash();
    EXPECT_NE(initial, 0u);
    material->SetFloat(FastPropertyName("_Unrelated"), 1.0f);
    EXPECT_EQ(material->GetStateKeyHash(), initial);
    material->SetFloat(FastPropertyName("_CullMode"), 1.0f);
    EXPECT_NE(material->GetStateKeyHash(), initial);
    // With recording off the pass is applied by the shader itself, so lastRaster shows the state
    // this call set.
    ASSERT_NE(material->SetPass(0, 0, false), nullptr);
    EXPECT_EQ(device.lastRaster.cullMode, 1) << "the pass draws with the new value";
    material->SetFloat(FastPropertyName("_CullMode"), 2.0f);
    // The key depends on the values alone and not on how often they were set: 2, then 1, then 2
    // again gives the first key back.
    EXPECT_EQ(material->GetStateKeyHash(), initial) << "the same values give the same key";
    material->SetPass(0, 0, false);
    EXPECT_EQ(device.lastRaster.cullMode, 2);

    // Without a shader of its own nothing is hashed.
    material->SetShader(nullptr);
    // The key is worked out again here for a material with no shader set, for which it is 0.
    material->UpdateHashes();
    EXPECT_EQ(material->GetStateKeyHash(), 0u);
}

TEST_F(MaterialTest, AnOwnersCopyIsMadeOnceAndNamedAfterItsSource)
{
    Material* source = NewMaterial(kPropertiesShader);
    source->SetName("Rock");
    source->EnableKeyword(KorvaStr("ROCK_WET"));
    source->SetCustomRenderQueue(2450);
    source->SetFloat(FastPropertyName("_Cutoff"), 0.3f);
    // An owner is known to the material by its instance ID; two shaders play the part here.
    Shader* firstOwner = NewShader("Shader \"Owner/First\" { SubShader { Pass { } } }");
    Shader* secondOwner = NewShader("Shader \"Owner/Second\" { SubShader { Pass { } } }");

    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    TestLogCapture log;
    // The source is not owned by firstOwner, so a copy is made, and the copy remembers that owner.
    // The next request finds the owner it was made for and returns the same material.
    Material* copy = Material::GetInstantiatedMaterial(source, firstOwner, false);
    ASSERT_NE(copy, source);
    EXPECT_STREQ(copy->GetName(), "Rock (Instance)");
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, firstOwner, false), copy) << "the owner's copy is returned again";
    EXPECT_EQ(copy->GetOwner(), firstOwner->GetInstanceID());
    EXPECT_EQ(copy->GetShader(), source->GetShader());
    EXPECT_EQ(copy->GetShaderKeywords(), source->GetShaderKeywords());
    EXPECT_EQ(copy->GetShaderKeywordSet(), source->GetShaderKeywordSet());
    EXPECT_EQ(copy->GetCustomRenderQueue(), 2450);
    EXPECT_EQ(copy->GetStateKeyHash(), source->GetStateKeyHash());
    EXPECT_EQ(copy->GetFloat(FastPropertyName("_Cutoff")), 0.3f);
    copy->SetFloat(FastPropertyName("_Cutoff"), 0.9f);
    EXPECT_EQ(source->GetFloat(FastPropertyName("_Cutoff")), 0.3f) << "the copy has a sheet of its own";
    // A sheet points back at its material; after a copy that must be the copy, not the source.
    EXPECT_EQ(copy->GetProperties()->GetOwnerMaterial(), copy);

    // The copy belongs to firstOwner, so a request for secondOwner makes a copy of the copy, and
    // the suffix is added a second time.
    Material* further = Material::GetInstantiatedMaterial(copy, secondOwner, false);
    EXPECT_STREQ(further->GetName(), "Rock (Instance) (Instance)");
    EXPECT_FALSE(log.Contains("Instantiating material")) << "nothing is logged while playing";
    SetIsWorldPlaying(false);

    // Outside play mode a copy is still made, with the error tied to the owner.
    Material* editCopy = Material::GetInstantiatedMaterial(source, secondOwner, false);
    EXPECT_NE(editCopy, source);
    // The count covers the whole capture, which began in play mode, so it also shows that the
    // earlier calls did not log this error.
    EXPECT_EQ(log.Count("Instantiating material due to calling renderer.material during edit mode."), 1);
    // True as the last argument permits the copy outside play mode: one is made, and the count
    // stays at 1.
    EXPECT_NE(Material::GetInstantiatedMaterial(source, firstOwner, true), source);
    EXPECT_EQ(log.Count("Instantiating material due to calling renderer.material during edit mode."), 1) << "allowed in edit mode";
    SetIsWorldPlaying(wasPlaying);
}

TEST_F(MaterialTest, TheDefaultDiffuseMaterialUsesTheShaderNamedDiffuse)
{
    // Made before the first request, since the default diffuse material is set up on the shader of
    // this name.
    Shader* diffuse = NewShader("Shader \"Diffuse\" { Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }");
    Material* material = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), diffuse);
    EXPECT_STREQ(material->GetName(), "Diffuse");
    EXPECT_EQ(material->GetHideFlags(), 13);
    EXPECT_EQ(Material::GetDefaultDiffuseMaterial(), material);
    EXPECT_EQ(Material::GetInstantiatedMaterial(nullptr, nullptr, true), material) << "a null material is the default diffuse one, owned by nobody";

    // Once it is gone, it is made again; without a "Diffuse" shader, on the default shader.
    DestroyAllShadersForTest();
    Material* fallback = Material::GetDefaultDiffuseMaterial();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetShader(), Shader::GetDefault());
}

TEST_F(MaterialTest, SharedAndDerivedMaterials)
{
    Material* shared = Material::GetDefault();
    EXPECT_EQ(Material::GetDefault(), shared);
    EXPECT_EQ(shared->GetHideFlags(), 13);
    EXPECT_EQ(shared->GetShaderPPtr().GetInstanceID(), 0);
    EXPECT_EQ(shared->GetShader(), Shader::GetDefault());

    // A material made from another takes its shader and stored values, not its keywords or queue.
    Material* source = NewMaterial(kPropertiesShader);
    source->SetName("Source");
    source->EnableKeyword(KorvaStr("SOURCE_ONLY"));
    source->SetCustomRenderQueue(2500);
    source->SetFloat(FastPropertyName("_Cutoff"), 0.75f);
    Material* derived = Material::CreateMaterial(*source, 0);
    EXPECT_STREQ(derived->GetName(), "Source");
    EXPECT_EQ(derived->GetShader(), source->GetShader());
    EXPECT_TRUE(derived->GetShaderKeywords().empty());
    EXPECT_EQ(derived->GetCustomRenderQueue(), -1);
    EXPECT_EQ(derived->GetFloat(FastPropertyName("_Cutoff")), 0.75f);

    // Copying properties keeps the keywords, queue and shader.
    Material* other = NewMaterial(kStateShader);
    other->EnableKeyword(KorvaStr("OTHER_KEYWORD"));
    other->CopyPropertiesFromMaterial(*source);
    // The shader Test/State declares no _Cutoff, so the value can only have come with the copied
    // sheet.
    EXPECT_EQ(other->GetFloat(FastPropertyName("_Cutoff")), 0.75f);
    EXPECT_FALSE(other->HasProperty(FastPropertyName("_CullMode"))) << "the sheet is a copy of the source's";
    EXPECT_EQ(other->GetShaderKeywords(), (Material::KeywordNames { "OTHER_KEYWORD" }));
    EXPECT_STREQ(other->GetShader()->GetName(), "Test/State");

    // From a text: a material on a shader of its own, named after it.
    Material* fromText = Material::CreateMaterial("Shader \"FromText\" { SubShader { Tags { \"Queue\" = \"Geometry+1\" } Pass { } } }", 0);
    EXPECT_STREQ(fromText->GetName(), "FromText");
    // Geometry is 2000, so the tag's +1 gives 2001.
    EXPECT_EQ(fromText->GetActualRenderQueue(), 2001);
    EXPECT_EQ(fromText->GetTag(KorvaStr("Queue"), true, KorvaStr("none")), "Geometry+1");
    // A tag the shader does not set gives back the fallback passed in.
    EXPECT_EQ(fromText->GetTag(KorvaStr("RenderType"), false, KorvaStr("none")), "none");
}

TEST_F(MaterialTest, WithoutAGraphicsDeviceAMaterialLoadsAndAnswersDefaults)
{
    // The sample game reads its built-in materials with no device; shaders read then wait to be
    // parsed.
    Shader* shader = WaitingShader("Test/Props", kPropertiesShader);
    SetGfxDevice(nullptr);
    Material* material = static_cast<Material*>(Object::Produce(kMaterialClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    material->Reset();
    material->AwakeFromLoad(kAwakeLoadedFromDisk);
    // The material has no shader yet and no device to build for, so it answers 0.
    EXPECT_EQ(material->GetFloat(FastPropertyName("_Cutoff")), 0.0f);
    material->SetFloat(FastPropertyName("_Cutoff"), 1.0f);
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 0, 0, 1));
    material->SetShader(shader);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    // The waiting shader has not been parsed, so it has no passes to count, and the queue above is
    // the 2000 of a shader without a tag.
    EXPECT_EQ(material->GetPassCount(), 0);
    SetGfxDevice(&device);
    material->BuildProperties();
    // The 1 set earlier is gone: there was no stored _Cutoff to take it then, and a stored one
    // would have won over the default 0.5.
    EXPECT_EQ(material->GetFloat(FastPropertyName("_Cutoff")), 0.5f) << "built once the device exists";
    EXPECT_EQ(material->GetPassCount(), 1);
}
