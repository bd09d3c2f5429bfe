// TreeBinaryTree: the binary space partition a tree renderer sorts its terrain's trees into, so
// that far or hidden groups are rejected at once and a leaf of far trees draws as one billboard
// mesh; and TreeBinaryTreeBuilder, which builds it and adds single trees to it.
#pragma once

#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;

struct TreeBinaryTree
{
    explicit TreeBinaryTree(TreeDatabase* owner) : database(owner) {}
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;
    ~TreeBinaryTree();

    bool IsLeaf() const { return left == nullptr; }

    TreeDatabase* database;
    // Indices into the database's instances; only leaves hold any.
    std::vector<int> instances;
    // Around every tree below, mesh extents included, in world space.
    AABB bounds = AABB::zero;
    // The leaf's batched billboard mesh, owned.
    Mesh* mesh = nullptr;
    // The renderer's: the sort direction of the mesh's indices (-1 to rebuild), the one the
    // latest pass chose, and whether the mesh is valid for this pass (1) or the last (-1).
    int sortIndex = 0;
    int targetSortIndex = 0;
    int meshState = 0;
    Plane plane = Plane(0.0f, 0.0f, 0.0f, 0.0f);
    // Positive side of the plane, and the rest (ties on the plane go right).
    TreeBinaryTree* left = nullptr;
    TreeBinaryTree* right = nullptr;
};

namespace TreeBinaryTreeBuilder
{
// A new root the caller owns; every leaf holds at most maxLeafSize trees.
TreeBinaryTree* Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size, int maxLeafSize);
// Inserts the database's last instance below the node; false when its leaf is full (twice
// the leaf size), and the caller rebuilds.
bool AddLastTree(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int maxLeafSize);
void Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int maxLeafSize);

AABB CalculateBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices, const std::vector<TreeDatabase::Prototype>& prototypes,
                     const Vector3f& position, const Vector3f& size);
AABB CalculatePosBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices, const Vector3f& position, const Vector3f& size);
void EncapsulateBounds(AABB& bounds, const TreeInstance& instance, const std::vector<TreeDatabase::Prototype>& prototypes, const Vector3f& position,
                       const Vector3f& size);
}
