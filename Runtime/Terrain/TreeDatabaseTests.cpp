// The tree database: removing and adding trees, the pull of positions and indices into range,
// the notifications, and the run-time prototype records made from prefabs (materials, colours,
// cut-offs, billboard shaders, sizes) with the messages for broken prefabs.
#include "Runtime/Terrain/TreeDatabase.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRendererTestFixture.h"
#include "Runtime/Shaders/ShaderAssetTestFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Framework/TestLogCapture.h"

namespace
{
std::vector<int> gTreesHeard;

void OnTreesTerrainChanged(void*, int, MessageData& data)
{
    gTreesHeard.push_back((int)data.data);
}

const char kBillboard[] = R"(Shader "Hidden/TreeBillboard" { Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) } SubShader { Pass { } } })";
const char kSoftOcclusion[] = R"(Shader "Tree Soft Occlusion" { Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) _Cutoff ("Cut-off", Float) = 0.25 } SubShader { Pass { } } Dependency "BillboardShader" = "Hidden/TreeBillboard" })";
const char kPlain[] = R"(Shader "Plain" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { } } })";

class TreeDatabaseTest : public MeshRendererFixture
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
        Korva::GameObject* user = MakeGameObject("user");
        AddNew(*user, ActivityRecorder::kTestClassID);
        user->Activate();
        m_Data->AddUser(user);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Data);
        DestroyAllShadersForTest();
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
        Korva::GameObject::RegisterMessageHandler(ActivityRecorder::kTestClassID, kTerrainChanged, &OnTreesTerrainChanged, kMessageParamInt);
    }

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
        renderer->SetMaterialCount((int)materials.size());
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<Korva::Material>(materials[i]), (int)i);
        return prefab;
    }
    // A box mesh from min to max.
    Mesh* BoxMesh(const Vector3f& minimum, const Vector3f& maximum)
    {
        Mesh* mesh = MakeQuadMesh();
        mesh->SetBounds(AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f));
        return mesh;
    }
    void SetPrototypes(const std::vector<Korva::GameObject*>& prefabs)
    {
        std::vector<TreePrototype> prototypes(prefabs.size());
        for (size_t i = 0; i < prefabs.size(); ++i)
        {
            prototypes[i].prefab = PPtr<Korva::GameObject>(prefabs[i]);
            prototypes[i].bendFactor = 0.5f + (float)i;
        }
        Trees().SetTreePrototypes(prototypes);
    }
    static TreeInstance At(float x, float z, int index = 0)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, z);
        tree.index = index;
        return tree;
    }
    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }

    StateRecordingDevice m_Device;
    ScriptMapper* m_Shaders = nullptr;
    TerrainData* m_Data = nullptr;
};
}

TEST_F(TreeDatabaseTest, RemoveTreesTakesTheTreesWithinTheRadiusOfTheKindAsked)
{
    struct Row
    {
        const char* name;
        Vector2f point;
        float radius;
        int prototype;
        int removed;
        std::vector<float> keptX;
    };
    const std::vector<Row> rows = {
        { "radius 0 takes the tree exactly there", Vector2f(0.5f, 0.5f), 0.0f, -1, 2, { 0.25f, 0.5f, 0.75f } },
        { "prototype -1 takes every kind", Vector2f(0.5f, 0.5f), 0.3f, -1, 4, { 0.5f } },
        { "prototype 1 takes only its own", Vector2f(0.5f, 0.5f), 0.3f, 1, 1, { 0.25f, 0.5f, 0.5f, 0.75f } },
        { "nothing in reach", Vector2f(0.0f, 0.0f), 0.1f, -1, 0, { 0.25f, 0.5f, 0.5f, 0.5f, 0.75f } },
    };
    for (const Row& row : rows)
    {
        SetPrototypes({ nullptr, nullptr });
        Trees().GetInstances() = { At(0.25f, 0.5f, 0), At(0.5f, 0.5f, 0), At(0.5f, 0.5001f, 1), At(0.5f, 0.9f, 1), At(0.75f, 0.5f, 0) };
        // The two at (0.5, 0.5) exactly: one instance per kind.
        Trees().GetInstances()[3].position = Vector3f(0.5f, 0.0f, 0.5f);
        Trees().GetInstances()[2].position.z = 0.9f;
        gTreesHeard.clear();
        EXPECT_EQ(Trees().RemoveTrees(row.point, row.radius, row.prototype), row.removed) << row.name;
        std::vector<float> keptX;
        for (const TreeInstance& tree : Trees().GetInstances())
            keptX.push_back(tree.position.x);
        EXPECT_EQ(keptX, row.keptX) << row.name;
        EXPECT_EQ(gTreesHeard, row.removed == 0 ? std::vector<int>() : std::vector<int>{ 2 }) << row.name;
    }
}

