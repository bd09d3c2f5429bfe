// The tree pass on the OpenGL device with the atlas in use: the cross-fade band and its wind bend,
// single billboards and leaf batches with their life across passes and their back-to-front
// indices, the tree light properties, render textures going away, trees added between passes,
// no billboards at all without a billboard shader, and 2,000 trees of two prototypes on a terrain
// drawn through the terrain manager and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/LitSceneGLTest.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/TintcraftLibrary.h"
#include "Runtime/Terrain/DetailShaderTexts.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/TreeShaderTexts.h"
#include "Runtime/Terrain/WindZone.h"

namespace TreeRendererGLTests
{
constexpr float kDegree = 3.14159265359f / 180.0f;

// Turns a shader property's text into the key by which property blocks, materials and the global
// sheet are searched.
Tintcraft::FastPropertyName Name(const char* name)
{
    return Tintcraft::FastPropertyName(name);
}

// Gathers the leaves' addresses, so that a batch pointer can be looked up without being followed,
// even if its leaf is gone. A null node ends the recursion, which covers a missing tree as well as
// absent children.
void CollectLeaves(TreeBinaryTree* node, std::set<const TreeBinaryTree*>& leaves)
{
    if (node == nullptr)
        return;
    if (node->IsLeaf())
        leaves.insert(node);
    CollectLeaves(node->left, leaves);
    CollectLeaves(node->right, leaves);
}

// A test calls Forest, adds its trees, then calls Made, and then Pass once per frame. The fixture
// owns the terrain data, the renderer and the materials; meshes, objects and cameras come from the
// scene of the base class.
class TreeRendererGL : public LitSceneGLTest
{
protected:
    // The renderer goes first because it works on the database inside m_Data, and the materials go
    // last because the prototypes use them. A skipped test has made none of these.
    void TearDown() override
    {
        if (!m_Skipped)
        {
            if (m_Renderer != nullptr)
                KORVA_DELETE(m_Renderer, kMemTerrain);
            if (m_Data != nullptr)
                DestroySingleObject(m_Data);
            for (Korva::Material* material : m_Materials)
                DestroySingleObject(material);
        }
        LitSceneGLTest::TearDown();
    }

    // A 200 x 10 x 200 terrain at the origin with one tree prototype: a box 2 wide and 6 high,
    // standing on the ground, drawn with the bark material.
    TreeDatabase& Forest(bool billboardShader = true)
    {
        // When this is left out the renderer finds no billboard shader and ends up without a
        // billboard material; the picture and bark shaders are registered either way.
        if (billboardShader)
            scene.mapper->AddShader(*scene.MakeShader(TreeShaderTexts::kBillboardTree));
        scene.mapper->AddShader(*scene.MakeShader(TreeShaderTexts::kTreePicture));
        Shader* bark = scene.MakeShader(TreeShaderTexts::Bark());
        scene.mapper->AddShader(*bark);
        Korva::Material* material = Korva::Material::CreateMaterial(*bark, 0);
        m_Materials.push_back(material);
        Mesh* mesh = scene.MakeMesh();
        EXPECT_TRUE(BuildBuiltinPrimitiveMesh(*mesh, "Cube.fbx"));
        Matrix4x4f shape;
        shape.SetTRS(Vector3f(0.0f, 3.0f, 0.0f), Quaternionf::identity, Vector3f(2.0f, 6.0f, 2.0f));
        mesh->CopyTransformed(*mesh, shape);
        // The prototype is measured from these bounds, so they have to follow the transformed
        // vertices.
        mesh->RecalculateBounds();
        Korva::GameObject* prefab = scene.AddMeshObject("Pine", *mesh, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f::one, material);
        // Switched off so that the scene does not draw the prefab itself at the origin; it serves
        // as the pattern for the trees.
        prefab->Deactivate(kNormalDeactivate);
        m_Data = TerrainData::CreateFromCode();
        m_Data->GetHeightmap().SetResolution(33);
        // AtWorld divides by this 200, so the two have to change together.
        m_Data->GetHeightmap().SetSize(Vector3f(200.0f, 10.0f, 200.0f));
        std::vector<TreePrototype> prototypes(1);
        prototypes[0].prefab = PPtr<Korva::GameObject>(prefab);
        TreeDatabase& database = m_Data->GetTreeDatabase();
        database.SetTreePrototypes(prototypes);
        return database;
    }
    // Turns world units into the fractions the database stores: x 100 becomes 0.5. Right just
    // while the terrain measures 200 by 200. Prototype index and scales keep the defaults of
    // TreeInstance.
    static TreeInstance AtWorld(float x, float z)
    {
        TreeInstance tree;
        tree.position = Vector3f(x / 200.0f, 0.0f, z / 200.0f);
        // White times white leaves the material's own colour unchanged.
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        return tree;
    }
    // The renderer takes in the trees the database holds now; one added later has to go through
    // InjectTree. Call this once per test, since TearDown deletes just the renderer m_Renderer
    // points to.
    TreeRenderer& Made(TreeDatabase& database)
    {
        m_Renderer = KORVA_NEW(TreeRenderer, kMemTerrain)(database, Vector3f(0.0f, 0.0f, 0.0f), -1);
        return *m_Renderer;
    }
    // The camera as the current one, drawing the pass.
    void Pass(Camera& camera, float billboardDistance, float treeDistance, float crossFade, int layer = 0)
    {
        GetRenderManager().SetCurrentCamera(camera.GetInstanceID());
        // Drops what the previous pass queued, so that the renderer count read afterwards belongs
        // to this pass alone.
        camera.GetIntermediateRenderers().Clear();
        m_Renderer->Render(camera, m_Lights, billboardDistance, treeDistance, crossFade, 50, layer);
    }
    // The properties on the tree's first mesh renderer. The tree must have one: without any, first
    // is -1 and is no valid index.
    const MaterialPropertyBlock* Block(int instance) const
    {
        const TreeRenderer::InstanceRenderers& entry = m_Renderer->GetInstanceRenderers()[instance];
        return m_Renderer->GetTreeSceneNodes()[entry.first].renderer->GetCustomProperties();
    }
    // For reading the shadow flags, with the same precondition as Block. Inside the fixture this
    // name hides the engine class MeshRenderer.
    const BaseRenderer* MeshRenderer(int instance) const
    {
        return m_Renderer->GetTreeSceneNodes()[m_Renderer->GetInstanceRenderers()[instance].first].renderer;
    }

