// The layout of the graphics command stream as both sides compute it: record sizes, alignment
// classes and unaligned blocks, buffer data inline up to half the ring and streamed beyond,
// a long run of random records wrapping the ring, and replies that cannot fit a slot.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecordingDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandTestWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Thread entry for the tests that give the worker a thread of its own. Each such test writes
// kGfxCmd_Quit and submits it before waiting for the thread, because that command is what ends
// Run. The worker, its stream and its device are locals of the test, so the thread must have ended
// before they go out of scope.
void* RunStreamWorker(void* worker)
{
    static_cast<GfxDeviceWorker*>(worker)->Run();
    return nullptr;
}

// One command written as the client writes it, with the offset where the id after it must start.
// Offsets count from the start of an empty stream, so they include the four bytes of the row's own
// id.
struct LayoutRow
{
    const char* name;
    std::function<void(GfxCommandTestWriter&)> write;
    // Where the next command id starts.
    size_t nextCommandOffset;
};

// Lends its address to the skinning row. It has static storage, so the recorded pointer still
// refers to a live object when the worker runs the command, after the lambda has returned.
ClientDeviceVBO gLayoutVBO;

// An expected offset is the id, padding up to the record's alignment, the record with whatever
// follows it, and a final rounding up to 4 for the next id. The clear row needs no padding: 4
// bytes of id and 28 of record give 32.
std::vector<LayoutRow> MakeLayoutRows()
{
    return {
        { "ClearIsARecordOf28Bytes", [](GfxCommandTestWriter& w) { w.Command(kGfxCmd_Clear); w.Value(GfxCmdClear { 1, { 0, 0, 0, 0 }, 1.0f, 0 }); }, 32 },
        { "TextureNameOf5CharactersTakes6BytesAfterItsHeader", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_SetTextureName);
            w.Value(GfxCmdSetTextureName { 12, 6 });
            // The id and the header end at 12 and the six characters, terminator included, at 18.
            // The next id needs a multiple of 4, hence 20.
            w.Bytes("abcde", 6);
        }, 20 },
        { "SkinOnGPUByteFlagIsUnaligned", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_SkinOnGPU);
            w.Value<GPUSkinningInfo*>(nullptr);
            w.Value<ClientDeviceVBO*>(nullptr);
            // The pointers are aligned to 8, so they fill 8 to 24 and the flag is the byte at 24.
            // The next id follows at 28, since an id is aligned to 4 and not to 8.
            w.Value<uint8_t>(1);
        }, 28 },
        { "UpdateSkinSourceDataByteFlagIsUnaligned", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_UpdateSkinSourceData);
            w.Value<GPUSkinningInfo*>(nullptr);
            w.Value<const void*>(nullptr);
            w.Value<const BoneInfluence*>(nullptr);
            w.Value<uint8_t>(0);
        }, 36 },
        { "AddressRecordStartsOnAMultipleOf8", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_CreateGpuProgram);
            // The id ends at 4, yet the record starts at 8 because it holds addresses. Three of
            // them end at 32.
            w.Value(GfxCmdCreateGpuProgram { nullptr, nullptr, nullptr });
        }, 32 },
        { "ShaderParameterBuffersFollowUnaligned", [](GfxCommandTestWriter& w) {
            GfxCmdSetShaders shaders {};
            // The sizes in the record announce the blocks behind it. Blocks of 3 and 2 bytes lie
            // back to back as five bytes, and rounding happens once, for the id after them.
            shaders.paramsBufferSize[0] = 3;
            shaders.paramsBufferSize[4] = 2;
            w.Command(kGfxCmd_SetShadersMainThread);
            w.Value(shaders);
            w.Bytes("abc", 3);
            w.Bytes("de", 2);
        }, 136 },
        { "RenderTargetsWithFlags", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_SetRenderTargetsWithFlags);
            w.Value(GfxCmdSetRenderTargets { { nullptr }, nullptr, 0, 0, 0, {} });
            // The flags are a value of their own after the record and take the last four bytes, 64
            // to 68.
            w.Value<uint32_t>(0);
        }, 68 },
        { "SkinMeshInfoThenItsVBO", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_SkinMesh);
            w.Value(SkinMeshInfo());
            w.Value(&gLayoutVBO);
        }, 136 },
        { "DynamicBatchMeshIs184Bytes", [](GfxCommandTestWriter& w) { w.Command(kGfxCmd_DynamicBatchMesh); w.Value(GfxCmdDynamicBatchMesh {}); }, 192 },
        { "SmallUploadIsInlineRoundedTo4", [](GfxCommandTestWriter& w) {
            const uint8_t data[10] = {};
            w.Command(kGfxCmd_UploadTexture2D);
            w.Value(GfxCmdUploadTexture2D { 12, 2, 10, 1, 1, 4, 1, 0, 0, 0, 0 });
            // The record ends at 48. Ten bytes of data are padded to 12, which gives 60.
            w.BufferData(data, sizeof(data));
        }, 60 },
        { "MaterialPropertiesEntriesOf16Bytes", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_SetMaterialProperties);
            w.Value(GfxCmdSetMaterialProperties { 1, 3 });
            // The header fills 4 to 12 and the entry 12 to 28. The three floats it announces end
            // at 40.
            w.Value(GfxCmdMaterialProperty { 1, 1, 3, 0, 0, 0, 0 });
            for (float v : { 1.0f, 2.0f, 3.0f })
                w.Value(v);
        }, 40 },
        { "ComputeBufferValuesEachAlignedToTheirSize", [](GfxCommandTestWriter& w) {
            w.Command(kGfxCmd_CreateComputeBuffer);
            w.Value<int32_t>(1);
            // The first 32-bit value ends at 8, so the 64-bit ones need no padding here and fill 8
            // to 24. The last value ends at 28.
            w.Value<uint64_t>(2);
            w.Value<uint64_t>(3);
            w.Value<uint32_t>(4);
        }, 28 },
        { "CombinersArraysInline", [](GfxCommandTestWriter& w) {
            // The stream holds this object's address and no count of its own, so the count set
            // here has to agree with the two arrays written below. The object is static because
            // the worker reads it after the lambda has returned.
            static ClientDeviceTextureCombiners combiners;
            combiners.count = 2;
            w.Command(kGfxCmd_SetTextureCombiners);
            w.Value(&combiners);
            for (int i = 0; i < 2; ++i)
                w.Value(TexEnvData {});
            for (int i = 0; i < 2; ++i)
                w.Value(Vector4f(0, 0, 0, 0));
        }, 208 },
        { "PresentFrameTwoValues", [](GfxCommandTestWriter& w) { w.Command(kGfxCmd_PresentFrame); w.Bool(false); w.Value<uint32_t>(1); }, 12 },
    };
}

