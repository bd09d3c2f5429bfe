// The tree partition: where groups split and where they cannot, ties on the plane, additions
// up to twice the leaf size, the empty root, and node bounds around the scaled tree meshes.
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Terrain/TreeTestFixture.h"

namespace
{
// Checks the partition by building it over hand-placed or random trees and looking at the nodes
// directly. The fixture's database supplies the instances, and the helpers fill it before a build
// or append to it before an addition. Each built root is held by an owning pointer whose deleter
// uses the terrain memory label, the one the builder allocates with. The cases use a leaf size of
// 500, so a leaf accepts additions until it holds 1000.
struct TreeDeleter
{
    void operator()(TreeBinaryTree* tree) const { KORVA_DELETE(tree, kMemTerrain); }
};
typedef std::unique_ptr<TreeBinaryTree, TreeDeleter> OwnedTree;

// Normalised positions map to world space through these: (0.5, 0, 0.5) becomes (600, 5, 450).
const Vector3f kTerrainPosition(100.0f, 5.0f, -50.0f);
const Vector3f kTerrainSize(1000.0f, 200.0f, 1000.0f);

class TreeBinaryTreeTest : public TreeFixture
{
protected:
    // Replaces all instances, so a root built earlier in the same test no longer matches the
    // database.
    void Place(int count, const std::function<Vector3f(int)>& position)
    {
        std::vector<TreeInstance>& trees = Trees().GetInstances();
        trees.clear();
        for (int i = 0; i < count; ++i)
        {
            TreeInstance tree;
            tree.position = position(i);
            trees.push_back(tree);
        }
    }
    OwnedTree Build() { return OwnedTree(TreeBinaryTreeBuilder::Build(Trees(), kTerrainPosition, kTerrainSize, 500)); }
    bool AddLast(TreeBinaryTree& root, const Vector3f& position)
    {
        TreeInstance tree;
        tree.position = position;
        // The instance has to be in the database first, because AddLastTree inserts whichever one
        // is last.
        Trees().GetInstances().push_back(tree);
        return TreeBinaryTreeBuilder::AddLastTree(root, kTerrainPosition, kTerrainSize, 500);
    }
};

bool Contains(const AABB& outer, const Vector3f& point)
{
    const Vector3f low = outer.GetMin(), high = outer.GetMax();
    // Centre and extent are rounded as the box grows, so a corner lying on its face may miss by a
    // tiny amount.
    const float slack = 1e-3f;
    return point.x >= low.x - slack && point.y >= low.y - slack && point.z >= low.z - slack && point.x <= high.x + slack && point.y <= high.y + slack &&
           point.z <= high.z + slack;
}

int CountLeaves(const TreeBinaryTree& node)
{
    return node.IsLeaf() ? 1 : CountLeaves(*node.left) + CountLeaves(*node.right);
}
}

TEST_F(TreeBinaryTreeTest, GroupsSplitOnlyWhenTheyOutgrowALeafAndCanBeParted)
{
    struct Row
    {
        const char* name;
        int count;
        std::function<Vector3f(int)> position;
        bool splits;
    };
    // The first two rows sit on either side of the size limit. The last two exceed it but have no
    // horizontal spread, and the height differences of the vertical line do not count.
    const std::vector<Row> rows = {
        { "501 on a line along z", 501, [](int i) { return Vector3f(0.5f, 0.0f, (float)i / 600.0f); }, true },
        { "500 on a line along z", 500, [](int i) { return Vector3f(0.5f, 0.0f, (float)i / 600.0f); }, false },
        { "1000 at one point", 1000, [](int) { return Vector3f(0.3f, 0.2f, 0.7f); }, false },
        { "1000 on one vertical line", 1000, [](int i) { return Vector3f(0.3f, (float)i / 1000.0f, 0.7f); }, false },
    };
    for (const Row& row : rows)
    {
        Place(row.count, row.position);
        OwnedTree root = Build();
        // Fatal on a mismatch, since the checks for a split root go on to dereference its
        // children.
        ASSERT_EQ(!root->IsLeaf(), row.splits) << row.name;
        if (!row.splits)
        {
            EXPECT_EQ((int)root->instances.size(), row.count) << row.name;
            continue;
        }
        EXPECT_TRUE(root->instances.empty()) << row.name;
        EXPECT_EQ(root->plane.normal, Vector3f(0.0f, 0.0f, 1.0f)) << row.name;
        EXPECT_TRUE(root->left->IsLeaf() && root->right->IsLeaf()) << row.name;
        EXPECT_EQ(root->left->instances.size() + root->right->instances.size(), 501u) << row.name;
    }
}

