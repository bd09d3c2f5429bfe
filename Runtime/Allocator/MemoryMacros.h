// The labelled allocation entry points and the macros engine code allocates with. Every heap
// block of the engine goes through these into the memory manager.
#pragma once

#include <cstddef>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"

// Bit 0 of the options word: a failed allocation returns null without the out-of-memory report.
enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1
};

enum { kDefaultMemoryAlignment = 16 };

void* malloc_internal(size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line);
void* calloc_internal(size_t count, size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line);
void* realloc_internal(void* ptr, size_t size, int align, const MemLabelId& label, int allocateOptions, const char* file, int line);
void free_alloc_internal(void* ptr, const MemLabelId& label);
void free_internal(void* ptr);

void* operator new(size_t size, const MemLabelId& label, bool setAsRoot, int align, const char* file, int line);
void* operator new[](size_t size, const MemLabelId& label, bool setAsRoot, int align, const char* file, int line);
void operator delete(void* ptr, const MemLabelId& label, bool setAsRoot, int align, const char* file, int line);
void operator delete[](void* ptr, const MemLabelId& label, bool setAsRoot, int align, const char* file, int line);

#define KORVA_MALLOC(label, size) malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KORVA_MALLOC_ALIGNED(label, size, align) malloc_internal(size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KORVA_MALLOC_NULL(label, size) malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KORVA_CALLOC(label, count, size) calloc_internal(count, size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KORVA_REALLOC(label, ptr, size) realloc_internal(ptr, size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KORVA_REALLOC_NULL(label, ptr, size) realloc_internal(ptr, size, kDefaultMemoryAlignment, label, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KORVA_REALLOC_ALIGNED(label, ptr, size, align) realloc_internal(ptr, size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define KORVA_FREE(label, ptr) free_alloc_internal(ptr, label)

// Objects: KORVA_NEW(Type, label)(constructor arguments); KORVA_DELETE(pointer, label) runs the
// destructor, frees the block and clears the pointer.
#define KORVA_NEW(type, label) new (label, false, alignof(type), __FILE__, __LINE__) type
#define KORVA_NEW_ALIGNED(type, label, align) new (label, false, align, __FILE__, __LINE__) type
// Allocates the object as an allocation root; the constructor's allocations are charged to it.
// Finish with pop_allocation_root() or set_root_allocation().
#define KORVA_NEW_AS_ROOT_NO_POP(type, label) new (label, true, alignof(type), __FILE__, __LINE__) type
#define KORVA_DELETE(ptr, label) do { delete_internal(ptr, label); (ptr) = nullptr; } while (0)

template<typename T>
inline void delete_internal(T* ptr, const MemLabelId& label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    free_alloc_internal(ptr, label);
}

// The calling thread's current allocation root, or null; containers store it with their label
// so that their later blocks are charged to the owner that was current when they were made.
ProfilerAllocationHeader* get_current_allocation_root_header_internal();

// Allocation roots: all of these do nothing, or answer null or false, before the memory
// profiler exists. References are counted; each copy is released once.
AllocationRootReference* copy_root_reference(AllocationRootReference* reference);
void release_root_reference(AllocationRootReference* reference);
ProfilerAllocationHeader* get_root_header_from_reference(AllocationRootReference* reference);
AllocationRootReference* get_root_reference_from_header(ProfilerAllocationHeader* rootHeader);
// Answers whether the root was pushed; pop only then.
bool push_allocation_root(const void* root, bool forcePush);
void pop_allocation_root();
void assign_allocation_root(void* ptr, const MemLabelId& label, const char* areaName, const char* objectName);
// Pops the root pushed by KORVA_NEW_AS_ROOT_NO_POP and registers the block with its names.
void set_root_allocation(void* ptr, const MemLabelId& label, const char* areaName, const char* objectName);
void transfer_ownership_root_header(void* ptr, const MemLabelId& label, ProfilerAllocationHeader* rootHeader);
void transfer_ownership(void* ptr, const MemLabelId& label, const void* ownerPtr);
ProfilerAllocationHeader* get_allocation_header_internal(void* ptr, const MemLabelId& label);

// CheckIntegrity of the allocator that serves the label.
bool ValidateAllocatorIntegrity(const MemLabelId& label);
void InitializeMemory();
