// The rigid-body library's memory while an SDK lives: blocks of up to 128 bytes (the broad
// phase's entries and tree nodes among them) side by side in pools by size, the rest from the
// kit's allocator. Thousands of bodies made one after another among the engine's own objects
// would otherwise leave their broad-phase entries scattered, and the step walks them all.
// Any thread may allocate and free (cloth scenes step on workers); the pools take a lock.
#pragma once

#include <cstddef>

// Called by the SDK as it is made and as it goes; all the library's memory must be back by then.
void NxInstallLibraryMemory();
void NxRemoveLibraryMemory();

// The hooks the library calls while they are installed: a block of the size at the alignment
// (at least 16), null when memory ran out; a block they answered, or null.
void* NxLibraryAllocate(size_t size, int alignment);
void NxLibraryFree(void* memory);

// While one lives, the library allocates from the C library as it does on its own: a baseline
// that calls the library directly. What it takes inside it must give back inside it.
class NxLibraryOwnMemoryScope
{
public:
    NxLibraryOwnMemoryScope();
    ~NxLibraryOwnMemoryScope();
    NxLibraryOwnMemoryScope(const NxLibraryOwnMemoryScope&) = delete;
    NxLibraryOwnMemoryScope& operator=(const NxLibraryOwnMemoryScope&) = delete;

private:
    bool m_WasInstalled;
};
