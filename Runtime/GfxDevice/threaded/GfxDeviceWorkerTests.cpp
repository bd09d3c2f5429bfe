// The worker's own state beyond the device calls: CPU fences, display-list replay and its
// references, CPU skinning jobs with buffers that cannot be mapped, and the statistics copy
// the main thread reads.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/AllocatorTestLog.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/CPUFenceCounter.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecordingDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandTestWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"

namespace
{
void* RunFlowWorker(void* worker)
{
    static_cast<GfxDeviceWorker*>(worker)->Run();
    return nullptr;
}

// A worker over a ring, run on the calling thread once everything is written, or on a render
// thread.
struct WorkerFixture
{
    WorkerFixture() : stream(ThreadedStreamBuffer::kModeThreaded, 256 * 1024), writer(stream), worker(4, &stream) { worker.SetRealDevice(&device); }

    void RunToQuit()
    {
        writer.Command(kGfxCmd_Quit);
        writer.Submit();
        worker.Run();
    }

    ThreadedStreamBuffer stream;
    GfxCommandTestWriter writer;
    CommandRecordingDevice device;
    GfxDeviceWorker worker;
};

void WriteScale(GfxCommandTestWriter& writer, float scale)
{
    writer.Command(kGfxCmd_SetInverseScale);
    writer.Value(scale);
}

// A list that sets the given scales and calls the inner list (if any) after the first.
ThreadedDisplayList* RecordList(std::vector<float> scales, ThreadedDisplayList* inner)
{
    ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 256);
    GfxCommandTestWriter recorder(recorded, true);
    for (size_t i = 0; i < scales.size(); ++i)
    {
        WriteScale(recorder, scales[i]);
        if (i == 0 && inner != nullptr)
        {
            recorder.Command(kGfxCmd_DisplayList_Call);
            recorder.Value(inner);
        }
    }
    recorder.Command(kGfxCmd_DisplayList_End);
    return KORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(recorded.GetBuffer(), recorded.GetCurrentSize());
}

std::string JoinTrace(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "|") + lines[i];
    return text;
}
}

TEST(GfxDeviceWorker, WaitOnCPUFenceReturnsOnceTheWorkerRanTheFence)
{
    WorkerFixture fixture;
    CPUFenceCounter fences;
    Thread renderThread;
    ASSERT_TRUE(renderThread.Run(RunFlowWorker, &fixture.worker));

    WriteScale(fixture.writer, 3.0f);
    fixture.writer.Command(kGfxCmd_InsertCPUFence);
    const uint32_t fence = fences.Insert();
    fixture.writer.Submit();
    fences.Wait(&fixture.worker, fence);
    // The worker has executed everything before the fence; nothing after it was written.
    EXPECT_GE(fixture.worker.GetExecutedCPUFences(), 1);
    EXPECT_EQ(JoinTrace(fixture.device.trace), "SetInverseScale 3");

    // A fence already passed returns at once; one ahead of the count is logged and not waited for.
    fences.Wait(&fixture.worker, fence);
    {
        AllocatorTestLog log;
        fences.Wait(&fixture.worker, fences.GetNext());
        EXPECT_TRUE(log.Contains("CPU fence is invalid or very old!"));
    }
    fixture.writer.Command(kGfxCmd_Quit);
    fixture.writer.Submit();
    renderThread.WaitForExit(false);
}

TEST(GfxDeviceWorker, CPUFenceNumbersComparedAcrossWrapAround)
{
    WorkerFixture fixture;
    // Fence 0xffffffff precedes fence 0 by one.
    for (int i = 0; i < 3; ++i)
        fixture.writer.Command(kGfxCmd_InsertCPUFence);
    fixture.RunToQuit();
    fixture.worker.WaitOnCPUFence(3);
    fixture.worker.WaitOnCPUFence(0xffffffffu);
    EXPECT_EQ(fixture.worker.GetExecutedCPUFences(), 3);
}

