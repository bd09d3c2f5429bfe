// Shadows drawn on the OpenGL device through the whole camera frame: a cube on a plane under a
// directional light with hard and with soft shadows (collected into the screen and blurred) and
// under a spot light (its map read by the additive pass). Each frame is compared with a reference
// image made once with this renderer, and the plane's pixels with where the cube's shadow falls
// by tracing rays towards the light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GraphicsContextEGL.h"
#include "Runtime/Camera/LightCullingGLTestFixture.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageLoading.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/ReferenceImage.h"
#include "Tests/Framework/TestBuildFolder.h"

namespace
{
const int kFrameSize = 64;

// Draws the cube -0.5..0.5 of its object space through whatever pass is set. Class ID 37 is
// unused by the engine.
class ShadowCubeRenderer : public BoxRenderer
{
public:
    enum { kCubeClassID = 37 };
    static constexpr int GetClassIDStatic() { return kCubeClassID; }

    ShadowCubeRenderer(MemLabelId label, ObjectCreationMode mode) : BoxRenderer(label, mode) { localBounds = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f)); }

    void Render(int, const ChannelAssigns&) override { DrawImmediateUnitCube(GetGfxDevice()); }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<ShadowCubeRenderer>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(BoxRenderer::kTestClassID) == nullptr)
            BoxRenderer::RegisterClass();
        Object::RegisterClass(kCubeClassID, BoxRenderer::kTestClassID, "ShadowCubeRenderer", (int)sizeof(ShadowCubeRenderer), &PRODUCE, false);
    }

protected:
    int GetClassIDVirtualInternal() const override { return kCubeClassID; }
};

// Draws the square -4..4 in x and z at y 0 of its object space, facing up (clockwise seen from
// above, as front faces wind). Class ID 38 is unused by the engine.
class ShadowPlaneRenderer : public BoxRenderer
{
public:
    enum { kPlaneClassID = 38 };
    static constexpr int GetClassIDStatic() { return kPlaneClassID; }

    ShadowPlaneRenderer(MemLabelId label, ObjectCreationMode mode) : BoxRenderer(label, mode) { localBounds = AABB(Vector3f::zero, Vector3f(4.0f, 0.01f, 4.0f)); }

    void Render(int, const ChannelAssigns&) override
    {
        GfxDevice& device = GetGfxDevice();
        device.ImmediateBegin(kPrimitiveQuads);
        const float corners[4][2] = { { -4, -4 }, { -4, 4 }, { 4, 4 }, { 4, -4 } };
        for (const float* corner : corners)
        {
            device.ImmediateNormal(0.0f, 1.0f, 0.0f);
            device.ImmediateVertex(corner[0], 0.0f, corner[1]);
        }
        device.ImmediateEnd();
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<ShadowPlaneRenderer>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(BoxRenderer::kTestClassID) == nullptr)
            BoxRenderer::RegisterClass();
        Object::RegisterClass(kPlaneClassID, BoxRenderer::kTestClassID, "ShadowPlaneRenderer", (int)sizeof(ShadowPlaneRenderer), &PRODUCE, false);
    }

protected:
    int GetClassIDVirtualInternal() const override { return kPlaneClassID; }
};

std::string Glsl(const std::string& vertex, const std::string& fragment)
{
    return "\"!!GLSL\n" + vertex + fragment + "\"";
}

const char kReceiverVertex[] =
    "#ifdef VERTEX\nuniform mat4 _Object2World;\nvarying vec3 worldPos;\nvarying vec3 worldNormal;\n"
    "void main() { worldPos = (_Object2World * gl_Vertex).xyz; worldNormal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n";

// An ambient of 0.05 and, with the collected shadow, the main light attenuated by it (every
// receiver of these scenes is inside the shadow range: without shadows it is ambient only).
std::string BaseFragment(bool screenShadow)
{
    std::string text = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform vec4 _ScreenParams;\n";
    if (screenShadow)
        text += "uniform sampler2D _ShadowMapTexture;\n";
    text += "varying vec3 worldPos;\nvarying vec3 worldNormal;\nvoid main() {\n  float atten = 0.0;\n";
    if (screenShadow)
        text += "  atten = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n";
    text += "  float ndotl = max(0.0, dot(normalize(worldNormal), _WorldSpaceLightPos0.xyz));\n"
            "  gl_FragColor = vec4(vec3(0.05) + 0.5 * _LightColor0.rgb * ndotl * atten, 1.0);\n}\n#endif\n";
    return text;
}

