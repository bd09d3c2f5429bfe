// POSIX unnamed semaphores, private to the process.
#include "Runtime/Threads/Semaphore.h"

#include <cerrno>

Semaphore::Semaphore()
{
    sem_init(&m_Semaphore, 0, 0);
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_Semaphore);
}

void Semaphore::Signal()
{
    sem_post(&m_Semaphore);
}

void Semaphore::WaitForSignal()
{
    // A signal handler interrupts the wait; only a real signal may end it.
    while (sem_wait(&m_Semaphore) == -1 && errno == EINTR)
    {
    }
}
