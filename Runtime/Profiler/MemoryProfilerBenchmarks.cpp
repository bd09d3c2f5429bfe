// Cost of the memory profiler's accounting: the same allocate/free pairs through the memory
// manager with the profiler charging every block to the thread's current root, and with the
// profiler switched off, from 1 and 4 threads in the same run. Compare On with Off.
#include "Runtime/Profiler/MemoryProfiler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr size_t kBlockSize = 64;

void AllocateAndFree(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* block = KORVA_MALLOC(kMemDefault, kBlockSize);
        benchmark::DoNotOptimize(block);
        KORVA_FREE(kMemDefault, block);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AllocationsMemoryProfilerOn(benchmark::State& state)
{
    MemoryManager::StaticInitialize();
    // Every block is charged to a root, so each pair links and unlinks under the lock.
    void* root = KORVA_MALLOC(kMemDefault, kBlockSize);
    assign_allocation_root(root, kMemDefault, nullptr, nullptr);
    const bool pushed = push_allocation_root(root, true);
    AllocateAndFree(state);
    if (pushed)
        pop_allocation_root();
    KORVA_FREE(kMemDefault, root);
}
BENCHMARK(BM_AllocationsMemoryProfilerOn)->Threads(1)->Threads(4)->UseRealTime();

void BM_AllocationsMemoryProfilerOff(benchmark::State& state)
{
    MemoryManager::StaticInitialize();
    // The allocator that the memory manager hands these blocks to, called as the manager calls
    // it while there is no profiler. Switching the process's profiler off instead would leave
    // blocks that other threads free meanwhile linked in their roots.
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemDefault);
    for (auto _ : state)
    {
        void* block = allocator->Allocate(kBlockSize, 16);
        benchmark::DoNotOptimize(block);
        allocator->Deallocate(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AllocationsMemoryProfilerOff)->Threads(1)->Threads(4)->UseRealTime();
}
