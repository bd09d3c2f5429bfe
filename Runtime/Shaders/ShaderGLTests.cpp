// Shader assets drawn on the OpenGL device: a text loaded from a data file or parsed on first
// need, the magenta default for a text that does not parse, the renderer's program variants,
// the level-of-detail choice, and every shader restored after the device is recreated.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

using Tintcraft::FastPropertyName;

namespace
{
// A GLSL program that draws the colour of its property; a Tintcraft string holds no quotes.
std::string GlslProgram(const char* property)
{
    return std::string("!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform vec4 ") + property + ";\nvoid main() { gl_FragColor = " + property + "; }\n#endif\n";
}

// A GLSL program that draws one constant colour.
std::string GlslConstant(const char* colour)
{
    return std::string("!!GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
        "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(") + colour + "); }\n#endif\n";
}

const std::string kTintShader = "Shader \"Test/Tint\" {\n"
    "Properties { _AssetGLTint (\"Tint\", Color) = (0, 1, 0, 1) }\n"
    "SubShader { Pass { Program \"vp\" { SubProgram \"opengl \" { \"" + GlslProgram("_AssetGLTint") + "\" } } } }\n}\n";

const char kBrokenShader[] = "Shader \"Broken\" { SubShader { Pass { Cull Sideways } } }";

class ShaderAssetGL : public GfxDeviceGLTest, protected ShaderAssetWorld
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        Start();
        MakeDefaultTextures();
    }

    // A stage with no texture of its own samples the default texture of its kind; a white one
    // stands in for the built-in textures, which these tests do not make.
    void MakeDefaultTextures()
    {
        m_White = MakeTexture(255, 255, 255, 255);
        SetDefaultTextures(m_White);
    }

    static void SetDefaultTextures(TextureID texture)
    {
        for (int dimension = 0; dimension < builtintex::kDefaultTextureCount; ++dimension)
        {
            builtintex::gDefaultTextures[dimension] = texture;
            // The library's default environments remember the texture they were last given.
            Tintcraft::g_DefaultTexEnvs[dimension].SetTextureInfo(0, (TextureDimension)dimension, nullptr, nullptr);
        }
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        for (Tintcraft::PropertySheet* sheet : m_Sheets)
            sheet->Release();
        Finish();
        SetDefaultTextures(0);
        device->UnbindObjects();
        device->DeleteTexture(m_White);
        Object::CleanupAllClasses();
        GfxDeviceGLTest::TearDown();
    }

    // The shader's defaults, released by the fixture.
    Tintcraft::PropertySheet* Defaults(Shader& shader)
    {
        m_Sheets.push_back(shader.MakeProperties());
        return m_Sheets.back();
    }

    // The active subshader's first pass over the x range of the quad.
    void Draw(Shader& shader, float x0, float x1, const Tintcraft::PropertySheet* sheet = nullptr)
    {
        ASSERT_NE(shader.SetPass(shader.GetActiveSubShaderIndex(), 0, 0, sheet), nullptr);
        DrawQuad(x0, -1.0f, x1, 1.0f, 0.0f);
    }

    std::vector<uint8_t> Frame()
    {
        std::vector<uint8_t> pixels((size_t)kSize * kSize * 4, 0);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, pixels.data()));
        return pixels;
    }

private:
    std::vector<Tintcraft::PropertySheet*> m_Sheets;
    TextureID m_White = 0;
};

TEST_F(ShaderAssetGL, AShaderFromADataFileDrawsWithItsDeclaredProperties)
{
    Shader* written = MakeShaderObject();
    written->SetScriptDontDirty(KorvaStr(kTintShader.c_str()));
    DataFileBuilder builder;
    builder.AddObject(1, *written);
    const std::string pathText = testing::TempDir() + "ShaderAssetGL_tint.assets";
    ASSERT_TRUE(builder.WriteToFile(pathText));
    DestroySingleObject(written);
    const KorvaStr path(pathText.c_str());
    Shader* shader = dynamic_instanceID_cast<Shader*>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, 1));
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->IsSupported());
    EXPECT_STREQ(shader->GetName(), "Test/Tint");
    EXPECT_TRUE(shader->GetShaderIsBaked());

    Tintcraft::PropertySheet* sheet = Defaults(*shader);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(*shader, -1.0f, 0.0f, sheet);
    ExpectPixel(8, 32, 0.0f, 1.0f, 0.0f, 1.0f, "the declared default");
    ExpectPixel(56, 32, 0.0f, 0.0f, 0.0f, 1.0f, "outside the quad");
    sheet->SetVector(FastPropertyName("_AssetGLTint"), 0.0f, 0.0f, 1.0f, 1.0f);
    Draw(*shader, -1.0f, 0.0f, sheet);
    ExpectPixel(8, 32, 0.0f, 0.0f, 1.0f, 1.0f, "the sheet's value");
    DestroySingleObject(shader);
    GetPersistentManager().UnloadStream(path);
    std::remove(pathText.c_str());

    // Read in the background, the text waits until a pass is first set.
    Shader* later = MakeShaderObject();
    later->SetScriptDontDirty(KorvaStr(kTintShader.c_str()));
    later->AwakeFromLoadThreaded();
    ASSERT_TRUE(later->NeedsParsing());
    Tintcraft::PropertySheet* laterSheet = Defaults(*later);
    EXPECT_FALSE(later->NeedsParsing());
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(*later, 0.0f, 1.0f, laterSheet);
    ExpectPixel(56, 32, 0.0f, 1.0f, 0.0f, 1.0f, "parsed when its properties were first asked for");
}

