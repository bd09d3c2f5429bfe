// Test support for trees: a terrain data with a user that records what it hears, shaders with
// and without a billboard dependency, materials, and tree prefabs built in code.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRendererTestFixture.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Framework/TestLogCapture.h"

// Payloads of the terrain-changed messages in order of arrival. The list is global because the
// handler is a free function that ignores its receiver. SetUp empties it first, so entries never
// carry over between tests, but messages sent during the rest of SetUp stay in it.
inline std::vector<int> gTreesHeard;

inline void OnTreesTerrainChanged(void*, int, MessageData& data)
{
    gTreesHeard.push_back((int)data.data);
}

inline const char kBillboard[] = R"(Shader "Hidden/TreeBillboard" { Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) } SubShader { Pass { } } })";
// The dependency refers to the billboard shader by the name declared in kBillboard, so the two
// strings must change together.
inline const char kSoftOcclusion[] = R"(Shader "Tree Soft Occlusion" { Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) _Cutoff ("Cut-off", Float) = 0.25 } SubShader { Pass { } } Dependency "BillboardShader" = "Hidden/TreeBillboard" })";
inline const char kPlain[] = R"(Shader "Plain" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { } } })";

class TreeFixture : public MeshRendererFixture
{
protected:
    void SetUp() override
    {
        gTreesHeard.clear();
        MeshRendererFixture::SetUp();
        SetGfxDevice(&m_Device);
        Tintcraft::InitTintcraft();
        m_Shaders = static_cast<ScriptMapper*>(CreateGameManager(kScriptMapperClassID));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Shaders);
        m_Data = TerrainData::CreateFromCode();
        m_Data->SetName("Forest");
        m_Data->GetHeightmap().SetSize(Vector3f(100.0f, 50.0f, 100.0f));
        // The handler is registered for the ActivityRecorder class, so the user object carries
        // that component before it is added as a user of the terrain data.
        Korva::GameObject* user = MakeGameObject("user");
        AddNew(*user, ActivityRecorder::kTestClassID);
        user->Activate();
        m_Data->AddUser(user);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Data);
        DestroyAllShadersForTest();
        // The context entry is cleared before the mapper is destroyed, so it never points at a
        // dead manager.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        DestroySingleObject(m_Shaders);
        SetGfxDevice(nullptr);
        MeshRendererFixture::TearDown();
    }
    void QueueExtraClasses() override
    {
        MeshRendererFixture::QueueExtraClasses();
        RegisterInitializeClassCallback(ActivityRecorder::kTestClassID, &ActivityRecorder::RegisterClass, nullptr, nullptr, nullptr);
    }
    void RegisterHandlers() override
    {
        MeshRendererFixture::RegisterHandlers();
        // The parameter type matches the handler, which reads the payload as an int.
        Korva::GameObject::RegisterMessageHandler(ActivityRecorder::kTestClassID, kTerrainChanged, &OnTreesTerrainChanged, kMessageParamInt);
    }

    // Parses the text into a new shader and adds it to the script mapper, so SetUp must have
    // created the mapper first.
    Shader* NewShader(const char* text)
    {
        Shader* shader = MakeShaderObject();
        shader->SetScript(KorvaStr(text));
        m_Shaders->AddShader(*shader);
        return shader;
    }
    Korva::Material* NewMaterial(Shader& shader)
    {
        Korva::Material* material = Korva::Material::CreateMaterial(shader, 0);
        m_Created.push_back(material);
        return material;
    }
    // A prefab drawing the mesh with the materials (null entries are missing materials).
    Korva::GameObject* Prefab(const char* name, Mesh* mesh, const std::vector<Korva::Material*>& materials)
    {
        MeshRenderer* renderer = MakeMeshObject(mesh);
        Korva::GameObject* prefab = renderer->GetGameObjectPtr();
        prefab->SetName(name);
        // The slots are sized before the loop fills them by index; an empty list leaves the
        // renderer with none.
        renderer->SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<Korva::Material>(materials[i]), (int)i);
        return prefab;
    }
    // A box mesh from min to max.
    Mesh* BoxMesh(const Vector3f& minimum, const Vector3f& maximum)
    {
        Mesh* mesh = MakeQuadMesh();
        // Only the bounds change; the geometry stays that of the quad. AABB takes centre and half
        // size: corners (0, 0, 0) and (2, 4, 2) give centre (1, 2, 1) and extent (1, 2, 1).
        mesh->SetBounds(AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f));
        return mesh;
    }
    void SetPrototypes(const std::vector<Korva::GameObject*>& prefabs)
    {
        std::vector<TreePrototype> prototypes(prefabs.size());
        for (size_t i = 0; i < prefabs.size(); ++i)
        {
            prototypes[i].prefab = PPtr<Korva::GameObject>(prefabs[i]);
            // Each prototype gets a distinct bend factor, 0.5, 1.5, 2.5 and so on, so a value read
            // back tells which prefab it belongs to.
            prototypes[i].bendFactor = 0.5f + (float)i;
        }
        Trees().SetTreePrototypes(prototypes);
    }
    // The index picks a prototype by its place in the list given to SetPrototypes; fields not set
    // here keep their TreeInstance defaults.
    static TreeInstance At(float x, float z, int index = 0)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, z);
        tree.index = index;
        return tree;
    }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }

    // The global device pointer refers to this member between SetUp and TearDown, so it must be
    // reset before the fixture goes away.
    StateRecordingDevice m_Device;
    ScriptMapper* m_Shaders = nullptr;
    TerrainData* m_Data = nullptr;
};
