// Two-level segregated-fit heap: 25 first-level classes of 32 lists each, 8-byte granularity.
// Class 0 holds blocks below 256 bytes in 8-byte steps; class i holds [2^(i+7), 2^(i+8)).
#include "Runtime/Allocator/tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/HeapPoisoning.h"

// The free lists and block headers live inside blocks that the heaps above poison once freed.
#if KORVA_HEAP_POISONING
#pragma clang attribute push(__attribute__((no_sanitize("address"))), apply_to = function)
#endif

namespace
{
// Manages one caller-supplied memory area as a chain of physical blocks, with the free ones also
// linked into lists by size. tlsf_malloc maps the request to a list, finds a non-empty one through
// two levels of bitmaps, unlinks its first block and returns the excess; tlsf_free merges the
// block with free neighbours and inserts the result. Between calls no two neighbouring blocks are
// both free and the bitmaps agree with the lists, which tlsf_check_heap verifies. Nothing here
// takes a lock, so calls on one heap must not overlap.
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = (size_t)1 << kAlignSizeLog2;
constexpr int kSecondLevelLog2 = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
constexpr int kFirstLevelShift = kSecondLevelLog2 + kAlignSizeLog2;
constexpr int kFirstLevelMax = 32;
constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;
constexpr size_t kSmallBlockSize = (size_t)1 << kFirstLevelShift;

// Bit 0: this block is free; bit 1: the previous physical block is free.
constexpr size_t kBlockFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// prevPhysical lies in the last word of the previous block and is valid only while that block
// is free; the used part of a header is the size word alone.
struct BlockHeader
{
    BlockHeader* prevPhysical;
    size_t size;
    // The two links occupy the first 16 bytes of the payload, so they are valid only while the
    // block is in a free list; user data overwrites them.
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A payload must have room for both free links and for the next block's prevPhysical: 32 - 8 = 24
// bytes.
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = (size_t)1 << kFirstLevelMax;

// Sits at the start of the caller's memory. Bit fl of firstLevelBitmap is set exactly when
// secondLevelBitmap[fl] is nonzero, and bit sl there exactly when blocks[fl][sl] is not nullBlock.
// Empty lists point to nullBlock instead of null, so linking and unlinking need no null checks.
struct Control
{
    BlockHeader nullBlock;
    uint32_t firstLevelBitmap;
    uint32_t secondLevelBitmap[kFirstLevelCount];
    BlockHeader* blocks[kFirstLevelCount][kSecondLevelCount];
};

static_assert(kBlockSizeMin == kTlsfMinimumBlockSize, "smallest block");
static_assert(kBlockStartOffset - offsetof(BlockHeader, size) == sizeof(size_t) && (kBlockFreeBit | kPrevFreeBit) == 3, "tlsf_block_size reads the size word just before the data");
static_assert(sizeof(Control) + 2 * kBlockOverhead == kTlsfPoolOverhead, "control structure size");

int FindFirstSet(uint32_t word) { return __builtin_ctz(word); }
int FindLastSet(size_t word) { return 63 - __builtin_clzll((unsigned long long)word); }

size_t BlockSize(const BlockHeader* block) { return block->size & ~(kBlockFreeBit | kPrevFreeBit); }
// Keeps the two flag bits already in the word, so a fresh header must have its size zeroed first.
void SetBlockSize(BlockHeader* block, size_t size) { block->size = size | (block->size & (kBlockFreeBit | kPrevFreeBit)); }
bool IsLast(const BlockHeader* block) { return BlockSize(block) == 0; }
bool IsFree(const BlockHeader* block) { return (block->size & kBlockFreeBit) != 0; }
void SetFree(BlockHeader* block) { block->size |= kBlockFreeBit; }
void SetUsed(BlockHeader* block) { block->size &= ~kBlockFreeBit; }
bool IsPrevFree(const BlockHeader* block) { return (block->size & kPrevFreeBit) != 0; }
void SetPrevFree(BlockHeader* block) { block->size |= kPrevFreeBit; }
void SetPrevUsed(BlockHeader* block) { block->size &= ~kPrevFreeBit; }

BlockHeader* BlockFromPtr(const void* ptr) { return (BlockHeader*)((uint8_t*)ptr - kBlockStartOffset); }
void* BlockToPtr(const BlockHeader* block) { return (uint8_t*)block + kBlockStartOffset; }
BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset) { return (BlockHeader*)((uint8_t*)ptr + offset); }

// The next header starts one word before the end of this payload, because its prevPhysical
// overlaps that word. With a header at offset 0 and a size of 24, the payload runs from 16 to 40
// and the next header is at 16 + 24 - 8 = 32.
BlockHeader* BlockNext(const BlockHeader* block)
{
    return OffsetToBlock(BlockToPtr(block), (ptrdiff_t)(BlockSize(block) - kBlockOverhead));
}

BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysical = block;
    return next;
}

