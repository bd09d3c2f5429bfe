// One Update walk over 10,000 behaviours in four queues, against the baseline of calling the
// same virtual Update on the same behaviours from a plain array of pointers in creation order.
#include "Runtime/GameCode/BehaviourManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const int kBehaviourCount = 10000;

class CountingBehaviour : public Behaviour
{
public:
    explicit CountingBehaviour(int queue) : Behaviour(kMemBaseObject, kCreateOnMainThread), queueIndex(queue), m_Node(this) {}

    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, queueIndex); }
    void RemoveFromManager() override { GetBehaviourManager().RemoveBehaviour(m_Node); }
    void Update() override { ++updateCount; }

    int queueIndex;
    int updateCount = 0;

private:
    BehaviourListNode m_Node;
};

struct Behaviours
{
    std::vector<CountingBehaviour*> all;
    // The managers of an engine that an earlier benchmark started stay for the benchmarks after.
    bool ownsManagers = GetBehaviourManagerPtr() == nullptr;

    Behaviours()
    {
        Behaviour::InitializeClass();
        all.reserve(kBehaviourCount);
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            CountingBehaviour* behaviour = KORVA_NEW(CountingBehaviour, kMemBaseObject)(i % 4 - 1);
            behaviour->AddToManager();
            all.push_back(behaviour);
        }
        GetBehaviourManager().IntegrateLists();
    }
    ~Behaviours()
    {
        for (CountingBehaviour* behaviour : all)
            KORVA_DELETE(behaviour, kMemBaseObject);
        if (ownsManagers)
            Behaviour::CleanupClass();
    }
};

void BehaviourUpdateWalk_BehaviourManager(benchmark::State& state)
{
    Behaviours behaviours;
    for (auto _ : state)
        GetBehaviourManager().Update();
    benchmark::DoNotOptimize(behaviours.all.front()->updateCount);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BehaviourUpdateWalk_BehaviourManager);

void BehaviourUpdateWalk_PlainPointerArray(benchmark::State& state)
{
    Behaviours behaviours;
    std::vector<Behaviour*> array(behaviours.all.begin(), behaviours.all.end());
    for (auto _ : state)
    {
        for (Behaviour* behaviour : array)
            behaviour->Update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(behaviours.all.front()->updateCount);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BehaviourUpdateWalk_PlainPointerArray);

// For reference, not a baseline: the same array in the manager's call order (queue by queue),
// which separates the cost of that order's memory access from the cost of the list walk.
void BehaviourUpdateWalk_PlainPointerArrayQueueOrder(benchmark::State& state)
{
    Behaviours behaviours;
    std::vector<Behaviour*> array;
    array.reserve(behaviours.all.size());
    for (int queue = -1; queue <= 2; ++queue)
        for (CountingBehaviour* behaviour : behaviours.all)
            if (behaviour->queueIndex == queue)
                array.push_back(behaviour);
    for (auto _ : state)
    {
        for (Behaviour* behaviour : array)
            behaviour->Update();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(behaviours.all.front()->updateCount);
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BehaviourUpdateWalk_PlainPointerArrayQueueOrder);
}
