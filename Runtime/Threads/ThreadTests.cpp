// Tests of Thread: names the system shows, the quit and running flags, priorities within the
// scheduling policy's range, re-running, joining and the failure of creation.
#include "Runtime/Threads/Thread.h"

#include "Runtime/Threads/Semaphore.h"
#include "Tests/Framework/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
// A body that reports its kernel thread id, then runs until its owner asks it to quit.
struct ParkedBody
{
    Thread* thread = nullptr;
    // Zero until the body has started. RunThreadWrapper names the thread before calling the body,
    // so a nonzero value also means the naming step is over.
    std::atomic<long> tid { 0 };
    std::atomic<int> iterations { 0 };
    Semaphore release;
    // Selects a body that sleeps on release and does not look at the quit flag; its owner must
    // signal release before WaitForExit, or the join would not return.
    bool blockOnSemaphore = false;

    static void* Run(void* userData)
    {
        ParkedBody& body = *static_cast<ParkedBody*>(userData);
        body.tid.store((long)syscall(SYS_gettid));
        if (body.blockOnSemaphore)
        {
            body.release.WaitForSignal();
            return nullptr;
        }
        while (!body.thread->IsQuitSignaled())
        {
            body.iterations.fetch_add(1);
            // Gives up the processor on each round, so the spinning body does not hold back the
            // owner that is to stop it.
            sched_yield();
        }
        return nullptr;
    }
};

// Reads the name the kernel holds for a thread of this process. When the thread has ended the file
// cannot be opened and the result is an empty string.
std::string ReadComm(long tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

int CurrentSchedulingPriority(pthread_t thread)
{
    int policy;
    sched_param param;
    pthread_getschedparam(thread, &policy, &param);
    return param.sched_priority;
}
}

