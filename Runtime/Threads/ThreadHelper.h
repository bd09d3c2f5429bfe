// Thread calls that need no Thread object: sleeping, consumed processor time, processor
// affinity and the system's thread name.
#pragma once

#include <pthread.h>
#include <ctime>

class Thread;

class ThreadHelper
{
public:
    static void Sleep(double seconds);
    // The interval Sleep hands to nanosleep: whole seconds, then the rest cut to microseconds.
    static timespec SleepDuration(double seconds);
    // Processor time the thread consumed, in seconds; 0 when the system cannot tell.
    static double GetThreadRunningTime(pthread_t thread);
    // Binds the calling thread to a processor (-1: none). A thread other than the calling
    // one is left alone: affinity is only set from inside the thread.
    static void SetThreadProcessor(const Thread* thread, int processor);
    // Lets the calling thread run on every processor of the process again (a new Linux
    // thread starts with its creator's binding).
    static void ClearThreadProcessor();
    // Processors the process may use, as it was started (a taskset or container limit).
    static int GetProcessProcessorCount();
    // Whether the process may run on this processor (as the system numbers them).
    static bool IsProcessProcessor(int cpu);
    // Names the calling thread with the thread's name; Linux keeps at most 15 characters.
    static void SetThreadName(const Thread* thread);
};
