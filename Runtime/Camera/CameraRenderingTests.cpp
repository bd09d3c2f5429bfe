// Rendering one camera on a recording device: the built-in shader values it publishes, its clears
// by clear flags and the choice of its sky material, rendering into the faces of a cube texture
// with the camera put back afterwards, and the checks of the cubemap entry points.
#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraRenderingTestFixture.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
// Seconds the test clock shows. The time test moves it by hand, so frame lengths do not depend on
// how fast the test runs.
double gCameraClock = 0.0;
// A free function rather than a capturing lambda: its address is handed over as the time source,
// so its state has to live in the global.
double CameraTestClock()
{
    return gCameraClock;
}

class CameraRenderingTest : public CameraRenderFixture
{
protected:
    // Reads the value the device holds now, so SetupRender or SetCameraShaderProps has to run
    // before it for the camera's own values to be there.
    const Vector4f& Vector(BuiltinShaderVectorParam param) { return device.GetBuiltinParamValues().GetVectorParam(param); }

    // One absolute tolerance serves the four components, so a vector holding large values needs a
    // looser one: floats near 200 are about 0.000015 apart.
    static void ExpectVector(const Vector4f& actual, const Vector4f& expected, float tolerance, const char* what)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
    }

    // The clears the device recorded, in order.
    std::vector<std::string> Clears()
    {
        // Taking the clears also empties the whole trace, including lines that are not clears. A
        // second call therefore returns just what was recorded since the first.
        std::vector<std::string> clears;
        // rfind with start position 0 can match at index 0 and nowhere else, which makes it a
        // prefix test.
        for (const std::string& line : device.trace)
            if (line.rfind("Clear ", 0) == 0)
                clears.push_back(line);
        device.trace.clear();
        return clears;
    }
};
}

TEST_F(CameraRenderingTest, DepthAndProjectionValuesFollowTheClipPlanes)
{
    Camera* camera = MakeCamera("A");
    // Half the width makes the camera's area 32 by 64 pixels, so swapped width and height would
    // show up in the screen values.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    camera->SetNear(0.5f);
    camera->SetFar(100.0f);
    camera->SetupRender(Camera::kRenderFlagSetRenderTarget);
    // far / near is 100 / 0.5 = 200, so the expected values are -199, 200, -1.99 and 2: one minus
    // the ratio, the ratio, and both divided by the far distance.
    ExpectVector(Vector(kShaderVecZBufferParams), Vector4f(1.0f - 200.0f, 200.0f, (1.0f - 200.0f) / 100.0f, 2.0f), 1e-4f, "_ZBufferParams");
    // The sign of the projection, the near and far distances, and 1 / far = 0.01.
    ExpectVector(Vector(kShaderVecProjectionParams), Vector4f(1.0f, 0.5f, 100.0f, 0.01f), 1e-6f, "_ProjectionParams");
    // Width and height in pixels, then one plus their reciprocals: 1.03125 and 1.015625.
    ExpectVector(Vector(kShaderVecScreenParams), Vector4f(32.0f, 64.0f, 1.0f + 1.0f / 32.0f, 1.0f + 1.0f / 64.0f), 1e-6f, "_ScreenParams");

    // The sign is worked out when the values are published, so they are published again after the
    // switch. The full render setup is not needed for that.
    device.SetInvertProjectionMatrix(true);
    camera->SetCameraShaderProps();
    EXPECT_EQ(Vector(kShaderVecProjectionParams).x, -1.0f) << "a device that flips its projection";
    device.SetInvertProjectionMatrix(false);
}

TEST_F(CameraRenderingTest, AnOrthographicCameraWithANearPlaneOfZeroKeepsFiniteDepthValues)
{
    Camera* camera = MakeCamera("A");
    camera->SetOrthographic(true);
    // The depth values contain far / near, which a near distance of 0 would turn into a division
    // by zero. An orthographic camera may have such a near plane, so the case can be reached.
    camera->SetNear(0.0f);
    camera->SetFar(50.0f);
    // Asserted first, because the finite values matter just for a camera that is allowed to
    // render.
    ASSERT_TRUE(camera->IsValidToRender());
    camera->SetupRender(Camera::kRenderFlagSetRenderTarget);
    const Vector4f& values = Vector(kShaderVecZBufferParams);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isfinite(values[i])) << "component " << i;
    // Compared exactly: whatever keeps the depth values finite must not leak into the published
    // near distance.
    EXPECT_EQ(Vector(kShaderVecProjectionParams).y, 0.0f) << "the near plane itself is published as it is";
}

