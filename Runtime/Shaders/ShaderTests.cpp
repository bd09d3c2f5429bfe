// Tests of the Shader asset on the recording device: the fall-back to the default runtime shader,
// parsing on first need, shadow passes by light mode, levels of detail, the stored form, and
// dropping and rebuilding every shader, also through fallback cycles; and the program-text asset.
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
class ShaderAssetTest : public ShaderAssetFixture
{
protected:
    // Comparing a shader's runtime shader with this pointer tells whether it has fallen back to
    // the default. The pointer is fetched anew on each call, so it stays right after the default
    // has been unloaded and loaded again.
    static Tintcraft::IntShader* DefaultRuntimeShader() { return Shader::GetDefault()->GetShader(); }
};

// The error is the cull mode, which comes after the name, so the name can still be read. Several
// tests use this text to get an unsupported shader that stands on the default runtime shader.
const char kBroken[] = "Shader \"Broken\" { SubShader { Pass { Cull Sideways } } }";

TEST_F(ShaderAssetTest, ATextThatDoesNotParseUsesTheDefaultAndSaysSo)
{
    TestLogCapture log;
    Shader* shader = NewShader(kBroken);
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Broken") << "the name declared before the error";
    EXPECT_EQ(shader->GetShader(), DefaultRuntimeShader());
    EXPECT_EQ(log.Count("Unsupported: Broken\n"), 1);
    EXPECT_FALSE(log.Contains("Parse error")) << "parse errors are not logged";

    // The same object recovers: a new text that parses replaces the name and moves the shader off
    // the default runtime shader.
    EXPECT_TRUE(shader->SetScript(KorvaStr("Shader \"Mended\" { SubShader { Pass { } } }")));
    EXPECT_STREQ(shader->GetName(), "Mended");
    EXPECT_NE(shader->GetShader(), DefaultRuntimeShader());
    EXPECT_EQ(shader->GetScriptClassName(), "Mended");
}

TEST_F(ShaderAssetTest, TheDefaultShaderIsOneHiddenObjectOnTheDefaultRuntimeShader)
{
    Shader* defaultShader = Shader::GetDefault();
    EXPECT_EQ(Shader::GetDefault(), defaultShader);
    EXPECT_EQ(defaultShader->GetHideFlags(), 13);
    // The default shader counts as unsupported although it does have a runtime shader, so a false
    // IsSupported does not mean that GetShader returns null.
    EXPECT_FALSE(defaultShader->IsSupported());
    ASSERT_NE(defaultShader->GetShader(), nullptr);
    const Tintcraft::SubShader& subShader = defaultShader->GetShader()->GetSubShader(0);
    EXPECT_TRUE(Tintcraft::TagValueIs(subShader.m_Tags, "ForceSupported", "true"));
    EXPECT_EQ(subShader.GetPass(0)->GetState().m_RasterDesc.cullMode.val, 0.0f);
    EXPECT_EQ(Shader::GetScreenClearShader(), nullptr);
}

TEST_F(ShaderAssetTest, ShadowPassesAreFoundByLightModeInAnyLetterCase)
{
    // Only the second subshader has shadow passes, with the collector as pass 0 and the caster as
    // pass 1. Each look-up below therefore has one possible answer, and mixing up the two kinds
    // would show.
    Shader* shader = NewShader(R"(Shader "Shadows" {
SubShader { Tags { "ForceNoShadowCasting" = "True" } LOD 100 Pass { } }
SubShader { Pass { Tags { "LightMode" = "shadowcollector" } } Pass { Tags { "LightMode" = "ShadowCaster" } } }
})");
    ASSERT_TRUE(shader->IsSupported());
    Tintcraft::SubShader& second = shader->GetShader()->GetSubShader(1);
    ASSERT_NE(shader->GetShadowCasterPass(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPass(), second.GetPass(1));
    EXPECT_EQ(shader->GetShadowCollectorPass(), second.GetPass(0));
    EXPECT_EQ(shader->GetShadowCasterPassToUse(1), second.GetPass(1));
    // The first subshader forces no casting and has no shadow passes of its own.
    EXPECT_EQ(shader->GetShadowCasterPassToUse(0), nullptr);
    EXPECT_EQ(shader->GetShadowCollectorPassToUse(0), second.GetPass(0)) << "collection falls back to the shader-wide pass";
    EXPECT_EQ(shader->GetShadowCasterPassToUse(2), nullptr) << "out of range";

    const int lightMode = Tintcraft::GetShaderTagID(KorvaStr("LightMode"));
    // The text says "True" and the query "true". Tag ids are matched without regard to case, so
    // both are one id and subshader 0 is found.
    EXPECT_EQ(shader->GetSubShaderWithTagValue(Tintcraft::GetShaderTagID(KorvaStr("ForceNoShadowCasting")), Tintcraft::GetShaderTagID(KorvaStr("true"))), 0);
    EXPECT_EQ(shader->GetSubShaderWithTagValue(lightMode, Tintcraft::GetShaderTagID(KorvaStr("ShadowCaster"))), -1) << "pass tags are not subshader tags";
}

