// Tests of the shader, material and drawing calls as scripts make them on the OpenGL device:
// shaders found by old names, global textures and their matrix names, material values, queues,
// keywords, tags and blends, SetPass refusals, materials from text, copies between destroyed
// materials; meshes drawn at once with the scripted pass and queued with a property block, screen
// textures, blits, and render targets from buffers that must belong to live render textures, all
// read back.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/ObjectRenderSetup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TexEnv.h"
#include "bindings/Graphics/GraphicsScriptsTestUtility.h"
#include "bindings/Graphics/ScriptedDrawingGLTestFixture.h"

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace GraphicsBindingsGLTests
{
using GraphicsScripts::Call;
using GraphicsScripts::CallText;
using GraphicsScripts::Wrap;
using Strings = std::vector<std::string>;

namespace
{
// One pass over the model-view-projection matrix writing the fragment expression, which may read
// _Color; the tags block, when given, comes first.
std::string ColorPass(const char* fragment, const char* tags = "")
{
    // The fragment text is pasted in as a GLSL expression and must yield a vec4. With culling,
    // depth test and depth writes off, a mesh shows whatever its winding or depth, and a later
    // draw covers an earlier one.
    return std::string("Pass { ") + tags + " Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
        "#ifdef VERTEX\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
        "#ifdef FRAGMENT\nuniform vec4 _Color;\nvoid main() { gl_FragColor = " + fragment + "; }\n#endif\n\" } } }\n";
}

// Tests that set no colour expect the green default in their pixels, so changing it here changes
// what they must read back.
const char kSolidProperties[] = "Properties { _Color (\"Color\", Color) = (0, 1, 0, 1) _MainTex (\"Base\", 2D) = \"white\" {} _Speed (\"Speed\", Float) = 1 }\n";

// _Color, green unless set, in the transparent queue.
std::string SolidShader(const char* name)
{
    // The tags are test data too: the Transparent queue is the 3000 expected from Find and Queue,
    // and RenderType is the Opaque expected from Tags.
    return std::string("Shader \"") + name + "\" {\n" + kSolidProperties + "SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Opaque\" }\n"
        + ColorPass("_Color") + "}\nFallback Off\n}\n";
}

// Red, and a blue pass that only soft vegetation draws.
std::string VegetationShader()
{
    return "Shader \"Test/Vegetation\" { SubShader {\n" + ColorPass("vec4(1.0, 0.0, 0.0, 1.0)")
        + ColorPass("vec4(0.0, 0.0, 1.0, 1.0)", "Tags { \"RequireOptions\" = \"SoftVegetation\" }") + "}\nFallback Off\n}\n";
}

// Common ground for the shader and the drawing tests: it adds the shaders to the scene of the base
// fixture and offers helpers that make materials and textures.
class ScriptedShadersGL : public ScriptedDrawingGLTest
{
protected:
    void SetUp() override
    {
        ScriptedDrawingGLTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before anything uses the device or the scripts.
        if (m_Skipped || HasFatalFailure())
            return;
        ASSERT_NE(nullptr, GraphicsScripts::Image());
        solid = AddShader(SolidShader("Test/Solid"));
        vegetation = AddShader(VegetationShader());
        // The shader that the Find case expects to get back under this name; its white pass is not
        // drawn by these tests.
        AddShader("Shader \"Bumped Diffuse\" { SubShader {\n" + ColorPass("vec4(1.0)") + "}\nFallback Off\n}\n");
    }

    // The material is made by the script, so tests hold its managed wrapper and reach the native
    // object through NativeMaterial.
    MonoObject* MakeMaterial(Shader* shader) { return Call("ShaderCases", "Make", { Wrap(shader) }); }

    // A point-sampled texture of one colour, uploaded.
    Texture2D* MakeTexture(const char* name, const ColorRGBAf& color, int size = 2)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->SetName(name);
        // EXPECT and not ASSERT, because a gtest ASSERT can be used only in a function that
        // returns void.
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                texture->SetPixel(0, x, y, color);
        texture->Apply(false, false);
        return texture;
    }

    Shader* solid = nullptr;
    Shader* vegetation = nullptr;
};

// Goes from the wrapper to its instance ID and from there to the object, with a type check on the
// way. Tests use it to set, name or destroy what a script made.
Korva::Material* NativeMaterial(MonoObject* material)
{
    return dynamic_instanceID_cast<Korva::Material*>(Scripting::GetInstanceIDFromScriptingWrapper(material));
}
}

