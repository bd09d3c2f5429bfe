// The camera component: its matrices, point and ray conversions checked against GLM on random
// cameras, its pixel rectangles and aspect, explicit projections and the planes read out of them,
// consistency repairs, validity, its stored form, its place in the render manager's lists and
// the checks of the script entry that sets its target buffers.
#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Camera/CameraObjectsTestFixture.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Tests/Framework/TestLogCapture.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"

namespace
{
// Copies the components as they are; the change of z direction is made in GlmView alone.
glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }

void ExpectMatrixNear(const Matrix4x4f& actual, const glm::mat4& expected, float tolerance, const char* what)
{
    // GLM indexes the column first and Get takes the row first. Mixing the two up would compare
    // against the transpose.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual.Get(row, column), expected[column][row], tolerance) << what << " element (" << row << ", " << column << ")";
}

// A tolerance of 0 asks for exact equality, which the tests use for results that are fixed values
// and not computed ones.
void ExpectVectorNear(const Vector3f& actual, const glm::vec3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

// The camera's stored fields as files hold them, after the behaviour's.
struct StoredCamera
{
    // Left empty, so the camera is stored and loaded without a game object.
    PPtr<Korva::GameObject> gameObject;
    uint8_t enabled = 1;
    // Many of these values differ from what a reset camera has, so a field that was not read would
    // be noticed: the field of view is 45 and not 60, the near plane 0.5 and not 0.3, the
    // rendering path 1 and not -1.
    unsigned clearFlags = 2;
    ColorRGBAf background = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    Rectf viewport = Rectf(0.25f, 0.0f, 0.5f, 1.0f);
    float nearClip = 0.5f;
    float farClip = 200.0f;
    float fieldOfView = 45.0f;
    bool orthographic = true;
    // The name is a variable so that the same structure can also be written under the older
    // spelling.
    const char* orthographicName = "orthographic";
    float orthographicSize = 7.0f;
    float depth = 3.0f;
    BitField cullingMask = BitField(0x5u);
    int renderingPath = 1;
    PPtr<RenderTexture> targetTexture;
    bool hdr = true;
    bool occlusionCulling = false;

    // The order, names, flags and alignment have to match the camera's own transfer, because one
    // test compares the written bytes. A change to the camera's stored form needs the same change
    // here.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(gameObject, "m_GameObject", (TransferMetaFlags)0x10041);
        transfer.Transfer(enabled, "m_Enabled", (TransferMetaFlags)0x101);
        // The enabled flag is a single byte, so padding follows it before the four-byte clear
        // flags.
        transfer.Align();
        transfer.Transfer(clearFlags, "m_ClearFlags", (TransferMetaFlags)2048);
        transfer.Transfer(background, "m_BackGroundColor", (TransferMetaFlags)2048);
        transfer.Transfer(viewport, "m_NormalizedViewPortRect");
        transfer.Transfer(nearClip, "near clip plane");
        transfer.Transfer(farClip, "far clip plane");
        transfer.Transfer(fieldOfView, "field of view", (TransferMetaFlags)2048);
        transfer.Transfer(orthographic, orthographicName);
        // The same padding after the one-byte bool, so that the floats behind it are aligned.
        transfer.Align();
        transfer.Transfer(orthographicSize, "orthographic size");
        transfer.Transfer(depth, "m_Depth");
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(renderingPath, "m_RenderingPath");
        transfer.Transfer(targetTexture, "m_TargetTexture");
        transfer.Transfer(hdr, "m_HDR");
        transfer.Transfer(occlusionCulling, "m_OcclusionCulling");
    }
};

// Gives the tests a window of fixed size and cameras on game objects with a transform, and returns
// the render manager to its earlier window with no current camera.
class CameraTest : public WithCameraObjects<GameObjectFixture>
{
protected:
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        m_SavedWindow = GetRenderManager().GetWindowRect();
        // Pixel results in the tests are worked out from this 640 by 480 window. It also gives
        // full-view cameras an implicit aspect of 4:3.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    }

    void TearDown() override
    {
        // The loaded files and the manager's references are dropped before the base fixture tears
        // down its objects.
        m_Files.Clear();
        GetRenderManager().SetWindowRect(m_SavedWindow);
        GetRenderManager().SetCurrentCamera(0);
        GameObjectFixture::TearDown();
    }

    // A reset camera on a game object with a transform at that pose; active when asked.
    Camera* MakeCamera(const Vector3f& position = Vector3f::zero, const Quaternionf& rotation = Quaternionf::identity, bool active = false, const char* name = "Camera")
    {
        Camera* camera = MakeCameraObject(name);
        Transform* transform = camera->GetGameObjectPtr()->GetComponentT<Transform>();
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        // Activation comes last, when the pose is already set, since it is what brings the camera
        // into the render manager's lists. Tests that just ask for matrices or conversions leave
        // the camera inactive.
        if (active)
            camera->GetGameObjectPtr()->Activate();
        return camera;
    }

    Rectf m_SavedWindow;
    LightingTestFiles m_Files{"CameraTest"};
};

// One set of settings from which both the camera and its GLM counterpart are built, so the two
// cannot drift apart.
struct RandomCamera
{
    Vector3f position;
    Quaternionf rotation;
    float fov, aspect, nearClip, farClip, orthoSize;
    bool orthographic;
};

