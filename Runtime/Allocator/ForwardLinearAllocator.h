// ForwardLinearAllocator: hands out memory from fixed-size blocks front to back and frees
// nothing on its own; all blocks go at once when it is destroyed. For records that live as long
// as their owner, such as the profiler's script method descriptions.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"

class ForwardLinearAllocator
{
public:
    ForwardLinearAllocator(size_t blockSize, const MemLabelId& label);
    ~ForwardLinearAllocator();
    ForwardLinearAllocator(const ForwardLinearAllocator&) = delete;
    ForwardLinearAllocator& operator=(const ForwardLinearAllocator&) = delete;

    // Null when the size is more than a block holds.
    void* Allocate(size_t size, size_t align);
    // Forgets everything handed out: keeps the first block for reuse and frees the others.
    void Rewind();
    // The bytes of all blocks taken so far.
    size_t GetAllocatedBytes() const { return m_Blocks.size() * m_BlockSize; }

private:
    size_t m_BlockSize;
    MemLabelId m_Label;
    dynamic_array<char*> m_Blocks;
    size_t m_Used;
};