// A spot light's cone from its shadow matrix; inside it, the light attenuated by the map.
std::string AddFragment(int shadows)
{
    std::string text = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform mat4 _World2Shadow;\n";
    if (shadows == 1)
        text += "uniform sampler2D _ShadowMapTexture;\n";
    if (shadows == 2)
        text += "uniform sampler2DShadow _ShadowMapTexture;\n";
    text += "varying vec3 worldPos;\nvarying vec3 worldNormal;\nvoid main() {\n"
            "  vec4 coord = _World2Shadow * vec4(worldPos, 1.0);\n"
            "  vec3 tex = coord.xyz / coord.w;\n"
            "  float inCone = coord.w > 0.0 && length(tex.xy - vec2(0.5)) < 0.5 ? 1.0 : 0.0;\n"
            "  float atten = 1.0;\n";
    if (shadows == 1)
        text += "  atten = texture2D(_ShadowMapTexture, tex.xy).r < tex.z ? 0.0 : 1.0;\n";
    if (shadows == 2)
        text += "  atten = shadow2DProj(_ShadowMapTexture, coord).r;\n";
    text += "  vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);\n"
            "  float ndotl = max(0.0, dot(normalize(worldNormal), toLight));\n"
            "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * ndotl * atten * inCone, 1.0);\n}\n#endif\n";
    return text;
}

std::string ReceiverShader()
{
    return "Shader \"Test/ShadowReceiver\" { SubShader {\n"
           "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off ZWrite On ZTest LEqual Program \"vp\" {\n"
           "  SubProgram \"opengl \" { Keywords { \"SHADOWS_OFF\" } "
        + Glsl(kReceiverVertex, BaseFragment(false)) + " }\n  SubProgram \"opengl \" { Keywords { \"SHADOWS_SCREEN\" } " + Glsl(kReceiverVertex, BaseFragment(true))
        + " }\n} }\n"
          "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZWrite Off ZTest LEqual Blend One One Program \"vp\" {\n"
          "  SubProgram \"opengl \" { Keywords { \"SHADOWS_OFF\" } "
        + Glsl(kReceiverVertex, AddFragment(0)) + " }\n  SubProgram \"opengl \" { Keywords { \"SHADOWS_DEPTH\" } " + Glsl(kReceiverVertex, AddFragment(1))
        + " }\n  SubProgram \"opengl \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } " + Glsl(kReceiverVertex, AddFragment(2))
        + " }\n} }\n"
          "UsePass \"Diffuse/SHADOWCASTER\"\nUsePass \"Diffuse/SHADOWCOLLECTOR\"\n} }";
}

// The cube of edge 1 standing on the plane y = 0 at the origin.
const AABB kCubeBounds(Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));

class ShadowsGL : public LightCullingGLFixture
{
protected:
    ShadowsGL() : LightCullingGLFixture(kFrameSize) {}

