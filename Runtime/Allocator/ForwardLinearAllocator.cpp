// Block-wise bump allocation.
#include "Runtime/Allocator/ForwardLinearAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"

// Allocate cuts aligned offsets from the newest block and opens another when the rest is too
// short; m_Used starts full, so a first request of at least one byte takes a block.
ForwardLinearAllocator::ForwardLinearAllocator(size_t blockSize, const MemLabelId& label)
    : m_BlockSize(blockSize), m_Label(label), m_Blocks(label), m_Used(blockSize)
{
}

ForwardLinearAllocator::~ForwardLinearAllocator()
{
    for (char* block : m_Blocks)
        KORVA_FREE(m_Label, block);
}

void* ForwardLinearAllocator::Allocate(size_t size, size_t align)
{
    if (size > m_BlockSize || align == 0 || align > 16)
        return nullptr;
    // Blocks start on a 16-byte boundary, so aligning the offset is enough: with 13 bytes used and
    // align 8, start is 16.
    size_t start = (m_Used + align - 1) & ~(align - 1);
    if (start + size > m_BlockSize)
    {
        char* block = (char*)KORVA_MALLOC_ALIGNED(m_Label, m_BlockSize, 16);
        if (block == nullptr)
            return nullptr;
        m_Blocks.push_back(block);
        start = 0;
    }
    m_Used = start + size;
    return m_Blocks.back() + start;
}

void ForwardLinearAllocator::Rewind()
{
    while (m_Blocks.size() > 1)
    {
        KORVA_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    m_Used = m_Blocks.empty() ? m_BlockSize : 0;
}
