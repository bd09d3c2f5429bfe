// The chain of blocks behind ChainedAllocator. A block is one engine allocation under
// kMemAnimation: a 24-byte header (next block, data start, capacity), then the data area from the
// next 16-byte boundary, always the full capacity long.
#include "Runtime/kinetra/memory/chainedallocator.h"

#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

namespace kinetra
{
namespace memory
{
struct ChainedAllocator::Block
{
    Block* next;
    uint8_t* data;
    size_t capacity;
};

namespace
{
// The header and up to 15 bytes lost to aligning the data area.
const size_t kChainedBlockOverhead = 24 + 15;

uintptr_t AlignUpChained(uintptr_t address, size_t align)
{
    return (address + (align - 1)) & ~(uintptr_t)(align - 1);
}
}

ChainedAllocator::ChainedAllocator(size_t blockSize)
    : m_RootHeader(get_current_allocation_root_header_internal()), m_BlockSize(blockSize)
{
}

ChainedAllocator::ChainedAllocator(size_t blockSize, const ChainedAllocator& sameRootAs)
    : m_RootHeader(sameRootAs.m_RootHeader), m_BlockSize(blockSize)
{
}

void ChainedAllocator::SwapBlocks(ChainedAllocator& other)
{
    std::swap(m_FirstBlock, other.m_FirstBlock);
    std::swap(m_CurrentBlock, other.m_CurrentBlock);
    std::swap(m_Next, other.m_Next);
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kChainedBlockOverhead)
        return nullptr;
    void* memory = malloc_internal(capacity + kChainedBlockOverhead, 16, MemLabelId(kMemAnimationId, m_RootHeader), kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->data = reinterpret_cast<uint8_t*>(AlignUpChained(reinterpret_cast<uintptr_t>(memory) + 24, 16));
    block->capacity = capacity;
    return block;
}

bool ChainedAllocator::AppendBlock(size_t capacity)
{
    Block* block = NewBlock(capacity);
    if (block == nullptr)
        return false;
    if (m_CurrentBlock != nullptr)
        m_CurrentBlock->next = block;
    else
        m_FirstBlock = block;
    m_CurrentBlock = block;
    m_Next = block->data;
    return true;
}

void ChainedAllocator::Init()
{
    if (m_FirstBlock == nullptr)
        AppendBlock(m_BlockSize);
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    AppendBlock(m_FirstBlock == nullptr ? size : (size > m_BlockSize ? size : m_BlockSize));
}

void* ChainedAllocator::Allocate(size_t size, size_t align)
{
    Init();
    if (m_CurrentBlock == nullptr)
        return nullptr;
    if (align == 0)
        align = 1;
    // Counted without forming next + size + align − 1, which wraps for sizes near the top of the
    // address range; the full alignment slack is counted even when next is already aligned.
    const size_t room = (size_t)(m_CurrentBlock->data + m_CurrentBlock->capacity - m_Next);
    if (size > room || align - 1 > room - size)
    {
        size_t capacity = size > m_BlockSize ? size : m_BlockSize;
        // A data area starts on a 16-byte boundary: a stricter alignment needs its slack inside.
        if (align > 16)
        {
            if (capacity > SIZE_MAX - (align - 16))
                return nullptr;
            capacity += align - 16;
        }
        if (!AppendBlock(capacity))
            return nullptr;
    }
    uint8_t* result = reinterpret_cast<uint8_t*>(AlignUpChained(reinterpret_cast<uintptr_t>(m_Next), align));
    m_Next = result + size;
    return result;
}

void ChainedAllocator::Release()
{
    Block* block = m_FirstBlock;
    while (block != nullptr)
    {
        Block* next = block->next;
        free_alloc_internal(block, MemLabelId(kMemAnimationId, m_RootHeader));
        block = next;
    }
    m_FirstBlock = nullptr;
    m_CurrentBlock = nullptr;
    m_Next = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_FirstBlock; block != nullptr; block = block->next)
        ++count;
    return count;
}
}
}
