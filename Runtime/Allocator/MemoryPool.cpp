// Fixed-size block pools: bubble linking, the free list, the registry of static pools that the
// runtime clean-up destroys, and memset32.
#include "Runtime/Allocator/MemoryPool.h"

#include "Runtime/Allocator/HeapPoisoning.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

// Free blocks are linked through their own first bytes, so the list needs no memory of its own.
// Allocate pops the head and calls AllocNewBubble when the list is empty; Deallocate pushes onto
// the same head. m_Bubbles records what must be given back, which the destructor does through
// DeallocateAll. The registry pointer stays null until StaticInitialize or a first GetSharedPool
// call makes the list, and StaticDestroy deletes the pools before the list.
MemoryPool::MemoryPoolList* MemoryPool::s_MemoryPools = nullptr;

namespace
{
constexpr uint32_t kMinimumBlockSize = sizeof(void*);

// Blocks of sizes off the pointer grid still carry the link: it is copied, never dereferenced.
inline void* NextOf(const void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

inline void SetNext(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}

RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy, 0);
}

// Sizes are clamped while still signed, so a negative block size becomes the minimum and not a
// huge unsigned number. The division relies on both sizes being declared before m_BlocksPerBubble
// in the class. Blocks of 24 bytes in a 4096-byte bubble give 170 blocks and leave 16 bytes
// unused.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, const MemLabelId& label)
    : m_BlockSize(blockSize < (int)kMinimumBlockSize ? kMinimumBlockSize : (uint32_t)blockSize)
    , m_BubbleSize(bubbleSize < 0 ? 0 : (uint32_t)bubbleSize)
    , m_BlocksPerBubble((int)(m_BubbleSize / m_BlockSize))
    , m_Bubbles(MemLabelId(label.label, get_current_allocation_root_header_internal()))
    , m_BubbleLabel(label.label, get_current_allocation_root_header_internal())
{
    if (m_BlocksPerBubble == 0)
    {
        ErrorString(Format("Memory pool refused: a bubble of %u bytes holds no block of %u bytes", (unsigned)m_BubbleSize, (unsigned)m_BlockSize));
        m_AllocateMemoryAutomatically = false;
    }
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void MemoryPool::AllocNewBubble()
{
    if (!m_AllocateMemoryAutomatically || m_BlocksPerBubble == 0)
        return;
    uint8_t* bubble = (uint8_t*)malloc_internal(m_BubbleSize, 16, m_BubbleLabel, kAllocateOptionNone, __FILE__, __LINE__);
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);

    // Linked once, in address order, so that a new bubble hands out its blocks in order.
    uint8_t* block = bubble;
    // Stops one short, leaving block on the last block: 170 blocks take 169 links here, a single
    // block none.
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i, block += m_BlockSize)
        SetNext(block, block + m_BlockSize);
    // Blocks still free in earlier bubbles stay reachable behind the new ones, as when
    // PreallocateMemory adds several bubbles in a row.
    SetNext(block, m_HeadOfFreeList);
    m_HeadOfFreeList = bubble;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        ErrorString(Format("requested larger amount than block size! requested: %d, blocksize: %d", (int)size, (int)m_BlockSize));
        return nullptr;
    }
    if (m_HeadOfFreeList == nullptr)
        AllocNewBubble();
    void* block = m_HeadOfFreeList;
    if (block == nullptr)
        return nullptr;
    // The link lies inside the marked bytes, so the mark must go before NextOf reads it.
    UnpoisonHeapBlock(block, m_BlockSize);
    m_HeadOfFreeList = NextOf(block);
    return block;
}

void MemoryPool::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    SetNext(ptr, m_HeadOfFreeList);
    m_HeadOfFreeList = ptr;
    // The link is read back only by Allocate, which clears the mark first.
    PoisonFreedHeapBlock(ptr, m_BlockSize);
}

int MemoryPool::PreallocateMemory(int bytes)
{
    if (m_BlocksPerBubble == 0)
        return 0;
    const bool allocateAutomatically = m_AllocateMemoryAutomatically;
    m_AllocateMemoryAutomatically = true;
    const int bubbleCapacity = (int)m_BlockSize * m_BlocksPerBubble;
    // With a capacity of 1024, 2500 bytes give 2 and so three bubbles, 0 still takes one bubble,
    // and -5000 gives -4 and takes none.
    const int count = bytes / bubbleCapacity;
    for (int i = 0; i <= count; ++i)
        AllocNewBubble();
    m_AllocateMemoryAutomatically = allocateAutomatically;
    return count;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        free_alloc_internal(bubble, m_BubbleLabel);
    m_Bubbles.clear_dealloc();
    // The old links point into the bubbles just freed; a kept head would hand that memory out
    // again.
    m_HeadOfFreeList = nullptr;
}

void MemoryPool::Reset()
{
    m_HeadOfFreeList = nullptr;
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    if (s_MemoryPools == nullptr)
    {
        ErrorString("A static memory pool was registered before the pool registry exists");
        return;
    }
    s_MemoryPools->push_back(pool);
}

MemoryPool* MemoryPool::GetSharedPool(int blockSize)
{
    // Rounded as in the constructor: otherwise a request for 4 would never match the pool stored
    // with 8, and each call would make another pool.
    const uint32_t size = blockSize < (int)kMinimumBlockSize ? kMinimumBlockSize : (uint32_t)blockSize;
    // Test programs and tools may not run the runtime initialisers; the registry is made here then.
    if (s_MemoryPools == nullptr)
        StaticInitialize();
    for (MemoryPool* pool : *s_MemoryPools)
        if (pool->m_IsShared && pool->m_BlockSize == size)
            return pool;
    MemoryPool* pool = KORVA_NEW(MemoryPool, kMemPoolAlloc)(false, "mempoolalloc", (int)size, 32 * 1024, kMemPoolAlloc);
    pool->m_IsShared = true;
    RegisterStaticMemoryPool(pool);
    return pool;
}

void MemoryPool::StaticInitialize()
{
    if (s_MemoryPools == nullptr)
        s_MemoryPools = KORVA_NEW(MemoryPoolList, kMemPoolAlloc)();
}

void MemoryPool::StaticDestroy()
{
    if (s_MemoryPools == nullptr)
        return;
    for (MemoryPool*& pool : *s_MemoryPools)
        KORVA_DELETE(pool, kMemPoolAlloc);
    KORVA_DELETE(s_MemoryPools, kMemPoolAlloc);
}

void memset32(void* destination, uint32_t value, size_t byteCount)
{
    uint8_t* bytes = (uint8_t*)destination;
    // Of 67 bytes, 64 go as whole words and bytes 64 to 66 take pattern bytes 0 to 2.
    const size_t wordBytes = byteCount & ~(size_t)3;
    for (size_t i = 0; i < wordBytes; i += 4)
        memcpy(bytes + i, &value, 4);
    const uint8_t* pattern = (const uint8_t*)&value;
    for (size_t i = wordBytes; i < byteCount; ++i)
        bytes[i] = pattern[i & 3];
}
