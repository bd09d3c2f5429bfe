// A cross-thread free and its drain against glibc, in the same run: the main thread allocates a
// batch, a worker frees it, and (for the dual-thread allocator) the main thread's frame
// maintenance frees the queued blocks. The hand-over is the same on both rows; compare them.
#include "Runtime/Allocator/DualThreadAllocator.h"

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Semaphore.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
typedef DynamicHeapAllocator<LowLevelAllocator> Heap;

constexpr int kBatch = 1024;
constexpr size_t kBlockSize = 64;

struct DualThreadPolicy
{
    Heap main { 0x400000, 1024, false, "BENCHMARK_MAIN" };
    Heap thread { 0x100000, 1024, true, "BENCHMARK_THREAD" };
    DualThreadAllocator<Heap> dual { "BENCHMARK_DUAL", &main, &thread };
    ~DualThreadPolicy() { dual.ThreadCleanup(); }
    void* Allocate(size_t size) { return dual.Allocate(size, 16); }
    void Free(void* ptr) { dual.Deallocate(ptr); }
    void FreeElsewhere(void* ptr) { dual.Deallocate(ptr); }
    void Drain() { dual.FrameMaintenance(false); }
};

struct MallocPolicy
{
    void* Allocate(size_t size) { return malloc(size); }
    void Free(void* ptr) { free(ptr); }
    void FreeElsewhere(void* ptr) { free(ptr); }
    void Drain() {}
};

// A worker that frees whatever batch it is handed.
template<class Policy>
class Freer
{
public:
    explicit Freer(Policy& policy) : m_Policy(policy), m_Worker([this] { Run(); }) {}
    ~Freer()
    {
        m_Quit.store(true, std::memory_order_release);
        m_Go.Signal();
        m_Worker.join();
    }
    void FreeBatch(std::vector<void*>& blocks)
    {
        m_Blocks = &blocks;
        m_Go.Signal();
        m_Done.WaitForSignal();
    }

private:
    void Run()
    {
        for (;;)
        {
            m_Go.WaitForSignal();
            if (m_Quit.load(std::memory_order_acquire))
                return;
            for (void* block : *m_Blocks)
                m_Policy.FreeElsewhere(block);
            m_Done.Signal();
        }
    }

    Policy& m_Policy;
    std::vector<void*>* m_Blocks = nullptr;
    std::atomic<bool> m_Quit { false };
    Semaphore m_Go;
    Semaphore m_Done;
    std::thread m_Worker;
};

template<class Policy>
void CrossThreadFree(benchmark::State& state)
{
    Policy policy;
    // A long-lived block, as a running program always has: the main heap is never empty, so
    // its pool is not given back and taken anew every round.
    void* resident = policy.Allocate(kBlockSize);
    std::vector<void*> blocks(kBatch);
    Freer<Policy> freer(policy);
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = policy.Allocate(kBlockSize);
            benchmark::DoNotOptimize(block);
        }
        freer.FreeBatch(blocks);
        policy.Drain();
    }
    policy.Free(resident);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
}

// Wall time on both rows: the frees run on the worker, whose processor time is not counted.
BENCHMARK_TEMPLATE(CrossThreadFree, DualThreadPolicy)->Name("CrossThreadFree/DualThreadAndDrain")->UseRealTime();
BENCHMARK_TEMPLATE(CrossThreadFree, MallocPolicy)->Name("CrossThreadFree/Malloc")->UseRealTime();