// Linux refuses a thread name over 15 characters instead of shortening it, so SetThreadName has to
// cut it first. "KorvaLookForNewInputDevices" keeps its first 15 characters, "KorvaLookForNew".
TEST(Thread, NameIsVisibleToTheSystemCutTo15Characters)
{
    struct Row { const char* name; const char* shown; };
    const Row rows[] = {
        { "KorvaPreload", "KorvaPreload" },
        { "KorvaWorker", "KorvaWorker" },
        { "KorvaLookForNewInputDevices", "KorvaLookForNew" },
        { "KorvaGfxDeviceWorker", "KorvaGfxDeviceW" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Thread thread;
        ParkedBody body;
        body.thread = &thread;
        // The name must be set before Run, because the wrapper hands it to the system once, at
        // start-up.
        thread.SetName(row.name);
        ASSERT_TRUE(thread.Run(ParkedBody::Run, &body));
        ASSERT_TRUE(WaitUntil([&] { return body.tid.load() != 0 && ReadComm(body.tid.load()) == row.shown; }));
        thread.WaitForExit(true);
    }
}

TEST(Thread, QuitFlagEndsTheBodyAndWaitForExitJoins)
{
    Thread thread;
    ParkedBody body;
    body.thread = &thread;
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_TRUE(thread.Run(ParkedBody::Run, &body));
    // Run raises the flag before it creates the thread, so this holds even if the new thread has
    // not been scheduled yet; the body cannot have ended, as nobody has asked it to quit.
    EXPECT_TRUE(thread.IsRunning());
    // Several iterations show that the body really loops, so its end below is due to the quit
    // flag.
    ASSERT_TRUE(WaitUntil([&] { return body.iterations.load() > 10; }));
    EXPECT_FALSE(thread.IsQuitSignaled());

    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, WaitForExitWithoutSignalLeavesTheQuitFlagAlone)
{
    struct Body
    {
        Thread* thread;
        Semaphore release;
        // Starts as the opposite of the expected value, so a body that did not store its reading
        // fails the test.
        bool sawQuit = true;
        static void* Run(void* userData)
        {
            Body& body = *static_cast<Body*>(userData);
            body.release.WaitForSignal();
            body.sawQuit = body.thread->IsQuitSignaled();
            return nullptr;
        }
    };
    Thread thread;
    Body body;
    body.thread = &thread;
    ASSERT_TRUE(thread.Run(Body::Run, &body));
    // Must come before the join: WaitForExit(false) gives the body no other reason to leave its
    // semaphore.
    body.release.Signal();
    thread.WaitForExit(false);
    EXPECT_FALSE(body.sawQuit);
}

TEST(Thread, RunningFlagClearsAfterTheBodyAndItsWritesAreVisible)
{
    struct Body
    {
        // A plain int on purpose: its visibility has to come from the running flag's store and
        // load.
        int written = 0;
        static void* Run(void* userData)
        {
            static_cast<Body*>(userData)->written = 42;
            return nullptr;
        }
    };
    Thread thread;
    Body body;
    ASSERT_TRUE(thread.Run(Body::Run, &body));
    // Polls the flag instead of joining, since a join would itself make the write visible and hide
    // a flag with too weak an ordering.
    ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_EQ(42, body.written);
    // The cleared flag does not replace the join. WaitForExit skips the quit request for a body
    // that has ended, but still joins the thread.
    thread.WaitForExit(true);
}

TEST(Thread, CanRunAgainAfterItWasJoined)
{
    struct Body
    {
        std::atomic<int> runs { 0 };
        static void* Run(void* userData)
        {
            static_cast<Body*>(userData)->runs.fetch_add(1);
            return nullptr;
        }
    };
    Thread thread;
    Body body;
    for (int run = 0; run < 3; ++run)
    {
        // Run clears the quit request and raises the running flag afresh, so nothing the previous
        // WaitForExit left in the object carries over into the next round.
        ASSERT_TRUE(thread.Run(Body::Run, &body));
        thread.WaitForExit(true);
    }
    EXPECT_EQ(3, body.runs.load());
}

TEST(Thread, MainThreadIsTheThreadOfTheStaticInitialisers)
{
    struct Body
    {
        // Both fields start as the opposite of what is expected, so the checks after the join
        // prove that the body ran.
        bool wasMain = true;
        bool equalsSelf = false;
        static void* Run(void* userData)
        {
            Body& body = *static_cast<Body*>(userData);
            body.wasMain = Thread::CurrentThreadIsMainThread();
            body.equalsSelf = Thread::EqualsCurrentThreadID(Thread::GetCurrentThreadID());
            return nullptr;
        }
    };
    // Holds because the test itself runs on the thread that ran the static initialisers, where
    // mainThreadId took its value.
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    Thread thread;
    Body body;
    ASSERT_TRUE(thread.Run(Body::Run, &body));
    thread.WaitForExit(true);
    EXPECT_FALSE(body.wasMain);
    EXPECT_TRUE(body.equalsSelf);
}

TEST(Thread, JoiningAThreadThatNeverRanDoesNothing)
{
    Thread thread;
    // Join problems are printed to standard output, so capturing it shows whether joining an idle
    // thread complains.
    testing::internal::CaptureStdout();
    thread.WaitForExit(true);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ("", output);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, JoiningItselfIsReportedAndTheOwnerCanStillJoin)
{
    struct Body
    {
        Thread* thread;
        // Holds the body back until Run has returned to the owner, so the self-join starts only
        // after that.
        Semaphore ownerReady;
        static void* Run(void* userData)
        {
            Body& body = *static_cast<Body*>(userData);
            body.ownerReady.WaitForSignal();
            // The join inside fails, yet WaitForExit still goes on to clear the running flag,
            // although this thread is still executing.
            body.thread->WaitForExit(false);
            return nullptr;
        }
    };
    Thread thread;
    thread.SetName("SelfJoiner");
    Body body;
    body.thread = &thread;
    // Capture starts before Run because the messages are printed from the body's thread.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(thread.Run(Body::Run, &body));
    body.ownerReady.Signal();
    // The self-join clears the running flag; the body then ends on its own.
    ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
    // The running flag is already false here, but WaitForExit joins regardless of it, which is
    // what lets the owner collect the thread.
    thread.WaitForExit(true);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("***Thread 'SelfJoiner' tried to join itself!***")) << output;
    EXPECT_NE(std::string::npos, output.find("Error joining threads: ")) << output;
    // The owner's join succeeded: one join error only.
    EXPECT_EQ(output.find("Error joining threads"), output.rfind("Error joining threads")) << output;
}

