// Entry point of the benchmark program. Each benchmark runs ours and its baseline in the same
// run; compare the pair's times for the ratio. The memory manager's heaps are set up as the
// player sets them up, so that every figure is the player's; a child process started for a
// C-library-heap baseline serves every engine allocation from malloc instead.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Framework/BenchmarkChildProcess.h"
#include "Tests/Framework/CLibraryHeapAllocator.h"

int main(int argc, char** argv)
{
    if (getenv(BenchmarkIsolation::kCLibraryHeapVariable) != nullptr)
    {
        static CLibraryHeapAllocator cLibraryHeap;
        GetMemoryManager().ServeEveryLabelFrom(&cLibraryHeap);
    }
    else
        MemoryManager::StaticInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
