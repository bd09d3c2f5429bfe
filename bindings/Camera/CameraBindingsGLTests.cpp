// Tests of the camera internal calls that render, on the OpenGL device and read back: a render
// into the target texture, with a replacement shader given or stored, into the faces of a cube
// map, into target buffers that must all be the screen's or surfaces of live render textures of
// one size, HDR where the quality level's anti-aliasing rules it out, and the current camera.
#include "bindings/BindingTestEnvironment.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "bindings/Camera/CameraScriptsTestUtility.h"
#include "bindings/Graphics/ScriptedDrawingGLTestFixture.h"

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace CameraBindingsGLTests
{
using CameraScripts::Call;
using CameraScripts::CallText;
using CameraScripts::Wrap;
using Strings = std::vector<std::string>;

namespace
{
// A fixed-function pass of one colour, over every object type.
std::string FlatShader(const char* name, const char* color)
{
    // The colour is inserted as shader text and needs its parentheses, as in "(0, 1, 0, 1)".
    // Without culling, depth test or depth writes, neither the winding of the quad nor the
    // contents of the depth buffer can change which pixels are painted.
    return std::string("Shader \"") + name + "\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Cull Off ZTest Always ZWrite Off Color "
        + color + " } } Fallback Off }\n";
}

// Blue differs from the green, red and black used below, so a pixel tells whether it was cleared
// by the camera, painted by one of the shaders or left alone.
const ColorRGBAf kBackground(0.0f, 0.0f, 1.0f, 1.0f);

class CameraBindingsGL : public ScriptedDrawingGLTest
{
protected:
    void SetUp() override
    {
        ScriptedDrawingGLTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the state has to be
        // checked here before shaders are added.
        if (m_Skipped || HasFatalFailure())
            return;
        ASSERT_NE(nullptr, CameraScripts::Image());
        green = AddShader(FlatShader("Test/Green", "(0, 1, 0, 1)"));
        red = AddShader(FlatShader("Test/Red", "(1, 0, 0, 1)"));
    }

    // Of 16 x 16 with a depth buffer, its surfaces made; a cube map when asked.
    RenderTexture* MakeRenderTexture(int size = 16, bool cube = false)
    {
        RenderTexture* texture = Make<RenderTexture>(kRenderTextureClassID);
        // Size, depth format and dimension are all set before Create, which makes the surfaces
        // from them.
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDepthFormat(kDepthFormat24);
        if (cube)
            texture->SetDimension(kTexDimCUBE);
        texture->AwakeFromLoad(kAwakeCreatedOrInstantiated);
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(texture->Create());
        return texture;
    }

    // An orthographic camera of size 1 five units before the origin, clearing to blue, looking at
    // a green quad over the left half of its view.
    Camera& MakeScene(RenderTexture* target)
    {
        // A null target leaves the camera on the screen. The camera is activated only after its
        // projection, position and target are set.
        Camera& camera = MakeCamera("Camera", kBackground);
        camera.SetOrthographic(true);
        // Size 1 is half the height of the view, so a square target shows -1 to 1 on both axes.
        // The quad spans x from -1 to 0 at full height, which is exactly the left half.
        camera.SetOrthographicSize(1.0f);
        camera.GetGameObject()->GetComponentT<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
        camera.SetTargetTexture(target);
        camera.GetGameObject()->Activate();

        Mesh* mesh = Make<Mesh>(kMeshClassID);
        const Vector3f corners[4] = { Vector3f(-1, -1, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(-1, 1, 0) };
        mesh->SetVertices(corners, 4);
        // Two triangles that share the diagonal from corner 0 to corner 2.
        const uint16_t indices[6] = { 0, 1, 2, 0, 2, 3 };
        EXPECT_TRUE(mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles));
        Korva::GameObject* quad = Make<Korva::GameObject>(kGameObjectClassID);
        quad->Reset();
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        quad->AddComponentInternal(transform);
        MeshFilter* filter = Make<MeshFilter>(kMeshFilterClassID);
        quad->AddComponentInternal(filter);
        filter->SetSharedMesh(mesh);
        MeshRenderer* renderer = Make<MeshRenderer>(kMeshRendererClassID);
        quad->AddComponentInternal(renderer);
        Korva::Material* material = Korva::Material::CreateMaterial(*green, 0);
        // The material does not come from Make, so its ID is added to m_Created by hand. It uses
        // the green shader, which is why green stands for a render without replacement in the
        // tests.
        m_Created.push_back(material->GetInstanceID());
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(material), 0);
        quad->Activate();
        return camera;
    }

    // The left and the right half of the texture (of a cube map face when given).
    void ExpectHalves(RenderTexture* texture, const ColorRGBAf& left, const ColorRGBAf& right, const std::string& what, int face = -1)
    {
        // A negative face means a plain texture. The texture has to be the active target, because
        // the pixels are read back from there.
        RenderTexture::SetActive(texture, 0, face < 0 ? kCubeFaceUnknown : (CubemapFace)face);
        const int size = texture->GetWidth();
        // The samples lie in the middle of each half, far from the edge between them: for a size
        // of 16 they are (4, 8) and (12, 8), with the edge at x = 8.
        ExpectPixel(size / 4, size / 2, left.r, left.g, left.b, left.a, (what + ", left").c_str());
        ExpectPixel(size * 3 / 4, size / 2, right.r, right.g, right.b, right.a, (what + ", right").c_str());
        // The screen is made active whatever was active before, so a test that checks the active
        // target has to do so before it calls this.
        RenderTexture::SetActive(nullptr);
    }

    // Both are set in SetUp: green is the shader of the quad's own material, red the one given as
    // replacement.
    Shader* green = nullptr;
    Shader* red = nullptr;
};

const ColorRGBAf kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const ColorRGBAf kRed(1.0f, 0.0f, 0.0f, 1.0f);
// The colour the cube map faces are cleared to before a render; a face that is still black was not
// drawn.
const ColorRGBAf kBlack(0.0f, 0.0f, 0.0f, 1.0f);
}

