// Linux forms of the thread calls: nanosleep, the per-thread CPU clock, sched affinity
// masks and pthread_setname_np.
#include "Runtime/Threads/ThreadHelper.h"

#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cstring>
#include <sched.h>

namespace
{
// The processors the process may use, read before any thread is bound: Linux threads inherit
// their creator's binding, so later reads would see only the creator's processor.
cpu_set_t ReadProcessProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) == 0)
        CPU_SET(0, &allowed);
    return allowed;
}

const cpu_set_t gProcessProcessors = ReadProcessProcessors();
}

timespec ThreadHelper::SleepDuration(double seconds)
{
    float single = (float)seconds;
    if (single < 0.0f)
        single -= 0.99999994f;
    const long wholeSeconds = (long)single;
    const long microseconds = (long)((seconds - (double)wholeSeconds) * 1000000.0);
    timespec duration;
    duration.tv_sec = wholeSeconds;
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

void ThreadHelper::Sleep(double seconds)
{
    timespec remaining = SleepDuration(seconds);
    // A negative or malformed interval is refused by nanosleep and returns at once.
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR)
    {
    }
}

double ThreadHelper::GetThreadRunningTime(pthread_t thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec consumed;
    if (clock_gettime(clock, &consumed) != 0)
        return 0.0;
    return (double)consumed.tv_sec + (double)(consumed.tv_nsec / 1000) / 1000000.0;
}

void ThreadHelper::SetThreadProcessor(const Thread* thread, int processor)
{
    if (processor == -1)
        return;
    if (thread != nullptr && !Thread::EqualsCurrentThreadID(thread->GetThreadID()))
        return;

    if (processor < 0)
        return;

    // Processor numbers count the processors this process may use, wrapping around, so
    // that a number beyond the machine still gives each thread its own processor where
    // there are enough.
    int wanted = processor % CPU_COUNT(&gProcessProcessors);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (!CPU_ISSET(cpu, &gProcessProcessors))
            continue;
        if (wanted-- == 0)
        {
            cpu_set_t single;
            CPU_ZERO(&single);
            CPU_SET(cpu, &single);
            pthread_setaffinity_np(pthread_self(), sizeof(single), &single);
            return;
        }
    }
}

void ThreadHelper::ClearThreadProcessor()
{
    pthread_setaffinity_np(pthread_self(), sizeof(gProcessProcessors), &gProcessProcessors);
}

int ThreadHelper::GetProcessProcessorCount()
{
    return CPU_COUNT(&gProcessProcessors);
}

bool ThreadHelper::IsProcessProcessor(int cpu)
{
    return cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &gProcessProcessors);
}

void ThreadHelper::SetThreadName(const Thread* thread)
{
    if (thread == nullptr || thread->GetName() == nullptr)
        return;
    char shortName[16];
    strncpy(shortName, thread->GetName(), sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    pthread_setname_np(pthread_self(), shortName);
}
