// The project's "Diffuse" lighting a wall on the OpenGL device through a camera: a lamp lights
// it alike as a pixel light and as a vertex light, a spot light only inside its cone and through
// its cookie, and the forward and the deferred path give the same pixels for the same light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Geometry/Ray.h"

namespace
{
const float kWallZ = 2.0f;
const Vector3f kEye(0.0f, 0.0f, -1.5f);

// Stripes along u, for a directional light's cookie.
float StripedCookie(float u, float)
{
    return 0.3f + 0.7f * (0.5f + 0.5f * std::sin(u * 12.0f));
}

class DiffuseShaderGL : public LitSceneGLTest
{
protected:
    void SetUp() override
    {
        LitSceneGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        ASSERT_TRUE(GetGraphicsCaps().hasPrePassRenderLoop) << "llvmpipe runs the deferred path";
        // No ambient: the wall shows the one light alone.
        ASSERT_NE(scene.renderSettings, nullptr);
        scene.renderSettings->SetAmbientLight(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        std::string text;
        ASSERT_TRUE(ReadSourceTreeFile("Runtime/Misc/BuiltinExtraShaders/Normal-Diffuse.shader", text));
        Korva::Material* diffuse = scene.MakeLitMaterial(text);
        ASSERT_NE(diffuse, nullptr) << scene.Failure();
        scene.MakeCamera(kEye, 0.3f, 40.0f);
        // The quad faces -z, towards the camera, and fills the view.
        ASSERT_TRUE(scene.AddMeshObject("Wall", "Quad.fbx", Vector3f(0.0f, 0.0f, kWallZ), Vector3f(16.0f, 16.0f, 1.0f), diffuse)) << scene.Failure();
    }

    std::vector<uint8_t> Frame(int path, int pixelLightCount)
    {
        const_cast<QualitySetting&>(scene.quality->GetCurrent()).pixelLightCount = pixelLightCount;
        RenderManager::UpdateAllRenderers();
        return RenderFrame(path);
    }

    // The wall's point under the middle of pixel (x, y).
    Vector3f WallPointAt(int x, int y) const
    {
        const Ray ray = scene.camera->ScreenPointToRay(Vector2f(x + 0.5f, y + 0.5f));
        return ray.GetPoint((kWallZ - ray.GetOrigin().z) / ray.GetDirection().z);
    }

    static int Red(const std::vector<uint8_t>& frame, int x, int y) { return frame[((size_t)y * kSize + x) * 4]; }
};

// The largest difference of a colour channel between two frames, and how many pixels are lit.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int& litPixels)
{
    int largest = 0;
    litPixels = 0;
    for (size_t i = 0; i < a.size(); i += 4)
    {
        for (int c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs((int)a[i + c] - (int)b[i + c]));
        litPixels += a[i] + a[i + 1] + a[i + 2] > 30 ? 1 : 0;
    }
    return largest;
}

StoredLight Lamp()
{
    StoredLight lamp;
    lamp.type = kLightPoint;
    lamp.color = ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f);
    lamp.intensity = 1.0f;
    lamp.range = 4.0f;
    return lamp;
}
}

TEST_F(DiffuseShaderGL, ALampLightsTheWallAlikeAsAPixelLightAndAsAVertexLight)
{
    // One unit in front of the wall, four units of range: the whole view lies inside the part
    // of the range where the falloff texture and the vertex lights' formula agree.
    ASSERT_TRUE(scene.AddLight(Lamp(), Vector3f(0.0f, 0.0f, kWallZ - 1.0f), Quaternionf::identity)) << scene.Failure();
    const std::vector<uint8_t> pixelLight = Frame(kRenderPathForward, 1);
    const std::vector<uint8_t> vertexLight = Frame(kRenderPathForward, 0);
    // At the lamp's foot: twice the light's red, squarely, with the falloff at a sixteenth of
    // the range squared.
    const float foot = 255.0f * 2.0f * Light::AttenuateNormalized(1.0f / 16.0f);
    EXPECT_NEAR(Red(pixelLight, kSize / 2, kSize / 2), foot, 2.0f);
    int litPixels = 0;
    EXPECT_LE(LargestDifference(pixelLight, vertexLight, litPixels), 2);
    EXPECT_GT(litPixels, kSize * kSize * 9 / 10) << "the lamp lights the view";
}

