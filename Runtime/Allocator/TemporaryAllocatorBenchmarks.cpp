// Temporary allocation against glibc malloc, in the same run: nested scratch blocks taken and
// given back last-in first-out, through the memory manager's kMemTempAlloc path, straight from a
// stack allocator, and with malloc/free. Compare each row with the Malloc row of the same size.
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
constexpr int kDepth = 8;

struct ManagerTempPolicy
{
    // The benchmark runs on the main thread, which gets its 512 KB stack here.
    ManagerTempPolicy() { MemoryManager::StaticInitialize(); }
    void* Allocate(size_t size) { return malloc_internal(size, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__); }
    void Free(void* ptr) { free_alloc_internal(ptr, kMemTempAlloc); }
};

struct StackPolicy
{
    StackAllocator stack { 0x80000, "BENCHMARK_STACK" };
    void* Allocate(size_t size) { return stack.Allocate(size, 16); }
    void Free(void* ptr) { stack.Deallocate(ptr); }
};

struct MallocPolicy
{
    void* Allocate(size_t size) { return malloc(size); }
    void Free(void* ptr) { free(ptr); }
};

template<class Policy>
void NestedScratch(benchmark::State& state)
{
    const size_t size = (size_t)state.range(0);
    Policy policy;
    void* blocks[kDepth];
    for (auto _ : state)
    {
        for (int depth = 0; depth < kDepth; ++depth)
        {
            blocks[depth] = policy.Allocate(size);
            benchmark::DoNotOptimize(blocks[depth]);
        }
        for (int depth = kDepth - 1; depth >= 0; --depth)
            policy.Free(blocks[depth]);
    }
    state.SetItemsProcessed(state.iterations() * kDepth);
}
}

BENCHMARK_TEMPLATE(NestedScratch, ManagerTempPolicy)->Name("TempAlloc/Manager")->RangeMultiplier(8)->Range(16, 8192);
BENCHMARK_TEMPLATE(NestedScratch, StackPolicy)->Name("TempAlloc/StackAllocator")->RangeMultiplier(8)->Range(16, 8192);
BENCHMARK_TEMPLATE(NestedScratch, MallocPolicy)->Name("TempAlloc/Malloc")->RangeMultiplier(8)->Range(16, 8192);