RandomCamera MakeRandomCamera(std::mt19937& random, bool orthographic)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    RandomCamera result;
    result.position = Vector3f(unit(random) * 10.0f, unit(random) * 10.0f, unit(random) * 10.0f);
    // GLM's constructor takes w first while Quaternionf takes it last, so the components are
    // handed over by name. Normalizing makes it a pure rotation.
    const glm::quat q = glm::normalize(glm::quat(unit(random), unit(random), unit(random), unit(random)));
    result.rotation = Quaternionf(q.x, q.y, q.z, q.w);
    result.fov = 20.0f + 40.0f * (unit(random) + 1.0f);
    result.aspect = 0.5f + (unit(random) + 1.0f);
    result.nearClip = 0.1f + (unit(random) + 1.0f);
    result.farClip = 100.0f + 200.0f * (unit(random) + 1.0f);
    result.orthoSize = 1.0f + 4.0f * (unit(random) + 1.0f);
    result.orthographic = orthographic;
    return result;
}

glm::mat4 GlmProjection(const RandomCamera& c)
{
    // The orthographic size is half the height of the view, and the aspect scales it to half the
    // width. A size of 5 at an aspect of 2 covers 20 by 10 units.
    if (c.orthographic)
        return glm::ortho(-c.orthoSize * c.aspect, c.orthoSize * c.aspect, -c.orthoSize, c.orthoSize, c.nearClip, c.farClip);
    // GLM expects radians, while the camera's field of view is in degrees.
    return glm::perspective(glm::radians(c.fov), c.aspect, c.nearClip, c.farClip);
}

// Camera space looks down -z; the transform's forward (+z) becomes -z.
glm::mat4 GlmView(const RandomCamera& c)
{
    // The w component goes first here too.
    const glm::quat q(c.rotation.w, c.rotation.x, c.rotation.y, c.rotation.z);
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), ToGlm(c.position)) * glm::mat4_cast(q);
    // The inverse is applied first and the flip of z after it. For an unrotated camera at the
    // origin, the point (0, 0, 10) ahead becomes (0, 0, -10).
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}
}

TEST_F(CameraTest, MatricesPointsAndRaysAgreeWithGlmOnRandomCameras)
{
    // A fixed seed repeats the same sequence on each run, so a failing round can be run again.
    std::mt19937 random(51);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const glm::vec4 viewport(0.0f, 0.0f, 640.0f, 480.0f);
    // Even rounds are perspective and odd rounds orthographic, 20 of each.
    for (int round = 0; round < 40; ++round)
    {
        const RandomCamera settings = MakeRandomCamera(random, round % 2 == 1);
        SCOPED_TRACE(testing::Message() << "camera " << round << (settings.orthographic ? " orthographic" : " perspective"));
        Camera* camera = MakeCamera(settings.position, settings.rotation);
        camera->SetOrthographic(settings.orthographic);
        camera->SetFov(settings.fov);
        // Set explicitly, so the projection uses this aspect and not the 4:3 of the window.
        camera->SetAspect(settings.aspect);
        camera->SetNear(settings.nearClip);
        camera->SetFar(settings.farClip);
        camera->SetOrthographicSize(settings.orthoSize);

        const glm::mat4 projection = GlmProjection(settings);
        const glm::mat4 view = GlmView(settings);
        ExpectMatrixNear(camera->GetProjectionMatrix(), projection, 1e-4f, "projection");
        ExpectMatrixNear(camera->GetWorldToCameraMatrix(), view, 1e-4f, "world to camera");
        // The product sums terms that contain the translation, so rounding errors grow and the
        // tolerance is ten times wider than for its factors.
        ExpectMatrixNear(camera->GetWorldToClipMatrix(), projection * view, 1e-3f, "world to clip");

        // Points inside the view: screen position as GLM projects it, z the distance in front.
        const Vector3f forward = camera->GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
        for (int p = 0; p < 5; ++p)
        {
            // The random factor runs from 0 to 0.5, so the distance lies between the near plane
            // and the middle of the depth range. With planes at 1 and 101 it is 1 to 51.
            const float distance = settings.nearClip + (settings.farClip - settings.nearClip) * 0.5f * (unit(random) + 1.0f) * 0.5f;
            // A direction with z = 0 in camera space moves the point sideways and leaves its
            // distance in front of the camera as it was.
            const Vector3f side = camera->GetCameraToWorldMatrix().MultiplyVector3(Vector3f(unit(random), unit(random), 0.0f));
            // In perspective the offset grows with the distance, up to a fifth of it per axis, so
            // near and far points spread alike over the screen. In an orthographic view the screen
            // position does not depend on distance, and up to one unit is enough.
            const Vector3f point = settings.position + forward * distance + side * (settings.orthographic ? 1.0f : distance * 0.2f);
            bool projected = false;
            const Vector3f screen = camera->WorldToScreenPoint(point, &projected);
            EXPECT_TRUE(projected);
            // Just x and y of this result are used: GLM's z is a depth from 0 to 1, while the
            // camera returns the distance in world units.
            const glm::vec3 expected = glm::project(ToGlm(point), view, projection, viewport);
            EXPECT_NEAR(screen.x, expected.x, 0.05f);
            EXPECT_NEAR(screen.y, expected.y, 0.05f);
            // The tolerance is relative, a thousandth of the distance, because the rounding error
            // of the depth grows with it.
            EXPECT_NEAR(screen.z, distance, 1e-3f * distance);

            // And back: the screen point at that distance is the world point again.
            const Vector3f back = camera->ScreenToWorldPoint(screen);
            // A small error in pixels becomes a larger one in the world the farther away the point
            // is, so the tolerance has a part that scales with distance and a fixed part for close
            // points.
            ExpectVectorNear(back, ToGlm(point), 2e-3f * distance + 1e-3f, "unprojected");
        }

        // A ray from the near plane through the pixel, as GLM unprojects depth 0 and 1.
        const Vector2f pixel(320.0f + 300.0f * unit(random), 240.0f + 220.0f * unit(random));
        // The pixel lies between 20 and 620 across and 20 and 460 up, which keeps it off the edges
        // of the window.
        const Ray ray = camera->ScreenPointToRay(pixel);
        const glm::vec3 nearPoint = glm::unProject(glm::vec3(pixel.x, pixel.y, 0.0f), view, projection, viewport);
        const glm::vec3 farPoint = glm::unProject(glm::vec3(pixel.x, pixel.y, 1.0f), view, projection, viewport);
        ExpectVectorNear(ray.GetOrigin(), nearPoint, 2e-3f, "ray origin");
        // The direction from the near to the far point holds for both kinds of camera. In an
        // orthographic view the rays are parallel, so a direction taken from the camera position
        // would be wrong.
        ExpectVectorNear(ray.GetDirection(), glm::normalize(farPoint - nearPoint), 1e-3f, "ray direction");
    }
}

