// Tests of the GL internal calls on the OpenGL device, read back: immediate-mode batches and the
// modes Begin refuses, vertices sent outside Begin and End, the matrix stack's fifteen saves and
// its slot 0, the matrices the loading members set, the GPU projection, colour clears, the
// device switches and a state reset that keeps the matrices.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "bindings/Camera/CameraScriptsTestUtility.h"
#include "bindings/Graphics/GLBindings.h"
#include "bindings/Graphics/ScriptedDrawingGLTestFixture.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace GLBindingsGLTests
{
using CameraScripts::Call;
using CameraScripts::CallText;
using Strings = std::vector<std::string>;

namespace
{
Matrix4x4f FromGlm(const glm::mat4& m)
{
    // glm stores a matrix column by column, so a translation's x, y and z are elements 12, 13 and
    // 14 of the sixteen floats handed over.
    return Matrix4x4f(glm::value_ptr(m));
}

Matrix4x4f Translation(float x, float y, float z)
{
    return FromGlm(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)));
}

void ExpectMatrix(const float* actual, const Matrix4x4f& expected, const char* what)
{
    // Non-fatal checks let one run report all the elements that differ, each with its index in
    // storage order.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected.GetPtr()[i], 1e-5f) << what << ", element " << i;
}

class GLBindingsGL : public ScriptedDrawingGLTest
{
protected:
    void SetUp() override
    {
        ScriptedDrawingGLTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so its outcome is
        // checked here before the device is used.
        if (m_Skipped || HasFatalFailure())
            return;
        ASSERT_NE(nullptr, CameraScripts::Image());
        // The stacks are globals shared by the tests: saves left by one would change the depth and
        // slot 0 that the next relies on.
        ResetGLMatrixStacks();
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    }

    // Counts since the last BeginFrameStats, so a test that reads it starts the statistics itself
    // and later draws add to the same total.
    int Triangles() { return device->GetFrameStats().GetDrawStats().tris; }

    void SetMatrices(const Matrix4x4f& view, const Matrix4x4f& world, const Matrix4x4f& projection)
    {
        // The view must precede the world matrix, because setting the view resets the world to the
        // identity; the other way round the world given here would be lost.
        device->SetViewMatrix(view.GetPtr());
        device->SetWorldMatrix(world.GetPtr());
        device->SetProjectionMatrix(projection);
    }

    void ExpectMatrices(const Matrix4x4f& view, const Matrix4x4f& world, const Matrix4x4f& projection, const std::string& what)
    {
        ExpectMatrix(device->GetViewMatrix(), view, (what + ", view").c_str());
        ExpectMatrix(device->GetWorldMatrix(), world, (what + ", world").c_str());
        ExpectMatrix(device->GetProjectionMatrix(), projection, (what + ", projection").c_str());
    }

    void Repeat(const char* method, int times) { Call("GLCases", method, { &times }); }
};
}

TEST_F(GLBindingsGL, ThreeVerticesOfATriangleBatchDrawOneTriangle)
{
    device->GetFrameStats().BeginFrameStats();
    ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    LogRecorder log;
    Call("GLCases", "Triangle", { &red });
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    EXPECT_EQ(1, Triangles());
    ExpectPixel(8, 16, 1.0f, 0.0f, 0.0f, 1.0f, "inside the triangle");
    ExpectPixel(40, 32, 0.0f, 0.0f, 0.0f, 1.0f, "right of it");

    Call("GLCases", "EmptyBatch");
    EXPECT_EQ(1, Triangles()) << "an End right after Begin draws nothing";
}

TEST_F(GLBindingsGL, RefusedModesRaiseAndLeaveThePendingVertices)
{
    // In GL's numbering these are points, line loop, line strip and triangle fan. Begin raises for
    // them before it reaches ImmediateBegin, so the batch already open is not restarted.
    EXPECT_EQ("0=KorvaException(Invalid mode for GL.Begin);2=KorvaException(Invalid mode for GL.Begin);3=KorvaException(Invalid mode for GL.Begin);"
              "6=KorvaException(Invalid mode for GL.Begin)",
        CallText("GLCases", "RefusedModes"));
    ExpectPixel(8, 16, 0.0f, 0.0f, 0.0f, 1.0f, "nothing drawn yet");
    // Ended natively, since the script leaves its triangle open; green at the same pixel shows
    // that its vertices outlived the four exceptions.
    device->ImmediateEnd();
    ExpectPixel(8, 16, 0.0f, 1.0f, 0.0f, 1.0f, "the triangle begun before the refusals");
}