TEST_F(ShaderAssetTest, PassesAreRecordedUnlessGrabbingOrReadingUndeclaredState)
{
    // A device that can grab the screen.
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.npotRT = 2;
    // Pass 0 reads a property declared in the Properties block, pass 1 grabs the screen, and pass
    // 2 reads a property that is declared nowhere. Only the first can be recorded.
    Shader* shader = NewShader(R"(Shader "Record" {
Properties { _Declared ("Declared", Float) = 0 }
SubShader { Pass { ZWrite [_Declared] } GrabPass { } Pass { ZWrite [_Undeclared] } } })");
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_TRUE(shader->CanPassBeRecorded(0, 0));
    EXPECT_FALSE(shader->CanPassBeRecorded(0, 1));
    EXPECT_FALSE(shader->CanPassBeRecorded(0, 2));
    // The subshader has passes 0 to 2, so index 3 is out of range and gets a plain false.
    EXPECT_FALSE(shader->CanPassBeRecorded(0, 3));
}

TEST_F(ShaderAssetTest, ANewGlobalLevelOfDetailMakesEveryShaderChooseAgain)
{
    // The limits used below pick different subshaders: 1000 admits the first one at LOD 300, while
    // 250 rules it out and leaves the second at LOD 200.
    const std::string text = R"(Shader "LOD" { SubShader { LOD 300 Pass { } } SubShader { LOD 200 Pass { } } })";
    Shader* first = NewShader(text);
    Shader* second = NewShader(text);
    Shader::SetGLobalMaximumShaderLOD(1000);
    EXPECT_EQ(first->GetActiveSubShaderIndex(), 0);
    Shader::SetGLobalMaximumShaderLOD(250);
    EXPECT_EQ(Shader::GetGlobalMaximumShaderLOD(), 250);
    EXPECT_EQ(first->GetActiveSubShaderIndex(), 1);
    EXPECT_EQ(second->GetActiveSubShaderIndex(), 1);

    // The same value again chooses nothing: a choice made by hand stays.
    second->GetShader()->m_ActiveSubShader = 0;
    Shader::SetGLobalMaximumShaderLOD(250);
    EXPECT_EQ(second->GetActiveSubShaderIndex(), 0);

    // A shader's own maximum overrides the global one.
    first->SetMaximumShaderLOD(400);
    EXPECT_EQ(first->GetMaximumShaderLOD(), 400);
    EXPECT_EQ(first->GetActiveSubShaderIndex(), 0);
}

TEST_F(ShaderAssetTest, AWrittenShaderIsAlwaysBaked)
{
    Shader* shader = NewShader("Shader \"Stored\" { SubShader { Pass { } } }");
    // The flag is false in the object before writing, so the true value found in the bytes comes
    // from the writing itself and not from the object's state.
    ASSERT_FALSE(shader->GetShaderIsBaked());
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*shader);
    ASSERT_GE(bytes.size(), 8u);
    // An empty dependency list, then the flag as one byte and its padding.
    const std::vector<uint8_t> tail(bytes.end() - 8, bytes.end());
    EXPECT_EQ(tail, std::vector<uint8_t>({ 0, 0, 0, 0, 1, 0, 0, 0 }));
    Shader* read = MakeShaderObject();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*read, bytes));
    EXPECT_TRUE(read->GetShaderIsBaked());
    EXPECT_EQ(read->GetScript(), shader->GetScript());
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*shader);
    EXPECT_EQ(tree.m_Type, "Shader");
    // Two fields at least are needed for the two steps back from the end below. Walking backwards
    // avoids counting the fields that come before them.
    ASSERT_GE(tree.m_Children.size(), 2u);
    TypeTree::const_iterator field = tree.m_Children.end();
    --field;
    EXPECT_EQ(field->m_Name, "m_ShaderIsBaked");
    EXPECT_EQ(field->m_Type, "bool");
    --field;
    EXPECT_EQ(field->m_Name, "m_Dependencies");
    EXPECT_EQ(field->m_Type, "vector");
}

