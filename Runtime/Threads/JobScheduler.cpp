// Job groups and the worker loop. Taking jobs is a compare-and-swap on the group's next-job
// counter; the scheduler's lock is held only to choose groups and to move workers between them.
// A submit wakes a sleeping worker only when no worker is searching; a worker that finds jobs
// while others are still waiting hands the search on to one more, so wake-ups grow with the
// work and a burst of tiny jobs costs no system call per job. Groups whose jobs end faster than
// a hand-over between cores go out in batches, and workers leave them to their owner while it
// is still submitting, so that they do not pull its cache lines away job by job; a group whose
// whole work is that short is left to its owner while the owner keeps moving it on. Such a group,
// and one whose jobs each cost less than storing them, runs its jobs in SubmitJob while the
// clock agrees with the estimate.
#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <chrono>
#include <linux/membarrier.h>
#include <new>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// A range that ends faster than this is too short to be worth a take of its own: a few
// cache-line transfers between cores. One slower than the long bound marks the jobs long again.
const uint64_t kShortRangeCycles = 2000;
const uint64_t kLongRangeCycles = 20000;
// Job times are kept in 1/16 cycles: tiny jobs take a cycle or two each.
const uint64_t kJobCyclesScale = 16;
}

// The fields that different threads write sit on lines of their own: finishers write count,
// takers write next job, the owner publishes submitted and keeps its own copy beside the
// fields that only it uses, so that a submit reads nothing that other threads write.
struct JobScheduler::JobGroup
{
    // -1: free. In use: 1, plus the jobs the group was opened for that have not finished; the
    // reserved jobs that were never submitted are taken off when the group is waited for, so
    // a submit does not touch the line that finishing jobs write.
    alignas(64) std::atomic<int> count { -1 };
    // Workers that took a job from this group and have not moved on; changed under the lock.
    int threadsInGroup = 0;
    alignas(64) std::atomic<int> nextJob { 0 };
    alignas(64) std::atomic<int> submitted { 0 };
    // The owner's side: the job count the group was opened for (-1 while the group is free)
    // and the jobs it stored so far.
    alignas(64) std::atomic<int> reserved { -1 };
    int ownerSubmitted = 0;
    // Reservations not used yet, by storing a job or running it at once; 0 while the group is free.
    int ownerFree = 0;
    // A group whose whole work is cheaper than a hand-over, or whose jobs are each cheaper than
    // storing them, runs its jobs in SubmitJob: storing them and taking them back would cost
    // more than the jobs do. The owner reads the clock after ever more jobs, from when it ran
    // the first, and stores the rest once the time passes what the estimate promised.
    bool ownerRunsJobs = false;
    bool ownerRunsSmallGroup = false;
    // The clock is read when the free reservations drop to this; nothing is stored meanwhile, so
    // the jobs run so far are the reservations used.
    int ownerCheckFree = 0;
    // The jobs run and the cycles they took at the last look at the clock: the estimate follows
    // them when the group ends, since job times measured while jobs are shared count the lines
    // that other cores took away.
    int ownerRunJobs = 0;
    uint64_t ownerRunStart = 0;
    uint64_t ownerRunCycles = 0;
    // Groups opened until a group that the estimate sends to the workers is tried at once.
    int ownerTrialCountdown = 0;
    // Read by every taker; changed only while no job is waiting.
    alignas(64) dynamic_array<JobInfo> jobs { kMemDynamicArray };
    // The job count the group was opened for, for the workers: below it, the owner is still
    // submitting.
    std::atomic<int> expected { 0 };
    // Set when a worker ran a range of this group's jobs in less time than handing jobs between
    // threads costs, cleared when one ran long: tiny jobs then go out in batches, and workers
    // keep clear of the owner while it submits. Written only when it changes.
    std::atomic<bool> shortJobs { false };
    // Cycles per job (in 1/kJobCyclesScale) of the owner's last range that halved the estimate or
    // raised it many times over; unknown counts as long. A group whose whole work costs its owner less than a
    // hand-over to other cores is left to the owner. Written only when it changes that much.
    std::atomic<uint32_t> jobCycles { (uint32_t)(kLongRangeCycles * kJobCyclesScale) };
    Semaphore doneSemaphore;
};

// One cache line per worker, so that the profiler's writes do not slow the other workers.
struct alignas(64) JobScheduler::WorkerProfilerInfo
{
    std::atomic<int> frameIndex { -1 };
};

