// Tests of the parse entry: what stops a text from becoming a runtime shader (errors, no
// subshader that can run) and what does not (warnings, a declared fallback off), the UTF-8
// signature, the renderer's platform filter, and the built-in default text.
#include "Runtime/Shaders/ShaderParseEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/ParseTree.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/TintcraftParser.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Feeds small shader texts through ParseShader as OpenGL and checks both the result and the
// messages. Parse clears m_Errors first and leaves the new messages there, so each check has to
// come before the next Parse call. Shaders that come back belong to the test and are deleted by
// it. The last test takes the built-in text through ParseDefaultTintcraftShader, whose failures
// show in the log.
class ShaderParseEntryTest : public ShaderAssetFixture
{
protected:
    // The runtime shader of the text (the caller deletes it); the errors stay in m_Errors.
    Tintcraft::IntShader* Parse(const std::string& text)
    {
        m_Errors.Clear();
        // The tree is taken and deleted here, because the tests look at the runtime shader and the
        // messages alone.
        Tintcraft::ParserShader* tree = nullptr;
        Tintcraft::IntShader* shader = Tintcraft::ParseShader(text.data(), text.size(), m_Dependencies, false, &tree, m_Errors, kGfxRendererOpenGL);
        KORVA_DELETE(tree, kMemShader);
        return shader;
    }

    // Matches the whole message text and its severity, so an error with the expected wording does
    // not pass for a warning.
    bool HasMessage(const char* message, bool warning) const
    {
        for (const ShaderErrors::ShaderError& error : m_Errors.GetErrors())
            if (error.message == message && error.warning == warning)
                return true;
        return false;
    }

    ShaderErrors m_Errors;
    ShaderDependencyList m_Dependencies;
};

// The pass's one SubProgram has "unsupported" as its source, which leaves the shader without a
// subshader that can run.
const char kUnsupportedOnly[] = "Shader \"U\" { SubShader { Pass { Program \"vp\" { SubProgram { \"unsupported\" } } } } }";

TEST_F(ShaderParseEntryTest, ErrorsStopTheBuildAndWarningsDoNot)
{
    const struct
    {
        const char* name;
        std::string text;
        bool built;
        // Null means that the row expects no particular message.
        const char* message;
        bool warning;
    } cases[] = {
        { "a syntax error", "Shader \"Broken\" { SubShader { Pass { Cull Sideways } } }", false, nullptr, false },
        { "no subshader can run", kUnsupportedOnly, false, "No subshaders can run on this graphics card", true },
        { "the same failure with the fallback declared off", "Shader \"U\" { SubShader { Pass { Program \"vp\" { SubProgram { \"unsupported\" } } } } Fallback Off }", false, nullptr, false },
        { "a fallback to itself", "Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }", true, "can't fallback to the same shader name 'Self'", true },
    };
    for (const auto& row : cases)
    {
        Tintcraft::IntShader* shader = Parse(row.text);
        EXPECT_EQ(shader != nullptr, row.built) << row.name;
        if (row.message != nullptr)
        {
            EXPECT_TRUE(HasMessage(row.message, row.warning)) << row.name;
        }
        // A warning must not count as an error, whether the shader was built (the fallback to
        // itself) or not (no subshader can run).
        if (row.warning)
        {
            EXPECT_FALSE(m_Errors.HasErrors()) << row.name;
        }
        if (shader != nullptr)
        {
            // For the fallback to itself this shows that the name was dropped and not just warned
            // about.
            EXPECT_TRUE(shader->m_FallbackName.empty()) << row.name;
            KORVA_DELETE(shader, kMemShader);
        }
    }
    // The declared-off case says nothing at all.
    Parse(cases[2].text);
    // An empty list is stronger than HasErrors being false, since it rules out warnings too.
    EXPECT_TRUE(m_Errors.IsEmpty());
    Parse(cases[0].text);
    EXPECT_TRUE(m_Errors.HasErrors());
}

