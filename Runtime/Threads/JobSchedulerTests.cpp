// Tests of the job scheduler: exact results of many tiny jobs from two submitting threads,
// waiting, wake-ups of bursts of submits, the group limit and its misuse, worker counts, the
// inline mode of a one-core machine and the processors that threads may use.
#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Threads/PhysicalCores.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Framework/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <sched.h>
#include <random>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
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

void* MixJob(void* userData)
{
    return (void*)(uintptr_t)Mix((uint64_t)(uintptr_t)userData);
}

void* ThreadIdJob(void* userData)
{
    *static_cast<pthread_t*>(userData) = pthread_self();
    return (void*)(uintptr_t)7;
}

// Restores the calling thread's processors: creating the process's scheduler binds it.
class AffinityGuard
{
public:
    AffinityGuard() { pthread_getaffinity_np(pthread_self(), sizeof(m_Saved), &m_Saved); }
    ~AffinityGuard() { pthread_setaffinity_np(pthread_self(), sizeof(m_Saved), &m_Saved); }

private:
    cpu_set_t m_Saved;
};

bool ThreadIsNamed(const std::string& task, const char* name)
{
    std::ifstream file("/proc/self/task/" + task + "/comm");
    std::string comm;
    std::getline(file, comm);
    return comm == name;
}

// The processor masks of the process's threads with this name.
std::vector<cpu_set_t> AffinityOfThreadsNamed(const char* name)
{
    std::vector<cpu_set_t> masks;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.' || !ThreadIsNamed(entry->d_name, name))
            continue;
        cpu_set_t mask;
        CPU_ZERO(&mask);
        if (sched_getaffinity((pid_t)atoi(entry->d_name), sizeof(mask), &mask) == 0)
            masks.push_back(mask);
    }
    closedir(tasks);
    return masks;
}

cpu_set_t AffinityOfCallingThread()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    pthread_getaffinity_np(pthread_self(), sizeof(mask), &mask);
    return mask;
}

int CountThreadsNamed(const char* name)
{
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = readdir(tasks))
        count += entry->d_name[0] != '.' && ThreadIsNamed(entry->d_name, name);
    closedir(tasks);
    return count;
}

// Jobs that each wait until all of them have started: they finish only when that many threads
// run them at once, so a round whose jobs do not all start shows a worker left out.
struct Round
{
    std::atomic<int> started { 0 };
    std::atomic<bool> timedOut { false };
    int jobs = 0;
    static void* Job(void* userData)
    {
        Round& round = *static_cast<Round*>(userData);
        round.started.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (round.started.load() < round.jobs)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                round.timedOut = true;
                break;
            }
            sched_yield();
        }
        return nullptr;
    }
};

// A job that holds its thread until the gate opens (or a bound passes).
struct Gate
{
    std::atomic<int> started { 0 };
    std::atomic<bool> open { false };
    static void* Job(void* userData)
    {
        Gate& gate = *static_cast<Gate*>(userData);
        gate.started.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!gate.open.load() && std::chrono::steady_clock::now() < deadline)
            sched_yield();
        return nullptr;
    }
};

// Uses the scheduler's first group for tiny jobs that only their owner runs, while a gate holds
// every worker; the next BeginGroup opens that group again.
bool LetOwnerRunTinyJobs(JobScheduler& scheduler, int workers)
{
    const JobScheduler::JobGroupID tinyGroup = scheduler.BeginGroup(1024);
    Gate gate;
    const JobScheduler::JobGroupID gateGroup = scheduler.BeginGroup(workers);
    for (int i = 0; i < workers; ++i)
        scheduler.SubmitJob(gateGroup, Gate::Job, &gate, nullptr);
    const bool held = WaitUntil([&] { return gate.started.load() == workers; }, 10.0);
    std::vector<void*> results(1024, nullptr);
    for (int i = 0; i < 1024; ++i)
        scheduler.SubmitJob(tinyGroup, MixJob, (void*)(uintptr_t)i, &results[(size_t)i]);
    scheduler.WaitForGroup(tinyGroup);
    gate.open = true;
    scheduler.WaitForGroup(gateGroup);
    return held && tinyGroup == 0 && results[1023] == MixJob((void*)(uintptr_t)1023);
}