TEST_F(CameraTest, ViewportAndScreenPointsMapThroughTheCameraRectangle)
{
    Camera* camera = MakeCamera();
    // On the 640 by 480 window this is x = 0.5 * 640 = 320, y = 0.25 * 480 = 120, and a size of
    // 320 by 240.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.25f, 0.5f, 0.5f));
    const Rectf rect = camera->GetCameraRect(true);
    EXPECT_EQ(rect, Rectf(320.0f, 120.0f, 320.0f, 240.0f));
    EXPECT_FLOAT_EQ(camera->GetAspect(), 320.0f / 240.0f) << "the implicit aspect follows the rectangle";

    // The middle of the rectangle is 320 + 160 = 480 and 120 + 120 = 240. The z value is a
    // distance and passes through unchanged.
    const Vector3f screen = camera->ViewportToScreenPoint(Vector3f(0.5f, 0.5f, 7.0f));
    ExpectVectorNear(screen, glm::vec3(480.0f, 240.0f, 7.0f), 1e-4f, "viewport to screen");
    ExpectVectorNear(camera->ScreenToViewportPoint(screen), glm::vec3(0.5f, 0.5f, 7.0f), 1e-5f, "screen to viewport");

    // A point straight ahead lands in the middle of the rectangle.
    const Vector3f middle = camera->WorldToViewportPoint(Vector3f(0.0f, 0.0f, 10.0f));
    // The result is relative to the camera's rectangle and not to the window, so a point straight
    // ahead is at 0.5, 0.5 wherever the rectangle lies.
    ExpectVectorNear(middle, glm::vec3(0.5f, 0.5f, 10.0f), 1e-4f, "ahead");
    ExpectVectorNear(camera->ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 10.0f)), glm::vec3(0.0f, 0.0f, 10.0f), 1e-3f, "back");

    // The camera-space point at a viewport position keeps the input z.
    const Vector3f cameraPoint = camera->ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 4.0f));
    EXPECT_NEAR(cameraPoint.x, 0.0f, 1e-4f);
    EXPECT_NEAR(cameraPoint.y, 0.0f, 1e-4f);
    // The z keeps its positive sign, although points in front of the camera have a negative z in
    // the camera's own matrices.
    EXPECT_FLOAT_EQ(cameraPoint.z, 4.0f);

    // The width of the near plane of a 60 degree camera of aspect 4:3 over the rectangle.
    EXPECT_NEAR(camera->CalculateNearPlaneWorldSpaceLength(), 2.0f * 0.3f * std::tan(glm::radians(30.0f)) * camera->GetAspect(), 1e-4f);
}

TEST_F(CameraTest, PointsOnTheCameraPlaneOrBehindAnOrthographicCamera)
{
    // The camera is at the origin and looks along +z, so a point with z = 0 lies on its plane
    // wherever x and y are.
    Camera* camera = MakeCamera();
    // Starts as true, so the false below must have been written by the call.
    bool projected = true;
    const Vector3f onPlane = camera->WorldToScreenPoint(Vector3f(3.0f, 1.0f, 0.0f), &projected);
    EXPECT_FALSE(projected) << "clip w is 0 on the camera plane";
    // The failed projection gives exactly the zero vector and not the result of a division by 0.
    ExpectVectorNear(onPlane, glm::vec3(0.0f), 0.0f, "no projection");

    camera->SetOrthographic(true);
    // The flag is still false from the call above, so here too the expected value has to be
    // written by the call.
    const Vector3f behind = camera->WorldToScreenPoint(Vector3f(0.0f, 0.0f, -5.0f), &projected);
    EXPECT_TRUE(projected) << "an orthographic clip w is always 1";
    // The z is a signed distance: 5 units behind the camera is -5. A caller that wants just
    // visible points has to check the sign itself, as the flag stays true.
    EXPECT_FLOAT_EQ(behind.z, -5.0f);
    EXPECT_NEAR(behind.x, 320.0f, 1e-3f);
}

