// Costs over whole hierarchies, with the sizes doubling from 1k to 16k so that the growth shows:
// activating a chain, cloning it, waking it as loaded, re-parenting it while active, and
// detaching the children of a flat root one by one from the back. The baseline is a plain
// pointer tree walked once per operation, setting a flag on every node: the least that any
// operation touching every node costs.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LoadedHierarchyTestSupport.h"
#include "Tests/Framework/BenchmarkChildProcess.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Times operations over whole hierarchies of engine objects, and over plain pointer trees as the
// yardstick. Each function sets up its hierarchy outside the timed span, repeats one operation and
// reports iterations times the size argument as items processed, so that results compare per node
// across sizes. The constant after each function registers it as a side effect of its own
// initialisation, which needs no call from elsewhere. Engine benchmarks must start the engine
// classes before they create an object, and destroy what they build, since every size of a
// benchmark works on the same global registry of objects.
Transform& TransformOf(Korva::GameObject& gameObject) { return *gameObject.GetComponentT<Transform>(); }

using loadedhierarchytest::BuildUnawake;
using loadedhierarchytest::WakeAsLoaded;

// The object list only carries the new objects from building to waking. The caller owns the
// returned root and must destroy it with DestroyObjectHighLevel. With chain false the result is
// the flat root that the detach benchmark takes apart.
Korva::GameObject* BuildAwake(int count, bool chain)
{
    std::vector<Object*> objects;
    Korva::GameObject* root = BuildUnawake(count, chain, objects);
    WakeAsLoaded(objects);
    return root;
}