TEST_F(CameraRenderingTest, TimeValuesComeFromTheTimeManager)
{
    // The clock is set and installed before the manager is created, so the manager's readings come
    // from the test clock from its first one on.
    gCameraClock = 10.0;
    SetTimeSinceStartupSource(&CameraTestClock);
    TimeManager* time = static_cast<TimeManager*>(CreateGameManager(kTimeManagerClassID));
    // SetupRender takes no time argument; the camera finds the manager through the context.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->ResetTime();
    // Four frames of one second each, far longer than the 0.2 seconds the published delta is
    // clamped to.
    for (int frame = 0; frame < 4; ++frame)
    {
        gCameraClock += 1.0;
        time->Update();
    }
    // The time is read back from the manager instead of being assumed to be 4 seconds, so this
    // test does not depend on how the manager counts its frames.
    const float t = (float)time->GetCurTime();
    // With a time of 0 the expected time and sine vectors would be all zeros and could match
    // values that were not published at all.
    ASSERT_GT(t, 0.0f);
    Camera* camera = MakeCamera("A");
    camera->SetupRender(0);
    // For a time of 4 this would be 0.2, 4, 8 and 12.
    ExpectVector(Vector(kShaderVecTime), Vector4f(t / 20.0f, t, 2.0f * t, 3.0f * t), 1e-5f, "_Time");
    ExpectVector(Vector(kShaderVecSinTime), Vector4f(std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)), 1e-5f, "_SinTime");
    ExpectVector(Vector(kShaderVecCosTime), Vector4f(std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)), 1e-5f, "_CosTime");
    const float pi = 3.1415927f;
    // One to four times the time, wrapped into the range from 0 up to pi. For a time of 4: 4 - pi
    // = 0.858, 8 - 2 pi = 1.717, 12 - 3 pi = 2.575 and 16 - 5 pi = 0.292.
    ExpectVector(Vector(kShaderVecPiTime), Vector4f(std::fmod(t, pi), std::fmod(2.0f * t, pi), std::fmod(3.0f * t, pi), std::fmod(4.0f * t, pi)), 1e-5f, "_PiTime");
    // The clamp comes before the reciprocal, which keeps 1 / delta between 5 and 200 and rules out
    // a division by zero on a frame of no length.
    const float delta = std::clamp(time->GetDeltaTime(), 0.005f, 0.2f);
    const float smooth = std::clamp(time->GetSmoothDeltaTime(), 0.005f, 0.2f);
    ExpectVector(Vector(kShaderVecDeltaTime), Vector4f(delta, 1.0f / delta, smooth, 1.0f / smooth), 1e-4f, "korva_DeltaTime");
    // Checked against a plain number as well, since the expected vector above went through the
    // same clamp.
    EXPECT_LE(Vector(kShaderVecDeltaTime).x, 0.2f) << "a one-second frame is clamped";

    // The context lets go of the manager before it is destroyed, so no lookup can return a dead
    // pointer. The clock source is taken out last, after its reader is gone.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
    SetTimeSinceStartupSource(nullptr);
}

