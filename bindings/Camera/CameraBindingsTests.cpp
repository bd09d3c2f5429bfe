// Tests of the camera internal calls that need no drawing: stored settings and the explicit
// projection, the point conversions and rays against GLM over the camera's own matrices, the
// camera lists, target textures and pixel rectangles, the layer cull distances, the members that
// only log on a destroyed camera, and the thread check of every member of the camera, GL, light,
// light-probe and LOD families.
#include "bindings/Camera/CameraScriptsTestUtility.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/MonoManager.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

// A namespace of the file's own: the using-declarations stay here where test files share a unit.
namespace CameraBindingsTests
{
using CameraScripts::Call;
using CameraScripts::CallText;
using CameraScripts::Wrap;
using Strings = std::vector<std::string>;

namespace
{
class CameraBindings : public CameraScripts::SceneScriptsTest
{
protected:
    Camera& MakeCamera(const char* name, float depth = 0.0f, bool active = true)
    {
        // The component is made inactive and gets its depth first. Passing false for active leaves
        // the activation to the caller, who can then set more before it, such as a target texture.
        Camera& camera = MakeComponent<Camera>(name, "Camera", false);
        camera.SetDepth(depth);
        if (active)
            camera.GetGameObject()->Activate();
        return camera;
    }
};

Matrix4x4f FromGlm(const glm::mat4& m)
{
    // The 16 floats are taken over in order, without a transpose, so both types have to store
    // their elements alike.
    return Matrix4x4f(glm::value_ptr(m));
}

glm::vec3 ToGlm(const Vector3f& v)
{
    return glm::vec3(v.x, v.y, v.z);
}

MonoArray* Vector3Array(const std::vector<Vector3f>& points)
{
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().vector3, points.size());
    // The copy treats the managed elements as three packed floats each, the layout of Vector3f.
    memcpy(mono_array_addr_with_size(array, sizeof(Vector3f), 0), points.data(), points.size() * sizeof(Vector3f));
    return array;
}

std::vector<float> Floats(MonoObject* array)
{
    return ServiceScripts::ArrayOf<float>(array);
}
}

TEST_F(CameraBindings, SettingsAreStoredAsGivenEvenWhereTheCameraCannotRender)
{
    Camera& camera = MakeCamera("Camera");
    // The script stores values that make no usable camera, such as a far plane before the near
    // one, and reads them back without clamping. The mask is -8 because it is read as a signed
    // integer: all bits set except the lowest three.
    EXPECT_EQ("fov=0;near=-1;far=-2;path=7;sort=2;depthTexture=3;cullingMask=-8", CallText("CameraCases", "Values", { Wrap(&camera) }));
    EXPECT_FALSE(camera.IsValidToRender());
    EXPECT_EQ(7, camera.GetRenderingPath());
}

TEST_F(CameraBindings, AnExplicitProjectionHoldsAgainstNewSettingsUntilItIsReset)
{
    Camera& camera = MakeCamera("Camera");
    // The field of view of 90 degrees and aspect of 2 differ from what the settings give, so the
    // explicit matrix cannot be mistaken for a computed one.
    Matrix4x4f explicitProjection = FromGlm(glm::perspective(glm::radians(90.0f), 2.0f, 0.5f, 50.0f));
    EXPECT_EQ("fov=30;held=true;afterReset=false", CallText("CameraCases", "ExplicitProjection", { Wrap(&camera), &explicitProjection }));
    const Matrix4x4f reset = ServiceScripts::Unbox<Matrix4x4f>(Call("CameraCases", "Projection", { Wrap(&camera) }));
    // After the reset the matrix has to follow the field of view of 30 that was set while the
    // explicit projection held; aspect and planes are read from the camera itself.
    const glm::mat4 expected = glm::perspective(glm::radians(30.0f), camera.GetAspect(), camera.GetNear(), camera.GetFar());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(reset.GetPtr()[i], glm::value_ptr(expected)[i], 1e-5f) << "element " << i;
}