TEST_F(CameraTest, ScreenPointToRayFallsBackWhenThePointCannotBeUnprojected)
{
    Camera* camera = MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    // A projection whose inverse gives w = 0 at clip depth 0.95: its last row is (0, 0, 1, -0.95).
    Matrix4x4f clipToCamera = Matrix4x4f::identity;
    // With this last row, w is the clip depth minus 0.95, which is 0 at a depth of 0.95 and makes
    // the division impossible there.
    clipToCamera.Get(3, 2) = 1.0f;
    clipToCamera.Get(3, 3) = -0.95f;
    Matrix4x4f projection;
    // The camera takes a projection and inverts it itself, so it is given the inverse of the
    // matrix wanted. The assertion makes sure that inverse exists.
    ASSERT_TRUE(InvertMatrix4x4_Full(clipToCamera.GetPtr(), projection.GetPtr()));
    camera->SetProjectionMatrix(projection);

    const Ray ray = camera->ScreenPointToRay(Vector2f(100.0f, 100.0f));
    // The ray still starts somewhere useful, at the camera, with a fixed direction of exactly +z.
    ExpectVectorNear(ray.GetOrigin(), glm::vec3(1.0f, 2.0f, 3.0f), 1e-5f, "from the camera position");
    ExpectVectorNear(ray.GetDirection(), glm::vec3(0.0f, 0.0f, 1.0f), 0.0f, "along z");
    // The point conversion fails as well, but gives the zero vector and not the camera position. A
    // zero result can therefore mean a failure.
    ExpectVectorNear(camera->ScreenToWorldPoint(Vector3f(100.0f, 100.0f, 5.0f)), glm::vec3(0.0f), 0.0f, "failed unprojection");
}

TEST_F(CameraTest, ExplicitProjectionHoldsUntilReset)
{
    Camera* camera = MakeCamera();
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(90.0f, 2.0f, 0.5f, 50.0f);
    camera->SetProjectionMatrix(explicitProjection);
    // The new field of view is stored but has no effect while the explicit matrix is set. It shows
    // after the reset at the end of the test.
    camera->SetFov(30.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), glm::perspective(glm::radians(90.0f), 2.0f, 0.5f, 50.0f), 1e-5f, "explicit");
    // The camera is unrotated at the origin, so its view is nothing but the flip of z.
    ExpectMatrixNear(camera->GetWorldToClipMatrix(), glm::perspective(glm::radians(90.0f), 2.0f, 0.5f, 50.0f) * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)), 1e-5f, "clip uses it");

    // The clip planes are read out of the explicit matrix, not the settings.
    EXPECT_NEAR(camera->GetProjectionNear(), 0.5f, 1e-4f);
    // A wider tolerance than for the near plane: recovering a far distance from the matrix depends
    // on a small difference between nearly equal numbers, so rounding counts for more.
    EXPECT_NEAR(camera->GetProjectionFar(), 50.0f, 1e-2f);
    // An off-centre projection has off-diagonal terms: the settings' planes answer.
    Matrix4x4f offCentre;
    // Left -1 and right 2 give the off-diagonal term (2 - 1) / (2 + 1) = 1/3. The matrix has
    // planes at 0.5 and 50, so the answers 0.3 and 1000 can come just from the camera's settings.
    offCentre.SetFrustum(-1.0f, 2.0f, -1.0f, 1.0f, 0.5f, 50.0f);
    camera->SetProjectionMatrix(offCentre);
    EXPECT_FLOAT_EQ(camera->GetProjectionNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera->GetProjectionFar(), 1000.0f);

    camera->ResetProjectionMatrix();
    // The reset picks up the 30 degrees set while the explicit matrix was in force.
    ExpectMatrixNear(camera->GetProjectionMatrix(), glm::perspective(glm::radians(30.0f), camera->GetAspect(), 0.3f, 1000.0f), 1e-4f, "implicit again");
    EXPECT_FLOAT_EQ(camera->GetProjectionNear(), 0.3f);
}

TEST_F(CameraTest, ExplicitWorldToCameraIgnoresTheTransformUntilReset)
{
    Camera* camera = MakeCamera(Vector3f(0.0f, 0.0f, -4.0f));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    camera->SetWorldToCameraMatrix(view);
    // Moved while the explicit view is set: the view must not change now, yet the new position has
    // to count once the view is reset.
    camera->GetGameObjectPtr()->GetComponentT<Transform>()->SetPosition(Vector3f(9.0f, 9.0f, 9.0f));
    EXPECT_FLOAT_EQ(camera->GetWorldToCameraMatrix().Get(0, 3), 1.0f);
    camera->ResetWorldToCameraMatrix();
    // The view moves the camera to the origin, so an unrotated camera at x = 9 has a translation
    // of -9.
    EXPECT_FLOAT_EQ(camera->GetWorldToCameraMatrix().Get(0, 3), -9.0f) << "follows the moved transform";
    EXPECT_FLOAT_EQ(camera->GetCameraToWorldMatrix().GetPosition().z, 9.0f);
}

