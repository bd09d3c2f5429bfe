// Temporary entry points over the system heap, in place until the memory manager is built
// on its own allocators. Blocks carry a 16-byte prefix with the offset to the system block.
#include "Runtime/Allocator/MemoryMacros.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#define KORVA_MEM_LABEL(number, name) MemLabelId kMem##name(kMem##name##Id);
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL

const char* const MemLabelName[kMemLabelCount] = {
#define KORVA_MEM_LABEL(number, name) #name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KORVA_MEM_LABEL
};

void InitializeMemoryLabels() {}

MemLabelId::MemLabelId(MemLabelIdentifier identifier, ProfilerAllocationHeader*) : label(identifier) {}
MemLabelId::MemLabelId(const MemLabelId& other) : label(other.label) {}
MemLabelId& MemLabelId::operator=(const MemLabelId& other) { label = other.label; return *this; }
void MemLabelId::ReleaseReference() { rootReference = nullptr; }
ProfilerAllocationHeader* MemLabelId::GetRootHeader() const { return nullptr; }
void MemLabelId::SetRootHeader(ProfilerAllocationHeader*) {}

namespace
{
struct Prefix { size_t offset; size_t size; };

size_t NormalizeAlignment(int align)
{
    if (align < 1)
        align = 1;
    return (size_t)(((align - 1) | 15) + 1);
}

void* SystemAllocate(size_t size, int align)
{
    size_t alignment = NormalizeAlignment(align);
    uint8_t* raw = (uint8_t*)malloc(size + alignment + sizeof(Prefix));
    if (raw == nullptr)
        return nullptr;
    uintptr_t user = ((uintptr_t)raw + sizeof(Prefix) + alignment - 1) & ~(uintptr_t)(alignment - 1);
    Prefix* prefix = (Prefix*)user - 1;
    prefix->offset = user - (uintptr_t)raw;
    prefix->size = size;
    return (void*)user;
}

void SystemFree(void* ptr)
{
    if (ptr == nullptr)
        return;
    Prefix* prefix = (Prefix*)ptr - 1;
    free((uint8_t*)ptr - prefix->offset);
}
}

void* malloc_internal(size_t size, int align, const MemLabelId&, int, const char*, int)
{
    return SystemAllocate(size, align);
}

void* calloc_internal(size_t count, size_t size, int align, const MemLabelId& label, int options, const char* file, int line)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* ptr = malloc_internal(count * size, align, label, options, file, line);
    if (ptr != nullptr)
        memset(ptr, 0, count * size);
    return ptr;
}

void* realloc_internal(void* ptr, size_t size, int align, const MemLabelId& label, int options, const char* file, int line)
{
    if (ptr == nullptr)
        return malloc_internal(size, align, label, options, file, line);
    void* moved = malloc_internal(size, align, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    size_t oldSize = ((Prefix*)ptr - 1)->size;
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    SystemFree(ptr);
    return moved;
}

void free_alloc_internal(void* ptr, const MemLabelId&) { SystemFree(ptr); }
void free_internal(void* ptr) { SystemFree(ptr); }

void* operator new(size_t size, const MemLabelId& label, bool, int align, const char* file, int line)
{
    return malloc_internal(size, align, label, 0, file, line);
}
void* operator new[](size_t size, const MemLabelId& label, bool, int align, const char* file, int line)
{
    return malloc_internal(size, align, label, 0, file, line);
}
void operator delete(void* ptr, const MemLabelId& label, bool, int, const char*, int) { free_alloc_internal(ptr, label); }
void operator delete[](void* ptr, const MemLabelId& label, bool, int, const char*, int) { free_alloc_internal(ptr, label); }

ProfilerAllocationHeader* get_current_allocation_root_header_internal() { return nullptr; }
