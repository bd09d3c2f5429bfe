// Relocatable records: a nested record built in pieces in a chained allocator is copied into one
// block with CopyBlob and then moved byte for byte; every offset pointer of the moved copy still
// resolves inside it.
#include "Runtime/kinetra/memory/chainedallocator.h"
#include "Runtime/kinetra/memory/inplaceallocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/kinetra/math/xform.h"

using kinetra::memory::ChainedAllocator;
using kinetra::memory::InPlaceAllocator;

namespace
{
// A leaf takes 48 bytes: the weight and count fill the first 8, the offset pointer runs from 8 to
// 24, and the position starts at 32, the next multiple of 16.
struct RelocationLeaf
{
    float m_Weight = 0;
    uint32_t m_ValueCount = 0;
    OffsetPtr<int32_t> m_Values;
    math::float4 m_Position;

    DECLARE_SERIALIZE(RelocationLeaf)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The fields go in declaration order, because the blob writer lays them out in the order
        // it meets them and the copy is read back as this struct.
        TRANSFER(m_Weight);
        TRANSFER_BLOB_ARRAY(m_ValueCount, m_Values);
        TRANSFER(m_Position);
    }
};

// The record covers the shapes a move could break: an array of records that hold arrays
// themselves, an array of pointers, a null pointer, and padding before an aligned value.
struct RelocationRecord
{
    uint32_t m_LeafCount = 0;
    OffsetPtr<RelocationLeaf> m_Leaves;
    uint32_t m_ReferenceCount = 0;
    // Two levels of offsets: the array is found from this field, and each leaf from its own
    // element of the array.
    OffsetPtr<OffsetPtr<RelocationLeaf> > m_References;
    // An optional part, absent here.
    OffsetPtr<RelocationLeaf> m_Optional;
    // A single byte at 64, which forces 15 bytes of padding before m_X at 80.
    bool m_Flag = false;
    math::xform m_X;

    DECLARE_SERIALIZE(RelocationRecord)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_BLOB_ARRAY(m_LeafCount, m_Leaves);
        TRANSFER_BLOB_ARRAY(m_ReferenceCount, m_References);
        TRANSFER(m_Optional);
        TRANSFER(m_Flag);
        TRANSFER(m_X);
    }
};

// The record with two leaves in an array and three references, each referenced leaf a record of
// its own; small blocks spread the parts over the chain.
RelocationRecord* BuildRecord(ChainedAllocator& allocator)
{
    RelocationRecord* record = allocator.Construct<RelocationRecord>(16);
    record->m_Flag = true;
    // The squared length before normalizing is 0.01 + 0.04 + 0.09 + 0.81 = 0.95, which is where
    // the test's expected w of 0.9 / sqrt(0.95) comes from.
    record->m_X = math::xform(math::float4(1, 2, 3, 0), math::quatNormalize(math::float4(0.1f, 0.2f, 0.3f, 0.9f)), math::float4(2, 2, 2, 1));
    record->m_LeafCount = 2;
    record->m_Leaves = allocator.ConstructArray<RelocationLeaf>(2, 16);
    record->m_ReferenceCount = 3;
    record->m_References = allocator.ConstructArray<OffsetPtr<RelocationLeaf> >(3, 8);
    for (uint32_t i = 0; i < 5; ++i)
    {
        // Leaves 0 and 1 are elements of the array; 2, 3 and 4 are separate allocations that
        // become references 0, 1 and 2.
        RelocationLeaf* leaf = i < 2 ? &record->m_Leaves[i] : allocator.Construct<RelocationLeaf>(16);
        leaf->m_Weight = 0.5f * (float)i;
        leaf->m_Position = math::float4((float)i, 0, 0, 1);
        leaf->m_ValueCount = i;
        // Leaf 0 keeps its null pointer and count 0, the empty array case. Leaf 3, for example,
        // gets the values 300, 301 and 302, so a pointer to the wrong leaf's values shows up.
        if (i > 0)
        {
            leaf->m_Values = allocator.ConstructArray<int32_t>(i, 4);
            for (uint32_t k = 0; k < i; ++k)
                leaf->m_Values[k] = (int32_t)(100 * i + k);
        }
        if (i >= 2)
            record->m_References[i - 2] = leaf;
    }
    return record;
}

// The byte range of a moved blob, used to check that a pointer leads into the blob and not back to
// memory it was copied from.
class BlobBounds
{
public:
    BlobBounds(const void* start, size_t size) : m_Start(static_cast<const uint8_t*>(start)), m_Size(size) {}

    // The field is taken by reference, so the offset tested is the one stored in the blob. The
    // checks are EXPECT because gtest's ASSERT needs a function returning void; a failed check is
    // recorded and the pointer is still returned.
    template<class T>
    const T* Resolve(const OffsetPtr<T>& p) const
    {
        EXPECT_NE(p.GetOffset(), 0);
        const uint8_t* target = reinterpret_cast<const uint8_t*>(p.Get());
        EXPECT_GE(target, m_Start);
        EXPECT_LT(target, m_Start + m_Size);
        // A move by a multiple of 16 must keep each target aligned for its type.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(target) % alignof(T), 0u);
        return p.Get();
    }

private:
    const uint8_t* m_Start;
    size_t m_Size;
};

