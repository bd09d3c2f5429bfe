// One lit scene drawn on the OpenGL device through the forward and the deferred path: a ball in
// front of a wall under a directional, a point and a spot light, read back and compared pixel by pixel.
// The deferred frame uses the engine's own lighting shader and light meshes; the scene's shader
// lights the same way in its forward and deferred passes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightingTestFiles.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

namespace
{
std::string ReadSourceFile(const std::string& relative)
{
    std::string text;
    ReadSourceTreeFile(relative, text);
    return text;
}

// Lambert with albedo 0.5 in both paths. The forward passes light in world space with the light
// matrix and textures the forward loop binds; the deferred ones write the world normal and
// combine the light buffer (exp2-encoded in LDR).
const char kVaryings[] = "varying vec3 worldPos;\nvarying vec3 worldNormal;\n";
const char kVertex[] = "#ifdef VERTEX\nuniform mat4 _Object2World;\nvoid main() { worldPos = (_Object2World * gl_Vertex).xyz; worldNormal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n";
const char kBaseFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\n"
                             "void main() { vec3 n = normalize(worldNormal); gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 1.0); }\n#endif\n";
const char kAddPointFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform mat4 _LightMatrix0;\nuniform sampler2D _LightTexture0;\n"
                                 "void main() { vec3 n = normalize(worldNormal); vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);\n"
                                 "  vec3 c = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz; float atten = texture2D(_LightTexture0, vec2(dot(c, c))).a;\n"
                                 "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 1.0); }\n#endif\n";
const char kAddSpotFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform mat4 _LightMatrix0;\nuniform sampler2D _LightTexture0;\nuniform sampler2D _LightTextureB0;\n"
                                "void main() { vec3 n = normalize(worldNormal); vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);\n"
                                "  vec4 c = _LightMatrix0 * vec4(worldPos, 1.0); float atten = texture2D(_LightTextureB0, vec2(dot(c.xyz, c.xyz))).a;\n"
                                "  vec2 uv = c.xy / c.w + 0.5; vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));\n"
                                "  atten *= texture2D(_LightTexture0, uv).a * step(0.0, c.w) * inside.x * inside.y;\n"
                                "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 1.0); }\n#endif\n";
const char kPrePassBaseFragment[] = "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0); }\n#endif\n";
const char kPrePassFinalFragment[] = "#ifdef FRAGMENT\nuniform sampler2D _LightBuffer;\nuniform vec4 _ScreenParams;\n"
                                     "void main() { vec4 light = -log2(max(texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy), vec4(1.0 / 1024.0))); gl_FragColor = vec4(0.5 * light.rgb, 1.0); }\n#endif\n";

// The forward base pass with the main light attenuated by the collected screen-space shadow.
const char kShadowedBaseFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform vec4 _ScreenParams;\nuniform sampler2D _ShadowMapTexture;\n"
                                     "void main() { vec3 n = normalize(worldNormal); float atten = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;\n"
                                     "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * atten, 1.0); }\n#endif\n";

std::string SubProgram(const char* keyword, const std::string& fragment)
{
    return std::string("SubProgram \"opengl \" { ") + (keyword[0] != 0 ? std::string("Keywords { \"") + keyword + "\" } " : std::string()) + "\"!!GLSL\n" + kVaryings + kVertex + fragment + "\" } ";
}

// The forward spot pass with the light attenuated by its shadow map, compared in the shader or,
// for a native map, in the sampler.
std::string ShadowedSpotFragment(bool native)
{
    std::string text = kAddSpotFragment;
    const std::string uniforms = std::string("uniform mat4 _World2Shadow;\nuniform ") + (native ? "sampler2DShadow" : "sampler2D") + " _ShadowMapTexture;\nvoid main()";
    text.replace(text.find("void main()"), 11, uniforms);
    const std::string lookup = native ? "  vec4 s = _World2Shadow * vec4(worldPos, 1.0); atten *= shadow2DProj(_ShadowMapTexture, s).r;\n"
                                      : "  vec4 s = _World2Shadow * vec4(worldPos, 1.0); atten *= texture2DProj(_ShadowMapTexture, s).r < s.z / s.w ? 0.0 : 1.0;\n";
    text.insert(text.find("  gl_FragColor"), lookup);
    return text;
}

std::string LitShaderText()
{
    return std::string("Shader \"Test/Lit\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }\n")
        + "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { " + SubProgram("", kBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } ZWrite Off Blend One One Program \"vp\" { " + SubProgram("POINT", kAddPointFragment) + SubProgram("SPOT", kAddSpotFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Program \"vp\" { " + SubProgram("", kPrePassBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassFinal\" } ZWrite Off Program \"vp\" { " + SubProgram("", kPrePassFinalFragment) + "} }\n"
        + "} }";
}

// The lit shader with a shadowed base pass and the built-in diffuse shader's caster and
// collector passes.
std::string ShadowedLitShaderText()
{
    return std::string("Shader \"Test/ShadowedLit\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }\n")
        + "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { " + SubProgram("SHADOWS_OFF", kBaseFragment) + SubProgram("SHADOWS_SCREEN", kShadowedBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } ZWrite Off Blend One One Program \"vp\" { " + SubProgram("SPOT", kAddSpotFragment)
        + "SubProgram \"opengl \" { Keywords { \"SPOT\" \"SHADOWS_DEPTH\" } \"!!GLSL\n" + kVaryings + kVertex + ShadowedSpotFragment(false) + "\" } "
        + "SubProgram \"opengl \" { Keywords { \"SPOT\" \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLSL\n" + kVaryings + kVertex + ShadowedSpotFragment(true) + "\" } } }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Program \"vp\" { " + SubProgram("", kPrePassBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassFinal\" } ZWrite Off Program \"vp\" { " + SubProgram("", kPrePassFinalFragment) + "} }\n"
        + "UsePass \"Diffuse/SHADOWCASTER\"\nUsePass \"Diffuse/SHADOWCOLLECTOR\"\n} }";
}

// Whether the ray from point towards the light meets the sphere before it reaches the light.
bool InSphereShadow(const Vector3f& point, const Vector3f& towardsLight, float lightDistance, const Vector3f& center, float radius)
{
    const Vector3f toCenter = center - point;
    const float along = Dot(toCenter, towardsLight);
    return along > 0.0f && along < lightDistance && SqrMagnitude(toCenter) - along * along < radius * radius;
}

Quaternionf AxisAngle(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.1415927f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
}

class PrePassFrameGL : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        InitPathNamePersistentManager();
        Korva::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        Korva::GameObject::InitializeMessageHandlers();
        Renderer::PostInitializeClass();
        ManagerContextInitializeClasses();
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
        quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        const_cast<QualitySetting&>(quality->GetCurrent()).pixelLightCount = 8;
        mapper = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        WriteBuiltinMeshes();
        Shader* lighting = MakeShaderObject();
        lighting->SetScript(KorvaStr(ReadSourceFile("Runtime/Misc/BuiltinShaders/Internal-PrePassLighting.shader").c_str()));
        ASSERT_TRUE(lighting->IsSupported());
        mapper->AddShader(*lighting);
        Shader* blit = MakeShaderObject();
        blit->SetScript(KorvaStr(ReadSourceFile("Runtime/Misc/BuiltinShaders/Internal-BlitCopy.shader").c_str()));
        mapper->AddShader(*blit);
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        GetRenderManager().SetCurrentCamera(0);
        CleanupDeferredLightPassResources();
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Files.Clear();
        for (const char* name : { "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx" })
            if (Object* mesh = GetBuiltinResourceManager().GetResource(kMeshClassID, name))
                DestroySingleObject(mesh);
        BuiltinResourceManager::StaticDestroy();
        DeleteFileOrDirectory(m_Contents);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(mapper);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(quality);
        DestroyAllShadersForTest();
        RenderTexture::SetActive(nullptr);
        device->UnbindObjects();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        Object::CleanupAllClasses();
        CleanupPersistentManager();
        GfxDeviceGLTest::TearDown();
    }

    void WriteBuiltinMeshes()
    {
        m_Contents = testing::TempDir() + "PrePassGL_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectory(m_Contents));
        ASSERT_TRUE(CreateDirectory(m_Contents + "/Resources"));
        DataFileBuilder builder;
        std::vector<Mesh*> meshes;
        const std::pair<const char*, int> rows[] = { { "icosphere.fbx", 10211 }, { "icosahedron.fbx", 10212 }, { "pyramid.fbx", 10213 } };
        for (const auto& row : rows)
        {
            Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            mesh->Reset();
            mesh->SetName(row.first);
            ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, row.first));
            builder.AddObject(row.second, *mesh);
            meshes.push_back(mesh);
        }
        ASSERT_TRUE(builder.WriteToFile(m_Contents + "/Resources/korva default resources"));
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        BuiltinResourceManager::StaticInitialize();
        AddPathRemapsForBuiltinResources(m_Contents);
        BuiltinResourceManager::InitializeAllResources();
    }