// The free state is kept twice, in the block's own word and as the previous-free bit of the next
// block, and both must change together. The back link is written too, since BlockMergePrev follows
// it when the next block is freed.
void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}

void MarkAsUsed(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    SetPrevUsed(next);
    SetUsed(block);
}

size_t AlignUp(size_t value, size_t alignment) { return (value + (alignment - 1)) & ~(alignment - 1); }
size_t AlignDown(size_t value, size_t alignment) { return value - (value & (alignment - 1)); }

// 0 for a request that cannot be served (0 bytes, or too large for a block).
size_t AdjustRequestSize(size_t size)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, kAlignSize);
    // Rounding can reach the limit even when size did not: 2^32 - 3 becomes 2^32.
    if (aligned >= kBlockSizeMax)
        return 0;
    // Multiples of 8 leave the two flag bits clear; 1 byte becomes 24 and 25 bytes become 32.
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

void MappingInsert(size_t size, int* firstLevel, int* secondLevel)
{
    if (size < kSmallBlockSize)
    {
        *firstLevel = 0;
        *secondLevel = (int)(size / (kSmallBlockSize / kSecondLevelCount));
        return;
    }
    // For 1000 bytes the highest set bit is 9, so the first level is 9 - 7 = 2 and the second is
    // (1000 >> 4) ^ 32 = 30, the list for 992 to 1007. The xor strips the leading bit, which the
    // first level already records.
    const int log2 = FindLastSet(size);
    *secondLevel = (int)(size >> (log2 - kSecondLevelLog2)) ^ kSecondLevelCount;
    *firstLevel = log2 - (kFirstLevelShift - 1);
}

// Rounds the size up to the next list boundary so that any block of the list found fits.
void MappingSearch(size_t size, int* firstLevel, int* secondLevel)
{
    // 1000 becomes 1015, which maps to list 31, starting at 1008; its own list 30 could offer a
    // block of only 992 bytes. Multiples of 8 below 512 keep their list, since there each list
    // holds one size.
    if (size >= ((size_t)1 << kSecondLevelLog2))
        size += ((size_t)1 << (FindLastSet(size) - kSecondLevelLog2)) - 1;
    MappingInsert(size, firstLevel, secondLevel);
}

BlockHeader* SearchSuitableBlock(Control* control, int* firstLevel, int* secondLevel)
{
    int fl = *firstLevel;
    int sl = *secondLevel;
    // Lists below sl are too small and are masked off. If nothing is left, any block of a higher
    // first level fits, and the lowest such list is taken.
    uint32_t secondMap = control->secondLevelBitmap[fl] & (~0u << sl);
    if (secondMap == 0)
    {
        const uint32_t firstMap = fl + 1 < 32 ? control->firstLevelBitmap & (~0u << (fl + 1)) : 0;
        if (firstMap == 0)
            return nullptr;
        fl = FindFirstSet(firstMap);
        secondMap = control->secondLevelBitmap[fl];
    }
    sl = FindFirstSet(secondMap);
    *firstLevel = fl;
    *secondLevel = sl;
    return control->blocks[fl][sl];
}

// fl and sl must be the list that the block's current size maps to. Bitmaps change only when the
// removal empties the list, and the first-level bit goes only with the last list of its class.
void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock)
        {
            control->secondLevelBitmap[fl] &= ~(1u << sl);
            if (control->secondLevelBitmap[fl] == 0)
                control->firstLevelBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->firstLevelBitmap |= 1u << fl;
    control->secondLevelBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

// The rest needs its own size word and at least 24 bytes: for a request of 24, a block of 56 is
// split, while one of 48 stays whole and the caller gets the surplus.
bool BlockCanSplit(const BlockHeader* block, size_t size) { return BlockSize(block) >= sizeof(BlockHeader) + size; }

// Leaves the rest marked free but in no list; the caller inserts it or goes on cutting it. A block
// of 104 split at 24 leaves 104 - (24 + 8) = 72.
BlockHeader* BlockSplit(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(block), (ptrdiff_t)(size - kBlockOverhead));
    const size_t remainingSize = BlockSize(block) - (size + kBlockOverhead);
    remaining->size = 0;
    SetBlockSize(remaining, remainingSize);
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

// The absorbed block's size word becomes payload, hence the extra 8 bytes. LinkNext then points
// the following block back at prev instead of at the vanished header.
BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* block)
{
    SetBlockSize(prev, BlockSize(prev) + BlockSize(block) + kBlockOverhead);
    LinkNext(prev);
    return prev;
}