const int kGroupsPerSubmitter = 500;
const int kJobsPerGroup = 1000;
const int kSubmitters = 2;
// Groups each submitter keeps open at once; both together stay within the 16 groups.
const int kOpenGroups = 4;
static_assert(kGroupsPerSubmitter % kOpenGroups == 0, "every round opens all its groups");
}

TEST(JobScheduler, WorkerCountIsOneFewerThanPhysicalCoresAtMost128)
{
    struct Row { int cores; int workers; };
    const Row rows[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 8, 7 }, { 128, 127 }, { 129, 128 }, { 200, 128 } };
    for (const Row& row : rows)
        EXPECT_EQ(row.workers, GetJobWorkerCount(row.cores)) << row.cores << " cores";
}

TEST(JobScheduler, ManyTinyJobsFromTwoSubmittersGiveExactResults)
{
    JobScheduler scheduler(4, JobScheduler::kPlayerGroupCount, -1);
    const size_t jobsPerSubmitter = (size_t)kGroupsPerSubmitter * kJobsPerGroup;
    std::vector<void*> results(kSubmitters * jobsPerSubmitter, nullptr);
    std::atomic<int> failedGroups { 0 };

    auto submitter = [&](int submitterIndex) {
        void** ownResults = results.data() + submitterIndex * jobsPerSubmitter;
        for (int round = 0; round < kGroupsPerSubmitter; round += kOpenGroups)
        {
            JobScheduler::JobGroupID groups[kOpenGroups];
            for (int g = 0; g < kOpenGroups; ++g)
            {
                groups[g] = scheduler.BeginGroup(kJobsPerGroup);
                failedGroups += groups[g] == -1;
            }
            // Jobs go to the open groups in turn, so that workers move between groups.
            for (int job = 0; job < kJobsPerGroup; ++job)
                for (int g = 0; g < kOpenGroups; ++g)
                {
                    const size_t index = (size_t)(round + g) * kJobsPerGroup + job;
                    const uint64_t input = ((uint64_t)submitterIndex << 40) | index;
                    scheduler.SubmitJob(groups[g], MixJob, (void*)(uintptr_t)input, &ownResults[index]);
                }
            for (int g = 0; g < kOpenGroups; ++g)
                scheduler.WaitForGroup(groups[g]);
        }
    };
    std::thread first(submitter, 0);
    std::thread second(submitter, 1);
    first.join();
    second.join();

    EXPECT_EQ(0, failedGroups.load());
    size_t wrong = 0;
    for (int s = 0; s < kSubmitters; ++s)
        for (size_t index = 0; index < jobsPerSubmitter; ++index)
        {
            const uint64_t input = ((uint64_t)s << 40) | index;
            wrong += results[s * jobsPerSubmitter + index] != (void*)(uintptr_t)Mix(input);
        }
    EXPECT_EQ(0u, wrong) << "of " << results.size() << " jobs";
}

TEST(JobScheduler, WaitForGroupReturnsOnlyWhenItsJobsAreDone)
{
    JobScheduler scheduler(2, JobScheduler::kPlayerGroupCount, -1);
    struct Gate
    {
        std::atomic<bool> open { false };
        std::atomic<int> started { 0 };
        std::atomic<int> finished { 0 };
        static void* Job(void* userData)
        {
            Gate& gate = *static_cast<Gate*>(userData);
            gate.started++;
            while (!gate.open)
                sched_yield();
            gate.finished++;
            return nullptr;
        }
    } gate;
    const int kJobs = 3;
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(kJobs);
    ASSERT_NE(-1, group);
    for (int i = 0; i < kJobs; ++i)
        scheduler.SubmitJob(group, Gate::Job, &gate, nullptr);

    std::atomic<bool> returned { false };
    std::thread waiter([&] {
        scheduler.WaitForGroup(group);
        returned = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return gate.started.load() > 0; }));
    EXPECT_FALSE(returned.load());
    EXPECT_FALSE(scheduler.IsGroupFinished(group));
    gate.open = true;
    waiter.join();
    EXPECT_EQ(kJobs, gate.finished.load());
}