    // Set by Forest and still null when a test has not called it.
    TerrainData* m_Data = nullptr;
    TreeRenderer* m_Renderer = nullptr;
    // Materials made with CreateMaterial; add new ones here so that TearDown destroys them.
    std::vector<Korva::Material*> m_Materials;
    // Handed to every pass, and empty unless a test fills it.
    dynamic_array<Light*> m_Lights = dynamic_array<Light*>(kMemTerrain);
};
}

using TreeRendererGLTests::TreeRendererGL;

TEST_F(TreeRendererGL, TheBandFadesMeshTreesAndBendsThemLessAndFarTreesBecomeBillboards)
{
    TreeDatabase& database = Forest();
    database.AddTree(AtWorld(100.0f, 80.0f));  // 20 ahead: a whole mesh tree
    database.AddTree(AtWorld(100.0f, 95.0f));  // 35 ahead: halfway through the band
    database.AddTree(AtWorld(100.0f, 120.0f)); // 60 ahead: a billboard
    database.AddTree(AtWorld(100.0f, 10.0f));  // 50 behind: out of view, left to the camera's culling
    TreeRenderer& renderer = Made(database);
    // Without this material there would be no billboards and no band to test.
    ASSERT_NE(renderer.GetBillboardMaterial(), nullptr);

    // A steady wind of strength 1 along +z.
    Korva::GameObject* windObject = scene.MakeGameObject("Wind", Vector3f(0.0f, 0.0f, 0.0f));
    WindZone* wind = scene.Make<WindZone>(kWindZoneClassID);
    wind->Reset();
    // With pulse and turbulence at zero the wind does not vary over time, so the lean angles can
    // be compared with fixed numbers.
    wind->m_WindPulseMagnitude = 0.0f;
    wind->m_WindTurbulence = 0.0f;
    windObject->AddComponentInternal(wind);
    windObject->Activate();

    Camera& eye = *scene.MakeCamera(Vector3f(100.0f, 2.0f, 60.0f), 0.3f, 1000.0f);
    // The band runs from 30 to 40, so the tree at 35 is at its middle, where the smooth fall from
    // 1 to 0 is at 0.5.
    Pass(eye, 30.0f, 100.0f, 10.0f);
    // The pass has already written its properties, so the checks still see the wind, while later
    // passes no longer do.
    wind->GetGameObjectPtr()->Deactivate(kNormalDeactivate);

    EXPECT_FLOAT_EQ(renderer.GetCrossFadeLength(), 10.0f);
    // The band ends at 30 + 10 = 40, and 40 squared is 1600.
    EXPECT_FLOAT_EQ(renderer.GetSqrCrossFadeEndDistance(), 1600.0f);
    // A listed mesh tree need not be in view or within the band: tree 3 stands 50 behind the
    // camera, past the band's end at 40, and is still listed.
    EXPECT_EQ(renderer.GetFullTrees(), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(renderer.GetRenderedBatches().empty()) << "the leaf is near";

    // Halfway through the band: squash 0.04 x 0.5 + 0.5, no shadows, half the lean.
    EXPECT_FLOAT_EQ(*Block(0)->FindFloat(TreeRendererGLTests::Name("_SquashAmount")), 1.0f);
    EXPECT_NEAR(*Block(1)->FindFloat(TreeRendererGLTests::Name("_SquashAmount")), 0.52f, 1e-5f);
    EXPECT_TRUE(MeshRenderer(0)->GetCastShadows());
    EXPECT_FALSE(MeshRenderer(1)->GetCastShadows());
    EXPECT_FALSE(MeshRenderer(1)->GetReceiveShadows());
    // A tilt by an angle a towards +z turns the up axis into (0, cos a, sin a), so atan2 of z and
    // y gives back a with its sign.
    const auto lean = [&](int instance) {
        const float* m = Block(instance)->FindMatrix(TreeRendererGLTests::Name("_TerrainEngineBendTree"));
        return std::atan2(m[1 * 4 + 2], m[1 * 4 + 1]); // the up axis, column 1: its z over its y
    };
    EXPECT_NEAR(lean(0), 7.0f * TreeRendererGLTests::kDegree, 1e-4f);
    EXPECT_NEAR(lean(1), 3.5f * TreeRendererGLTests::kDegree, 1e-4f);
    const float* windForce = Block(0)->FindVector(TreeRendererGLTests::Name("_Wind"));
    EXPECT_NEAR(windForce[2], 1.0f, 1e-5f);

    // The far tree is the one single billboard, queued with the billboard properties in order.
    Mesh* single = renderer.GetBillboardMesh();
    ASSERT_NE(single, nullptr);
    // Four corners per tree, so exactly one tree went into the mesh.
    EXPECT_EQ(single->GetVertexCount(), 4u);
    EXPECT_EQ(single->GetHideFlags(), 4);
    // Billboards are what a pass queues on the camera; the three mesh trees do not add to this
    // count.
    ASSERT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), 1u);
    const BaseRenderer* queued = eye.GetIntermediateRenderers().GetSceneNodes()[0].renderer;
    EXPECT_EQ(queued->GetMaterial(0).GetInstanceID(), renderer.GetBillboardMaterial()->GetInstanceID());
    const MaterialPropertyBlock* billboard = queued->GetCustomProperties();
    ASSERT_NE(billboard, nullptr);
    // The order is part of the check: property i of the block has to carry names[i], so adding or
    // moving a property in the renderer means changing this list.
    const char* const names[] = {"_TreeBillboardCameraRight", "_TreeBillboardCameraUp", "_TreeBillboardCameraFront", "_TreeBillboardCameraPos", "_TreeBillboardDistances"};
    ASSERT_EQ(billboard->GetPropertyCount(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(billboard->GetProperty(i).name, TreeRendererGLTests::Name(names[i])) << names[i];
    // A level camera: the atlas camera's right is +x, the factors those of pitch 0.
    const float* right = billboard->FindVector(TreeRendererGLTests::Name("_TreeBillboardCameraRight"));
    EXPECT_NEAR(right[0], 1.0f, 1e-5f);
    const float* up = billboard->FindVector(TreeRendererGLTests::Name("_TreeBillboardCameraUp"));
    EXPECT_NEAR(up[1], 1.0f, 1e-5f);
    // The fourth component holds a factor that depends on the camera's pitch, not a coordinate;
    // the same goes for the camera position below.
    EXPECT_NEAR(up[3], 0.1f, 1e-5f);
    const float* position = billboard->FindVector(TreeRendererGLTests::Name("_TreeBillboardCameraPos"));
    EXPECT_FLOAT_EQ(position[2], 60.0f);
    EXPECT_NEAR(position[3], 0.0f, 1e-5f);
    // The first component is the squared tree distance, 100 x 100.
    EXPECT_FLOAT_EQ(billboard->FindVector(TreeRendererGLTests::Name("_TreeBillboardDistances"))[0], 10000.0f);
}

// Follows batch meshes through their life: made when the leaf is first drawn, kept unchanged while
// the camera stays in the same cell around the leaf, and destroyed when the leaf is no longer
// drawn or on cleanup.
TEST_F(TreeRendererGL, BatchesLiveWhileDrawnAndResortOnlyOnACellChange)
{
    TreeDatabase& database = Forest();
    // Rows far ahead of the camera, in leaves of at most 8 trees.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 20; ++column)
            database.AddTree(AtWorld(10.0f + 9.0f * (float)column, 150.0f + 12.0f * (float)row + 0.1f * (float)column));
    TreeRenderer& renderer = Made(database);
    // The default leaf size of 500 would put the 80 trees into one leaf; rebuilding with 8 gives
    // several batches to compare.
    renderer.ReloadTrees(8);
    Camera& eye = *scene.MakeCamera(Vector3f(100.0f, 2.0f, 5.0f), 0.3f, 1000.0f);
    Transform* eyeTransform = eye.GetGameObjectPtr()->GetComponentT<Transform>();
    // From z 5 the nearest tree is 145 away and the farthest about 204, so the whole forest lies
    // between the billboard distance and the tree distance.
    Pass(eye, 30.0f, 400.0f, 0.0f);

    // A copy, because later passes change the renderer's own list while the checks still need
    // these leaves.
    const std::vector<TreeBinaryTree*> batches = renderer.GetRenderedBatches();
    ASSERT_FALSE(batches.empty());
    EXPECT_TRUE(renderer.GetFullTrees().empty());
    // Each batch queues one renderer, and no single billboards come on top.
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), batches.size());
    std::vector<int> meshIDs;
    for (TreeBinaryTree* leaf : batches)
    {
        ASSERT_NE(leaf->mesh, nullptr);
        EXPECT_EQ(leaf->meshState, 1);
        EXPECT_STREQ(leaf->mesh->GetName(), "tree billboard");
        EXPECT_EQ(leaf->mesh->GetVertexCount(), 4 * leaf->instances.size());
        EXPECT_EQ(leaf->sortIndex, leaf->targetSortIndex);
        // The meshes get destroyed further down, after which their pointers may not be followed;
        // an id can still be looked up.
        meshIDs.push_back(leaf->mesh->GetInstanceID());
        // The camera is towards -z of every leaf: the first quad is the farthest along the
        // direction of the camera's cell.
        ASSERT_GE(leaf->sortIndex, 6);
        Mesh::TemporaryIndexContainer indices(kMemTempAlloc);
        leaf->mesh->GetIndices(indices, 0);
        // Two triangles per tree make six indices.
        ASSERT_EQ(indices.size(), 6 * leaf->instances.size());
        const Vector3f& towardsCamera = SortUtility::sortDirections[leaf->sortIndex];
        // Ends up as the smallest product along the direction towards the camera, which belongs to
        // the tree farthest from it.
        float nearest = 1e9f;
        for (int instance : leaf->instances)
            nearest = std::min(nearest, Dot(database.GetInstances()[instance].position, towardsCamera));
        // An index divided by 4 gives the tree's place in the leaf's list, as each tree has four
        // corners in a row: index 13 is a corner of place 3. The list then gives the instance.
        EXPECT_EQ(Dot(database.GetInstances()[leaf->instances[indices[0] / 4]].position, towardsCamera), nearest);
        const size_t lastQuad = indices[indices.size() - 1] / 4;
        EXPECT_GE(Dot(database.GetInstances()[leaf->instances[lastQuad]].position, towardsCamera), nearest);
    }

    // A step sideways that leaves a leaf in its cell keeps its vertices and its indices: mark them.
    TreeBinaryTree* marked = nullptr;
    // Not every leaf has to keep its cell after the half-unit step, so one that does is looked
    // for; the last match is taken.
    for (TreeBinaryTree* leaf : batches)
        if (TreeLeafSortIndex(Vector3f(100.5f, 2.0f, 5.0f), leaf->bounds) == leaf->sortIndex)
            marked = leaf;
    ASSERT_NE(marked, nullptr);
    Mesh* markedMesh = marked->mesh;
    // A pattern the renderer would not write itself, so a new sort would show. The modulo keeps it
    // within the vertices: for 8 trees the 48 entries count from 47 down to 0, modulo 32, which
    // gives 15 to 0 and then 31 to 0.
    std::vector<uint32_t> reversed(6 * marked->instances.size());
    for (size_t i = 0; i < reversed.size(); ++i)
        reversed[i] = (uint32_t)(reversed.size() - 1 - i) % (4 * (uint32_t)marked->instances.size());
    ASSERT_TRUE(markedMesh->SetIndices(reversed.data(), (unsigned)reversed.size(), 0, kPrimitiveTriangles));
    eyeTransform->SetPosition(Vector3f(100.5f, 2.0f, 5.0f));
    Pass(eye, 30.0f, 400.0f, 0.0f);
    // The same mesh object has to be in place: one destroyed and made anew would have lost the
    // marked indices.
    EXPECT_EQ(marked->mesh, markedMesh);
    EXPECT_EQ(marked->meshState, 1);
    Mesh::TemporaryIndexContainer kept(kMemTempAlloc);
    markedMesh->GetIndices(kept, 0);
    EXPECT_EQ(std::vector<uint32_t>(kept.begin(), kept.end()), reversed);

    // Out of the tree distance: every batch mesh is gone at the end of the pass.
    Pass(eye, 30.0f, 60.0f, 0.0f);
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
    // The leaves themselves are still there, since nothing has reloaded or changed the tree
    // partition; just their meshes are gone.
    for (TreeBinaryTree* leaf : batches)
    {
        EXPECT_EQ(leaf->meshState, 0);
        EXPECT_EQ(leaf->mesh, nullptr);
    }
    for (int id : meshIDs)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), 0u);

    // Drawn again, then dropped by the renderer itself.
    Pass(eye, 30.0f, 400.0f, 0.0f);
    ASSERT_FALSE(renderer.GetRenderedBatches().empty());
    // Taken before the cleanup, while the mesh can still be asked for its id.
    const int again = renderer.GetRenderedBatches()[0]->mesh->GetInstanceID();
    renderer.CleanupBillboardMeshes();
    EXPECT_TRUE(renderer.GetRenderedBatches().empty());
    EXPECT_EQ(Object::IDToPointer(again), nullptr);
    // The queued renderers were made for meshes that the cleanup has destroyed, so they are
    // dropped before anything can use them.
    eye.GetIntermediateRenderers().Clear();
}

