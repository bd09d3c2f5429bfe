// Replacement of the process's global operator new and delete: every plain new of the program
// goes through the memory manager under kMemNewDelete. KORVA_SYSTEM_ALLOCATOR (sanitizer builds)
// leaves them to the C++ runtime. None of these throw; a failed new is reported and gives null.
#include "Runtime/Allocator/MemoryManager.h"

#if !defined(KORVA_SYSTEM_ALLOCATOR)

#include <climits>
#include <new>

namespace
{
inline void* NewBlock(size_t size, size_t align, const char* text)
{
    // An alignment past what an int holds still fails rather than being cut.
    return GetMemoryManager().Allocate(size, align > (size_t)INT_MAX ? INT_MAX : (int)align, kMemNewDelete, 0, text, 0);
}

inline void DeleteBlock(void* ptr)
{
    GetMemoryManager().Deallocate(ptr, kMemNewDelete);
}
}

// A plain new of 0 bytes still returns a distinct block; the nothrow forms pass 0 on.
void* operator new(size_t size) { return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New"); }
void* operator new[](size_t size) { return NewBlock(size == 0 ? 4 : size, 16, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, 16, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t align) { return NewBlock(size == 0 ? 4 : size, (size_t)align, "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t align) { return NewBlock(size == 0 ? 4 : size, (size_t)align, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return NewBlock(size, (size_t)align, "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return NewBlock(size, (size_t)align, "Overloaded New[]"); }

void operator delete(void* ptr) noexcept { DeleteBlock(ptr); }
void operator delete[](void* ptr) noexcept { DeleteBlock(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { DeleteBlock(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { DeleteBlock(ptr); }
void operator delete(void* ptr, size_t) noexcept { DeleteBlock(ptr); }
void operator delete[](void* ptr, size_t) noexcept { DeleteBlock(ptr); }
void operator delete(void* ptr, std::align_val_t) noexcept { DeleteBlock(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { DeleteBlock(ptr); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(ptr); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { DeleteBlock(ptr); }
void operator delete(void* ptr, size_t, std::align_val_t) noexcept { DeleteBlock(ptr); }
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept { DeleteBlock(ptr); }

#endif
