// Tests of ThreadHelper: the sleep interval, processor binding from inside a thread only, and
// the processor time a thread consumed.
#include "Runtime/Threads/ThreadHelper.h"

#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

// Each row traces one path through SleepDuration. For -0.5 the helper first subtracts 0.99999994,
// so the cast to long gives -1 and the rest is +0.5 s; nanoseconds stay in range while the
// negative seconds make nanosleep refuse the interval. For 2.0000019 the rest is 1.9 microseconds,
// cut to 1, hence 1000 ns.
TEST(ThreadHelper, SleepDurationCutsTheRestToWholeMicroseconds)
{
    struct Row { const char* name; double seconds; long wholeSeconds; long nanoseconds; };
    const Row rows[] = {
        { "one and a half seconds", 1.5, 1, 500000000 },
        { "half a microsecond is nothing", 0.0000005, 0, 0 },
        { "a quarter second", 0.25, 0, 250000000 },
        { "fractions of a microsecond are dropped", 2.0000019, 2, 1000 },
        { "zero", 0.0, 0, 0 },
        { "a negative interval rounds its seconds down", -0.5, -1, 500000000 },
    };
    for (const Row& row : rows)
    {
        const timespec duration = ThreadHelper::SleepDuration(row.seconds);
        EXPECT_EQ(row.wholeSeconds, (long)duration.tv_sec) << row.name;
        EXPECT_EQ(row.nanoseconds, (long)duration.tv_nsec) << row.name;
    }
}

namespace
{
// The set is emptied first, so a failed query yields an empty mask rather than stack garbage.
cpu_set_t AffinityOf(pthread_t thread)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    pthread_getaffinity_np(thread, sizeof(set), &set);
    return set;
}

// The index-th processor the process may use, counting around.
int NthAllowedProcessor(const cpu_set_t& allowed, int index)
{
    // Wraps like SetThreadProcessor: with processors 2 and 5 allowed, index 3 becomes 1 and the
    // loop returns 5.
    int wanted = index % CPU_COUNT(&allowed);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed) && wanted-- == 0)
            return cpu;
    return -1;
}
}

TEST(ThreadHelper, ProcessorIsSetOnlyFromInsideTheThread)
{
    struct Body
    {
        Thread* self = nullptr;
        int processor = -1;
        cpu_set_t before, afterOwnCall;
        static void* Run(void* userData)
        {
            Body& body = *static_cast<Body*>(userData);
            body.before = AffinityOf(pthread_self());
            ThreadHelper::SetThreadProcessor(body.self, body.processor);
            body.afterOwnCall = AffinityOf(pthread_self());
            return nullptr;
        }
    };

    const cpu_set_t processAllowed = AffinityOf(pthread_self());
    // The outside call runs on a thread of its own, so a binding it made by mistake would end with
    // that thread and not reach later tests.
    std::thread isolated([&] {
        // From outside, naming another thread: nothing happens to either thread.
        Thread other;
        Body idle;
        // With -1 the body's own call returns at once, so its second reading is the mask the
        // thread started with.
        idle.processor = -1;
        ASSERT_TRUE(other.Run(Body::Run, &idle));
        other.WaitForExit(true);
        ThreadHelper::SetThreadProcessor(&other, 1);
        EXPECT_TRUE(CPU_EQUAL(&processAllowed, &idle.afterOwnCall));

        // From inside: bound to the second processor of the process.
        Thread thread;
        Body body;
        // SetThreadProcessor compares this object's thread ID with the caller's; the binding goes
        // ahead because the body runs on that very thread.
        body.self = &thread;
        body.processor = 1;
        // Run gets no processor here, so the binding can come only from the body's own call.
        ASSERT_TRUE(thread.Run(Body::Run, &body));
        thread.WaitForExit(true);
        EXPECT_EQ(1, CPU_COUNT(&body.afterOwnCall));
        // On a machine with one allowed processor both sides wrap index 1 to 0, so the expectation
        // still holds.
        EXPECT_TRUE(CPU_ISSET(NthAllowedProcessor(processAllowed, 1), &body.afterOwnCall));
    });
    isolated.join();
}

TEST(ThreadHelper, ThreadWithoutProcessorIsNotBoundToItsCreatorsProcessor)
{
    struct Body
    {
        cpu_set_t affinity;
        static void* Run(void* userData)
        {
            static_cast<Body*>(userData)->affinity = AffinityOf(pthread_self());
            return nullptr;
        }
    };
    const cpu_set_t processAllowed = AffinityOf(pthread_self());
    Body body;
    // The creator is a throwaway thread because binding it to processor 0 must not narrow the mask
    // of the thread that runs the tests.
    std::thread creator([&] {
        Thread::SetCurrentThreadProcessor(0);
        Thread thread;
        thread.Run(Body::Run, &body);
        thread.WaitForExit(true);
    });
    creator.join();
    EXPECT_TRUE(CPU_EQUAL(&processAllowed, &body.affinity));
}

TEST(ThreadHelper, RunningTimeGrowsWithWork)
{
    const double start = Thread::GetThreadRunningTime(pthread_self());
    // Volatile keeps the compiler from dropping the additions, which are the work being timed.
    volatile unsigned sink = 0;
    // Running time is cut to whole microseconds, so two close readings can be equal; the loop
    // works until the clock moves, with 1000 rounds as the limit.
    for (int round = 0; round < 1000 && Thread::GetThreadRunningTime(pthread_self()) <= start; ++round)
        for (int i = 0; i < 100000; ++i)
            sink = sink + (unsigned)i;
    EXPECT_GT(Thread::GetThreadRunningTime(pthread_self()), start);
    EXPECT_GE(start, 0.0);
}
