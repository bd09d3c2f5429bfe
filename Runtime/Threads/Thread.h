// Engine threads: a POSIX thread with a name, a priority, an optional processor affinity and a
// cooperative quit flag. The main thread's identity is recorded at static initialisation.
#pragma once

#include <pthread.h>

class Thread
{
public:
    typedef pthread_t ThreadID;

    // The thread that ran the static initialisers.
    static ThreadID mainThreadId;

    static ThreadID GetCurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadID thread) { return pthread_equal(thread, pthread_self()) != 0; }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }
};
