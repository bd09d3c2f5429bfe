// Throughput of tiny jobs: a group of jobs that each mix one index into its own result slot,
// run by the job scheduler (one job per index, and one parallel-for) and by oneTBB's parallel_for over the same indices with the same
// number of threads (the scheduler's workers plus the waiting thread), and by a plain loop.
#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Threads/PhysicalCores.h"

#include <benchmark/benchmark.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <cstdint>
#include <vector>

namespace
{
uint64_t Mix(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 29;
    return value;
}

// The whole of one job: the baselines call it for each index too.
void* MixJob(void* userData)
{
    return (void*)(uintptr_t)Mix((uint64_t)(uintptr_t)userData);
}

// The player's worker count: from the cores the process may use (a taskset limits them), since
// more threads than processors would measure the system's time slicing rather than the scheduler.
int BenchmarkWorkerCount()
{
    return GetJobWorkerCount(GetPhysicalCoreCount());
}

// Every slot must hold its index's value: a job that never ran leaves its slot at zero.
void CheckResults(benchmark::State& state, const std::vector<void*>& results)
{
    for (size_t i = 0; i < results.size(); ++i)
    {
        if (results[i] != MixJob((void*)(uintptr_t)i))
        {
            state.SkipWithError("a job's result is missing or wrong");
            return;
        }
    }
}

void ReportThroughput(benchmark::State& state, int threads)
{
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
    state.counters["threads"] = threads;
}

void BM_JobSchedulerTinyJobs(benchmark::State& state)
{
    const int jobCount = (int)state.range(0);
    std::vector<void*> results((size_t)jobCount, nullptr);
    // Workers without affinity, as oneTBB's are; the scheduler joins them when it goes.
    JobScheduler scheduler(BenchmarkWorkerCount(), JobScheduler::kPlayerGroupCount, -1);
    for (auto _ : state)
    {
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(jobCount);
        for (int i = 0; i < jobCount; ++i)
            scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)i, &results[(size_t)i]);
        scheduler.WaitForGroup(group);
    }
    CheckResults(state, results);
    ReportThroughput(state, scheduler.GetThreadCount() + 1);
}

// The same jobs as one parallel-for: the scheduler splits the indices into ranges.
void MixRange(void* results, int begin, int end)
{
    void** slots = static_cast<void**>(results);
    for (int i = begin; i < end; ++i)
        slots[i] = MixJob((void*)(uintptr_t)i);
}

void BM_JobSchedulerParallelForTinyJobs(benchmark::State& state)
{
    const int jobCount = (int)state.range(0);
    std::vector<void*> results((size_t)jobCount, nullptr);
    JobScheduler scheduler(BenchmarkWorkerCount(), JobScheduler::kPlayerGroupCount, -1);
    for (auto _ : state)
        scheduler.ParallelFor(jobCount, MixRange, results.data());
    CheckResults(state, results);
    ReportThroughput(state, scheduler.GetThreadCount() + 1);
}

// oneTBB as it is normally used: the partitioner packs neighbouring indices into one task.
void BM_TbbParallelForTinyJobs(benchmark::State& state)
{
    const size_t jobCount = (size_t)state.range(0);
    std::vector<void*> results(jobCount, nullptr);
    const int threads = BenchmarkWorkerCount() + 1;
    oneapi::tbb::task_arena arena(threads);
    for (auto _ : state)
    {
        arena.execute([&] {
            oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<size_t>(0, jobCount), [&](const oneapi::tbb::blocked_range<size_t>& range) {
                for (size_t i = range.begin(); i != range.end(); ++i)
                    results[i] = MixJob((void*)(uintptr_t)i);
            });
        });
    }
    CheckResults(state, results);
    ReportThroughput(state, threads);
}

// oneTBB with one task per index, the same granularity as one job per index.
void BM_TbbParallelForOneTaskPerJob(benchmark::State& state)
{
    const size_t jobCount = (size_t)state.range(0);
    std::vector<void*> results(jobCount, nullptr);
    const int threads = BenchmarkWorkerCount() + 1;
    oneapi::tbb::task_arena arena(threads);
    for (auto _ : state)
    {
        arena.execute([&] {
            oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<size_t>(0, jobCount, 1), [&](const oneapi::tbb::blocked_range<size_t>& range) {
                for (size_t i = range.begin(); i != range.end(); ++i)
                    results[i] = MixJob((void*)(uintptr_t)i);
            }, oneapi::tbb::simple_partitioner());
        });
    }
    CheckResults(state, results);
    ReportThroughput(state, threads);
}

void BM_SerialLoopTinyJobs(benchmark::State& state)
{
    const size_t jobCount = (size_t)state.range(0);
    std::vector<void*> results(jobCount, nullptr);
    for (auto _ : state)
    {
        for (size_t i = 0; i < jobCount; ++i)
            results[i] = MixJob((void*)(uintptr_t)i);
        benchmark::ClobberMemory();
    }
    CheckResults(state, results);
    ReportThroughput(state, 1);
}

// Wall time: the work is done on other threads than the one whose processor time is counted.
BENCHMARK(BM_JobSchedulerTinyJobs)->Arg(1 << 10)->Arg(1 << 16)->UseRealTime();
BENCHMARK(BM_JobSchedulerParallelForTinyJobs)->Arg(1 << 10)->Arg(1 << 16)->UseRealTime();
BENCHMARK(BM_TbbParallelForTinyJobs)->Arg(1 << 10)->Arg(1 << 16)->UseRealTime();
BENCHMARK(BM_TbbParallelForOneTaskPerJob)->Arg(1 << 10)->Arg(1 << 16)->UseRealTime();
BENCHMARK(BM_SerialLoopTinyJobs)->Arg(1 << 10)->Arg(1 << 16)->UseRealTime();
}