// Adding a tree can rebuild part of the partition and replace leaves that the renderer still lists
// as drawn. The test compares the listed batches with the leaves that really exist, after each
// pass and after each addition.
TEST_F(TreeRendererGL, TreesAddedBetweenPassesNeverLeaveABatchOnAReplacedLeaf)
{
    TreeDatabase& database = Forest();
    // 995 trees on one spot far ahead: one leaf, rebuilt when the sixth addition fills it.
    for (int i = 0; i < 995; ++i)
        database.AddTree(AtWorld(100.0f, 180.0f));
    TreeRenderer& renderer = Made(database);
    Camera& eye = *scene.MakeCamera(Vector3f(100.0f, 2.0f, 5.0f), 0.3f, 1000.0f);
    bool rebuilt = false;
    // The sixth addition brings the count to 1001, so twelve rounds cover additions before, at and
    // after the rebuild.
    for (int i = 0; i < 12; ++i)
    {
        // The pass comes before the addition so that a live batch exists when the tree is
        // injected.
        Pass(eye, 30.0f, 400.0f, 0.0f);
        ASSERT_FALSE(renderer.GetRenderedBatches().empty()) << i;
        std::set<const TreeBinaryTree*> leaves;
        TreeRendererGLTests::CollectLeaves(renderer.GetBinaryTree(), leaves);
        for (const TreeBinaryTree* batch : renderer.GetRenderedBatches())
            EXPECT_EQ(leaves.count(batch), 1u) << "pass " << i;
        database.AddTree(AtWorld(100.0f + 0.01f * (float)i, 180.0f));
        // AddTree changes the database alone; the renderer's partition learns of the tree here,
        // from the entry just appended.
        renderer.InjectTree(database.GetInstances().back());
        // A rebuild forgets the batches: the old leaves are gone.
        rebuilt = rebuilt || renderer.GetRenderedBatches().empty();
        // After a rebuild this list is empty and there is nothing to check; otherwise each leaf
        // listed must still hang in the current tree.
        for (const TreeBinaryTree* batch : renderer.GetRenderedBatches())
        {
            std::set<const TreeBinaryTree*> now;
            TreeRendererGLTests::CollectLeaves(renderer.GetBinaryTree(), now);
            EXPECT_EQ(now.count(batch), 1u) << "after adding tree " << i;
        }
    }
    // Makes sure the rebuild did happen, as the checks above would also pass without one.
    EXPECT_TRUE(rebuilt);
    Pass(eye, 30.0f, 400.0f, 0.0f);
    size_t batched = 0;
    for (const TreeBinaryTree* batch : renderer.GetRenderedBatches())
        batched += batch->instances.size();
    // 995 + 12 = 1007 trees, each expected in exactly one batch: a lost or doubled tree would
    // change the sum.
    EXPECT_EQ(batched, database.GetInstances().size());
    eye.GetIntermediateRenderers().Clear();
}

