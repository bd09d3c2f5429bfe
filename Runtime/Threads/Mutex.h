// Mutex: the engine's recursive lock, and Mutex::AutoLock that holds it for a scope.
#pragma once

#include "Runtime/Threads/PlatformMutex.h"

class Mutex
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    // True when the lock was taken.
    bool TryLock() { return m_Mutex.TryLock(); }
    // True when another thread holds the lock; the holder itself gets false.
    bool IsLocked();
    // Returns once no other thread holds the lock.
    void BlockUntilUnlocked();

private:
    PlatformMutex m_Mutex;
};
