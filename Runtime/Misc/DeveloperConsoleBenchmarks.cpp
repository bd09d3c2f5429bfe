// 100,000 errors logged from four threads at once into the developer console, against a baseline
// that appends the same texts to a std::deque under one std::mutex.
#include "Runtime/Misc/DeveloperConsole.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kThreads = 4;
const int kErrorsPerThread = 25000;

const std::string kMessage = "NullReferenceException: Object reference not set to an instance of an object";
const std::string kTrace = "Player.Update () (at Assets/Scripts/Player.cs:42)";

// The threads share the one callable by reference, so it must stand being called from several at
// once. Joining before the return keeps that reference valid.
template<class Log>
void RunThreads(Log log)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log]() {
            for (int i = 0; i < kErrorsPerThread; ++i)
                log();
        });
    for (std::thread& thread : threads)
        thread.join();
}

void BM_DeveloperConsoleHandleLog(benchmark::State& state)
{
    for (auto _ : state)
    {
        DeveloperConsole console;
        RunThreads([&console]() { console.HandleLog(kMessage, kTrace, LogType_Error); });
        // Moves the waiting entries to the shown list, the only one HasLogMessages looks at.
        console.UpdateEntries();
        benchmark::DoNotOptimize(console.HasLogMessages());
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kErrorsPerThread);
}
// The work runs on other threads while this one mostly waits in join, so wall time is measured
// instead of this thread's CPU time.
BENCHMARK(BM_DeveloperConsoleHandleLog)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DequeUnderMutexBaseline(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::deque<std::string> lines;
        std::mutex mutex;
        RunThreads([&lines, &mutex]() {
            // Built before the lock, as HandleLog converts its text before taking its own.
            std::string line = kMessage + "\n> " + kTrace;
            std::lock_guard<std::mutex> lock(mutex);
            // Keeps all 4 * 25,000 = 100,000 lines, while the console drops all but the newest
            // ten.
            lines.push_back(std::move(line));
        });
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kErrorsPerThread);
}
BENCHMARK(BM_DequeUnderMutexBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
}
