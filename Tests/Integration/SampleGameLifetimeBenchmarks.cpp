// The sample game's player in batch mode, as a game maker runs it: from the process start to its
// first frame (the first "SampleFrame" line of its log) and from the quit its second level asks
// for ("SampleFinisher quits") to the process exit. Each phase's wall time is set against its
// work: the time in which some thread of the player was running or ready to run, sampled from
// the threads' states every few hundred microseconds. What is left over is waiting with nothing
// to do (a poll period, a sleep, a time-out): the counter beyond_ms. wall_per_work is the ratio
// of the two (1 for a player that never idles); cpu_ms is the processor time of all its threads.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "Tests/Framework/TestBuildFolder.h"

namespace
{
typedef std::chrono::steady_clock Clock;

// Watches the process's threads: the time in which none of them was running or ready to run
// (or waiting on a disk), counted from the state every thread is in at each look.
class ProcessIdleSampler
{
public:
    explicit ProcessIdleSampler(pid_t pid) : m_Pid(pid), m_Thread([this]() { Run(); }) {}
    ~ProcessIdleSampler() { Stop(); }

    void Stop()
    {
        m_Stop.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
    }

    double IdleSeconds()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_IdleSeconds;
    }

private:
    void Run()
    {
        Clock::time_point previous = Clock::now();
        while (!m_Stop.load())
        {
            const bool busy = AnyThreadBusy();
            const Clock::time_point now = Clock::now();
            // The time since the last look goes by what this look sees.
            if (!busy)
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_IdleSeconds += std::chrono::duration<double>(now - previous).count();
            }
            previous = now;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    bool AnyThreadBusy() const
    {
        const std::string folder = "/proc/" + std::to_string(m_Pid) + "/task";
        DIR* tasks = opendir(folder.c_str());
        if (tasks == nullptr)
            return false;
        bool busy = false;
        while (dirent* entry = readdir(tasks))
        {
            if (busy || entry->d_name[0] == '.')
                continue;
            const int descriptor = open((folder + "/" + entry->d_name + "/stat").c_str(), O_RDONLY);
            if (descriptor == -1)
                continue;
            char text[512];
            const ssize_t length = read(descriptor, text, sizeof(text) - 1);
            close(descriptor);
            if (length <= 0)
                continue;
            text[length] = '\0';
            // The state follows the parenthesised name, which may itself hold parentheses.
            const char* name = strrchr(text, ')');
            busy = name != nullptr && name[1] == ' ' && (name[2] == 'R' || name[2] == 'D');
        }
        closedir(tasks);
        return busy;
    }

    pid_t m_Pid;
    std::atomic<bool> m_Stop { false };
    std::mutex m_Mutex;
    double m_IdleSeconds = 0.0;
    std::thread m_Thread;
};

// The processor time of all the process's threads so far, in seconds; 0 when it cannot be read.
double ProcessCPUSeconds(pid_t pid)
{
    clockid_t clock;
    timespec now;
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return 0.0;
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// One phase of a run, in seconds: its wall time, the part of it in which the player was idle,
// and its processor time.
struct Phase
{
    double wall = 0.0;
    double idle = 0.0;
    double cpu = 0.0;
};

struct SampleGameRun
{
    Phase startToFirstFrame;
    Phase quitToExit;
    std::string error;
};

// Plays the sample game once, with its log read line by line from a pipe as it is written.
SampleGameRun PlaySampleGame()
{
    SampleGameRun run;
    const std::string player = TestBuildFolder() + "/SampleGame/KorvaPlayer";
    char home[] = "/tmp/korva-sample-lifetime-XXXXXX";
    if (access(player.c_str(), X_OK) != 0 || mkdtemp(home) == nullptr)
    {
        run.error = "no sample game player at " + player;
        return run;
    }
    int output[2];
    if (pipe(output) != 0)
    {
        run.error = "no pipe";
        return run;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        // Batch mode without a display, as a server or a build machine runs it; the log stays
        // on standard output.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_RUNTIME_DIR");
        setenv("HOME", home, 1);
        execl(player.c_str(), player.c_str(), "-batchmode", "-logfile", (char*)nullptr);
        _exit(127);
    }
    close(output[1]);
    ProcessIdleSampler sampler(pid);
    FILE* log = fdopen(output[0], "r");
    Clock::time_point firstFrame, quit;
    bool sawFirstFrame = false, sawQuit = false;
    double idleAtFirstFrame = 0.0, idleAtQuit = 0.0, cpuAtFirstFrame = 0.0, cpuAtQuit = 0.0;
    char line[4096];
    while (log != nullptr && fgets(line, sizeof(line), log) != nullptr)
    {
        if (!sawFirstFrame && strncmp(line, "SampleFrame 1 ", 14) == 0)
        {
            firstFrame = Clock::now();
            idleAtFirstFrame = sampler.IdleSeconds();
            cpuAtFirstFrame = ProcessCPUSeconds(pid);
            sawFirstFrame = true;
        }
        else if (!sawQuit && strncmp(line, "SampleFinisher quits", 20) == 0)
        {
            quit = Clock::now();
            idleAtQuit = sampler.IdleSeconds();
            cpuAtQuit = ProcessCPUSeconds(pid);
            sawQuit = true;
        }
    }
    int status = 0;
    rusage usage;
    memset(&usage, 0, sizeof(usage));
    wait4(pid, &status, 0, &usage);
    const Clock::time_point exit = Clock::now();
    sampler.Stop();
    const double idleAtExit = sampler.IdleSeconds();
    const double cpuAtExit = (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (log != nullptr)
        fclose(log);
    else
        close(output[0]);
    [[maybe_unused]] const int removed = system((std::string("rm -rf '") + home + "'").c_str());

    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !sawFirstFrame || !sawQuit)
    {
        run.error = "the sample game did not play to its quit and exit cleanly";
        return run;
    }
    run.startToFirstFrame.wall = std::chrono::duration<double>(firstFrame - start).count();
    run.startToFirstFrame.idle = idleAtFirstFrame;
    run.startToFirstFrame.cpu = cpuAtFirstFrame;
    run.quitToExit.wall = std::chrono::duration<double>(exit - quit).count();
    run.quitToExit.idle = idleAtExit - idleAtQuit;
    run.quitToExit.cpu = cpuAtExit - cpuAtQuit;
    return run;
}

void ReportPhase(benchmark::State& state, Phase SampleGameRun::*phase)
{
    double wall = 0.0, idle = 0.0, cpu = 0.0;
    for (auto _ : state)
    {
        const SampleGameRun run = PlaySampleGame();
        if (!run.error.empty())
        {
            state.SkipWithError(run.error.c_str());
            return;
        }
        const Phase& measured = run.*phase;
        state.SetIterationTime(measured.wall);
        wall += measured.wall;
        idle += measured.idle;
        cpu += measured.cpu;
    }
    const double work = wall - idle;
    state.counters["work_ms"] = benchmark::Counter(work * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["beyond_ms"] = benchmark::Counter(idle * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["wall_per_work"] = work > 0.0 ? wall / work : 0.0;
}

void SampleGame_StartToFirstFrame(benchmark::State& state)
{
    ReportPhase(state, &SampleGameRun::startToFirstFrame);
}
BENCHMARK(SampleGame_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void SampleGame_QuitToExit(benchmark::State& state)
{
    ReportPhase(state, &SampleGameRun::quitToExit);
}
BENCHMARK(SampleGame_QuitToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}