    template<class T>
    T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }

    Korva::GameObject* MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
    {
        Korva::GameObject* gameObject = Make<Korva::GameObject>(kGameObjectClassID);
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        transform->SetLocalRotation(rotation);
        gameObject->AddComponentInternal(transform);
        return gameObject;
    }

    void AddMeshObject(const char* name, const char* meshName, const Vector3f& position, const Vector3f& scale, Korva::Material* material)
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        mesh->Reset();
        ASSERT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, meshName));
        Korva::GameObject* gameObject = MakeGameObject(name, position);
        gameObject->GetComponentT<Transform>()->SetLocalScale(scale);
        MeshFilter* filter = Make<MeshFilter>(kMeshFilterClassID);
        filter->Reset();
        gameObject->AddComponentInternal(filter);
        MeshRenderer* renderer = Make<MeshRenderer>(kMeshRendererClassID);
        renderer->Reset();
        gameObject->AddComponentInternal(renderer);
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(material), 0);
        gameObject->Activate();
    }

    Light* AddLight(StoredLight stored, const Vector3f& position, const Quaternionf& rotation)
    {
        DataFileBuilder builder;
        builder.AddValue(1, kLightClassID, "Light", stored);
        Light* light = dynamic_cast<Light*>(m_Files.LoadFirst(builder));
        if (light == nullptr)
        {
            ADD_FAILURE() << "the stored light did not load";
            return nullptr;
        }
        Korva::GameObject* gameObject = MakeGameObject("Lamp", position, rotation);
        gameObject->AddComponentInternal(light);
        gameObject->Activate();
        return light;
    }

    std::vector<uint8_t> RenderFrame(int path)
    {
        camera->SetRenderingPath(path);
        ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
        device->BeginFrame();
        GetRenderManager().RenderCameras();
        device->EndFrame();
        std::vector<uint8_t> image((size_t)kSize * kSize * 4);
        EXPECT_TRUE(device->CaptureScreenshot(0, 0, kSize, kSize, image.data()));
        return image;
    }

    QualitySettings* quality = nullptr;
    ScriptMapper* mapper = nullptr;
    Camera* camera = nullptr;
    std::vector<Object*> m_Objects;
    LightingTestFiles m_Files{ "PrePassGL" };
    std::string m_Contents;
};
}

