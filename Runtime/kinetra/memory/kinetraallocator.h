// kinetra::memory::KinetraAllocator: forwards each request to the engine's labelled allocation,
// for records that live and die one by one (an animator's per-instance records, scratch data).
#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/kinetra/memory/allocator.h"

namespace kinetra
{
namespace memory
{
class KinetraAllocator : public Allocator
{
public:
    // Allocates under the label, charged to the allocation root current at construction.
    explicit KinetraAllocator(const MemLabelId& label);

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* p) override;

private:
    MemLabelId m_Label;
};
}
}
