/*
 * Checks the bytes that BlobWrite produces against layouts worked out by hand. Small source
 * structures on the stack are turned into a byte container by WriteBlob, and the tests then read
 * offsets and values back at fixed positions with memcpy. One test also passes its source to
 * CopyBlob and walks the result through its offset pointers, to show that writer and pointer type
 * agree on the layout. Sizes are asserted before the bytes are read, so a short blob stops a test
 * instead of causing a read past its end. The last test covers the platform predicates alone.
 */
#include "Runtime/Serialize/Blobification/BlobWrite.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"

namespace
{
struct PointerToInt
{
    OffsetPtr<int32_t> m_Value;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Value); }
};

// With 8-byte pointers this takes 24 bytes: m_X at 0, m_Count at 4 and the 16-byte m_Items at 8.
// The tests rely on these positions.
struct Leaf
{
    float m_X = 0;
    uint32_t m_Count = 0;
    OffsetPtr<int32_t> m_Items;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_X);
        TRANSFER(m_Count);
        // The wrapper holds m_Count by reference and takes its element count from it, so the
        // pointer alone does not say how many items are written.
        OffsetPtrArrayTransfer<int32_t> items(m_Items, m_Count);
        transfer.Transfer(items, "m_Items");
    }
};

// Mixes a pointer that stays null, two that can share a target, and small fields after them that
// force tail padding. With 8-byte pointers m_Leaf is at 8, m_Again at 24, m_Missing at 40, m_Flag
// at 56 and m_Pair at 58, which rounds up to 64 bytes.
struct Root
{
    uint32_t m_A = 0;
    OffsetPtr<Leaf> m_Leaf;
    OffsetPtr<Leaf> m_Again;
    OffsetPtr<Leaf> m_Missing;
    bool m_Flag = false;
    int16_t m_Pair[2] = { 0, 0 };
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_A);
        TRANSFER(m_Leaf);
        TRANSFER(m_Again);
        TRANSFER(m_Missing);
        TRANSFER(m_Flag);
        TRANSFER(m_Pair);
    }
};

// Allocates like the animation runtime's allocator and frees what it handed out.
class TestAllocator
{
public:
    ~TestAllocator()
    {
        for (void* block : m_Blocks)
            KORVA_FREE(kMemTempAlloc, block);
    }
    // Remembers the latest request so that a test can compare it with the blob. The block stays
    // owned by this object, so a copy placed in it must not be used after the allocator is
    // destroyed.
    void* Allocate(size_t size, size_t alignment)
    {
        m_LastSize = size;
        m_LastAlignment = alignment;
        m_Blocks.push_back(KORVA_MALLOC_ALIGNED(kMemTempAlloc, size, (int)alignment));
        return m_Blocks.back();
    }
    size_t m_LastSize = 0;
    size_t m_LastAlignment = 0;

private:
    std::vector<void*> m_Blocks;
};

// Takes data by non-const reference because the Transfer methods of the structures are not const.
// The platform selects the pointer layout.
template<class T>
BlobWrite::container_type WriteBlob(T& data, int32_t platform)
{
    BlobWrite::container_type output(kMemTempAlloc);
    BlobWrite blobWrite(output, 0, platform);
    blobWrite.Transfer(data, "Base");
    return output;
}

// Goes through memcpy because the container holds plain bytes, and a cast pointer could break
// alignment or aliasing rules. The caller has to make sure that offset + 8 lies within the blob.
int64_t ReadInt64(const BlobWrite::container_type& bytes, size_t offset)
{
    int64_t value;
    memcpy(&value, bytes.data() + offset, 8);
    return value;
}
}

TEST(BlobWrite, OffsetPointerOfThePlayerIsSixteenBytesFollowedByItsTarget)
{
    int32_t target = 0x12345678;
    PointerToInt source;
    source.m_Value = &target;
    BlobWrite::container_type blob = WriteBlob(source, kBuildNoTargetPlatform);
    ASSERT_EQ(blob.size(), 20u);
    EXPECT_EQ(ReadInt64(blob, 0), 16);
    // The debug slot is written as zero, so no address of this process ends up in the blob.
    EXPECT_EQ(ReadInt64(blob, 8), 0);
    int32_t stored;
    memcpy(&stored, blob.data() + 16, 4);
    EXPECT_EQ(stored, 0x12345678);
    // Writing must leave the source as it was, still pointing at the local variable.
    EXPECT_EQ(source.m_Value.GetDebugPtr(), &target);
}

// The integer follows the pointer field directly, so its position equals the field's width: 8 + 8
// = 16 for the player, 8 without the debug slot and 4 for the 32-bit target. Adding the 4-byte
// integer gives 20, 12 and 8.
TEST(BlobWrite, OffsetWidthFollowsTheTarget)
{
    const struct
    {
        const char* name;
        int32_t platform;
        size_t expectedSize;
        size_t targetOffset;
    } cases[] = {
        { "player: 8-byte offset and debug slot", kBuildNoTargetPlatform, 20, 16 },
        { "64-bit target: 8-byte offset", 19, 12, 8 },
        { "32-bit target: 4-byte offset", 5, 8, 4 },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        int32_t target = 99;
        PointerToInt source;
        source.m_Value = &target;
        BlobWrite::container_type blob = WriteBlob(source, row.platform);
        ASSERT_EQ(blob.size(), row.expectedSize);
        int32_t offset;
        // Four bytes serve all rows: where the offset is 8 bytes wide, they are its low half on a
        // little-endian machine, and these offsets are small enough to fit.
        memcpy(&offset, blob.data(), 4);
        EXPECT_EQ((size_t)offset, row.targetOffset);
        int32_t stored;
        memcpy(&stored, blob.data() + row.targetOffset, 4);
        EXPECT_EQ(stored, 99);
    }
}

