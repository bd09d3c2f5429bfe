// Frames that cameras render on the OpenGL device: the device fixture with fresh registries, every
// engine class started (with the test's own classes and handlers), the shader system and render
// buffers ready and a 64 x 64 window, the scene's objects destroyed newest first afterwards.
#pragma once

#include "Runtime/BaseClasses/BaseObjectManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/TestSceneObjects.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLTestFixture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Shaders/TintcraftLibrary.h"

class SceneFrameGLTest : public GfxDeviceGLTest, public TestSceneObjects
{
protected:
    void SetUp() override
    {
        GfxDeviceGLTest::SetUp();
        if (m_Skipped || HasFatalFailure())
            return;
        BaseObjectManager::StaticDestroy();
        BaseObjectManager::StaticInitialize();
        QueueTestClasses();
        StartEngineClasses(TestMessageHandlers());
        InitPathNamePersistentManager();
        Renderer::PostInitializeClass();
        Tintcraft::InitTintcraft();
        RenderBufferManager::InitRenderBufferManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, (float)kSize, (float)kSize));
    }

    void TearDown() override
    {
        if (m_Skipped)
            return;
        GetRenderManager().SetCurrentCamera(0);
        DestroySceneObjects();
        DestroyAllShadersForTest();
        RenderTexture::SetActive(nullptr);
        device->UnbindObjects();
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        Object::CleanupAllClasses();
        CleanupPersistentManager();
        GfxDeviceGLTest::TearDown();
    }

    // The test's own classes, queued to start with the engine's.
    virtual void QueueTestClasses() {}
    // Adds the test's message handlers before the dispatch table is built; null for none.
    virtual void (*TestMessageHandlers())() { return nullptr; }
};