TEST_F(ShaderParseEntryTest, TheUtf8SignatureIsSkipped)
{
    const std::string text = "Shader \"Signed\" { Properties { _Level (\"Level\", Float) = 3 } SubShader { Pass { } } }";
    Tintcraft::IntShader* plain = Parse(text);
    ASSERT_NE(plain, nullptr);
    // The same text with the three signature bytes in front, so any difference from the plain
    // shader comes from them.
    Tintcraft::IntShader* signedText = Parse("\xEF\xBB\xBF" + text);
    ASSERT_NE(signedText, nullptr) << (m_Errors.IsEmpty() ? "" : m_Errors.GetErrors().begin()->message.c_str());
    // The plain parse set the same name, but PreParseShader clears it at the start, so this value
    // comes from the signed text.
    EXPECT_EQ(Tintcraft::g_LastParsedShaderName, "Signed");
    EXPECT_EQ(signedText->GetSubShaderCount(), plain->GetSubShaderCount());
    EXPECT_EQ(signedText->m_DefaultProperties->GetFloat(Name("_Level")), 3.0f);
    KORVA_DELETE(plain, kMemShader);
    KORVA_DELETE(signedText, kMemShader);

    // Only the signature: the scanner sees an empty text, which is no shader.
    ShaderErrors emptyErrors;
    ShaderDependencyList none;
    EXPECT_EQ(Tintcraft::ParseShader("", 0, none, false, nullptr, emptyErrors, kGfxRendererOpenGL), nullptr);
    // Three bytes pass the length test and leave length 0, so the result and the first message
    // have to match those of the empty text above.
    EXPECT_EQ(Parse("\xEF\xBB\xBF"), nullptr);
    ASSERT_EQ(m_Errors.GetErrors().size(), emptyErrors.GetErrors().size());
    EXPECT_EQ(m_Errors.GetErrors().begin()->message, emptyErrors.GetErrors().begin()->message);
}

TEST_F(ShaderParseEntryTest, ProgramsOfOtherRenderersAreDroppedOnOpenGL)
{
    // Each platform's variant has its own keyword, so the surviving variants tell which stayed.
    Tintcraft::IntShader* shader = Parse(R"(Shader "P" { SubShader { Pass { Program "vp" {
        SubProgram "d3d9 " { Keywords { "ON_D3D9" } "vertex d3d9" }
        SubProgram "opengl " { Keywords { "ON_GL" } "vertex gl" }
        SubProgram { Keywords { "ON_ANY" } "vertex any" }
        SubProgram "d3d11 " { Keywords { "ON_D3D11" } "vertex d3d11" }
    } } } })");
    ASSERT_NE(shader, nullptr);
    const Tintcraft::Program* program = shader->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
    ASSERT_NE(program, nullptr);
    // Two of four stay: "opengl " contains the OpenGL pattern and the third names no platform,
    // while "d3d9 " and "d3d11 " do not contain it.
    ASSERT_EQ(program->GetSubProgramCount(), 2);
    // Create returns the number the parse already entered for the name. The kept variants are
    // expected in the order of the text.
    EXPECT_TRUE(program->GetKeywordSet(0).IsEnabled(keywords::Create("ON_GL")));
    EXPECT_TRUE(program->GetKeywordSet(1).IsEnabled(keywords::Create("ON_ANY")));
    KORVA_DELETE(shader, kMemShader);
}

TEST_F(ShaderParseEntryTest, TheBuiltInDefaultTextParsesAndABrokenOneIsReported)
{
    // ParseDefaultTintcraftShader takes no error list, so the log is where its failure can be
    // seen.
    TestLogCapture log;
    Tintcraft::IntShader* shader = Tintcraft::ParseDefaultTintcraftShader(kDefaultShaderText, kDefaultShaderTextLength);
    ASSERT_NE(shader, nullptr);
    // Pins the length of the built-in text; an edit to that text has to change this number too.
    EXPECT_EQ(kDefaultShaderTextLength, 150u);
    EXPECT_EQ(shader->GetSubShaderCount(), 1);
    EXPECT_EQ(shader->GetSubShader(0).GetValidPassCount(), 1);
    EXPECT_FALSE(log.Contains("Default Shader has errors"));
    KORVA_DELETE(shader, kMemShader);

    const char broken[] = "Shader \"Default\" { SubShader { Pass { Cull Off SetTexture[_Dummy] { combine nonsense } } } }";
    // The size of the array counts the closing zero, which is not part of the text.
    EXPECT_EQ(Tintcraft::ParseDefaultTintcraftShader(broken, sizeof(broken) - 1), nullptr);
    EXPECT_EQ(log.Count("Default Shader has errors! Something is wrong."), 1);
}
}