TEST_F(GLBindingsGL, VerticesBeforeBeginAreDiscardedAndAfterEndDrawnByTheNextEnd)
{
    device->GetFrameStats().BeginFrameStats();
    ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    ColorRGBAf blue(0.0f, 0.0f, 1.0f, 1.0f);
    Call("GLCases", "OutsideBeginEnd", { &red, &blue });
    ExpectPixel(8, 16, 0.0f, 0.0f, 0.0f, 1.0f, "the vertices before Begin");
    ExpectPixel(48, 32, 0.0f, 0.0f, 1.0f, 1.0f, "the quad after End");
    // A quad counts as two triangles, so a total of 2 also shows that the vertices sent before
    // Begin added nothing.
    EXPECT_EQ(2, Triangles()) << "one quad";
}

TEST_F(GLBindingsGL, FifteenSavesFitAndTheSixteenthIsRefusedByEachStack)
{
    // Each matrix moves along a different axis, so a stack restored into the wrong device matrix
    // would show.
    const Matrix4x4f view = Translation(1.0f, 0.0f, 0.0f), world = Translation(0.0f, 2.0f, 0.0f), projection = Translation(0.0f, 0.0f, 3.0f);
    SetMatrices(view, world, projection);
    {
        LogRecorder log;
        Repeat("Push", 15);
        EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    }
    {
        LogRecorder log;
        Repeat("Push", 1);
        // One push saves to three stacks, and each full stack logs its own line.
        EXPECT_EQ(Strings(3, "Matrix stack full depth reached"), log.ErrorLines());
    }
    // The device's matrices are overwritten so that the values checked below can come only from
    // the stacks.
    SetMatrices(Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity);
    LogRecorder log;
    // Fifteen restores suffice after sixteen pushes, because the refused one stored nothing: the
    // depth went from 1 to 16, stayed there, and returns to 1.
    Repeat("Pop", 15);
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    ExpectMatrices(view, world, projection, "after the fifteen restores");
    EXPECT_EQ(1, g_WorldMatrixStack.GetCurrentDepth());
}

// Slot 0 is the identity until the first save, then the outermost save.
TEST_F(GLBindingsGL, ARestoreWithoutASaveLoadsSlotZeroOfEachStack)
{
    const Matrix4x4f view = Translation(1.0f, 0.0f, 0.0f), world = Translation(0.0f, 2.0f, 0.0f), projection = Translation(0.0f, 0.0f, 3.0f);
    SetMatrices(view, world, projection);
    {
        LogRecorder log;
        Repeat("Pop", 1);
        // Besides logging, the unmatched restore still writes to the device: the three
        // translations set above are replaced by the identity in slot 0.
        EXPECT_EQ(Strings(3, "Matrix stack empty"), log.ErrorLines());
        ExpectMatrices(Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, "at start");
    }
    SetMatrices(view, world, projection);
    // The save writes slot 0 and the restore lowers the depth without erasing it, so the next
    // unmatched restore finds these translations there instead of the identity.
    Repeat("Push", 1);
    Repeat("Pop", 1);
    SetMatrices(Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity);
    LogRecorder log;
    Repeat("Pop", 1);
    EXPECT_EQ(Strings(3, "Matrix stack empty"), log.ErrorLines());
    ExpectMatrices(view, world, projection, "after a save");
}

TEST_F(GLBindingsGL, MultMatrixReplacesTheWorldMatrixAndTheModelViewMembersSetTheView)
{
    const Matrix4x4f view = Translation(1.0f, 0.0f, 0.0f);
    device->SetViewMatrix(view.GetPtr());
    Matrix4x4f first = Translation(0.0f, 5.0f, 0.0f);
    Matrix4x4f second = FromGlm(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 3.0f, 4.0f)));
    Call("GLCases", "MultTwice", { &first, &second });
    Matrix4x4f expected;
    // With view x second the translation is (1, 0, 0). Had the calls multiplied, the first
    // matrix's move of 5 would remain, as y = 5 or, scaled by 3, as y = 15.
    MultiplyMatrices4x4(&view, &second, &expected);
    ExpectMatrix(ServiceScripts::Unbox<Matrix4x4f>(Call("GLCases", "ModelView")).GetPtr(), expected, "view x the second");

    // The scale is still the world matrix here; the model-view becomes the identity because
    // setting the view resets the world too.
    Call("GLCases", "LoadIdentity");
    ExpectMatrix(ServiceScripts::Unbox<Matrix4x4f>(Call("GLCases", "ModelView")).GetPtr(), Matrix4x4f::identity, "after LoadIdentity");

    // A world matrix other than the identity is put in place first, otherwise the reset checked
    // below could not be told from no change.
    device->SetWorldMatrix(first.GetPtr());
    Matrix4x4f modelView = Translation(0.0f, 0.0f, -7.0f);
    Call("GLCases", "SetModelView", { &modelView });
    ExpectMatrix(device->GetViewMatrix(), modelView, "the view");
    ExpectMatrix(device->GetWorldMatrix(), Matrix4x4f::identity, "the world");
}

