// The kit's allocation entry points over the installed hooks, and the counts behind
// FMOD_Memory_GetStats. Every block carries a 16-byte header with its size, so that the hooks
// see 16-byte aligned blocks and the counts need no table.
#include "External/AudioKit/AudioKitMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
// The distance from a block's start to the memory the caller gets. It must stay a multiple of 16,
// or an aligned block would yield a misaligned pointer, and it must hold at least a size_t.
const size_t kKitHeaderSize = 16;

struct KitHooks
{
    FMOD_MEMORY_ALLOCCALLBACK alloc = nullptr;
    FMOD_MEMORY_REALLOCCALLBACK realloc = nullptr;
    FMOD_MEMORY_FREECALLBACK free = nullptr;
};

// Set before the first system exists and never while the kit has live blocks.
KitHooks gKitHooks;
std::atomic<long long> gKitCurrentBytes { 0 };
std::atomic<long long> gKitMaxBytes { 0 };

void* SystemAllocate(size_t size)
{
    void* memory = nullptr;
    return posix_memalign(&memory, 16, size) == 0 ? memory : nullptr;
}

// Takes a negative number too, when Reallocate shrinks a block: the current count falls and the
// peak stays.
void CountAllocation(long long bytes)
{
    const long long now = gKitCurrentBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long peak = gKitMaxBytes.load(std::memory_order_relaxed);
    // A failed exchange loads the newer peak into peak, so the loop ends once another thread has
    // stored a higher one. With now at 500 and a peak that moved from 400 to 600, nothing is
    // written.
    while (now > peak && !gKitMaxBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed))
    {
    }
}

char* RawAllocate(size_t total, FMOD_MEMORY_TYPE type)
{
    // The hooks take the size as an unsigned int, and the cast would cut a larger total short.
    if (total > 0xFFFFFFFFu)
        return nullptr;
    if (gKitHooks.alloc != nullptr)
        return static_cast<char*>(gKitHooks.alloc((unsigned int)total, type, "AudioKit"));
    return static_cast<char*>(SystemAllocate(total));
}

void RawFree(char* block, FMOD_MEMORY_TYPE type)
{
    if (gKitHooks.free != nullptr)
        gKitHooks.free(block, type, "AudioKit");
    else
        free(block);
}
}

FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc, FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree, FMOD_MEMORY_TYPE)
{
    // A fixed pool is not supported: the engine always hands its allocator.
    if (poolmem != nullptr || poollen != 0)
        return FMOD_ERR_UNSUPPORTED;
    // Alloc and free must come as a pair or both be null, which selects the system allocator. The
    // realloc hook may be null: Reallocate then allocates, copies and frees.
    if ((useralloc == nullptr) != (userfree == nullptr))
        return FMOD_ERR_INVALID_PARAM;
    // Blocks of the old hooks would be freed through the new ones.
    if (gKitCurrentBytes.load(std::memory_order_relaxed) != 0 && (useralloc != gKitHooks.alloc || userfree != gKitHooks.free))
        return FMOD_ERR_INITIALIZED;
    gKitHooks.alloc = useralloc;
    gKitHooks.realloc = userrealloc;
    gKitHooks.free = userfree;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Memory_GetStats(int* currentalloced, int* maxalloced, bool)
{
    // The counts are 64-bit but the answers are int, so 3 GB held reads as 2147483647 rather than
    // as a negative number.
    const long long limit = 0x7FFFFFFF;
    if (currentalloced != nullptr)
        *currentalloced = (int)std::min(gKitCurrentBytes.load(std::memory_order_relaxed), limit);
    if (maxalloced != nullptr)
        *maxalloced = (int)std::min(gKitMaxBytes.load(std::memory_order_relaxed), limit);
    return FMOD_OK;
}

namespace AudioKit
{
void* Allocate(size_t size, FMOD_MEMORY_TYPE type)
{
    // Tested before the header is added, so the sum cannot wrap. The largest size that passes is
    // 4294967279, which makes a total of 4294967295.
    if (size > 0xFFFFFFFFu - kKitHeaderSize)
        return nullptr;
    char* block = RawAllocate(size + kKitHeaderSize, type);
    if (block == nullptr)
        return nullptr;
    memcpy(block, &size, sizeof(size));
    CountAllocation((long long)size);
    return block + kKitHeaderSize;
}

// On failure the kit neither frees nor recounts the old block, so the caller still owns it. The
// contents are kept up to the smaller of the two sizes.
void* Reallocate(void* memory, size_t size, FMOD_MEMORY_TYPE type)
{
    if (memory == nullptr)
        return Allocate(size, type);
    if (size > 0xFFFFFFFFu - kKitHeaderSize)
        return nullptr;
    char* block = static_cast<char*>(memory) - kKitHeaderSize;
    const size_t oldSize = AllocationSize(memory);
    char* grown = nullptr;
    // The realloc hook gets the whole block, header included, and moves both together. The two
    // other branches copy only the caller's bytes, and the header is written afterwards for all
    // three.
    if (gKitHooks.alloc != nullptr && gKitHooks.realloc != nullptr)
        grown = static_cast<char*>(gKitHooks.realloc(block, (unsigned int)(size + kKitHeaderSize), type, "AudioKit"));
    else if (gKitHooks.alloc != nullptr)
    {
        grown = static_cast<char*>(gKitHooks.alloc((unsigned int)(size + kKitHeaderSize), type, "AudioKit"));
        if (grown != nullptr)
        {
            memcpy(grown + kKitHeaderSize, memory, std::min(oldSize, size));
            gKitHooks.free(block, type, "AudioKit");
        }
    }
    else
    {
        grown = static_cast<char*>(SystemAllocate(size + kKitHeaderSize));
        if (grown != nullptr)
        {
            memcpy(grown + kKitHeaderSize, memory, std::min(oldSize, size));
            free(block);
        }
    }
    if (grown == nullptr)
        return nullptr;
    memcpy(grown, &size, sizeof(size));
    // Only the difference is counted: growing from 100 to 160 bytes adds 60.
    CountAllocation((long long)size - (long long)oldSize);
    return grown + kKitHeaderSize;
}

void Free(void* memory, FMOD_MEMORY_TYPE type)
{
    if (memory == nullptr)
        return;
    // The size is read before the block goes, since the header goes with it.
    const size_t size = AllocationSize(memory);
    gKitCurrentBytes.fetch_sub((long long)size, std::memory_order_relaxed);
    RawFree(static_cast<char*>(memory) - kKitHeaderSize, type);
}

size_t AllocationSize(const void* memory)
{
    size_t size = 0;
    memcpy(&size, static_cast<const char*>(memory) - kKitHeaderSize, sizeof(size));
    return size;
}

// The new buffer is zeroed and the old contents are not carried over. If memory runs out, the old
// buffer and size stay as they were. An equal count returns early and leaves the values alone, and
// a count of 0 frees the buffer.
bool FloatBuffer::Resize(size_t count)
{
    if (count == m_Size)
        return true;
    float* data = count > 0 ? static_cast<float*>(Allocate(count * sizeof(float))) : nullptr;
    if (count > 0 && data == nullptr)
        return false;
    if (data != nullptr)
        memset(data, 0, count * sizeof(float));
    Free(m_Data);
    m_Data = data;
    m_Size = count;
    return true;
}
}
