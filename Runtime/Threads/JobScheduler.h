// The job scheduler: a fixed pool of worker threads "KorvaWorker" that runs small independent
// jobs in groups. A caller opens a group for a known number of jobs, submits them and waits
// for the group, running its remaining jobs itself while it waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

class Thread;

typedef void* (*JobFunc)(void* userData);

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

    // firstProcessor -1 leaves the workers without affinity; worker i runs on firstProcessor + i.
    JobScheduler(int threadCount, int groupCount, int firstProcessor);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A group for at most jobCount jobs, or -1 (logged) when every group is in use.
    JobGroupID BeginGroup(int jobCount);
    // False for a group that does not exist. Without workers, or for the -1 of a failed
    // BeginGroup, the job runs at once on the calling thread.
    bool SubmitJob(JobGroupID group, JobFunc func, void* userData, void** result);
    // Returns when every job of the group has finished, and frees the group. Called once per
    // group, by the thread that opened it.
    void WaitForGroup(JobGroupID group);
    bool IsGroupFinished(JobGroupID group) const;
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

    static void* WorkLoop(void* scheduler);
    bool FetchNextJob(int& attachedGroup, JobInfo& job, int& jobGroup);
    void ExecuteJob(JobGroup& group, const JobInfo& job);
    bool HasJobsToHandOut() const;
    void WaitForJobs();
    JobGroupID BeginGroupInner(int jobCount, bool avoidAttachedGroups);
    bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }
    void Lock();
    void Unlock();

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_ThreadCount = 0;
    Thread* m_Threads = nullptr;
    std::atomic<bool> m_Quit { false };
    // A benaphore: the semaphore is touched only when the lock is contended.
    std::atomic<int> m_LockCounter { 0 };
    Semaphore m_LockSemaphore;
    Semaphore m_WakeSemaphore;
    std::atomic<int> m_IdleWorkers { 0 };
    std::atomic<int> m_ActiveGroup { 0 };
    WorkerProfilerInfo* m_ProfilerInfo = nullptr;
    std::atomic<int> m_WorkerCounter { -1 };
};

// Workers for a machine with this many physical cores: one fewer, at most 128.
int GetJobWorkerCount(int physicalCores);
// Binds the main thread to processor 0 and creates the process's scheduler.
void CreateJobScheduler();
void DestroyJobScheduler();
// The process's scheduler, or null before CreateJobScheduler.
JobScheduler* GetJobScheduler();
