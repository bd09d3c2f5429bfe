// Tests of building the runtime shader from the parse tree: declared properties, keyword
// variants of programs, UsePass and Fallback resolved through the name registry, and passes
// shared rather than copied.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderParseEntry.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Parses small shader texts into runtime shaders and checks the resulting tree, default
// properties, errors and dependency list. Build passes the fixture's lists to ParseShader and
// keeps each shader it gets back, so a test that stops at a failed ASSERT still has its shaders
// deleted in TearDown. A shader that another text refers to by name is made with NewShader
// beforehand, because names are resolved while Build runs. Errors start empty at each Build, but
// dependencies carry over from one Build to the next within a test.
class ShaderBuildTest : public ShaderAssetFixture
{
protected:
    Tintcraft::IntShader* Build(const std::string& text, bool useStoredDependencies = false)
    {
        errors.Clear();
        // The list works in either direction: it is searched when useStoredDependencies is true,
        // otherwise shaders found by name are added to it. The result is null when no subshader is
        // left.
        Tintcraft::IntShader* shader = Tintcraft::ParseShader(text.data(), text.size(), dependencies, useStoredDependencies, nullptr, errors, kGfxRendererOpenGL);
        if (shader != nullptr)
            m_Built.push_back(shader);
        return shader;
    }

    // Deletes the built shaders before the base fixture tears down, since they can hold passes in
    // common with shaders made by NewShader.
    void TearDown() override
    {
        for (Tintcraft::IntShader*& shader : m_Built)
            KORVA_DELETE(shader, kMemShader);
        ShaderAssetFixture::TearDown();
    }

    ShaderErrors errors;
    ShaderDependencyList dependencies;

private:
    std::vector<Tintcraft::IntShader*> m_Built;
};

// "Bar" is deliberately the second pass, at index 1, so a lookup that simply took the first pass
// would be noticed.
const char kFoo[] = R"(Shader "Hidden/Foo" { SubShader {
    Pass { Name "Other" Color (0, 0, 1, 1) }
    Pass { Name "Bar" Color (1, 0, 0, 1) }
} })";

TEST_F(ShaderBuildTest, DeclaredPropertiesBecomeTheDefaultSheet)
{
    Tintcraft::IntShader* shader = Build(R"(Shader "Props" {
Properties {
  _Tint ("Tint", Color) = (1, 0.5, 0.25, 1)
  _Offset ("Offset", Vector) = (1, 2, 3, 4)
  _Gloss ("Gloss", Range (0, 1)) = 0.75
  _Cutoff ("Cutoff", Float) = 0.5
  _MainTex ("Base", 2D) = "white" {}
}
SubShader { Pass { } } })");
    ASSERT_NE(shader, nullptr);
    const Tintcraft::PropertySheet& sheet = *shader->m_DefaultProperties;
    EXPECT_EQ(sheet.GetVector(Name("_Tint")), Vector4f(1, 0.5f, 0.25f, 1));
    // Colors and vectors are both read through GetVector; the color tag is what tells the two
    // declarations apart.
    EXPECT_TRUE(sheet.GetColorTag(Name("_Tint")));
    EXPECT_FALSE(sheet.GetColorTag(Name("_Offset")));
    EXPECT_EQ(sheet.GetVector(Name("_Offset")), Vector4f(1, 2, 3, 4));
    EXPECT_EQ(sheet.GetFloat(Name("_Gloss")), 0.75f);
    EXPECT_EQ(sheet.GetFloat(Name("_Cutoff")), 0.5f);
    const Tintcraft::TexEnv* texEnv = sheet.GetTexEnv(Name("_MainTex"));
    ASSERT_NE(texEnv, nullptr);
    EXPECT_EQ(texEnv->GetRequiredDim(), kTexDim2D);
    EXPECT_EQ(texEnv->GetDefaultTextureName(), Name("white"));
    // A material's sheet starts as a copy of them.
    Tintcraft::PropertySheet* made = shader->MakeProperties();
    // The caller owns a reference to the made sheet and has to release it.
    EXPECT_EQ(made->GetFloat(Name("_Gloss")), 0.75f);
    made->Release();
}

TEST_F(ShaderBuildTest, EachKeywordSetKeepsItsRunningVariantsOrElseOffersTheOthers)
{
    // Set before Build, because variants are chosen during the build: with no native shadow maps
    // the SHADOWS_NATIVE variant is left out.
    gGraphicsCaps.hasNativeShadowMap = false;
    Tintcraft::IntShader* shader = Build(R"(Shader "Variants" { SubShader { Pass { Program "vp" {
        SubProgram { Keywords { "MIXED" } "vertex unsupported" }
        SubProgram { Keywords { "SHADOWS_NATIVE" } "vertex native" }
        SubProgram { Keywords { "MIXED" } "vertex runs" }
        SubProgram { "vertex plain" }
    } } } })");
    ASSERT_NE(shader, nullptr);
    const Tintcraft::Program* program = shader->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    // Of the four variants, the two MIXED ones share a keyword set and only the running one stays;
    // with the plain variant that makes two, MIXED at index 0 and the empty set at index 1.
    ASSERT_EQ(program->GetSubProgramCount(), 2) << "the native-shadow variant is skipped, the unsupported one dropped";
    EXPECT_TRUE(program->GetKeywordSet(0).IsEnabled(keywords::Create("MIXED")));
    EXPECT_EQ(program->GetKeywordSet(1).GetMask(), 0u);

    // A keyword set with only variants that cannot run: they are offered and make the program
    // unsupported, so the pass and its subshader go.
    EXPECT_EQ(Build(R"(Shader "Unsupported" { SubShader { Pass { Program "vp" {
        SubProgram { Keywords { "A" } "vertex runs" }
        SubProgram { Keywords { "B" } "vertex unsupported" }
    } } } })"), nullptr);
}

