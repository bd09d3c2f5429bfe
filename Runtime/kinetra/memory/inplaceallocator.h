// kinetra::memory::InPlaceAllocator: bump allocation inside a buffer that its owner provides and
// keeps; a request that does not fit gets null and consumes nothing.
#pragma once

#include "Runtime/kinetra/memory/allocator.h"

namespace kinetra
{
namespace memory
{
class InPlaceAllocator : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size) : m_Next(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size) {}

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}

private:
    uint8_t* m_Next;
    uint8_t* m_Start;
    size_t m_Size;
};
}
}
