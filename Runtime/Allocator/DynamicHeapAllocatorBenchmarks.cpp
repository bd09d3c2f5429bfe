// Allocate+free throughput of the dynamic heap against glibc malloc, in the same run: blocks of
// 16 B to 64 KB freed last-in first-out or in random order. Compare each DynamicHeap row with the
// Malloc row of the same arguments for the ratio.
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

// As the main-thread heap of the default group is configured.
struct DynamicHeapPolicy
{
    Heap heap{ 0x400000, 1024, false, "BENCHMARK_HEAP" };
    void* Allocate(size_t size) { return heap.Allocate(size, 16); }
    void Free(void* ptr) { heap.Deallocate(ptr); }
};

struct MallocPolicy
{
    void* Allocate(size_t size) { return malloc(size); }
    void Free(void* ptr) { free(ptr); }
};

enum Order { kLastInFirstOut, kRandomOrder };

// About 2 MB live per round, at most 256 blocks.
int BlockCount(size_t size) { return (int)std::min<size_t>(256, (2 * 1024 * 1024) / size); }

template<class Policy, Order order>
void AllocateAndFree(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    const int count = BlockCount(size);
    Policy policy;
    // A long-lived block, as a running program always has: the heap is never empty.
    void* resident = policy.Allocate(64);
    std::vector<void*> blocks((size_t)count);
    std::vector<int> freeOrder((size_t)count);
    for (int i = 0; i < count; ++i)
        freeOrder[(size_t)i] = order == kLastInFirstOut ? count - 1 - i : i;
    if (order == kRandomOrder)
        std::shuffle(freeOrder.begin(), freeOrder.end(), std::mt19937(12345));

    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            blocks[(size_t)i] = policy.Allocate(size);
            benchmark::DoNotOptimize(blocks[(size_t)i]);
        }
        for (int index : freeOrder)
            policy.Free(blocks[(size_t)index]);
    }
    policy.Free(resident);
    state.SetItemsProcessed(state.iterations() * count);
}

// Sizes spread over 16 B to 64 KB (log-uniform), freed in random order.
template<class Policy>
void AllocateAndFreeMixed(benchmark::State& state)
{
    const int count = 256;
    std::mt19937 random(777);
    std::uniform_real_distribution<double> exponent(4.0, 16.0);
    std::vector<size_t> sizes((size_t)count);
    for (size_t& size : sizes)
        size = (size_t)std::exp2(exponent(random));
    std::vector<int> freeOrder((size_t)count);
    for (int i = 0; i < count; ++i)
        freeOrder[(size_t)i] = i;
    std::shuffle(freeOrder.begin(), freeOrder.end(), random);

    Policy policy;
    void* resident = policy.Allocate(64);
    std::vector<void*> blocks((size_t)count);
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            blocks[(size_t)i] = policy.Allocate(sizes[(size_t)i]);
            benchmark::DoNotOptimize(blocks[(size_t)i]);
        }
        for (int index : freeOrder)
            policy.Free(blocks[(size_t)index]);
    }
    policy.Free(resident);
    state.SetItemsProcessed(state.iterations() * count);
}
}

BENCHMARK_TEMPLATE(AllocateAndFree, DynamicHeapPolicy, kLastInFirstOut)->Name("DynamicHeap/LIFO")->RangeMultiplier(4)->Range(16, 65536);
BENCHMARK_TEMPLATE(AllocateAndFree, MallocPolicy, kLastInFirstOut)->Name("Malloc/LIFO")->RangeMultiplier(4)->Range(16, 65536);
BENCHMARK_TEMPLATE(AllocateAndFree, DynamicHeapPolicy, kRandomOrder)->Name("DynamicHeap/Random")->RangeMultiplier(4)->Range(16, 65536);
BENCHMARK_TEMPLATE(AllocateAndFree, MallocPolicy, kRandomOrder)->Name("Malloc/Random")->RangeMultiplier(4)->Range(16, 65536);
BENCHMARK_TEMPLATE(AllocateAndFreeMixed, DynamicHeapPolicy)->Name("DynamicHeap/MixedRandom");
BENCHMARK_TEMPLATE(AllocateAndFreeMixed, MallocPolicy)->Name("Malloc/MixedRandom");