namespace
{
JobScheduler* g_Scheduler = nullptr;

// Job arrays grow in these steps so that opening groups stops allocating in steady state.
const int kJobArrayGrowStep = 256;
// A take never holds more jobs than this, so that the last jobs of a group spread out. Of long
// jobs a thread takes about a long range's worth at a time, as its last range measured them: a
// thread that is preempted holding them keeps the whole group waiting.
const int kMaxJobsPerTake = 32;
// How long a worker without a job keeps looking before it sleeps: at first longer than the gap
// between back-to-back groups. A worker woken soon after it fell asleep looks at least twice as
// long as that sleep from then on, up to the longer bound: its callers' groups come at gaps of
// that kind (main-thread steps between them), and a sleep and a wake cost both sides more than
// looking. A sleep past the bound (the gap between frames) halves the time again.
const std::chrono::microseconds kSearchTime(50);
const std::chrono::microseconds kMaxSearchTime(1000);
// How long a waiter for the last jobs of its group keeps looking before it sleeps: one thread,
// which would be woken behind the threads queued on its processor.
const std::chrono::microseconds kOwnerWaitTime(200);
// Busy-wait rounds before a spinning thread starts to yield its processor to others.
const int kPauseRounds = 64;
const int kPausesBetweenLooks = 16;
const int kOwnerBusyPauseFactor = 8;
const int kLockSpins = 200;

// A group of short jobs whose estimated work is below this is run by its owner alone, as long
// as the owner keeps submitting or taking them: waking and feeding other cores would cost more.
const uint64_t kOwnerKeepsCycles = 20000;
// A group run at once by its owner is stored for the workers after all once it has taken this
// long (a few times the above: the clock counts the owner's work between submits too) ...
const uint64_t kOwnerRunsCycles = 4 * kOwnerKeepsCycles;
// ... unless its jobs cost less than this each: storing a job for another thread costs the
// owner more than running it, so sharing such jobs only slows their group down.
const uint64_t kRunAtSubmitJobCycles = 32;
// Groups whose jobs measure below this are tried at once every kTrialPeriod-th time they open.
const uint64_t kTrialJobCycles = 4 * kRunAtSubmitJobCycles;
const int kTrialPeriod = 8;
// The fewest jobs of a range whose time per job goes into that estimate.
const int kEstimateRangeJobs = 16;
const uint64_t kEstimateRaise = 8;
// The most jobs that the owner of a group left to it takes at once.
const int kMaxOwnerTake = 4096;
// The least a worker takes at once of a group of short jobs.
const int kShortJobsPerTake = 16;
// While the owner of a group of short jobs is still submitting, workers wait until this many
// jobs have gathered and take none of the last few the owner wrote. Workers that see no group
// move on (no submit, no take) for this long stop deferring to owners.
const int kOwnerBatch = 64;
const int kSubmitterLead = 16;
const std::chrono::microseconds kOwnerPatience(2);
// Job slots ahead of the one being written that a submit asks for.
const int kSubmitPrefetchDistance = 32;

inline uint64_t ReadCycleCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    return (uint64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

// Asks for a line in the state a store needs, not only a copy to read.
inline void PrefetchForWrite(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("prefetchw %0" : : "m"(*(const char*)address));
#else
    __builtin_prefetch(address, 1, 3);
#endif
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Dekker's pattern between a submit (publish a job, then read the idle count) and a worker going
// to sleep (raise the idle count, then look for jobs) needs a full barrier on both sides. The
// submit is the hot side, so the sleeping worker pays for both: the process-wide barrier makes
// every thread of the process pass a full barrier, which orders the submitter's plain store and
// load as a fence would. Where the system lacks it, submits use a real fence.
class AsymmetricBarrier
{
public:
    AsymmetricBarrier()
    {
        const long supported = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        m_Available = supported > 0 && (supported & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0
            && syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }
    void Light() const
    {
        if (m_Available)
            std::atomic_signal_fence(std::memory_order_seq_cst);
        else
            std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    void Heavy() const
    {
        if (!m_Available || syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
            std::atomic_thread_fence(std::memory_order_seq_cst);
    }

private:
    bool m_Available = false;
};

// Made at start-up: the registration must come before the first barrier of any scheduler.
const AsymmetricBarrier gAsymmetricBarrier;
}

JobScheduler::JobScheduler(int threadCount, int groupCount, int firstProcessor)
    : m_GroupCount(groupCount > 0 ? groupCount : 0)
    , m_ThreadCount(threadCount > 0 ? threadCount : 0)
    , m_BatchDivisor(2 * (m_ThreadCount + 1))
{
    m_Groups = static_cast<JobGroup*>(KORVA_MALLOC_ALIGNED(kMemThread, sizeof(JobGroup) * (m_GroupCount > 0 ? m_GroupCount : 1), alignof(JobGroup)));
    for (int i = 0; i < m_GroupCount; ++i)
        new (&m_Groups[i]) JobGroup();

    if (m_ThreadCount == 0)
        return;
    m_ProfilerInfo = static_cast<WorkerProfilerInfo*>(KORVA_MALLOC_ALIGNED(kMemThread, sizeof(WorkerProfilerInfo) * m_ThreadCount, alignof(WorkerProfilerInfo)));
    m_Threads = static_cast<Thread*>(KORVA_MALLOC_ALIGNED(kMemThread, sizeof(Thread) * m_ThreadCount, alignof(Thread)));
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        new (&m_ProfilerInfo[i]) WorkerProfilerInfo();
        new (&m_Threads[i]) Thread();
    }
    // Binding two workers to one processor would make them take turns even when the system
    // has processors to spare.
    const bool bindWorkers = firstProcessor >= 0 && firstProcessor + m_ThreadCount <= ThreadHelper::GetProcessProcessorCount();
    int started = 0;
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i].SetName("KorvaWorker");
        if (m_Threads[i].Run(WorkLoop, this, 0, bindWorkers ? firstProcessor + i : -1))
            ++started;
    }
    // Threads that could not be created take no jobs; the waiting threads run them instead.
    if (started < m_ThreadCount)
        ErrorString("JobScheduler: not every worker thread could be started");
}

JobScheduler::~JobScheduler()
{
    if (m_ThreadCount > 0)
    {
        m_Quit.store(true, std::memory_order_seq_cst);
        for (int i = 0; i < m_ThreadCount; ++i)
            m_WakeSemaphore.Signal();
        for (int i = 0; i < m_ThreadCount; ++i)
        {
            m_Threads[i].WaitForExit(true);
            m_Threads[i].~Thread();
            m_ProfilerInfo[i].~WorkerProfilerInfo();
        }
        KORVA_FREE(kMemThread, m_Threads);
        KORVA_FREE(kMemThread, m_ProfilerInfo);
    }
    for (int i = 0; i < m_GroupCount; ++i)
        m_Groups[i].~JobGroup();
    KORVA_FREE(kMemThread, m_Groups);
}

void JobScheduler::Lock()
{
    // Held only for a short scan: a brief spin usually gets it without the semaphore.
    for (int spin = 0; spin < kLockSpins; ++spin)
    {
        int unlocked = 0;
        if (m_LockCounter.load(std::memory_order_relaxed) == 0 && m_LockCounter.compare_exchange_weak(unlocked, 1, std::memory_order_acq_rel))
            return;
        CpuRelax();
    }
    if (m_LockCounter.fetch_add(1, std::memory_order_acq_rel) + 1 != 1)
        m_LockSemaphore.WaitForSignal();
}

void JobScheduler::Unlock()
{
    if (m_LockCounter.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        m_LockSemaphore.Signal();
}

JobScheduler::JobGroupID JobScheduler::BeginGroupInner(int jobCount, bool avoidAttachedGroups)
{
    Lock();
    int found = -1;
    for (int i = 0; i < m_GroupCount && found == -1; ++i)
    {
        const JobGroup& group = m_Groups[i];
        if (group.count.load(std::memory_order_acquire) == -1 && (!avoidAttachedGroups || group.threadsInGroup == 0))
            found = i;
    }
    if (found == -1)
    {
        Unlock();
        return -1;
    }

    JobGroup& group = m_Groups[found];
    group.count.store(1 + jobCount, std::memory_order_release);
    // Workers still attached are about to find the group empty and move on.
    while (group.threadsInGroup != 0)
    {
        Unlock();
        Lock();
    }
    group.reserved.store(jobCount, std::memory_order_relaxed);
    group.expected.store(jobCount, std::memory_order_relaxed);
    group.shortJobs.store(false, std::memory_order_relaxed);
    group.ownerSubmitted = 0;
    group.ownerFree = jobCount;
    ChooseRunAtSubmit(group);
    group.submitted.store(0, std::memory_order_release);
    group.nextJob.store(0, std::memory_order_release);
    if ((int)group.jobs.capacity() < jobCount)
        group.jobs.reserve((size_t)((jobCount + kJobArrayGrowStep - 1) / kJobArrayGrowStep * kJobArrayGrowStep));
    group.jobs.resize_uninitialized((size_t)jobCount);
    Unlock();
    return found;
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int jobCount)
{
    if (jobCount < 0)
    {
        ErrorString("JobScheduler: a job group cannot hold a negative number of jobs");
        return -1;
    }
    JobGroupID group = BeginGroupInner(jobCount, true);
    if (group == -1)
        group = BeginGroupInner(jobCount, false);
    if (group == -1)
        ErrorString("JobScheduler: too many job groups");
    return group;
}

bool JobScheduler::SubmitJob(JobGroupID groupID, JobFunc func, void* userData, void** result)
{
    // The common case in a few instructions: a submit per tiny job is the scheduler's hot path.
    // A group that is free has no reservations left, so the test refuses it too.
    if (m_ThreadCount != 0 && IsValidGroup(groupID))
    {
        JobGroup& group = m_Groups[groupID];
        if (group.ownerFree > 0)
        {
            const int free = --group.ownerFree;
            if (group.ownerRunsJobs)
            {
                if (free > group.ownerCheckFree)
                {
                    void* value = func(userData);
                    if (result != nullptr)
                        *result = value;
                }
                else
                    RunJobAtSubmitTimed(group, func, userData, result);
                return true;
            }
            StoreJob(group, func, userData, result);
            return true;
        }
    }
    return SubmitJobOtherwise(groupID, func, userData, result);
}

inline void JobScheduler::StoreJob(JobGroup& group, JobFunc func, void* userData, void** result)
{
    const int index = group.ownerSubmitted;
    // The slots were read by the workers in the group's last use: ask for them ahead, so
    // that taking their lines back overlaps instead of stalling submit after submit.
    if (index + kSubmitPrefetchDistance < (int)group.jobs.size())
        PrefetchForWrite(group.jobs.data() + index + kSubmitPrefetchDistance);
    group.jobs[index] = JobInfo { func, userData, result };
    group.ownerSubmitted = index + 1;
    // Release: a thread that reads the new count also reads the job.
    group.submitted.store(index + 1, std::memory_order_release);
    gAsymmetricBarrier.Light();
    // A searching worker will find the job; only when none searches does a sleeper get up.
    if (m_IdleWorkers.load(std::memory_order_relaxed) > 0 && m_SearchingWorkers.load(std::memory_order_relaxed) == 0)
        WakeOneWorker();
}

namespace
{
// Indices run by the caller to time the loop before it decides to share it.
const int kParallelForProbe = 32;
// A loop whose rest costs less than this runs on the calling thread: waking and feeding other
// cores costs about that much.
const uint64_t kParallelForShareCycles = 20000;
// Ranges per thread taking part: enough that threads that start late or run slow still even out.
const int kParallelForRangesPerThread = 8;

// One parallel-for, on its caller's stack until every thread taking part has finished.
struct ParallelForLoop
{
    // 64 bits: each thread adds a range once more after the last one, which would wrap an int
    // for counts near its top.
    alignas(64) std::atomic<int64_t> next;
    alignas(64) int count;
    int rangeSize;
    JobRangeFunc func;
    void* userData;
};

void RunParallelForRanges(ParallelForLoop& loop)
{
    for (;;)
    {
        const int64_t begin = loop.next.fetch_add(loop.rangeSize, std::memory_order_relaxed);
        if (begin >= loop.count)
            return;
        const int end = loop.count - begin > loop.rangeSize ? (int)begin + loop.rangeSize : loop.count;
        loop.func(loop.userData, (int)begin, end);
    }
}

void* ParallelForHelperJob(void* loop)
{
    RunParallelForRanges(*static_cast<ParallelForLoop*>(loop));
    return nullptr;
}
}

void JobScheduler::ParallelFor(int count, JobRangeFunc func, void* userData)
{
    if (count <= 0)
        return;
    const int probe = count < kParallelForProbe ? count : kParallelForProbe;
    const uint64_t start = ReadCycleCounter();
    func(userData, 0, probe);
    if (probe == count)
        return;
    const uint64_t probeCycles = ReadCycleCounter() - start;
    const int rest = count - probe;
    const uint64_t restCycles = probeCycles * (uint64_t)rest / (uint64_t)probe;
    int helpers = m_ThreadCount;
    if (restCycles / kParallelForShareCycles < (uint64_t)helpers)
        helpers = (int)(restCycles / kParallelForShareCycles);
    JobGroupID groupID = helpers > 0 ? BeginGroupInner(helpers, true) : -1;
    if (helpers > 0 && groupID == -1)
        groupID = BeginGroupInner(helpers, false);
    if (groupID == -1)
    {
        // Too short to share, or every group busy: the loop is still done, here.
        func(userData, probe, count);
        return;
    }

    ParallelForLoop loop;
    loop.next.store(probe, std::memory_order_relaxed);
    loop.count = count;
    const int ranges = (helpers + 1) * kParallelForRangesPerThread;
    loop.rangeSize = rest / ranges > 1 ? rest / ranges : 1;
    loop.func = func;
    loop.userData = userData;

    JobGroup& group = m_Groups[groupID];
    // Each helper job runs ranges until none is left: long jobs, for the workers at once.
    const uint64_t helperCycles = restCycles / (uint64_t)(helpers + 1) * kJobCyclesScale;
    group.jobCycles.store(helperCycles < UINT32_MAX ? (uint32_t)helperCycles : UINT32_MAX, std::memory_order_relaxed);
    group.ownerRunsJobs = false;
    m_ActiveGroup.store(groupID, std::memory_order_release);
    for (int i = 0; i < helpers; ++i)
        StoreJob(group, ParallelForHelperJob, &loop, nullptr);
    group.ownerFree = 0;
    AwakeIdleWorkerThreads(helpers - m_SearchingWorkers.load(std::memory_order_relaxed));
    RunParallelForRanges(loop);
    // Helper jobs that no worker took yet find the counter past the end and return at once:
    // no sleeper is woken for them.
    WaitForGroupInner(groupID, false);
}

void JobScheduler::ChooseRunAtSubmit(JobGroup& group)
{
    const uint32_t estimate = group.jobCycles.load(std::memory_order_relaxed);
    group.ownerRunsSmallGroup = IsLeftToOwner(group);
    bool cheapJobs = estimate < kRunAtSubmitJobCycles * kJobCyclesScale;
    // Jobs measured as short, but dearer than storing them: the measure may be the sharing's own
    // cost, so now and then such a group is tried at once. A trial that finds the jobs dear
    // ends after a few of them.
    if (!cheapJobs && !group.ownerRunsSmallGroup && estimate < kTrialJobCycles * kJobCyclesScale && --group.ownerTrialCountdown <= 0)
    {
        group.ownerTrialCountdown = kTrialPeriod;
        cheapJobs = true;
    }
    group.ownerRunsJobs = group.ownerRunsSmallGroup || cheapJobs;
    group.ownerCheckFree = group.ownerFree - 1;
    group.ownerRunJobs = 0;
}

void JobScheduler::RunJobAtSubmitTimed(JobGroup& group, JobFunc func, void* userData, void** result)
{
    const int reserved = group.reserved.load(std::memory_order_relaxed);
    const int ran = reserved - group.ownerFree;
    const uint64_t before = ReadCycleCounter();
    if (ran == 1)
        group.ownerRunStart = before;
    void* value = func(userData);
    if (result != nullptr)
        *result = value;
    // Reading the clock costs more than a tiny job: after 1, 2, 4 ... jobs, then every take's worth.
    group.ownerCheckFree = reserved - (ran < kMaxJobsPerTake ? ran * 2 : ran + kMaxJobsPerTake);
    // The time counts the owner's own work between submits too, so it errs towards sharing. The
    // first jobs may take a short range's time, whatever their number: a look at the clock costs
    // more than a tiny job, and the first jobs fetch their lines from the cores that had them.
    const uint64_t cycles = ReadCycleCounter() - group.ownerRunStart;
    group.ownerRunJobs = ran;
    group.ownerRunCycles = cycles;
    const bool cheapJobs = cycles < kShortRangeCycles || cycles < 2 * kRunAtSubmitJobCycles * (uint64_t)ran;
    if (cheapJobs || (group.ownerRunsSmallGroup && cycles <= kOwnerRunsCycles))
        return;
    // Dearer than promised: the rest are stored for the workers, and the estimate rises at least
    // so far that the group is no longer run at once.
    group.ownerRunsJobs = false;
    const uint64_t perJob = cycles * kJobCyclesScale / (uint64_t)ran;
    if (perJob > group.jobCycles.load(std::memory_order_relaxed))
        group.jobCycles.store(perJob < UINT32_MAX ? (uint32_t)perJob : UINT32_MAX, std::memory_order_relaxed);
    // Nothing is stored yet, so no worker reads the expected count now.
    group.expected.store(reserved - ran, std::memory_order_relaxed);
}

bool JobScheduler::SubmitJobOtherwise(JobGroupID groupID, JobFunc func, void* userData, void** result)
{
    // Without workers, and for the group of a BeginGroup that found every group busy, the
    // job runs here so that no work is lost.
    if (m_ThreadCount == 0 || groupID == -1)
    {
        void* value = func(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (!IsValidGroup(groupID) || m_Groups[groupID].reserved.load(std::memory_order_relaxed) < 0)
    {
        ErrorString("Invalid job group ID");
        return false;
    }
    // The group's array holds only the jobs reserved for it.
    ErrorString("JobScheduler: more jobs submitted than the job group was opened for; running the job at once");
    void* value = func(userData);
    if (result != nullptr)
        *result = value;
    return true;
}

bool JobScheduler::ClaimIdleWorker()
{
    // A compare-and-swap, never a decrement that is undone: a worker re-checking the count
    // must not see a claim that did not happen.
    int idle = m_IdleWorkers.load(std::memory_order_relaxed);
    while (idle > 0)
    {
        if (m_IdleWorkers.compare_exchange_weak(idle, idle - 1, std::memory_order_seq_cst))
            return true;
    }
    return false;
}

bool JobScheduler::WakeOneWorker()
{
    if (!ClaimIdleWorker())
        return false;
    // Counted before it runs, so that the submits that follow do not wake more.
    m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
    m_WakeSemaphore.Signal();
    return true;
}

void JobScheduler::AwakeIdleWorkerThreads(int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!WakeOneWorker())
            return;
    }
}

void JobScheduler::WakeWorkersForGroup(const JobGroup& group)
{
    // Submits wake one sleeper and each worker that finds jobs wakes the next, so a group that
    // finds the pool asleep would reach it one wake-up latency after another. The owner is done
    // submitting here: it wakes at once as many as the waiting jobs can keep busy beside it.
    if (m_IdleWorkers.load(std::memory_order_relaxed) <= 0 || IsLeftToOwner(group))
        return;
    const int waiting = group.submitted.load(std::memory_order_relaxed) - group.nextJob.load(std::memory_order_relaxed);
    int wanted = group.shortJobs.load(std::memory_order_relaxed) ? waiting / kShortJobsPerTake : waiting - 1;
    wanted = (wanted < m_ThreadCount ? wanted : m_ThreadCount) - m_SearchingWorkers.load(std::memory_order_relaxed);
    AwakeIdleWorkerThreads(wanted);
}

bool JobScheduler::IsLeftToOwner(const JobGroup& group)
{
    // The whole group takes its owner less time than a hand-over to another core: the owner runs
    // it, in its wait.
    const uint64_t expected = (uint64_t)group.expected.load(std::memory_order_relaxed);
    return expected * group.jobCycles.load(std::memory_order_relaxed) < kOwnerKeepsCycles * kJobCyclesScale;
}

int JobScheduler::JobsToTake(const JobGroup& group, int next, bool deferToOwner)
{
    const int submitted = group.submitted.load(std::memory_order_acquire);
    const int waiting = submitted - next;
    if (!deferToOwner || waiting <= 0)
        return waiting;
    // Workers step in on a group left to its owner only when the owner stops moving it on.
    if (IsLeftToOwner(group))
        return 0;
    if (!group.shortJobs.load(std::memory_order_relaxed) || submitted >= group.expected.load(std::memory_order_relaxed))
        return waiting;
    // The owner is still submitting short jobs: a worker that takes them as they come pulls the
    // lines the owner writes away from it job by job, which costs more than the jobs do. It
    // joins once a batch has gathered, and then keeps off the lines the owner is writing.
    return waiting < kOwnerBatch ? 0 : waiting - kSubmitterLead;
}

bool JobScheduler::TakeJobs(int groupID, int maxCount, bool deferToOwner, JobRange& range, int leastCount)
{
    JobGroup& group = m_Groups[groupID];
    // The owner helping in its wait takes without holding back: it submits nothing any more.
    const int shortJobsCount = deferToOwner && group.shortJobs.load(std::memory_order_relaxed) ? kShortJobsPerTake : 1;
    const int minCount = leastCount > shortJobsCount ? leastCount : shortJobsCount;
    int next = group.nextJob.load(std::memory_order_acquire);
    for (;;)
    {
        const int waiting = JobsToTake(group, next, deferToOwner);
        if (waiting <= 0)
            return false;
        // A share of what waits, so that the other threads find jobs too; of short jobs at least
        // a batch, so that a take is worth its compare-and-swap.
        int count = waiting / m_BatchDivisor;
        count = count < minCount ? minCount : count;
        count = count > maxCount ? maxCount : count;
        count = count > waiting ? waiting : (count < 1 ? 1 : count);
        if (group.nextJob.compare_exchange_weak(next, next + count, std::memory_order_acq_rel))
        {
            range = JobRange { groupID, next, count };
            return true;
        }
    }
}

int JobScheduler::ExecuteJobs(const JobRange& range, bool byOwner)
{
    JobGroup& group = m_Groups[range.group];
    const uint64_t start = ReadCycleCounter();
    for (int i = range.first; i < range.first + range.count; ++i)
    {
        const JobInfo& job = group.jobs[i];
        void* value = job.func(job.userData);
        if (job.result != nullptr)
            *job.result = value;
    }
    // Noted before the count drops: after that the group may already be opened anew.
    const uint64_t cycles = ReadCycleCounter() - start;
    NoteRangeTime(group, cycles, range.count, byOwner);
    // The results are stored before the count drops, so a waiter that returns sees them.
    if (group.count.fetch_sub(range.count, std::memory_order_acq_rel) - range.count == 0)
        group.doneSemaphore.Signal();
    const uint64_t jobs = kLongRangeCycles / (cycles / (uint64_t)range.count + 1);
    return jobs < 1 ? 1 : (jobs > (uint64_t)kMaxJobsPerTake ? kMaxJobsPerTake : (int)jobs);
}

JobInfo* JobScheduler::FetchJobInGroup(JobGroupID groupID)
{
    if (!IsValidGroup(groupID))
        return nullptr;
    JobRange range;
    if (!TakeJobs(groupID, 1, false, range))
        return nullptr;
    return &m_Groups[groupID].jobs[range.first];
}

bool JobScheduler::FetchNextJobs(int& attachedGroup, bool deferToOwner, int maxCount, JobRange& range)
{
    if (attachedGroup != -1 && attachedGroup == m_ActiveGroup.load(std::memory_order_acquire))
    {
        if (TakeJobs(attachedGroup, maxCount, deferToOwner, range))
            return true;
    }

    Lock();
    if (attachedGroup != -1)
    {
        m_Groups[attachedGroup].threadsInGroup--;
        attachedGroup = -1;
    }
    const int active = m_ActiveGroup.load(std::memory_order_acquire);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const int candidate = (active + i) % m_GroupCount;
        if (TakeJobs(candidate, maxCount, deferToOwner, range))
        {
            m_Groups[candidate].threadsInGroup++;
            attachedGroup = candidate;
            m_ActiveGroup.store(candidate, std::memory_order_release);
            Unlock();
            return true;
        }
    }
    Unlock();
    return false;
}

void JobScheduler::NoteOwnerJobCost(JobGroup& group, uint64_t cycles, int count)
{
    if (count <= 0 || (count < kEstimateRangeJobs && cycles < kShortRangeCycles))
        return;
    const uint64_t perJob = cycles * kJobCyclesScale / (uint64_t)count > 0 ? cycles * kJobCyclesScale / (uint64_t)count : 1;
    const uint64_t estimate = group.jobCycles.load(std::memory_order_relaxed);
    if (perJob * 2 < estimate || perJob > estimate * kEstimateRaise)
        group.jobCycles.store(perJob < UINT32_MAX ? (uint32_t)perJob : UINT32_MAX, std::memory_order_relaxed);
}

void JobScheduler::NoteRangeTime(JobGroup& group, uint64_t cycles, int count, bool byOwner)
{
    // What the jobs cost their owner, whose cache holds them; a short range of a few jobs
    // measures mostly the cycle counter's own cost. The estimate follows a cheaper range at
    // once but a dearer one only when it is far dearer: lines that workers took away make the
    // owner's ranges slower, which must not hand the next group to the workers again.
    if (byOwner)
        NoteOwnerJobCost(group, cycles, count);
    std::atomic<bool>& shortJobs = group.shortJobs;
    const bool wasShort = shortJobs.load(std::memory_order_relaxed);
    if (!wasShort && cycles < kShortRangeCycles)
        shortJobs.store(true, std::memory_order_relaxed);
    else if (wasShort && cycles > kLongRangeCycles)
        shortJobs.store(false, std::memory_order_relaxed);
}

void* JobScheduler::WorkLoop(void* argument)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(argument);
    profiler_initialize_thread("Worker Thread", true);
    const int workerIndex = scheduler.m_WorkerCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
    WorkerProfilerInfo& profilerInfo = scheduler.m_ProfilerInfo[workerIndex];

    bool frameOpen = false;
    int attachedGroup = -1;
    // Cleared when the worker has looked for a while: then it takes whatever waits.
    bool deferToOwner = true;
    // Whether this worker is counted in m_SearchingWorkers.
    bool searching = false;
    int64_t searchNanoseconds = std::chrono::nanoseconds(kSearchTime).count();
    int takeLimit = kMaxJobsPerTake;
    while (!scheduler.m_Quit.load(std::memory_order_acquire))
    {
        const int frameIndex = profilerInfo.frameIndex.load(std::memory_order_acquire);
        if (frameIndex != -1)
        {
            if (frameOpen)
                profiler_end_frame_seperate_thread(frameIndex);
            profiler_begin_frame_seperate_thread(2);
            profiler_set_active_seperate_thread(true);
            frameOpen = true;
            profilerInfo.frameIndex.store(-1, std::memory_order_seq_cst);
        }

        JobRange range;
        if (scheduler.FetchNextJobs(attachedGroup, deferToOwner, takeLimit, range))
        {
            deferToOwner = true;
            // The last searcher to find work passes the search on while jobs still wait, so
            // that more workers join a large group one after another.
            if (searching)
            {
                searching = false;
                if (scheduler.m_SearchingWorkers.fetch_sub(1, std::memory_order_seq_cst) == 1 && scheduler.HasJobsToHandOut(false))
                    scheduler.WakeOneWorker();
            }
            takeLimit = scheduler.ExecuteJobs(range, false);
            continue;
        }
        if (!searching)
        {
            scheduler.m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
            searching = true;
        }
        scheduler.SpinThenSleep(profilerInfo.frameIndex, deferToOwner, searchNanoseconds);
        // Awake again, by a waker (which counted this worker as searching) or by itself.
    }
    if (frameOpen)
        profiler_end_frame_seperate_thread(0);
    profiler_cleanup_thread();
    return nullptr;
}

bool JobScheduler::HasJobsToHandOut(bool deferToOwner, unsigned* progress) const
{
    // The progress sum covers every group, found or not, so that equal sums mean no move.
    unsigned moved = 0;
    bool found = false;
    for (int i = 0; i < m_GroupCount && (!found || progress != nullptr); ++i)
    {
        const JobGroup& group = m_Groups[i];
        const int next = group.nextJob.load(std::memory_order_seq_cst);
        found = found || JobsToTake(group, next, deferToOwner) > 0;
        moved += (unsigned)next + (unsigned)group.submitted.load(std::memory_order_relaxed);
    }
    if (progress != nullptr)
        *progress = moved;
    return found;
}

bool JobScheduler::SpinThenSleep(const std::atomic<int>& profilerFrame, bool& deferToOwner, int64_t& searchNanoseconds)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::nanoseconds(searchNanoseconds);
    auto lastMove = start;
    unsigned lastProgress = 0;
    HasJobsToHandOut(deferToOwner, &lastProgress);
    for (int round = 0;; ++round)
    {
        unsigned progress = 0;
        bool found = HasJobsToHandOut(deferToOwner, &progress);
        const auto now = std::chrono::steady_clock::now();
        if (progress != lastProgress)
        {
            // An owner is submitting or taking jobs: leave its short jobs to it again, also those
            // that this look found while it no longer deferred.
            lastProgress = progress;
            lastMove = now;
            if (!deferToOwner)
            {
                deferToOwner = true;
                found = HasJobsToHandOut(true);
            }
        }
        if (found || m_Quit.load(std::memory_order_acquire) || profilerFrame.load(std::memory_order_acquire) != -1)
            return false;
        if (deferToOwner && now - lastMove > kOwnerPatience)
        {
            // Every owner has paused: their jobs go out now rather than at their waits.
            deferToOwner = false;
            continue;
        }
        if (round < kPauseRounds)
        {
            // Between looks, leave the counters' lines to the threads that write them; longer
            // while an owner is writing them and has nothing for this worker.
            const int pauses = lastMove == now ? kPausesBetweenLooks * kOwnerBusyPauseFactor : kPausesBetweenLooks;
            for (int pause = 0; pause < pauses; ++pause)
                CpuRelax();
        }
        else
        {
            // Give the processor to a thread that has work, where threads outnumber processors.
            sched_yield();
            if (std::chrono::steady_clock::now() > deadline)
                break;
        }
    }