TEST_F(DiffuseShaderGL, ASpotLightLightsNothingOutsideItsConeAndShowsItsCookie)
{
    const Vector3f position(0.2f, -0.1f, 0.0f);
    const Quaternionf rotation = AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 10.0f);
    StoredLight spot;
    spot.type = kLightSpot;
    spot.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    spot.intensity = 1.0f;
    spot.range = 10.0f;
    spot.spotAngle = 50.0f;
    ASSERT_TRUE(scene.AddLight(spot, position, rotation, litscene::LopsidedCookieAlpha)) << scene.Failure();
    const std::vector<uint8_t> frame = Frame(kRenderPathForward, 4);

    // The cookie spans the cone: u along the light's x, v along its y, 0.5 on its axis and 0 and
    // 1 where the tangent of the angle off the axis reaches that of the half cone angle.
    const Vector3f right = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    const Vector3f forward = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    const float tanHalf = std::tan(spot.spotAngle * 0.5f * 3.1415927f / 180.0f);
    int outside = 0;
    int inside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Vector3f fromLight = WallPointAt(x, y) - position;
            const float along = Dot(fromLight, forward);
            const float u = 0.5f + Dot(fromLight, right) / (2.0f * along * tanHalf);
            const float v = 0.5f + Dot(fromLight, up) / (2.0f * along * tanHalf);
            const int red = Red(frame, x, y);
            // A pixel's worth of margin around the cone's edge.
            if (u < -0.02f || u > 1.02f || v < -0.02f || v > 1.02f)
            {
                ++outside;
                EXPECT_LE(red, 1) << "outside the cone at " << x << ", " << y;
                continue;
            }
            const float distance = Magnitude(fromLight);
            const float predicted = 255.0f * 2.0f * (fromLight.z / distance) * Light::AttenuateNormalized(distance * distance / (spot.range * spot.range)) * litscene::LopsidedCookieAlpha(u, v);
            if (predicted < 20.0f)
                continue;
            ++inside;
            // The cookie is 64 texels across and filtered.
            EXPECT_NEAR(red, predicted, 0.05f * predicted + 3.0f) << "inside the cone at " << x << ", " << y;
        }
    EXPECT_GT(outside, kSize * kSize / 4);
    EXPECT_GT(inside, 200);
}

TEST_F(DiffuseShaderGL, ForwardAndDeferredGiveTheSamePixelsForTheSameLight)
{
    const struct
    {
        const char* name;
        StoredLight light;
        Vector3f position;
        Quaternionf rotation;
        CookieAlpha cookie;
    } cases[] = {
        { "a lamp", Lamp(), Vector3f(0.4f, 0.3f, kWallZ - 1.2f), Quaternionf::identity, nullptr },
        { "a spot light with a cookie", [] { StoredLight s = Lamp(); s.type = kLightSpot; s.range = 10.0f; s.spotAngle = 60.0f; return s; }(),
            Vector3f(-0.3f, 0.2f, -0.5f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 8.0f), litscene::LopsidedCookieAlpha },
        { "a directional light with a cookie", [] { StoredLight s = Lamp(); s.type = kLightDirectional; s.intensity = 0.5f; s.cookieSize = 4.0f; return s; }(),
            Vector3f::zero, AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 20.0f), StripedCookie },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(scene.AddLight(row.light, row.position, row.rotation, row.cookie)) << scene.Failure();
        const std::vector<uint8_t> forward = Frame(kRenderPathForward, 4);
        const std::vector<uint8_t> deferred = Frame(kRenderPathPrePass, 4);
        int litPixels = 0;
        EXPECT_LE(LargestDifference(forward, deferred, litPixels), 3);
        EXPECT_GT(litPixels, 200);
        // The next row's light alone.
        dynamic_array<Object*, alignof(Object*)> lights(kMemTempAlloc);
        Object::FindObjectsOfType(kLightClassID, &lights, false);
        for (Object* light : lights)
            static_cast<Light*>(light)->SetEnabled(false);
    }
}

