// The tree partition: halving groups of trees along their longer horizontal axis until the
// leaves are small, and single additions that keep leaves within twice that.
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// Sorts a terrain's trees into a binary tree of index lists, with world-space bounds on each node.
// Building starts with one root that lists every instance, then halves lists recursively, moving
// the indices down so that only leaves keep them. A later addition walks down by the same plane
// test and widens the bounds on its way. Both paths read the database's instances by index, so the
// nodes hold good only while that order stays unchanged.
Vector3f WorldPosition(const TreeInstance& instance, const Vector3f& position, const Vector3f& size)
{
    return position + Scale(instance.position, size);
}

TreeBinaryTree* NewNode(TreeDatabase* database)
{
    return KORVA_NEW(TreeBinaryTree, kMemTerrain)(database);
}
}

TreeBinaryTree::~TreeBinaryTree()
{
    // The node owns its mesh and both children; deleting a child runs this destructor again, so
    // deleting the root frees the whole partition.
    if (mesh != nullptr)
        DestroySingleObject(mesh);
    if (right != nullptr)
        KORVA_DELETE(right, kMemTerrain);
    if (left != nullptr)
        KORVA_DELETE(left, kMemTerrain);
}

namespace TreeBinaryTreeBuilder
{
void EncapsulateBounds(AABB& bounds, const TreeInstance& instance, const std::vector<TreeDatabase::Prototype>& prototypes, const Vector3f& position,
                       const Vector3f& size)
{
    const Vector3f world = WorldPosition(instance, position, size);
    // An index past the records (no prototypes) has no mesh: only its position counts.
    AABB local = AABB::zero;
    if (instance.index >= 0 && instance.index < (int)prototypes.size())
        local = prototypes[(size_t)instance.index].bounds;
    // Width scales both horizontal axes and height the vertical one. A local box from (1, 0, -1)
    // to (3, 4, 1) at width 2 and height 1 reaches from (2, 0, -2) to (6, 4, 2) around the tree's
    // position.
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    bounds.Encapsulate(world + Scale(local.m_Center - local.m_Extent, scale));
    bounds.Encapsulate(world + Scale(local.m_Center + local.m_Extent, scale));
}

AABB CalculateBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices, const std::vector<TreeDatabase::Prototype>& prototypes,
                     const Vector3f& position, const Vector3f& size)
{
    // Starts as a point at the first tree rather than at zero, which would pull the world origin
    // into the box. The index list must therefore not be empty.
    AABB bounds(WorldPosition(instances[(size_t)indices[0]], position, size), Vector3f::zero);
    for (int index : indices)
        EncapsulateBounds(bounds, instances[(size_t)index], prototypes, position, size);
    return bounds;
}

AABB CalculatePosBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices, const Vector3f& position, const Vector3f& size)
{
    AABB bounds(WorldPosition(instances[(size_t)indices[0]], position, size), Vector3f::zero);
    for (int index : indices)
        bounds.Encapsulate(WorldPosition(instances[(size_t)index], position, size));
    return bounds;
}

TreeBinaryTree* Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size, int maxLeafSize)
{
    TreeBinaryTree* root = NewNode(&database);
    const size_t count = database.GetInstances().size();
    // An empty database gives a leaf without trees; Split must not see it, since the bounds are
    // seeded from the first index.
    if (count == 0)
        return root;
    root->instances.resize(count);
    for (size_t i = 0; i < count; ++i)
        root->instances[i] = (int)i;
    Split(*root, position, size, maxLeafSize);
    return root;
}

void Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int maxLeafSize)
{
    const std::vector<TreeInstance>& instances = node.database->GetInstances();
    node.bounds = CalculateBounds(instances, node.instances, node.database->GetPrototypes(), position, size);
    if ((int)node.instances.size() <= maxLeafSize)
        return;
    // Positions alone decide the split: mesh extents would give even coinciding trees a spread and
    // shift the centre.
    const AABB spread = CalculatePosBounds(instances, node.instances, position, size);
    // Every tree on one spot (or one vertical line): no plane can part them.
    if (std::fabs(spread.m_Extent.x) < 1e-6f && std::fabs(spread.m_Extent.z) < 1e-6f)
        return;
    const Vector3f axis = spread.m_Extent.x > spread.m_Extent.z ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, 1.0f);
    // The plane crosses the middle of the spread, not the median tree. With x from 100 to 600 it
    // lies at x = 350, however many trees stand on either side.
    node.plane = Plane(axis, -Dot(axis, spread.m_Center));

    std::vector<int> positive;
    std::vector<int> negative;
    for (int index : node.instances)
    {
        if (node.plane.GetDistanceToPoint(WorldPosition(instances[(size_t)index], position, size)) > 0.0f)
            positive.push_back(index);
        else
            negative.push_back(index);
    }
    // Rounding can leave all trees of a very narrow spread on one side. The node then stays a leaf
    // with its list intact, since nothing has been moved yet.
    if (positive.empty() || negative.empty())
        return;

    node.instances.clear();
    node.instances.shrink_to_fit();
    // Both children are set together, as IsLeaf looks at the left one only. Neither is empty, so
    // each recursion works on a shorter list and comes to an end.
    node.left = NewNode(node.database);
    node.left->instances.swap(positive);
    node.right = NewNode(node.database);
    node.right->instances.swap(negative);
    Split(*node.left, position, size, maxLeafSize);
    Split(*node.right, position, size, maxLeafSize);
}

// The caller appends the tree to the database first; its index is taken from the end of the
// instances.
bool AddLastTree(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int maxLeafSize)
{
    const std::vector<TreeInstance>& instances = node.database->GetInstances();
    if (instances.empty())
        return false;
    const int last = (int)instances.size() - 1;
    const TreeInstance& tree = instances.back();
    const std::vector<TreeDatabase::Prototype>& prototypes = node.database->GetPrototypes();
    // Done at every level on the way down, so each ancestor encloses the new tree; the bounds stay
    // widened even if the leaf then refuses it.
    EncapsulateBounds(node.bounds, tree, prototypes, position, size);

    if (!node.IsLeaf())
    {
        // The same strict comparison as in Split, so a tree exactly on the plane goes right here
        // too.
        const bool positive = node.plane.GetDistanceToPoint(WorldPosition(tree, position, size)) > 0.0f;
        return AddLastTree(positive ? *node.left : *node.right, position, size, maxLeafSize);
    }

    node.sortIndex = -1;
    if (node.meshState != 0)
    {
        // The batched mesh lacks the new tree, so it is dropped and marked invalid. This comes
        // before the size check, so a refused tree discards it as well.
        node.meshState = 0;
        if (node.mesh != nullptr)
            DestroySingleObject(node.mesh);
        node.mesh = nullptr;
    }
    if (node.instances.empty())
    {
        node.instances.push_back(last);
        // Recomputed from scratch, because an empty root's bounds began as a zero box at the world
        // origin.
        node.bounds = CalculateBounds(instances, node.instances, prototypes, position, size);
        return true;
    }
    // Past twice the leaf size the billboard mesh would outgrow its 16-bit indices.
    if ((int)node.instances.size() >= 2 * maxLeafSize)
        return false;
    node.instances.push_back(last);
    EncapsulateBounds(node.bounds, tree, prototypes, position, size);
    return true;
}
}
