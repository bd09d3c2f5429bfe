// The temporary stack of one thread: bump allocation with a 24-byte header per block, last-in
// first-out reclamation, and the spill into kMemTempOverflow once the stack block is full.
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

// Sits in the 24 bytes in front of the user pointer.
struct StackAllocator::Header
{
    uint32_t sizeWord; // (size << 1) | freed
    uint32_t unused;
    void* previous;    // the block below in the chain, or null
    uint8_t* start;    // where the block's memory begins (inside the stack or the overflow block)
};

namespace
{
// Alignments reach here normalised to multiples of 16; they need not be powers of two.
inline size_t RoundUp(size_t value, size_t align)
{
    if ((align & (align - 1)) == 0)
        return (value + align - 1) & ~(align - 1);
    return (value + align - 1) / align * align;
}

inline uint8_t* RoundUp(uint8_t* ptr, size_t align)
{
    return (uint8_t*)RoundUp((size_t)(uintptr_t)ptr, align);
}

inline size_t AlignmentOf(int align) { return align < 16 ? 16 : (size_t)align; }
}

StackAllocator::StackAllocator(int blockSize, const char* name)
    : BaseAllocator(name)
{
    if (blockSize > 0)
    {
        m_Block = (uint8_t*)MemoryManager::LowLevelAllocate((size_t)blockSize);
        // Without a stack block every request overflows: slower, but still served.
        m_BlockSize = m_Block != nullptr ? blockSize : 0;
    }
    m_TotalReservedMemory = (size_t)m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    // Blocks still alive when the thread ends are reclaimed with it.
    while (m_Top != nullptr)
        PopTop();
    MemoryManager::LowLevelFree(m_Block);
}

StackAllocator::Header* StackAllocator::HeaderOf(const void* ptr)
{
    static_assert(sizeof(Header) == kHeaderSize, "the header is 24 bytes");
    return (Header*)((uint8_t*)ptr - kHeaderSize);
}

size_t StackAllocator::SizeOf(const void* ptr)
{
    return (size_t)(HeaderOf(ptr)->sizeWord >> 1);
}

bool StackAllocator::IsFreed(const void* ptr)
{
    return (HeaderOf(ptr)->sizeWord & 1) != 0;
}

void StackAllocator::ChangeChainTotals(ptrdiff_t bytes, ptrdiff_t blocks)
{
    // Written by the owning thread only; other threads read them for the statistics.
    m_ChainBytes.store(m_ChainBytes.load(std::memory_order_relaxed) + (size_t)bytes, std::memory_order_relaxed);
    m_ChainBlocks.store(m_ChainBlocks.load(std::memory_order_relaxed) + (size_t)blocks, std::memory_order_relaxed);
}

size_t StackAllocator::GetAllocatorSizeTotalUsed() const
{
    return m_ChainBytes.load(std::memory_order_relaxed) + kHeaderSize * m_ChainBlocks.load(std::memory_order_relaxed);
}

void* StackAllocator::Push(uint8_t* start, size_t headerArea, size_t size)
{
    uint8_t* user = start + headerArea;
    Header* header = HeaderOf(user);
    header->sizeWord = (uint32_t)(size << 1);
    header->unused = 0;
    header->previous = m_Top;
    header->start = start;
    m_Top = user;
    ChangeChainTotals((ptrdiff_t)size, 1);
    return user;
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (size > kMaxBlockSize)
        return nullptr;
    const size_t alignment = AlignmentOf(align);
    const size_t headerArea = RoundUp(kHeaderSize, alignment);
    const size_t total = RoundUp(size + headerArea, alignment);

    // An overflow block on top keeps every later block out of the stack, so that the chain
    // always lists the overflow blocks above the stack's own.
    const bool topOverflows = m_Top != nullptr && !InStackBlock(m_Top);
    uint8_t* freeStart = m_Top != nullptr ? (uint8_t*)m_Top + SizeOf(m_Top) : m_Block;
    uint8_t* start = RoundUp(freeStart, alignment);
    if (!topOverflows && InStackBlock(start) && total < (size_t)(m_Block + m_BlockSize - start))
        return Push(start, headerArea, size);

    start = (uint8_t*)malloc_internal(total, (int)alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__);
    if (start == nullptr)
        return nullptr;
    return Push(start, headerArea, size);
}