TEST_F(CameraBindingsGL, RendersIntoTheTargetWithTheReplacementShaderGivenOrStored)
{
    RenderTexture* target = MakeRenderTexture();
    Camera& camera = MakeScene(target);
    // The recorder lives through the whole test, so the check at the end covers each of the calls.
    LogRecorder log;
    Call("CameraCases", "Render", { Wrap(&camera) });
    EXPECT_EQ(nullptr, RenderTexture::GetActive()) << "the screen is the target again";
    ExpectHalves(target, kGreen, kBackground, "a plain render");

    Call("CameraCases", "RenderWithShader", { Wrap(&camera), Wrap(red), MonoStringNew("") });
    ExpectHalves(target, kRed, kBackground, "with the replacement shader");
    // With a null shader the quad is drawn with its own material again, so nothing of the red call
    // before it may linger.
    Call("CameraCases", "RenderWithShader", { Wrap(&camera), nullptr, MonoStringNew("") });
    ExpectHalves(target, kGreen, kBackground, "without a shader");

    Call("CameraCases", "RenderReplaced", { Wrap(&camera), Wrap(red) });
    // This has to come before ExpectHalves, which sets the active target back to the screen.
    EXPECT_EQ(target, RenderTexture::GetActive()) << "a render that does not restore leaves its target";
    ExpectHalves(target, kRed, kBackground, "with the stored replacement");
    Call("CameraCases", "ResetReplacement", { Wrap(&camera) });
    // The reset has to clear both the shader and its tag; the plain render after it then shows
    // that no stored replacement is applied any more.
    EXPECT_EQ(0, camera.GetReplacementShaderID());
    EXPECT_EQ("", std::string(camera.GetReplacementTag().c_str()));
    Call("CameraCases", "Render", { Wrap(&camera) });
    ExpectHalves(target, kGreen, kBackground, "after the reset");
    // The streamed text is evaluated only when the expectation fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(log.ErrorLines().empty()) << log.ErrorLines().front();
}

TEST_F(CameraBindingsGL, ACubeMapRenderDrawsTheFacesOfTheMask)
{
    Camera& camera = MakeScene(nullptr);
    RenderTexture* cube = MakeRenderTexture(16, true);
    // Each face gets a known colour first, as a face left out of the mask could otherwise not be
    // told from one that was drawn.
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(cube, 0, (CubemapFace)face);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    }
    // The mask has one bit for each face: 1 is bit 0 and so face 0 alone, and 63 = 1 + 2 + 4 + 8 +
    // 16 + 32 is all six.
    int face0 = 1;
    EXPECT_TRUE(ServiceScripts::Unbox<MonoBoolean>(Call("CameraCases", "RenderToCubemap", { Wrap(&camera), Wrap(cube), &face0 })));
    RenderTexture::SetActive(cube, 0, (CubemapFace)0);
    ExpectPixel(8, 8, kBackground.r, kBackground.g, kBackground.b, 1.0f, "face 0");
    // Bit 1 was not set, so both halves of face 1 must still have the black of the clear.
    ExpectHalves(cube, kBlack, kBlack, "face 1 left out", 1);

    int all = 63;
    EXPECT_TRUE(ServiceScripts::Unbox<MonoBoolean>(Call("CameraCases", "RenderToCubemap", { Wrap(&camera), Wrap(cube), &all })));
    RenderTexture::SetActive(cube, 0, (CubemapFace)1);
    // Face 1 was black after the first call, so the background colour here can only come from the
    // second one.
    ExpectPixel(8, 8, kBackground.r, kBackground.g, kBackground.b, 1.0f, "face 1");
    RenderTexture::SetActive(nullptr);
}