// Two directional lights for four slots: the first two slots take the lights, while the other two
// get a black colour and keep whatever direction they held.
TEST_F(TreeRendererGL, LightsFillTheTreeLightSlotsAndDarkenTheRest)
{
    TreeDatabase& database = Forest();
    database.AddTree(AtWorld(100.0f, 80.0f));
    Made(database);
    StoredLight sun;
    sun.type = kLightDirectional;
    sun.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    sun.intensity = 0.5f;
    ASSERT_TRUE(scene.AddLight(sun, Vector3f(0, 10, 0), AxisAngle(Vector3f(1, 0, 0), 90.0f))) << scene.Failure();
    // Starts as a copy, so it is directional too, but with its own colour, intensity and rotation,
    // so the two lights cannot be mistaken for each other.
    StoredLight fill = sun;
    fill.color = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    fill.intensity = 1.0f;
    ASSERT_TRUE(scene.AddLight(fill, Vector3f(0, 10, 0), Quaternionf::identity)) << scene.Failure();
    // The slots follow the order of this list, so the checks below read their expected values from
    // its first entry and not from sun or fill.
    m_Lights = GetLightManager().GetLights(kLightDirectional, 0);
    ASSERT_EQ(m_Lights.size(), 2u);

    // This sheet is shared beyond the test, which is why its values are saved first and put back
    // at the end.
    Tintcraft::PropertySheet& globals = *Tintcraft::g_GlobalProperties;
    const char* const directions[4] = {"_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1", "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3"};
    const char* const colors[4] = {"_TerrainTreeLightColors0", "_TerrainTreeLightColors1", "_TerrainTreeLightColors2", "_TerrainTreeLightColors3"};
    // Directions sit in entries 0 to 3 and colours in 4 to 7.
    Vector4f saved[8];
    for (int i = 0; i < 4; ++i)
    {
        saved[i] = globals.GetVector(TreeRendererGLTests::Name(directions[i]));
        saved[4 + i] = globals.GetVector(TreeRendererGLTests::Name(colors[i]));
        // No unit direction has components of 7, 8 or 9, so a slot that was written can be told
        // from one left alone. The colours start at 1 so that darkening shows.
        globals.SetVector(TreeRendererGLTests::Name(directions[i]), 7.0f, 8.0f, 9.0f, 1.0f);
        globals.SetVector(TreeRendererGLTests::Name(colors[i]), 1.0f, 1.0f, 1.0f, 1.0f);
    }

    Camera& eye = *scene.MakeCamera(Vector3f(100.0f, 2.0f, 60.0f), 0.3f, 1000.0f);
    Pass(eye, 30.0f, 100.0f, 10.0f);
    // The light shines along its z axis; the slot holds the way towards it.
    const Light* first = m_Lights[0];
    const Vector3f along = RotateVectorByQuat(first->GetGameObjectPtr()->GetComponentT<Transform>()->GetRotation(), Vector3f(0, 0, 1));
    const Vector4f d0 = globals.GetVector(TreeRendererGLTests::Name(directions[0]));
    EXPECT_NEAR(d0.x, -along.x, 1e-5f);
    EXPECT_NEAR(d0.y, -along.y, 1e-5f);
    EXPECT_NEAR(d0.z, -along.z, 1e-5f);
    // The marker had 1 here, so the 0 was written by the pass.
    EXPECT_EQ(d0.w, 0.0f);
    // The slot holds colour times intensity: for the light of intensity 0.5 a red of 1 is stored
    // as 0.5.
    const Vector4f c0 = globals.GetVector(TreeRendererGLTests::Name(colors[0]));
    EXPECT_NEAR(c0.x, first->GetColor().r * first->GetIntensity(), 1e-5f);
    EXPECT_NEAR(c0.z, first->GetColor().b * first->GetIntensity(), 1e-5f);
    for (int i = 2; i < 4; ++i)
    {
        const Vector4f c = globals.GetVector(TreeRendererGLTests::Name(colors[i]));
        EXPECT_EQ(c.x + c.y + c.z + c.w, 0.0f) << colors[i];
        const Vector4f d = globals.GetVector(TreeRendererGLTests::Name(directions[i]));
        // The marker is still there: an unused slot is switched off through its colour, and its
        // direction is not touched.
        EXPECT_EQ(d.x, 7.0f) << directions[i];
        EXPECT_EQ(d.z, 9.0f) << directions[i];
    }
    for (int i = 0; i < 4; ++i)
    {
        // Passes the address of x so that the four components are read in a row from there.
        globals.SetVector(TreeRendererGLTests::Name(directions[i]), &saved[i].x);
        globals.SetVector(TreeRendererGLTests::Name(colors[i]), &saved[4 + i].x);
    }
    // The entries point to lights that belong to the scene, so the list is emptied before the
    // scene is taken down.
    m_Lights.clear();
    eye.GetIntermediateRenderers().Clear();
}