    // Stop searching, count as idle, then look once more: a job published before the idle count
    // rose is seen here, one published after it sees the idle count and wakes a worker.
    const bool lastSearcher = m_SearchingWorkers.fetch_sub(1, std::memory_order_seq_cst) == 1;
    m_IdleWorkers.fetch_add(1, std::memory_order_seq_cst);
    gAsymmetricBarrier.Heavy();
    // For the last searcher any job at all keeps it up: a sleeping worker is woken only by later
    // submits. The others may sleep beside jobs left to their owners, which the last searcher
    // still watches, rather than take processor time from those owners.
    if (HasJobsToHandOut(!lastSearcher) || m_Quit.load(std::memory_order_seq_cst))
    {
        // Take this worker back out of the idle count, unless a waker claimed it already:
        // then its signal is on the way and is taken below.
        if (ClaimIdleWorker())
        {
            m_SearchingWorkers.fetch_add(1, std::memory_order_seq_cst);
            return false;
        }
    }
    const auto sleepStart = std::chrono::steady_clock::now();
    m_WakeSemaphore.WaitForSignal();
    const int64_t slept = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - sleepStart).count();
    const int64_t shortest = std::chrono::nanoseconds(kSearchTime).count();
    const int64_t longest = std::chrono::nanoseconds(kMaxSearchTime).count();
    if (slept < longest)
        searchNanoseconds = std::min(longest, std::max(searchNanoseconds, 2 * slept));
    else
        searchNanoseconds = std::max(shortest, searchNanoseconds / 2);
    return true;
}