// Refusals leave the camera on the screen; accepted buffers are rendered into.
TEST_F(CameraBindingsGL, TargetBuffersMustBeTheScreensOrOfLiveRenderTexturesOfOneSize)
{
    RenderTexture* texture = MakeRenderTexture();
    // It has the same size as the first texture, so a refusal of its surface under the first one's
    // ID rests on ownership and not on size. The third texture, of 32, is there for the size rule.
    RenderTexture* other = MakeRenderTexture();
    RenderTexture* large = MakeRenderTexture(32);
    Camera& camera = MakeScene(nullptr);
    auto buffer = [](RenderTexture* owner, RenderSurfaceHandle surface) {
        // Makes a boxed managed buffer from an instance ID and a surface pointer, with ID 0
        // standing for the screen. The two are handed over as addresses of locals, as Mono expects
        // for value types, and so need to live only for the call.
        int id = owner != nullptr ? owner->GetInstanceID() : 0;
        void* pointer = surface.object;
        return GraphicsScripts::Call("DrawCases", "Buffer", { &id, &pointer });
    };
    MonoObject* screen = buffer(nullptr, RenderSurfaceHandle());
    MonoObject* color = buffer(texture, texture->GetColorSurfaceHandle());
    MonoObject* depth = buffer(texture, texture->GetDepthSurfaceHandle());
    MonoObject* largeColor = buffer(large, large->GetColorSurfaceHandle());
    MonoObject* largeDepth = buffer(large, large->GetDepthSurfaceHandle());
    // The ID and the surface are both real but do not belong together, so looking up the ID alone
    // would not be enough to refuse it.
    MonoObject* forged = buffer(texture, other->GetColorSurfaceHandle());
    MonoObject* depthAsColor = buffer(texture, texture->GetDepthSurfaceHandle());
    const char kMixedColors[] = "You're trying to mix color buffers from RenderTexture and from screen.";
    const char kSameSize[] = "Camera.SetTargetBuffers can only accept RenderBuffers with same size.";
    // Each row is one refused combination with the single error line it must log. A row holds one
    // or two colours, because the loop below reads no more than the first two.
    const struct
    {
        const char* what;
        std::vector<MonoObject*> colors;
        MonoObject* depth;
        const char* error;
    } refused[] = {
        { "a texture's colour with the screen's depth", { color }, screen, "You're trying to mix color and depth buffers from RenderTexture and from screen." },
        { "the screen's colour with a texture's depth", { screen }, depth, "You're trying to mix color and depth buffers from RenderTexture and from screen." },
        { "colours of a texture and of the screen", { color, screen }, depth, kMixedColors },
        { "colours of two sizes", { color, largeColor }, depth, kSameSize },
        { "a depth of another size", { color }, largeDepth, kSameSize },
        { "another texture's surface under this one's ID", { forged }, depth, "Camera.SetTargetBuffers: the color buffer is neither the screen's nor a buffer of a live RenderTexture" },
        { "the depth surface as colour", { depthAsColor }, depth, "Camera.SetTargetBuffers: the color buffer is neither the screen's nor a buffer of a live RenderTexture" },
        { "the colour surface as depth", { color }, color, "Camera.SetTargetBuffers: the depth buffer is neither the screen's nor a buffer of a live RenderTexture" },
    };
    for (const auto& row : refused)
    {
        // A new recorder for each row, so that the comparison sees the lines of that row alone.
        LogRecorder log;
        // One colour goes through the call that takes a single buffer, two through the one that
        // takes an array. mono_object_unbox gives the address of the struct inside the box, which
        // is the form in which a value type is passed.
        if (row.colors.size() == 1)
            Call("CameraCases", "SetTargetBuffers", { Wrap(&camera), mono_object_unbox(row.colors[0]), mono_object_unbox(row.depth) });
        else
        {
            MonoObject* colors = Call("CameraCases", "Buffers", { mono_object_unbox(row.colors[0]), mono_object_unbox(row.colors[1]) });
            Call("CameraCases", "SetTargetBuffersOf", { Wrap(&camera), colors, mono_object_unbox(row.depth) });
        }
        EXPECT_EQ(Strings { row.error }, log.ErrorLines()) << row.what;
        // No texture and a single colour buffer is the state of a camera on the screen, so a
        // refused call must not have stored part of its arguments.
        EXPECT_EQ(nullptr, camera.GetTargetBuffersOriginatingRT()) << row.what;
        EXPECT_EQ(1, camera.GetTargetColorBufferCount()) << row.what;
    }

    // A surface of a render texture destroyed since is no longer one of a live texture.
    MonoObject* goneColor = buffer(other, other->GetColorSurfaceHandle());
    // The boxed buffer was made before this, while the texture could still be asked for its
    // surface. It keeps the old ID and pointer, which is what the call below has to refuse.
    DestroySingleObject(other);
    {
        LogRecorder log;
        Call("CameraCases", "SetTargetBuffers", { Wrap(&camera), mono_object_unbox(goneColor), mono_object_unbox(depth) });
        EXPECT_EQ(Strings { "Camera.SetTargetBuffers: the color buffer is neither the screen's nor a buffer of a live RenderTexture" }, log.ErrorLines());
    }

    // Entries() is checked here instead of ErrorLines(), so that an accepted call may not log
    // anything at all, not even a warning.
    LogRecorder log;
    Call("CameraCases", "SetTargetBuffers", { Wrap(&camera), mono_object_unbox(color), mono_object_unbox(depth) });
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    EXPECT_EQ(texture, camera.GetTargetBuffersOriginatingRT());
    EXPECT_EQ(texture->GetColorSurfaceHandle().object, camera.GetTargetColorBuffer(0).object);
    Call("CameraCases", "Render", { Wrap(&camera) });
    ExpectHalves(texture, kGreen, kBackground, "rendered into the buffers");

    // Giving the screen's buffer for both colour and depth is the accepted way back from a
    // texture: the camera must then have no texture of origin.
    Call("CameraCases", "SetTargetBuffers", { Wrap(&camera), mono_object_unbox(screen), mono_object_unbox(screen) });
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    EXPECT_EQ(nullptr, camera.GetTargetBuffersOriginatingRT()) << "the screen again";
}