TEST_F(ShaderAssetGL, ATextThatDoesNotParseDrawsMagenta)
{
    TestLogCapture log;
    Shader* shader = NewShader(kBrokenShader);
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_TRUE(log.Contains("Unsupported: Broken\n"));
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(*shader, -1.0f, 0.0f);
    ExpectPixel(8, 32, 1.0f, 0.0f, 1.0f, 1.0f, "the default pass");
    ExpectPixel(56, 32, 0.0f, 0.0f, 0.0f, 1.0f, "outside the quad");

    // Culling is off: a quad facing away draws too.
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_NE(shader->SetPass(0, 0, 0, nullptr), nullptr);
    DrawQuad(1.0f, -1.0f, 0.0f, 1.0f, 0.0f);
    ExpectPixel(56, 32, 1.0f, 0.0f, 1.0f, 1.0f, "back-facing quad");
}

TEST_F(ShaderAssetGL, OnlyTheOpenGLVariantsOfAProgramDraw)
{
    // Without the platform filter both variants would share the empty keyword set, and the
    // first, red one would be chosen.
    Shader* shader = NewShader("Shader \"Platforms\" { SubShader { Pass { Program \"vp\" {\n"
        "SubProgram \"d3d9 \" { \"" + GlslConstant("1.0, 0.0, 0.0, 1.0") + "\" }\n"
        "SubProgram \"opengl \" { \"" + GlslConstant("0.0, 1.0, 0.0, 1.0") + "\" }\n"
        "} } } }");
    ASSERT_TRUE(shader->IsSupported());
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(*shader, -1.0f, 1.0f);
    ExpectPixel(32, 32, 0.0f, 1.0f, 0.0f, 1.0f, "the opengl variant");
}

TEST_F(ShaderAssetGL, ANewGlobalLevelOfDetailSwitchesWhatEveryShaderDraws)
{
    const std::string text = "Shader \"Detail\" { SubShader { LOD 300 Pass { Color (1, 0, 0, 1) } } SubShader { LOD 200 Pass { Color (0, 1, 0, 1) } } }";
    Shader* left = NewShader(text);
    Shader* right = NewShader(text);
    Shader::SetGLobalMaximumShaderLOD(1000);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Draw(*left, -1.0f, 0.0f);
    Draw(*right, 0.0f, 1.0f);
    ExpectPixel(8, 32, 1.0f, 0.0f, 0.0f, 1.0f, "left, detailed");
    ExpectPixel(56, 32, 1.0f, 0.0f, 0.0f, 1.0f, "right, detailed");
    Shader::SetGLobalMaximumShaderLOD(250);
    Draw(*left, -1.0f, 0.0f);
    Draw(*right, 0.0f, 1.0f);
    ExpectPixel(8, 32, 0.0f, 1.0f, 0.0f, 1.0f, "left, cheaper");
    ExpectPixel(56, 32, 0.0f, 1.0f, 0.0f, 1.0f, "right, cheaper");
}

TEST_F(ShaderAssetGL, EveryShaderIsRestoredWhenTheDeviceIsRecreated)
{
    Shader* tint = NewShader(kTintShader);
    Shader* plain = NewShader("Shader \"Plain\" { SubShader { Pass { Color (1, 0.5, 0, 1) } } }");
    Shader* broken = NewShader(kBrokenShader);
    Shader* falls = NewShader("Shader \"Falls\" { SubShader { Pass { Program \"vp\" { SubProgram { \"!!GLES\" } } } } Fallback \"Plain\" }");
    Tintcraft::PropertySheet* sheet = Defaults(*tint);
    sheet->SetVector(FastPropertyName("_AssetGLTint"), 0.25f, 0.5f, 1.0f, 1.0f);
    const auto drawFrame = [&]() {
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        Draw(*tint, -1.0f, -0.5f, sheet);
        Draw(*plain, -0.5f, 0.0f);
        Draw(*broken, 0.0f, 0.5f);
        Draw(*falls, 0.5f, 1.0f);
        return Frame();
    };
    const std::vector<uint8_t> before = drawFrame();
    ExpectPixel(4, 32, 0.25f, 0.5f, 1.0f, 1.0f, "tint");
    ExpectPixel(20, 32, 1.0f, 0.5f, 0.0f, 1.0f, "plain");
    ExpectPixel(36, 32, 1.0f, 0.0f, 1.0f, 1.0f, "default");
    ExpectPixel(52, 32, 1.0f, 0.5f, 0.0f, 1.0f, "fallback");

    RecreateGfxDevice();
    ASSERT_TRUE(IsGfxDevice());
    UseCurrentDevice();
    // The engine uploads its textures again; the stand-in is made again.
    MakeDefaultTextures();
    EXPECT_TRUE(tint->IsSupported());
    EXPECT_TRUE(falls->IsSupported());
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(broken->GetShader(), Shader::GetDefault()->GetShader());
    EXPECT_TRUE(drawFrame() == before) << "the frame reads back the same";
}
}