// Digits come in memory order, so a little-endian word shows its low byte first: id 10034 is
// 0x2732 and prints as 32270000.
std::string Hex(const void* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i)
        text += Format("%02x", static_cast<const uint8_t*>(data)[i]);
    return text;
}
}

TEST(GfxCommandStream, RecordLayoutsPutTheNextCommandWhereBothSidesExpectIt)
{
    for (const LayoutRow& row : MakeLayoutRows())
    {
        ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 1024);
        GfxCommandTestWriter writer(recorded);
        row.write(writer);
        // A known id written behind the row's command marks where that command ended, first for
        // the writer and then for the worker.
        writer.Command(kGfxCmd_InvalidateState);
        ASSERT_EQ(recorded.GetCurrentSize(), row.nextCommandOffset + 4) << row.name;
        uint32_t nextId;
        memcpy(&nextId, static_cast<const uint8_t*>(recorded.GetBuffer()) + row.nextCommandOffset, sizeof(nextId));
        EXPECT_EQ(nextId, (uint32_t)kGfxCmd_InvalidateState) << row.name;

        // The worker consumes exactly the same bytes and finds the next id.
        ThreadedStreamBuffer view;
        view.CreateReadOnly(recorded.GetBuffer(), recorded.GetCurrentSize());
        CommandRecordingDevice device;
        GfxDeviceWorker worker(4, &view);
        worker.SetRealDevice(&device);
        // The first call runs the row's command and the second the marker. Had the first consumed
        // too few or too many bytes, the second would take its id from the wrong place.
        worker.RunCommand(view);
        worker.RunCommand(view);
        EXPECT_FALSE(worker.HasProtocolError()) << row.name;
        ASSERT_FALSE(device.trace.empty()) << row.name;
        EXPECT_EQ(device.trace.back(), "InvalidateState") << row.name;
        EXPECT_FALSE(view.HasDataToRead()) << row.name;
    }
}

