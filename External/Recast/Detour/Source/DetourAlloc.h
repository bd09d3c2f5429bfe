// The allocation hooks of the navigation library: every block of the mesh, its tiles, pools and
// queries comes from here, 16-byte aligned, under the navigation memory label (or the temporary
// label for short-lived buffers). A failed allocation returns null; the callers report it. The
// memory statistics charge each block to the caller's file and line.
#pragma once

#include <cstddef>
#include <new>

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

// An object constructed in navigation memory, null when the allocation fails; and its release
// (null allowed).
template<typename T, typename... Arguments>
T* NewNavigationObject(Arguments... arguments)
{
    void* memory = dtAlloc(sizeof(T));
    return memory != nullptr ? new (memory) T(arguments...) : nullptr;
}

template<typename T>
void DeleteNavigationObject(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    dtFree(object);
}