// Adds nothing to its base; it gives the shader tests a suite name apart from the drawing tests.
class ShaderBindingsGL : public ScriptedShadersGL
{
};

TEST_F(ShaderBindingsGL, FindsShadersByOldNamesAndTellsTheirQueuesAndLevels)
{
    LogRecorder log;
    // An unknown name gives null quietly: the check below allows no log entry. The streamed
    // message there is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_EQ("oldName=Bumped Diffuse;unknown=null;solidSupported=true;solidQueue=3000", CallText("ShaderCases", "Find"));
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;

    // The global limit outlives the test. The script reports it as 300, and it must be back at its
    // earlier value afterwards, while the shader's own 150 stays.
    const int savedGlobal = Tintcraft::g_GlobalMaximumShaderLOD;
    EXPECT_EQ("own=150;global=300", CallText("ShaderCases", "LevelOfDetail", { Wrap(solid) }));
    EXPECT_EQ(150, solid->GetMaximumShaderLOD());
    EXPECT_EQ(savedGlobal, Tintcraft::g_GlobalMaximumShaderLOD);
}

TEST_F(ShaderBindingsGL, SetPassRefusesPassesTheMaterialLacksAndSilentlyOnesItsOptionsLeaveOut)
{
    // Pass 1 requires SoftVegetation, so the vegetation=false below holds only while that option
    // is off.
    ASSERT_EQ(0, GetCurrentRenderOptions()) << "soft vegetation is off without quality settings";
    MonoObject* material = MakeMaterial(vegetation);
    const std::string name = NativeMaterial(material)->GetName();
    int vegetationPass = 1;
    LogRecorder log;
    // Three requests fail but only two are logged. Passes 2 and -1 lie outside the range 0 to 1
    // and give an error each; pass 1 exists and is left out by its options, which returns false
    // without a message.
    EXPECT_EQ("count=2;pastLast=false;minusOne=false;vegetation=false;first=true", CallText("ShaderCases", "Passes", { material, &vegetationPass }));
    EXPECT_EQ((Strings { "Trying to access pass 2, but material '" + name + "' subshader (0) has only 2 valid passes.",
                  "Trying to access pass -1, but material '" + name + "' subshader (0) has only 2 valid passes." }),
        log.ErrorLines());
}