// Fog once, whatever number of passes light a pixel: the base pass fogs towards the fog colour
// and each added light towards black, so a lamp's pass adds nothing where it lights nothing (its
// screen rectangle reaches past its range) and only the fogged light where it does.
TEST_F(DiffuseShaderGL, FogIsAddedOnceUnderALampWithOrWithoutAMainLight)
{
    const float kDepth = 5.0f;
    const float kNear = 0.3f;
    const float kFar = 1000.0f;
    const float kFogEnd = 20.0f;
    const float kFogGrey = 0.5f;
    scene.camera->SetFar(kFar);
    scene.camera->GetGameObject()->GetComponentT<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, kWallZ - kDepth));
    scene.renderSettings->SetFogMode(kFogLinear);
    scene.renderSettings->SetLinearFogStart(0.0f);
    scene.renderSettings->SetLinearFogEnd(kFogEnd);
    scene.renderSettings->SetFogColor(ColorRGBAf(kFogGrey, kFogGrey, kFogGrey, 1.0f));
    scene.renderSettings->SetUseFog(true);
    struct FogOff
    {
        RenderSettings* settings;
        ~FogOff() { settings->SetUseFog(false); }
    } fogOff { scene.renderSettings };
    // The fog coordinate is the clip-space depth: 4.40 at a view depth of 5, so f = 0.780.
    const float clipDepth = (kDepth * (kFar + kNear) - 2.0f * kFar * kNear) / (kFar - kNear);
    const float f = (kFogEnd - clipDepth) / kFogEnd;
    const float fogged = (1.0f - f) * 255.0f * kFogGrey;

    const struct
    {
        const char* name;
        ColorRGBAf lampColor;
        ColorRGBAf mainColor; // a directional light straight at the wall, black for none
    } cases[] = {
        { "a grey lamp alone", ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f) },
        { "a red main light and a blue lamp", ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), ColorRGBAf(0.3f, 0.0f, 0.0f, 1.0f) },
    };
    const Vector3f lampAt(0.0f, 0.0f, kWallZ - 0.5f);
    const float kRange = 2.0f;
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        StoredLight lamp = Lamp();
        lamp.color = row.lampColor;
        lamp.range = kRange;
        ASSERT_TRUE(scene.AddLight(lamp, lampAt, Quaternionf::identity)) << scene.Failure();
        if (row.mainColor.r + row.mainColor.g + row.mainColor.b > 0.0f)
        {
            StoredLight main = Lamp();
            main.type = kLightDirectional;
            main.color = row.mainColor;
            ASSERT_TRUE(scene.AddLight(main, Vector3f::zero, Quaternionf::identity)) << scene.Failure();
        }
        const std::vector<uint8_t> frame = Frame(kRenderPathForward, 4);

        int beyondRange = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const Vector3f toLamp = lampAt - WallPointAt(x, y);
                const float distance = Magnitude(toLamp);
                const bool centre = x == kSize / 2 && y == kSize / 2;
                // A pixel's worth of margin around the edge of the range.
                if (!centre && distance < kRange * 1.05f)
                    continue;
                beyondRange += centre ? 0 : 1;
                // The wall faces -z, the main light shines along +z.
                const float lampLight = centre ? 2.0f * (-toLamp.z / distance) * Light::AttenuateNormalized(distance * distance / (kRange * kRange)) : 0.0f;
                const float lit[3] = { 2.0f * row.mainColor.r + lampLight * row.lampColor.r, 2.0f * row.mainColor.g + lampLight * row.lampColor.g,
                    2.0f * row.mainColor.b + lampLight * row.lampColor.b };
                for (int c = 0; c < 3; ++c)
                {
                    const float expected = f * 255.0f * lit[c] + fogged;
                    const int read = frame[((size_t)y * kSize + x) * 4 + c];
                    ASSERT_NEAR(read, expected, 3.0f) << (centre ? "under the lamp" : "beyond the lamp's range") << " at " << x << ", " << y << ", channel " << c;
                }
            }
        EXPECT_GT(beyondRange, kSize * kSize / 4);
        // The next row's lights alone.
        dynamic_array<Object*, alignof(Object*)> lights(kMemTempAlloc);
        Object::FindObjectsOfType(kLightClassID, &lights, false);
        for (Object* light : lights)
            static_cast<Light*>(light)->SetEnabled(false);
    }
}
