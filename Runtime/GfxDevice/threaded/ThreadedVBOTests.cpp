// The client's vertex buffers over a recording real device: which dynamic chunks are sent and
// drawn, commands written only for changes, unmapped bytes that the device cannot take, and
// buffers made while the main thread holds the device or while a display list is recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestFixture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

namespace
{
class ThreadedVBOTest : public GfxDeviceClientTest
{
protected:
    // Four vertices of one 12-byte channel in stream 0, filled with `fill`.
    void UploadVertices(VBO& buffer, uint8_t fill)
    {
        // The bytes live in the fixture, not on the stack of this helper, and are refilled by each
        // call; a test that uploads twice overwrites the first pattern.
        memset(vertexBytes, fill, sizeof(vertexBytes));
        VertexBufferData data;
        // Zeroing the struct leaves the other channels and streams without data.
        memset(&data, 0, sizeof(data));
        // Three components of 4 bytes make the stride of 12 used in the stream below.
        data.channels[kShaderChannelVertex] = ChannelInfo { 0, 0, 0, 3 };
        data.streams[0] = StreamInfo { 1u << kShaderChannelVertex, 0, 12 };
        data.buffer = vertexBytes;
        data.bufferSize = sizeof(vertexBytes);
        data.vertexCount = 4;
        buffer.UpdateVertexData(data);
    }

    uint8_t vertexBytes[48] = {};
};
}

TEST_F(ThreadedVBOTest, DynamicChunksAreSentAndDrawnOnlyWithTheirVerticesAndTheIndicesAskedFor)
{
    struct Case
    {
        const char* name;
        unsigned int maxIndices;
        unsigned int vertices;
        unsigned int indices;
        std::vector<std::string> expected;
    };
    // The numbers after GetChunk are channel mask, vertices, indices and render mode, so "1 4 6 0"
    // is the position channel, 4 vertices and 6 indices. The empty lists demand that neither the
    // release nor the draw leaves a trace.
    const std::vector<Case> cases = {
        { "vertices and indices", 6, 4, 6, { "DynamicVBO GetChunk 1 4 6 0", "DynamicVBO ReleaseChunk 4 6", "DynamicVBO DrawChunk ch2-511" } },
        { "no vertices", 6, 0, 3, {} },
        { "no indices asked for, none given", 0, 4, 0, { "DynamicVBO GetChunk 1 4 0 0", "DynamicVBO ReleaseChunk 4 0", "DynamicVBO DrawChunk ch2-511" } },
        { "indices asked for, none given", 6, 4, 0, {} },
    };
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Adding 0u turns the flags into plain unsigned values, so that both entries of the list have
    // the same type. The cases must behave alike with a real render thread and with a worker that
    // has none.
    for (unsigned int flags : { 0u + kGfxCreateThreaded, 0u + (kGfxCreateThreaded | kGfxCreateWorkerWithoutThread) })
    {
        ASSERT_NE(Create(flags), nullptr);
        // Discards the calls made by creating the device, so that the first case sees only its
        // own.
        Drain();
        DynamicVBO& dynamic = device->GetDynamicVBO();
        for (const Case& test : cases)
        {
            void* vertices = nullptr;
            void* indices = nullptr;
            // Room for 4 vertices is requested in each case; the index pointer is passed only when
            // indices are wanted.
            ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, test.maxIndices, DynamicVBO::kDrawIndexedTriangles, &vertices, test.maxIndices > 0 ? &indices : nullptr)) << test.name;
            memset(vertices, 7, 4 * 12);
            dynamic.ReleaseChunk(test.vertices, test.indices);
            // Called after the dropped chunks too: the draw must notice by itself that there is
            // nothing valid to draw, and must not repeat the chunk of the case before.
            dynamic.DrawChunk(channels);
            EXPECT_EQ(Drain(), test.expected) << test.name << " / " << flags;
        }
        Destroy();
        Take();
    }
}

