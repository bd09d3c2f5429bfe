// StackAllocator: one thread's bump allocator for temporary memory. Blocks are carved upwards
// from one stack block and reclaimed last-in first-out; a block freed out of order is flagged and
// reclaimed once everything above it is gone. A full stack spills into kMemTempOverflow.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"

class StackAllocator final : public BaseAllocator
{
public:
    // The size word keeps (size << 1) | freed as a signed 32-bit value; larger requests are
    // declined and served by the default allocator instead.
    static constexpr size_t kMaxBlockSize = ((size_t)1 << 30) - 1;
    static constexpr size_t kHeaderSize = 24;

    StackAllocator(int blockSize, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    // Read by other threads for the statistics: kept as running totals, never by walking the chain.
    size_t GetAllocatedMemorySize() const override { return m_ChainBytes.load(std::memory_order_relaxed); }
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override { return (size_t)m_BlockSize; }

    // Inside the stack block (any address), or the user pointer of an overflow block in the chain.
    bool ContainsInternal(const void* ptr) const;
    const void* GetTop() const { return m_Top; }
    // Replaces the link to oldPtr in the overflow block above it; false when no block links to it.
    bool UpdateNextHeader(const void* oldPtr, void* newPtr);

private:
    struct Header;
    static Header* HeaderOf(const void* ptr);
    static size_t SizeOf(const void* ptr);
    static bool IsFreed(const void* ptr);

    bool InStackBlock(const void* ptr) const { return (const uint8_t*)ptr >= m_Block && (const uint8_t*)ptr < m_Block + m_BlockSize; }
    void* Push(uint8_t* start, size_t headerArea, size_t size);
    void PopTop();
    void ChangeChainTotals(ptrdiff_t bytes, ptrdiff_t blocks);

    uint8_t* m_Block = nullptr;
    int m_BlockSize = 0;
    void* m_Top = nullptr;
    std::atomic<size_t> m_ChainBytes { 0 };
    std::atomic<size_t> m_ChainBlocks { 0 };
};
