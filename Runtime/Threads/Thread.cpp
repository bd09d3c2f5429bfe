// Thread start-up and shut-down: the wrapper that runs around every engine thread's body
// sets up the thread's memory, affinity and name, and clears the running flag at the end.
#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ThreadHelper.h"

Thread::ThreadID Thread::mainThreadId = pthread_self();

namespace
{
// The memory manager's per-thread state (the thread's temporary stack) is made before the body
// runs and given back after it.
void InitializeThreadMemory()
{
    GetMemoryManager().ThreadInitialize(0);
}

void CleanupThreadMemory()
{
    GetMemoryManager().ThreadCleanup();
}
}

bool Thread::Run(ThreadFunction function, void* userData, uint32_t stackSize, int processor)
{
    m_QuitRequested.store(false, std::memory_order_release);
    m_EntryPoint = function;
    m_UserData = userData;
    m_Running.store(true, std::memory_order_release);
    if (!m_Thread.Create(this, stackSize, processor))
    {
        m_Running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void Thread::WaitForExit(bool signalQuit)
{
    if (signalQuit && IsRunning())
        m_QuitRequested.store(true, std::memory_order_release);
    m_Thread.Join(this);
    m_Running.store(false, std::memory_order_release);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (!IsRunning() || m_Priority == priority)
        return;
    m_Priority = priority;
    m_Thread.UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    ThreadHelper::Sleep(seconds);
}

void Thread::SetCurrentThreadProcessor(int processor)
{
    ThreadHelper::SetThreadProcessor(nullptr, processor);
}

double Thread::GetThreadRunningTime(ThreadID thread)
{
    return ThreadHelper::GetThreadRunningTime(thread);
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    InitializeThreadMemory();
    thread->m_Thread.Enter(thread);
    ThreadHelper::SetThreadName(thread);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // Whoever sees the flag cleared also sees everything the body wrote.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    CleanupThreadMemory();
    thread->m_Thread.Exit(thread, result);
    return result;
}