TEST_F(PrePassFrameGL, ForwardAndDeferredFramesOfALitSceneMatch)
{
    ASSERT_TRUE(GetGraphicsCaps().hasPrePassRenderLoop) << "llvmpipe runs the deferred path";
    Shader* lit = MakeShaderObject();
    lit->SetScript(KorvaStr(LitShaderText().c_str()));
    ASSERT_TRUE(lit->IsSupported());
    Korva::Material* material = Korva::Material::CreateMaterial(*lit, 0);
    // The forward spot pass reads the distance falloff from the same texture the deferred one does.
    Tintcraft::FastPropertyName falloff;
    falloff.Init("_LightTextureB0");
    Tintcraft::g_GlobalProperties->SetTexture(falloff, builtintex::GetAttenuationTexture());

    Korva::GameObject* eye = MakeGameObject("Eye", Vector3f(0.0f, 0.0f, -1.5f));
    camera = Make<Camera>(kCameraClassID);
    camera->Reset();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f));
    camera->SetNear(0.5f);
    camera->SetFar(40.0f);
    eye->AddComponentInternal(camera);
    eye->Activate();

    // A ball in front of a wall that fills the view.
    AddMeshObject("Wall", "Cube.fbx", Vector3f(0.0f, 0.0f, 6.0f), Vector3f(16.0f, 16.0f, 1.0f), material);
    AddMeshObject("Ball", "New-Sphere.fbx", Vector3f(0.3f, -0.2f, 2.0f), Vector3f(2.0f, 2.0f, 2.0f), material);

    StoredLight sun;
    sun.type = kLightDirectional;
    sun.color = ColorRGBAf(0.6f, 0.5f, 0.4f, 1.0f);
    sun.intensity = 0.5f;
    AddLight(sun, Vector3f::zero, AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 20.0f) * AxisAngle(Vector3f(1.0f, 0.0f, 0.0f), 30.0f));
    StoredLight lamp;
    lamp.type = kLightPoint;
    lamp.color = ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f);
    lamp.intensity = 1.0f;
    lamp.range = 4.0f;
    AddLight(lamp, Vector3f(1.2f, 0.8f, 0.4f), Quaternionf::identity);
    StoredLight spot;
    spot.type = kLightSpot;
    spot.color = ColorRGBAf(1.0f, 0.4f, 0.2f, 1.0f);
    spot.intensity = 1.0f;
    spot.range = 12.0f;
    spot.spotAngle = 60.0f;
    spot.cookie = PPtr<Texture>(builtintex::GetHaloTexture());
    AddLight(spot, Vector3f(-2.0f, 1.0f, 0.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 10.0f));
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
// A ball in front of a wall, lit by one shadowed light that throws the ball's shadow on the
// wall beside and below it, clear of the ball on the screen: the forward and the deferred frame
// show the shadow where the geometry puts it and agree with each other.
class PrePassShadowFrameGL : public PrePassFrameGL
{
protected:
    void ExpectShadowedFramesMatch(LightType type, const Vector3f& lightPosition)
    {
        ASSERT_TRUE(GetGraphicsCaps().hasPrePassRenderLoop) << "llvmpipe runs the deferred path";
        QualitySetting& level = const_cast<QualitySetting&>(quality->GetCurrent());
        level.shadows = 2;
        level.shadowDistance = 20.0f;
        level.shadowCascades = 1;
        level.shadowResolution = 2;
        ASSERT_TRUE(CheckPlatformSupportsShadows()) << "the software rasteriser renders shadows";
        for (const char* path : { "Runtime/Misc/BuiltinExtraShaders/Normal-Diffuse.shader", "Runtime/Misc/BuiltinShaders/Internal-PrePassCollectShadows.shader" })
        {
            Shader* shader = MakeShaderObject();
            shader->SetScript(KorvaStr(ReadSourceFile(path).c_str()));
            ASSERT_TRUE(shader->IsSupported()) << path;
            mapper->AddShader(*shader);
        }
        Shader* lit = MakeShaderObject();
        lit->SetScript(KorvaStr(ShadowedLitShaderText().c_str()));
        ASSERT_TRUE(lit->IsSupported());
        Korva::Material* material = Korva::Material::CreateMaterial(*lit, 0);
        Tintcraft::FastPropertyName falloff;
        falloff.Init("_LightTextureB0");
        Tintcraft::g_GlobalProperties->SetTexture(falloff, builtintex::GetAttenuationTexture());

        Korva::GameObject* eye = MakeGameObject("Eye", Vector3f(0.0f, 0.0f, -1.5f));
        camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f));
        camera->SetNear(0.5f);
        camera->SetFar(40.0f);
        eye->AddComponentInternal(camera);
        eye->Activate();

        AddMeshObject("Wall", "Cube.fbx", Vector3f(0.0f, 0.0f, 6.0f), Vector3f(16.0f, 16.0f, 1.0f), material);
        AddMeshObject("Ball", "New-Sphere.fbx", kBallCenter, Vector3f(2.0f * kBallRadius, 2.0f * kBallRadius, 2.0f * kBallRadius), material);

        const Vector3f forward = Normalize(kBallCenter - lightPosition);
        Quaternionf rotation;
        ASSERT_TRUE(LookRotationToQuaternion(forward, Vector3f(0.0f, 1.0f, 0.0f), &rotation));
        StoredLight stored;
        stored.type = type;
        stored.color = ColorRGBAf(1.0f, 0.8f, 0.6f, 1.0f);
        stored.intensity = type == kLightSpot ? 1.0f : 0.6f;
        stored.range = 12.0f;
        stored.spotAngle = 70.0f;
        if (type == kLightSpot)
            stored.cookie = PPtr<Texture>(builtintex::GetHaloTexture());
        stored.shadows.m_Type = kShadowHard;
        stored.shadows.m_Strength = 1.0f;
        ASSERT_NE(AddLight(stored, lightPosition, rotation), nullptr);
        RenderManager::UpdateAllRenderers();

        const std::vector<uint8_t> forwardFrame = RenderFrame(kRenderPathForward);
        const std::vector<uint8_t> deferredFrame = RenderFrame(kRenderPathPrePass);

        // Wall points the light reaches well inside its cone (all for the directional light),
        // and whether the ball hides the light from them.
        auto classify = [&](const Vector3f& point, bool& shadowed) {
            if (type == kLightDirectional)
            {
                shadowed = InSphereShadow(point, -forward, 1e9f, kBallCenter, kBallRadius);
                return true;
            }
            const Vector3f toLight = lightPosition - point;
            const float distance = Magnitude(toLight);
            shadowed = InSphereShadow(point, toLight / distance, distance, kBallCenter, kBallRadius);
            return Dot(-toLight / distance, forward) > std::cos(25.0f * 3.1415927f / 180.0f);
        };
        ExpectShadowWhereTheGeometryPutsIt(forwardFrame, classify, "forward");
        ExpectShadowWhereTheGeometryPutsIt(deferredFrame, classify, "deferred");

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
        const Matrix4x4f clipToWorld = camera->GetClipToWorldMatrix();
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

    // The wall's pixels far enough from the shadow's edge, the ball and the cone's edge: shadowed
    // ones dark, lit ones bright. classify(point, shadowed) is false where the light is not
    // judged.
    template<class Classify>
    void ExpectShadowWhereTheGeometryPutsIt(const std::vector<uint8_t>& frame, Classify classify, const char* path) const
    {
        SCOPED_TRACE(path);
        int shadowedCount = 0;
        int litCount = 0;
        for (int y = 2; y < kSize - 2; ++y)
            for (int x = 2; x < kSize - 2; ++x)
            {
                bool shadowed = false;
                bool clear = true;
                for (int dy = -2; dy <= 2 && clear; ++dy)
                    for (int dx = -2; dx <= 2 && clear; ++dx)
                    {
                        Vector3f point;
                        bool pointShadowed = false;
                        const bool first = dx == -2 && dy == -2;
                        clear = WallPointAt(x + dx, y + dy, point) && classify(point, pointShadowed) && (first || pointShadowed == shadowed);
                        if (first)
                            shadowed = pointShadowed;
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
                    EXPECT_GT(red, 40) << "lit wall pixel " << x << ", " << y;
                }
            }
        // A few clear pixels suffice: an unshadowed pass fails each of them.
        EXPECT_GT(shadowedCount, 5);
        EXPECT_GT(litCount, 100);
    }

    const Vector3f kBallCenter = Vector3f(0.5f, 0.3f, 2.5f);
    const float kBallRadius = 0.5f;
    const float kWallFront = 5.5f;
};
}

// Each light is placed so that the ball's shadow falls beside and below the ball.
TEST_F(PrePassShadowFrameGL, DirectionalLight)
{
    ExpectShadowedFramesMatch(kLightDirectional, kBallCenter - Vector3f(-0.5f, -0.35f, 1.0f) * 3.0f);
}

TEST_F(PrePassShadowFrameGL, SpotLight)
{
    ExpectShadowedFramesMatch(kLightSpot, Vector3f(1.5f, 1.0f, 0.5f));
}