TEST(GfxDeviceWorker, NestedDisplayListReturnsToTheOuterListThenToTheMainStream)
{
    WorkerFixture fixture;
    ThreadedDisplayList* inner = RecordList({ 2.0f }, nullptr);
    ThreadedDisplayList* outer = RecordList({ 1.0f, 3.0f }, inner);
    // The client's call carries a reference to the outer list; the worker takes one on the
    // inner list for the replay and drops it at the inner list's end. The owners keep theirs.
    outer->AddRef();
    fixture.writer.Command(kGfxCmd_DisplayList_Call);
    fixture.writer.Value(outer);
    WriteScale(fixture.writer, 4.0f);
    fixture.RunToQuit();

    EXPECT_EQ(JoinTrace(fixture.device.trace), "SetInverseScale 1|SetInverseScale 2|SetInverseScale 3|SetInverseScale 4");
    EXPECT_EQ(fixture.worker.GetDisplayListDepth(), 0);
    EXPECT_EQ(fixture.worker.GetCurrentStream(), &fixture.stream);
    EXPECT_EQ(inner->GetRefCount(), 1);
    EXPECT_EQ(outer->GetRefCount(), 1);
    outer->Release();
    inner->Release();
}

TEST(GfxDeviceWorker, ListWhoseLastReferenceIsTheWorkersIsDeletedAtItsEnd)
{
    WorkerFixture fixture;
    ThreadedDisplayList* list = RecordList({ 5.0f }, nullptr);
    list->AddRef();
    fixture.writer.Command(kGfxCmd_DisplayList_Call);
    fixture.writer.Value(list);
    fixture.writer.Submit();
    // The owner lets go before the worker has played the list.
    list->Release();
    // The list is made under the device's label, its recorded block under the render thread's.
    auto allocations = []() { return GetMemoryManager().GetAllocCount(kMemGfxDevice) + GetMemoryManager().GetAllocCount(kMemGfxThread); };
    const int allocationsBefore = allocations();
    fixture.worker.RunCommand(fixture.stream);
    fixture.worker.RunCommand(*fixture.worker.GetCurrentStream());
    EXPECT_EQ(allocations(), allocationsBefore);
    fixture.worker.RunCommand(*fixture.worker.GetCurrentStream());
    // The list and its recorded block are gone.
    EXPECT_EQ(allocations(), allocationsBefore - 2);
    EXPECT_EQ(JoinTrace(fixture.device.trace), "SetInverseScale 5");
    fixture.RunToQuit();
}

TEST(GfxDeviceWorker, ListsNestedBeyondTheLimitAreRefusedAndReleased)
{
    WorkerFixture fixture;
    // Five lists, each calling the next: the fifth would be the fifth active one.
    std::vector<ThreadedDisplayList*> lists(5, nullptr);
    for (int i = 4; i >= 0; --i)
        lists[(size_t)i] = RecordList({ (float)(i + 1) }, i < 4 ? lists[(size_t)i + 1] : nullptr);
    lists[0]->AddRef();
    AllocatorTestLog log;
    fixture.writer.Command(kGfxCmd_DisplayList_Call);
    fixture.writer.Value(lists[0]);
    WriteScale(fixture.writer, 9.0f);
    fixture.RunToQuit();

    EXPECT_TRUE(log.Contains("Display list nested deeper than 4 lists"));
    EXPECT_EQ(JoinTrace(fixture.device.trace), "SetInverseScale 1|SetInverseScale 2|SetInverseScale 3|SetInverseScale 4|SetInverseScale 9");
    for (ThreadedDisplayList* list : lists)
    {
        EXPECT_EQ(list->GetRefCount(), 1);
        list->Release();
    }
    EXPECT_FALSE(fixture.worker.HasProtocolError());
}