    void SetUp() override
    {
        LightCullingGLFixture::SetUp();
        if (!IsStarted())
            return;
        RenderBufferManager::InitRenderBufferManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kFrameSize, (float)kFrameSize));
        mapper = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);

        Level().shadows = 2;
        Level().shadowDistance = 20.0f;
        Level().shadowCascades = 1;
        Level().shadowResolution = 2;
        renderSettings->SetAmbientLight(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        ASSERT_TRUE(CheckPlatformSupportsShadows()) << "the software rasteriser renders shadows";

        for (const char* path : { "Runtime/Misc/BuiltinExtraShaders/Normal-Diffuse.shader", "Runtime/Misc/BuiltinShaders/Shadow-ScreenBlur.shader",
                 "Runtime/Misc/BuiltinShaders/Shadow-ScreenBlurRotated.shader" })
        {
            const std::string text = ReadSourceTreeFile(path);
            ASSERT_FALSE(text.empty()) << path;
            Shader* shader = NewShader(text);
            ASSERT_TRUE(shader->IsSupported()) << path;
        }
        Shader* receiver = NewShader(ReceiverShader());
        ASSERT_TRUE(receiver->IsSupported());
        material = Korva::Material::CreateMaterial(*receiver, 0);
    }

    void TearDown() override
    {
        if (IsStarted())
        {
            GetRenderManager().SetCurrentCamera(0);
            RestoreKeywords();
            DestroyAllShadersForTest();
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            DestroySingleObject(mapper);
            RenderTexture::SetActive(nullptr);
            gl->UnbindObjects();
            GetRenderBufferManager().Cleanup();
            RenderBufferManager::CleanupRenderBufferManager();
        }
        LightCullingGLFixture::TearDown();
    }

    void QueueExtraClasses() override
    {
        LightCullingGLFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(ShadowCubeRenderer::kCubeClassID, &ShadowCubeRenderer::RegisterClass, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(ShadowPlaneRenderer::kPlaneClassID, &ShadowPlaneRenderer::RegisterClass, nullptr, nullptr, nullptr);
    }

    Shader* NewShader(const std::string& text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text.c_str()));
        mapper->AddShader(*shader);
        return shader;
    }

    template<class R>
    R* Place(int classID, const char* name, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        transform->SetLocalScale(scale);
        R* renderer = Make<R>(classID);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(material), 0);
        gameObject->AddComponentInternal(renderer);
        gameObject->Activate();
        return renderer;
    }

    // The camera above and behind the scene, looking down at the cube.
    void BuildScene()
    {
        Place<ShadowPlaneRenderer>(ShadowPlaneRenderer::kPlaneClassID, "Plane", Vector3f::zero, Quaternionf::identity, Vector3f(1.0f, 1.0f, 1.0f));
        Place<ShadowCubeRenderer>(ShadowCubeRenderer::kCubeClassID, "Cube", Vector3f(0.0f, 0.5f, 0.0f), Quaternionf::identity, Vector3f(1.0f, 1.0f, 1.0f));
        camera = MakeCamera(Vector3f(0.0f, 4.0f, -5.0f), AxisAngle(Vector3f(1, 0, 0), 38.66f), 0.3f, 30.0f, 60.0f);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetRenderingPath(1);
        camera->GetGameObjectPtr()->Activate();
    }

    std::vector<uint8_t> RenderFrame()
    {
        RenderManager::UpdateAllRenderers();
        gl->BeginFrame();
        GetRenderManager().RenderCameras();
        gl->EndFrame();
        std::vector<uint8_t> frame((size_t)kFrameSize * kFrameSize * 4, 0);
        EXPECT_TRUE(gl->CaptureScreenshot(0, 0, kFrameSize, kFrameSize, frame.data()));
        return frame;
    }

    // The plane's point under pixel (x, y), false where the ray misses it or the cube is in
    // front.
    bool PlanePointAt(int x, int y, Vector3f& point) const
    {
        const Matrix4x4f clipToWorld = camera->GetClipToWorldMatrix();
        auto unproject = [&](float nx, float ny, float nz) {
            float out[4];
            for (int row = 0; row < 4; ++row)
                out[row] = clipToWorld.Get(row, 0) * nx + clipToWorld.Get(row, 1) * ny + clipToWorld.Get(row, 2) * nz + clipToWorld.Get(row, 3);
            return Vector3f(out[0], out[1], out[2]) / out[3];
        };
        const float nx = (x + 0.5f) / (kFrameSize * 0.5f) - 1.0f;
        const float ny = (y + 0.5f) / (kFrameSize * 0.5f) - 1.0f;
        const Vector3f nearPoint = unproject(nx, ny, -1.0f);
        const Vector3f direction = Normalize(unproject(nx, ny, 1.0f) - nearPoint);
        if (direction.y >= 0.0f)
            return false;
        const float t = -nearPoint.y / direction.y;
        point = nearPoint + direction * t;
        if (std::fabs(point.x) > 3.9f || std::fabs(point.z) > 3.9f)
            return false;
        float enter = 0.0f;
        return !(IntersectRayAABB(Ray(nearPoint, direction), kCubeBounds, &enter) && enter < t);
    }

    // Checks the plane's pixels far enough from the shadow's edge against the traced shadow:
    // shadowed ones darker than lit ones by a clear margin. shadowedAt tells whether a plane
    // point is shadowed.
    template<class Shadowed>
    void ExpectShadowWhereTheGeometryPutsIt(const std::vector<uint8_t>& frame, Shadowed shadowedAt, int& shadowedCount, int& litCount)
    {
        shadowedCount = litCount = 0;
        for (int y = 2; y < kFrameSize - 2; ++y)
            for (int x = 2; x < kFrameSize - 2; ++x)
            {
                Vector3f point;
                if (!PlanePointAt(x, y, point))
                    continue;
                const bool shadowed = shadowedAt(point);
                // Pixels within two texels of the edge may go either way.
                bool clear = true;
                for (int dy = -2; dy <= 2 && clear; ++dy)
                    for (int dx = -2; dx <= 2 && clear; ++dx)
                    {
                        Vector3f other;
                        clear = PlanePointAt(x + dx, y + dy, other) && shadowedAt(other) == shadowed;
                    }
                if (!clear)
                    continue;
                const int red = frame[((size_t)y * kFrameSize + x) * 4];
                if (shadowed)
                {
                    ++shadowedCount;
                    EXPECT_LT(red, 40) << "shadowed plane pixel " << x << ", " << y;
                }
                else
                {
                    ++litCount;
                    EXPECT_GT(red, 60) << "lit plane pixel " << x << ", " << y;
                }
            }
    }

    // The frame against Tests/Fixtures/<name>.png: at most 2 % of the pixels differ by more than
    // the tolerance in some channel.
    void ExpectMatchesReference(const std::vector<uint8_t>& frame, const char* name)
    {
        EXPECT_TRUE(MatchesReferenceImage(PixelsFromReadback(frame.data(), kFrameSize, kFrameSize), std::string(name) + ".png", ReferenceTolerance { 24, 0.02 }));
    }

    ScriptMapper* mapper = nullptr;
    Korva::Material* material = nullptr;
    Camera* camera = nullptr;
};