TEST(JobScheduler, GroupFinishedByWorkersIsWaitedForWithoutBlocking)
{
    JobScheduler scheduler(2, JobScheduler::kPlayerGroupCount, -1);
    void* results[64] = {};
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(64);
    for (int i = 0; i < 64; ++i)
        scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)i, &results[i]);
    ASSERT_TRUE(WaitUntil([&] { return scheduler.IsGroupFinished(group); }));
    scheduler.WaitForGroup(group);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ((void*)(uintptr_t)Mix(i), results[i]) << i;
}

TEST(JobScheduler, GroupLimitHoldsAndAWaitFreesAGroup)
{
    JobScheduler scheduler(2, JobScheduler::kPlayerGroupCount, -1);
    JobScheduler::JobGroupID groups[JobScheduler::kPlayerGroupCount];
    for (JobScheduler::JobGroupID& group : groups)
    {
        group = scheduler.BeginGroup(0);
        ASSERT_NE(-1, group);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(-1, scheduler.BeginGroup(1));
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("JobScheduler: too many job groups")) << output;

    // A group of no jobs is waited for at once and is free again.
    scheduler.WaitForGroup(groups[5]);
    const JobScheduler::JobGroupID reopened = scheduler.BeginGroup(1);
    EXPECT_EQ(groups[5], reopened);
    groups[5] = reopened;
    for (JobScheduler::JobGroupID group : groups)
        scheduler.WaitForGroup(group);
}

TEST(JobScheduler, JobsOfTheBusyGroupRunAtOnce)
{
    JobScheduler scheduler(2, JobScheduler::kPlayerGroupCount, -1);
    JobScheduler::JobGroupID groups[JobScheduler::kPlayerGroupCount];
    for (JobScheduler::JobGroupID& group : groups)
        group = scheduler.BeginGroup(0);
    testing::internal::CaptureStdout();
    const JobScheduler::JobGroupID busy = scheduler.BeginGroup(1);
    pthread_t ranOn = 0;
    void* result = nullptr;
    EXPECT_TRUE(scheduler.SubmitJob(busy, ThreadIdJob, &ranOn, &result));
    EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
    EXPECT_EQ((void*)(uintptr_t)7, result);
    EXPECT_TRUE(scheduler.IsGroupFinished(busy));
    scheduler.WaitForGroup(busy);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, output.find("Invalid job group ID")) << output;
    for (JobScheduler::JobGroupID group : groups)
        scheduler.WaitForGroup(group);
}

TEST(JobScheduler, JobsBeyondTheReservedCountRunAtOnceAndAreReported)
{
    JobScheduler scheduler(2, JobScheduler::kPlayerGroupCount, -1);
    void* results[3] = {};
    const JobScheduler::JobGroupID group = scheduler.BeginGroup(2);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)(i + 1), &results[i]));
    scheduler.WaitForGroup(group);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("more jobs submitted than the job group was opened for")) << output;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((void*)(uintptr_t)Mix(i + 1), results[i]) << i;
}

TEST(JobScheduler, InvalidGroupsAreRefused)
{
    JobScheduler scheduler(2, JobScheduler::kPlayerGroupCount, -1);
    struct Row { const char* name; JobScheduler::JobGroupID group; };
    const Row rows[] = { { "past the last group", 16 }, { "far out", 99 }, { "negative", -2 }, { "never opened", 3 } };
    for (const Row& row : rows)
    {
        bool ran = false;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(scheduler.SubmitJob(row.group, [](void* ran) -> void* { *static_cast<bool*>(ran) = true; return nullptr; }, &ran, nullptr)) << row.name;
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ran) << row.name;
        EXPECT_NE(std::string::npos, output.find("Invalid job group ID")) << row.name;
        if (row.group == 3)
            continue;
        testing::internal::CaptureStdout();
        scheduler.WaitForGroup(row.group);
        output = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, output.find("Invalid job group ID")) << row.name;
    }
}