TEST_F(TreeRendererGL, RenderTexturesGoingAwayEndTheBillboardsAndTheTreesAtTheBillboardDistance)
{
    TreeDatabase& database = Forest();
    database.AddTree(AtWorld(100.0f, 80.0f));  // 20 ahead
    database.AddTree(AtWorld(100.0f, 120.0f)); // 60 ahead
    TreeRenderer& renderer = Made(database);
    Camera& eye = *scene.MakeCamera(Vector3f(100.0f, 2.0f, 60.0f), 0.3f, 1000.0f);
    Pass(eye, 30.0f, 100.0f, 0.0f);
    EXPECT_NE(renderer.GetBillboardMesh(), nullptr);

    // A switch for the whole process. The checks up to the second call are EXPECTs, so a failing
    // one does not leave the test with render textures still off.
    RenderTexture::SetEnabled(false);
    Pass(eye, 30.0f, 100.0f, 0.0f);
    EXPECT_FALSE(renderer.GetImposterRenderTexture()->IsSupported());
    // Without an atlas the tree distance falls back to the billboard distance: 30 squared instead
    // of 100 squared.
    EXPECT_FLOAT_EQ(renderer.GetSqrTreeDistance(), 900.0f);
    // The tree 60 ahead is drawn neither as a mesh nor as a billboard.
    EXPECT_EQ(renderer.GetFullTrees(), std::vector<int>{0});
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), 0u);
    RenderTexture::SetEnabled(true);

    // Back again: a new atlas, sampled by the billboard material.
    Pass(eye, 30.0f, 100.0f, 0.0f);
    ASSERT_TRUE(renderer.GetImposterRenderTexture()->IsSupported());
    // The atlas texture was made anew, so the material has to be given the new one rather than
    // keep the old.
    EXPECT_EQ(renderer.GetBillboardMaterial()->GetTexture(TreeRendererGLTests::Name("_MainTex")), renderer.GetImposterRenderTexture()->GetTexture());
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), 1u);
    eye.GetIntermediateRenderers().Clear();
}

