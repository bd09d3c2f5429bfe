// The tree database: removing and adding trees, the pull of positions and indices into range,
// the notifications, and the run-time prototype records made from prefabs (materials, colours,
// cut-offs, billboard shaders, sizes) with the messages for broken prefabs.
#include "Runtime/Terrain/TreeDatabase.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Terrain/TreeTestFixture.h"

namespace
{
// Exercises the tree database through a terrain asset that the shared fixture provides. The tests
// place instances or prefabs through the fixture's helpers, call one database operation, and then
// compare the stored trees or the run-time records with values worked out by hand. Notifications
// collect in gTreesHeard, where 2 stands for changed instances and 8 for changed prototypes. That
// list has to be cleared after the set-up, because setting prototypes adds an entry of its own.
class TreeDatabaseTest : public TreeFixture
{
};
}

// Runs the same five trees through four removals and checks the count returned, the trees kept in
// their old order, and the notification.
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
    // The trees at x = 0.25 and 0.75 are 0.25 from the middle and so inside a radius of 0.3, while
    // the tree at z = 0.9 is 0.4 away and stays. That is why the second row removes four of five
    // and keeps a single 0.5.
    const std::vector<Row> rows = {
        { "radius 0 takes the tree exactly there", Vector2f(0.5f, 0.5f), 0.0f, -1, 2, { 0.25f, 0.5f, 0.75f } },
        { "prototype -1 takes every kind", Vector2f(0.5f, 0.5f), 0.3f, -1, 4, { 0.5f } },
        { "prototype 1 takes only its own", Vector2f(0.5f, 0.5f), 0.3f, 1, 1, { 0.25f, 0.5f, 0.5f, 0.75f } },
        { "nothing in reach", Vector2f(0.0f, 0.0f), 0.1f, -1, 0, { 0.25f, 0.5f, 0.5f, 0.5f, 0.75f } },
    };
    for (const Row& row : rows)
    {
        // Two prototypes are needed even though their prefabs are null: a removal pulls the kept
        // indices into range, and with fewer prototypes the kind 1 trees would turn into kind 0.
        SetPrototypes({ nullptr, nullptr });
        Trees().GetInstances() = { At(0.25f, 0.5f, 0), At(0.5f, 0.5f, 0), At(0.5f, 0.5001f, 1), At(0.5f, 0.9f, 1), At(0.75f, 0.5f, 0) };
        // The two at (0.5, 0.5) exactly: one instance per kind.
        Trees().GetInstances()[3].position = Vector3f(0.5f, 0.0f, 0.5f);
        // After these two changes, instance 1 (kind 0) and instance 3 (kind 1) share the middle
        // point, and instance 2 (kind 1) stands apart at z = 0.9.
        Trees().GetInstances()[2].position.z = 0.9f;
        gTreesHeard.clear();
        EXPECT_EQ(Trees().RemoveTrees(row.point, row.radius, row.prototype), row.removed) << row.name;
        std::vector<float> keptX;
        for (const TreeInstance& tree : Trees().GetInstances())
            keptX.push_back(tree.position.x);
        EXPECT_EQ(keptX, row.keptX) << row.name;
        // A removal that hits nothing must stay silent; any other sends a single 2, however many
        // trees went.
        EXPECT_EQ(gTreesHeard, row.removed == 0 ? std::vector<int>() : std::vector<int>{ 2 }) << row.name;
    }
}