BlockHeader* BlockMergePrev(Control* control, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        BlockHeader* prev = block->prevPhysical;
        // Unlinked before its size changes, because BlockRemove finds the list from the size.
        BlockRemove(control, prev);
        block = BlockAbsorb(prev, block);
    }
    return block;
}

BlockHeader* BlockMergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = BlockAbsorb(block, next);
    }
    return block;
}

// For a block that was free until now: the block after it is then in use, so the rest has nothing
// to merge with.
void BlockTrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        LinkNext(block);
        BlockInsert(control, remaining);
    }
}

void BlockTrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (BlockCanSplit(block, size))
    {
        BlockHeader* remaining = BlockSplit(block, size);
        SetPrevUsed(remaining);
        // The block behind a used one may be free, so the rest is merged with it before insertion;
        // otherwise two free blocks would lie side by side.
        remaining = BlockMergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* BlockLocateFree(Control* control, size_t size)
{
    int fl, sl;
    MappingSearch(size, &fl, &sl);
    // Rounding up in MappingSearch can push sizes close to 2^32 to level 25, one past the last.
    if (fl >= kFirstLevelCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->nullBlock)
        return nullptr;
    RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* BlockPrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    BlockTrimFree(control, block, size);
    MarkAsUsed(block);
    return BlockToPtr(block);
}

// The first header begins one word before the end of Control, so its prevPhysical overlaps the
// last list head. That field must stay unused, which is why tlsf_create marks the previous block
// as used.
BlockHeader* FirstBlock(Control* control)
{
    return OffsetToBlock((uint8_t*)control + sizeof(Control), -(ptrdiff_t)kBlockOverhead);
}
}

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    const size_t poolBytes = bytes > kTlsfPoolOverhead ? AlignDown(bytes - kTlsfPoolOverhead, kAlignSize) : 0;
    // A block of 2^32 bytes maps one past the last size class, so the pool stays below it.
    if (poolBytes < kBlockSizeMin || poolBytes >= kBlockSizeMax)
    {
        printf("tlsf_create: Pool size must be at least %d bytes.\n", (int)kTlsfMinimumPoolSize);
        return nullptr;
    }

    Control* control = (Control*)memory;
    // The null block's size word is otherwise unused: it keeps the pool size for bounded walks.
    control->nullBlock.size = poolBytes;
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->firstLevelBitmap = 0;
    for (int fl = 0; fl < kFirstLevelCount; ++fl)
    {
        control->secondLevelBitmap[fl] = 0;
        for (int sl = 0; sl < kSecondLevelCount; ++sl)
            control->blocks[fl][sl] = &control->nullBlock;
    }

    // One free block over the whole pool, then a used zero-size sentinel that ends every walk.
    BlockHeader* block = FirstBlock(control);
    block->size = 0;
    SetBlockSize(block, poolBytes);
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

void tlsf_destroy(tlsf_t) {}

void* tlsf_malloc(tlsf_t tlsf, size_t size)
{
    Control* control = (Control*)tlsf;
    const size_t adjusted = AdjustRequestSize(size);
    if (adjusted == 0)
        return nullptr;
    return BlockPrepareUsed(control, BlockLocateFree(control, adjusted), adjusted);
}

