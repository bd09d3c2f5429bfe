// The allocation hooks of the navigation library: every block of the mesh, its tiles, pools and
// queries comes from here, 16-byte aligned, under the navigation memory label (or the temporary
// label for short-lived buffers). A failed allocation returns null; the callers report it. The
// memory statistics charge each block to the caller's file and line.
#pragma once

#include <cstddef>

void* dtAlloc(size_t size, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Grows or moves the block, keeping its contents up to the smaller size; null on failure, with
// the old block still valid.
void* dtRealloc(void* block, size_t size, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void dtFree(void* block);

void* dtAllocTemp(size_t size, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void dtFreeTemp(void* block);

// Test hook: the n-th allocation from now on (dtAlloc, dtRealloc or dtAllocTemp, counting from 1)
// fails once; 0 switches it off. Lets tests reach the out-of-memory paths.
void dtFailAllocationAfter(int count);
