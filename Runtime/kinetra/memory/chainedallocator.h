// kinetra::memory::ChainedAllocator: bump allocation over a chain of engine blocks that an owner
// (an animation asset, an animator) frees in one sweep. Reserving the stored byte size of a
// constant before reading it puts the whole constant in one block.
#pragma once

#include "Runtime/kinetra/memory/allocator.h"

struct ProfilerAllocationHeader;

namespace kinetra
{
namespace memory
{
class ChainedAllocator : public Allocator
{
public:
    // Every block is charged to the allocation root current at construction.
    explicit ChainedAllocator(size_t blockSize);
    // Charged to another allocator's root: a replacement chain built beside it to be swapped in.
    ChainedAllocator(size_t blockSize, const ChainedAllocator& sameRootAs);
    ~ChainedAllocator() { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Bumps the next free byte of the current block; a request that does not fit with align − 1
    // bytes to spare goes to a new block of the larger of the request and the block size, and
    // what the old block had left is abandoned. Null when no block can be had.
    void* Allocate(size_t size, size_t align) override;
    // Memory comes back only when the whole chain is released.
    void Deallocate(void*) override {}

    // Makes the first block, of the block size, when the chain is empty.
    void Init();
    // Adds a block with room for size bytes and allocates from its start: exactly size bytes as
    // the first block of an empty chain, else the larger of size and the block size. Nothing
    // for 0, nothing changes when the block cannot be had.
    void Reserve(size_t size);
    // Frees every block; the allocator keeps its block size and can serve again.
    void Release();
    // The blocks of the chain: each is one engine allocation.
    size_t GetBlockCount() const;
    // Exchanges the two chains (blocks and position); block sizes and roots stay.
    void SwapBlocks(ChainedAllocator& other);

private:
    struct Block;

    Block* NewBlock(size_t capacity);
    // Appends a block behind the current one and allocates from its start.
    bool AppendBlock(size_t capacity);

    ProfilerAllocationHeader* m_RootHeader;
    Block* m_FirstBlock = nullptr;
    Block* m_CurrentBlock = nullptr;
    uint8_t* m_Next = nullptr;
    size_t m_BlockSize;
};
}
}
