// Tests of compute buffers on a recording device: the device buffer's life, transfers cut to
// whole elements of the buffer, the counter copy of the counter kinds, and the device reset.
#include "Runtime/Shaders/ComputeBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Shaders/ComputeTestDevice.h"
#include "Runtime/Utilities/Word.h"

namespace
{
using ComputeBufferTest = ComputeFixture;
}

// The trace holds one line per device call, so comparing the whole vector also shows that the
// device got no other call. The numbers after the ID are the count, the stride and the flags given
// to the constructor.
TEST_F(ComputeBufferTest, ABufferHasADeviceBufferUnderItsOwnIDUntilItIsDeleted)
{
    auto buffer = std::make_unique<ComputeBuffer>(10, 16, 1);
    const ComputeBufferID id = buffer->GetBufferHandle();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(buffer->GetCount(), 10u);
    EXPECT_EQ(buffer->GetStride(), 16u);
    // Stays alive past the reset below, so that the trace tells which of the two buffers was
    // destroyed.
    auto other = std::make_unique<ComputeBuffer>(1, 4, 0);
    EXPECT_NE(other->GetBufferHandle(), id);

    // Runs the destructor. The device buffer has to go before its ID is freed, and the ID was
    // saved above because the object can no longer be asked for it.
    buffer.reset();
    EXPECT_EQ(device.trace, (std::vector<std::string> {
        Format("CreateComputeBuffer %u 10 16 1", id),
        Format("CreateComputeBuffer %u 1 4 0", other->GetBufferHandle()),
        Format("DestroyComputeBuffer %u", id),
        Format("FreeComputeBufferID %u", id),
    }));
}

TEST_F(ComputeBufferTest, TransfersMoveWholeElementsAndNeverMoreThanTheBuffer)
{
    // Each size is limited to count times stride and then rounded down to whole elements. With 10
    // elements of 16 bytes, 1000 becomes 160 and 40 becomes 2 * 16 = 32.
    const struct
    {
        size_t stride;
        size_t size;
        int expected;
    } rows[] = {
        { 16, 1000, 160 }, // cut to the buffer
        { 16, 160, 160 },
        { 16, 40, 32 }, // two whole elements
        { 16, 15, 0 }, // less than one element still makes the call
        { 0, 1000, 0 }, // a stride of 0 moves nothing
    };
    // As large as the biggest size in the rows, so the pointer covers what each call claims to
    // pass.
    std::vector<uint8_t> memory(1000);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(Format("stride %d, %d bytes", (int)row.stride, (int)row.size));
        ComputeBuffer buffer(10, row.stride, 0);
        const ComputeBufferID id = buffer.GetBufferHandle();
        // Drops the creation line, which leaves the two transfers for the comparison.
        device.trace.clear();
        buffer.SetData(memory.data(), row.size);
        buffer.GetData(memory.data(), row.size);
        EXPECT_EQ(device.trace, (std::vector<std::string> { Format("SetComputeBufferData %u %d", id, row.expected), Format("GetComputeBufferData %u %d", id, row.expected) }));
    }

    // No memory or no bytes: no call at all.
    ComputeBuffer buffer(10, 16, 0);
    // A null pointer or a size of 0 stops the call before the device. That differs from the
    // 15-byte row above, where the call is made with 0 bytes.
    device.trace.clear();
    buffer.SetData(nullptr, 16);
    buffer.GetData(nullptr, 16);
    buffer.SetData(memory.data(), 0);
    buffer.GetData(memory.data(), 0);
    EXPECT_TRUE(device.trace.empty());
}

TEST_F(ComputeBufferTest, AHugeCountTimesStrideDoesNotWrapTheTransferSize)
{
    // 2^62 elements of 8 bytes wrap to 0 bytes when multiplied out.
    ComputeBuffer buffer(size_t(1) << 62, 8, 0);
    std::vector<uint8_t> memory(100);
    device.trace.clear();
    // 100 bytes hold twelve whole elements of 8 bytes, so 96 are sent. A limit worked out as count
    // times stride in 64 bits would be 0 and would cut the transfer to nothing.
    buffer.SetData(memory.data(), memory.size());
    EXPECT_EQ(device.trace, (std::vector<std::string> { Format("SetComputeBufferData %u 96", buffer.GetBufferHandle()) }));
}

