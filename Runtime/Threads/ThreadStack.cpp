// The calling thread's stack bounds, asked of the thread library once per thread.
#include "Runtime/Threads/ThreadStack.h"

#include <pthread.h>

#include <cstdint>

namespace
{
// The lowest usable address of this thread's stack; 0 until asked, 1 when it cannot be known.
thread_local uintptr_t tStackLowest = 0;

uintptr_t StackLowest()
{
    if (tStackLowest != 0)
        return tStackLowest;
    pthread_attr_t attributes;
    void* address = nullptr;
    size_t size = 0;
    tStackLowest = 1;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        if (pthread_attr_getstack(&attributes, &address, &size) == 0 && address != nullptr)
        {
            size_t guard = 0;
            pthread_attr_getguardsize(&attributes, &guard);
            tStackLowest = reinterpret_cast<uintptr_t>(address) + guard;
        }
        pthread_attr_destroy(&attributes);
    }
    return tStackLowest;
}
}

size_t GetThreadStackLeft()
{
    const uintptr_t lowest = StackLowest();
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return lowest > 1 && here > lowest ? here - lowest : 0;
}

bool IsThreadStackNearlyExhausted(size_t reserve)
{
    const uintptr_t lowest = StackLowest();
    // Unknown bounds never stop a call.
    if (lowest <= 1)
        return false;
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < lowest + reserve;
}