void JobScheduler::WaitForGroup(JobGroupID groupID)
{
    WaitForGroupInner(groupID, true);
}

void JobScheduler::WaitForGroupInner(JobGroupID groupID, bool wakeSleepers)
{
    // The jobs of a BeginGroup that found every group busy have already run.
    if (groupID == -1)
        return;
    if (!IsValidGroup(groupID))
    {
        ErrorString("Invalid job group ID");
        return;
    }

    JobGroup& group = m_Groups[groupID];
    const int released = 1 + group.reserved.load(std::memory_order_relaxed) - group.ownerSubmitted;
    if (group.count.fetch_sub(released, std::memory_order_acq_rel) - released != 0)
    {
        m_ActiveGroup.store(groupID, std::memory_order_release);
        if (wakeSleepers)
            WakeWorkersForGroup(group);
        JobRange range;
        // A group left to its owner is shared with nobody: each range that measures its jobs as
        // still cheap doubles the next take, which saves compare-and-swaps on a line that
        // searching workers read. The first take is an ordinary one, so that jobs that have
        // grown long since the estimate are found out before the owner holds many of them.
        int ownerTake = 0;
        int takeLimit = kMaxJobsPerTake;
        while (TakeJobs(groupID, ownerTake > takeLimit ? ownerTake : takeLimit, false, range, ownerTake))
        {
            takeLimit = ExecuteJobs(range, true);
            const bool leftToOwner = IsLeftToOwner(group);
            ownerTake = !leftToOwner ? 0 : (ownerTake == 0 ? kMaxJobsPerTake : (ownerTake < kMaxOwnerTake ? ownerTake * 2 : ownerTake));
        }
        // The last jobs are running elsewhere and usually end within microseconds: look a
        // little before sleeping. The semaphore is signalled either way and taken below.
        for (int round = 0; round < kPauseRounds * 4 && group.count.load(std::memory_order_acquire) != 0; ++round)
            CpuRelax();
        // A waiter put to sleep is woken behind the threads queued on its processor.
        if (group.count.load(std::memory_order_acquire) != 0)
        {
            const auto deadline = std::chrono::steady_clock::now() + kOwnerWaitTime;
            while (group.count.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < deadline)
            {
                for (int pause = 0; pause < kPausesBetweenLooks; ++pause)
                    CpuRelax();
            }
        }
        group.doneSemaphore.WaitForSignal();
    }
    if (group.ownerRunsJobs)
        NoteOwnerJobCost(group, group.ownerRunCycles, group.ownerRunJobs);
    group.reserved.store(-1, std::memory_order_relaxed);
    group.ownerFree = 0;
    group.ownerRunsJobs = false;
    group.count.fetch_sub(1, std::memory_order_acq_rel);
}