TEST_F(ShaderAssetTest, AShaderReadInTheBackgroundParsesOnFirstNeed)
{
    Shader* shader = WaitingShader("Later", "Shader \"Later\" { SubShader { Pass { } } }");
    EXPECT_TRUE(shader->NeedsParsing());
    EXPECT_STREQ(shader->GetName(), "");
    // GetShader does the pending parse. Until this call the shader is marked for parsing and its
    // name is empty, so code that needs the name of a waiting shader has to cause the parse first.
    Tintcraft::IntShader* runtimeShader = shader->GetShader();
    ASSERT_NE(runtimeShader, nullptr);
    EXPECT_NE(runtimeShader, DefaultRuntimeShader());
    EXPECT_FALSE(shader->NeedsParsing());
    EXPECT_STREQ(shader->GetName(), "Later");
    EXPECT_EQ(shader->GetShader(), runtimeShader) << "parsed once";
    // Its own awake on the main thread parses again.
    shader->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_TRUE(shader->IsSupported());
}

TEST_F(ShaderAssetTest, WithoutADeviceOnlyTheNameIsReadAndTheBuildWaits)
{
    // The shaders are destroyed while the device is still set; the device is taken away only
    // afterwards.
    DestroyAllShadersForTest();
    SetGfxDevice(nullptr);
    TestLogCapture log;
    Shader* shader = MakeShaderObject();
    EXPECT_EQ(shader->GetShader(), nullptr);
    // The text is valid, yet the result is false because nothing can be built without a device.
    // The name is taken all the same, and the shader stays marked for parsing so that the build
    // can happen later.
    EXPECT_FALSE(shader->SetScript(KorvaStr("Shader \"Headless\" { SubShader { Pass { } } }")));
    EXPECT_STREQ(shader->GetName(), "Headless");
    EXPECT_TRUE(shader->NeedsParsing());
    EXPECT_EQ(shader->MakeProperties(), nullptr);
    EXPECT_EQ(shader->GetShadowCasterPassToUse(0), nullptr);
    Shader* empty = MakeShaderObject();
    empty->AwakeFromLoad(kAwakeLoadedFromDisk);
    EXPECT_STREQ(empty->GetName(), "");
    EXPECT_TRUE(log.GetLines().empty());

    // Nothing tells the shader that a device is back. The next GetShader finds it still marked for
    // parsing and builds it then.
    SetGfxDevice(&device);
    ASSERT_NE(shader->GetShader(), nullptr);
    EXPECT_TRUE(shader->IsSupported());
}

TEST_F(ShaderAssetTest, ReloadingEveryShaderRebuildsTheParsedOnesAndKeepsTheDefault)
{
    Shader* parsed = NewShader("Shader \"Parsed\" { SubShader { Pass { } } }");
    Shader* broken = NewShader(kBroken);
    Shader* defaultShader = Shader::GetDefault();
    Tintcraft::IntShader* defaultRuntime = defaultShader->GetShader();

    dynamic_array<int32_t> ids(kMemTempAlloc);
    // The list receives the ids of the shaders affected and must be handed to RecreateAllShaders
    // afterwards. The three are the parsed one, the broken one and the default.
    Shader::DeleteAllShaders(ids);
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_TRUE(parsed->NeedsParsing());
    EXPECT_FALSE(broken->NeedsParsing()) << "an unsupported shader goes on with the default";
    EXPECT_EQ(broken->GetShader(), defaultRuntime);
    Shader::RecreateAllShaders(ids);
    EXPECT_TRUE(parsed->IsSupported());
    EXPECT_FALSE(broken->IsSupported());
    // The pointer saved before the deletion is still the current one, so the default runtime
    // shader was kept and not rebuilt. The broken shader relies on this between the two calls.
    EXPECT_EQ(defaultShader->GetShader(), defaultRuntime);

    Shader::ReloadAllShaders();
    EXPECT_TRUE(parsed->IsSupported());
    EXPECT_FALSE(parsed->NeedsParsing());
}