TEST(JobScheduler, OneCoreMachineRunsJobsInlineAndWaitOnlyFreesTheGroup)
{
    AffinityGuard restoreAffinity;
    SetPhysicalCoreCountOverride(1);
    CreateJobScheduler();
    SetPhysicalCoreCountOverride(0);
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(nullptr, scheduler);
    EXPECT_EQ(0, scheduler->GetThreadCount());

    for (int use = 0; use < 2; ++use)
    {
        JobScheduler::JobGroupID groups[JobScheduler::kPlayerGroupCount];
        for (JobScheduler::JobGroupID& group : groups)
        {
            group = scheduler->BeginGroup(1);
            ASSERT_NE(-1, group) << "use " << use;
        }
        pthread_t ranOn = 0;
        void* result = nullptr;
        EXPECT_TRUE(scheduler->SubmitJob(groups[0], ThreadIdJob, &ranOn, &result));
        // Already run: the result is there before the wait.
        EXPECT_TRUE(pthread_equal(ranOn, pthread_self()));
        EXPECT_EQ((void*)(uintptr_t)7, result);
        EXPECT_TRUE(scheduler->IsGroupFinished(groups[0]));
        for (JobScheduler::JobGroupID group : groups)
            scheduler->WaitForGroup(group);
    }
    DestroyJobScheduler();
    EXPECT_EQ(nullptr, GetJobScheduler());
}

TEST(JobScheduler, LargeMachineGets128NamedWorkers)
{
    AffinityGuard restoreAffinity;
    SetPhysicalCoreCountOverride(200);
    CreateJobScheduler();
    SetPhysicalCoreCountOverride(0);
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(nullptr, scheduler);
    EXPECT_EQ(128, scheduler->GetThreadCount());
    // Each worker names itself when it starts.
    EXPECT_TRUE(WaitUntil([] { return CountThreadsNamed("KorvaWorker") == 128; })) << CountThreadsNamed("KorvaWorker");

    void* results[500] = {};
    const JobScheduler::JobGroupID group = scheduler->BeginGroup(500);
    for (int i = 0; i < 500; ++i)
        scheduler->SubmitJob(group, MixJob, (void*)(uintptr_t)i, &results[i]);
    scheduler->WaitForGroup(group);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ((void*)(uintptr_t)Mix(i), results[i]) << i;

    DestroyJobScheduler();
    EXPECT_EQ(0, CountThreadsNamed("KorvaWorker"));
}

TEST(JobScheduler, ProfilerFramesDoNotDisturbTheWorkers)
{
    JobScheduler scheduler(3, JobScheduler::kPlayerGroupCount, -1);
    for (int frame = 0; frame < 20; ++frame)
    {
        scheduler.EndProfilerFrame(frame);
        void* results[32] = {};
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(32);
        for (int i = 0; i < 32; ++i)
            scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)(frame * 32 + i), &results[i]);
        scheduler.WaitForGroup(group);
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ((void*)(uintptr_t)Mix(frame * 32 + i), results[i]);
    }
}