TEST_F(TreeDatabaseTest, AddTreeStandsTheClampedTreeOnTheTerrain)
{
    // Heights rising along x, to the full terrain height at the far edge.
    std::vector<float> heights(33 * 33);
    // Column x holds x / 32, so the normalised height equals the normalised x: column 16, in the
    // middle, is 0.5.
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            heights[(size_t)(z * 33 + x)] = (float)x / 32.0f;
    ASSERT_TRUE(m_Data->GetHeightmap().SetHeights(0, 0, 33, 33, heights.data(), false));
    SetPrototypes({ nullptr });
    gTreesHeard.clear();

    TreeInstance tree = At(0.5f, 0.25f);
    // A height far out of range, which AddTree must replace with the terrain's own rather than
    // clamp to 1.
    tree.position.y = 5.0f;
    Trees().AddTree(tree);
    // Out of range on both axes and in its index. It should end at x = 1, z = 0 with index 0,
    // since there is one prototype.
    TreeInstance past = At(1.5f, -0.5f, 7);
    Trees().AddTree(past);

    const std::vector<TreeInstance>& trees = Trees().GetInstances();
    ASSERT_EQ(trees.size(), 2u);
    const Heightmap& heightmap = m_Data->GetHeightmap();
    // Dividing by 50, the terrain's full height here, turns the sampled height into the stored
    // fraction. The next check pins the same value independently of the heightmap's own sampling.
    EXPECT_FLOAT_EQ(trees[0].position.y, heightmap.GetInterpolatedHeight(0.5f, 0.25f) / 50.0f);
    EXPECT_NEAR(trees[0].position.y, 0.5f, 1e-3f);
    EXPECT_EQ(trees[1].position.x, 1.0f);
    EXPECT_EQ(trees[1].position.z, 0.0f);
    EXPECT_FLOAT_EQ(trees[1].position.y, heightmap.GetInterpolatedHeight(1.0f, 0.0f) / 50.0f);
    EXPECT_EQ(trees[1].index, 0) << "pulled onto the last prototype";
    EXPECT_EQ(gTreesHeard, (std::vector<int>{ 2, 2 }));
}

// Covers an index below, above and inside the range, and the case without prototypes, where the
// last index would come out as -1 and has to be held at 0.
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
        // The stored list is changed directly instead of through SetTreePrototypes, so that no
        // refresh or notification takes place and ValidateTrees is tested alone.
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
    // The list was cleared in the last row and ValidateTrees added nothing, so the single 2 can
    // come only from this call.
    Trees().UpdateTreeInstances();
    EXPECT_EQ(gTreesHeard, (std::vector<int>{ 2 }));
}

// Uses one material whose shader names a billboard shader and one whose shader doesn't, so that
// both results of SetMaterial show up in the same record.
TEST_F(TreeDatabaseTest, PrototypeRecordsCopyTheMaterialsAndMeasureTheMesh)
{
    NewShader(kBillboard);
    Shader* softOcclusion = NewShader(kSoftOcclusion);
    Shader* plain = NewShader(kPlain);
    Korva::Material* bark = NewMaterial(*softOcclusion);
    bark->SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
    Korva::Material* leaves = NewMaterial(*plain);
    // The box has centre (2, 2, 0) and extent (1, 2, 1). It lies off the origin on x, so the width
    // must follow the far face at 3 (1.9 * 3 = 5.7) and not the box's own width of 2.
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
    // Three separate objects are expected for each material: the prefab's own, the mesh copy and
    // the billboard copy. Changing the billboard copy's shader must leave the other two alone.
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
    // The ID is taken beforehand because the refresh destroys the records, after which the
    // reference oak can't be used any more.
    Trees().RefreshPrototypes();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(oldCopy), nullptr);
    EXPECT_EQ(gTreesHeard, (std::vector<int>{ 8, 8 }));
}

// Each of the four prefabs fails at a different check in Set: no prefab, neither mesh nor
// renderer, a null material, and no mesh. Each has to log its own message once and must not stop
// the prototypes after it.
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
    // Failed prototypes keep their place in the list, so instance indices still match the stored
    // prototypes.
    ASSERT_EQ(records.size(), 4u);
    for (const TreeDatabase::Prototype& record : records)
    {
        EXPECT_TRUE(record.materials.empty());
        EXPECT_TRUE(record.imposterMaterials.empty());
        // The default size of 1 shows that Set returned before it measured the mesh.
        EXPECT_EQ(record.treeWidth, 1.0f);
    }
    // The first record never reached a mesh. The third stored its mesh before the material check
    // failed, so an empty material list is what marks it as not drawable.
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