// Whether the ray from the point against the light's travel meets the cube.
bool InDirectionalShadow(const Vector3f& point, const Vector3f& lightForward)
{
    float enter = 0.0f;
    return IntersectRayAABB(Ray(point + Vector3f(0.0f, 1e-3f, 0.0f), -lightForward), kCubeBounds, &enter);
}
}

TEST_F(ShadowsGL, ACubeOnAPlaneUnderADirectionalLightWithHardThenSoftShadows)
{
    // Towards the camera and to the left, so the shadow lies in view.
    const Vector3f forward = Normalize(Vector3f(-0.7f, -0.8f, -1.0f));
    Quaternionf rotation;
    ASSERT_TRUE(LookRotationToQuaternion(forward, Vector3f(0.0f, 1.0f, 0.0f), &rotation));
    struct Case
    {
        const char* reference;
        int shadowType;
    };
    const Case cases[] = { { "ShadowsDirectionalHard", kShadowHard }, { "ShadowsDirectionalSoft", kShadowSoft } };
    BuildScene();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reference);
        StoredLight stored = Stored(kLightDirectional, 1.0f);
        stored.shadows.m_Type = c.shadowType;
        stored.shadows.m_Softness = 2.0f;
        Light* light = MakeLight(stored, Vector3f(0.0f, 5.0f, 0.0f), rotation);
        ASSERT_NE(light, nullptr);
        const std::vector<uint8_t> frame = RenderFrame();
        int shadowed = 0, lit = 0;
        ExpectShadowWhereTheGeometryPutsIt(frame, [&](const Vector3f& p) { return InDirectionalShadow(p, forward); }, shadowed, lit);
        EXPECT_GT(shadowed, 20);
        EXPECT_GT(lit, 200);
        ExpectMatchesReference(frame, c.reference);
        light->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    }
}

