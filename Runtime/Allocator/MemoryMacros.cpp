// The labelled entry points of the engine's heap use: the malloc_internal family and the
// labelled operator new/delete behind KORVA_NEW and KORVA_DELETE.
#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

#include <cstdint>
#include <cstring>

void* malloc_internal(size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line)
{
    return GetMemoryManager().Allocate(size, align, label, allocateOptions, file, line);
}

void* calloc_internal(size_t count, size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line)
{
    MemoryManager& manager = GetMemoryManager();
    // An overflowing count × size is a request no allocator can serve, not a small block.
    if (size != 0 && count > SIZE_MAX / size)
    {
        if ((allocateOptions & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(SIZE_MAX, align, label, line, file);
        return nullptr;
    }
    void* ptr = manager.Allocate(count * size, align, label, allocateOptions, file, line);
    if (ptr != nullptr)
        memset(ptr, 0, count * size);
    return ptr;
}

void* realloc_internal(void* ptr, size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line)
{
    return GetMemoryManager().Reallocate(ptr, size, align, label, allocateOptions, file, line);
}

void free_alloc_internal(void* ptr, const MemLabelId& label)
{
    GetMemoryManager().Deallocate(ptr, label);
}

void free_internal(void* ptr)
{
    GetMemoryManager().Deallocate(ptr);
}

namespace
{
// The block is allocated with no current root so that it is charged to nobody, then becomes a
// root and the current one: the constructor's allocations are charged to it.
void* AllocateAsRoot(size_t size, const MemLabelId& label, int align, const char* file, int line)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    const bool pushed = profiler != nullptr && profiler->PushAllocationRootHeader(nullptr, false);
    BaseAllocator* allocator = nullptr;
    void* ptr = GetMemoryManager().Allocate(size, align, label, kAllocateOptionNone, file, line, allocator);
    if (pushed)
        profiler->PopAllocationRoot();
    if (ptr != nullptr && profiler != nullptr)
    {
        // Pushed even for a block without a profiler header (as null): the caller pops it.
        profiler->PushAllocationRootHeader(profiler->RegisterUnnamedRootAllocation(ptr, allocator), true);
    }
    return ptr;
}
}

void* operator new(size_t size, const MemLabelId& label, bool setAsRoot, int align, const char* file, int line)
{
    if (setAsRoot)
        return AllocateAsRoot(size, label, align, file, line);
    return malloc_internal(size, align, label, kAllocateOptionNone, file, line);
}

void* operator new[](size_t size, const MemLabelId& label, bool setAsRoot, int align, const char* file, int line)
{
    if (setAsRoot)
        return AllocateAsRoot(size, label, align, file, line);
    return malloc_internal(size, align, label, kAllocateOptionNone, file, line);
}

void operator delete(void* ptr, const MemLabelId& label, bool, int, const char*, int) { free_alloc_internal(ptr, label); }
void operator delete[](void* ptr, const MemLabelId& label, bool, int, const char*, int) { free_alloc_internal(ptr, label); }