TEST_F(ShaderAssetTest, AFallbackCycleParsesEachShaderOnceAndSurvivesAReload)
{
    TestLogCapture log;
    Shader* a = WaitingShader("A", R"(Shader "A" { SubShader { Pass { Name "A" } } Fallback "B" })");
    Shader* b = WaitingShader("B", R"(Shader "B" { SubShader { Pass { Name "B" } } Fallback "A" })");
    // A's build parses B, whose fallback comes back to A while A is being built: A stands on the
    // default runtime shader then, so B ends with its own subshader and a copy of the default's.
    ASSERT_NE(a->GetShader(), nullptr);
    EXPECT_FALSE(b->NeedsParsing());
    // B holds its own subshader and the one taken from the default. A then holds its own followed
    // by both of B's, which makes three.
    EXPECT_EQ(b->GetShader()->GetSubShaderCount(), 2);
    EXPECT_EQ(a->GetShader()->GetSubShaderCount(), 3);
    // The pass pointers are equal, not just the contents: a fallback's passes are shared between
    // the runtime shaders. Deleting one runtime shader must therefore reckon with others that
    // still point to the same passes.
    EXPECT_EQ(a->GetShader()->GetSubShader(1).GetPass(0), b->GetShader()->GetSubShader(0).GetPass(0));

    // Every runtime shader goes at once, as before a device reset; the cycle is rebuilt without
    // reaching a deleted one.
    Shader::ReloadAllShaders();
    EXPECT_TRUE(a->IsSupported());
    EXPECT_TRUE(b->IsSupported());
    // Only a lower bound is checked, its own subshader and at least one from the fallback, so the
    // test holds whichever of the two shaders is rebuilt first.
    EXPECT_GE(a->GetShader()->GetSubShaderCount(), 2);
    EXPECT_GE(b->GetShader()->GetSubShaderCount(), 2);
    EXPECT_FALSE(log.Contains("not found"));

    // The stored dependencies form the same cycle; the walk ends.
    EXPECT_TRUE(a->IsDependentOn(PPtr<Shader>(b)));
    // A depends on itself by way of B, whose fallback is A.
    EXPECT_TRUE(a->IsDependentOn(PPtr<Shader>(a)));
    Shader* unrelated = NewShader("Shader \"Unrelated\" { SubShader { Pass { } } }");
    EXPECT_FALSE(a->IsDependentOn(PPtr<Shader>(unrelated)));
    EXPECT_FALSE(unrelated->IsDependentOn(PPtr<Shader>(a)));
}

TEST_F(ShaderAssetTest, AFallbackLeftWithoutARuntimeShaderIsParsedOnDemand)
{
    Shader* broken = NewShader(kBroken);
    // The default runtime shader goes and comes back: the unsupported shader is left with none,
    // and nothing marks it for parsing.
    Shader::UnloadDefaultTintcraftShader();
    Shader::LoadDefaultTintcraftShader();
    EXPECT_FALSE(broken->NeedsParsing());
    TestLogCapture log;
    // Building this shader asks for the fallback's runtime shader, which is missing at this point.
    // The fallback has to be parsed there and then, or it would be reported as not found.
    Shader* user = NewShader(R"(Shader "User" { SubShader { Pass { } } Fallback "Broken" })");
    ASSERT_TRUE(user->IsSupported());
    EXPECT_FALSE(log.Contains("fallback shader 'Broken' not found"));
    EXPECT_EQ(user->GetShader()->GetSubShaderCount(), 2) << "its own and the default's, through the unsupported fallback";
    EXPECT_EQ(broken->GetShader(), DefaultRuntimeShader());
}

TEST_F(ShaderAssetTest, ADependencyEntryNamesAShader)
{
    Shader* base = NewShader("Shader \"Base Shader\" { SubShader { Pass { } } }");
    // The second entry has an empty shader name. It resolves to null and adds nothing to the
    // stored dependencies, which is why their count below is one.
    Shader* shader = NewShader(R"(Shader "Dependent" { SubShader { Pass { } } Dependency "BaseMapShader" = "Base Shader" Dependency "Empty" = "" })");
    EXPECT_EQ(shader->GetDependency("BaseMapShader"), base);
    EXPECT_EQ(shader->GetDependency("Empty"), nullptr);
    EXPECT_EQ(shader->GetDependency("Missing"), nullptr);
    ASSERT_EQ(shader->GetDependencies().size(), 1u);
    // A shader named by a Dependency entry counts as a dependency just as a fallback does.
    EXPECT_TRUE(shader->IsDependentOn(PPtr<Shader>(base)));
}

TEST_F(ShaderAssetTest, AProgramTextIsNamedByItsLastPathComponentAndStoredAsATextAsset)
{
    CGProgram* program = static_cast<CGProgram*>(Object::Produce(kCGProgramClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    ASSERT_NE(program, nullptr);
    // The string set here is the program text itself, and the name is derived from it: the part
    // after the last slash, or the whole text when it has no slash.
    program->SetCGProgram(KorvaStr("Include/Lighting/lit.cginc"));
    EXPECT_EQ(program->GetScriptClassName(), "lit.cginc");
    program->SetCGProgram(KorvaStr("plain"));
    EXPECT_EQ(program->GetScriptClassName(), "plain");
    EXPECT_EQ(program->GetCGProgram(), "plain");
    const TypeTree tree = ObjectTransferTest::GenerateObjectTree(*program);
    EXPECT_EQ(tree.m_Type, "TextAsset");
    EXPECT_EQ(program->GetClassID(), 109);
    // The object was produced directly and not through the fixture's helpers, so the test destroys
    // it itself.
    DestroySingleObject(program);
}
}