// A missing shader must cost the billboards and nothing else: the near tree still draws as a mesh,
// and the far one is left out.
TEST_F(TreeRendererGL, WithoutABillboardShaderNoBillboardsAreDrawn)
{
    TreeDatabase& database = Forest(false);
    database.AddTree(AtWorld(100.0f, 80.0f));  // 20 ahead
    database.AddTree(AtWorld(100.0f, 120.0f)); // 60 ahead
    TreeRenderer& renderer = Made(database);
    // Neither the billboard shader nor "Diffuse": one error, and no billboard material.
    ASSERT_EQ(log.GetLines().size(), 1u);
    EXPECT_NE(log.GetLines()[0].find("Unable to find shaders used for the terrain engine"), std::string::npos);
    log.Clear();
    EXPECT_EQ(renderer.GetBillboardMaterial(), nullptr);
    Camera& eye = *scene.MakeCamera(Vector3f(100.0f, 2.0f, 60.0f), 0.3f, 1000.0f);
    Pass(eye, 30.0f, 100.0f, 0.0f);
    EXPECT_EQ(renderer.GetFullTrees(), std::vector<int>{0});
    EXPECT_EQ(renderer.GetBillboardMesh(), nullptr);
    EXPECT_EQ(eye.GetIntermediateRenderers().GetRendererCount(), 0u);
}