TEST_F(TreeDatabaseTest, AddTreeStandsTheClampedTreeOnTheTerrain)
{
    // Heights rising along x, to the full terrain height at the far edge.
    std::vector<float> heights(33 * 33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heights[(size_t)(z * 33 + x)] = (float)x / 32.0f;
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(0, 0, 33, 33, heights.data(), false));
    SetPrototypes({ nullptr });
    gTreesHeard.clear();

    TreeInstance tree = At(0.5f, 0.25f);
    tree.position.y = 5.0f;
    Trees().AddTree(tree);
    TreeInstance past = At(1.5f, -0.5f, 7);
    Trees().AddTree(past);

    const std::vector<TreeInstance>& trees = Trees().GetInstances();
    ASSERT_EQ(trees.size(), 2u);
    const Heightmap& heightmap = m_Data->GetHeightmap();
    EXPECT_FLOAT_EQ(trees[0].position.y, heightmap.GetInterpolatedHeight(0.5f, 0.25f) / 50.0f);
    EXPECT_NEAR(trees[0].position.y, 0.5f, 1e-3f);
    EXPECT_EQ(trees[1].position.x, 1.0f);
    EXPECT_EQ(trees[1].position.z, 0.0f);
    EXPECT_FLOAT_EQ(trees[1].position.y, heightmap.GetInterpolatedHeight(1.0f, 0.0f) / 50.0f);
    EXPECT_EQ(trees[1].index, 0) << "pulled onto the last prototype";
    EXPECT_EQ(gTreesHeard, (std::vector<int>{ 2, 2 }));
}

TEST_F(TreeDatabaseTest, TheClampPullsEveryCoordinateAndIndexIntoRange)
{
    struct Row
    {
        const char* name;
        int prototypes;
        int index;
        int expected;
    };
    const std::vector<Row> rows = {
        { "negative", 3, -4, 0 },
        { "past the last", 3, 9, 2 },
        { "in range", 3, 1, 1 },
        { "no prototypes, positive", 0, 5, 0 },
        { "no prototypes, negative", 0, -1, 0 },
    };
    for (const Row& row : rows)
    {
        Trees().GetTreePrototypes().assign((size_t)row.prototypes, TreePrototype());
        TreeInstance tree;
        tree.position = Vector3f(-0.5f, 2.0f, 0.5f);
        tree.index = row.index;
        Trees().GetInstances() = { tree };
        gTreesHeard.clear();
        Trees().ValidateTrees();
        EXPECT_TRUE(gTreesHeard.empty()) << row.name;
        const TreeInstance& clamped = Trees().GetInstances()[0];
        EXPECT_EQ(clamped.position, Vector3f(0.0f, 1.0f, 0.5f)) << row.name;
        EXPECT_EQ(clamped.index, row.expected) << row.name;
    }
    Trees().UpdateTreeInstances();
    EXPECT_EQ(gTreesHeard, (std::vector<int>{ 2 }));
}

