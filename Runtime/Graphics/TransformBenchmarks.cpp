// Transform benchmarks. World position on chains of depth 1 to 64: our walk up the parents
// against the product of the local matrices with Imath, and our cached matrix filled from a cold
// cache. Change notification over a 10,000-node subtree: our walk against a plain pointer tree
// that only sets the same two flags, and against recomputing every world matrix at once.
#include "Runtime/Graphics/Transform.h"


#include <benchmark/benchmark.h>

#include <Imath/ImathMatrix.h>
#include <Imath/ImathQuat.h>
#include <Imath/ImathVec.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
const int kSubtreeSize = 10000;
const int kBranching = 4;

Quaternionf SmallRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    const Vector3f axis = NormalizeSafe(Vector3f(uniform(random), uniform(random), uniform(random)), Vector3f::yAxis);
    const float angle = uniform(random) * 0.5f;
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// Transforms made straight from the factory: no instance IDs, no game objects.
class TransformSet
{
public:
    ~TransformSet()
    {
        for (Transform* transform : m_Transforms)
            delete_object_internal(transform);
    }

    Transform* Add(Transform* parent, std::mt19937& random)
    {
        Transform* transform = static_cast<Transform*>(Transform::PRODUCE(MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        transform->Reset();
        if (parent != nullptr)
            transform->SetParent(parent, Transform::kNoChangeMessages);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        std::uniform_real_distribution<float> scale(0.8f, 1.25f);
        transform->SetLocalTRS(Vector3f(uniform(random), uniform(random), uniform(random)), SmallRotation(random), Vector3f(scale(random), scale(random), scale(random)));
        m_Transforms.push_back(transform);
        return transform;
    }

    // Breadth-first, so that node i has the children kBranching·i + 1 ... kBranching·i + kBranching.
    Transform* BuildTree(int count, std::mt19937& random)
    {
        for (int i = 0; i < count; ++i)
            Add(i == 0 ? nullptr : m_Transforms[(size_t)((i - 1) / kBranching)], random);
        return m_Transforms.front();
    }

    Transform* BuildChain(int depth, std::mt19937& random)
    {
        Transform* leaf = nullptr;
        for (int i = 0; i < depth; ++i)
            leaf = Add(leaf, random);
        return leaf;
    }

    const std::vector<Transform*>& Transforms() const { return m_Transforms; }

private:
    std::vector<Transform*> m_Transforms;
};

// ---------------------------------------------------------------------------------------------
// World position on chains

void TransformWorldPosition_ParentWalk(benchmark::State& state)
{
    std::mt19937 random(1);
    TransformSet set;
    const Transform* leaf = set.BuildChain((int)state.range(0), random);
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf->GetPosition());
}
BENCHMARK(TransformWorldPosition_ParentWalk)->RangeMultiplier(2)->Range(1, 64);

// Baseline: build every local matrix with Imath and multiply them up to the root.
void TransformWorldPosition_ImathMatrixProduct(benchmark::State& state)
{
    std::mt19937 random(1);
    TransformSet set;
    const Transform* leaf = set.BuildChain((int)state.range(0), random);
    for (auto _ : state)
    {
        Imath::M44f world;
        for (const Transform* current = leaf; current != nullptr; current = current->GetParent())
        {
            const Vector3f& s = current->GetLocalScale();
            const Quaternionf& q = current->GetLocalRotation();
            const Vector3f& p = current->GetLocalPosition();
            Imath::M44f local = Imath::Quatf(q.w, q.x, q.y, q.z).toMatrix44();
            local.scale(Imath::V3f(s.x, s.y, s.z));
            local[3][0] = p.x;
            local[3][1] = p.y;
            local[3][2] = p.z;
            world = world * local;
        }
        benchmark::DoNotOptimize(world.translation());
    }
}
BENCHMARK(TransformWorldPosition_ImathMatrixProduct)->RangeMultiplier(2)->Range(1, 64);

// Ours through the matrix cache, the whole chain invalidated before every query.
void TransformWorldPosition_ColdMatrixCache(benchmark::State& state)
{
    std::mt19937 random(1);
    TransformSet set;
    const Transform* leaf = set.BuildChain((int)state.range(0), random);
    Transform* root = set.Transforms().front();
    for (auto _ : state)
    {
        root->SetCacheDirty();
        Matrix4x4f matrix;
        leaf->CalculateTransformMatrix(matrix);
        benchmark::DoNotOptimize(matrix.GetPosition());
    }
}
BENCHMARK(TransformWorldPosition_ColdMatrixCache)->RangeMultiplier(2)->Range(1, 64);

// ---------------------------------------------------------------------------------------------
// Change notification over a subtree

void TransformChangeNotification_SendTransformChanged(benchmark::State& state)
{
    std::mt19937 random(2);
    TransformSet set;
    Transform* root = set.BuildTree(kSubtreeSize, random);
    // Half of the game objects listen; without a game object the message goes nowhere.
    for (size_t i = 0; i < set.Transforms().size(); i += 2)
        set.Transforms()[i]->SupportedMessagesDidChange(0x8);
    for (auto _ : state)
        root->SendTransformChanged(kChangedPosition);
    state.SetItemsProcessed(state.iterations() * kSubtreeSize);
}
BENCHMARK(TransformChangeNotification_SendTransformChanged);

struct PlainNode
{
    Matrix4x4f local;
    Matrix4x4f world;
    bool cacheValid = true;
    bool hasChanged = false;
    std::vector<PlainNode*> children;
};

std::vector<std::unique_ptr<PlainNode> > BuildPlainTree(std::mt19937& random)
{
    std::vector<std::unique_ptr<PlainNode> > nodes;
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int i = 0; i < kSubtreeSize; ++i)
    {
        nodes.push_back(std::make_unique<PlainNode>());
        nodes.back()->local.SetTRS(Vector3f(uniform(random), uniform(random), uniform(random)), SmallRotation(random), Vector3f(1.1f, 0.9f, 1.0f));
        if (i > 0)
            nodes[(size_t)((i - 1) / kBranching)]->children.push_back(nodes.back().get());
    }
    return nodes;
}

void MarkSubtree(PlainNode& node)
{
    node.cacheValid = false;
    node.hasChanged = true;
    for (PlainNode* child : node.children)
        MarkSubtree(*child);
}

// Baseline: the least a subtree walk can do, on plain pointers.
void TransformChangeNotification_PlainTreeWalk(benchmark::State& state)
{
    std::mt19937 random(2);
    std::vector<std::unique_ptr<PlainNode> > nodes = BuildPlainTree(random);
    for (auto _ : state)
    {
        MarkSubtree(*nodes.front());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSubtreeSize);
}
BENCHMARK(TransformChangeNotification_PlainTreeWalk);

void RecomputeSubtree(PlainNode& node, const Matrix4x4f& parentWorld)
{
    MultiplyMatrices3x4(parentWorld, node.local, node.world);
    for (PlainNode* child : node.children)
        RecomputeSubtree(*child, node.world);
}

// Baseline: recompute every world matrix of the subtree on a change instead of invalidating.
void TransformChangeNotification_NaiveRecompute(benchmark::State& state)
{
    std::mt19937 random(2);
    std::vector<std::unique_ptr<PlainNode> > nodes = BuildPlainTree(random);
    for (auto _ : state)
    {
        RecomputeSubtree(*nodes.front(), Matrix4x4f::identity);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSubtreeSize);
}
BENCHMARK(TransformChangeNotification_NaiveRecompute);
} // namespace