TEST(GfxDeviceWorker, CallImmediatePlaysTheListOnTheCallingThread)
{
    WorkerFixture fixture;
    ThreadedDisplayList* inner = RecordList({ 7.0f }, nullptr);
    ThreadedDisplayList* outer = RecordList({ 6.0f, 8.0f }, inner);
    // The worker takes a reference on the inner list for the replay and drops it at its end.
    fixture.worker.CallImmediate(outer);
    EXPECT_EQ(JoinTrace(fixture.device.trace), "SetInverseScale 6|SetInverseScale 7|SetInverseScale 8");
    EXPECT_EQ(fixture.worker.GetDisplayListDepth(), 0);
    EXPECT_EQ(fixture.worker.GetCurrentStream(), &fixture.stream);
    EXPECT_EQ(outer->GetRefCount(), 1);
    EXPECT_EQ(inner->GetRefCount(), 1);
    outer->Release();
    inner->Release();
}

TEST(GfxDeviceWorker, UploadInsideADisplayListIsInlineWhateverItsSize)
{
    WorkerFixture fixture;
    ThreadedStreamBuffer recorded(ThreadedStreamBuffer::kModeGrowable, 256);
    GfxCommandTestWriter recorder(recorded, true);
    // Larger than half the main ring, which outside a list would be streamed.
    std::vector<uint8_t> data(fixture.stream.GetBufferSize() / 2 + 100, 0x5a);
    recorder.Command(kGfxCmd_UploadTexture2D);
    recorder.Value(GfxCmdUploadTexture2D { 12, 2, (int32_t)data.size(), 1, 1, 4, 1, 0, 0, 0, 0 });
    recorder.BufferData(data.data(), data.size());
    recorder.Command(kGfxCmd_DisplayList_End);
    ThreadedDisplayList* list = KORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(recorded.GetBuffer(), recorded.GetCurrentSize());
    fixture.worker.CallImmediate(list);
    const uint8_t* block = static_cast<const uint8_t*>(list->GetData());
    EXPECT_TRUE(fixture.device.lastUploadData >= block && fixture.device.lastUploadData + data.size() <= block + list->GetSize());
    EXPECT_EQ(JoinTrace(fixture.device.trace), Format("UploadTexture2D 12 2 [%d:90..90] 1 1 4 1 0 0 0 0", (int)data.size()));
    list->Release();
}

namespace
{
struct SkinSource
{
    uint8_t bytes[32];
};

void WriteSkin(GfxCommandTestWriter& writer, const SkinSource& source, ClientDeviceVBO* record)
{
    SkinMeshInfo info;
    info.inVertices = source.bytes;
    info.inStride = 4;
    info.outStride = 4;
    info.vertexCount = 8;
    writer.Command(kGfxCmd_SkinMesh);
    writer.Value(info);
    writer.Value(record);
}
}

TEST(GfxDeviceWorker, SkinMeshWithAnUnmappableBufferSubmitsNoJobAndOnlyMappedBuffersAreUnmapped)
{
    WorkerFixture fixture;
    CommandRecordingVBO failing(fixture.device.trace, "failing");
    failing.failMap = true;
    CommandRecordingVBO mapped(fixture.device.trace, "mapped");
    ClientDeviceVBO failingRecord { &failing };
    ClientDeviceVBO mappedRecord { &mapped };
    SkinSource source;
    for (int i = 0; i < 32; ++i)
        source.bytes[i] = (uint8_t)(i + 1);

    fixture.writer.Command(kGfxCmd_BeginSkinning);
    fixture.writer.Value<int32_t>(2);
    WriteSkin(fixture.writer, source, &failingRecord);
    WriteSkin(fixture.writer, source, &mappedRecord);
    fixture.writer.Command(kGfxCmd_EndSkinning);
    fixture.RunToQuit();

    EXPECT_EQ(JoinTrace(fixture.device.trace), "failing Map 0|mapped Map 0|mapped Unmap 0");
    EXPECT_EQ(memcmp(mapped.GetMemory().data(), source.bytes, 32), 0);
    EXPECT_EQ(failing.GetMemory()[0], 0);
}

