// Benchmarks whose figures depend on what the whole process shares run in a child process of
// the benchmark program each: the screen manager's window and GL contexts (replaced at every
// resolution switch), the one GL context and the driver's state and caches on it (a plain-GL
// draw loop took 0.4 to 8.6 ms per frame depending on which benchmarks drew before it), and the
// object registry's size. Alone, in a full run or in any order, each is then measured in a fresh
// process. The child is the program itself, filtered to the one benchmark and given the parent's
// timing flags; it runs the benchmark as the program would (choosing its iteration count), and
// the parent's one iteration reports the child's time per iteration and its counters (manual
// time: the child's start-up is not counted).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Tests/Framework/TestChildProcess.h"

extern char** environ;

namespace BenchmarkIsolation
{
// Set in the child, which runs the benchmark itself.
inline const char* const kChildVariable = "KORVA_BENCHMARK_CHILD";
// Set in a child whose engine allocations go to the C library's heap (BenchmarkMain.cpp): the
// baseline of the player's own heaps.
inline const char* const kCLibraryHeapVariable = "KORVA_BENCHMARK_C_LIBRARY_HEAP";

// One benchmark's figures as the child's JSON report states them.
struct ChildReport
{
    std::map<std::string, std::string> texts;
    std::map<std::string, double> numbers;
};

// Reads the last benchmark entry of a Google Benchmark JSON report: its keys hold only strings,
// numbers and booleans. False when there is none.
inline bool ParseLastBenchmarkEntry(const std::string& json, ChildReport* report)
{
    // Entries hold no nested objects: the last one opens at the last brace.
    const size_t entries = json.find("\"benchmarks\"");
    size_t at = json.rfind('{');
    if (entries == std::string::npos || at == std::string::npos || at < entries)
        return false;
    ++at;
    const auto skipSpace = [&]() { while (at < json.size() && isspace((unsigned char)json[at])) ++at; };
    const auto readString = [&](std::string* text) {
        ++at; // the opening quote
        for (; at < json.size() && json[at] != '"'; ++at)
        {
            if (json[at] == '\\' && at + 1 < json.size())
                ++at;
            text->push_back(json[at]);
        }
        ++at;
    };
    for (;;)
    {
        skipSpace();
        if (at >= json.size() || json[at] == '}')
            return at < json.size();
        if (json[at] == ',')
        {
            ++at;
            continue;
        }
        if (json[at] != '"')
            return false;
        std::string key;
        readString(&key);
        skipSpace();
        if (at >= json.size() || json[at] != ':')
            return false;
        ++at;
        skipSpace();
        if (at >= json.size())
            return false;
        if (json[at] == '"')
        {
            std::string text;
            readString(&text);
            report->texts[key] = text;
        }
        else
        {
            const size_t end = json.find_first_of(",}\n", at);
            std::string value = json.substr(at, end == std::string::npos ? std::string::npos : end - at);
            while (!value.empty() && isspace((unsigned char)value.back()))
                value.pop_back();
            if (value == "true" || value == "false")
                report->numbers[key] = value == "true" ? 1.0 : 0.0;
            else
                report->numbers[key] = strtod(value.c_str(), nullptr);
            at = end == std::string::npos ? json.size() : end;
        }
    }
}

// The pieces one after the other. Appending, not operator+: g++ 12 warns falsely about the
// inlined copies of a concatenation.
inline std::string Joined(std::initializer_list<std::string> pieces)
{
    std::string text;
    for (const std::string& piece : pieces)
        text.append(piece);
    return text;
}

inline double SecondsPerTimeUnit(const std::string& unit)
{
    if (unit == "ns")
        return 1e-9;
    if (unit == "us")
        return 1e-6;
    if (unit == "ms")
        return 1e-3;
    return 1.0;
}

// The timing flags this program was started with, for the child to time as the parent would.
inline std::vector<std::string> TimingFlags()
{
    std::vector<std::string> flags;
    const std::string commandLine = ReadWholeTextFile("/proc/self/cmdline");
    size_t start = 0;
    while (start < commandLine.size())
    {
        const std::string argument = commandLine.c_str() + start;
        for (const char* prefix : { "--benchmark_min_time=", "--benchmark_min_warmup_time=" })
            if (argument.compare(0, strlen(prefix), prefix) == 0)
                flags.push_back(argument);
        start += argument.size() + 1;
    }
    return flags;
}

// Runs the benchmark `name` in a child process of this program; false with `failure` set when
// the child did not report. The child's output goes to a file, printed on failure.
inline bool RunChild(const std::string& name, ChildReport* report, std::string* failure, bool onCLibraryHeap = false)
{
    char folder[] = "/tmp/KorvaBenchmarkChild-XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        *failure = "no temporary folder for the child's report";
        return false;
    }
    const std::string jsonPath = Joined({ folder, "/report.json" });
    const std::string logPath = Joined({ folder, "/output.txt" });

    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (strncmp(*variable, kChildVariable, strlen(kChildVariable)) != 0 && strncmp(*variable, kCLibraryHeapVariable, strlen(kCLibraryHeapVariable)) != 0)
            environment.push_back(*variable);
    environment.push_back(Joined({ kChildVariable, "=1" }));
    if (onCLibraryHeap)
        environment.push_back(Joined({ kCLibraryHeapVariable, "=1" }));
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(&variable[0]);
    environmentPointers.push_back(nullptr);

