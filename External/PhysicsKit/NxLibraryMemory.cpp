// Each block the library gets carries a 16-byte header before it: the pool it came from (0 for
// none) and, for the others, how far it lies from what the kit's allocator answered.
#include "External/PhysicsKit/NxLibraryMemory.h"

#include <cstdint>
#include <mutex>

#include <LinearMath/btAlignedAllocator.h>

#include "External/PhysicsKit/NxKitAllocator.h"
#include "External/PhysicsKit/NxKitSlotPool.h"

namespace
{
// Room kept in front of each block for its BlockHeader. It is 16 bytes, not less, so that a block
// behind it keeps the 16-byte alignment of the slot or allocation it lies in.
const size_t kHeaderSize = 16;
const size_t kSizeStep = 16;
const int kPooledSizes = 8;
const size_t kSlotsPerBlock = 256;
// Where the C++ runtime's allocator serves (the sanitizer builds), each block is its own, so that
// the address checker sees an overrun past one.
#if defined(KORVA_SYSTEM_ALLOCATOR)
const bool kPoolSmallBlocks = false;
#else
const bool kPoolSmallBlocks = true;
#endif

struct BlockHeader
{
    uint32_t pool;
    uint32_t offset;
    uint64_t unused;
};
static_assert(sizeof(BlockHeader) == kHeaderSize, "the header keeps the block 16-byte aligned");

// Held around each take and give, since a pool does no locking of its own.
std::mutex gPoolLock;
NxKitSlotPool* gPools[kPooledSizes] = {};
bool gInstalled = false;
}

// Small blocks come from the pool of their size rounded up to 16: 40 bytes give pool 3, index 2,
// whose 64-byte slots hold the header and 48 bytes. 128 bytes still fit the last pool, 129 do not,
// and size 0 uses the first. With no pool or no slot the request falls through to the kit's
// allocator.
void* NxLibraryAllocate(size_t size, int alignment)
{
    const size_t pool = (size + kSizeStep - 1) / kSizeStep;
    if (kPoolSmallBlocks && alignment <= (int)kHeaderSize && pool <= (size_t)kPooledSizes)
    {
        const size_t index = pool > 0 ? pool - 1 : 0;
        void* slot;
        {
            std::lock_guard<std::mutex> lock(gPoolLock);
            slot = gPools[index] != nullptr ? gPools[index]->take() : nullptr;
        }
        if (slot != nullptr)
        {
            BlockHeader* header = static_cast<BlockHeader*>(slot);
            header->pool = (uint32_t)index + 1;
            header->offset = (uint32_t)kHeaderSize;
            return static_cast<char*>(slot) + kHeaderSize;
        }
    }
    // The kit's allocator answers 16-byte aligned blocks.
    const size_t wanted = alignment > (int)kHeaderSize ? (size_t)alignment : kHeaderSize;
    // The sum comes to size + wanted, which covers the header and the largest shift. For 100 bytes
    // at alignment 64, 164 are taken; if raw ends in 0x10, start ends in 0x20, the block in 0x40,
    // and offset is 48.
    char* raw = static_cast<char*>(NxKitAllocate(size + kHeaderSize + wanted - kHeaderSize));
    if (raw == nullptr)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw) + kHeaderSize;
    char* block = reinterpret_cast<char*>((start + wanted - 1) & ~(uintptr_t)(wanted - 1));
    BlockHeader* header = reinterpret_cast<BlockHeader*>(block - kHeaderSize);
    header->pool = 0;
    header->offset = (uint32_t)(block - raw);
    return block;
}

void NxLibraryFree(void* memory)
{
    if (memory == nullptr)
        return;
    char* block = static_cast<char*>(memory);
    BlockHeader* header = reinterpret_cast<BlockHeader*>(block - kHeaderSize);
    if (header->pool != 0)
    {
        // The header sits at the start of its slot, so its address is the one take answered. give
        // writes its list link over the header, so pool must be read before that.
        std::lock_guard<std::mutex> lock(gPoolLock);
        gPools[header->pool - 1]->give(header);
        return;
    }
    NxKitFree(block - header->offset);
}

void NxInstallLibraryMemory()
{
    {
        std::lock_guard<std::mutex> lock(gPoolLock);
        for (int i = 0; i < kPooledSizes; ++i)
            if (gPools[i] == nullptr)
                gPools[i] = NxKitNew<NxKitSlotPool>(kHeaderSize + (size_t)(i + 1) * kSizeStep, kSlotsPerBlock);
    }
    // The hooks go in only after the pools exist. A repeated call keeps the pools already made,
    // and with them the blocks handed out.
    btAlignedAllocSetCustomAligned(&NxLibraryAllocate, &NxLibraryFree);
    gInstalled = true;
}

void NxRemoveLibraryMemory()
{
    // Null hooks put the library back on its own allocator before the pools go. Deleting a pool
    // frees its slots even if some are still in use.
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    gInstalled = false;
    std::lock_guard<std::mutex> lock(gPoolLock);
    for (NxKitSlotPool*& pool : gPools)
    {
        NxKitDelete(pool);
        pool = nullptr;
    }
}

NxLibraryOwnMemoryScope::NxLibraryOwnMemoryScope()
    : m_WasInstalled(gInstalled)
{
    // Only the hooks change; the pools stay, so blocks taken earlier remain valid. If nothing was
    // installed, neither end of the scope touches the hooks.
    if (m_WasInstalled)
        btAlignedAllocSetCustomAligned(nullptr, nullptr);
}

NxLibraryOwnMemoryScope::~NxLibraryOwnMemoryScope()
{
    if (m_WasInstalled)
        btAlignedAllocSetCustomAligned(&NxLibraryAllocate, &NxLibraryFree);
}