void HierarchyActivateChain(benchmark::State& state)
{
    StartEngineClassesOnce();
    Korva::GameObject* root = BuildAwake((int)state.range(0), true);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Activate needs an inactive chain each time. Without this untimed step it would be called
        // on a root that is already active, and no activation would be measured.
        root->Deactivate(kNormalDeactivate);
        state.ResumeTiming();
        root->Activate();
    }
    DestroyObjectHighLevel(root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Range with a multiplier of 2 gives 1024, 2048, 4096, 8192 and 16384; the two Arg calls add 32768
// and 65536, where a cost that grows faster than the node count stands out.
benchmark::internal::Benchmark* const kHierarchyActivateChainRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyActivateChain", &HierarchyActivateChain, 1)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Arg(1 << 15)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

void HierarchyCloneChain(benchmark::State& state)
{
    StartEngineClassesOnce();
    Korva::GameObject* root = BuildAwake((int)state.range(0), true);
    for (auto _ : state)
    {
        Object* clone = CloneObject(*root);
        state.PauseTiming();
        // Destroyed untimed and within the iteration, so that only the cloning counts and the
        // scene does not grow by one more chain per iteration.
        DestroyObjectHighLevel(clone);
        state.ResumeTiming();
    }
    DestroyObjectHighLevel(root);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
benchmark::internal::Benchmark* const kHierarchyCloneChainRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyCloneChain", &HierarchyCloneChain, 1)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Arg(1 << 15)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

void HierarchyWakeLoadedChain(benchmark::State& state)
{
    StartEngineClassesOnce();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Object*> objects;
        // Objects can be woken as loaded just once, so each iteration needs a newly built chain.
        Korva::GameObject* root = BuildUnawake((int)state.range(0), true, objects);
        state.ResumeTiming();
        WakeAsLoaded(objects);
        state.PauseTiming();
        DestroyObjectHighLevel(root);
        // Timing has to be running again when the body ends, because the benchmark library stops
        // it itself after the last iteration.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
benchmark::internal::Benchmark* const kHierarchyWakeLoadedChainRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyWakeLoadedChain", &HierarchyWakeLoadedChain, 1)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Arg(1 << 15)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

// Under another parent and back, active throughout: four change messages over the chain and the
// active state checked over it, each way.
void HierarchyReparentActiveChain(benchmark::State& state)
{
    StartEngineClassesOnce();
    Korva::GameObject* root = BuildAwake((int)state.range(0), true);
    Korva::GameObject& holder = CreateGameObject("Holder", "Transform", nullptr);
    for (auto _ : state)
    {
        TransformOf(*root).SetParent(&TransformOf(holder));
        // Going back to no parent restores the starting state, so no untimed step is needed. One
        // item is therefore a node moved both ways, not one move.
        TransformOf(*root).SetParent(nullptr);
    }
    // After the last iteration the chain is a root again and not under the holder, so the two are
    // destroyed separately.
    DestroyObjectHighLevel(root);
    DestroyObjectHighLevel(&holder);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
benchmark::internal::Benchmark* const kHierarchyReparentActiveChainRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyReparentActiveChain", &HierarchyReparentActiveChain, 1)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Arg(1 << 15)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

void HierarchyDetachFlatChildrenFromTheBack(benchmark::State& state)
{
    StartEngineClassesOnce();
    for (auto _ : state)
    {
        state.PauseTiming();
        Korva::GameObject* root = BuildAwake((int)state.range(0), false);
        Transform& rootTransform = TransformOf(*root);
        // Remembered before the detaching: once a child has no parent, the root no longer leads to
        // it, and it could not be found for destruction.
        std::vector<Korva::GameObject*> children;
        for (int i = 0; i < rootTransform.GetChildrenCount(); ++i)
            children.push_back(rootTransform.GetChild(i)->GetGameObjectPtr());
        state.ResumeTiming();
        // The child count is read again on each turn as it shrinks: three children are detached at
        // indices 2, 1 and 0, so no sibling ever stands behind the one that leaves.
        while (rootTransform.GetChildrenCount() > 0)
            rootTransform.GetChild(rootTransform.GetChildrenCount() - 1)->SetParent(nullptr);
        state.PauseTiming();
        for (Korva::GameObject* child : children)
            DestroyObjectHighLevel(child);
        DestroyObjectHighLevel(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
benchmark::internal::Benchmark* const kHierarchyDetachFlatChildrenFromTheBackRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyDetachFlatChildrenFromTheBack", &HierarchyDetachFlatChildrenFromTheBack, 1)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Arg(100000)->Unit(benchmark::kMillisecond);

// Baseline: a plain pointer chain, one flag set per node in one walk.
struct PlainHierarchyNode
{
    // Links do not own. The nodes belong to the vector of unique pointers in the benchmark, so
    // freeing a long chain does not recurse from node to node.
    PlainHierarchyNode* parent = nullptr;
    std::vector<PlainHierarchyNode*> children;
    bool active = false;
};

void HierarchyPlainPointerChainWalk(benchmark::State& state)
{
    const int count = (int)state.range(0);
    std::vector<std::unique_ptr<PlainHierarchyNode>> nodes;
    // The loop includes count itself: for 1024 it makes 1025 nodes, a head and the 1024 below it
    // that are counted as items.
    for (int i = 0; i <= count; ++i)
    {
        nodes.push_back(std::make_unique<PlainHierarchyNode>());
        if (i > 0)
        {
            nodes[(size_t)i]->parent = nodes[(size_t)i - 1].get();
            nodes[(size_t)i - 1]->children.push_back(nodes[(size_t)i].get());
        }
    }
    bool flag = false;
    for (auto _ : state)
    {
        // Flipped for each walk, so that every pass writes a value that differs from the stored
        // one.
        flag = !flag;
        // An explicit stack instead of recursion, so the depth of 65536 costs no call stack. In a
        // chain it holds one node at a time, as each node popped pushes one child.
        std::vector<PlainHierarchyNode*> pending { nodes.front().get() };
        while (!pending.empty())
        {
            PlainHierarchyNode* node = pending.back();
            pending.pop_back();
            node->active = flag;
            for (PlainHierarchyNode* child : node->children)
                pending.push_back(child);
        }
        // Makes the compiler treat the written flags as read by someone; otherwise it could drop
        // the stores, and with them the work being timed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
benchmark::internal::Benchmark* const kHierarchyPlainPointerChainWalkRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyPlainPointerChainWalk", &HierarchyPlainPointerChainWalk, 1)->RangeMultiplier(2)->Range(1 << 10, 1 << 14)->Arg(1 << 15)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

// A chain built as a script builds it, each new game object put under the last one keeping its
// world pose (`transform.parent = previous`), timed over the re-parenting alone, at 4k, 16k and
// 64k: each 4× step should cost about 4×. The baseline links the same number of plain nodes.
void HierarchyBuildChainKeepingWorldPose(benchmark::State& state)
{
    StartEngineClassesOnce();
    const int count = (int)state.range(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<Korva::GameObject*> chain;
        for (int i = 0; i < count; ++i)
        {
            chain.push_back(&CreateGameObject("Link", "Transform", nullptr));
            // Set while the link has no parent, so this is its world position too. All links stand
            // at the same place, and keeping that pose under the previous link means a new local
            // position of zero for each.
            TransformOf(*chain.back()).SetLocalPosition(Vector3f(0.5f, 0.25f, 0.0f));
        }
        state.ResumeTiming();
        // Link i is attached at depth i. If SetParent walked all ancestors, 4000 links would take
        // about 8 million steps and 16000 about 128 million: 16 times the cost for 4 times the
        // links.
        for (int i = 1; i < count; ++i)
            TransformOf(*chain[(size_t)i]).SetParent(&TransformOf(*chain[(size_t)i - 1]));
        state.PauseTiming();
        // By now every other link hangs below the first, so destroying that one clears the whole
        // chain.
        DestroyObjectHighLevel(chain.front());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
benchmark::internal::Benchmark* const kHierarchyBuildChainKeepingWorldPoseRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyBuildChainKeepingWorldPose", &HierarchyBuildChainKeepingWorldPose, 1)->Arg(4000)->Arg(16000)->Arg(65536)->Unit(benchmark::kMillisecond);

void HierarchyPlainPointerChainBuild(benchmark::State& state)
{
    const int count = (int)state.range(0);
    for (auto _ : state)
    {
        state.PauseTiming();
        // New nodes for each iteration, since linking appends to the children lists and a reused
        // chain would gather duplicates.
        std::vector<std::unique_ptr<PlainHierarchyNode>> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(std::make_unique<PlainHierarchyNode>());
        state.ResumeTiming();
        // Mirrors the engine loop above: creating the nodes is untimed, and each link costs one
        // pointer store and one append.
        for (int i = 1; i < count; ++i)
        {
            nodes[(size_t)i]->parent = nodes[(size_t)i - 1].get();
            nodes[(size_t)i - 1]->children.push_back(nodes[(size_t)i].get());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
benchmark::internal::Benchmark* const kHierarchyPlainPointerChainBuildRegistration = BenchmarkIsolation::RegisterInChildProcess("HierarchyPlainPointerChainBuild", &HierarchyPlainPointerChainBuild, 1)->Arg(4000)->Arg(16000)->Arg(65536)->Unit(benchmark::kMillisecond);
}
