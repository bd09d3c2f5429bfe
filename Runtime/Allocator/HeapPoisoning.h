// Under the address sanitizer the engine's own heaps mark the blocks they take back as poisoned
// and clear the mark when they hand a block out again, so that a freed engine object is not
// ordinary memory to the sanitizer: every read or write through a stale pointer is reported.
// The pool heap's own code (tlsf.cpp) keeps its links inside free blocks and is compiled
// without the sanitizer's checks. The region pragma exists for clang only; a gcc sanitizer build
// leaves the heaps unpoisoned.
#pragma once

#include <cstddef>

#include "Runtime/Utilities/AddressSanitizer.h"

#if KORVA_ADDRESS_SANITIZER && defined(__clang__)
#include <sanitizer/asan_interface.h>
#define KORVA_HEAP_POISONING 1
#else
#define KORVA_HEAP_POISONING 0
#endif

inline void PoisonFreedHeapBlock(const void* start, size_t size)
{
#if KORVA_HEAP_POISONING
    ASAN_POISON_MEMORY_REGION(start, size);
#else
    (void)start;
    (void)size;
#endif
}

inline void UnpoisonHeapBlock(const void* start, size_t size)
{
#if KORVA_HEAP_POISONING
    ASAN_UNPOISON_MEMORY_REGION(start, size);
#else
    (void)start;
    (void)size;
#endif
}

// Whether the address is in a block the heaps have poisoned (false without poisoning).
inline bool IsHeapAddressPoisoned(const void* address)
{
#if KORVA_HEAP_POISONING
    return __asan_address_is_poisoned(address) != 0;
#else
    (void)address;
    return false;
#endif
}