TEST(Thread, RefusedCreationIsReportedAndLeavesTheThreadIdle)
{
    Thread thread;
    thread.SetName("TinyStack");
    ParkedBody body;
    body.thread = &thread;
    testing::internal::CaptureStdout();
    // Far below the smallest stack the system accepts.
    EXPECT_FALSE(thread.Run(ParkedBody::Run, &body, 16));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Failed to create thread 'TinyStack'")) << output;
    // Run raises the flag before trying to create the thread and has to lower it again on failure.
    EXPECT_FALSE(thread.IsRunning());
    // Must return although there is no thread to join.
    thread.WaitForExit(true);
    // The body stores its kernel thread id first of all, so zero shows that it was not entered.
    EXPECT_EQ(0L, body.tid.load());
}

TEST(Thread, GivenStackSizeIsUsed)
{
    struct Body
    {
        size_t stackSize = 0;
        static void* Run(void* userData)
        {
            pthread_attr_t attributes;
            // Asks for the attributes of the running thread, so the size is the one really in use
            // and not the one requested.
            pthread_getattr_np(pthread_self(), &attributes);
            pthread_attr_getstacksize(&attributes, &static_cast<Body*>(userData)->stackSize);
            pthread_attr_destroy(&attributes);
            return nullptr;
        }
    };
    Thread thread;
    Body body;
    ASSERT_TRUE(thread.Run(Body::Run, &body, 1024 * 1024));
    thread.WaitForExit(true);
    // The library may round the size up, so the lower bound is not an equality. The upper bound
    // tells the requested 1 MB from the far larger default that is common on Linux.
    EXPECT_GE(body.stackSize, 1024u * 1024u);
    EXPECT_LT(body.stackSize, 2u * 1024u * 1024u);
}