TEST(GfxCommandStream, TextureNameBytesAsStored)
{
    ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 64);
    GfxCommandTestWriter writer(recorded);
    writer.Command(kGfxCmd_SetTextureName);
    writer.Value(GfxCmdSetTextureName { 0x0c, 6 });
    writer.Bytes("abcde", 6);
    writer.Command(kGfxCmd_DisableFog);
    ASSERT_EQ(recorded.GetCurrentSize(), 24u);
    // id 10034, texture 12, length 6, "abcde\0", two bytes of padding, id 10045.
    const std::string bytes = Hex(recorded.GetBuffer(), 24);
    // Thirty-six digits are the first 18 bytes. The two padding bytes, digits 36 to 39, are left
    // out of the comparison, and digit 40 is byte 20, where the next id starts.
    EXPECT_EQ(bytes.substr(0, 36), "322700000c00000006000000616263646500");
    EXPECT_EQ(bytes.substr(40), "3d270000");
}

TEST(GfxCommandStream, UploadOfHalfTheRingGoesInlineAndOneByteMoreIsStreamed)
{
    const ThreadedStreamBuffer::size_type ringSize = 64 * 1024;
    struct Case
    {
        const char* name;
        size_t size;
        // Whether the device must have been given a pointer into the ring itself or to memory
        // outside it.
        bool inlineInRing;
    };
    // With a ring of 65536 bytes the sizes are 32768, 32769 and 196613. The rule is "half the ring
    // < size", so exactly half still goes inline.
    const Case cases[] = { { "HalfTheRing", ringSize / 2, true }, { "OneByteMore", ringSize / 2 + 1, false }, { "LargerThanTheRing", ringSize * 3 + 5, false } };
    for (const Case& test : cases)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, ringSize);
        CommandRecordingDevice device;
        GfxDeviceWorker worker(4, &stream);
        worker.SetRealDevice(&device);
        Thread renderThread;
        ASSERT_TRUE(renderThread.Run(RunStreamWorker, &worker));

        std::vector<uint8_t> data(test.size);
        // The device's trace shows the first and last byte of the block. The first is 3 here, and
        // the last is 252, 3 and 31 for the three sizes, so a block cut short is likely to show a
        // different end.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (uint8_t)(i * 7 + 3);
        GfxCommandTestWriter writer(stream);
        writer.Command(kGfxCmd_UploadTexture2D);
        writer.Value(GfxCmdUploadTexture2D { 12, 2, (int32_t)data.size(), 1, 1, 4, 1, 0, 0, 0, 0 });
        writer.BufferData(data.data(), data.size());
        writer.Command(kGfxCmd_Quit);
        writer.Submit();
        // The device's trace and its last pointer are written on the render thread, so they are
        // read after that thread has ended.
        renderThread.WaitForExit(false);

        const uint8_t* ring = static_cast<const uint8_t*>(stream.GetBuffer());
        // Both ends are tested, because a block that started in the ring and ran past its end
        // would not have been taken in place correctly. The pointer is compared and not read
        // through.
        const bool inRing = device.lastUploadData >= ring && device.lastUploadData + test.size <= ring + ringSize;
        EXPECT_EQ(inRing, test.inlineInRing) << test.name;
        ASSERT_EQ(device.trace.size(), 1u) << test.name;
        EXPECT_EQ(device.trace[0], Format("UploadTexture2D 12 2 [%d:%u..%u] 1 1 4 1 0 0 0 0", (int)test.size, data.front(), data.back())) << test.name;
        EXPECT_FALSE(worker.HasProtocolError()) << test.name;
    }
}

namespace
{
// Checks every block it receives against the pattern the stress writer used, and that a block
// taken in place lies wholly inside the ring.
class StressCheckingDevice : public CommandRecordingDevice
{
public:
    // The ring's address and size are taken once, so the stream must already have its buffer when
    // the device is made.
    StressCheckingDevice(const ThreadedStreamBuffer& stream) : m_Ring(static_cast<const uint8_t*>(stream.GetBuffer())), m_RingSize(stream.GetBufferSize()) {}