namespace TreeRendererGLTests
{
// Here the terrain instance makes the tree renderers itself, so m_Renderer stays null and the test
// does not call Made or Pass.
class TreesOnScreenGL : public TreeRendererGL
{
protected:
    // The terrain is taken out of the manager before it is deleted, and both happen before the
    // base class destroys the terrain data it uses.
    void TearDown() override
    {
        if (!m_Skipped && m_Terrain != nullptr)
        {
            GetITerrainManager()->RemoveTerrain(m_Terrain);
            delete m_Terrain;
        }
        TreeRendererGL::TearDown();
    }
    TerrainInstance* m_Terrain = nullptr;
};
}

using TreeRendererGLTests::TreesOnScreenGL;

TEST_F(TreesOnScreenGL, NearTreesDrawAsMeshesAndFarOnesAsBillboards)
{
    // 0.4 of 255 is 102, the grey expected of the ground below.
    DetailShaderTexts::AddTerrainShaders(scene, "0.4");
    TreeDatabase& database = Forest();
    // A second prototype: the same box drawn with the leaf material.
    Shader* leafShader = scene.MakeShader(TreeShaderTexts::Leaf());
    scene.mapper->AddShader(*leafShader);
    Korva::Material* leaf = Korva::Material::CreateMaterial(*leafShader, 0);
    m_Materials.push_back(leaf);
    // Prefab and mesh are read out before SetTreePrototypes replaces the list they come from.
    Korva::GameObject* pine = (Korva::GameObject*)database.GetTreePrototypes()[0].prefab;
    Mesh* box = (Mesh*)database.GetPrototypes()[0].mesh;
    Korva::GameObject* fir = scene.AddMeshObject("Fir", *box, Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity, Vector3f::one, leaf);
    fir->Deactivate(kNormalDeactivate);
    std::vector<TreePrototype> prototypes(2);
    prototypes[0].prefab = PPtr<Korva::GameObject>(pine);
    prototypes[1].prefab = PPtr<Korva::GameObject>(fir);
    // Replaces the whole list, so the pine is handed in again and keeps index 0.
    database.SetTreePrototypes(prototypes);
    // Twice the size Forest sets, so AtWorld no longer fits and the lambda below divides by 400.
    m_Data->GetHeightmap().SetSize(Vector3f(400.0f, 10.0f, 400.0f));

    const auto add = [&](float x, float z, int index, float scale) {
        TreeInstance tree;
        tree.position = Vector3f(x / 400.0f, 0.0f, z / 400.0f);
        tree.index = index;
        // Scale 3 makes the box 18 high and 6 wide, scale 6 makes it 36 high and 12 wide; the
        // sampling heights of 9 and 18 further down are half of these.
        tree.widthScale = tree.heightScale = scale;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        database.AddTree(tree);
    };
    // A pine 20 ahead, left of the view's middle, and a fir 150 ahead on the right; the other
    // 1998 trees stand to the left, behind the pine and clear of the fir.
    add(190.0f, 20.0f, 0, 3.0f);
    add(215.0f, 150.0f, 1, 6.0f);
    // A fixed seed, so the picture is the same from run to run.
    std::mt19937 random(2000);
    std::uniform_real_distribution<float> across(10.0f, 175.0f);
    std::uniform_real_distribution<float> along(30.0f, 390.0f);
    for (int i = 0; i < 1998; ++i)
    {
        // Drawn in a statement of its own: two draws among one call's arguments could happen in
        // either order.
        const float x = across(random);
        add(x, along(random), i % 2, 3.0f);
    }

    Korva::GameObject* owner = scene.MakeGameObject("Terrain", Vector3f(0.0f, 0.0f, 0.0f));
    owner->Activate();
    m_Terrain = new TerrainInstance(owner);
    m_Terrain->SetTerrainData(PPtr<TerrainData>(m_Data));
    // Pine and fir are about 22 and 151 away, well clear of the band from 50 to 55, so each has a
    // definite form. The detail distance of 0 keeps detail objects out of the sampled picture.
    m_Terrain->m_TreeBillboardDistance = 50.0f;
    m_Terrain->m_TreeDistance = 400.0f;
    m_Terrain->m_TreeCrossFadeLength = 5.0f;
    m_Terrain->m_DetailObjectDistance = 0.0f;
    m_Terrain->OnEnable();
    GetITerrainManager()->AddTerrainAndSetActive(m_Terrain);

    Camera& eye = *scene.MakeCamera(Vector3f(200.0f, 3.0f, 0.0f), 0.3f, 1000.0f);
    const std::vector<uint8_t> frame = RenderFrame(kRenderPathForward);
    ASSERT_EQ(frame.size(), (size_t)kSize * kSize * 4);
    // Gives the four bytes of the pixel a world point falls on, clamped to the frame's edge. Row 0
    // is the bottom of the picture. The pointer leads into frame and is valid as long as that is.
    const auto pixel = [&](const Vector3f& world) {
        const Vector3f screen = eye.WorldToScreenPoint(world);
        const int x = std::clamp((int)screen.x, 0, kSize - 1);
        const int y = std::clamp((int)screen.y, 0, kSize - 1);
        return &frame[((size_t)y * kSize + x) * 4];
    };

    ASSERT_EQ(m_Terrain->GetRenderers().size(), 1u);
    const TreeRenderer& trees = *m_Terrain->GetRenderers()[0].trees;
    const std::vector<int>& meshTrees = trees.GetFullTrees();
    // The two trees placed by hand were added first, so their instance numbers are 0 and 1.
    EXPECT_NE(std::find(meshTrees.begin(), meshTrees.end(), 0), meshTrees.end()) << "the near pine is a mesh tree";
    EXPECT_EQ(std::find(meshTrees.begin(), meshTrees.end(), 1), meshTrees.end()) << "the far fir is not";
    // Far trees may come as leaf batches or as single billboards, depending on how the partition
    // falls, so either will do.
    EXPECT_FALSE(trees.GetRenderedBatches().empty() && trees.GetBillboardMesh() == nullptr);

    // The pine in its bark's red, the fir as its billboard's green picture.
    const uint8_t* near = pixel(Vector3f(190.0f, 9.0f, 20.0f));
    EXPECT_GT(near[0], 200);
    EXPECT_LT(near[1], 40);
    const uint8_t* far = pixel(Vector3f(215.0f, 18.0f, 150.0f));
    EXPECT_LT(far[0], 40);
    EXPECT_GT(far[1], 200);
    // Below the horizon the ground shows its grey between the trees; above, the sky.
    const uint8_t* ground = pixel(Vector3f(210.0f, 0.0f, 8.0f));
    EXPECT_NEAR(ground[0], 102, 3);
    EXPECT_NEAR(ground[2], 102, 3);
    // The last pixel of the last row, which is the top right corner.
    const uint8_t* sky = &frame[((size_t)(kSize - 1) * kSize + kSize - 1) * 4];
    EXPECT_NEAR(sky[2], 64, 3);

    // The far trees on the left are billboards (green, never red), blended over what lies
    // behind them: the atlas's clear grey (alpha 0) never reaches the screen.
    int red = 0, green = 0, atlasGrey = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const uint8_t* p = &frame[((size_t)y * kSize + x) * 4];
            // Red means a pine's bark drawn as a mesh, since the billboards show green.
            red += (p[0] > 150 && p[1] < 60) ? 1 : 0;
            green += (p[1] > 150 && p[0] < 60) ? 1 : 0;
            // The atlas's clear colour is 51 in each channel; the ground's 102 is far enough off
            // not to be counted.
            atlasGrey += (std::abs(p[0] - 51) < 4 && std::abs(p[1] - 51) < 4 && std::abs(p[2] - 51) < 4) ? 1 : 0;
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(green, 20);
    EXPECT_EQ(atlasGrey, 0);
}
