// Mutex queries built from try-lock and lock.
#include "Runtime/Threads/Mutex.h"

bool Mutex::IsLocked()
{
    // The lock is recursive, so the holder's try-lock succeeds and it sees the lock as free.
    if (m_Mutex.TryLock())
    {
        m_Mutex.Unlock();
        return false;
    }
    return true;
}

void Mutex::BlockUntilUnlocked()
{
    m_Mutex.Lock();
    m_Mutex.Unlock();
}
