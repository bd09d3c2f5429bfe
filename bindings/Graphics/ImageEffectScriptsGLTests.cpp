// Frames on the OpenGL device with image effects written in C# ("ImageEffectScripts"): a camera's
// script components blit its picture through materials they make from test shaders, and the
// pixels read back show the colour transforms in the order of the camera's chain; a blit through
// a pass the material does not have, or through no material, logs its error and draws nothing.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "bindings/Graphics/ScriptedDrawingGLTestFixture.h"

namespace
{
MonoImage* EffectImage()
{
    return MonoTestEnvironment::TestImage("ImageEffectScripts.dll");
}

MonoClass* EffectClass(const char* name)
{
    return MonoTestEnvironment::TestClass(EffectImage(), "ImageEffectScripts", name);
}

MonoObject* CallEffectScript(const char* className, const char* method, std::vector<void*> arguments = {})
{
    return CallScriptCase(EffectClass(className), className, method, std::move(arguments));
}

MonoObject* CallEffectLog(const char* method, std::vector<void*> arguments = {})
{
    return CallEffectScript("EffectLog", method, std::move(arguments));
}

void ConfigureEffects(float r, float g, float b, int pass, bool withoutMaterial = false)
{
    MonoBoolean noMaterial = withoutMaterial ? 1 : 0;
    CallEffectLog("Configure", { &r, &g, &b, &pass, &noMaterial });
}

std::string CallMaterialCase(const char* method)
{
    MonoObject* result = CallEffectScript("MaterialCases", method);
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string();
}

std::string TakeEffectLog()
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(CallEffectLog("Take")));
}

// A full-screen pass over _MainTex writing the given expression of its colour c; the render
// state lines come before the program.
std::string EffectPass(const char* state, const char* expression)
{
    return std::string("\t\tPass {\n\t\t\tZTest Always Cull Off ZWrite Off\n\t\t\tFog { Mode Off }\n\t\t\t") + state
        + "\n\t\t\tProgram \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
          "#ifdef VERTEX\nvarying vec2 uv;\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n#endif\n"
          "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform vec4 _Tint;\nvarying vec2 uv;\nvoid main() { vec4 c = texture2D(_MainTex, uv); gl_FragColor = "
        + expression + "; }\n#endif\n\" } }\n\t\t}\n";
}

std::string EffectShader(const char* name, const std::string& passes)
{
    return std::string("Shader \"") + name + "\" {\n\tProperties {\n\t\t_MainTex (\"Base\", 2D) = \"white\" {}\n\t\t_Tint (\"Tint\", Color) = (1, 1, 1, 1)\n\t}\n"
        + "\tSubShader {\n" + passes + "\t}\n\tFallback Off\n}\n";
}

// The camera's clear colour, the picture every effect starts from.
const ColorRGBAf kPicture(0.2f, 0.4f, 0.6f, 1.0f);

class ImageEffectScriptsGL : public ScriptedDrawingGLTest
{
protected:
    void SetUp() override
    {
        ScriptedDrawingGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        ASSERT_NE(nullptr, EffectImage());
        std::string copyText;
        ASSERT_TRUE(ReadSourceTreeFile("Runtime/Misc/BuiltinShaders/Internal-BlitCopy.shader", copyText));
        const std::string texts[] = {
            copyText,
            EffectShader("Test/Invert", EffectPass("Blend Off", "vec4(1.0 - c.rgb, 1.0)")),
            // The step, 1 all over the quad, keeps Mesa's software rasteriser off its linear fast
            // path for a texture times a constant, which mixes up the channels it writes into an
            // RGBA render texture (LP_PERF=no_rast_linear shows the plain product right too).
            EffectShader("Test/Tint", EffectPass("Blend Off", "vec4(c.rgb * _Tint.rgb, 1.0) * step(0.0, uv.x)")),
            // Half the colour, then a quarter added over what is there.
            EffectShader("Test/TwoPasses", EffectPass("Blend Off", "vec4(c.rgb * 0.5, 1.0)") + EffectPass("Blend One One", "vec4(0.25, 0.25, 0.25, 0.0)")),
        };
        for (const std::string& text : texts)
            ASSERT_TRUE(AddShader(text)->IsSupported());
    }

    // An active camera clearing to the picture, with one script component per effect class, in
    // that order on its game object.
    Camera& MakeEffectCamera(const std::vector<const char*>& effects)
    {
        Camera& camera = MakeCamera("Effects", kPicture);
        Korva::GameObject& gameObject = *camera.GetGameObject();
        for (const char* className : effects)
        {
            MonoClass* klass = EffectClass(className);
            EXPECT_NE(nullptr, klass) << className;
            MonoScript* script = Make<MonoScript>(kMonoScriptClassID);
            script->Reset();
            script->Init(klass);
            script->Rebuild(klass);
            MonoBehaviour* behaviour = Make<MonoBehaviour>(kMonoBehaviourClassID);
            gameObject.AddComponentInternal(behaviour);
            behaviour->SetScript(PPtr<MonoScript>(script));
        }
        gameObject.Activate();
        return camera;
    }
};