TEST_F(CameraRenderingTest, ClearFlagsChooseWhatIsCleared)
{
    Korva::Material* sky = Make<Korva::Material>(kMaterialClassID);
    Camera* camera = MakeCamera("A");
    // The first number of a recorded clear is 7 where colour is cleared and 6 where it is not, as
    // the solid colour and depth only rows show. A sky covers the whole background, so with one
    // the colour clear is left out; without one the skybox flag clears like a solid colour, and so
    // does an unknown flag value.
    const struct
    {
        const char* name;
        unsigned clearFlags;
        bool skyMaterial;
        std::vector<std::string> clears;
    } cases[] = {
        { "skybox with a sky", Camera::kSkybox, true, { "Clear 6 1 0" } },
        { "skybox without a sky", Camera::kSkybox, false, { "Clear 7 1 0" } },
        { "solid colour", Camera::kSolidColor, false, { "Clear 7 1 0" } },
        { "depth only", Camera::kDepthOnly, false, { "Clear 6 1 0" } },
        { "nothing", Camera::kDontClear, false, {} },
        { "an unknown value", 9, false, { "Clear 7 1 0" } },
    };
    // One camera and one skybox component serve the whole table, so each row sets both the
    // material and the flags and inherits nothing from the row before.
    Skybox* skybox = Make<Skybox>(kSkyboxClassID);
    camera->GetGameObjectPtr()->AddComponentInternal(skybox);
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        skybox->SetMaterial(row.skyMaterial ? sky : nullptr);
        camera->SetClearFlags(row.clearFlags);
        // Drops what came before the call, so that the comparison sees the lines of this one
        // Clear.
        device.trace.clear();
        camera->Clear();
        EXPECT_EQ(Clears(), row.clears);
    }

    // The render loop's clear leaves the sky for later and clears everything for a skybox.
    skybox->SetMaterial(sky);
    // The last row left an unknown flag value behind, so the flags are set again here.
    camera->SetClearFlags(Camera::kSkybox);
    camera->ClearNoSkybox(false);
    EXPECT_EQ(Clears(), (std::vector<std::string>{ "Clear 7 1 0" }));
    camera->SetClearFlags(Camera::kDepthOnly);
    // With true, colour is the one thing that may be cleared. A depth only clear has no colour in
    // it, so nothing remains and the device is not called.
    camera->ClearNoSkybox(true);
    EXPECT_TRUE(Clears().empty()) << "colour only of a depth clear is nothing";
}

TEST_F(CameraRenderingTest, TheCamerasOwnSkyComesBeforeTheScenes)
{
    Korva::Material* own = Make<Korva::Material>(kMaterialClassID);
    Korva::Material* scene = Make<Korva::Material>(kMaterialClassID);
    RenderSettings* settings = Make<RenderSettings>(kRenderSettingsClassID);
    // The camera reaches the scene's settings through the context, so they have to be registered
    // before the first query.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Camera* camera = MakeCamera("A");
    // Settings without a material count as no sky and give null.
    EXPECT_EQ(camera->GetSkyboxMaterial(), nullptr) << "no sky anywhere";
    settings->SetSkyboxMaterial(scene);
    EXPECT_EQ(camera->GetSkyboxMaterial(), scene);

    Skybox* skybox = Make<Skybox>(kSkyboxClassID);
    camera->GetGameObjectPtr()->AddComponentInternal(skybox);
    // An attached component with no material does not block the search; it goes on to the scene's
    // settings.
    EXPECT_EQ(camera->GetSkyboxMaterial(), scene) << "a skybox component without a material";
    skybox->SetMaterial(own);
    EXPECT_EQ(camera->GetSkyboxMaterial(), own);
    // The component still holds its material here. Being disabled is enough for it to be passed
    // over.
    skybox->SetEnabled(false);
    EXPECT_EQ(camera->GetSkyboxMaterial(), scene) << "a disabled skybox component";

    // The component is still disabled, so removing the scene's material leaves both sources
    // without an answer.
    settings->SetSkyboxMaterial(nullptr);
    EXPECT_EQ(settings->GetSkyboxMaterial(), nullptr);
    EXPECT_EQ(camera->GetSkyboxMaterial(), nullptr);
    // Unregistered so that code running after this test does not find its settings in the context.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
}

namespace
{
// Switches on the device capabilities that cube rendering needs, whatever the recording device
// reports, and puts the previous set back after each test.
class CubemapRenderingTest : public CameraRenderingTest
{
protected:
    void SetUp() override
    {
        CameraRenderingTest::SetUp();
        // The whole structure is copied after the base set-up and restored before the base
        // tear-down, so the two nest. Tests can change any capability without undoing it
        // themselves.
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().hasRenderToCubemap = true;
        GetGraphicsCaps().noCameraRenderToCubemap = false;
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        CameraRenderingTest::TearDown();
    }

