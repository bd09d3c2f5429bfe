// One lit scene drawn on the OpenGL device through the forward and the deferred path: a ball in
// front of a wall under a directional, a point and a spot light, read back and compared pixel by pixel.
// The deferred frame uses the engine's own lighting shader and light meshes; the scene's shader
// lights the same way in its forward and deferred passes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneFixture.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"

namespace
{
class PrePassFrameGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        const std::string contents = testing::TempDir() + "PrePassGL_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(scene.Start(contents, kSize, 8)) << scene.Failure();
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        scene.Finish();
        GfxDeviceGLTest::TearDown();
    }

    std::vector<uint8_t> RenderFrame(int path)
    {
        scene.RenderFrame(path);
        std::vector<uint8_t> image;
        EXPECT_TRUE(scene.CaptureFrame(image));
        return image;
    }

    LitSceneFixture scene;
};
}

TEST_F(PrePassFrameGL, ForwardAndDeferredFramesOfALitSceneMatch)
{
    using litscene::AxisAngle;
    ASSERT_TRUE(GetGraphicsCaps().hasPrePassRenderLoop) << "llvmpipe runs the deferred path";
    Korva::Material* material = scene.MakeLitMaterial();
    ASSERT_NE(material, nullptr) << scene.Failure();
    scene.MakeCamera(Vector3f(0.0f, 0.0f, -1.5f), 0.5f, 40.0f);

    // A ball in front of a wall that fills the view.
    ASSERT_TRUE(scene.AddMeshObject("Wall", "Cube.fbx", Vector3f(0.0f, 0.0f, 6.0f), Vector3f(16.0f, 16.0f, 1.0f), material));
    ASSERT_TRUE(scene.AddMeshObject("Ball", "New-Sphere.fbx", Vector3f(0.3f, -0.2f, 2.0f), Vector3f(2.0f, 2.0f, 2.0f), material));

    StoredLight sun;
    sun.type = kLightDirectional;
    sun.color = ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f);
    sun.intensity = 0.5f;
    ASSERT_TRUE(scene.AddLight(sun, Vector3f::zero, AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 20.0f) * AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 30.0f))) << scene.Failure();
    StoredLight lamp;
    lamp.type = kLightPoint;
    lamp.color = ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f);
    lamp.intensity = 1.0f;
    lamp.range = 4.0f;
    ASSERT_TRUE(scene.AddLight(lamp, Vector3f(1.2f, 0.8f, 0.4f), Quaternionf::identity)) << scene.Failure();
    StoredLight spot;
    spot.type = kLightSpot;
    spot.color = ColorRGBAf(1.0f, 0.4f, 0.2f, 1.0f);
    spot.intensity = 1.0f;
    spot.range = 12.0f;
    spot.spotAngle = 60.0f;
    spot.cookie = PPtr<Texture>(builtintex::GetHaloTexture());
    ASSERT_TRUE(scene.AddLight(spot, Vector3f(-2.0f, 1.0f, 0.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 10.0f))) << scene.Failure();
    RenderManager::UpdateAllRenderers();

    const std::vector<uint8_t> forward = RenderFrame(kRenderPathForward);
    const std::vector<uint8_t> deferred = RenderFrame(kRenderPathPrePass);
    int litPixels = 0;
    int mismatches = 0;
    double totalDifference = 0.0;
    for (size_t i = 0; i < forward.size(); i += 4)
    {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs((int)forward[i + c] - (int)deferred[i + c]));
        totalDifference += worst;
        mismatches += worst > 8 ? 1 : 0;
        litPixels += forward[i] + forward[i + 1] + forward[i + 2] > 30 ? 1 : 0;
    }
    EXPECT_GT(litPixels, kSize * kSize / 3) << "most of the frame is lit";
    // Silhouette pixels may fall either way between the two rasterizations of the ball.
    EXPECT_LE(mismatches, kSize * kSize / 50) << mismatches << " pixels differ by more than 8";
    EXPECT_LE(totalDifference / (kSize * kSize), 2.0);
}