TEST(BlobWrite, NullPointerAndEmptyArrayAddNoBlock)
{
    PointerToInt nothing;
    BlobWrite::container_type blob = WriteBlob(nothing, kBuildNoTargetPlatform);
    ASSERT_EQ(blob.size(), 16u);
    EXPECT_EQ(ReadInt64(blob, 0), 0);

    int32_t items[2] = { 1, 2 };
    Leaf leaf;
    leaf.m_X = 1.5f;
    // The pointer is deliberately not null while the count is zero, so the zero offset expected
    // below shows that the count decides whether a block is added.
    leaf.m_Items = items;
    leaf.m_Count = 0;
    blob = WriteBlob(leaf, kBuildNoTargetPlatform);
    ASSERT_EQ(blob.size(), sizeof(Leaf));
    uint32_t count;
    memcpy(&count, blob.data() + 4, 4);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ReadInt64(blob, 8), 0);
}

// With 8-byte pointers the blocks begin at 0 (root), 64 (leaf), 88 (items), 104 (second leaf) and
// 128 (second items), for 140 bytes in all. m_Leaf then stores 64 - 8 = 56 and m_Again 104 - 24 =
// 80.
TEST(BlobWrite, LaysOutDepthFirstAndWritesSharedTargetsTwice)
{
    int32_t items[3] = { 10, 20, 30 };
    Leaf leaf;
    leaf.m_X = 2.5f;
    leaf.m_Count = 3;
    leaf.m_Items = items;
    Root root;
    root.m_A = 7;
    root.m_Leaf = &leaf;
    root.m_Again = &leaf;
    root.m_Flag = true;
    root.m_Pair[0] = -3;
    root.m_Pair[1] = 4;

    BlobWrite::container_type blob = WriteBlob(root, kBuildNoTargetPlatform);
    // Root (its fixed part), then the first leaf and its items, then the second copy of both.
    const size_t firstLeaf = sizeof(Root);
    const size_t firstItems = firstLeaf + sizeof(Leaf);
    // The 12 bytes of items end at 100, and the next leaf needs 8-byte alignment, so it is rounded
    // up to 104.
    const size_t secondLeaf = (firstItems + 12 + 7) & ~(size_t)7;
    const size_t secondItems = secondLeaf + sizeof(Leaf);
    ASSERT_EQ(blob.size(), secondItems + 12);
    EXPECT_EQ(ReadInt64(blob, offsetof(Root, m_Leaf)), (int64_t)(firstLeaf - offsetof(Root, m_Leaf)));
    EXPECT_EQ(ReadInt64(blob, offsetof(Root, m_Again)), (int64_t)(secondLeaf - offsetof(Root, m_Again)));
    EXPECT_EQ(ReadInt64(blob, offsetof(Root, m_Missing)), 0);
    EXPECT_EQ(ReadInt64(blob, firstLeaf + offsetof(Leaf, m_Items)), (int64_t)(firstItems - firstLeaf - offsetof(Leaf, m_Items)));

    // The blob is relocatable: a copy made anywhere reads back through its offset pointers.
    TestAllocator allocator;
    size_t size = 0;
    Root* copy = CopyBlob(root, allocator, size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(size, blob.size());
    EXPECT_EQ(allocator.m_LastSize, blob.size());
    EXPECT_EQ(allocator.m_LastAlignment, 16u);
    EXPECT_EQ(copy->m_A, 7u);
    EXPECT_TRUE(copy->m_Flag);
    EXPECT_EQ(copy->m_Pair[0], -3);
    EXPECT_EQ(copy->m_Pair[1], 4);
    EXPECT_TRUE(copy->m_Missing.IsNull());
    ASSERT_FALSE(copy->m_Leaf.IsNull());
    ASSERT_FALSE(copy->m_Again.IsNull());
    // The source pointers were equal, but the copies are separate: changing one leaf of the copy
    // would not change the other.
    EXPECT_NE(copy->m_Leaf.Get(), copy->m_Again.Get());
    for (Leaf* copiedLeaf : { copy->m_Leaf.Get(), copy->m_Again.Get() })
    {
        EXPECT_EQ(copiedLeaf->m_X, 2.5f);
        ASSERT_EQ(copiedLeaf->m_Count, 3u);
        EXPECT_EQ(copiedLeaf->m_Items[0], 10);
        EXPECT_EQ(copiedLeaf->m_Items[2], 30);
        EXPECT_GT(reinterpret_cast<uint8_t*>(copiedLeaf->m_Items.Get()), reinterpret_cast<uint8_t*>(copiedLeaf));
    }
}

// Pointer width and the debug slot are separate questions: 19 gets no debug slot although it uses
// 8-byte offsets. Support for blobification is asked with the transfer flags as well as the
// platform.
TEST(BlobWrite, TargetRules)
{
    EXPECT_TRUE(IsBuildTarget64BitBlob(kBuildNoTargetPlatform));
    EXPECT_TRUE(IsBuildTarget64BitBlob(24));
    EXPECT_FALSE(IsBuildTarget64BitBlob(13));
    EXPECT_TRUE(HasOffsetPtrWithDebugPtr(kBuildNoTargetPlatform));
    EXPECT_FALSE(HasOffsetPtrWithDebugPtr(19));
    EXPECT_TRUE(DoesBuildTargetSupportBlobification(13, kTransferBlobify));
    EXPECT_FALSE(DoesBuildTargetSupportBlobification(kBuildNoTargetPlatform, 0));
}