int tlsf_malloc_run(tlsf_t tlsf, size_t size, void** blocks, int count)
{
    Control* control = (Control*)tlsf;
    const size_t adjusted = AdjustRequestSize(size);
    if (adjusted == 0 || count < 1)
        return 0;
    // The whole run if a free block holds it, else as many as the first fitting block holds.
    const size_t stride = adjusted + kBlockOverhead;
    // For 4 blocks of 100 bytes, adjusted is 104 and the stride 112, so the run needs 4 * 112 - 8
    // = 440 bytes.
    const size_t runSize = (size_t)count * stride - kBlockOverhead;
    BlockHeader* block = runSize < kBlockSizeMax ? BlockLocateFree(control, runSize) : nullptr;
    if (block == nullptr)
        block = BlockLocateFree(control, adjusted);
    if (block == nullptr)
        return 0;
    int made = 0;
    // Cuts only while the rest can still hold a full block: 440 shrinks to 328, 216 and then 104,
    // which becomes the last block.
    while (made < count - 1 && BlockSize(block) >= stride + adjusted)
    {
        // Cut the block at the front; the rest stays out of the free lists until the run ends.
        BlockHeader* remaining = BlockSplit(block, adjusted);
        LinkNext(block);
        MarkAsUsed(block);
        blocks[made++] = BlockToPtr(block);
        block = remaining;
    }
    // The last block also returns any surplus to the free lists. The result may be below count,
    // and only that many entries of blocks are written.
    blocks[made++] = BlockPrepareUsed(control, block, adjusted);
    return made;
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = (Control*)tlsf;
    BlockHeader* block = BlockFromPtr(ptr);
    // Marked free first so that the following block gets its flag and back link; insertion comes
    // last because the list depends on the merged size.
    MarkAsFree(block);
    block = BlockMergePrev(control, block);
    block = BlockMergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    Control* control = (Control*)tlsf;
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_malloc(tlsf, size);

    BlockHeader* block = BlockFromPtr(ptr);
    BlockHeader* next = BlockNext(block);
    const size_t currentSize = BlockSize(block);
    const size_t combinedSize = currentSize + BlockSize(next) + kBlockOverhead;
    const size_t adjusted = AdjustRequestSize(size);
    // A size too large for a block returns null and leaves the old block allocated.
    if (adjusted == 0)
        return nullptr;

    if (adjusted > currentSize && (!IsFree(next) || adjusted > combinedSize))
    {
        void* moved = tlsf_malloc(tlsf, size);
        if (moved != nullptr)
        {
            // The copy is checked by the sanitizer even here: the new block must be clear.
            UnpoisonHeapBlock(moved, tlsf_block_size(moved));
            memcpy(moved, ptr, currentSize < size ? currentSize : size);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }

    if (adjusted > currentSize)
    {
        // Takes in the whole free neighbour, and BlockTrimUsed hands back the excess: growing 104
        // bytes to 152 over a free 200 gives 312, of which 312 - 160 = 152 become free again.
        // MarkAsUsed must run in between to clear the previous-free bit of the block that now
        // follows.
        BlockMergeNext(control, block);
        MarkAsUsed(block);
    }
    BlockTrimUsed(control, block, adjusted);
    return ptr;
}

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    BlockHeader* block = FirstBlock((Control*)tlsf);
    while (block != nullptr && !IsLast(block))
    {
        walker(BlockToPtr(block), BlockSize(block), !IsFree(block), user);
        // Read after the walker returns, so the walker must not free the block or change its size
        // word.
        block = BlockNext(block);
    }
}

// Returns 0 for a consistent heap. A nonzero result is not a full count, since damage that makes
// further walking unreliable ends the check early.
int tlsf_check_heap(tlsf_t tlsf)
{
    Control* control = (Control*)tlsf;
    int faults = 0;

    for (int fl = 0; fl < kFirstLevelCount; ++fl)
    {
        const bool firstSet = (control->firstLevelBitmap & (1u << fl)) != 0;
        if (firstSet != (control->secondLevelBitmap[fl] != 0))
            ++faults;
        for (int sl = 0; sl < kSecondLevelCount; ++sl)
        {
            const bool secondSet = (control->secondLevelBitmap[fl] & (1u << sl)) != 0;
            BlockHeader* block = control->blocks[fl][sl];
            if (secondSet != (block != &control->nullBlock))
                ++faults;
            size_t visited = 0;
            for (; block != &control->nullBlock; block = block->nextFree)
            {
                // No list can hold more blocks than the pool has room for, so a longer walk means
                // a cycle.
                if (++visited > control->nullBlock.size / kBlockSizeMin)
                    return faults + 1;
                int blockFl, blockSl;
                MappingInsert(BlockSize(block), &blockFl, &blockSl);
                if (!IsFree(block) || IsPrevFree(block) || BlockSize(block) < kBlockSizeMin)
                    ++faults;
                if (blockFl != fl || blockSl != sl)
                    ++faults;
                BlockHeader* next = BlockNext(block);
                if (IsFree(next) || !IsPrevFree(next) || next->prevPhysical != block)
                    ++faults;
                if (faults != 0)
                    return faults; // a broken list may not end
            }
        }
    }

    // Physical chain: sizes on the granule, free neighbours always merged, flags consistent.
    BlockHeader* block = FirstBlock(control);
    // Computed from the stored pool size rather than the chain, so a damaged block size cannot
    // move the expected end.
    const uint8_t* sentinelAddress = (const uint8_t*)block + control->nullBlock.size + kBlockOverhead;
    bool prevFree = false;
    while ((const uint8_t*)block != sentinelAddress)
    {
        const size_t size = BlockSize(block);
        // Checked before stepping: a bad size would send the walk backwards or past the sentinel,
        // where the loop condition never ends it.
        if (size < kBlockSizeMin || (size & (kAlignSize - 1)) != 0 || (const uint8_t*)BlockNext(block) > sentinelAddress)
            return faults + 1;
        if (IsPrevFree(block) != prevFree)
            ++faults;
        if (prevFree && IsFree(block))
            ++faults;
        prevFree = IsFree(block);
        block = BlockNext(block);
    }
    if (!IsLast(block) || IsPrevFree(block) != prevFree)
        ++faults;
    return faults;
}


#if KORVA_HEAP_POISONING
#pragma clang attribute pop
#endif
