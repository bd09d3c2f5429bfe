// Two-level segregated-fit heap over one pool of memory: constant-time allocation and free,
// free neighbours merged at once. The control structure sits at the start of the pool memory.
#pragma once

#include <cstddef>

#include "Runtime/Utilities/AddressSanitizer.h"

typedef void* tlsf_t;
// Called for every physical block in address order with the block's data pointer and size.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

enum
{
    // Control structure plus the size words of the first block and of the end sentinel.
    kTlsfPoolOverhead = 6552,
    kTlsfMinimumPoolSize = 6576,
    kTlsfMinimumBlockSize = 24
};

tlsf_t tlsf_create(void* memory, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);
void* tlsf_malloc(tlsf_t tlsf, size_t size);
// Up to `count` blocks of `size` bytes cut one after the other from one free block, with one
// search and one free-list insertion for the whole run; answers how many were made (0 when not
// even one fits). The blocks are ordinary used blocks: each is freed on its own.
int tlsf_malloc_run(tlsf_t tlsf, size_t size, void** blocks, int count);
void tlsf_free(tlsf_t tlsf, void* ptr);
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
// Checks lists, bitmaps and the physical chain; returns 0 when sound, else the number of faults.
int tlsf_check_heap(tlsf_t tlsf);
// Usable size of a block handed out by tlsf_malloc: the size word just before the data, whose
// two low bits are flags. Inline, as the heaps above ask it on every small allocation and free.
// The word may share a sanitizer granule with a neighbour's poisoned bytes: read it unchecked,
// as the heap's own code does.
KORVA_NO_SANITIZE_ADDRESS inline size_t tlsf_block_size(const void* ptr)
{
    return ptr != nullptr ? *((const size_t*)ptr - 1) & ~(size_t)3 : 0;
}
