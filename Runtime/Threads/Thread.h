// Engine threads: a POSIX thread with a name, a priority, an optional processor affinity and a
// cooperative quit flag. The main thread's identity is recorded at static initialisation.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

#include "Runtime/Threads/PlatformThread.h"

class Thread
{
public:
    typedef pthread_t ThreadID;
    typedef void* (*ThreadFunction)(void* userData);

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body on a new thread. A stack size of 0 takes the system's default;
    // processor -1 gives no affinity. False when the thread could not be created.
    bool Run(ThreadFunction function, void* userData, uint32_t stackSize = 0, int processor = -1);
    // Joins the thread; with signalQuit the body is first asked to end its loop.
    void WaitForExit(bool signalQuit = true);

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    // Polled by thread bodies: set when the owner wants the thread to end.
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }

    // Applies only to a running thread; a priority set while running is kept for later runs.
    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }
    // The name must outlive the thread; it is given to the system when the thread starts.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    ThreadID GetThreadID() const { return m_Thread.GetThreadID(); }

    static void Sleep(double seconds);
    static void SetCurrentThreadProcessor(int processor);
    static double GetThreadRunningTime(ThreadID thread);

    // The thread that ran the static initialisers.
    static ThreadID mainThreadId;

    static ThreadID GetCurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadID thread) { return pthread_equal(thread, pthread_self()) != 0; }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }

private:
    friend class PlatformThread;
    static void* RunThreadWrapper(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    ThreadFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running { false };
    std::atomic<bool> m_QuitRequested { false };
    ThreadPriority m_Priority = kNormalPriority;
    const char* m_Name = nullptr;
};
