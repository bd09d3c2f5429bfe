// Allocation inside the caller's buffer.
#include "Runtime/kinetra/memory/inplaceallocator.h"

namespace kinetra
{
namespace memory
{
void* InPlaceAllocator::Allocate(size_t size, size_t align)
{
    if (align == 0)
        align = 1;
    const uintptr_t next = reinterpret_cast<uintptr_t>(m_Next);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Start) + m_Size;
    // Compared as room left, so that no sum wraps for sizes near the top of the address range.
    if (align - 1 > end - next)
        return nullptr;
    const uintptr_t aligned = (next + (align - 1)) & ~(uintptr_t)(align - 1);
    if (size > end - aligned)
        return nullptr;
    m_Next = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}
}
}