void StackAllocator::PopTop()
{
    void* top = m_Top;
    Header* header = HeaderOf(top);
    const bool overflow = !InStackBlock(top);
    uint8_t* start = header->start;
    m_Top = header->previous;
    ChangeChainTotals(-(ptrdiff_t)SizeOf(top), -1);
    if (overflow)
        free_alloc_internal(start, kMemTempOverflow);
}

void StackAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (ptr != m_Top)
    {
        HeaderOf(ptr)->sizeWord |= 1;
        return;
    }
    PopTop();
    while (m_Top != nullptr && IsFreed(m_Top))
        PopTop();
}

void* StackAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size > kMaxBlockSize)
        return nullptr;
    const size_t alignment = AlignmentOf(align);
    const size_t oldSize = SizeOf(ptr);
    const size_t keptSize = oldSize < size ? oldSize : size;
    const bool aligned = (uintptr_t)ptr % alignment == 0;

    if (InStackBlock(ptr))
    {
        bool inPlace = false;
        if (aligned && size <= oldSize)
            inPlace = true;
        else if (aligned && ptr == m_Top)
        {
            uint8_t* blockEnd = m_Block + m_BlockSize;
            uint8_t* alignedEnd = RoundUp((uint8_t*)ptr + oldSize, alignment);
            const size_t freeBytes = alignedEnd < blockEnd ? (size_t)(blockEnd - alignedEnd) : 0;
            inPlace = size < oldSize + freeBytes;
        }
        if (inPlace)
        {
            Header* header = HeaderOf(ptr);
            header->sizeWord = (uint32_t)(size << 1) | (header->sizeWord & 1);
            ChangeChainTotals((ptrdiff_t)size - (ptrdiff_t)oldSize, 0);
            return ptr;
        }
    }
    else
    {
        // An overflow block keeps its place in the chain when the heap can resize it with the
        // same header area; a changed alignment takes the moving path below.
        Header* header = HeaderOf(ptr);
        const size_t headerArea = RoundUp(kHeaderSize, alignment);
        if (aligned && (size_t)((uint8_t*)ptr - header->start) == headerArea)
        {
            const uint32_t freedBit = header->sizeWord & 1;
            const size_t total = RoundUp(size + headerArea, alignment);
            uint8_t* start = (uint8_t*)realloc_internal(header->start, total, (int)alignment, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__);
            if (start == nullptr)
                return nullptr;
            uint8_t* user = start + headerArea;
            Header* moved = HeaderOf(user);
            moved->sizeWord = (uint32_t)(size << 1) | freedBit;
            moved->start = start;
            ChangeChainTotals((ptrdiff_t)size - (ptrdiff_t)oldSize, 0);
            if (ptr == m_Top)
                m_Top = user;
            else if (user != ptr && !UpdateNextHeader(ptr, user))
                DebugStringToFile("Allocation no found in temp allocation list", 0, __FILE__, __LINE__, kError | kFatal | kReportBug);
            return user;
        }
    }

    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, keptSize);
    Deallocate(ptr);
    return moved;
}

bool StackAllocator::UpdateNextHeader(const void* oldPtr, void* newPtr)
{
    for (void* block = m_Top; block != nullptr && !InStackBlock(block); block = HeaderOf(block)->previous)
    {
        Header* header = HeaderOf(block);
        if (header->previous == oldPtr)
        {
            header->previous = newPtr;
            return true;
        }
    }
    return false;
}

bool StackAllocator::ContainsInternal(const void* ptr) const
{
    if (m_Top == nullptr)
        return false;
    if (InStackBlock(ptr))
        return true;
    for (const void* block = m_Top; block != nullptr && !InStackBlock(block); block = HeaderOf(block)->previous)
        if (block == ptr)
            return true;
    return false;
}

bool StackAllocator::Contains(const void* ptr) const
{
    return ContainsInternal(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    return (size_t)((int32_t)HeaderOf(ptr)->sizeWord >> 1);
}