bool JobScheduler::IsGroupFinished(JobGroupID groupID) const
{
    if (groupID == -1)
        return true;
    if (!IsValidGroup(groupID))
        return false;
    const JobGroup& group = m_Groups[groupID];
    if (group.reserved.load(std::memory_order_relaxed) < 0)
        return false;
    // The count first: jobs submitted after it was read are then counted as unfinished.
    const int count = group.count.load(std::memory_order_acquire);
    const int unsubmitted = group.reserved.load(std::memory_order_relaxed) - group.submitted.load(std::memory_order_acquire);
    return count - unsubmitted == 1;
}

void JobScheduler::EndProfilerFrame(int frameIndex)
{
    for (int i = 0; i < m_ThreadCount; ++i)
        m_ProfilerInfo[i].frameIndex.store(frameIndex, std::memory_order_release);
}

int GetJobWorkerCount(int physicalCores)
{
    const int workers = physicalCores - 1;
    if (workers <= 0)
        return 0;
    return workers < JobScheduler::kMaxWorkerThreads ? workers : (int)JobScheduler::kMaxWorkerThreads;
}

void CreateJobScheduler()
{
    if (g_Scheduler != nullptr)
        return;
    g_Scheduler = KORVA_NEW(JobScheduler, kMemThread)(GetJobWorkerCount(GetPhysicalCoreCount()), JobScheduler::kPlayerGroupCount, 1);
}

void DestroyJobScheduler()
{
    KORVA_DELETE(g_Scheduler, kMemThread);
}

JobScheduler* GetJobScheduler()
{
    return g_Scheduler;
}