TEST_F(CameraTest, ImplicitAspectOfATargetWithoutHeightIsOne)
{
    Camera* camera = MakeCamera();
    // A height of 0 would make the aspect a division by zero; 1 is used in its place.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 300.0f, 0.0f));
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->GetAspect(), 1.0f);
    // The substitute value does not turn the aspect into an explicit one, so it can follow the
    // target again later.
    EXPECT_TRUE(camera->GetImplicitAspect());

    camera->SetAspect(2.5f);
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 300.0f, 100.0f));
    // The window now has an aspect of 300 / 100 = 3, which the explicit 2.5 must not take over.
    camera->WindowSizeHasChanged();
    EXPECT_FLOAT_EQ(camera->GetAspect(), 2.5f) << "an explicit aspect stays";
    // Goes back to following the window, so the next two lines expect 3.
    camera->ResetAspect();
    camera->WindowSizeHasChanged();
    EXPECT_FLOAT_EQ(camera->GetAspect(), 3.0f);
}

TEST_F(CameraTest, ScreenViewportRectIsStoredInTargetUnits)
{
    Camera* camera = MakeCamera();
    // Pixels are divided by the window's size: 64 / 640 and 48 / 480 are 0.1, 320 / 640 and 240 /
    // 480 are 0.5.
    camera->SetScreenViewportRect(Rectf(64.0f, 48.0f, 320.0f, 240.0f));
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.1f, 0.1f, 0.5f, 0.5f));
    // A width of 0 is enough to make the whole rectangle zero, including y and height, which the
    // height of 480 could still have scaled.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 0.0f, 480.0f));
    camera->SetScreenViewportRect(Rectf(64.0f, 48.0f, 320.0f, 240.0f));
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.0f, 0.0f, 0.0f, 0.0f)) << "a window 0 wide";
}

TEST_F(CameraTest, CheckConsistencyRepairsClipPlanesAndRenderingPath)
{
    // A perspective near plane is raised to at least 0.01, and a far plane that is not beyond the
    // near one is moved to 0.01 past it: 0 and 0 become 0.01 and 0.02, while -5 and -10 become -5
    // and -4.99 for an orthographic camera. The rendering path is clamped to the range -1 to 2.
    const struct
    {
        const char* name;
        bool orthographic;
        float nearClip, farClip;
        int renderingPath;
        float expectedNear, expectedFar;
        int expectedPath;
    } cases[] = {
        { "perspective near and far 0", false, 0.0f, 0.0f, 1, 0.01f, 0.02f, 1 },
        { "orthographic keeps a negative near", true, -5.0f, -10.0f, -1, -5.0f, -4.99f, -1 },
        { "sound planes stay", false, 0.3f, 1000.0f, 2, 0.3f, 1000.0f, 2 },
        { "path above deferred", false, 0.3f, 1000.0f, 7, 0.3f, 1000.0f, 2 },
        { "path below player setting", false, 0.3f, 1000.0f, -3, 0.3f, 1000.0f, -1 },
    };
    for (const auto& row : cases)
    {
        Camera* camera = MakeCamera();
        // Whether a near plane of 0 or below is allowed depends on the projection type, so the
        // type has to be set before the repair runs.
        camera->SetOrthographic(row.orthographic);
        camera->SetNear(row.nearClip);
        camera->SetFar(row.farClip);
        camera->SetRenderingPath(row.renderingPath);
        // The bad planes stay as they were set until this call repairs them.
        camera->CheckConsistency();
        EXPECT_FLOAT_EQ(camera->GetNear(), row.expectedNear) << row.name;
        EXPECT_FLOAT_EQ(camera->GetFar(), row.expectedFar) << row.name;
        EXPECT_EQ(camera->GetRenderingPath(), row.expectedPath) << row.name;
    }
}