int CountMessages(const LogRecorder& log, const std::string& message)
{
    int count = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        count += entry.message.rfind(message, 0) == 0 ? 1 : 0;
    return count;
}
}

TEST_F(ImageEffectScriptsGL, AScriptTintsThePictureWithAColourItSetsThroughATemporaryTexture)
{
    ConfigureEffects(0.5f, 1.0f, 0.5f, -1);
    MakeEffectCamera({ "TintEffect" });
    const int taken = GetRenderBufferManager().GetTakenCount();
    LogRecorder log;
    RenderFrame();

    EXPECT_EQ("tint 64x64", TakeEffectLog()) << "the temporary has the source's size";
    ExpectPixel(4, 4, 0.1f, 0.4f, 0.3f, 1.0f, "the tinted picture, copied to the screen");
    ExpectPixel(60, 60, 0.1f, 0.4f, 0.3f, 1.0f, "the tinted picture, copied to the screen");
    EXPECT_EQ(taken, GetRenderBufferManager().GetTakenCount()) << "the script's temporary and the frame's targets went back to the pool";
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;

    // The next frame reuses the material and the pool's texture, with the colour set again.
    ConfigureEffects(1.0f, 0.5f, 0.0f, -1);
    RenderFrame();
    EXPECT_EQ("tint 64x64", TakeEffectLog());
    ExpectPixel(32, 32, 0.2f, 0.2f, 0.0f, 1.0f, "the picture in the new tint");
}

TEST_F(ImageEffectScriptsGL, TwoScriptsRunInTheOrderOfTheirComponents)
{
    // Inverted then tinted, or tinted then inverted: the last one writes to the screen.
    const struct
    {
        std::vector<const char*> effects;
        const char* calls;
        float r, g, b;
    } cases[] = {
        { { "InvertEffect", "TintEffect" }, "invert 64x64;tint 64x64", 0.4f, 0.6f, 0.2f },
        { { "TintEffect", "InvertEffect" }, "tint 64x64;invert 64x64 to screen", 0.9f, 0.6f, 0.7f },
    };
    for (const auto& row : cases)
    {
        ConfigureEffects(0.5f, 1.0f, 0.5f, -1);
        MakeEffectCamera(row.effects);
        RenderFrame();
        EXPECT_EQ(row.calls, TakeEffectLog());
        ExpectPixel(32, 32, row.r, row.g, row.b, 1.0f, row.calls);
        DestroyScene();
    }
}

TEST_F(ImageEffectScriptsGL, ABlitDrawsThePassAskedForAndLogsOneTheMaterialLacks)
{
    // The screen starts black; the first pass halves the picture, the second adds a quarter.
    const struct
    {
        int pass;
        bool withoutMaterial;
        const char* error;
        float r, g, b;
    } cases[] = {
        { 0, false, nullptr, 0.1f, 0.2f, 0.3f },
        { 1, false, nullptr, 0.25f, 0.25f, 0.25f },
        { -1, false, nullptr, 0.35f, 0.45f, 0.55f },
        { 2, false, "Invalid pass number for Graphics.Blit", 0.0f, 0.0f, 0.0f },
        { -2, false, "Invalid pass number for Graphics.Blit", 0.0f, 0.0f, 0.0f },
        { 0, true, "Graphics.Blit: material is null", 0.0f, 0.0f, 0.0f },
    };
    MakeEffectCamera({ "PassEffect" });
    for (const auto& row : cases)
    {
        const std::string what = "pass " + std::to_string(row.pass) + (row.withoutMaterial ? " without material" : "");
        ConfigureEffects(1.0f, 1.0f, 1.0f, row.pass, row.withoutMaterial);
        RenderTexture::SetActive(nullptr);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        LogRecorder log;
        RenderFrame();
        // The screen, whatever target a blit that drew nothing left behind.
        RenderTexture::SetActive(nullptr);
        EXPECT_EQ("pass " + std::to_string(row.pass) + " of 2", TakeEffectLog()) << what;
        EXPECT_EQ(row.error != nullptr ? 1 : 0, log.Entries().size()) << what;
        if (row.error != nullptr)
        {
            EXPECT_EQ(1, CountMessages(log, row.error)) << what;
            EXPECT_EQ(kError, log.Entries().front().mode) << what;
        }
        ExpectPixel(32, 32, row.r, row.g, row.b, 1.0f, what.c_str());
    }
}

TEST_F(ImageEffectScriptsGL, ScriptsFindShadersAndSetUpMaterialsAndTemporaries)
{
    EXPECT_EQ("found=True;supported=True;missing=True;null=True;nullID=-1;sameID=True;otherID=True", CallMaterialCase("Shaders"));
    EXPECT_EQ("passes=2;shader=True;hasTint=True;hasOther=False;tint=0.25,0.5,0.75,1;textureKept=True;textureCleared=True;withoutShader=NullReferenceException",
        CallMaterialCase("Materials"));
    LogRecorder log;
    const int taken = GetRenderBufferManager().GetTakenCount();
    EXPECT_EQ("size=16x8;reused=True;badAntiAliasing=True;releaseNull=none", CallMaterialCase("Temporaries"));
    EXPECT_EQ(taken, GetRenderBufferManager().GetTakenCount());
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}