    void UploadTexture2D(TextureID texture, TextureDimension, uint8_t* data, int size, int, int, unsigned int, int, unsigned int, int, TextureUsageMode, TextureColorSpace) override
    {
        ++uploads;
        // Blocks that start outside the ring were streamed and are left out of this check. One
        // that starts inside must also end inside.
        if (data >= m_Ring && data < m_Ring + m_RingSize && data + size > m_Ring + m_RingSize)
            ++straddling;
        // Byte i must be texture + i modulo 256, so texture 300 starts at 44. The loop stops at
        // the first wrong byte, which makes a damaged block count once. An empty block passes.
        for (int i = 0; i < size; ++i)
            if (data[i] != (uint8_t)(texture + (unsigned)i))
            {
                ++corrupted;
                return;
            }
    }
    void SetTextureName(TextureID texture, const char* name) override
    {
        ++names;
        // The id alone determines the name. Texture 50 must have 50 % 23 = 4 characters, the last
        // of them 'a' + 50 % 26 = 'y'. For texture 46 the length is 0 and there is no last letter
        // to look at.
        const size_t length = texture % 23;
        if (strlen(name) != length || (length != 0 && name[length - 1] != (char)('a' + texture % 26)))
            ++corrupted;
    }
    void SetWorldMatrix(const float matrix[16]) override
    {
        ++matrices;
        // Matrix number n holds n to n + 15. A lost, repeated or reordered matrix therefore shows
        // up as wrong values, not just as a wrong count.
        for (int i = 0; i < 16; ++i)
            if (matrix[i] != (float)(sequence + i))
                ++corrupted;
        ++sequence;
    }
    void SkinOnGPU(GPUSkinningInfo* info, bool last) override
    {
        // The address is not a real object and is not read through. Its low bit repeats the flag,
        // so the two must arrive as a pair.
        if ((reinterpret_cast<uintptr_t>(info) & 1) != (last ? 1u : 0u))
            ++corrupted;
    }

    // Plain integers are enough for the counters: the render thread changes them and the test
    // reads them after that thread has ended.
    int uploads = 0;
    int names = 0;
    int matrices = 0;
    int corrupted = 0;
    int straddling = 0;
    int sequence = 0;

private:
    const uint8_t* m_Ring;
    size_t m_RingSize;
};
}