TEST_F(CameraTest, ValidityNeedsAViewportInsideTheTargetAndUsableClipPlanes)
{
    // The viewport has to keep some area inside the unit square: an edge that just touches it,
    // such as -0.5 + 0.5 = 0, is not enough. The orthographic row with a near plane of 0 also has
    // a field of view of 0, which shows that an orthographic camera is not judged by it; its size
    // counts in its place.
    const struct
    {
        const char* name;
        Rectf viewport;
        bool orthographic;
        float nearClip, farClip, fov, size;
        bool valid;
    } cases[] = {
        { "full view", Rectf(0.0f, 0.0f, 1.0f, 1.0f), false, 0.3f, 1000.0f, 60.0f, 5.0f, true },
        { "width 0.00001", Rectf(0.0f, 0.0f, 0.00001f, 1.0f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false },
        { "x at 1", Rectf(1.0f, 0.0f, 0.5f, 1.0f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false },
        { "right edge at 0", Rectf(-0.5f, 0.0f, 0.5f, 1.0f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false },
        { "y at 1", Rectf(0.0f, 1.0f, 1.0f, 0.5f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false },
        { "perspective near 0", Rectf(0.0f, 0.0f, 1.0f, 1.0f), false, 0.0f, 1000.0f, 60.0f, 5.0f, false },
        { "near beyond far", Rectf(0.0f, 0.0f, 1.0f, 1.0f), false, 10.0f, 5.0f, 60.0f, 5.0f, false },
        { "field of view 0", Rectf(0.0f, 0.0f, 1.0f, 1.0f), false, 0.3f, 1000.0f, 0.0f, 5.0f, false },
        { "orthographic near 0", Rectf(0.0f, 0.0f, 1.0f, 1.0f), true, 0.0f, 1000.0f, 0.0f, 5.0f, true },
        { "orthographic size 0", Rectf(0.0f, 0.0f, 1.0f, 1.0f), true, 0.3f, 1000.0f, 60.0f, 0.0f, false },
    };
    for (const auto& row : cases)
    {
        Camera* camera = MakeCamera();
        camera->SetNormalizedViewportRect(row.viewport);
        camera->SetOrthographic(row.orthographic);
        camera->SetNear(row.nearClip);
        camera->SetFar(row.farClip);
        camera->SetFov(row.fov);
        camera->SetOrthographicSize(row.size);
        // The check reports the state and repairs nothing, so the planes that CheckConsistency
        // would mend make the camera invalid here.
        EXPECT_EQ(camera->IsValidToRender(), row.valid) << row.name;
    }
}

TEST_F(CameraTest, ResetGivesTheDefaults)
{
    Camera* camera = MakeCamera();
    EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_NEAR(camera->GetBackgroundColor().r, 0.192157f, 1e-6f);
    EXPECT_NEAR(camera->GetBackgroundColor().a, 0.019608f, 1e-6f);
    EXPECT_EQ(camera->GetClearFlags(), (unsigned)Camera::kSkybox);
    EXPECT_EQ(camera->GetCullingMask(), 0xFFFFFFFFu);
    // -1 leaves the choice to the player setting and is the lowest value that CheckConsistency
    // accepts.
    EXPECT_EQ(camera->GetRenderingPath(), -1);
    EXPECT_TRUE(camera->GetOcclusionCulling());
    // -1 means that no cube face has been rendered; rendering into a cubemap leaves the last
    // face's number here.
    EXPECT_EQ(camera->GetCurrentTargetFace(), -1);
    EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 5.0f);
}

TEST_F(CameraTest, StoredFormReadsEveryFieldAndTheOldOrthographicName)
{
    // Data written under the older field name has to load into the same field, so the whole check
    // runs once for each spelling.
    for (const char* name : { "orthographic", "is ortho graphic" })
    {
        StoredCamera stored;
        stored.orthographicName = name;
        DataFileBuilder builder;
        builder.AddValue(1, kCameraClassID, "Camera", stored);
        Camera* camera = dynamic_cast<Camera*>(m_Files.LoadFirst(builder));
        // Asserted, since a failed load or an object of another class gives null and the lines
        // below use the pointer.
        ASSERT_NE(camera, nullptr) << name;
        EXPECT_EQ(camera->GetClearFlags(), 2u) << name;
        EXPECT_FLOAT_EQ(camera->GetBackgroundColor().b, 0.3f) << name;
        EXPECT_EQ(camera->GetNormalizedViewportRect(), Rectf(0.25f, 0.0f, 0.5f, 1.0f)) << name;
        EXPECT_FLOAT_EQ(camera->GetNear(), 0.5f) << name;
        EXPECT_FLOAT_EQ(camera->GetFar(), 200.0f) << name;
        EXPECT_FLOAT_EQ(camera->GetFov(), 45.0f) << name;
        EXPECT_TRUE(camera->GetOrthographic()) << name;
        EXPECT_FLOAT_EQ(camera->GetOrthographicSize(), 7.0f) << name;
        EXPECT_FLOAT_EQ(camera->GetDepth(), 3.0f) << name;
        EXPECT_EQ(camera->GetCullingMask(), 0x5u) << name;
        EXPECT_EQ(camera->GetRenderingPath(), 1) << name;
        EXPECT_TRUE(camera->GetHDR()) << name;
        EXPECT_FALSE(camera->GetOcclusionCulling()) << name;
    }

    // Written back, the bytes are those of the stored form.
    StoredCamera stored;
    // Uses the current spelling, because that is the one the camera writes. The old name is
    // accepted on reading and would not survive a round trip.
    DataFileBuilder expected;
    expected.AddValue(1, kCameraClassID, "Camera", stored);
    Camera* camera = dynamic_cast<Camera*>(m_Files.LoadFirst(expected));
    ASSERT_NE(camera, nullptr);
    DataFileBuilder written;
    // Here the camera writes itself, while the expected file comes from the structure in this
    // test. Both use the same object ID, so the files can be compared as a whole.
    written.AddObject(1, *camera);
    dynamic_array<uint8_t> writtenBytes(kMemTempAlloc), expectedBytes(kMemTempAlloc);
    ASSERT_TRUE(written.Build(writtenBytes));
    ASSERT_TRUE(expected.Build(expectedBytes));
    // The sizes are compared first: std::equal reads as many expected bytes as were written and
    // would run past the end of a shorter array.
    EXPECT_TRUE(writtenBytes.size() == expectedBytes.size() && std::equal(writtenBytes.begin(), writtenBytes.end(), expectedBytes.begin()));
}

TEST_F(CameraTest, EnabledCamerasJoinTheRenderManagerInDepthOrder)
{
    RenderManager& manager = GetRenderManager();
    Camera* a = MakeCamera(Vector3f::zero, Quaternionf::identity, true, "A");
    Camera* b = MakeCamera(Vector3f::zero, Quaternionf::identity, true, "B");
    Camera* c = MakeCamera(Vector3f::zero, Quaternionf::identity, false, "C");
    // The depth is set while the object is inactive, so the camera has to be sorted in by it when
    // it joins, although it joins last.
    c->SetDepth(-1.0f);
    c->GetGameObjectPtr()->Activate();
    // Reads the manager's list anew on each call, so it can be used after each change.
    const auto order = [&manager]() {
        std::vector<std::string> names;
        for (const PPtr<Camera>& camera : manager.GetOnscreenCameras())
            names.push_back(camera->GetName());
        return names;
    };
    // A and B share the default depth and keep the order in which they joined; C is lower and
    // comes first.
    EXPECT_EQ(order(), (std::vector<std::string>{ "C", "A", "B" }));

    a->SetDepth(5.0f);
    EXPECT_EQ(order(), (std::vector<std::string>{ "C", "B", "A" })) << "a new depth re-sorts";

    manager.SetCurrentCamera(c->GetInstanceID());
    // Disabling the current camera takes it out of the list and forces the manager to choose
    // another one.
    c->SetEnabled(false);
    EXPECT_EQ(order(), (std::vector<std::string>{ "B", "A" }));
    // B is first because A was moved to depth 5 above.
    EXPECT_EQ(manager.GetCurrentCameraPtr(), b) << "the current camera falls back to the first";
    // With the last cameras gone the list has to be empty and hold no disabled ones.
    a->SetEnabled(false);
    b->SetEnabled(false);
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
}

TEST_F(CameraTest, CopyFromTakesSettingsButKeepsHDR)
{
    Camera* source = MakeCamera(Vector3f(1.0f, 2.0f, 3.0f));
    source->SetFov(33.0f);
    source->SetCullingMask(0x3u);
    // Set on the source so that the false expected on the copy shows the flag was left out and was
    // not merely equal.
    source->SetHDR(true);
    // The other layers stay at 0, which means that no distance of their own is set.
    float distances[Camera::kNumLayers] = {};
    distances[4] = 25.0f;
    source->SetLayerCullDistances(distances);
    // The layer belongs to the game object and the position to the transform, yet both are
    // expected on the copy. CopyFrom therefore changes more than the camera component.
    source->GetGameObjectPtr()->SetLayer(4);
    Camera* copy = MakeCamera();
    copy->CopyFrom(*source);
    EXPECT_FLOAT_EQ(copy->GetFov(), 33.0f);
    EXPECT_EQ(copy->GetCullingMask(), 0x3u);
    EXPECT_FLOAT_EQ(copy->GetLayerCullDistances()[4], 25.0f);
    EXPECT_FALSE(copy->GetHDR());
    EXPECT_EQ(copy->GetGameObjectPtr()->GetLayer(), 4);
    EXPECT_FLOAT_EQ(copy->GetPosition().z, 3.0f);
}

// Surfaces of real render textures (mixing and sizes) are read back on the OpenGL device by the
// binding tests; here the buffers that must be refused before any surface is touched.
TEST_F(CameraTest, SetTargetBuffersScriptTakesOnlyTheScreenOrSurfacesOfLiveRenderTextures)
{
    // A surface with a plausible size that belongs to no render texture, so a refusal cannot be
    // put down to an empty size.
    RenderSurfaceBase foreign = {};
    foreign.width = 64;
    foreign.height = 64;
    Camera* camera = MakeCamera();
    // The screen is an ID of 0 together with no surface. An ID of 0 with a surface is not the
    // screen, which one of the rows tests.
    const ScriptingRenderBuffer screen = { 0, nullptr };
    const char kColorRefused[] = "Camera.SetTargetBuffers: the color buffer is neither the screen's nor a buffer of a live RenderTexture";
    // The array has two entries, so the count of 5 must be refused before the colours are read.
    // The row with the camera's own ID names a live object of the wrong class, which has to be
    // refused like an ID that names nothing.
    const struct
    {
        const char* name;
        int count;
        ScriptingRenderBuffer colors[2];
        ScriptingRenderBuffer depth;
        const char* error;
    } cases[] = {
        { "count 5", 5, { screen, screen }, screen, "Invalid color buffer count for SetTargetBuffers" },
        { "count 0", 0, { screen, screen }, screen, "Invalid color buffer count for SetTargetBuffers" },
        { "a surface with the screen's ID", 1, { { 0, &foreign }, screen }, screen, kColorRefused },
        { "a second colour of no render texture", 2, { screen, { 0, &foreign } }, screen, kColorRefused },
        { "an ID that names no render texture", 1, { { camera->GetInstanceID(), &foreign }, screen }, screen, kColorRefused },
        { "a foreign depth surface", 1, { screen, screen }, { 0, &foreign },
            "Camera.SetTargetBuffers: the depth buffer is neither the screen's nor a buffer of a live RenderTexture" },
    };
    for (const auto& row : cases)
    {
        // A capture for each row, so that exactly one line can be expected: a refusal stops at the
        // first problem and reports nothing more.
        TestLogCapture log;
        camera->SetTargetBuffersScript(row.count, row.colors, row.depth);
        EXPECT_EQ(log.GetLines().size(), 1u) << row.name;
        EXPECT_TRUE(log.Contains(row.error)) << row.name;
        // Nothing is applied in part: even when the first colour is valid and the second is not,
        // the earlier single buffer stays.
        EXPECT_EQ(camera->GetTargetColorBufferCount(), 1) << row.name << ": unchanged";
    }

    // A new capture for the accepted call, which must log nothing.
    TestLogCapture log;
    const ScriptingRenderBuffer colors[2] = { screen, screen };
    // The screen may be given for both colours. The count becomes 2, and no render texture is
    // recorded as the origin.
    camera->SetTargetBuffersScript(2, colors, screen);
    EXPECT_TRUE(log.GetLines().empty());
    EXPECT_EQ(camera->GetTargetColorBufferCount(), 2);
    EXPECT_EQ(camera->GetTargetBuffersOriginatingRT(), nullptr);
}

TEST_F(CameraTest, RenderingPathFallsBackToWhatTheDeviceAndViewAllow)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // A full copy, because the rows below write to the global capabilities through the reference.
    // Nothing in the loop returns early, so the copy is put back at the end.
    const GraphicsCaps saved = caps;
    // The fallback goes in steps. Deferred needs a perspective view, its render loop and render
    // textures, and otherwise becomes forward; forward needs shader level 20 and otherwise becomes
    // vertex lit. An orthographic deferred camera at level 10 takes both steps.
    const struct
    {
        const char* name;
        int path;
        bool orthographic;
        bool prePassLoop;
        bool renderTextures;
        int shaderLevel;
        RenderingPath expected;
    } cases[] = {
        { "deferred where it can run", kRenderPathPrePass, false, true, true, 30, kRenderPathPrePass },
        { "orthographic deferred is forward", kRenderPathPrePass, true, true, true, 30, kRenderPathForward },
        { "orthographic deferred on an old device is vertex lit", kRenderPathPrePass, true, true, true, 10, kRenderPathVertex },
        { "deferred without its loop", kRenderPathPrePass, false, false, true, 30, kRenderPathForward },
        { "deferred without render textures", kRenderPathPrePass, false, true, false, 30, kRenderPathForward },
        { "forward below shader level 20", kRenderPathForward, false, true, true, 10, kRenderPathVertex },
        { "vertex lit stays", kRenderPathVertex, false, true, true, 30, kRenderPathVertex },
    };
    for (const auto& row : cases)
    {
        // The three capabilities are set in each row, so none carries over from the row before.
        caps.hasPrePassRenderLoop = row.prePassLoop;
        caps.hasRenderToTexture = row.renderTextures;
        caps.shaderLevel = row.shaderLevel;
        Camera* camera = MakeCamera();
        camera->SetRenderingPath(row.path);
        camera->SetOrthographic(row.orthographic);
        // The path is worked out for the present device and view; the one set on the camera is its
        // starting point.
        EXPECT_EQ(camera->CalculateRenderingPath(), row.expected) << row.name;
    }
    caps = saved;
}

TEST_F(CameraTest, LayerDistancesReachCullingPlanarOrSpherical)
{
    // At z = -5 looking down +z: the forward axis is +z and forward . position is -5.
    Camera* camera = MakeCamera(Vector3f(0.0f, 0.0f, -5.0f));
    camera->SetFar(100.0f);
    // Zeros, except for layer 3 below, so that both a set and an unset distance are covered.
    float distances[Camera::kNumLayers] = {};
    distances[3] = 20.0f;
    camera->SetLayerCullDistances(distances);

    CullingParameters planar;
    camera->CalculateCullingParameters(planar);
    EXPECT_EQ(planar.layerCull, kLayerCullPlanar);
    EXPECT_EQ(planar.cullingPlaneCount, 6);
    // A planar distance is stored as a plane offset: the layer's 20 plus forward . position, which
    // is -5, gives 15. The unset layer 0 uses the far clip in the same way, 100 - 5 = 95.
    EXPECT_FLOAT_EQ(planar.layerCullDistances[3], 15.0f);
    EXPECT_FLOAT_EQ(planar.layerCullDistances[0], 95.0f) << "0 takes the far clip";
    // Near and far from the transform: 0.3 and 100 ahead of z = -5.
    EXPECT_TRUE(CompareApproximately(planar.cullingPlanes[4].normal, Vector3f(0.0f, 0.0f, 1.0f)));
    // Plane 4 is the near plane, at -5 + 0.3 = -4.7, and plane 5 the far plane, at -5 + 100 = 95.
    EXPECT_NEAR(planar.cullingPlanes[4].GetDistanceToPoint(Vector3f(0.0f, 0.0f, -4.7f)), 0.0f, 1e-5f);
    EXPECT_NEAR(planar.cullingPlanes[5].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 95.0f)), 0.0f, 1e-4f);
    // The layer plane of layer 3, as culling builds it, passes 20 ahead of the camera.
    const Plane layerPlane(planar.cullingPlanes[5].normal, planar.layerCullDistances[3]);
    // The far plane's normal points back along -z, so for z = 15 the distance is -15 + 15 = 0.
    // World z 15 is 20 ahead of the camera at -5.
    EXPECT_NEAR(layerPlane.GetDistanceToPoint(Vector3f(0.0f, 0.0f, 15.0f)), 0.0f, 1e-4f);
    EXPECT_EQ(planar.cullingMask, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(planar.lodFieldOfView, 60.0f);
    // The full viewport on the 480 pixel high window of the fixture.
    EXPECT_EQ(planar.cameraPixelHeight, 480);
    EXPECT_FLOAT_EQ(planar.lodPosition.z, -5.0f);

    camera->SetLayerCullSpherical(true);
    // A second, fresh set of parameters, so nothing from the planar result can pass for a
    // spherical one.
    CullingParameters spherical;
    camera->CalculateCullingParameters(spherical);
    EXPECT_EQ(spherical.layerCull, kLayerCullSpherical);
    // Spherical distances are measured from the camera position given below, so they stay as they
    // were set, without the offset that planar ones need.
    EXPECT_FLOAT_EQ(spherical.layerCullDistances[3], 20.0f);
    EXPECT_FLOAT_EQ(spherical.layerCullDistances[0], 0.0f) << "0 stays: no limit";
    EXPECT_FLOAT_EQ(spherical.position.z, -5.0f);
}
