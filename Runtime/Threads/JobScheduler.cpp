// Job groups and the worker loop. Taking a job is a compare-and-swap on the group's next-job
// counter; the scheduler's lock is held only to choose groups and to move workers between them.
#include "Runtime/Threads/JobScheduler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <new>

struct JobScheduler::JobGroup
{
    // -1: free. In use: 1 plus the submitted jobs that have not finished.
    std::atomic<int> count { -1 };
    // Workers that took a job from this group and have not moved on; changed under the lock.
    int threadsInGroup = 0;
    std::atomic<int> nextJob { 0 };
    std::atomic<int> submitted { 0 };
    dynamic_array<JobInfo> jobs { kMemDynamicArray };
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

bool TakeJob(std::atomic<int>& nextJob, const std::atomic<int>& submitted, int& index)
{
    int next = nextJob.load(std::memory_order_acquire);
    while (next < submitted.load(std::memory_order_acquire))
    {
        if (nextJob.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
        {
            index = next;
            return true;
        }
    }
    return false;
}
}

JobScheduler::JobScheduler(int threadCount, int groupCount, int firstProcessor)
    : m_GroupCount(groupCount > 0 ? groupCount : 0)
    , m_ThreadCount(threadCount > 0 ? threadCount : 0)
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
    int started = 0;
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i].SetName("KorvaWorker");
        if (m_Threads[i].Run(WorkLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i))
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
    group.count.store(1, std::memory_order_release);
    // Workers still attached are about to find the group empty and move on.
    while (group.threadsInGroup != 0)
    {
        Unlock();
        Lock();
    }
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
    // Without workers, and for the group of a BeginGroup that found every group busy, the
    // job runs here so that no work is lost.
    if (m_ThreadCount == 0 || groupID == -1)
    {
        void* value = func(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (!IsValidGroup(groupID))
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& group = m_Groups[groupID];
    if (group.count.load(std::memory_order_acquire) < 1)
    {
        ErrorString("Invalid job group ID");
        return false;
    }
    const int index = group.submitted.load(std::memory_order_relaxed);
    if (index >= (int)group.jobs.size())
    {
        // The group's array holds only the jobs reserved for it.
        ErrorString("JobScheduler: more jobs submitted than the job group was opened for; running the job at once");
        void* value = func(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }

    group.count.fetch_add(1, std::memory_order_acq_rel);
    group.jobs[index] = JobInfo { func, userData, result };
    group.submitted.store(index + 1, std::memory_order_seq_cst);

    AwakeIdleWorkerThreads(index + 1 - group.nextJob.load(std::memory_order_acquire));
    return true;
}

void JobScheduler::AwakeIdleWorkerThreads(int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (m_IdleWorkers.fetch_sub(1, std::memory_order_seq_cst) - 1 < 0)
        {
            m_IdleWorkers.fetch_add(1, std::memory_order_seq_cst);
            return;
        }
        m_WakeSemaphore.Signal();
    }
}

void JobScheduler::ExecuteJob(JobGroup& group, const JobInfo& job)
{
    void* value = job.func(job.userData);
    // The result is stored before the count drops, so a waiter that returns sees it.
    if (job.result != nullptr)
        *job.result = value;
    if (group.count.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
        group.doneSemaphore.Signal();
}

JobInfo* JobScheduler::FetchJobInGroup(JobGroupID groupID)
{
    if (!IsValidGroup(groupID))
        return nullptr;
    JobGroup& group = m_Groups[groupID];
    int index;
    if (!TakeJob(group.nextJob, group.submitted, index))
        return nullptr;
    return &group.jobs[index];
}

bool JobScheduler::FetchNextJob(int& attachedGroup, JobInfo& job, int& jobGroup)
{
    int index;
    if (attachedGroup != -1 && attachedGroup == m_ActiveGroup.load(std::memory_order_acquire))
    {
        JobGroup& group = m_Groups[attachedGroup];
        if (TakeJob(group.nextJob, group.submitted, index))
        {
            job = group.jobs[index];
            jobGroup = attachedGroup;
            return true;
        }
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
        JobGroup& group = m_Groups[candidate];
        if (TakeJob(group.nextJob, group.submitted, index))
        {
            job = group.jobs[index];
            jobGroup = candidate;
            group.threadsInGroup++;
            attachedGroup = candidate;
            m_ActiveGroup.store(candidate, std::memory_order_release);
            Unlock();
            return true;
        }
    }
    Unlock();
    return false;
}

void* JobScheduler::WorkLoop(void* argument)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(argument);
    profiler_initialize_thread("Worker Thread", true);
    const int workerIndex = scheduler.m_WorkerCounter.fetch_add(1, std::memory_order_acq_rel) + 1;
    WorkerProfilerInfo& profilerInfo = scheduler.m_ProfilerInfo[workerIndex];

    bool frameOpen = false;
    int attachedGroup = -1;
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

        JobInfo job;
        int jobGroup;
        if (scheduler.FetchNextJob(attachedGroup, job, jobGroup))
            scheduler.ExecuteJob(scheduler.m_Groups[jobGroup], job);
        else
            scheduler.WaitForJobs();
    }

    if (frameOpen)
        profiler_end_frame_seperate_thread(0);
    profiler_cleanup_thread();
    return nullptr;
}

bool JobScheduler::HasJobsToHandOut() const
{
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const JobGroup& group = m_Groups[i];
        if (group.nextJob.load(std::memory_order_seq_cst) < group.submitted.load(std::memory_order_seq_cst))
            return true;
    }
    return false;
}

void JobScheduler::WaitForJobs()
{
    m_IdleWorkers.fetch_add(1, std::memory_order_seq_cst);
    // A job submitted after this worker last looked, but before it counted itself idle, wakes
    // nobody; look once more so that it does not wait for the group's waiter.
    if (HasJobsToHandOut())
    {
        if (m_IdleWorkers.fetch_sub(1, std::memory_order_seq_cst) - 1 >= 0)
            return;
        // A submitter counted this worker out already and signals it: take that signal.
        m_IdleWorkers.fetch_add(1, std::memory_order_seq_cst);
    }
    m_WakeSemaphore.WaitForSignal();
}

void JobScheduler::WaitForGroup(JobGroupID groupID)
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
    if (group.count.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
    {
        m_ActiveGroup.store(groupID, std::memory_order_release);
        int index;
        while (TakeJob(group.nextJob, group.submitted, index))
        {
            const JobInfo job = group.jobs[index];
            ExecuteJob(group, job);
        }
        group.doneSemaphore.WaitForSignal();
    }
    group.count.fetch_sub(1, std::memory_order_acq_rel);
}

bool JobScheduler::IsGroupFinished(JobGroupID groupID) const
{
    if (groupID == -1)
        return true;
    if (!IsValidGroup(groupID))
        return false;
    return m_Groups[groupID].count.load(std::memory_order_acquire) == 1;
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
    Thread::SetCurrentThreadProcessor(0);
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
