// The platform layer of Thread over POSIX threads: creation with stack size, entering and
// leaving the body, joining and the scheduling priority.
#pragma once

#include <cstdint>
#include <pthread.h>

class Thread;

enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4
};

class PlatformThread
{
public:
    PlatformThread() = default;

    // False (with the error logged) when the system refused to create the thread.
    bool Create(Thread* thread, uint32_t stackSize, int processor);
    void Enter(const Thread* thread);
    void Exit(const Thread* thread, void* result);
    void Join(const Thread* thread);
    void UpdatePriority(const Thread* thread) const;

    static pthread_t GetCurrentThreadID() { return pthread_self(); }
    pthread_t GetThreadID() const { return m_Thread; }
    bool HasThread() const { return m_Thread != 0; }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetProcessor() const { return m_Processor; }

    // The scheduling priority a ThreadPriority stands for within the policy's range.
    static int SchedulingPriorityFor(ThreadPriority priority, int defaultPriority, int minimum, int maximum);

private:
    pthread_t m_Thread = 0;
    // The scheduling priority the thread had when it was created.
    int32_t m_DefaultPriority = 0;
    int32_t m_Processor = -1;
};
