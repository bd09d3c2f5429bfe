// Test support for the effects drawn alongside a camera's scene (lens flares, halos, projectors,
// GUI textures): a renderer that logs the subsets it draws, and a camera fixture on the device
// that keeps every chunk drawn, with a shader name registry and a current camera.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderingTestFixture.h"
#include "Runtime/Camera/EffectChunkTestDevice.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Utilities/Word.h"

// Logs "<label> <subset>" for each subset drawn. Class ID 37 is unused by the engine.
class ReceiverRenderer : public BoxRenderer
{
public:
    enum { kReceiverClassID = 37 };
    static constexpr int GetClassIDStatic() { return kReceiverClassID; }

    ReceiverRenderer(MemLabelId label, ObjectCreationMode mode) : BoxRenderer(label, mode) {}

    void Render(int subset, const ChannelAssigns&) override
    {
        if (draws != nullptr)
            draws->push_back(label + " " + std::to_string(subset));
    }

    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ProduceObject<ReceiverRenderer>(label, mode); }
    static void RegisterClass()
    {
        if (Object::ClassIDToRTTI(BoxRenderer::kTestClassID) == nullptr)
            BoxRenderer::RegisterClass();
        Object::RegisterClass(kReceiverClassID, BoxRenderer::kTestClassID, "ReceiverRenderer", (int)sizeof(ReceiverRenderer), &PRODUCE, false);
    }

    std::vector<std::string>* draws = nullptr;

protected:
    int GetClassIDVirtualInternal() const override { return kReceiverClassID; }
};

// The object's stored fields after the first skipped ones, as "name type size", with " strong"
// for the meta flag 2048 and " v<n>" for versions past 1.
inline std::vector<std::string> StoredFields(Object& object, size_t skipped)
{
    TypeTree tree;
    GenerateTypeTree(object, &tree);
    std::vector<std::string> fields;
    size_t index = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        if (index++ < skipped)
            continue;
        std::string field = std::string(child.m_Name.c_str()) + " " + child.m_Type.c_str() + " " + std::to_string(child.m_ByteSize);
        if ((child.m_MetaFlag & 2048) != 0)
            field += " strong";
        if (child.m_Version != 1)
            field += " v" + std::to_string(child.m_Version);
        fields.push_back(field);
    }
    return fields;
}

class CameraEffectsFixture : public CameraRenderFixture
{
protected:
    void SetUp() override
    {
        CameraRenderFixture::SetUp();
        SetGfxDevice(&effects);
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasBlendSquare = gGraphicsCaps.hasSeparateAlphaBlend = gGraphicsCaps.hasBlendSub = true;
        gGraphicsCaps.hasBlendMinMax = gGraphicsCaps.hasBlendLogicOps = true;
        Tintcraft::InitTintcraft();
        registry = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, registry);
    }

    void TearDown() override
    {
        DestroyAllShadersForTest();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(registry);
        gGraphicsCaps = m_SavedCaps;
        CameraRenderFixture::TearDown();
    }

    void QueueExtraClasses() override
    {
        CameraRenderFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(ReceiverRenderer::kReceiverClassID, &ReceiverRenderer::RegisterClass, nullptr, nullptr, nullptr);
    }

    // Parsed now and registered under its declared name.
    Shader* NewShader(const std::string& text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text.c_str()));
        registry->AddShader(*shader);
        return shader;
    }

    // One fixed-function pass in a colour, with the subshader's tags.
    Shader* ColourShader(const char* name, const char* tags = "")
    {
        return NewShader(std::string("Shader \"") + name + "\" { SubShader { Tags { " + tags + " } Pass { Color (1, 0, 0, 1) } } }");
    }

    Korva::Material* NewMaterial(Shader* shader) { return Korva::Material::CreateMaterial(*shader, 0); }

    // The camera the effects draw for.
    Camera* CurrentCamera(const Vector3f& position = Vector3f::zero)
    {
        Camera* camera = MakeCamera("Cam", 0.0f, true, position);
        GetRenderManager().SetCurrentCamera(camera->GetInstanceID());
        return camera;
    }

    EffectRecordingDevice effects;
    ScriptMapper* registry = nullptr;

private:
    GraphicsCaps m_SavedCaps;
};