TEST_F(GLBindingsGL, PixelMatricesAreOfTheCurrentCameraOrTheBoundsGiven)
{
    const Matrix4x4f projection = Translation(0.0f, 0.0f, 3.0f);
    device->SetProjectionMatrix(projection);
    // Instance ID 0 stands for no camera, so the call returns early and the projection set above
    // must survive.
    GetRenderManager().SetCurrentCamera(0);
    Call("GLCases", "LoadPixelMatrix");
    ExpectMatrix(device->GetProjectionMatrix(), projection, "no current camera");

    Camera& camera = MakeCamera("Camera", ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.25f));
    GetRenderManager().SetCurrentCamera(camera.GetInstanceID());
    Call("GLCases", "LoadPixelMatrix");
    Matrix4x4f pixels;
    // The viewport's 0.5 x 0.25 comes to 32 x 16 pixels, which makes the whole target 64 x 64.
    CalcPixelMatrix(Rectf(0.0f, 0.0f, 32.0f, 16.0f), pixels);
    ExpectMatrix(device->GetProjectionMatrix(), pixels, "the camera's pixels");
    ExpectMatrix(device->GetViewMatrix(), Matrix4x4f::identity, "identity view");
    GetRenderManager().SetCurrentCamera(0);

    float left = 10.0f, right = 20.0f, bottom = 30.0f, top = 50.0f;
    Call("GLCases", "LoadPixelMatrixOf", { &left, &right, &bottom, &top });
    // The script passes edges and the rectangle takes a size: 20 - 10 gives the width 10, 50 - 30
    // the height 20.
    CalcPixelMatrix(Rectf(10.0f, 30.0f, 10.0f, 20.0f), pixels);
    ExpectMatrix(device->GetProjectionMatrix(), pixels, "the bounds given");

    Call("GLCases", "LoadOrtho");
    CalcPixelMatrix(Rectf(0.0f, 0.0f, 1.0f, 1.0f), pixels);
    ExpectMatrix(device->GetProjectionMatrix(), pixels, "0..1");
}

TEST_F(GLBindingsGL, TheGPUProjectionOfTheOpenGLDeviceIsItsInput)
{
    Matrix4x4f projection = FromGlm(glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 100.0f));
    // The flag has no effect under the OpenGL convention, as the binding combines it with the
    // convention's negation; both values must therefore return the input.
    for (bool intoTexture : { false, true })
    {
        MonoBoolean flag = intoTexture ? 1 : 0;
        ExpectMatrix(ServiceScripts::Unbox<Matrix4x4f>(Call("GLCases", "GPUProjection", { &projection, &flag })).GetPtr(), projection,
            intoTexture ? "into a texture" : "onto the screen");
    }
}

TEST_F(GLBindingsGL, ClearsLeaveTheColourUnlessAskedAndAStateResetKeepsTheMatrices)
{
    ColorRGBAf green(0.0f, 1.0f, 0.0f, 1.0f);
    ColorRGBAf blue(0.0f, 0.0f, 1.0f, 1.0f);
    float depth = 1.0f;
    MonoBoolean yes = 1, no = 0;
    Call("GLCases", "Clear", { &no, &yes, &green, &depth });
    ExpectPixel(32, 32, 0.0f, 1.0f, 0.0f, 1.0f, "a colour clear");
    // Depth without colour gives the flags 2 | 4 = 6. Blue is passed but must not appear, so the
    // pixel stays green.
    Call("GLCases", "Clear", { &yes, &no, &blue, &depth });
    ExpectPixel(32, 32, 0.0f, 1.0f, 0.0f, 1.0f, "a depth clear");

    const Matrix4x4f view = Translation(1.0f, 0.0f, 0.0f), world = Translation(0.0f, 2.0f, 0.0f), projection = Translation(0.0f, 0.0f, 3.0f);
    SetMatrices(view, world, projection);
    // The binding saves the matrices, invalidates and restores them through the same stacks as
    // PushMatrix, so it needs a free slot in each.
    Call("GLCases", "InvalidateState");
    ExpectMatrices(view, world, projection, "after the reset");

    // Both settings are tried, since a getter stuck at one value would still pass one of the two
    // checks.
    EXPECT_EQ("wireframe=true;sRGBWrite=true", CallText("GLCases", "Switches", { &yes, &yes }));
    EXPECT_EQ("wireframe=false;sRGBWrite=false", CallText("GLCases", "Switches", { &no, &no }));
}
}
