// Default behaviour of the allocator interface and the process-wide allocator numbering.
#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>

namespace
{
// Identifiers below 16 are left free for allocators that are not BaseAllocators.
std::atomic<int> gNextAllocatorIdentifier{16};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(gNextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
{
}

void* BaseAllocator::Reallocate(void*, size_t, int) { return nullptr; }
bool BaseAllocator::ValidatePointer(void*) { return true; }
void BaseAllocator::GetFreeBlockCount(int*, int) {}
void BaseAllocator::GetUsedBlockCount(int*, int) {}
size_t BaseAllocator::GetPtrSize(const void*) const { return 0; }
ProfilerAllocationHeader* BaseAllocator::GetProfilerHeader(const void*) const { return nullptr; }
void BaseAllocator::ThreadInitialize(BaseAllocator*) {}
void BaseAllocator::FrameMaintenance(bool) {}
