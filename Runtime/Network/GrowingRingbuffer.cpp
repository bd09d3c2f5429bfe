// The block list of the growing ring. The writer owns the tail pointer and the blocks' write
// counters, the reader the head pointer and the read counters; a block is linked only after it
// is full, so a head block with a successor never receives another byte.
#include "Runtime/Network/GrowingRingbuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

namespace
{
// Rounds up to a power of two, since a ring position is a running counter masked with size - 1:
// 1025 gives 2048, 1024 stays and 0 gives 1. The cap at 0x80000000 ends the loop before a shift
// could turn power into zero.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}
}

GrowingRingbuffer::GrowingRingbuffer(MemLabelId label, uint32_t maximumSize) : m_Label(label), m_MaxSize(maximumSize)
{
    m_Head = m_Tail = AllocateBlock(kInitialBlockSize);
}

GrowingRingbuffer::~GrowingRingbuffer()
{
    // Neither side may still use the queue here: the list is walked with relaxed loads, and unread
    // bytes go with their blocks.
    for (Block* block = m_Head; block != nullptr;)
    {
        Block* next = block->next.load(std::memory_order_relaxed);
        FreeBlock(block);
        block = next;
    }
}

GrowingRingbuffer::Block* GrowingRingbuffer::AllocateBlock(uint32_t minimumSize)
{
    const uint32_t size = NextPowerOfTwo(minimumSize);
    Block* block = KORVA_NEW(Block, m_Label);
    block->data = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(m_Label, size, 16));
    block->size = size;
    block->read.store(0, std::memory_order_relaxed);
    block->write.store(0, std::memory_order_relaxed);
    block->next.store(nullptr, std::memory_order_relaxed);
    m_Capacity.fetch_add(size, std::memory_order_seq_cst);
    return block;
}

void GrowingRingbuffer::FreeBlock(Block* block)
{
    KORVA_FREE(m_Label, block->data);
    KORVA_DELETE(block, m_Label);
}

void GrowingRingbuffer::GrowIfTailFull()
{
    Block* tail = m_Tail;
    // The counters are never reset and may wrap; the unsigned difference still gives the bytes
    // held.
    const uint32_t held = tail->write.load(std::memory_order_relaxed) - tail->read.load(std::memory_order_acquire);
    if (held < tail->size || GetAvailableSize() >= m_MaxSize)
        return;
    // The new block is as large as all present ones together: 1024 bytes gain 1024, then 2048 gain
    // 2048.
    Block* block = AllocateBlock(GetAllocatedSize());
    // The release store publishes the filled-in block. From here on the reader may free the old
    // tail, so it is not touched again.
    tail->next.store(block, std::memory_order_release);
    m_Tail = block;
}

void* GrowingRingbuffer::WritePtr(uint32_t* amount)
{
    GrowIfTailFull();
    Block* tail = m_Tail;
    const uint32_t write = tail->write.load(std::memory_order_relaxed);
    const uint32_t held = write - tail->read.load(std::memory_order_acquire);
    const uint32_t position = write & (tail->size - 1);
    // With size 1024, write 1000 and read 100, 124 bytes are free but only 24 lie before the end
    // of the block, so 24 are offered.
    uint32_t free = std::min(tail->size - position, tail->size - held);
    free = std::min(free, GetFreeSize());
    *amount = std::min(*amount, free);
    return tail->data + position;
}

void GrowingRingbuffer::WritePtrUpdate(uint32_t amount)
{
    if (amount == 0)
        return;
    m_Tail->write.fetch_add(amount, std::memory_order_seq_cst);
    m_Used.fetch_add(amount, std::memory_order_seq_cst);
    GrowIfTailFull();
}

void GrowingRingbuffer::AdvanceEmptyHead()
{
    for (;;)
    {
        // The successor is looked up before the write counter: once it is seen, that counter is
        // final, and equal counters prove the block drained.
        Block* next = m_Head->next.load(std::memory_order_acquire);
        if (next == nullptr)
            return;
        if (m_Head->write.load(std::memory_order_acquire) != m_Head->read.load(std::memory_order_relaxed))
            return;
        Block* emptied = m_Head;
        m_Head = next;
        m_Capacity.fetch_sub(emptied->size, std::memory_order_seq_cst);
        FreeBlock(emptied);
    }
}

const void* GrowingRingbuffer::ReadPtr(uint32_t* amount)
{
    AdvanceEmptyHead();
    Block* head = m_Head;
    const uint32_t read = head->read.load(std::memory_order_relaxed);
    const uint32_t held = head->write.load(std::memory_order_acquire) - read;
    const uint32_t position = read & (head->size - 1);
    const uint32_t contiguous = std::min(head->size - position, held);
    *amount = std::min(*amount, contiguous);
    return head->data + position;
}

void GrowingRingbuffer::ReadPtrUpdate(uint32_t amount)
{
    if (amount == 0)
        return;
    // The caller must have finished with these bytes: the writer may now overwrite them, and
    // AdvanceEmptyHead may free their block.
    m_Head->read.fetch_add(amount, std::memory_order_seq_cst);
    m_Used.fetch_sub(amount, std::memory_order_seq_cst);
    AdvanceEmptyHead();
}