TEST(ThreadPriority, MapsOntoThePolicyRange)
{
    // The priority is an int so that the table can also hold a value outside the enumeration,
    // which is cast in the loop.
    struct Row { const char* name; int priority; int defaultPriority; int minimum; int maximum; int expected; };
    // Below normal is minimum + (default - minimum) / 2 in integer arithmetic: 1 + 49 / 2 = 25 for
    // a default of 50, and 1 + 3 / 2 = 2 for a default of 4. Where minimum and maximum are both 0,
    // the results can only be 0.
    const Row rows[] = {
        { "low is the minimum", kLowPriority, 50, 1, 99, 1 },
        { "below normal halves toward the minimum", kBelowNormalPriority, 50, 1, 99, 25 },
        { "below normal rounds toward the minimum", kBelowNormalPriority, 4, 1, 99, 2 },
        { "normal keeps the priority at creation", kNormalPriority, 50, 1, 99, 50 },
        { "high is the maximum", kHighPriority, 50, 1, 99, 99 },
        { "an unknown value is the minimum", 3, 50, 1, 99, 1 },
        { "a policy without a range", kHighPriority, 0, 0, 0, 0 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, PlatformThread::SchedulingPriorityFor((ThreadPriority)row.priority, row.defaultPriority, row.minimum, row.maximum)) << row.name;
}

// Priorities of real threads, stated against sched_get_priority_min/max of the policy the
// threads inherit. The round-robin row needs the right to use real-time scheduling.
class ThreadPriorityOnPolicy : public testing::TestWithParam<int>
{
};

TEST_P(ThreadPriorityOnPolicy, SetPriorityReachesTheScheduler)
{
    const int policy = GetParam();
    // The creator thread only records its readings here, and the test body judges them after the
    // join; a return or skip inside the lambda would not end the test. Readings start at -1, which
    // is no priority of these policies, so a step that did not run shows up.
    struct Observed
    {
        bool policySet = false;
        int minimum = 0, maximum = 0, atCreation = 0;
        int low = -1, belowNormal = -1, normal = -1, high = -1, highAfterRerun = -1;
        int priorityWhileIdle = -1;
        int keptAfterSetOnIdle = -1;
    } observed;

    // Threads inherit the creating thread's policy, so the creator takes the policy first.
    std::thread creator([&] {
        sched_param param = {};
        // The middle of the range leaves room on both sides, so the levels differ where the policy
        // has a range: 1 to 99 gives 50.
        param.sched_priority = (sched_get_priority_min(policy) + sched_get_priority_max(policy)) / 2;
        // Refused when the process lacks the right to the policy; policySet then stays false and
        // the test is skipped.
        if (pthread_setschedparam(pthread_self(), policy, &param) != 0)
            return;
        observed.policySet = true;
        observed.minimum = sched_get_priority_min(policy);
        observed.maximum = sched_get_priority_max(policy);
        observed.atCreation = param.sched_priority;

        Thread thread;
        ParkedBody body;
        body.thread = &thread;
        // The body has to stay alive through all the changes below, as SetPriority ignores a
        // thread that is not running. Sleeping does that without a spinning real-time thread
        // competing for a processor.
        body.blockOnSemaphore = true;

        // Nothing runs yet, so the call returns early and the stored priority stays normal.
        thread.SetPriority(kBelowNormalPriority);
        observed.keptAfterSetOnIdle = thread.GetPriority();

        thread.Run(ParkedBody::Run, &body);
        // Takes effect even if the body has not begun, because Run has already raised the running
        // flag. With a range of 1 to 99 the four steps read 1, 25, 50 and 99.
        thread.SetPriority(kLowPriority);
        observed.low = CurrentSchedulingPriority(thread.GetThreadID());
        thread.SetPriority(kBelowNormalPriority);
        observed.belowNormal = CurrentSchedulingPriority(thread.GetThreadID());
        thread.SetPriority(kNormalPriority);
        observed.normal = CurrentSchedulingPriority(thread.GetThreadID());
        thread.SetPriority(kHighPriority);
        observed.high = CurrentSchedulingPriority(thread.GetThreadID());
        // The sleeping body does not see the quit request, so it has to be released before the
        // join.
        body.release.Signal();
        thread.WaitForExit(true);

        // The thread has been joined, so this request is dropped and the high priority of the
        // first run stays stored.
        thread.SetPriority(kLowPriority);
        observed.priorityWhileIdle = thread.GetPriority();
        ParkedBody second;
        second.thread = &thread;
        second.blockOnSemaphore = true;
        thread.Run(ParkedBody::Run, &second);
        // Read without another SetPriority call: the kept high priority has to be applied by
        // starting the thread.
        observed.highAfterRerun = CurrentSchedulingPriority(thread.GetThreadID());
        second.release.Signal();
        thread.WaitForExit(true);
    });
    creator.join();

    if (!observed.policySet)
        GTEST_SKIP() << "this process may not use scheduling policy " << policy;
    EXPECT_EQ(kNormalPriority, observed.keptAfterSetOnIdle);
    EXPECT_EQ(observed.minimum, observed.low);
    EXPECT_EQ(observed.minimum + (observed.atCreation - observed.minimum) / 2, observed.belowNormal);
    EXPECT_EQ(observed.atCreation, observed.normal);
    EXPECT_EQ(observed.maximum, observed.high);
    EXPECT_EQ(kHighPriority, observed.priorityWhileIdle);
    EXPECT_EQ(observed.maximum, observed.highAfterRerun);
}

// For SCHED_OTHER Linux gives the range 0 to 0, so every scheduler reading is 0 and that row
// mainly checks which priorities the object keeps; round-robin has distinct levels. The lambda
// supplies the test name suffixes, which may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Policies, ThreadPriorityOnPolicy, testing::Values(SCHED_OTHER, SCHED_RR),
    [](const testing::TestParamInfo<int>& info) { return info.param == SCHED_RR ? std::string("RoundRobin") : std::string("Other"); });
