// Test support for the GUI elements: a fixture on the recording device that keeps every chunk
// drawn, with the GUI resources loaded, a 640 x 480 window, cameras with GUI layers and elements
// on game objects.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Camera/CameraEffectsTestFixture.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIResourcesTestSupport.h"

namespace GUIElementsTest
{
// The fixture's camera over its whole window.
inline const Rectf kCameraRect(0.0f, 0.0f, 640.0f, 480.0f);
}

class GUIElementsFixture : public CameraEffectsFixture
{
protected:
    void SetUp() override
    {
        CameraEffectsFixture::SetUp();
        m_SavedNPOT = GetGraphicsCaps().npot;
        GetGraphicsCaps().npot = 2;
        resources.Load(loadsFont);
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    }

    void TearDown() override
    {
        resources.Unload();
        GetGraphicsCaps().npot = m_SavedNPOT;
        CameraEffectsFixture::TearDown();
    }

    // A camera over the whole window; with a GUI layer when asked, enabled or not.
    Camera* MakeGUICamera(bool withLayer = true, bool layerEnabled = true)
    {
        Camera* camera = MakeCamera("Cam", 0.0f, false);
        if (withLayer)
        {
            GUILayer* layer = Make<GUILayer>(kGUILayerClassID);
            layer->Reset();
            layer->SetEnabled(layerEnabled);
            camera->GetGameObjectPtr()->AddComponentInternal(layer);
        }
        camera->GetGameObjectPtr()->Activate();
        return camera;
    }

    static GUILayer* LayerOf(Camera& camera) { return camera.GetGameObjectPtr()->GetComponentT<GUILayer>(); }

    // An element of the class on an active game object of the layer, at the local position and
    // scale; it joins the set at the next GUI layer drawing.
    template<class T>
    T* MakeElement(const char* name, const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f), int layer = 0)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
        gameObject->AddComponentInternal(transform);
        T* element = Make<T>(T::GetClassIDStatic());
        element->Reset();
        gameObject->AddComponentInternal(element);
        gameObject->SetLayer(layer);
        gameObject->Activate();
        return element;
    }

    Texture2D* MakeTexture(int width, int height, int flags = 0)
    {
        Texture2D* texture = Make<Texture2D>(kTexture2DClassID);
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, flags, 1));
        texture->AwakeFromLoad(kAwakeLoadedFromDisk);
        return texture;
    }

    // The chunks drawn by the call, once per pass.
    template<class Draw>
    std::vector<EffectChunkVBO::Chunk> ChunksOf(Draw draw)
    {
        effects.chunks.drawn.clear();
        draw();
        std::vector<EffectChunkVBO::Chunk> drawn;
        drawn.swap(effects.chunks.drawn);
        return drawn;
    }

    GUIResourcesFile resources;
    bool loadsFont = false;

private:
    int m_SavedNPOT = 0;
};