    // A square cube render texture of 8 by 8, which the cubemap entry point accepts. Without the
    // dimension it would be refused like the flat one in the refusal test.
    RenderTexture* MakeCubeTexture()
    {
        RenderTexture* texture = Make<RenderTexture>(kRenderTextureClassID);
        texture->SetWidth(8);
        texture->SetHeight(8);
        texture->SetDimension(kTexDimCUBE);
        return texture;
    }

    GraphicsCaps m_SavedCaps;
};
}

TEST_F(CubemapRenderingTest, EachFaceRendersWithItsBasisAndTheCameraIsPutBack)
{
    Camera* camera = MakeCamera("A", 0.0f, true, Vector3f(1.0f, 2.0f, 3.0f));
    // Neither 45 degrees nor 1.5 is what a cube face uses, so both the override during rendering
    // and the return afterwards can be seen.
    camera->SetFov(45.0f);
    camera->SetAspect(1.5f);
    std::vector<Matrix4x4f> views;
    std::vector<int> faces;
    // The face's matrices are in place just while that face renders, so they are recorded from
    // inside its OnPreRender message. The lambda holds references to the local vectors, which
    // therefore have to outlive the rendering.
    Log(*camera).onMessage = [camera, &views, &faces](const std::string& message) {
        if (message != "OnPreRender")
            return;
        views.push_back(camera->GetWorldToCameraMatrix());
        faces.push_back(camera->GetCurrentTargetFace());
        // Six square views of 90 degrees fit together without gap or overlap, whatever the
        // camera's own field of view and aspect are.
        EXPECT_FLOAT_EQ(camera->GetFov(), 90.0f);
        EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
    };
    RenderTexture* cube = MakeCubeTexture();
    // 0x3F has its lowest six bits set, one for each face.
    ASSERT_TRUE(camera->StandaloneRenderToCubemap(cube, 0x3F));
    // Asserted, because the loop below indexes the recorded views by face.
    ASSERT_EQ(views.size(), 6u);
    EXPECT_EQ(faces, (std::vector<int>{ 0, 1, 2, 3, 4, 5 }));

    // Rows of the world-to-camera rotation are the face's right, up and forward vectors.
    const float bases[6][3][3] = {
        { { 0, 0, -1 }, { 0, -1, 0 }, { -1, 0, 0 } },
        { { 0, 0, 1 }, { 0, -1, 0 }, { 1, 0, 0 } },
        { { 1, 0, 0 }, { 0, 0, 1 }, { 0, -1, 0 } },
        { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { { 1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } },
        { { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, 1 } },
    };
    const Vector3f position(1.0f, 2.0f, 3.0f);
    // Points in front of a camera have a negative z in camera space, so the third row is the
    // opposite of the viewing direction: face 0 has (-1, 0, 0) there and looks along +x.
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        for (int row = 0; row < 3; ++row)
        {
            const Vector3f axis(bases[face][row][0], bases[face][row][1], bases[face][row][2]);
            for (int column = 0; column < 3; ++column)
                EXPECT_FLOAT_EQ(views[face].Get(row, column), bases[face][row][column]);
            // The translation is minus the position measured along each axis. For face 0 and the
            // position (1, 2, 3) it is 3, 2 and 1.
            EXPECT_NEAR(views[face].Get(row, 3), -Dot(axis, position), 1e-5f) << "the camera position moves to the origin";
        }
    }
    // Unlike the other camera state, the face number is not put back; a reset camera has -1 here.
    EXPECT_EQ(camera->GetCurrentTargetFace(), 5) << "the last face rendered";
    EXPECT_FLOAT_EQ(camera->GetFov(), 45.0f);
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.5f);
    // The aspect was set explicitly before rendering and has to come back as explicit, not just
    // with the same value.
    EXPECT_FALSE(camera->GetImplicitAspect());
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    // The unrotated view flips z, so a position z of 3 gives +3. The view of the last face would
    // give -3, so the sign tells whether it was left behind.
    EXPECT_NEAR(camera->GetWorldToCameraMatrix().Get(2, 3), 3.0f, 1e-5f) << "the transform drives the view again";
    // Rendering to a texture must leave the camera in the on-screen list, and in it once.
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{ "A" }));
}