// The six conversions and both rays, point by point, as GLM projects and unprojects over the view
// and projection the camera is given; screen z is the distance in front of the camera.
TEST_F(CameraBindings, PointsAndRaysAgreeWithGlmOverTheCamerasMatrices)
{
    const struct
    {
        const char* name;
        bool orthographic;
        Vector3f position;
        glm::quat rotation;
    } cameras[] = {
        { "perspective, turned", false, Vector3f(1.0f, 2.0f, -3.0f), glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(0.2f, 1.0f, 0.1f))) },
        { "orthographic, turned", true, Vector3f(-2.0f, 0.5f, 4.0f), glm::angleAxis(glm::radians(-50.0f), glm::normalize(glm::vec3(1.0f, 0.3f, 0.0f))) },
    };
    // The view is square, so the aspect is 1 in both projections below.
    const float width = 64.0f, height = 64.0f;
    for (const auto& setup : cameras)
    {
        SCOPED_TRACE(setup.name);
        Camera& camera = MakeCamera(setup.name);
        Transform& transform = *camera.GetGameObject()->GetComponentT<Transform>();
        transform.SetPosition(setup.position);
        // The components are passed one by one because Quaternionf takes w last, while the
        // constructor of glm::quat takes it first by default.
        transform.SetRotation(Quaternionf(setup.rotation.x, setup.rotation.y, setup.rotation.z, setup.rotation.w));
        camera.SetOrthographic(setup.orthographic);
        // Both the size and the field of view are set for each camera, but only one of them
        // matters to its projection. A size of 3 is half the height, hence the -3 to 3 of the GLM
        // matrix.
        camera.SetOrthographicSize(3.0f);
        camera.SetFov(50.0f);
        camera.SetNear(0.5f);
        camera.SetFar(200.0f);

        const glm::mat4 projection = setup.orthographic ? glm::ortho(-3.0f, 3.0f, -3.0f, 3.0f, 0.5f, 200.0f) : glm::perspective(glm::radians(50.0f), 1.0f, 0.5f, 200.0f);
        const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0f), ToGlm(setup.position)) * glm::mat4_cast(setup.rotation);
        // The camera looks along +z, GLM's projections along -z, so z is flipped after the
        // inverse. A point 10 units ahead has z = 10 in camera space and -10 in this view.
        const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
        const glm::vec4 viewport(0.0f, 0.0f, width, height);
        const glm::vec3 forward = glm::mat3_cast(setup.rotation) * glm::vec3(0.0f, 0.0f, 1.0f);

        std::vector<Vector3f> points;
        // Right, up and forward offsets in the camera's own space, turned and moved into the world
        // below. The distances 4, 10 and 60 all lie between the planes at 0.5 and 200.
        const float offsets[][3] = { { 0.0f, 0.0f, 10.0f }, { 1.5f, -1.0f, 4.0f }, { -2.0f, 2.5f, 60.0f } };
        for (const auto& offset : offsets)
        {
            const glm::vec3 p = ToGlm(setup.position) + glm::mat3_cast(setup.rotation) * glm::vec3(offset[0], offset[1], offset[2]);
            points.push_back(Vector3f(p.x, p.y, p.z));
        }
        const std::vector<float> values = Floats(Call("CameraCases", "Conversions", { Wrap(&camera), Vector3Array(points) }));
        // Each point gives 30 floats: six conversions of 3 and two rays of 6. This has to be an
        // ASSERT, because the loop indexes the values on that assumption.
        ASSERT_EQ(points.size() * 30, values.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "point " << i);
            const float* v = &values[i * 30];
            auto expectNear = [](const float* actual, const glm::vec3& expected, float tolerance, const char* what) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", component " << c;
            };
            const glm::vec3 world = ToGlm(points[i]);
            // The z of a script screen point is this distance along the view direction, not the
            // depth from 0 to 1 that GLM returns, so only x and y are taken from the projection.
            const float distance = glm::dot(world - ToGlm(setup.position), forward);
            const glm::vec3 projected = glm::project(world, view, projection, viewport);
            const glm::vec3 screen(projected.x, projected.y, distance);
            // For a point straight ahead the screen position (32, 32) becomes (0.5, 0.5), while z
            // stays the distance in world units.
            const glm::vec3 viewportPoint(projected.x / width, projected.y / height, distance);
            // GLM's line through the pixel, from depth 0 to depth 1, and the point on it at the
            // distance in front of the camera.
            const glm::vec3 nearPoint = glm::unProject(glm::vec3(projected.x, projected.y, 0.0f), view, projection, viewport);
            const glm::vec3 farPoint = glm::unProject(glm::vec3(projected.x, projected.y, 1.0f), view, projection, viewport);
            const float nearDistance = glm::dot(nearPoint - ToGlm(setup.position), forward);
            const float farDistance = glm::dot(farPoint - ToGlm(setup.position), forward);
            // The distance along the view direction grows evenly along the line, so a linear
            // fraction finds the point in both projections. For a distance of 10 with planes at
            // 0.5 and 200 it is 9.5 / 199.5, about 0.048.
            const glm::vec3 unprojected = nearPoint + (farPoint - nearPoint) * ((distance - nearDistance) / (farDistance - nearDistance));

            // The tolerance is 2e-3 for pixels and world units and 1e-4 for viewport coordinates
            // and directions, whose values are much smaller.
            expectNear(v + 0, screen, 2e-3f, "WorldToScreenPoint");
            expectNear(v + 3, viewportPoint, 1e-4f, "WorldToViewportPoint");
            expectNear(v + 6, unprojected, 2e-3f, "ScreenToWorldPoint");
            expectNear(v + 9, unprojected, 2e-3f, "ViewportToWorldPoint");
            expectNear(v + 12, viewportPoint, 1e-4f, "ScreenToViewportPoint");
            expectNear(v + 15, screen, 2e-3f, "ViewportToScreenPoint");
            for (int ray = 0; ray < 2; ++ray)
            {
                const char* what = ray == 0 ? "ScreenPointToRay" : "ViewportPointToRay";
                // The rays follow the 18 floats of the conversions, origin before direction: the
                // first takes floats 18 to 23, the second 24 to 29. The origin lies on the near
                // plane, not at the camera's position.
                expectNear(v + 18 + ray * 6, nearPoint, 2e-3f, what);
                expectNear(v + 21 + ray * 6, glm::normalize(farPoint - nearPoint), 1e-4f, what);
            }
        }
    }
}

