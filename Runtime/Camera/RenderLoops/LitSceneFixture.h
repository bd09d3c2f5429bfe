// A lit scene on the OpenGL device for the render-loop tests and benchmarks: the engine's
// registries and managers with the built-in textures and render settings a player has, the
// built-in meshes and default spot cookie, the deferred lighting shader, a Lambert shader that
// lights the same way in its forward and deferred passes, and objects, lights (with their
// cookies in their files) and a camera made in code. It needs the device made and holds no test
// framework, so benchmarks use it too.
#pragma once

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
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/StoredLight.h"
#include "Runtime/Camera/TestSceneObjects.h"
#include "Runtime/File/File.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tools/DataFolderBuilder/CookieTextures.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/ProceduralMeshes.h"

namespace litscene
{
// Lambert with albedo 0.5 in both paths. The forward passes light in world space with the light
// matrix and textures the forward loop binds; the deferred ones write the world normal and
// combine the light buffer (exp2-encoded in LDR).
inline const char kVaryings[] = "varying vec3 worldPos;\nvarying vec3 worldNormal;\n";
inline const char kVertex[] = "#ifdef VERTEX\nuniform mat4 _Object2World;\nvoid main() { worldPos = (_Object2World * gl_Vertex).xyz; worldNormal = (_Object2World * vec4(gl_Normal, 0.0)).xyz; gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n";
inline const char kBaseFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\n"
                                    "void main() { vec3 n = normalize(worldNormal); gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 1.0); }\n#endif\n";
inline const char kAddPointFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform mat4 _LightMatrix0;\nuniform sampler2D _LightTexture0;\n"
                                        "void main() { vec3 n = normalize(worldNormal); vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);\n"
                                        "  vec3 c = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz; float atten = texture2D(_LightTexture0, vec2(dot(c, c))).a;\n"
                                        "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 1.0); }\n#endif\n";
inline const char kAddSpotFragment[] = "#ifdef FRAGMENT\nuniform vec4 _WorldSpaceLightPos0;\nuniform vec4 _LightColor0;\nuniform mat4 _LightMatrix0;\nuniform sampler2D _LightTexture0;\nuniform sampler2D _LightTextureB0;\n"
                                       "void main() { vec3 n = normalize(worldNormal); vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos);\n"
                                       "  vec4 c = _LightMatrix0 * vec4(worldPos, 1.0); float atten = texture2D(_LightTextureB0, vec2(dot(c.xyz, c.xyz))).a;\n"
                                       "  vec2 uv = c.xy / c.w + 0.5; vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));\n"
                                       "  atten *= texture2D(_LightTexture0, uv).a * step(0.0, c.w) * inside.x * inside.y;\n"
                                       "  gl_FragColor = vec4(0.5 * _LightColor0.rgb * 2.0 * max(0.0, dot(n, toLight)) * atten, 1.0); }\n#endif\n";
inline const char kPrePassBaseFragment[] = "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0); }\n#endif\n";
inline const char kPrePassFinalFragment[] = "#ifdef FRAGMENT\nuniform sampler2D _LightBuffer;\nuniform vec4 _ScreenParams;\n"
                                            "void main() { vec4 light = -log2(max(texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy), vec4(1.0 / 1024.0))); gl_FragColor = vec4(0.5 * light.rgb, 1.0); }\n#endif\n";

// A spot cookie brighter towards +u and +v: a path that mirrors, turns or swaps its coordinates
// lights the wall elsewhere.
inline float LopsidedCookieAlpha(float u, float v)
{
    return SoftSpotCookieAlpha(u, v) * (0.2f + 0.5f * u + 0.3f * v);
}

inline std::string SubProgram(const char* keyword, const char* fragment)
{
    return std::string("SubProgram \"opengl \" { ") + (keyword[0] != 0 ? std::string("Keywords { \"") + keyword + "\" } " : std::string()) + "\"!!GLSL\n" + kVaryings + kVertex + fragment + "\" } ";
}

inline std::string LitShaderText()
{
    return std::string("Shader \"Test/Lit\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }\n")
        + "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { " + SubProgram("", kBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } ZWrite Off Blend One One Program \"vp\" { " + SubProgram("POINT", kAddPointFragment) + SubProgram("SPOT", kAddSpotFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassBase\" } Program \"vp\" { " + SubProgram("", kPrePassBaseFragment) + "} }\n"
        + "Pass { Tags { \"LightMode\" = \"PrePassFinal\" } ZWrite Off Program \"vp\" { " + SubProgram("", kPrePassFinalFragment) + "} }\n"
        + "} }";
}
}

class LitSceneFixture : public TestSceneObjects
{
public:
    // Starts the registries and managers and writes the built-in meshes into a fresh folder of
    // that name; false, with the reason in failure, when something is missing. A test starts
    // from fresh registries; a benchmark shares the program's with the other benchmarks.
    bool Start(const std::string& contentsFolder, int frameSize, int pixelLightCount, bool freshRegistries = true)
    {
        m_Contents = contentsFolder;
        m_FrameSize = frameSize;
        m_FreshRegistries = freshRegistries;
        if (freshRegistries)
        {
            BaseObjectManager::StaticDestroy();
            BaseObjectManager::StaticInitialize();
        }
        const bool registerClasses = freshRegistries || Object::ClassIDToRTTI(kGameObjectClassID) == nullptr || Object::ClassIDToRTTI(kLightClassID) == nullptr;
        if (registerClasses)
        {
            RegisterAllClasses();
            Object::InitializeAllClasses();
        }
        if (freshRegistries || GetPersistentManagerPtr() == nullptr)
            InitPathNamePersistentManager();
        // The built-in textures (attenuation, halo, defaults) are made when the classes finish
        // initialising, as the player does; fresh registries took the last set with them.
        if (freshRegistries || builtintex::GetAttenuationTexture() == nullptr)
            builtintex::ResetBuiltinTextureStateForTests();
        if (registerClasses)
        {
            Korva::GameObject::InitializeMessageIdentifiers();
            Object::CallInitializeClass();
            Korva::GameObject::InitializeMessageHandlers();
            Object::CallPostInitializeClass();
            ManagerContextInitializeClasses();
        }
        builtintex::GenerateBuiltinTextures();
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        m_Started = true;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)frameSize, (float)frameSize));
        quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        const_cast<QualitySetting&>(quality->GetCurrent()).pixelLightCount = pixelLightCount;
        mapper = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        // A scene's render settings bind the falloff texture as it wakes and give spot lights
        // without a cookie the built-in one.
        if (GetRenderSettingsPtr() == nullptr)
        {
            renderSettings = static_cast<RenderSettings*>(CreateGameManager(kRenderSettingsClassID));
            SetManagerPtrInContext(ManagerContext::kRenderSettings, renderSettings);
        }
        if (!WriteBuiltinResources())
            return false;
        for (const char* path : { "Runtime/Misc/BuiltinShaders/Internal-PrePassLighting.shader", "Runtime/Misc/BuiltinShaders/Internal-BlitCopy.shader" })
        {
            std::string text;
            if (!ReadSourceTreeFile(path, text))
                return Fail("a built-in shader's text cannot be read from the source tree");
            Shader* shader = MakeShader(text);
            if (!shader->IsSupported())
                return Fail("a built-in shader is not supported on this device");
            mapper->AddShader(*shader);
        }
        return true;
    }

    void Finish()
    {
        if (!m_Started)
            return;
        GetRenderManager().SetCurrentCamera(0);
        CleanupDeferredLightPassResources();
        DestroySceneObjects();
        for (Object* light : m_Lights)
            DestroySingleObject(light);
        m_Lights.clear();
        for (const std::string& path : m_LightFiles)
        {
            GetPersistentManager().UnloadStream(KorvaStr(path.c_str()));
            DeleteFile(path);
        }
        m_LightFiles.clear();
        // A start that failed before the built-in resources were written has none to destroy.
        if (BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr())
        {
            for (const char* name : { "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx" })
                if (Object* mesh = resources->GetResource(kMeshClassID, name))
                    DestroySingleObject(mesh);
            if (Object* softCookie = resources->GetResource(kTexture2DClassID, "Soft.psd"))
                DestroySingleObject(softCookie);
        }
        BuiltinResourceManager::StaticDestroy();
        DeleteFileOrDirectory(m_Contents);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(mapper);
        if (renderSettings != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
            DestroySingleObject(renderSettings);
            renderSettings = nullptr;
        }
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(quality);
        DestroyAllShaders();
        // The built-in textures go with the registries they were made in; shared registries keep them.
        if (m_FreshRegistries)
        {
            for (int classID : { kTexture2DClassID, kTexture3DClassID })
            {
                dynamic_array<Object*, alignof(Object*)> textures(kMemTempAlloc);
                Object::FindObjectsOfType(classID, &textures, false);
                for (Object* texture : textures)
                    DestroySingleObject(texture);
            }
            builtintex::ResetBuiltinTextureStateForTests();
        }
        RenderTexture::SetActive(nullptr);
        GetGfxDevice().UnbindObjects();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        Object::CleanupAllClasses();
        CleanupPersistentManager();
        m_Started = false;
    }

    const std::string& Failure() const { return m_Failure; }

    // A shader made from code with the given text.
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = KORVA_NEW_AS_ROOT_NO_POP(Shader, MemLabelId(kMemBaseObjectId))(MemLabelId(kMemBaseObjectId), kCreateOnMainThread);
        Object::AllocateAndAssignInstanceID(shader);
        pop_allocation_root();
        shader->SetScript(KorvaStr(text.c_str()));
        return shader;
    }

    // A material of the Lambert shader, or null when the device cannot run it.
    Korva::Material* MakeLitMaterial() { return MakeLitMaterial(litscene::LitShaderText()); }

    // A material of a shader that lights like the Lambert one, or null when the device cannot run it.
    Korva::Material* MakeLitMaterial(const std::string& shaderText)
    {
        Shader* lit = MakeShader(shaderText);
        if (!lit->IsSupported())
        {
            Fail("the lit shader is not supported on this device");
            return nullptr;
        }
        return Korva::Material::CreateMaterial(*lit, 0);
    }

    // A camera clearing to dark blue at the position, looking down +z turned by the rotation.
    Camera* MakeCamera(const Vector3f& position, float nearPlane, float farPlane, const Quaternionf& rotation = Quaternionf::identity)
    {
        Korva::GameObject* eye = MakeGameObject("Eye", position, rotation);
        camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.25f, 1.0f));
        camera->SetNear(nearPlane);
        camera->SetFar(farPlane);
        eye->AddComponentInternal(camera);
        eye->Activate();
        return camera;
    }

    bool AddMeshObject(const char* name, const char* meshName, const Vector3f& position, const Vector3f& scale, Korva::Material* material)
    {
        Mesh* mesh = MakeMesh();
        if (!BuildBuiltinPrimitiveMesh(*mesh, meshName))
            return Fail("a built-in mesh cannot be built");
        AddMeshObject(name, *mesh, position, Quaternionf::identity, scale, material);
        return true;
    }

    // An empty mesh that the scene destroys.
    Mesh* MakeMesh()
    {
        Mesh* mesh = Make<Mesh>(kMeshClassID);
        mesh->Reset();
        return mesh;
    }

    // A game object drawing the mesh with the material.
    Korva::GameObject* AddMeshObject(const char* name, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale, Korva::Material* material)
    {
        Korva::GameObject* gameObject = MakeGameObject(name, position, rotation);
        gameObject->GetComponentT<Transform>()->SetLocalScale(scale);
        MeshFilter* filter = Make<MeshFilter>(kMeshFilterClassID);
        filter->Reset();
        gameObject->AddComponentInternal(filter);
        MeshRenderer* renderer = Make<MeshRenderer>(kMeshRendererClassID);
        renderer->Reset();
        gameObject->AddComponentInternal(renderer);
        filter->SetSharedMesh(PPtr<Mesh>(&mesh));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Korva::Material>(material), 0);
        gameObject->Activate();
        return gameObject;
    }

    // Lights take their range and angles from data: each is written to a file of its own and
    // loaded. A cookie is an asset of the same file, as in a scene; without one a spot light
    // takes the built-in "Soft.psd".
    bool AddLight(StoredLight stored, const Vector3f& position, const Quaternionf& rotation, CookieAlpha cookie = nullptr)
    {
        const std::string path = m_Contents + "/light_" + std::to_string(m_LightFiles.size()) + ".assets";
        DataFileBuilder builder;
        Texture2D* cookieTexture = cookie != nullptr ? MakeCookie(cookie) : nullptr;
        if (cookie != nullptr && cookieTexture == nullptr)
            return Fail("a light's cookie cannot be made");
        if (cookieTexture != nullptr)
        {
            stored.cookie = PPtr<Texture>(cookieTexture);
            builder.AddObject(2, *cookieTexture);
        }
        builder.AddValue(1, kLightClassID, "Light", stored);
        m_LightFiles.push_back(path);
        const bool written = builder.WriteToFile(path);
        if (cookieTexture != nullptr)
            DestroySingleObject(cookieTexture);
        if (!written)
            return Fail("a light's file cannot be written");
        Light* light = dynamic_cast<Light*>(Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(KorvaStr(path.c_str()), 1)));
        if (light == nullptr)
            return Fail("a light's file does not load");
        m_Lights.push_back(light);
        Korva::GameObject* gameObject = MakeGameObject("Lamp", position, rotation);
        gameObject->AddComponentInternal(light);
        gameObject->Activate();
        return true;
    }

    // One frame of every camera through the rendering path, on a cleared back buffer.
    void RenderFrame(int path)
    {
        camera->SetRenderingPath(path);
        GfxDevice& device = GetGfxDevice();
        const float black[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
        device.Clear(1 | 2 | 4, black, 1.0f, 0);
        device.BeginFrame();
        GetRenderManager().RenderCameras();
        device.EndFrame();
    }

    bool CaptureFrame(std::vector<uint8_t>& image)
    {
        image.assign((size_t)m_FrameSize * m_FrameSize * 4, 0);
        return GetGfxDevice().CaptureScreenshot(0, 0, m_FrameSize, m_FrameSize, image.data());
    }

    QualitySettings* quality = nullptr;
    ScriptMapper* mapper = nullptr;
    // Null when the program already had render settings (benchmarks share them).
    RenderSettings* renderSettings = nullptr;
    Camera* camera = nullptr;

private:
    bool Fail(const char* reason)
    {
        if (m_Failure.empty())
            m_Failure = reason;
        return false;
    }

    // A cookie texture made from code and not uploaded, for a data file; null when it cannot be made.
    static Texture2D* MakeCookie(CookieAlpha alpha)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(kTexture2DClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        texture->Reset();
        if (FillCookieTexture(*texture, alpha))
            return texture;
        DestroySingleObject(texture);
        return nullptr;
    }

    // The built-in light meshes and default spot cookie, in the built-in resource file.
    bool WriteBuiltinResources()
    {
        DeleteFileOrDirectory(m_Contents);
        if (!CreateDirectory(m_Contents) || !CreateDirectory(m_Contents + "/Resources"))
            return Fail("the contents folder cannot be made");
        DataFileBuilder builder;
        Texture2D* softCookie = MakeCookie(SoftSpotCookieAlpha);
        if (softCookie == nullptr)
            return Fail("the default spot cookie cannot be made");
        softCookie->SetName("Soft.psd");
        builder.AddObject(10001, *softCookie);
        std::vector<Mesh*> meshes;
        const std::pair<const char*, int> rows[] = { { "icosphere.fbx", 10211 }, { "icosahedron.fbx", 10212 }, { "pyramid.fbx", 10213 } };
        bool built = true;
        for (const auto& row : rows)
        {
            Mesh* mesh = static_cast<Mesh*>(Object::Produce(kMeshClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
            mesh->Reset();
            mesh->SetName(row.first);
            built = built && BuildBuiltinPrimitiveMesh(*mesh, row.first);
            builder.AddObject(row.second, *mesh);
            meshes.push_back(mesh);
        }
        const bool written = built && builder.WriteToFile(m_Contents + "/Resources/korva default resources");
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        DestroySingleObject(softCookie);
        if (!written)
            return Fail("the built-in resources cannot be written");
        BuiltinResourceManager::StaticInitialize();
        AddPathRemapsForBuiltinResources(m_Contents);
        BuiltinResourceManager::InitializeAllResources();
        return true;
    }

    // Materials first: their recordings and sheets belong to the shaders' passes.
    static void DestroyAllShaders()
    {
        for (int classID : { kMaterialClassID, kShaderClassID })
        {
            dynamic_array<Object*, alignof(Object*)> objects(kMemTempAlloc);
            Object::FindObjectsOfType(classID, &objects, false);
            for (Object* object : objects)
                DestroySingleObject(object);
        }
        Shader::UnloadDefaultTintcraftShader();
    }

    std::vector<Object*> m_Lights;
    std::vector<std::string> m_LightFiles;
    std::string m_Contents;
    std::string m_Failure;
    int m_FrameSize = 0;
    bool m_FreshRegistries = true;
    bool m_Started = false;
};