// Forward rendering cannot resolve an anti-aliased HDR picture.
TEST_F(CameraBindingsGL, HdrReadsWhetherTheCameraWillReallyUseIt)
{
    Camera& camera = MakeScene(nullptr);
    QualitySettings* quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
    // The setting is read through the manager context, so the test installs its own quality
    // settings there.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    int forward = kRenderPathForward;
    quality->SetAntiAliasing(0);
    // The expected answer depends on the device: without support for the default HDR format the
    // camera cannot use HDR even when anti-aliasing is off.
    const bool hdrFormat = GetGraphicsCaps().supportsRenderTextureFormat[GetGfxDevice().GetDefaultHDRRTFormat()];
    EXPECT_EQ(hdrFormat, ServiceScripts::Unbox<MonoBoolean>(Call("CameraCases", "Hdr", { Wrap(&camera), &forward })) != 0) << "without anti-aliasing";
    quality->SetAntiAliasing(4);
    // This must be false on every device, whatever the format support, since anti-aliasing of 4
    // rules HDR out by itself.
    EXPECT_FALSE(ServiceScripts::Unbox<MonoBoolean>(Call("CameraCases", "Hdr", { Wrap(&camera), &forward }))) << "anti-aliased forward rendering";
    // The native getter returns the stored request, while the script reads whether it takes
    // effect; the two differ here.
    EXPECT_TRUE(camera.GetHDR()) << "the request is stored all the same";
    // The pointer is cleared before the object is destroyed, or the context would be left pointing
    // at freed memory.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}

TEST_F(CameraBindingsGL, SetupCurrentWithoutACameraLeavesNoneCurrentAndTheScreenAsTarget)
{
    // The camera has a texture as its target, so a null active target at the end shows that the
    // screen was set again and not merely left in place.
    RenderTexture* target = MakeRenderTexture();
    Camera& camera = MakeScene(target);
    LogRecorder log;
    EXPECT_EQ("set=Camera;cleared=null", CallText("CameraCases", "SetupCurrent", { Wrap(&camera) }));
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCameraPtr());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
}
}