TEST_F(ThreadedVBOTest, StreamModeAndDynamicIndicesWriteACommandOnlyWhenTheyChange)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    VBO* buffer = device->CreateVBO();
    Drain();
    buffer->SetIndicesDynamic(true);
    buffer->SetIndicesDynamic(true);
    buffer->SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    buffer->SetVertexStreamMode(1, VBO::kStreamModeDynamic);
    buffer->SetIndicesDynamic(false);
    // Five calls leave three commands: the second call of each repeated pair changes nothing,
    // while the switch back to false is a change again.
    EXPECT_EQ(Drain(), (std::vector<std::string> { "vbo SetIndicesDynamic 1", "vbo SetVertexStreamMode 1 2", "vbo SetIndicesDynamic 0" }));
    device->DeleteVBO(buffer);
}

TEST_F(ThreadedVBOTest, UnmappedBytesTheDeviceCannotTakeAreSkippedAndTheNextCommandIsReadIntact)
{
    struct Case
    {
        const char* name;
        bool deviceValid;
        bool mapFails;
        std::vector<std::string> expected;
        const char* logged;
    };
    // The middle case expects no Map at all, since an invalid device is not even asked. The last
    // one expects the attempt and the error, but no Unmap for a mapping that never existed.
    const std::vector<Case> cases = {
        { "into the mapped buffer", true, false, { "vbo Map 0", "vbo Unmap 0", "DisableFog" }, nullptr },
        { "device not in a valid state", false, false, { "DisableFog" }, nullptr },
        { "mapping fails", true, true, { "vbo Map 0", "DisableFog" }, "Failed to map vertex stream!" },
    };
    for (const Case& test : cases)
    {
        ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
        VBO* buffer = device->CreateVBO();
        // Set before the upload, because the copy that the main thread maps later is made during
        // UpdateVertexData().
        buffer->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
        UploadVertices(*buffer, 0x11);
        Drain();
        // The render thread waits for the next command: the device may be changed now.
        Real().valid = test.deviceValid;
        vbo.failMap = test.mapFails;
        // Clears what the upload may have left, so that a 0x5a found later can only come from the
        // unmap command.
        std::fill(vbo.GetMemory().begin(), vbo.GetMemory().end(), 0);
        log.Clear();

        VertexStreamData mapped;
        // Succeeds in all three cases, even with failMap set: what is mapped here is the client's
        // copy, not the device's buffer.
        ASSERT_TRUE(buffer->MapVertexStream(mapped, 0)) << test.name;
        ASSERT_EQ(mapped.stride * mapped.vertexCount, 48u) << test.name;
        memset(mapped.buffer, 0x5a, 48);
        buffer->UnmapVertexStream(0);
        EXPECT_FALSE(buffer->IsVertexStreamMapped(0)) << test.name;
        // Serves as a marker behind the 48 streamed bytes. If the worker left them unread after a
        // failure, it would take them for commands and DisableFog would not come out intact.
        device->DisableFog();
        EXPECT_EQ(Drain(), test.expected) << test.name;
        EXPECT_FALSE(Client().GetGfxDeviceWorker()->HasProtocolError()) << test.name;
        EXPECT_EQ(log.Contains("Failed to map vertex stream!"), test.logged != nullptr) << test.name;
        // Only a mapped buffer receives the bytes, all 48 of them.
        const bool landed = test.deviceValid && !test.mapFails;
        EXPECT_EQ(vbo.GetMemory()[0], landed ? 0x5a : 0) << test.name;
        EXPECT_EQ(vbo.GetMemory()[47], landed ? 0x5a : 0) << test.name;
        // The first byte behind the 4 * 12 = 48 bytes must stay untouched.
        EXPECT_EQ(vbo.GetMemory()[48], 0) << test.name;

        // Restored before the buffer and the device are destroyed, so that teardown and the next
        // case start from a working device.
        Real().valid = true;
        vbo.failMap = false;
        device->DeleteVBO(buffer);
        Destroy();
        Take();
    }
}