TEST_F(CameraBindings, RaysTakeOnlyTheXAndYOfThePoint)
{
    Camera& camera = MakeCamera("Camera");
    camera.GetGameObject()->GetComponentT<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    float x = 20.0f, y = 41.0f;
    EXPECT_EQ("screen=true;viewport=true", CallText("CameraCases", "RaysIgnoreZ", { Wrap(&camera), &x, &y }));
}

TEST_F(CameraBindings, AllCamerasListsTheScreenCamerasByDepthThenTheRenderTextureCameras)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetName("Target");
    Camera& back = MakeCamera("Back", 1.0f);
    MakeCamera("Front", -1.0f);
    // Made inactive so that its target texture is set before it is activated. Its depth of -5 is
    // the lowest of all, yet it has to come last in the list, after the screen cameras.
    Camera& offscreen = MakeCamera("Offscreen", -5.0f, false);
    offscreen.SetTargetTexture(texture);
    offscreen.GetGameObject()->Activate();
    // A disabled camera must not appear in the list at all.
    MakeCamera("Disabled", 0.0f).SetEnabled(false);
    // Only this camera gets the tag, and the main camera has to be this one although Front comes
    // before it in the list.
    back.GetGameObject()->SetTag(5);
    GetRenderManager().SetCurrentCamera(offscreen.GetInstanceID());
    EXPECT_EQ("all=[Front,Back,Offscreen];main=Back;current=Offscreen", CallText("CameraCases", "Lists"));
    DestroySingleObject(texture);
}

TEST_F(CameraBindings, TargetTexturesAndPixelRectanglesAreOfTheTarget)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    texture->SetName("Target");
    // A size unlike the 64 x 64 of the screen, so the pixel sizes show that they are measured on
    // the target.
    texture->SetWidth(32);
    texture->SetHeight(16);
    Camera& camera = MakeCamera("Camera");
    EXPECT_EQ("target=Target;pixelRectWidth=32;pixelRectHeight=16;pixelWidth=32;cleared=null", CallText("CameraCases", "Target", { Wrap(&camera), Wrap(texture) }));
    // The target was cleared by the call above, so the pixels are of the screen again: 16 / 64 =
    // 0.25 for x, 32 / 64 = 0.5 for the width and 64 / 64 = 1 for the height. The aspect follows
    // the rectangle, 32 / 64 = 0.5.
    Rectf pixels(16.0f, 0.0f, 32.0f, 64.0f);
    EXPECT_EQ("x=0.25;y=0;width=0.5;height=1;aspect=0.5", CallText("CameraCases", "PixelRect", { Wrap(&camera), &pixels }));
    DestroySingleObject(texture);
}