// A burst of submits while every worker sleeps, spins or is about to sleep must wake enough of
// them: each job waits for all the others to have started, so a worker left asleep with a job
// pending shows as a round whose jobs never all start. Gaps of varied length between rounds
// catch the workers in each state, and busy threads beside them shift the timing further.
TEST(JobScheduler, BurstOfSubmitsLosesNoWakeUp)
{
    const int kWorkers = 4;
    const int kRounds = 400;
    JobScheduler scheduler(kWorkers, JobScheduler::kPlayerGroupCount, -1);
    std::atomic<bool> stopLoad { false };
    std::vector<std::thread> load;
    for (int i = 0; i < 2; ++i)
        load.emplace_back([&] {
            while (!stopLoad.load(std::memory_order_relaxed))
                sched_yield();
        });

    std::mt19937 random(2024);
    std::uniform_int_distribution<int> gapMicroseconds(0, 200);
    int failedRounds = 0;
    for (int r = 0; r < kRounds && failedRounds == 0; ++r)
    {
        const auto gapEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(gapMicroseconds(random));
        while (std::chrono::steady_clock::now() < gapEnd)
        {
        }
        Round round;
        round.jobs = kWorkers;
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(kWorkers);
        ASSERT_NE(-1, group);
        for (int i = 0; i < kWorkers; ++i)
            scheduler.SubmitJob(group, Round::Job, &round, nullptr);
        // Only the workers may run these jobs: the submitter does not help until all started.
        const bool allStarted = WaitUntil([&] { return round.started.load() == kWorkers || round.timedOut.load(); }, 10.0);
        failedRounds += !allStarted || round.timedOut.load();
        scheduler.WaitForGroup(group);
        EXPECT_FALSE(round.timedOut.load()) << "round " << r;
        EXPECT_TRUE(allStarted) << "round " << r << ": " << round.started.load() << " of " << kWorkers << " jobs started";
    }
    stopLoad = true;
    for (std::thread& thread : load)
        thread.join();
}

// Workers hold back from a group of tiny jobs while its owner is still filling it; that must not
// keep them from jobs the owner leaves waiting while it does something else.
TEST(JobScheduler, JobsOfAGroupStillBeingFilledRunWithoutTheOwnersWait)
{
    const int kWorkers = 4;
    struct Row { const char* name; int tinyJobsFirst; };
    const Row rows[] = {
        { "long jobs only", 0 },
        { "after many tiny jobs", 4000 },
    };
    for (const Row& row : rows)
    {
        JobScheduler scheduler(kWorkers, JobScheduler::kPlayerGroupCount, -1);
        std::vector<void*> results((size_t)row.tinyJobsFirst, nullptr);
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(row.tinyJobsFirst + kWorkers + 1000);
        ASSERT_NE(-1, group) << row.name;
        for (int i = 0; i < row.tinyJobsFirst; ++i)
            scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)i, &results[(size_t)i]);
        ASSERT_TRUE(WaitUntil([&] { return scheduler.IsGroupFinished(group); })) << row.name;

        Round round;
        round.jobs = kWorkers;
        for (int i = 0; i < kWorkers; ++i)
            scheduler.SubmitJob(group, Round::Job, &round, nullptr);
        // The owner neither submits nor waits: only the workers can start these.
        EXPECT_TRUE(WaitUntil([&] { return round.started.load() == kWorkers || round.timedOut.load(); }, 10.0)) << row.name;
        EXPECT_EQ(kWorkers, round.started.load()) << row.name;
        scheduler.WaitForGroup(group);
        EXPECT_FALSE(round.timedOut.load()) << row.name;
        for (int i = 0; i < row.tinyJobsFirst; ++i)
            ASSERT_EQ((void*)(uintptr_t)Mix(i), results[(size_t)i]) << row.name << " job " << i;
    }
}

// A job that keeps its thread for a while and notes which thread ran it.
struct LongJob
{
    std::atomic<pthread_t> ranOn { 0 };
    static void* Job(void* userData)
    {
        LongJob& job = *static_cast<LongJob*>(userData);
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < end)
        {
        }
        job.ranOn = pthread_self();
        return nullptr;
    }
};

