// The free functions through which engine code makes blocks allocation roots, changes the
// thread's current root and moves blocks between roots; each forwards to the memory profiler.
#include "Runtime/Allocator/MemoryMacros.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

// Root references are counted records that let a label name a root without keeping its block
// alive. The push, pop, assign and transfer hooks read the profiler pointer first and do nothing
// while it is null, so they can run from static initialisers. Where a label is given, it selects
// the allocator, which knows where the block's profiler header lies.
AllocationRootReference* copy_root_reference(AllocationRootReference* reference)
{
    if (reference != nullptr)
        reference->count.fetch_add(1, std::memory_order_acq_rel);
    return reference;
}

void release_root_reference(AllocationRootReference* reference)
{
    // fetch_sub returns the count before the subtraction: with two holders the first release reads
    // 2 and keeps the record, the second reads 1 and frees it.
    if (reference != nullptr && reference->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        free_alloc_internal(reference, kMemProfiler);
}

ProfilerAllocationHeader* get_root_header_from_reference(AllocationRootReference* reference)
{
    // Null means either no reference or a root that has since been freed.
    return reference != nullptr ? reference->rootHeader : nullptr;
}

AllocationRootReference* get_root_reference_from_header(ProfilerAllocationHeader* rootHeader)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    return profiler != nullptr ? profiler->GetRootReferenceFromHeader(rootHeader) : nullptr;
}

bool push_allocation_root(const void* root, bool forcePush)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    // False means nothing was pushed, so the caller must not pop.
    return profiler != nullptr && profiler->PushAllocationRoot(root, forcePush);
}

void pop_allocation_root()
{
    if (MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler)
        profiler->PopAllocationRoot();
}

ProfilerAllocationHeader* get_current_allocation_root_header_internal()
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    return profiler != nullptr ? profiler->GetCurrentRootHeader() : nullptr;
}

void assign_allocation_root(void* ptr, const MemLabelId& label, const char* areaName, const char* objectName)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler != nullptr)
        profiler->RegisterRootAllocation(ptr, GetMemoryManager().GetAllocator(label), areaName, objectName);
}

void set_root_allocation(void* ptr, const MemLabelId& label, const char* areaName, const char* objectName)
{
    // Closes the push that an allocation made as root left open; without such a push this would
    // remove an outer owner from the stack.
    pop_allocation_root();
    assign_allocation_root(ptr, label, areaName, objectName);
}

void transfer_ownership_root_header(void* ptr, const MemLabelId& label, ProfilerAllocationHeader* rootHeader)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr || label.label == kMemTempAllocId)
        return;
    profiler->TransferOwnership(ptr, GetMemoryManager().GetAllocator(label), rootHeader);
}

void transfer_ownership(void* ptr, const MemLabelId& label, const void* ownerPtr)
{
    MemoryProfiler* profiler = MemoryProfiler::s_MemoryProfiler;
    if (profiler == nullptr || label.label == kMemTempAllocId)
        return;
    MemoryManager& manager = GetMemoryManager();
    // The owner comes without a label, so its allocator is found by address. A null owner, or one
    // that no allocator claims, is passed on as a null header.
    BaseAllocator* ownerAllocator = ownerPtr != nullptr ? manager.GetAllocatorContainingPtr(ownerPtr) : nullptr;
    ProfilerAllocationHeader* ownerHeader = ownerAllocator != nullptr ? ownerAllocator->GetProfilerHeader(ownerPtr) : nullptr;
    profiler->TransferOwnership(ptr, manager.GetAllocator(label), ownerHeader);
}

ProfilerAllocationHeader* get_allocation_header_internal(void* ptr, const MemLabelId& label)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    return allocator != nullptr && ptr != nullptr ? allocator->GetProfilerHeader(ptr) : nullptr;
}

bool ValidateAllocatorIntegrity(const MemLabelId& label)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    // A label without an allocator has nothing to check and counts as sound.
    return allocator == nullptr || allocator->CheckIntegrity();
}

void InitializeMemory()
{
    InitializeMemoryLabels();
}
