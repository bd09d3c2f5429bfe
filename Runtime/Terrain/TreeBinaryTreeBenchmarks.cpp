// Building the tree partition for 100,000 trees in leaves of 500 against inserting the same
// boxes one by one into the rigid-body library's dynamic bounding-volume tree.
#include <benchmark/benchmark.h>

#include <random>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Terrain/TreeBinaryTree.h"

namespace
{
// Times a full build of the partition against one-by-one insertion into Bullet's dynamic tree,
// over the same 100,000 positions. Both benchmarks draw on one static forest that is filled on
// first use, outside the timed loops. Each iteration starts from an empty structure and ends by
// destroying it, so teardown counts in both timings.
const Vector3f kForestPosition(-500.0f, 0.0f, -500.0f);
const Vector3f kForestSize(2000.0f, 300.0f, 2000.0f);

TreeDatabase& GetForest()
{
    static TreeDatabase forest;
    if (forest.GetInstances().empty())
    {
        StartEngineClassesOnce();
        // A fixed seed, so that runs of the same build measure the same forest.
        std::mt19937 random(100000);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        forest.GetInstances().resize(100000);
        // Heights use a tenth of the range: up to 30 units of the 300, against 2000 along x and z.
        for (TreeInstance& tree : forest.GetInstances())
            tree.position = Vector3f(unit(random), unit(random) * 0.1f, unit(random));
    }
    return forest;
}

void BM_TreeBinaryTreeBuild100k(benchmark::State& state)
{
    TreeDatabase& forest = GetForest();
    for (auto _ : state)
    {
        TreeBinaryTree* root = TreeBinaryTreeBuilder::Build(forest, kForestPosition, kForestSize, 500);
        benchmark::DoNotOptimize(root->bounds);
        KORVA_DELETE(root, kMemTerrain);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 100000);
}
BENCHMARK(BM_TreeBinaryTreeBuild100k)->Unit(benchmark::kMillisecond);

void BM_TreeBinaryTreeBuild100kBulletDbvtBaseline(benchmark::State& state)
{
    TreeDatabase& forest = GetForest();
    for (auto _ : state)
    {
        btDbvt tree;
        for (const TreeInstance& instance : forest.GetInstances())
        {
            const Vector3f world = kForestPosition + Scale(instance.position, kForestSize);
            const btVector3 point(world.x, world.y, world.z);
            // Each tree goes in as a box without extent, its lower and upper corners being the
            // same point.
            tree.insert(btDbvtVolume::FromMM(point, point), nullptr);
        }
        benchmark::DoNotOptimize(tree.m_root);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 100000);
}
BENCHMARK(BM_TreeBinaryTreeBuild100kBulletDbvtBaseline)->Unit(benchmark::kMillisecond);
}