// A group that its owner ran alone before may hold long jobs now, from its first job or after
// more tiny ones: the owner must not keep them all, and those it did not run go to the workers
// without its wait.
TEST(JobScheduler, LongJobsInAGroupThatWasCheapBeforeAreShared)
{
    const int kWorkers = 4;
    const int kLongJobs = 64;
    struct Row { const char* name; int tinyJobsFirst; };
    const Row rows[] = { { "long from the first job", 0 }, { "long after tiny jobs", 200 } };
    for (const Row& row : rows)
    {
        JobScheduler scheduler(kWorkers, JobScheduler::kPlayerGroupCount, -1);
        ASSERT_TRUE(LetOwnerRunTinyJobs(scheduler, kWorkers)) << row.name;
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(row.tinyJobsFirst + kLongJobs);
        ASSERT_EQ(0, group) << row.name;
        std::vector<void*> results((size_t)row.tinyJobsFirst, nullptr);
        for (int i = 0; i < row.tinyJobsFirst; ++i)
            scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)i, &results[(size_t)i]);
        std::vector<LongJob> jobs(kLongJobs);
        for (LongJob& job : jobs)
            scheduler.SubmitJob(group, LongJob::Job, &job, nullptr);
        EXPECT_TRUE(WaitUntil([&] { return scheduler.IsGroupFinished(group); }, 10.0)) << row.name;
        scheduler.WaitForGroup(group);

        int byOwner = 0;
        int ran = 0;
        for (const LongJob& job : jobs)
        {
            ran += job.ranOn.load() != 0;
            byOwner += pthread_equal(job.ranOn.load(), pthread_self()) != 0;
        }
        EXPECT_EQ(kLongJobs, ran) << row.name;
        EXPECT_LT(byOwner, kLongJobs / 2) << row.name;
        for (int i = 0; i < row.tinyJobsFirst; ++i)
            ASSERT_EQ((void*)(uintptr_t)Mix(i), results[(size_t)i]) << row.name << " job " << i;
    }
}

// Jobs of a group that its owner runs at once count as a stored group's do: the group is
// finished after them, a job beyond the reserved count is still reported and run, and the wait
// frees the group for the next use.
TEST(JobScheduler, AGroupRunAtOnceCountsItsJobsAsAStoredOne)
{
    const int kWorkers = 4;
    JobScheduler scheduler(kWorkers, JobScheduler::kPlayerGroupCount, -1);
    ASSERT_TRUE(LetOwnerRunTinyJobs(scheduler, kWorkers));
    for (int use = 0; use < 3; ++use)
    {
        void* results[4] = {};
        const JobScheduler::JobGroupID group = scheduler.BeginGroup(3);
        ASSERT_EQ(0, group) << "use " << use;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)(i + 1), &results[i]));
        ASSERT_TRUE(WaitUntil([&] { return scheduler.IsGroupFinished(group); }, 10.0)) << "use " << use;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(scheduler.SubmitJob(group, MixJob, (void*)(uintptr_t)4, &results[3]));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, output.find("more jobs submitted than the job group was opened for")) << output;
        scheduler.WaitForGroup(group);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((void*)(uintptr_t)Mix(i + 1), results[i]) << "use " << use << " job " << i;
        EXPECT_FALSE(scheduler.IsGroupFinished(group)) << "a free group is not finished";
    }
}

TEST(JobScheduler, MainThreadAndTheThreadsItStartsKeepTheProcessorsOfTheProcess)
{
    AffinityGuard restoreAffinity;
    const cpu_set_t processProcessors = AffinityOfCallingThread();
    ASSERT_TRUE(Thread::CurrentThreadIsMainThread());
    CreateJobScheduler();
    ASSERT_NE(nullptr, GetJobScheduler());
    const cpu_set_t mainAfter = AffinityOfCallingThread();
    EXPECT_TRUE(CPU_EQUAL(&processProcessors, &mainAfter)) << CPU_COUNT(&mainAfter) << " processors left to the main thread";
    cpu_set_t startedAfter;
    std::thread([&] { startedAfter = AffinityOfCallingThread(); }).join();
    EXPECT_TRUE(CPU_EQUAL(&processProcessors, &startedAfter)) << CPU_COUNT(&startedAfter) << " processors for a thread it started";
    DestroyJobScheduler();
}