// A new array each time; lengths other than 32 raise before anything is copied.
TEST_F(CameraBindings, LayerCullDistancesTakeExactly32Floats)
{
    Camera& camera = MakeCamera("Camera");
    float first = 5.0f;
    const std::string raised = CallText("CameraCases", "SetLayerCullDistances", { Wrap(&camera), &first });
    const std::string wrongLength = "KorvaException( Array needs to contain exactly 32 floats for layerCullDistances.)";
    // Lengths of 31 and 33 lie just on either side of the accepted one. Only the start of the text
    // is compared, and kept=[5,0, shows that the refused arrays left the stored distances as they
    // were.
    EXPECT_EQ(0u, raised.find("31=" + wrongLength + ";33=" + wrongLength + ";null=NullReferenceException((null));kept=[5,0,")) << raised;
    EXPECT_EQ(5.0f, camera.GetLayerCullDistances()[0]);
    // The first and the last element are both checked, so a copy that stops short would be
    // noticed.
    EXPECT_EQ(10.0f, camera.GetLayerCullDistances()[31]);
    MonoObject* once = Call("CameraCases", "LayerCullDistances", { Wrap(&camera) });
    MonoObject* twice = Call("CameraCases", "LayerCullDistances", { Wrap(&camera) });
    // The object addresses are compared, not the contents: one cached array handed out twice would
    // fail here.
    EXPECT_NE(once, twice);
    const std::vector<float> distances = Floats(twice);
    ASSERT_EQ(32u, distances.size());
    EXPECT_EQ(10.0f, distances[31]);
}

// The checks that come before the camera is resolved only log; the rest raise the empty null
// reference, and the members that never resolve it answer.
TEST_F(CameraBindings, ADestroyedCameraRaisesOnlyWhereItIsResolved)
{
    MonoObject* destroyed = CameraScripts::DestroyedWrapper(MakeCamera("Gone"));
    const ScreenManager* screen = GetScreenManagerPtr();
    // The screen size does not need the camera, so it is answered even for a destroyed one, and as
    // 0 when there is no screen manager.
    const std::string width = screen != nullptr ? std::to_string(screen->GetWidth()) : "0";
    const std::string height = screen != nullptr ? std::to_string(screen->GetHeight()) : "0";
    LogRecorder log;
    // An array of 31 raises the length error and not the null reference, because its length is
    // checked before the camera is resolved; with an accepted length the null reference is raised.
    EXPECT_EQ("fieldOfView=NullReferenceException();ray=NullReferenceException();screenWidth=" + width + ";screenHeight=" + height
            + ";fiveBuffers=none;noBuffers=none;nullRenderTexture=false;nullCubemap=false;copyFromNull=none"
              ";distances31=KorvaException( Array needs to contain exactly 32 floats for layerCullDistances.);distances=NullReferenceException();filtered=true",
        CallText("CameraCases", "Destroyed", { destroyed }));
    // The lines come in the order of the calls: five buffers, no buffers, the null render texture,
    // the null cube map and the null camera to copy from. The calls that raise must add none.
    EXPECT_EQ((Strings { "Invalid color buffer count for SetTargetBuffers", "Invalid color buffer count for SetTargetBuffers", "Cubemap must not be null",
                  "Cubemap must not be null", "Camera to copy from must not be null" }),
        log.ErrorLines());
}

TEST_F(CameraBindings, CopyFromTakesTheSettingsOfTheOtherCamera)
{
    Camera& camera = MakeCamera("Camera");
    Camera& source = MakeCamera("Source");
    // Set on the source alone, so the values can reach the other camera only through the copy.
    source.SetFov(33.0f);
    source.SetCullingMask(0x3u);
    Call("CameraCases", "CopyFrom", { Wrap(&camera), Wrap(&source) });
    EXPECT_EQ(33.0f, camera.GetFov());
    EXPECT_EQ(0x3u, camera.GetCullingMask());
}

// 82 camera, 32 GL, 35 light, 2 light-probe and 10 LOD calls.
TEST(CameraLightAndLODBindings, EveryCallRefusesAnotherThreadNamingItself)
{
    ASSERT_NE(nullptr, GraphicsScripts::Image());
    LogRecorder log;
    // The script calls the members of the named classes from another thread and returns how many
    // it called: 82 + 32 + 35 + 2 + 10 = 161. Adding or removing a call in one of these families
    // changes all the counts here.
    EXPECT_EQ("161 called", GraphicsScripts::CallText("ThreadCases", "OffMainThread", { MonoStringNew("Camera GL Light LightProbeGroup LODGroup") }));
    int refusals = 0;
    for (const LogRecorder::Entry& entry : log.Entries())
        if (entry.message.find(" can only be called from the main thread.") != std::string::npos && (entry.mode & kError) != 0)
            ++refusals;
    EXPECT_EQ(161, refusals);
    // With as many entries as refusals, each call logged its refusal and nothing else.
    EXPECT_EQ(161u, log.Entries().size());
}
}
