// GrowingRingbuffer: a byte queue between one writing and one reading thread, made of a list of
// power-of-two ring blocks. It starts with one 1024-byte block and grows by doubling while it is
// below its maximum; blocks the reader has emptied are freed.
#pragma once

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstdint>

class GrowingRingbuffer
{
public:
    static constexpr uint32_t kInitialBlockSize = 1024;

    GrowingRingbuffer(MemLabelId label, uint32_t maximumSize);
    ~GrowingRingbuffer();
    GrowingRingbuffer(const GrowingRingbuffer&) = delete;
    GrowingRingbuffer& operator=(const GrowingRingbuffer&) = delete;

    // Writing side: where the next bytes go; amount in is the wish, out what fits contiguously.
    void* WritePtr(uint32_t* amount);
    void WritePtrUpdate(uint32_t amount);
    // Reading side: the next contiguous readable bytes.
    const void* ReadPtr(uint32_t* amount);
    void ReadPtrUpdate(uint32_t amount);

    // Bytes written and not yet read.
    uint32_t GetAvailableSize() const { return m_Used.load(std::memory_order_seq_cst); }
    uint32_t GetFreeSize() const { return m_MaxSize - GetAvailableSize(); }
    uint32_t GetMaximumSize() const { return m_MaxSize; }
    bool IsEmpty() const { return GetAvailableSize() == 0; }
    bool IsFull() const { return GetAvailableSize() >= m_MaxSize; }
    // The sum of the sizes of all blocks.
    uint32_t GetAllocatedSize() const { return m_Capacity.load(std::memory_order_acquire); }

private:
    struct Block
    {
        uint8_t* data;
        uint32_t size;
        // Running totals; each is moved only by its own side.
        std::atomic<uint32_t> read;
        std::atomic<uint32_t> write;
        std::atomic<Block*> next;
    };

    Block* AllocateBlock(uint32_t minimumSize);
    void FreeBlock(Block* block);
    // Appends a block when the tail is full and the maximum allows more.
    void GrowIfTailFull();
    // Drops emptied head blocks that have a successor.
    void AdvanceEmptyHead();

    MemLabelId m_Label;
    const uint32_t m_MaxSize;
    std::atomic<uint32_t> m_Capacity{0};
    std::atomic<uint32_t> m_Used{0};
    Block* m_Head;
    Block* m_Tail;
};