TEST(JobScheduler, WorkersAreBoundOnlyWhenEachGetsAProcessorOfItsOwn)
{
    AffinityGuard restoreAffinity;
    const cpu_set_t processProcessors = AffinityOfCallingThread();
    const int processorCount = CPU_COUNT(&processProcessors);
    struct Row { const char* name; int cores; bool bound; };
    const Row rows[] = {
        { "as many cores as processors", processorCount, true },
        { "more cores than processors", processorCount + 3, false },
        { "far more cores than processors", 200, false },
    };
    for (const Row& row : rows)
    {
        if (GetJobWorkerCount(row.cores) == 0)
            continue;
        SetPhysicalCoreCountOverride(row.cores);
        CreateJobScheduler();
        SetPhysicalCoreCountOverride(0);
        const int workers = GetJobScheduler()->GetThreadCount();
        ASSERT_TRUE(WaitUntil([&] { return CountThreadsNamed("KorvaWorker") == workers; })) << row.name;
        // The workers bind themselves when they start: wait until every one has.
        std::vector<cpu_set_t> masks;
        auto allSettled = [&] {
            masks = AffinityOfThreadsNamed("KorvaWorker");
            int settled = 0;
            for (const cpu_set_t& mask : masks)
                settled += row.bound ? CPU_COUNT(&mask) == 1 : CPU_EQUAL(&mask, &processProcessors);
            return settled == workers;
        };
        EXPECT_TRUE(WaitUntil(allSettled)) << row.name;
        if (row.bound)
        {
            cpu_set_t used;
            CPU_ZERO(&used);
            for (const cpu_set_t& mask : masks)
                CPU_OR(&used, &used, &mask);
            EXPECT_EQ(workers, CPU_COUNT(&used)) << row.name << ": two workers share a processor";
        }
        DestroyJobScheduler();
    }
}

namespace
{
// Counts how often each index ran and which threads ran ranges; spin makes each index cost
// that many rounds of work, so that a long loop is worth sharing.
struct ParallelForRecord
{
    std::vector<std::atomic<int>> runs;
    std::vector<pthread_t> ranOn;
    int spin = 0;

    explicit ParallelForRecord(int count) : runs((size_t)count), ranOn((size_t)count) {}

    static void Range(void* userData, int begin, int end)
    {
        ParallelForRecord& record = *static_cast<ParallelForRecord*>(userData);
        for (int i = begin; i < end; ++i)
        {
            volatile uint64_t value = (uint64_t)i;
            for (int round = 0; round < record.spin; ++round)
                value = Mix(value);
            record.ranOn[(size_t)i] = pthread_self();
            record.runs[(size_t)i].fetch_add(1);
        }
    }

    std::set<pthread_t> Threads() const { return std::set<pthread_t>(ranOn.begin(), ranOn.end()); }
};
}

TEST(JobScheduler, ParallelForRunsEveryIndexExactlyOnce)
{
    struct Row { const char* name; int workers; int count; int spin; };
    const Row rows[] = {
        { "no workers", 0, 1000, 0 },
        { "empty loop", 4, 0, 0 },
        { "one index", 4, 1, 0 },
        { "as long as the probe", 4, 32, 0 },
        { "one past the probe", 4, 33, 0 },
        { "many tiny indices", 4, 100000, 0 },
        { "long indices, not a multiple of the ranges", 4, 4099, 200 },
    };
    for (const Row& row : rows)
    {
        JobScheduler scheduler(row.workers, JobScheduler::kPlayerGroupCount, -1);
        ParallelForRecord record(row.count);
        record.spin = row.spin;
        scheduler.ParallelFor(row.count, ParallelForRecord::Range, &record);
        for (int i = 0; i < row.count; ++i)
            ASSERT_EQ(1, record.runs[(size_t)i].load()) << row.name << " index " << i;
        // The group is given back: all groups can still be opened.
        for (int i = 0; i < JobScheduler::kPlayerGroupCount; ++i)
            EXPECT_NE(-1, scheduler.BeginGroup(1)) << row.name;
        for (int i = 0; i < JobScheduler::kPlayerGroupCount; ++i)
            scheduler.WaitForGroup(i);
    }
}