TEST_F(ComputeBufferTest, OnlyTheCounterKindsCopyTheirCount)
{
    ComputeBuffer dest(4, 4, 0);
    // Covers neither counter bit, each one alone and both together; 1 is a flag that does not
    // count.
    for (uint32_t flags : { 0u, 1u, 2u, 4u, 6u })
    {
        SCOPED_TRACE(Format("flags %u", flags));
        ComputeBuffer source(4, 4, flags);
        device.trace.clear();
        // At most this first call leaves a line in the trace, since the two after it lack a
        // destination or a source.
        ComputeBuffer::CopyCount(&source, &dest, 8);
        ComputeBuffer::CopyCount(&source, nullptr, 8);
        ComputeBuffer::CopyCount(nullptr, &dest, 8);
        // The mask 6 joins the bits 2 and 4: flags 1 give 0 and no copy, flags 4 give 4 and a
        // copy.
        const bool counts = (flags & 6u) != 0;
        EXPECT_EQ(device.trace, counts ? std::vector<std::string> { Format("CopyComputeBufferCount %u %u 8", source.GetBufferHandle(), dest.GetBufferHandle()) } : std::vector<std::string> {});
    }

    // The source has a counter flag, so the missing device buffer of the destination is the one
    // reason left for making no call.
    ComputeBuffer source(4, 4, 2);
    dest.UnloadFromGfxDevice();
    device.trace.clear();
    ComputeBuffer::CopyCount(&source, &dest, 0);
    EXPECT_TRUE(device.trace.empty()) << "a destination without a device buffer";
}

TEST_F(ComputeBufferTest, AfterTheDeviceResetEveryBufferHasANewEmptyDeviceBuffer)
{
    ComputeBuffer first(2, 4, 0);
    ComputeBuffer second(3, 8, 2);
    // Saved before the unload, which sets both handles to 0.
    const ComputeBufferID firstID = first.GetBufferHandle(), secondID = second.GetBufferHandle();
    device.trace.clear();

    ComputeBuffer::UnloadAllFromGfxDevice();
    EXPECT_EQ(first.GetBufferHandle(), 0u);
    EXPECT_EQ(second.GetBufferHandle(), 0u);
    // The newest buffer first.
    EXPECT_EQ(device.trace, (std::vector<std::string> {
        Format("DestroyComputeBuffer %u", secondID), Format("FreeComputeBufferID %u", secondID),
        Format("DestroyComputeBuffer %u", firstID), Format("FreeComputeBufferID %u", firstID) }));

    // Nothing reaches the device while the buffers have no IDs, nor on a second unload.
    device.trace.clear();
    // Larger than the 8 bytes of the first buffer, so the transfer after the reload is also cut to
    // size.
    uint8_t bytes[32] = {};
    first.SetData(bytes, sizeof(bytes));
    first.GetData(bytes, sizeof(bytes));
    // The second buffer has the counter flag 2, so this copy would go out if the two had IDs.
    ComputeBuffer::CopyCount(&second, &first, 0);
    ComputeBuffer::UnloadAllFromGfxDevice();
    EXPECT_TRUE(device.trace.empty());

    // Creates the buffers again from the count, stride and flags the objects kept, again with the
    // newest first.
    ComputeBuffer::ReloadAllToGfxDevice();
    EXPECT_NE(first.GetBufferHandle(), 0u);
    EXPECT_NE(first.GetBufferHandle(), firstID);
    EXPECT_NE(second.GetBufferHandle(), secondID);
    EXPECT_EQ(device.trace, (std::vector<std::string> {
        Format("CreateComputeBuffer %u 3 8 2", second.GetBufferHandle()),
        Format("CreateComputeBuffer %u 2 4 0", first.GetBufferHandle()) }));
    // The new device buffer takes transfers under its new ID. Of the 32 bytes offered 2 * 4 = 8 go
    // through, so the limit still follows the old count and stride.
    device.trace.clear();
    first.SetData(bytes, sizeof(bytes));
    EXPECT_EQ(device.trace, (std::vector<std::string> { Format("SetComputeBufferData %u 8", first.GetBufferHandle()) }));
}
