// The allocation hooks of the navigation library: every block of the mesh, its tiles, pools and
// queries comes from here, 16-byte aligned, under the navigation memory label (or the temporary
// label for short-lived buffers). A failed allocation returns null; the callers report it.
#pragma once

#include <cstddef>
#include <source_location>

void* dtAlloc(size_t size, const std::source_location& location = std::source_location::current());
// Grows or moves the block, keeping its contents up to the smaller size; null on failure, with
// the old block still valid.
void* dtRealloc(void* block, size_t size, const std::source_location& location = std::source_location::current());
void dtFree(void* block);

void* dtAllocTemp(size_t size, const std::source_location& location = std::source_location::current());
void dtFreeTemp(void* block);

// Test hook: the n-th allocation from now on (dtAlloc, dtRealloc or dtAllocTemp, counting from 1)
// fails once; 0 switches it off. Lets tests reach the out-of-memory paths.
void dtFailAllocationAfter(int count);