TEST(JobScheduler, LongParallelForIsSharedAndShortOneStaysOnTheCaller)
{
    JobScheduler scheduler(4, JobScheduler::kPlayerGroupCount, -1);
    ParallelForRecord longLoop(2000);
    longLoop.spin = 2000;
    scheduler.ParallelFor(2000, ParallelForRecord::Range, &longLoop);
    EXPECT_GE(longLoop.Threads().size(), 2u);

    // Short even where every access is instrumented (a sanitizer build). The choice is made by
    // timing the first indices, so a caller preempted while it times them may share the loop:
    // of a few runs, one stays on the caller.
    bool stayedOnCaller = false;
    for (int attempt = 0; attempt < 20 && !stayedOnCaller; ++attempt)
    {
        ParallelForRecord shortLoop(64);
        scheduler.ParallelFor(64, ParallelForRecord::Range, &shortLoop);
        const std::set<pthread_t> shortThreads = shortLoop.Threads();
        stayedOnCaller = shortThreads.size() == 1 && pthread_equal(*shortThreads.begin(), pthread_self());
    }
    EXPECT_TRUE(stayedOnCaller);
}

TEST(JobScheduler, ParallelForWithEveryGroupInUseStillRunsEveryIndex)
{
    JobScheduler scheduler(4, JobScheduler::kPlayerGroupCount, -1);
    for (int i = 0; i < JobScheduler::kPlayerGroupCount; ++i)
        ASSERT_EQ(i, scheduler.BeginGroup(1));
    ParallelForRecord record(3000);
    record.spin = 2000;
    scheduler.ParallelFor(3000, ParallelForRecord::Range, &record);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(1, record.runs[(size_t)i].load()) << "index " << i;
    for (int i = 0; i < JobScheduler::kPlayerGroupCount; ++i)
        scheduler.WaitForGroup(i);
}

namespace
{
// The ranges a loop hands out, kept so that they can be checked to tile the loop once.
struct HandedOutRanges
{
    std::mutex lock;
    std::vector<std::pair<int, int>> ranges;
    int count = 0;

    static void Range(void* userData, int begin, int end)
    {
        HandedOutRanges& record = *static_cast<HandedOutRanges*>(userData);
        // A range outside the loop means its counter wrapped: it would hand out ranges for ever.
        if (begin < 0 || end > record.count || begin >= end)
        {
            fprintf(stderr, "ParallelFor handed out the range [%d, %d) of a loop of %d\n", begin, end, record.count);
            std::abort();
        }
        std::lock_guard<std::mutex> guard(record.lock);
        record.ranges.emplace_back(begin, end);
    }
};
}

// Each thread takes one range past the end before it stops: near the top of an int, the counter
// must not wrap back into the loop.
TEST(JobScheduler, ParallelForNearTheLargestCountCoversItOnceAndEnds)
{
    const int count = std::numeric_limits<int>::max() - 1;
    JobScheduler scheduler(4, JobScheduler::kPlayerGroupCount, -1);
    HandedOutRanges record;
    record.count = count;
    scheduler.ParallelFor(count, HandedOutRanges::Range, &record);

    std::sort(record.ranges.begin(), record.ranges.end());
    int64_t covered = 0;
    for (const std::pair<int, int>& range : record.ranges)
    {
        ASSERT_EQ(covered, range.first) << "a gap or an overlap before [" << range.first << ", " << range.second << ")";
        covered = range.second;
    }
    EXPECT_EQ(covered, count);
    // Shared with the workers, not run as one range on the caller.
    EXPECT_GT(record.ranges.size(), 2u);
}
