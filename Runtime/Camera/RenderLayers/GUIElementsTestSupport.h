// Test support for the GUI elements: a built-in resources file holding the GUI texture shader
// (its text read from the source tree by its row's name) and the built-in font, written with the
// data-folder builder; and a fixture on the recording device that keeps every chunk drawn, with
// a 640 x 480 window, cameras with GUI layers and elements on game objects.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Camera/CameraEffectsTestFixture.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Filters/Misc/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Framework/BuiltinResourcesFile.h"
#include "Tests/Framework/TestBuildFolder.h"
#include "Tools/DataFolderBuilder/BuiltinFontResources.h"
#include "Tools/DataFolderBuilder/BuiltinResourceRows.h"

namespace GUIElementsTest
{
const char kShaderFolder[] = "Runtime/Misc/BuiltinShaders";
const char kGUITextureShaderRow[] = "Internal-GUITexture.shader";
// The fixture's camera over its whole window.
inline const Rectf kCameraRect(0.0f, 0.0f, 640.0f, 480.0f);

inline bool AddGUITextureShader(DataFileBuilder& builder)
{
    const BuiltinResourceManager::Resource* row = FindBuiltinResourceRow(kGUITextureShaderRow, kShaderClassID);
    std::string text;
    if (row == nullptr || !ReadSourceTreeFile(std::string(kShaderFolder) + "/" + kGUITextureShaderRow, text))
        return false;
    Shader* shader = ProduceBuiltinResource<Shader>(kShaderClassID);
    shader->SetName(kGUITextureShaderRow);
    shader->SetScript(KorvaStr(text.c_str()));
    builder.AddObject(row->pathID, *shader);
    DestroySingleObject(shader);
    return true;
}
}

// The GUI texture shader and, when asked, the built-in font with its material and shader.
class GUIResourcesFile
{
public:
    void Load(bool withFont = true)
    {
        m_File.Load("GUIResources_", [withFont](DataFileBuilder& builder) {
            return GUIElementsTest::AddGUITextureShader(builder) && (!withFont || AddBuiltinFontResources(builder, SourceTreePath(GUIElementsTest::kShaderFolder)));
        });
    }

    // The GUI material made from the shader goes with it, and the layouts made in its font.
    void Unload()
    {
        TextMeshGenerator2::Flush();
        if (Korva::Material* material = GetGUI2DMaterial())
            DestroySingleObject(material);
        ForgetGUIShaders();
        m_File.Unload();
    }

private:
    BuiltinResourcesFile m_File;
};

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