TEST_F(ShaderBuildTest, UsePassSharesTheNamedPassesOfTheShaderItNames)
{
    Shader* foo = NewShader(kFoo);
    ASSERT_TRUE(foo->IsSupported());
    Tintcraft::Pass* bar = foo->GetShader()->GetSubShader(0).GetPass(1);
    // The text says "Bar" but the pass stores its name in upper case, which is why the UsePass
    // below asks for BAR.
    ASSERT_EQ(bar->m_Name, "BAR");
    Tintcraft::IntShader* user = Build(R"(Shader "User" { SubShader { UsePass "Hidden/Foo/BAR" Pass { } } })");
    ASSERT_NE(user, nullptr);
    const Tintcraft::SubShader& subShader = user->GetSubShader(0);
    // The used pass and the shader's own empty pass, in the order the text gives them.
    ASSERT_EQ(subShader.GetValidPassCount(), 2);
    EXPECT_EQ(subShader.GetPass(0), bar) << "shared, not copied";
    // One reference from Foo's subshader and one from User's.
    EXPECT_EQ(bar->GetRefCount(), 2);
    // Resolving the name through the registry recorded Foo as a dependency of the built shader.
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0], PPtr<Shader>(foo));

    // The pass part matches the stored upper-case names exactly.
    EXPECT_EQ(Build(R"(Shader "Lower" { SubShader { UsePass "Hidden/Foo/bar" } })"), nullptr);
    EXPECT_FALSE(errors.HasErrors()) << "a pass or shader that is not found drops the subshader silently";
    EXPECT_EQ(Build(R"(Shader "Missing" { SubShader { UsePass "Hidden/Nothing/BAR" } })"), nullptr);
    EXPECT_FALSE(errors.HasErrors());
}

TEST_F(ShaderBuildTest, UsePassWithoutAShaderPartIsAnErrorAndDropsItsSubShader)
{
    NewShader(kFoo);
    // "BAR" has no slash at all and "/BAR" has nothing before it; both must give the same error.
    for (const char* text : { "BAR", "/BAR" })
    {
        Tintcraft::IntShader* shader = Build(std::string("Shader \"Split\" { SubShader { UsePass \"") + text + "\" } SubShader { Pass { } } }");
        ASSERT_NE(shader, nullptr) << text << ": the other subshader remains";
        EXPECT_EQ(shader->GetSubShaderCount(), 1) << text;
        // Exactly one in each round, because Build clears the errors of the round before.
        ASSERT_EQ(errors.GetErrors().size(), 1u) << text;
        const ShaderErrors::ShaderError& error = *errors.GetErrors().begin();
        EXPECT_EQ(std::string(error.message.c_str()), std::string("UsePass: unable to separate shader/passname part in '") + text + "'");
        // The error carries -1 in place of a line number.
        EXPECT_EQ(error.line, -1);
        EXPECT_FALSE(error.warning);
    }
}

TEST_F(ShaderBuildTest, UsePassFindsAShaderWithANameLongerThan255Characters)
{
    // 7 + 300 = 307 characters, with a slash inside the name, so the shader part has to reach up
    // to the last slash.
    const std::string longName = "Hidden/" + std::string(300, 'L');
    NewShader("Shader \"" + longName + "\" { SubShader { Pass { Name \"Bar\" } } }");
    Tintcraft::IntShader* user = Build("Shader \"User\" { SubShader { UsePass \"" + longName + "/BAR\" } }");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetSubShader(0).GetValidPassCount(), 1);
}

TEST_F(ShaderBuildTest, FallbackAppendsCopiesOfTheFallbackSubShaders)
{
    Shader* foo = NewShader(kFoo);
    // Must exist before the builds whose messages it checks.
    TestLogCapture log;
    Tintcraft::IntShader* shader = Build(R"(Shader "Falls" { SubShader { Pass { Program "vp" { SubProgram { "vertex unsupported" } } } } Fallback "Hidden/Foo" })");
    ASSERT_NE(shader, nullptr);
    ASSERT_EQ(shader->GetSubShaderCount(), 1) << "its own subshader cannot run";
    // The subshader is appended as a copy, yet its pass pointer equals Foo's, so the passes
    // themselves are shared.
    EXPECT_EQ(shader->GetSubShader(0).GetPass(1), foo->GetShader()->GetSubShader(0).GetPass(1));
    EXPECT_EQ(shader->m_FallbackName, "Hidden/Foo");

    // With neither name found there is nothing to append, so the build gives null, and both
    // missing names are still logged.
    EXPECT_EQ(Build(R"(Shader "Lost" { SubShader { Pass { Program "vp" { SubProgram { "vertex unsupported" } } } } Fallback "Nowhere" Dependency "Base" = "Also Nowhere" })"), nullptr);
    EXPECT_TRUE(log.Contains("Shader 'Lost': fallback shader 'Nowhere' not found\n"));
    EXPECT_TRUE(log.Contains("Shader 'Lost': dependency 'Base' shader 'Also Nowhere' not found\n"));
}

TEST_F(ShaderBuildTest, StoredDependenciesAreSearchedInsteadOfTheRegistry)
{
    Shader* foo = NewShader(kFoo);
    const std::string user = R"(Shader "User" { SubShader { UsePass "Hidden/Foo/BAR" } })";
    // Baked without Foo: the registry is not asked.
    EXPECT_EQ(Build(user, true), nullptr);
    // The failed search added nothing to the list either.
    EXPECT_TRUE(dependencies.empty());
    dependencies.push_back(PPtr<Shader>(foo));
    EXPECT_NE(Build(user, true), nullptr);
    // Finding Foo in the stored list does not add it a second time.
    EXPECT_EQ(dependencies.size(), 1u);
}
}
