// The job scheduler: a fixed pool of worker threads "KorvaWorker" that runs small independent
// jobs in groups. A caller opens a group for a known number of jobs, submits them and waits
// for the group, running its remaining jobs itself while it waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

class Thread;

typedef void* (*JobFunc)(void* userData);
// The body of a parallel-for: handles the indices begin .. end - 1.
typedef void (*JobRangeFunc)(void* userData, int begin, int end);

struct JobInfo
{
    JobFunc func;
    void* userData;
    // Where the job's return value is stored, or null.
    void** result;
};

class JobScheduler
{
public:
    typedef int JobGroupID;
    enum { kMaxWorkerThreads = 128, kPlayerGroupCount = 16 };

    // firstProcessor -1 leaves the workers without affinity. Otherwise worker i is bound to
    // processor firstProcessor + i, but only when the process may use a processor of its own
    // for every worker; else no worker is bound, so that none share a processor by force.
    JobScheduler(int threadCount, int groupCount, int firstProcessor);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A group for at most jobCount jobs, or -1 (logged) when every group is in use.
    JobGroupID BeginGroup(int jobCount);
    // False for a group that does not exist. Without workers, or for the -1 of a failed
    // BeginGroup, the job runs at once on the calling thread; so do the jobs of a group that
    // costs less than handing its jobs to the workers, as far as its last uses tell.
    bool SubmitJob(JobGroupID group, JobFunc func, void* userData, void** result);
    // Returns when every job of the group has finished, and frees the group. Called once per
    // group, by the thread that opened it.
    void WaitForGroup(JobGroupID group);
    bool IsGroupFinished(JobGroupID group) const;
    // Runs func over the indices 0 .. count - 1 in ranges and returns when all are done: the
    // calling thread takes ranges from a shared counter, and workers join through one job each
    // when the work is long enough to be worth waking them. Short loops run here, in one range.
    // Uses one job group while it runs; any thread may call it.
    void ParallelFor(int count, JobRangeFunc func, void* userData);
    // The group's next job, taken without the lock, or null when none is left.
    JobInfo* FetchJobInGroup(JobGroupID group);
    void AwakeIdleWorkerThreads(int count);
    // Asks every worker to close its profiler frame with this index and open the next one.
    void EndProfilerFrame(int frameIndex);

    int GetThreadCount() const { return m_ThreadCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobGroup;
    struct WorkerProfilerInfo;
    // Consecutive jobs of one group, taken with one compare-and-swap.
    struct JobRange
    {
        int group;
        int first;
        int count;
    };

    static void* WorkLoop(void* scheduler);
    bool FetchNextJobs(int& attachedGroup, bool deferToOwner, int maxCount, JobRange& range);
    // The jobs a thread may take from the group now; a worker that defers to the owner leaves a
    // group of short jobs alone while its owner is still submitting them.
    static int JobsToTake(const JobGroup& group, int next, bool deferToOwner);
    // leastCount: the fewest jobs to take while more wait (the owner of a group left to it).
    bool TakeJobs(int groupID, int maxCount, bool deferToOwner, JobRange& range, int leastCount = 1);
    static bool IsLeftToOwner(const JobGroup& group);
    // Moves the group's cost estimate to a time its owner measured for count jobs.
    static void NoteOwnerJobCost(JobGroup& group, uint64_t cycles, int count);
    static void NoteRangeTime(JobGroup& group, uint64_t cycles, int count, bool byOwner);
    // Returns the most jobs the thread's next take should hold, from how long these ran.
    int ExecuteJobs(const JobRange& range, bool byOwner);
    // progress, when given, receives a sum of the groups' counters that changes whenever a job
    // is submitted or taken.
    bool HasJobsToHandOut(bool deferToOwner, unsigned* progress = nullptr) const;
    // A worker that found nothing: spins for searchNanoseconds, then sleeps, and adjusts that time to
    // how long it slept. True when it slept and was woken (the waker counted it as searching again).
    bool SpinThenSleep(const std::atomic<int>& profilerFrame, bool& deferToOwner, int64_t& searchNanoseconds);
    bool ClaimIdleWorker();
    bool WakeOneWorker();
    // Called by the owner when it starts waiting: wakes the sleepers the group's waiting jobs need.
    void WakeWorkersForGroup(const JobGroup& group);
    void WaitForGroupInner(JobGroupID group, bool wakeSleepers);
    // Whether the owner runs the group's jobs in SubmitJob, from the estimate; called when it opens.
    static void ChooseRunAtSubmit(JobGroup& group);
    // A job of a group run at once, with a look at the clock.
    __attribute__((noinline)) static void RunJobAtSubmitTimed(JobGroup& group, JobFunc func, void* userData, void** result);
    // Every submit that is not a job stored for the workers: running it at once, or refusing it.
    __attribute__((noinline)) bool SubmitJobOtherwise(JobGroupID group, JobFunc func, void* userData, void** result);
    JobGroupID BeginGroupInner(int jobCount, bool avoidAttachedGroups);
    // Stores a job for the workers without the run-at-submit estimate of SubmitJob.
    void StoreJob(JobGroup& group, JobFunc func, void* userData, void** result);
    bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }
    void Lock();
    void Unlock();

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_ThreadCount = 0;
    // A thread takes at most 1 / m_BatchDivisor of a group's waiting jobs at once.
    int m_BatchDivisor = 1;
    Thread* m_Threads = nullptr;
    std::atomic<bool> m_Quit { false };
    // A benaphore: the semaphore is touched only when the lock is contended. On a line of its
    // own: workers take the lock while a submit reads the fields above.
    alignas(64) std::atomic<int> m_LockCounter { 0 };
    Semaphore m_LockSemaphore;
    Semaphore m_WakeSemaphore;
    // Idle: asleep on the wake semaphore and not yet claimed by a waker. Every submit reads it
    // first; it changes only when a worker sleeps or is woken, so during a burst the read hits
    // the submitter's own cache. Searching: awake without a job (spinning, or woken and not yet
    // at a job); it changes whenever a worker runs out of jobs or finds one, so it keeps a line
    // of its own and a submit reads it only while a worker sleeps.
    alignas(64) std::atomic<int> m_IdleWorkers { 0 };
    alignas(64) std::atomic<int> m_SearchingWorkers { 0 };
    alignas(64) std::atomic<int> m_ActiveGroup { 0 };
    WorkerProfilerInfo* m_ProfilerInfo = nullptr;
    std::atomic<int> m_WorkerCounter { -1 };
};

// Workers for a machine with this many physical cores: one fewer, at most 128.
int GetJobWorkerCount(int physicalCores);
// Creates the process's scheduler. The main thread keeps the processors it has, so threads it
// starts later are not confined to one processor.
void CreateJobScheduler();
void DestroyJobScheduler();
// The process's scheduler, or null before CreateJobScheduler.
JobScheduler* GetJobScheduler();