TEST_F(ShadowsGL, ACubeOnAPlaneUnderASpotLight)
{
    const Vector3f position(1.2f, 2.5f, 1.5f);
    const Vector3f forward = Normalize(Vector3f(0.0f, 0.5f, 0.0f) - position);
    Quaternionf rotation;
    ASSERT_TRUE(LookRotationToQuaternion(forward, Vector3f(0.0f, 1.0f, 0.0f), &rotation));
    StoredLight stored = Stored(kLightSpot, 1.0f, 12.0f);
    stored.spotAngle = 100.0f;
    stored.shadows.m_Type = kShadowHard;
    stored.shadows.m_Bias = 0.01f;
    ASSERT_NE(MakeLight(stored, position, rotation), nullptr);
    BuildScene();
    const std::vector<uint8_t> frame = RenderFrame();
    int shadowed = 0, lit = 0;
    // Dark in the cube's shadow and outside the cone.
    const float cosHalfAngle = std::cos(50.0f * 3.14159265f / 180.0f);
    ExpectShadowWhereTheGeometryPutsIt(
        frame,
        [&](const Vector3f& p) {
            float enter = 0.0f;
            const Vector3f toLight = position - p;
            if (Dot(Normalize(-toLight), forward) < cosHalfAngle)
                return true;
            return IntersectRayAABB(Ray(p + Vector3f(0.0f, 1e-3f, 0.0f), Normalize(toLight)), kCubeBounds, &enter) && enter < Magnitude(toLight);
        },
        shadowed, lit);
    EXPECT_GT(shadowed, 20);
    EXPECT_GT(lit, 100);
    ExpectMatchesReference(frame, "ShadowsSpot");
}

TEST_F(ShadowsGL, TwoCascadesShareOneMapSideBySide)
{
    Level().shadowCascades = 2;
    Level().shadowProjection = 1;
    StoredLight stored = Stored(kLightDirectional, 1.0f);
    stored.shadows.m_Type = kShadowHard;
    Quaternionf rotation;
    ASSERT_TRUE(LookRotationToQuaternion(Normalize(Vector3f(-0.7f, -0.8f, -1.0f)), Vector3f(0.0f, 1.0f, 0.0f), &rotation));
    ASSERT_NE(MakeLight(stored, Vector3f::zero, rotation), nullptr);
    BuildScene();
    RenderManager::UpdateAllRenderers();
    CullResults results;
    camera->Cull(results);
    ASSERT_NE(results.shadowCullData, nullptr);
    ASSERT_GE(results.activeLights.lights.size(), 1u);
    ShadowCameraData data(*results.shadowCullData);
    // A view of 540 pixels: 540 × 3.8 → 2052 → 4096, halved by the high resolution, which is
    // also the cap for the software rasteriser's 64 MB.
    data.viewWidth = 540.0f;
    data.viewHeight = 400.0f;
    Matrix4x4f matrices[4];
    gl->BeginFrame();
    RenderTexture* map = RenderShadowMaps(data, results.activeLights.lights[0], MinMaxAABB(Vector3f(-4, 0, -4), Vector3f(4, 1, 4)), false, matrices);
    gl->EndFrame();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetWidth(), 2048);
    EXPECT_EQ(map->GetHeight(), 1024);
    EXPECT_EQ(data.splitCount, 2);
    // Stable fit centres each cascade on its sphere: the sphere's centre lands in the middle of
    // the cascade's own tile, the first on the left, the second on the right.
    const float expectedX[2] = { 0.25f, 0.75f };
    for (int c = 0; c < 2; ++c)
    {
        const Vector4f& sphere = data.splitSphereCentersAndSquaredRadii[c];
        ASSERT_GT(sphere.w, 0.0f) << c;
        const Vector3f centre = matrices[c].MultiplyPoint3(Vector3f(sphere.x, sphere.y, sphere.z));
        EXPECT_NEAR(centre.x, expectedX[c], 0.01f) << c;
        EXPECT_NEAR(centre.y, 0.5f, 0.01f) << c;
    }
    // The cascades past the second are not drawn.
    EXPECT_EQ(matrices[2][0], 0.0f);
    GetRenderBufferManager().ReleaseTempBuffer(map);
}