TEST_F(TreeBinaryTreeTest, TreesOnThePlaneGoToTheRightChild)
{
    // Three rows along x; the plane passes through the middle row exactly.
    Place(600, [](int i) { return Vector3f((float)(i % 3) * 0.25f, 0.0f, 0.5f + (float)(i / 3) * 1e-4f); });
    // The rows stand at world x = 100, 350 and 600, and the plane at 350. Depth spans only about
    // 20 units, so x is the longer axis; the 200 trees at 600 go left and the other 400 right.
    OwnedTree root = Build();
    ASSERT_FALSE(root->IsLeaf());
    ASSERT_EQ(root->plane.normal, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(root->left->instances.size(), 200u);
    EXPECT_EQ(root->right->instances.size(), 400u);
    for (int index : root->right->instances)
        EXPECT_LE(Trees().GetInstances()[(size_t)index].position.x, 0.25f);
}

TEST_F(TreeBinaryTreeTest, ALeafTakesTreesUpToTwiceItsSizeAndAnEmptyRootItsFirst)
{
    // With a count of zero the position function is never called, so a null one will do.
    Place(0, nullptr);
    OwnedTree empty = Build();
    EXPECT_TRUE(empty->IsLeaf());
    EXPECT_TRUE(empty->instances.empty());
    ASSERT_TRUE(AddLast(*empty, Vector3f(0.5f, 0.0f, 0.5f)));
    EXPECT_EQ(empty->instances, std::vector<int>{ 0 });
    // The box must be centred on the tree itself; one grown from the empty root's zero box would
    // have its centre halfway to the world origin.
    EXPECT_EQ(empty->bounds.m_Center, Vector3f(600.0f, 5.0f, 450.0f));

    // Trees at one point cannot be parted, which gives a single leaf of 999, one short of the
    // limit.
    Place(999, [](int) { return Vector3f(0.3f, 0.0f, 0.7f); });
    OwnedTree full = Build();
    ASSERT_TRUE(full->IsLeaf());
    // Stands in for a leaf that has been drawn. No mesh is attached, so the addition only has to
    // reset the two values.
    full->meshState = 1;
    full->sortIndex = 4;
    EXPECT_TRUE(AddLast(*full, Vector3f(0.3f, 0.0f, 0.7f))) << "999 + 1";
    EXPECT_EQ(full->instances.size(), 1000u);
    EXPECT_EQ(full->sortIndex, -1);
    EXPECT_EQ(full->meshState, 0);
    // The leaf is at the limit and refuses, although the instance has already joined the database.
    EXPECT_FALSE(AddLast(*full, Vector3f(0.3f, 0.0f, 0.7f))) << "1000 + 1";
    EXPECT_EQ(full->instances.size(), 1000u);
}

TEST_F(TreeBinaryTreeTest, EveryNodeEnclosesTheScaledMeshBoxesBelowIt)
{
    Shader* softOcclusion = NewShader(kSoftOcclusion);
    Korva::Material* bark = NewMaterial(*softOcclusion);
    // The oak's box is off centre and the fir's reaches below its origin, so bounds that ignored
    // the box centre would fail.
    SetPrototypes({ Prefab("Oak", BoxMesh(Vector3f(1, 0, -1), Vector3f(3, 4, 1)), { bark }),
                    Prefab("Fir", BoxMesh(Vector3f(-0.5f, -1, -0.5f), Vector3f(0.5f, 9, 0.5f)), { bark }) });
    std::mt19937 random(165);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Every even tree gets z = 0 and lies on the terrain's edge, while the odd ones spread over
    // its whole depth.
    Place(3000, [&](int i) { return Vector3f(unit(random), unit(random), unit(random) * (float)(i % 2)); });
    for (size_t i = 0; i < Trees().GetInstances().size(); ++i)
    {
        // Scales run from 0.5 to 2.5 and are set before the build, because the node bounds are
        // computed from them there.
        TreeInstance& tree = Trees().GetInstances()[i];
        tree.index = (int)(i % 2);
        tree.widthScale = 0.5f + unit(random) * 2.0f;
        tree.heightScale = 0.5f + unit(random) * 2.0f;
    }
    OwnedTree root = Build();
    // With at most 500 trees in a leaf, 3000 trees need at least six.
    EXPECT_GE(CountLeaves(*root), 6);

    const std::vector<TreeInstance>& trees = Trees().GetInstances();
    const std::vector<TreeDatabase::Prototype>& records = Trees().GetPrototypes();
    // A std::function rather than a plain lambda, so that the body can call itself through the
    // captured name.
    std::function<void(const TreeBinaryTree&, std::vector<int>&)> check = [&](const TreeBinaryTree& node, std::vector<int>& below) {
        std::vector<int> mine = node.instances;
        if (!node.IsLeaf())
        {
            EXPECT_TRUE(node.instances.empty());
            // The children append their trees to this list, so the loop below tests the node
            // against everything beneath it, not just its own instances.
            check(*node.left, mine);
            check(*node.right, mine);
        }
        else
            EXPECT_LE(node.instances.size(), 500u);
        for (int index : mine)
        {
            const TreeInstance& tree = trees[(size_t)index];
            const AABB& local = records[(size_t)tree.index].bounds;
            const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
            const Vector3f world = kTerrainPosition + Scale(tree.position, kTerrainSize);
            // The lowest and highest corners suffice: a box that holds both holds everything
            // between them.
            EXPECT_TRUE(Contains(node.bounds, world + Scale(local.GetMin(), scale))) << index;
            EXPECT_TRUE(Contains(node.bounds, world + Scale(local.GetMax(), scale))) << index;
        }
        below.insert(below.end(), mine.begin(), mine.end());
    };
    std::vector<int> all;
    check(*root, all);
    // A tree lost in a split, or handed to both children, would change this total.
    EXPECT_EQ(all.size(), 3000u);
}
