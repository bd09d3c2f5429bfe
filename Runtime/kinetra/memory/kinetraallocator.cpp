// The forwarding allocator.
#include "Runtime/kinetra/memory/kinetraallocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace kinetra
{
namespace memory
{
KinetraAllocator::KinetraAllocator(const MemLabelId& label)
    : m_Label(label.label, get_current_allocation_root_header_internal())
{
}

void* KinetraAllocator::Allocate(size_t size, size_t align)
{
    // The file and line passed here are this function's own, so they do not tell callers apart.
    return malloc_internal(size, (int)align, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void KinetraAllocator::Deallocate(void* p)
{
    // The free names the same label as Allocate did, so p must be a block that this allocator
    // handed out.
    free_alloc_internal(p, m_Label);
}
}
}