    // The flags the child needs are all given: the parent's own (random order, repetitions) or
    // their environment variables must not reach it.
    std::vector<std::string> arguments = { "/proc/self/exe", Joined({ "--benchmark_filter=^", name, "(/|$)" }), "--benchmark_repetitions=1",
        "--benchmark_enable_random_interleaving=false", "--benchmark_out_format=json", Joined({ "--benchmark_out=", jsonPath }) };
    for (const std::string& flag : TimingFlags())
        arguments.push_back(flag);
    std::vector<char*> argumentPointers;
    for (std::string& argument : arguments)
        argumentPointers.push_back(&argument[0]);
    argumentPointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr, argumentPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }

    const bool reported = spawned == 0 && ParseLastBenchmarkEntry(ReadWholeTextFile(jsonPath), report);
    if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        if (spawned != 0)
            *failure = "the child process could not start";
        else if (!reported)
            *failure = "the child process reported no figures (its output is above)";
        else
            *failure = Joined({ "the child process ended with status ", std::to_string(status), " (its output is above)" });
        fprintf(stderr, "%s", ReadWholeTextFile(logPath).c_str());
    }
    std::remove(jsonPath.c_str());
    std::remove(logPath.c_str());
    rmdir(folder);
    return failure->empty();
}

// The parent's side: one child run, whose time per iteration the one iteration reports.
inline void ReportChildRun(benchmark::State& state, const std::string& name, bool onCLibraryHeap = false)
{
    ChildReport report;
    std::string failure;
    if (!RunChild(name, &report, &failure, onCLibraryHeap))
    {
        state.SkipWithError(failure.c_str());
        return;
    }
    if (report.numbers["error_occurred"] != 0.0)
    {
        state.SkipWithError(report.texts["error_message"].c_str());
        return;
    }
    const double secondsPerIteration = report.numbers["real_time"] * SecondsPerTimeUnit(report.texts["time_unit"]);
    for (auto _ : state)
        state.SetIterationTime(secondsPerIteration);
    // Every other number of the entry is one of the child's counters, already averaged or rated.
    static const std::set<std::string> kReportFields = { "family_index", "per_family_instance_index", "repetitions", "repetition_index",
        "threads", "iterations", "real_time", "cpu_time", "error_occurred" };
    for (const auto& [key, value] : report.numbers)
        if (kReportFields.count(key) == 0)
            state.counters[key] = value;
    state.counters["child_iterations"] = report.numbers["iterations"];
    if (report.texts.count("label") != 0)
        state.SetLabel(report.texts["label"]);
}

// Registers `body` under `name`. In the benchmark program it runs in a child process; in that
// child (which the variable marks) it is registered as itself. Arguments added to the returned
// registration apply to both; with `argumentCount` arguments per instance, each instance runs in
// a child of its own, filtered to its name and arguments. With `onCLibraryHeap` the child's
// engine allocations all go to the C library's heap, without the memory profiler.
template<class Body>
benchmark::internal::Benchmark* RegisterInChildProcess(const char* name, Body body, int argumentCount = 0, bool onCLibraryHeap = false)
{
    if (getenv(kChildVariable) != nullptr)
        return benchmark::RegisterBenchmark(name, body);
    const std::string benchmarkName = name;
    return benchmark::RegisterBenchmark(name, [benchmarkName, argumentCount, onCLibraryHeap](benchmark::State& state) {
        std::string instanceName = benchmarkName;
        for (int argument = 0; argument < argumentCount; ++argument)
            instanceName += "/" + std::to_string(state.range(argument));
        ReportChildRun(state, instanceName, onCLibraryHeap);
    })
        ->Iterations(1)
        ->UseManualTime();
}
}
