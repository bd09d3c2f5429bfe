// One lit scene drawn on the OpenGL device through the forward and the deferred path: a ball in
// front of a wall under a directional, a point and a spot light, read back and compared pixel by pixel.
// The deferred frame uses the engine's own lighting shader and light meshes; the scene's shader
// lights the same way in its forward and deferred passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Camera/Shadows.h"

namespace
{
class PrePassFrameGL : public LitSceneGLTest
{
};
}

TEST_F(PrePassFrameGL, ForwardAndDeferredFramesOfALitSceneMatch)
{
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
    // Reaching well past the wall, so that the cone lights it with a fifth of the light's
    // strength or more after falloff.
    spot.range = 20.0f;
    spot.spotAngle = 60.0f;
    ASSERT_TRUE(scene.AddLight(spot, Vector3f(-2.0f, 1.0f, 0.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 10.0f), litscene::LopsidedCookieAlpha)) << scene.Failure();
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

namespace
{
// The forward base pass with the main light attenuated by the collected screen-space shadow.
const char kShadowedBaseFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform vec4 _ScreenParams;\nuniform sampler2D _ShadowMapTexture;\n"
                                     "void main() { vec3 n = normalize(worldNormal); float atten = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
                                     "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * atten, 1.0); }\n#endif\n";

// The forward spot pass with the light attenuated by its shadow map, compared in the shader or,
// for a native map, in the sampler.
std::string ShadowedSpotFragment(bool native)
{
    std::string text = litscene::kAddSpotFragment;
    const std::string uniforms = std::string("uniform mat4 _World2Shadow;\nuniform ") + (native ? "sampler2DShadow" : "sampler2D") + " _ShadowMapTexture;\nvoid main()";
    text.replace(text.find("void main()"), 11, uniforms);
    const std::string lookup = native ? "  vec4 s = _World2Shadow * vec4(worldPos, 1.0); atten *= shadow2DProj(_ShadowMapTexture, s).r;\n"
                                      : "  vec4 s = _World2Shadow * vec4(worldPos, 1.0); atten *= texture2DProj(_ShadowMapTexture, s).r < s.z / s.w ? 0.0 : 1.0;\n";
    text.insert(text.find("  gl_FragColor"), lookup);
    return text;
}

// The forward point pass with the light attenuated by its cube shadow map, which holds the
// casters' distance to the light over its range, packed into four channels.
std::string ShadowedPointFragment()
{
    std::string text = litscene::kAddPointFragment;
    text.replace(text.find("void main()"), 11, "uniform samplerCube _ShadowMapTexture;\nuniform vec4 _LightPositionRange;\nuniform vec4 _LightShadowData;\nvoid main()");
    text.insert(text.find("  gl_FragColor"),
        "  vec3 fromLight = worldPos - _LightPositionRange.xyz;\n"
        "  float stored = dot(textureCube(_ShadowMapTexture, fromLight), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));\n"
        "  atten *= stored < length(fromLight) * _LightPositionRange.w * 0.97 ? _LightShadowData.x : 1.0;\n");
    return text;
}

// The lit shader with a shadowed base pass and the built-in diffuse shader's caster and
// collector passes.
std::string ShadowedLitShaderText()
{
    using litscene::SubProgram;
    using litscene::kVaryings;
    using litscene::kVertex;
    return std::string("Shader \"Test/ShadowedLit\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }\n")
        + "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { " + SubProgram("SHADOWS_OFF", litscene::kBaseFragment) + SubProgram("SHADOWS_SCREEN", kShadowedBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } ZWrite Off Blend One One Program \"vp\" { " + SubProgram("SPOT", litscene::kAddSpotFragment)
        + SubProgram("POINT", litscene::kAddPointFragment)
        + "SubProgram \"opengl \" { Keywords { \"POINT\" \"SHADOWS_CUBE\" } \"!!GLSL\n" + kVaryings + kVertex + ShadowedPointFragment() + "\" } "
        + "SubProgram \"opengl \" { Keywords { \"SPOT\" \"SHADOWS_DEPTH\" } \"!!GLSL\n" + kVaryings + kVertex + ShadowedSpotFragment(false) + "\" } "
        + "SubProgram \"opengl \" { Keywords { \"SPOT\" \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLSL\n" + kVaryings + kVertex + ShadowedSpotFragment(true) + "\" } } }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Program \"vp\" { " + SubProgram("", litscene::kPrePassBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassFinal\" } ZWrite Off Program \"vp\" { " + SubProgram("", litscene::kPrePassFinalFragment) + "} }\n"
        + "UsePass \"Diffuse/SHADOWCASTER\"\nUsePass \"Diffuse/SHADOWCOLLECTOR\"\n} }";
}

// Whether the ray from point towards the light meets the sphere before it reaches the light.
bool InSphereShadow(const Vector3f& point, const Vector3f& towardsLight, float lightDistance, const Vector3f& center, float radius)
{
    const Vector3f toCenter = center - point;
    const float along = Dot(toCenter, towardsLight);
    return along > 0.0f && along < lightDistance && SqrMagnitude(toCenter) - along * along < radius * radius;
}

// A ball in front of a wall, lit by one shadowed light that throws the ball's shadow on the
// wall beside and below it, clear of the ball on the screen: the forward and the deferred frame
// show the shadow where the geometry puts it and agree with each other.
class PrePassShadowFrameGL : public PrePassFrameGL
{
protected:
    // Shadows on, the shadow shaders loaded, the camera, the wall and the ball.
    void BuildShadowScene()
    {
        ASSERT_TRUE(GetGraphicsCaps().hasPrePassRenderLoop) << "llvmpipe runs the deferred path";
        QualitySetting& level = const_cast<QualitySetting&>(scene.quality->GetCurrent());
        level.shadows = 2;
        level.shadowDistance = 20.0f;
        level.shadowCascades = 1;
        level.shadowResolution = 2;
        ASSERT_TRUE(CheckPlatformSupportsShadows()) << "the software rasteriser renders shadows";
        for (const char* path : { "Runtime/Misc/BuiltinExtraShaders/Normal-Diffuse.shader", "Runtime/Misc/BuiltinShaders/Internal-PrePassCollectShadows.shader" })
        {
            std::string text;
            ASSERT_TRUE(ReadSourceTreeFile(path, text)) << path;
            Shader* shader = scene.MakeShader(text);
            ASSERT_TRUE(shader->IsSupported()) << path;
            scene.mapper->AddShader(*shader);
        }
        material = scene.MakeLitMaterial(ShadowedLitShaderText());
        ASSERT_NE(material, nullptr) << scene.Failure();
        scene.MakeCamera(Vector3f(0.0f, 0.0f, -1.5f), 0.5f, 40.0f);
        ASSERT_TRUE(scene.AddMeshObject("Wall", "Cube.fbx", Vector3f(0.0f, 0.0f, 6.0f), Vector3f(16.0f, 16.0f, 1.0f), material));
        ASSERT_TRUE(scene.AddMeshObject("Ball", "New-Sphere.fbx", kBallCenter, Vector3f(2.0f * kBallRadius, 2.0f * kBallRadius, 2.0f * kBallRadius), material));
    }

    // A light aimed at the ball, casting hard shadows when asked.
    void AddAimedLight(LightType type, const Vector3f& lightPosition, bool shadowed)
    {
        Quaternionf rotation;
        ASSERT_TRUE(LookRotationToQuaternion(Normalize(kBallCenter - lightPosition), Vector3f(0.0f, 1.0f, 0.0f), &rotation));
        StoredLight stored;
        stored.type = type;
        stored.color = ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f);
        stored.intensity = type == kLightDirectional ? kDirectionalIntensity : 1.0f;
        // The falloff is steep: the range reaches well past the wall.
        stored.range = kRange;
        // Spot lights take the built-in default cookie.
        stored.spotAngle = kSpotAngle;
        stored.shadows.m_Type = shadowed ? kShadowHard : kShadowNone;
        stored.shadows.m_Strength = 1.0f;
        ASSERT_TRUE(scene.AddLight(stored, lightPosition, rotation)) << scene.Failure();
    }

    void ExpectFramesMatch(LightType type, const Vector3f& lightPosition, bool shadows)
    {
        ASSERT_NO_FATAL_FAILURE(BuildShadowScene());
        ASSERT_NO_FATAL_FAILURE(AddAimedLight(type, lightPosition, shadows));
        RenderManager::UpdateAllRenderers();
        const Vector3f forward = Normalize(kBallCenter - lightPosition);

        const std::vector<uint8_t> forwardFrame = RenderFrame(kRenderPathForward);
        const std::vector<uint8_t> deferredFrame = RenderFrame(kRenderPathPrePass);

        // The red a wall point shows when the light reaches it (0.5 albedo times twice the
        // light's red of 1 times intensity, incidence, falloff and the spot's cookie), and
        // whether the ball hides the light from it.
        auto predict = [&](const Vector3f& point, bool& shadowed) {
            if (type == kLightDirectional)
            {
                shadowed = shadows && InSphereShadow(point, -forward, 1e9f, kBallCenter, kBallRadius);
                return 255.0f * kDirectionalIntensity * forward.z;
            }
            const Vector3f toLight = lightPosition - point;
            const float distance = Magnitude(toLight);
            shadowed = shadows && InSphereShadow(point, toLight / distance, distance, kBallCenter, kBallRadius);
            float red = 255.0f * -toLight.z / distance * Light::AttenuateNormalized(distance * distance / (kRange * kRange));
            if (type == kLightSpot)
            {
                // The default cookie is round: its radius is the tangent of the angle off the
                // axis over that of the half cone angle.
                const float offAxis = std::acos(std::clamp(Dot(-toLight / distance, forward), -1.0f, 1.0f));
                red *= SoftSpotCookieAlpha(0.5f + 0.5f * std::tan(offAxis) / std::tan(kSpotAngle * 0.5f * 3.1415927f / 180.0f), 0.5f);
            }
            return red;
        };
        ExpectShadowWhereTheGeometryPutsIt(forwardFrame, predict, shadows, "forward");
        ExpectShadowWhereTheGeometryPutsIt(deferredFrame, predict, shadows, "deferred");

        int mismatches = 0;
        for (size_t i = 0; i < forwardFrame.size(); i += 4)
        {
            int worst = 0;
            for (int channel = 0; channel < 3; ++channel)
                worst = std::max(worst, std::abs((int)forwardFrame[i + channel] - (int)deferredFrame[i + channel]));
            mismatches += worst > 8 ? 1 : 0;
        }
        // Silhouette and shadow-edge pixels may fall either way between the two paths.
        EXPECT_LE(mismatches, kSize * kSize / 50) << mismatches << " pixels differ by more than 8";
    }

    // The wall's point under pixel (x, y); false where the ball is in front of it.
    bool WallPointAt(int x, int y, Vector3f& point) const
    {
        const Matrix4x4f clipToWorld = scene.camera->GetClipToWorldMatrix();
        auto unproject = [&](float nx, float ny, float nz) {
            float out[4];
            for (int row = 0; row < 4; ++row)
                out[row] = clipToWorld.Get(row, 0) * nx + clipToWorld.Get(row, 1) * ny + clipToWorld.Get(row, 2) * nz + clipToWorld.Get(row, 3);
            return Vector3f(out[0], out[1], out[2]) / out[3];
        };
        const float nx = (x + 0.5f) / (kSize * 0.5f) - 1.0f;
        const float ny = (y + 0.5f) / (kSize * 0.5f) - 1.0f;
        const Vector3f nearPoint = unproject(nx, ny, -1.0f);
        const Vector3f direction = Normalize(unproject(nx, ny, 1.0f) - nearPoint);
        point = nearPoint + direction * ((kWallFront - nearPoint.z) / direction.z);
        const Vector3f toBall = kBallCenter - nearPoint;
        const float along = Dot(toBall, direction);
        return SqrMagnitude(toBall) - along * along > (kBallRadius + 0.05f) * (kBallRadius + 0.05f);
    }

    // The wall's pixels far enough from the shadow's edge, the ball and the cone's edge, where
    // the light would show at least kJudgedRed: shadowed ones dark, lit ones as bright as
    // predict(point, shadowed) says, give or take the texture filtering of the falloff and cookie.
    template<class Predict>
    void ExpectShadowWhereTheGeometryPutsIt(const std::vector<uint8_t>& frame, Predict predict, bool shadows, const char* path) const
    {
        SCOPED_TRACE(path);
        int shadowedCount = 0;
        int litCount = 0;
        for (int y = 2; y < kSize - 2; ++y)
            for (int x = 2; x < kSize - 2; ++x)
            {
                bool shadowed = false;
                bool clear = true;
                float predicted = 0.0f;
                for (int dy = -2; dy <= 2 && clear; ++dy)
                    for (int dx = -2; dx <= 2 && clear; ++dx)
                    {
                        Vector3f point;
                        bool pointShadowed = false;
                        const bool first = dx == -2 && dy == -2;
                        clear = WallPointAt(x + dx, y + dy, point);
                        const float red = clear ? predict(point, pointShadowed) : 0.0f;
                        clear = clear && red >= kJudgedRed && (first || pointShadowed == shadowed);
                        if (first)
                            shadowed = pointShadowed;
                        if (dx == 0 && dy == 0)
                            predicted = red;
                    }
                if (!clear)
                    continue;
                const int red = frame[((size_t)y * kSize + x) * 4];
                if (shadowed)
                {
                    ++shadowedCount;
                    EXPECT_LT(red, 20) << "shadowed wall pixel " << x << ", " << y;
                }
                else
                {
                    ++litCount;
                    EXPECT_NEAR(red, predicted, 0.06f * predicted + 2.0f) << "lit wall pixel " << x << ", " << y;
                }
            }
        // A few clear pixels suffice: an unshadowed pass fails each of them.
        if (shadows)
        {
            EXPECT_GT(shadowedCount, 5);
        }
        EXPECT_GT(litCount, 100);
    }

    const Vector3f kBallCenter = Vector3f(0.5f, 0.3f, 2.5f);
    const float kBallRadius = 0.5f;
    const float kWallFront = 5.5f;
    const float kRange = 20.0f;
    const float kSpotAngle = 70.0f;
    const float kDirectionalIntensity = 0.6f;
    const float kJudgedRed = 40.0f;
    Korva::Material* material = nullptr;
};
}

// Each light is placed so that the ball's shadow falls beside and below the ball; without
// shadows the wall there is lit as the rest.
TEST_F(PrePassShadowFrameGL, DirectionalLight)
{
    ExpectFramesMatch(kLightDirectional, kBallCenter - Vector3f(-0.5f, -0.35f, 1.0f) * 3.0f, true);
}

TEST_F(PrePassShadowFrameGL, DirectionalLightWithoutShadows)
{
    ExpectFramesMatch(kLightDirectional, kBallCenter - Vector3f(-0.5f, -0.35f, 1.0f) * 3.0f, false);
}

TEST_F(PrePassShadowFrameGL, SpotLight)
{
    ExpectFramesMatch(kLightSpot, Vector3f(1.5f, 1.0f, 0.5f), true);
}

TEST_F(PrePassShadowFrameGL, SpotLightWithoutShadows)
{
    ExpectFramesMatch(kLightSpot, Vector3f(1.5f, 1.0f, 0.5f), false);
}

// The light's volume holds the camera, so it is drawn from the inside.
TEST_F(PrePassShadowFrameGL, PointLight)
{
    ExpectFramesMatch(kLightPoint, Vector3f(1.5f, 1.0f, 0.5f), true);
}

TEST_F(PrePassShadowFrameGL, PointLightWithoutShadows)
{
    ExpectFramesMatch(kLightPoint, Vector3f(1.5f, 1.0f, 0.5f), false);
}

// A deferred frame with a shadowed directional light must leave nothing behind that changes a
// later forward frame lit only by a spot light: the spot pass binds its cookie and falloff on
// units the deferred frame last bound its temporary render textures to.
TEST_F(PrePassShadowFrameGL, AForwardFrameAfterADeferredShadowedFrameIsLitAsBefore)
{
    ASSERT_NO_FATAL_FAILURE(BuildShadowScene());
    ASSERT_NO_FATAL_FAILURE(AddAimedLight(kLightDirectional, kBallCenter - Vector3f(-0.5f, -0.35f, 1.0f) * 3.0f, true));
    ASSERT_NO_FATAL_FAILURE(AddAimedLight(kLightSpot, Vector3f(1.5f, 1.0f, 0.5f), false));
    Light* sun = nullptr;
    dynamic_array<Object*, alignof(Object*)> lights(kMemTempAlloc);
    Object::FindObjectsOfType(kLightClassID, &lights, false);
    for (Object* object : lights)
        if (static_cast<Light*>(object)->GetType() == kLightDirectional)
            sun = static_cast<Light*>(object);
    ASSERT_NE(sun, nullptr);
    RenderManager::UpdateAllRenderers();

    sun->SetEnabled(false);
    const std::vector<uint8_t> before = RenderFrame(kRenderPathForward);
    sun->SetEnabled(true);
    RenderFrame(kRenderPathPrePass);
    sun->SetEnabled(false);
    const std::vector<uint8_t> after = RenderFrame(kRenderPathForward);

    int litBefore = 0;
    int mismatches = 0;
    for (size_t i = 0; i < before.size(); i += 4)
    {
        int worst = 0;
        for (int channel = 0; channel < 3; ++channel)
            worst = std::max(worst, std::abs((int)before[i + channel] - (int)after[i + channel]));
        mismatches += worst > 2 ? 1 : 0;
        litBefore += before[i] > 40 ? 1 : 0;
    }
    EXPECT_GT(litBefore, 100) << "the spot light lights the wall";
    EXPECT_EQ(mismatches, 0) << mismatches << " pixels changed after the deferred frame";
}
