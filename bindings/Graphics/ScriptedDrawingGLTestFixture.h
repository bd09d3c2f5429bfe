// Test support for scripts that draw on the OpenGL device: the shader registry, the render
// texture pool and the 64 x 64 window a frame renders into, shaders made from text, scene objects
// that go when the test ends, and the frame of every camera.
#pragma once

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"

class ScriptedDrawingGLTest : public GfxDeviceGLTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
        m_Mapper = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        DestroyScene();
        DestroyAllShadersForTest();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        RenderTexture::SetActive(nullptr);
        device->UnbindObjects();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        GfxDeviceGLTest::TearDown();
    }

    // Parsed now and registered under its declared name.
    Shader* AddShader(const std::string& text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text.c_str()));
        EXPECT_TRUE(shader->IsSupported()) << text;
        m_Mapper->AddShader(*shader);
        return shader;
    }

    // Destroyed with the scene.
    template<class T>
    T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateOnMainThread));
        m_Created.push_back(object->GetInstanceID());
        return object;
    }

    // A camera clearing to the colour on a game object of its own, not active yet so that more
    // components can join it.
    Camera& MakeCamera(const char* name, const ColorRGBAf& background)
    {
        Korva::GameObject* gameObject = Make<Korva::GameObject>(kGameObjectClassID);
        gameObject->Reset();
        gameObject->SetName(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        Camera* camera = Make<Camera>(kCameraClassID);
        camera->Reset();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(background);
        gameObject->AddComponentInternal(camera);
        return *camera;
    }

    void RenderFrame()
    {
        device->BeginFrame();
        GetRenderManager().RenderCameras();
        device->EndFrame();
    }

    // The game objects go with their components, then whatever is left.
    void DestroyScene()
    {
        for (int instanceID : m_Created)
        {
            Object* object = Object::IDToPointer(instanceID);
            if (object != nullptr && object->GetClassID() == kGameObjectClassID)
                DestroyObjectHighLevel(object);
        }
        for (int instanceID : m_Created)
            if (Object* object = Object::IDToPointer(instanceID))
                DestroySingleObject(object);
        m_Created.clear();
    }

    ScriptMapper* m_Mapper = nullptr;
    std::vector<int> m_Created;
};