TEST_F(CubemapRenderingTest, AnEmptyFaceMaskRendersNothingAndSucceeds)
{
    Camera* camera = MakeCamera("A");
    const float fov = camera->GetFov();
    // Needed for the later check to mean something: cube rendering overrides the aspect, and a
    // careless return would leave it explicit.
    ASSERT_TRUE(camera->GetImplicitAspect());
    ASSERT_TRUE(camera->StandaloneRenderToCubemap(MakeCubeTexture(), 0));
    // No message at all means that not even culling was started.
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_FLOAT_EQ(camera->GetFov(), fov);
    EXPECT_TRUE(camera->GetImplicitAspect());
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
}

TEST_F(CubemapRenderingTest, TargetsThatCannotTakeACubeAreRefused)
{
    Camera* camera = MakeCamera("A");
    RenderTexture* flat = Make<RenderTexture>(kRenderTextureClassID);
    Cubemap* alpha8 = Make<Cubemap>(kCubemapClassID);
    // A real cubemap with an unsuitable format, so the refusal cannot come from a missing texture
    // or a wrong dimension.
    alpha8->InitTexture(4, 4, kTexFormatAlpha8, 0, 6);
    // The calls go to two overloads, so each row wraps its own in a function. The casts on the
    // null pointers pick the overload, which a bare nullptr would leave ambiguous.
    const struct
    {
        const char* name;
        std::function<bool()> render;
        const char* message;
    } cases[] = {
        { "a 2D render texture", [&] { return camera->StandaloneRenderToCubemap(flat, 0x3F); }, "Render texture must be a cubemap" },
        { "no render texture", [&] { return camera->StandaloneRenderToCubemap((RenderTexture*)nullptr, 0x3F); }, "Render texture must be a cubemap" },
        { "no cubemap", [&] { return camera->StandaloneRenderToCubemap((Cubemap*)nullptr, 0x3F); }, "Cubemap is null" },
        { "a cubemap of another format", [&] { return camera->StandaloneRenderToCubemap(alpha8, 0x3F); }, "Unsupported cubemap format - needs to be ARGB32 or RGB24" },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A new capture for each row keeps the count of 1 from including the messages of earlier
        // rows.
        TestLogCapture log;
        EXPECT_FALSE(row.render());
        EXPECT_EQ(1, log.Count(row.message));
    }
    // The refusals came before any camera message was sent.
    EXPECT_TRUE(TakeMessages().empty());

    // The texture used next is a valid cube, so the capability alone can cause the failure. The
    // fixture restores it.
    GetGraphicsCaps().noCameraRenderToCubemap = true;
    TestLogCapture quiet;
    EXPECT_FALSE(camera->StandaloneRenderToCubemap(MakeCubeTexture(), 0x3F)) << "a device that cannot render cubes says nothing";
    EXPECT_EQ(quiet.Count("cubemap"), 0);
}

TEST_F(CameraRenderingTest, AScriptRenderPutsTheDeviceBackAndSkipsAnInvalidDevice)
{
    Camera* camera = MakeCamera("A");
    Camera* other = MakeCamera("Other");
    // A different current camera, an odd viewport and a projection of its own are set up first, so
    // state that the render leaves behind cannot pass for the original.
    GetRenderManager().SetCurrentCamera(other->GetInstanceID());
    device.SetViewport(1, 2, 3, 4);
    Matrix4x4f projection;
    // Four units wide gives a first element of 2 / 4 = 0.5, which is compared after the render.
    projection.SetOrtho(-2.0f, 2.0f, -2.0f, 2.0f, 0.0f, 1.0f);
    device.SetProjectionMatrix(projection);

    camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, KorvaStr());
    // Taking the messages also clears them, so the check for the invalid device below starts from
    // an empty list.
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{ "A.OnPreCull", "A.OnPreRender", "A.OnPostRender" }));
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), other);
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{ 1, 2, 3, 4 }));
    EXPECT_EQ(Matrix4x4f(device.GetProjectionMatrix()).Get(0, 0), projection.Get(0, 0));

    // The device is checked after culling, so OnPreCull still goes out and the two render messages
    // do not.
    device.valid = false;
    camera->StandaloneRender(Camera::kRenderFlagSetRenderTarget, nullptr, KorvaStr());
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{ "A.OnPreCull" })) << "culled, then nothing drawn";
    device.valid = true;
}