TEST_F(TreeDatabaseTest, PrototypeRecordsCopyTheMaterialsAndMeasureTheMesh)
{
    NewShader(kBillboard);
    Shader* softOcclusion = NewShader(kSoftOcclusion);
    Shader* plain = NewShader(kPlain);
    Korva::Material* bark = NewMaterial(*softOcclusion);
    bark->SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
    Korva::Material* leaves = NewMaterial(*plain);
    Korva::GameObject* prefab = Prefab("Oak", BoxMesh(Vector3f(1, 0, -1), Vector3f(3, 4, 1)), { bark, leaves });

    TestLogCapture log;
    gTreesHeard.clear();
    SetPrototypes({ prefab });
    EXPECT_EQ(gTreesHeard, (std::vector<int>{ 8 }));
    EXPECT_EQ(log.Count("The tree Oak must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly."), 1)
        << "only the plain shader lacks a billboard shader";

    const std::vector<TreeDatabase::Prototype>& records = Trees().GetPrototypes();
    ASSERT_EQ(records.size(), 1u);
    const TreeDatabase::Prototype& oak = records[0];
    ASSERT_EQ(oak.materials.size(), 2u);
    ASSERT_EQ(oak.imposterMaterials.size(), 2u);
    EXPECT_NE(oak.materials[0], bark);
    EXPECT_NE(oak.imposterMaterials[0], oak.materials[0]);
    EXPECT_EQ(oak.materials[0]->GetHideFlags(), 13);
    EXPECT_EQ(oak.materials[0]->GetShader(), softOcclusion);
    EXPECT_EQ(oak.imposterMaterials[0]->GetShader()->GetName(), std::string("Hidden/TreeBillboard"));
    EXPECT_EQ(oak.imposterMaterials[1]->GetShader(), plain) << "keeps its own shader";
    EXPECT_FLOAT_EQ(oak.halfOverCutoff[0], 0.5f / 0.25f);
    EXPECT_EQ(oak.halfOverCutoff[1], 1.0f) << "no _Cutoff";
    EXPECT_EQ(oak.materialColors[0], ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(oak.materialColors[1], ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(oak.treeWidth, 5.7f) << "the far side, x = 3";
    EXPECT_FLOAT_EQ(oak.treeHeight, 4.0f);
    EXPECT_FLOAT_EQ(oak.treeVisibleHeight, 4.0f);
    EXPECT_FLOAT_EQ(oak.treeAspectRatio, 5.7f / 4.0f);
    EXPECT_EQ(oak.bendFactor, 0.5f);
    EXPECT_EQ(oak.bounds.m_Center, Vector3f(2, 2, 0));

    // A refresh makes new copies and destroys the old ones.
    const int oldCopy = oak.materials[0]->GetInstanceID();
    Trees().RefreshPrototypes();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(oldCopy), nullptr);
    EXPECT_EQ(gTreesHeard, (std::vector<int>{ 8, 8 }));
}

TEST_F(TreeDatabaseTest, BrokenPrefabsAreLoggedAndDrawNothing)
{
    Shader* softOcclusion = NewShader(kSoftOcclusion);
    Korva::Material* bark = NewMaterial(*softOcclusion);
    Korva::GameObject* bare = MakeGameObject("Bare");
    Korva::GameObject* missingMaterial = Prefab("Birch", BoxMesh(Vector3f(-1, 0, -1), Vector3f(1, 2, 1)), { bark, nullptr });
    Korva::GameObject* noMesh = Prefab("Pine", nullptr, { bark });

    TestLogCapture log;
    SetPrototypes({ nullptr, bare, missingMaterial, noMesh });
    EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Forest asset in a scene and "
                        "make it reference only tree prefabs that exist."),
              1);
    EXPECT_EQ(log.Count("The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer"), 1);
    EXPECT_EQ(log.Count("The tree Pine couldn't be instanced because the prefab contains no valid mesh renderer"), 1);
    EXPECT_EQ(log.Count("The tree Birch couldn't be instanced because one of the materials is missing"), 1);

    const std::vector<TreeDatabase::Prototype>& records = Trees().GetPrototypes();
    ASSERT_EQ(records.size(), 4u);
    for (const TreeDatabase::Prototype& record : records)
    {
        EXPECT_TRUE(record.materials.empty());
        EXPECT_TRUE(record.imposterMaterials.empty());
        EXPECT_EQ(record.treeWidth, 1.0f);
    }
    EXPECT_EQ(records[0].mesh.GetInstanceID(), 0);
    EXPECT_NE(records[2].mesh.GetInstanceID(), 0) << "the mesh is kept when a material is missing";
}

TEST_F(TreeDatabaseTest, PrototypesAreRemovedOnlyWhileEditing)
{
    SetPrototypes({ nullptr, nullptr });
    TestLogCapture log;
    Trees().RemoveTreePrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor"));
    EXPECT_EQ(Trees().GetTreePrototypes().size(), 2u);
}