TEST(GfxCommandStream, RandomRecordsWrapTheRingManyTimesIntact)
{
    const ThreadedStreamBuffer::size_type ringSize = 64 * 1024;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, ringSize);
    StressCheckingDevice device(stream);
    GfxDeviceWorker worker(4, &stream);
    worker.SetRealDevice(&device);
    Thread renderThread;
    ASSERT_TRUE(renderThread.Run(RunStreamWorker, &worker));

    // The fixed seed gives the same sequence of records on each run, so a failure can be repeated.
    std::mt19937 random(59);
    GfxCommandTestWriter writer(stream);
    std::vector<uint8_t> data;
    int uploads = 0, names = 0, matrices = 0;
    size_t bytesWritten = 0;
    for (int i = 0; i < 20000; ++i)
    {
        switch (random() % 4)
        {
            case 0:
            {
                // Mostly small blocks, some beyond half the ring.
                const size_t size = random() % 8 == 0 ? ringSize / 2 + random() % ringSize : random() % 3000;
                const uint32_t texture = random() % 1000 + 1;
                data.resize(size);
                for (size_t b = 0; b < size; ++b)
                    data[b] = (uint8_t)(texture + b);
                writer.Command(kGfxCmd_UploadTexture2D);
                writer.Value(GfxCmdUploadTexture2D { texture, 2, (int32_t)size, 1, 1, 4, 1, 0, 0, 0, 0 });
                writer.BufferData(data.data(), size);
                bytesWritten += size;
                ++uploads;
                break;
            }
            case 1:
            {
                const uint32_t texture = random() % 1000;
                // The name is 'x' up to its last letter, which follows from the id as
                // SetTextureName checks it. Ids that are multiples of 23 give an empty name, whose
                // block is the terminator alone.
                std::string name((size_t)(texture % 23), 'x');
                if (!name.empty())
                    name.back() = (char)('a' + texture % 26);
                writer.Command(kGfxCmd_SetTextureName);
                writer.Value(GfxCmdSetTextureName { texture, (int32_t)name.size() + 1 });
                writer.Bytes(name.c_str(), name.size() + 1);
                ++names;
                break;
            }
            case 2:
            {
                GfxCmdMatrix matrix;
                // The running count goes into the values, in step with the device's own sequence.
                for (int m = 0; m < 16; ++m)
                    matrix.m[m] = (float)(matrices + m);
                writer.Command(kGfxCmd_SetWorldMatrix);
                writer.Value(matrix);
                ++matrices;
                break;
            }
            default:
            {
                const bool last = random() % 2 == 0;
                writer.Command(kGfxCmd_SkinOnGPU);
                writer.Value(reinterpret_cast<GPUSkinningInfo*>((uintptr_t)(last ? 0x1001 : 0x1000)));
                writer.Value<ClientDeviceVBO*>(nullptr);
                writer.Value<uint8_t>(last ? 1 : 0);
                break;
            }
        }
        // Small records reach the worker in groups, so it also meets several commands published at
        // once. Uploads submit on their own as well.
        if (i % 16 == 0)
            writer.Submit();
    }
    writer.Command(kGfxCmd_Quit);
    writer.Submit();
    renderThread.WaitForExit(false);

    EXPECT_FALSE(worker.HasProtocolError());
    EXPECT_EQ(device.uploads, uploads);
    EXPECT_EQ(device.names, names);
    EXPECT_EQ(device.matrices, matrices);
    EXPECT_EQ(device.corrupted, 0);
    EXPECT_EQ(device.straddling, 0);
    // Guards the test itself: upload data alone must exceed 50 times 65536 bytes, or the ring
    // would not have wrapped often enough to prove anything.
    EXPECT_GT(bytesWritten, (size_t)ringSize * 50);
}

// A reader takes a reply shorter than its slot as the last one and answers a full slot by offering
// another. A reply of exactly the slot's size would leave it waiting for more, so the worker
// refuses it with an empty reply and a message.
TEST(GfxCommandStream, ReplyThatFillsItsSlotIsRefusedInsteadOfBlocking)
{
    const uint8_t* caps = nullptr;
    uint32_t capsSize = 0;
    // The block and its size are what the worker's answer is compared with.
    GetSharedGraphicsCapsBlock(caps, capsSize);
    struct Case
    {
        const char* name;
        uint32_t maxChunk;
        size_t expectedBytes;
    };
    const Case cases[] = { { "SlotLargerThanTheReply", capsSize + 1, capsSize }, { "SlotOfExactlyTheReply", capsSize, 0 }, { "SlotSmallerThanTheReply", 16, 0 } };
    for (const Case& test : cases)
    {
        AllocatorTestLog log;
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64 * 1024);
        CommandRecordingDevice device;
        GfxDeviceWorker worker(4, &stream);
        worker.SetRealDevice(&device);
        Thread renderThread;
        ASSERT_TRUE(renderThread.Run(RunStreamWorker, &worker));
        GfxCommandTestWriter writer(stream);
        writer.Command(kGfxCmd_QueryGraphicsCaps);
        // The slot has to follow its command directly, as the worker looks for it there. The call
        // waits for the answer, so the quit command can be written only afterwards.
        const std::vector<uint8_t> reply = writer.ReadbackData(test.maxChunk);
        writer.Command(kGfxCmd_Quit);
        writer.Submit();
        renderThread.WaitForExit(false);

        EXPECT_EQ(reply.size(), test.expectedBytes) << test.name;
        if (!reply.empty())
        {
            EXPECT_EQ(memcmp(reply.data(), caps, reply.size()), 0) << test.name;
        }
        // The message must appear exactly when the reply is refused, and must be absent when the
        // slot was large enough.
        EXPECT_EQ(log.Contains("does not fit in one reply slot"), test.expectedBytes == 0) << test.name;
        EXPECT_FALSE(worker.HasProtocolError()) << test.name;
    }
}