TEST(GfxDeviceWorker, SkinJobsKeepTheirRecordsWhenMoreMeshesArriveThanAnnounced)
{
    CreateJobScheduler();
    {
        WorkerFixture fixture;
        const int meshCount = 24;
        std::vector<SkinSource> sources((size_t)meshCount);
        std::vector<std::unique_ptr<CommandRecordingVBO>> buffers;
        std::vector<ClientDeviceVBO> records((size_t)meshCount);
        for (int m = 0; m < meshCount; ++m)
        {
            for (int i = 0; i < 32; ++i)
                sources[(size_t)m].bytes[i] = (uint8_t)(m * 3 + i);
            buffers.push_back(std::make_unique<CommandRecordingVBO>(fixture.device.trace, Format("vbo%d", m)));
            records[(size_t)m].internalVBO = buffers.back().get();
        }
        // Announced one mesh, sent many: the records jobs point to must not move. The
        // scheduler runs the jobs beyond the announced count at once, and says so.
        AllocatorTestLog log;
        fixture.writer.Command(kGfxCmd_BeginSkinning);
        fixture.writer.Value<int32_t>(1);
        for (int m = 0; m < meshCount; ++m)
            WriteSkin(fixture.writer, sources[(size_t)m], &records[(size_t)m]);
        fixture.writer.Command(kGfxCmd_EndSkinning);
        fixture.RunToQuit();
        for (int m = 0; m < meshCount; ++m)
            EXPECT_EQ(memcmp(buffers[(size_t)m]->GetMemory().data(), sources[(size_t)m].bytes, 32), 0) << m;
    }
    DestroyJobScheduler();
}

TEST(GfxDeviceWorker, FrameStatisticsReachTheMainThreadAtTheNextSynchronisation)
{
    WorkerFixture fixture;
    GfxDeviceStats before;
    before.BeginFrameStats();
    before.AddBatch(1, 1, 1);
    ASSERT_EQ(before.GetDrawStats().batchedTris, 1);
    fixture.worker.GetLastFrameStats(before);
    // Before any synchronisation: the freshly reset copy.
    EXPECT_EQ(before.GetDrawStats().batchedTris, 0);

    fixture.writer.Command(kGfxCmd_BeginFrameStats);
    fixture.writer.Command(kGfxCmd_AddBatchingStats);
    fixture.writer.Value(GfxCmdAddBatchingStats { 10, 20, 2 });
    fixture.writer.Command(kGfxCmd_EndFrameStats);
    fixture.writer.Command(kGfxCmd_SynchronizeStats);
    fixture.writer.Command(kGfxCmd_AddBatchingStats);
    fixture.writer.Value(GfxCmdAddBatchingStats { 5, 5, 1 });
    fixture.RunToQuit();

    GfxDeviceStats after;
    fixture.worker.GetLastFrameStats(after);
    // The batch after the synchronisation waits for the next one.
    EXPECT_EQ(after.GetDrawStats().batchedTris, 10);
    EXPECT_EQ(after.GetDrawStats().batchedVerts, 20);
}

TEST(GfxDeviceWorker, PresentPostsItsEventOnlyWhenAskedAndRecordsTheFrame)
{
    WorkerFixture fixture;
    fixture.writer.Command(kGfxCmd_PresentFrame);
    fixture.writer.Bool(true);
    fixture.writer.Value<uint32_t>(1);
    fixture.writer.Command(kGfxCmd_PresentFrame);
    fixture.writer.Bool(false);
    fixture.writer.Value<uint32_t>(2);
    fixture.RunToQuit();
    EXPECT_TRUE(fixture.worker.DidPresentFrame(2));
    EXPECT_FALSE(fixture.worker.DidPresentFrame(1));
    // One post for the first present; the quit posted the signal, not the event.
    fixture.worker.WaitForEvent(GfxDeviceWorker::kEventPresent);
    fixture.worker.WaitForSignal();
    EXPECT_EQ(JoinTrace(fixture.device.trace), "PresentFrame|PresentFrame");
}