TEST_F(ThreadedVBOTest, AStreamUploadedWhileMappedFromTheRenderThreadHasNoCopyToMap)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    VBO* buffer = device->CreateVBO();
    buffer->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    buffer->SetMappedFromRenderThread(true);
    UploadVertices(*buffer, 3);
    VertexStreamData mapped;
    // The upload ran with the flag set, so the client dropped its copy instead of refreshing it.
    EXPECT_FALSE(buffer->MapVertexStream(mapped, 0));
    buffer->SetMappedFromRenderThread(false);
    // Clearing the flag does not bring the copy back; it takes another upload, whose fill value 4
    // is then read through the mapping.
    UploadVertices(*buffer, 4);
    ASSERT_TRUE(buffer->MapVertexStream(mapped, 0));
    EXPECT_EQ(mapped.buffer[0], 4);
    buffer->UnmapVertexStream(0);
    device->DeleteVBO(buffer);
}

TEST_F(ThreadedVBOTest, ABufferMadeWhileTheMainThreadHoldsTheDeviceIsMadeAtOnceAndUsedDirectly)
{
    ASSERT_NE(Create(kGfxCreateThreaded), nullptr);
    Drain();
    device->AcquireThreadOwnership();
    // Take() collects the recorded calls without waiting for the worker, which is why it and not
    // Drain() is used while this thread holds the device.
    Take();
    ThreadedVBO* buffer = static_cast<ThreadedVBO*>(device->CreateVBO());
    // The worker is waiting for the device back: the buffer could not wait for it.
    EXPECT_EQ(Take(), std::vector<std::string> { "CreateVBO" });
    EXPECT_EQ(buffer->GetRealVBO(), &vbo);
    ChannelAssigns channels;
    buffer->DrawVBO(channels, 0, 3, kPrimitiveTriangles, 0, 3);
    // The draw shows up without a drain, so it ran on the calling thread and not through the
    // queue.
    EXPECT_EQ(Take(), std::vector<std::string> { "vbo DrawVBO ch0-511 0 3 0 0 3" });
    device->ReleaseThreadOwnership();
    Drain();

    // Back on the render thread, the same real buffer is drawn and deleted there.
    buffer->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    device->DeleteVBO(buffer);
    // The worker reaches the buffer through the shared record that the main thread filled, so no
    // second CreateVBO appears.
    EXPECT_EQ(Drain(), (std::vector<std::string> { "vbo DrawVBO ch0-511 0 6 0 0 4", "DeleteVBO 1" }));
}

TEST_F(ThreadedVBOTest, ABufferMadeDuringARecordingIsMadeOnceAndNotAtEveryCall)
{
    for (const ClientMode& mode : kAllClientModes)
    {
        // Without a client device there is no proxy buffer to examine.
        if ((mode.flags & kGfxCreateNoClient) != 0)
            continue;
        ASSERT_NE(Create(mode.flags), nullptr) << mode.name;
        Drain();
        ASSERT_TRUE(device->BeginRecording()) << mode.name;
        VBO* buffer = device->CreateVBO();
        // An ordinary recorded command, put next to the creation for comparison.
        device->SetInverseScale(2.0f);
        GfxDisplayList* list = nullptr;
        ASSERT_TRUE(device->EndRecording(&list)) << mode.name;
        ASSERT_NE(list, nullptr) << mode.name;
        list->Call();
        // The recorded scale is seen twice, the second time through Call(), but the buffer is
        // created only once. Had the creation gone into the list, CreateVBO would be repeated as
        // well.
        EXPECT_EQ(Drain(), (std::vector<std::string> { "CreateVBO", "SetInverseScale 2", "SetInverseScale 2" })) << mode.name;
        list->Release();
        device->DeleteVBO(buffer);
        EXPECT_EQ(Drain(), std::vector<std::string> { "DeleteVBO 1" }) << mode.name;
        Destroy();
        Take();
    }
}