void ExpectLeaf(const BlobBounds& bounds, const RelocationLeaf& leaf, uint32_t i)
{
    SCOPED_TRACE(testing::Message() << "leaf " << i);
    EXPECT_EQ(leaf.m_Weight, 0.5f * (float)i);
    EXPECT_EQ(leaf.m_Position.x, (float)i);
    EXPECT_EQ(leaf.m_Position.w, 1.0f);
    // The count bounds the loop below, so a wrong one ends this helper at once; the calling test
    // goes on to its next leaf.
    ASSERT_EQ(leaf.m_ValueCount, i);
    if (i == 0)
    {
        EXPECT_EQ(leaf.m_Values.GetOffset(), 0);
        return;
    }
    const int32_t* values = bounds.Resolve(leaf.m_Values);
    for (uint32_t k = 0; k < i; ++k)
        EXPECT_EQ(values[k], (int32_t)(100 * i + k));
}
}

TEST(KinetraRelocation, CopiedAndMovedRecordResolvesInsideItself)
{
    // The small block size differs from the destination's 4096, so the source is scattered while
    // the copy must still be one block.
    ChainedAllocator source(96);
    RelocationRecord* record = BuildRecord(source);

    ChainedAllocator destination(4096);
    size_t size = 0;
    RelocationRecord* copy = CopyBlob(*record, destination, size);
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(size, sizeof(RelocationRecord));

    // A second write gives the same bytes.
    size_t secondSize = 0;
    RelocationRecord* second = CopyBlob(*record, destination, secondSize);
    ASSERT_EQ(secondSize, size);
    // The comparison takes in padding as well as values. Offsets are distances, so two blobs at
    // different addresses can match byte for byte.
    EXPECT_EQ(memcmp(copy, second, size), 0);

    // Moved to another 16-byte aligned address, with the first copy overwritten.
    std::vector<math::float4> moved((size + 15) / 16 + 1);
    // Starting one element in still leaves room for the copy: a size of 200 gives 13 + 1 elements,
    // 224 bytes, and the copy ends at 216.
    uint8_t* target = reinterpret_cast<uint8_t*>(moved.data()) + 16;
    memcpy(target, copy, size);
    memset(static_cast<void*>(copy), 0xCD, size);
    // Neither the parts the record was built from nor the first copy can now supply right values
    // to a pointer that still leads there.
    source.Release();

    const RelocationRecord& result = *reinterpret_cast<const RelocationRecord*>(target);
    const BlobBounds bounds(target, size);
    EXPECT_TRUE(result.m_Flag);
    EXPECT_EQ(result.m_X.t.z, 3.0f);
    EXPECT_EQ(result.m_X.s.x, 2.0f);
    EXPECT_NEAR(result.m_X.q.w, 0.9f / std::sqrt(0.95f), 1e-6f);
    EXPECT_EQ(result.m_Optional.GetOffset(), 0);
    EXPECT_TRUE(result.m_Optional.IsNull());
    ASSERT_EQ(result.m_LeafCount, 2u);
    const RelocationLeaf* leaves = bounds.Resolve(result.m_Leaves);
    for (uint32_t i = 0; i < 2; ++i)
        ExpectLeaf(bounds, leaves[i], i);
    ASSERT_EQ(result.m_ReferenceCount, 3u);
    const OffsetPtr<RelocationLeaf>* references = bounds.Resolve(result.m_References);
    // Each reference is resolved twice over, first the array and then its element, and reference i
    // holds leaf i + 2.
    for (uint32_t i = 0; i < 3; ++i)
        ExpectLeaf(bounds, *bounds.Resolve(references[i]), i + 2);
}

TEST(KinetraRelocation, FailingAllocatorGivesNullAndStillTheSize)
{
    ChainedAllocator source(4096);
    RelocationRecord* record = BuildRecord(source);
    ChainedAllocator roomy(4096);
    size_t size = 0;
    // This copy succeeds and supplies the size that the failing one is compared with.
    ASSERT_NE(CopyBlob(*record, roomy, size), nullptr);

    alignas(16) uint8_t buffer[64];
    // The record alone is 128 bytes, so 64 cannot hold the blob. The buffer is aligned to 16,
    // which leaves size as the reason for the refusal.
    InPlaceAllocator tooSmall(buffer, sizeof(buffer));
    size_t reported = 0;
    EXPECT_EQ(CopyBlob(*record, tooSmall, reported), nullptr);
    EXPECT_EQ(reported, size);
}

TEST(KinetraRelocation, BlobLayoutIsTheMemoryLayout)
{
    // Offset pointers are 16 bytes at 8-byte alignment, counts 4 bytes, SIMD values 16 bytes at
    // 16-byte alignment: the blob writer measures each record as the compiler lays it out.
    BlobSize sizes(true, true);
    // A default record has null arrays, so nothing is added behind it and the measured size is the
    // record's own, 80 + 48 = 128.
    RelocationRecord record;
    sizes.Transfer(record, "Base");
    EXPECT_EQ(sizes.GetSize(), sizeof(RelocationRecord));
    EXPECT_EQ(sizes.GetAlignment(), alignof(RelocationRecord));
    static_assert(sizeof(OffsetPtr<int32_t>) == 16 && alignof(OffsetPtr<int32_t>) == 8, "offset pointer layout");
    // m_Leaves follows a 4-byte count and 4 bytes of padding; m_X follows the flag at 64, moved up
    // to the next multiple of 16.
    static_assert(offsetof(RelocationRecord, m_Leaves) == 8 && offsetof(RelocationRecord, m_X) == 80, "record layout");
    static_assert(sizeof(math::xform) == 48 && alignof(math::xform) == 16, "xform layout");
}