TEST_F(ShaderBindingsGL, GlobalTexturesMustBeGivenAndTakeAMatrixNameOfBothNames)
{
    Texture2D* texture = MakeTexture("Checker", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // A null texture is turned down with an exception, while the real one must arrive in the
    // global property sheet, where it is read back natively.
    EXPECT_EQ("null=NullReferenceException;texture=none", CallText("ShaderCases", "GlobalTexture", { Wrap(texture) }));
    Tintcraft::TexEnv* global = Tintcraft::g_GlobalProperties->GetTexEnv(Tintcraft::FastPropertyName("_GlobalTex"));
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(texture, global->GetTexture());
    // Kept so that each refused call can be shown to leave the matrix name as it was.
    const int matrixBefore = global->GetMatrixName();

    const struct
    {
        const char* propertyName;
        const char* matrixName;
        const char* message;
    } refused[] = {
        { "", "_TexMatrix", "SetGlobalTextureMatrixName: Invalid empty propertyName" },
        { "", "", "SetGlobalTextureMatrixName: Invalid empty propertyName" },
        { "_GlobalTex", "", "SetGlobalTextureMatrixName: Invalid empty matrixName" },
    };
    // The row with both names empty expects the property name's message alone, so that name is
    // checked first and one call logs one error.
    for (const auto& row : refused)
    {
        LogRecorder log;
        Call("ShaderCases", "TextureMatrixName", { MonoStringNew(row.propertyName), MonoStringNew(row.matrixName) });
        EXPECT_EQ(Strings { row.message }, log.ErrorLines()) << "'" << row.propertyName << "', '" << row.matrixName << "'";
        EXPECT_EQ(matrixBefore, global->GetMatrixName());
    }
    LogRecorder log;
    Call("ShaderCases", "TextureMatrixName", { MonoStringNew("_GlobalTex"), MonoStringNew("_TexMatrix") });
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    // The entry stores the name's index and not its text. Once a matrix name is set the entry no
    // longer counts as identity.
    EXPECT_EQ(Tintcraft::FastPropertyName("_TexMatrix").index, global->GetMatrixName());
    EXPECT_FALSE(global->IsIdentityMatrix());
}

TEST_F(ShaderBindingsGL, MaterialsKeepTheirValuesQueuesKeywordsAndTags)
{
    Texture2D* texture = MakeTexture("Checker", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    LogRecorder log;
    // One run covers reading defaults, asking for names the shader lacks, and writing then reading
    // each kind of value. The log check at the end of the test means that the unknown names must
    // not produce a message either.
    EXPECT_EQ("offset=(0,0);scale=(1,1);unknownMatrix=identity;hasColor=true;hasOther=false;setOffset=(0.5,0.25);setScale=(2,3);"
              "matrix=(2,3,4,5);speed=7;color=(0.25,0.5,0.75,1);texture=Checker;cleared=null",
        CallText("ShaderCases", "Values", { MakeMaterial(solid), Wrap(texture) }));
    EXPECT_EQ("renderType=Opaque;missing=fallback", CallText("ShaderCases", "Tags", { MakeMaterial(solid) }));
    // The shader's Transparent queue reads as 3000, a queue set on the material replaces it with
    // 2500, and a reset brings the shader's value back.
    EXPECT_EQ("shader=3000;set=2500;reset=3000", CallText("ShaderCases", "Queue", { MakeMaterial(solid) }));
    // Setting null keywords leaves an empty list and not null.
    EXPECT_EQ("changed=[BLUE_ON,GREEN_ON];null=[]", CallText("ShaderCases", "Keywords", { MakeMaterial(solid) }));
    EXPECT_EQ("copy=(0,0,1,1);copied=(0,0,1,1)", CallText("ShaderCases", "CopyColor", { Wrap(solid) }));
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}

// The blend factor is held to 0..1; a float the end material lacks moves towards 0.
TEST_F(ShaderBindingsGL, LerpBlendsTowardsTheEndMaterial)
{
    // At t 0.5 the speed is halfway from 1 to 3, which is 2, and extra halfway from 4 to 0, also
    // 2. A t of 2 gives the same values as 1, and a t of -1 the same as 0.
    const struct
    {
        float t;
        const char* values;
    } cases[] = {
        { 0.5f, "color=(0.5,0.5,0.5,1);speed=2;extra=2" },
        { 2.0f, "color=(1,1,1,1);speed=3;extra=0" },
        { -1.0f, "color=(0,0,0,1);speed=1;extra=4" },
    };
    for (const auto& row : cases)
    {
        // A copy, because the rows are const and the call takes a pointer to a value that is not.
        float t = row.t;
        EXPECT_EQ(row.values, CallText("ShaderCases", "Lerp", { Wrap(solid), &t })) << "t " << row.t;
    }
}

TEST_F(ShaderBindingsGL, AMaterialFromTextThatDoesNotParseHasAnUnsupportedShader)
{
    EXPECT_EQ("shader=true;supported=true", CallText("ShaderCases", "FromText", { MonoStringNew(SolidShader("Test/FromText").c_str()) }));
    // The text stops inside an open pass. The material still has a shader object, so callers have
    // to ask whether it is supported and not whether it is null.
    EXPECT_EQ("shader=true;supported=false", CallText("ShaderCases", "FromText", { MonoStringNew("Shader \"Test/Broken\" { SubShader { Pass {") }));
}

TEST_F(ShaderBindingsGL, CopyingFromAMissingMaterialOnlyLogsEvenOntoAMissingOne)
{
    MonoObject* material = MakeMaterial(solid);
    MonoObject* source = MakeMaterial(solid);
    // Only the native materials go; the managed wrappers remain and are handed to the script,
    // which is how a destroyed object looks to it.
    DestroySingleObject(NativeMaterial(material));
    DestroySingleObject(NativeMaterial(source));
    LogRecorder log;
    // Neither copy throws. With both ends destroyed the error is still the one about the source,
    // so each of the two calls logs the same line.
    EXPECT_EQ("fromNull=none;between=none", CallText("ShaderCases", "Copies", { material, source }));
    EXPECT_EQ((Strings { "Trying to copy properties from null material.", "Trying to copy properties from null material." }), log.ErrorLines());
}

namespace
{
// Two halves of the view: submesh 0 the left (x -1..0), submesh 1 the right (x 0..1).
Mesh* FillHalves(Mesh* mesh, bool twoSubmeshes)
{
    // Vertices 0 to 2 run along the bottom and 3 to 5 along the top. Vertices 1 and 4 lie at x 0
    // and are shared by both halves.
    const Vector3f positions[] = { Vector3f(-1, -1, 0), Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(-1, 1, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0) };
    mesh->SetVertices(positions, 6);
    const uint32_t left[] = { 0, 1, 3, 1, 4, 3 };
    const uint32_t right[] = { 1, 2, 4, 2, 5, 4 };
    const uint32_t both[] = { 0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4 };
    if (twoSubmeshes)
    {
        // The count is raised first so that submesh 1 exists when its indices are set.
        mesh->SetSubMeshCount(2);
        EXPECT_TRUE(mesh->SetIndices(left, 6, 0, kPrimitiveTriangles));
        EXPECT_TRUE(mesh->SetIndices(right, 6, 1, kPrimitiveTriangles));
    }
    else
        EXPECT_TRUE(mesh->SetIndices(both, 12, 0, kPrimitiveTriangles));
    return mesh;
}
}

// Adds meshes, render textures and the script's drawing calls to the shared shaders. Pixels are
// read from whichever target is current.
class GraphicsBindingsGL : public ScriptedShadersGL
{
protected:
    Mesh* MakeMesh(bool twoSubmeshes) { return FillHalves(Make<Mesh>(kMeshClassID), twoSubmeshes); }

    bool SetPass(MonoObject* material, int pass)
    {
        return ServiceScripts::Unbox<MonoBoolean>(Call("DrawCases", "SetPass", { material, &pass })) != 0;
    }

    // A submesh of -1 draws all submeshes. A null mesh is allowed here, as the test of missing
    // passes uses it.
    void DrawNow(Mesh* mesh, int submesh, bool matrix = false) { Call("DrawCases", matrix ? "DrawNowMatrix" : "DrawNow", { Wrap(mesh), &submesh }); }

    // A render texture of 16 x 16 with a depth buffer, its surfaces made.
    RenderTexture* MakeRenderTexture()
    {
        RenderTexture* texture = Make<RenderTexture>(kRenderTextureClassID);
        texture->SetWidth(16);
        texture->SetHeight(16);
        // Size and depth format are set before Create, which makes the surfaces from them.
        texture->SetDepthFormat(kDepthFormat24);
        texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
};

TEST_F(GraphicsBindingsGL, MeshesDrawnAtOnceNeedAPassAndAMeshAndDrawTheSubmeshAskedFor)
{
    Mesh* halves = MakeMesh(true);
    // No pass is live: an earlier test's shaders went with its scene.
    for (bool matrix : { false, true })
    {
        LogRecorder log;
        // The mesh is null as well, yet the error is about the pass: the pass is checked before
        // the mesh. Once a pass is live, the same null mesh throws instead.
        DrawNow(nullptr, -1, matrix);
        EXPECT_EQ(Strings { "DrawMesh requires material.SetPass before!" }, log.ErrorLines()) << (matrix ? "matrix" : "position");
    }

    MonoObject* material = MakeMaterial(solid);
    ASSERT_TRUE(SetPass(material, 0));
    EXPECT_EQ("position=NullReferenceException;matrix=NullReferenceException", CallText("DrawCases", "DrawNullMeshes"));

    // left and right are the green expected in each half. Submesh 1 lights only the right half,
    // submesh 0 only the left, and -1 both.
    const struct
    {
        int submesh;
        bool matrix;
        float left, right;
    } cases[] = {
        { 1, false, 0.0f, 1.0f },
        { 0, true, 1.0f, 0.0f },
        { -1, false, 1.0f, 1.0f },
        { -1, true, 1.0f, 1.0f },
    };
    for (const auto& row : cases)
    {
        const std::string what = "submesh " + std::to_string(row.submesh) + (row.matrix ? " by matrix" : " by position");
        // Cleared for each row; otherwise a half drawn by the previous row would still be green.
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        LogRecorder log;
        DrawNow(halves, row.submesh, row.matrix);
        EXPECT_TRUE(log.Entries().empty()) << what << ": " << log.Entries().front().text;
        ExpectPixel(16, 32, 0.0f, row.left, 0.0f, 1.0f, (what + ", left half").c_str());
        ExpectPixel(48, 32, 0.0f, row.right, 0.0f, 1.0f, (what + ", right half").c_str());
    }

    // The pass's own colour, set on the material before the pass.
    MonoObject* second = MakeMaterial(solid);
    // Magenta differs from the default green in every colour channel, so a draw still using the
    // first material's pass would fail.
    NativeMaterial(second)->SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_TRUE(SetPass(second, 0));
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawNow(MakeMesh(false), -1);
    ExpectPixel(32, 32, 1.0f, 0.0f, 1.0f, 1.0f, "the second material's pass");
}

TEST_F(GraphicsBindingsGL, AMeshQueuedWithAPropertyBlockDrawsTheBlocksValuesOfTheCall)
{
    Camera& camera = MakeCamera("Camera", ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetOrthographic(true);
    // The size is half the view's height, so the view spans y -1 to 1, the same as the mesh.
    camera.SetOrthographicSize(1.0f);
    camera.GetGameObject()->Activate();
    MonoObject* material = MakeMaterial(solid);
    ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    // The material itself is green, so a red pixel can come only from the block.
    Call("DrawCases", "DrawWithBlock", { Wrap(MakeMesh(false)), material, Wrap(&camera), &red });
    LogRecorder log;
    RenderFrame();
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    ExpectPixel(32, 32, 1.0f, 0.0f, 0.0f, 1.0f, "the block's colour at the call");
    // The second frame must show the camera's black background, since nothing was queued again.
    RenderFrame();
    ExpectPixel(32, 32, 0.0f, 0.0f, 0.0f, 1.0f, "a queued mesh draws in one frame");
}

TEST_F(GraphicsBindingsGL, AScreenTextureDrawsThroughTheGUITextureRoutine)
{
    GUIResourcesFile resources;
    // Loaded before the draw and unloaded at the end of the test, so the resources cover the whole
    // call.
    resources.Load(false);
    // Green 0.5 is stored as 128 of 255, about 0.502. The doubled tint, 256 of 255, raises it to
    // the 0.504 expected below; channels at 0 or 1 would not show the difference.
    Texture2D* texture = MakeTexture("Blue", ColorRGBAf(0.0f, 0.5f, 1.0f, 1.0f));
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    LogRecorder log;
    Call("DrawCases", "DrawTexture", { Wrap(texture) });
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    // The default tint, 128 doubled, is a shade over the texel's own 128.
    ExpectPixel(32, 32, 0.0f, 0.504f, 1.0f, 1.0f, "the texture in its own colour");
    resources.Unload();
}

TEST_F(GraphicsBindingsGL, BlitsWithoutAMaterialOrOffsetsAreLogged)
{
    Texture2D* source = MakeTexture("Source", ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    RenderTexture* destination = MakeRenderTexture();
    MonoObject* material = MakeMaterial(solid);
    LogRecorder log;
    // None of the four calls throws. The errors come in call order, and an empty offsets array and
    // a null one give the same message.
    EXPECT_EQ("noMaterial=none;multiTapNoMaterial=none;multiTapNoOffsets=none;multiTapNullOffsets=none",
        CallText("DrawCases", "Blits", { Wrap(source), Wrap(destination), material }));
    EXPECT_EQ((Strings { "Graphics.Blit: material is null", "Graphics.BlitMultiTap: material is null", "Graphics.BlitMultiTap: the offsets array is null or empty",
                  "Graphics.BlitMultiTap: the offsets array is null or empty" }),
        log.ErrorLines());

    // The destination is made current, with a viewport of its 16 x 16 size, so that the clear
    // reaches it. Over black, the green read back can come only from the blit.
    RenderTexture::SetActive(destination);
    device->SetViewport(0, 0, 16, 16);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Call("DrawCases", "BlitMultiTap", { Wrap(source), Wrap(destination), material });
    ExpectPixel(8, 8, 0.0f, 1.0f, 0.0f, 1.0f, "the material's pass over the destination");
}

TEST_F(GraphicsBindingsGL, RenderTargetsTakeOnlyTheScreenOrBuffersOfLiveRenderTextures)
{
    RenderTexture* texture = MakeRenderTexture();
    RenderTexture* other = MakeRenderTexture();
    RenderTexture* gone = MakeRenderTexture();
    int id = texture->GetInstanceID();
    int otherID = other->GetInstanceID();
    int goneID = gone->GetInstanceID();
    int screen = 0;
    // The ID of a live object of another type, to show that being alive is not enough.
    int notATexture = solid->GetInstanceID();
    // Surface pointers are taken while all three textures exist, so that the destroyed one's old
    // ID and pointers can still be passed in.
    void* color = texture->GetColorSurfaceHandle().object;
    void* depth = texture->GetDepthSurfaceHandle().object;
    void* otherColor = other->GetColorSurfaceHandle().object;
    void* goneColor = gone->GetColorSurfaceHandle().object;
    void* goneDepth = gone->GetDepthSurfaceHandle().object;
    void* none = nullptr;
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, depth);
    DestroySingleObject(gone);
    RenderTexture::SetActive(nullptr);

    const char kColorRefused[] = "SetRenderTarget: the color buffer is neither the screen's nor a buffer of a live RenderTexture";
    const char kDepthRefused[] = "SetRenderTarget: the depth buffer is neither the screen's nor a buffer of a live RenderTexture";
    // A buffer is named by an ID and a surface together, and the screen is ID 0 with no surface.
    // ID 0 with a surface is therefore refused as a bad colour buffer and not taken as a mix with
    // the screen. Where both buffers are bad, as for the destroyed texture, only the colour
    // message appears.
    const struct
    {
        const char* what;
        int* colorID;
        void** color;
        int* depthID;
        void** depth;
        const char* message;
    } refused[] = {
        { "colour of a render texture, depth of the screen", &id, &color, &screen, &none,
            "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set depth buffer from the screen." },
        { "colour of the screen, depth of a render texture", &screen, &none, &id, &depth,
            "SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set color buffer from the screen." },
        { "another texture's colour surface", &id, &otherColor, &id, &depth, kColorRefused },
        { "the colour surface named by an object that is no render texture", &notATexture, &color, &id, &depth, kColorRefused },
        { "a destroyed render texture", &goneID, &goneColor, &goneID, &goneDepth, kColorRefused },
        { "a surface with the screen's ID", &screen, &color, &id, &depth, kColorRefused },
        { "a render texture's ID without a surface", &id, &none, &id, &depth, kColorRefused },
        { "the colour surface as depth", &id, &color, &id, &color, kDepthRefused },
        { "another texture's depth surface", &id, &color, &otherID, &otherColor, kDepthRefused },
    };
    for (const auto& row : refused)
    {
        LogRecorder log;
        Call("DrawCases", "SetTarget", { row.colorID, row.color, row.depthID, row.depth });
        EXPECT_EQ(Strings { row.message }, log.ErrorLines()) << row.what;
        // A refused call must leave the target alone, and the screen was made active before the
        // loop.
        EXPECT_EQ(nullptr, RenderTexture::GetActive()) << row.what;
    }
    // Counts on either side of the accepted range. A null array is reported with the same message,
    // and a count of 2 is accepted further down.
    for (int count : { 0, 5 })
    {
        LogRecorder log;
        Call("DrawCases", "SetTargets", { &count, &id, &color, &id, &depth });
        EXPECT_EQ(Strings { "Invalid color buffer count for SetRenderTarget" }, log.ErrorLines()) << count << " colour buffers";
    }
    {
        LogRecorder log;
        Call("DrawCases", "SetTargetsNull");
        EXPECT_EQ(Strings { "Invalid color buffer count for SetRenderTarget" }, log.ErrorLines()) << "no colour array";
    }
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // The script prints ID and surface, colour first and then depth, so the screen reads as two
    // pairs of zeros.
    EXPECT_EQ("0:0;0:0", CallText("DrawCases", "ActiveBuffers"));

    // One recorder spans the rest of the test, so no accepted call may log anything.
    LogRecorder log;
    Call("DrawCases", "SetTarget", { &id, &color, &id, &depth });
    EXPECT_EQ(texture, RenderTexture::GetActive());
    const std::string own = std::to_string(id) + ":";
    EXPECT_EQ(own + std::to_string((intptr_t)color) + ";" + own + std::to_string((intptr_t)depth), CallText("DrawCases", "ActiveBuffers"));
    // The pair of zeros for both buffers is the way back to the screen; a null texture does the
    // same at the end of the test.
    Call("DrawCases", "SetTarget", { &screen, &none, &screen, &none });
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    int two = 2;
    Call("DrawCases", "SetTargets", { &two, &id, &color, &id, &depth });
    EXPECT_EQ(texture, RenderTexture::GetActive());
    Call("DrawCases", "SetTexture", { nullptr });
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}

TEST_F(GraphicsBindingsGL, RandomWriteTargetsAndVertexLightsTakeMissingObjects)
{
    RenderTexture* texture = MakeRenderTexture();
    Korva::GameObject* gameObject = Make<Korva::GameObject>(kGameObjectClassID);
    gameObject->Reset();
    Transform* transform = Make<Transform>(kTransformClassID);
    transform->Reset();
    // Activated only after the transform and the light have been added and reset.
    gameObject->AddComponentInternal(transform);
    Light* light = Make<Light>(kLightClassID);
    light->Reset();
    gameObject->AddComponentInternal(light);
    gameObject->Activate();
    LogRecorder log;
    // Missing objects are treated differently here: a null texture is accepted, while a null
    // buffer throws. Neither may leave a log entry.
    EXPECT_EQ("nullTexture=none;texture=none;nullBuffer=NullReferenceException;clear=none", CallText("DrawCases", "RandomWrite", { Wrap(texture) }));
    EXPECT_EQ("lights=none;nullArray=none", CallText("DrawCases", "VertexLights", { Wrap(light) }));
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}
}
