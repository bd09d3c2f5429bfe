// GfxDeviceWorker: the reader of the graphics command stream. Its start-up makes the real
// device and, for a threaded client, the render thread "KorvaGfxDeviceWorker" that owns it. It
// executes one command per RunCommand on the real device, replays display lists from read-only
// streams, runs CPU skinning as jobs, keeps the fence count, the last presented frame and a copy
// of the frame statistics for the main thread. Objects the client creates are found through the
// client's records, whose addresses travel in the commands.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <semaphore>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/stl_allocator.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Mutex.h"

class GfxThreadableDevice;
class Thread;
class ThreadedDisplayList;
class ThreadedStreamBuffer;
class VBO;
struct ClientDeviceTimerQuery;

// The plain capability values after the capability record's leading strings: the block a
// worker sends to a client that has no worker of its own, which copies it over its record.
void GetSharedGraphicsCapsBlock(const uint8_t*& data, uint32_t& size);

class GfxDeviceWorker
{
public:
    // The ring's block size for streamed data and the largest reply chunk a client asks for.
    enum { kStreamChunkSize = 4096, kStreamAlignment = 4, kReplyChunkSize = 16384 };
    enum { kEventPresent = 0, kEventTypeCount = 2 };
    // Flags of a timer query's GetElapsed: the GPU's result is waited for; the caller waits for
    // the render thread's answer.
    enum { kTimerQueryWaitForGPU = 1 << 0, kTimerQueryWaitForRenderThread = 1 << 1 };

    GfxDeviceWorker(int maxDisplayListNesting, ThreadedStreamBuffer* mainStream);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Makes the real device and registers it as the real device; with threaded, starts the
    // render thread and hands the device to it. Null when the device or the thread cannot be made.
    GfxThreadableDevice* Startup(GfxDeviceRenderer renderer, bool threaded, bool realDeviceFlag);
    // The render thread's body; its argument is the worker.
    static void* RunGfxDeviceWorker(void* worker);

    // A device the caller keeps; the worker neither starts a thread for it nor destroys it.
    void SetRealDevice(GfxThreadableDevice* device) { m_Device = device; }
    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    bool HasRenderThread() const { return m_RenderThread != nullptr; }
    // Started without a thread: the thread that writes the stream runs the commands, one at a
    // time through RunCommandIfDataIsAvailable, and whenever it waits for the worker.
    bool IsRunByHost() const { return m_RunByHost; }

    // Reads one command from the stream (the current one) and executes it.
    void RunCommand(ThreadedStreamBuffer& stream);
    // Runs commands from the current stream until quit.
    void Run();
    // Executes one command when one has been submitted; false at once when none has.
    bool RunCommandIfDataIsAvailable();
    // Replays a list to its end on the calling thread.
    void CallImmediate(ThreadedDisplayList* displayList);

    // Data of `size` bytes, inline in the stream or streamed into the scratch bytes.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, size_t size);
    // Answers a reply request of the client with one slot; a reply that cannot fit in one
    // slot is refused and the slot carries nothing.
    void WritebackData(ThreadedStreamBuffer& stream, const void* data, uint32_t size);

    // The post releases and the wait acquires: results stored before Signal are visible to the
    // thread that returns from WaitForSignal.
    void WaitForSignal() { WaitFor(m_SignalSemaphore); }
    void Signal() { m_SignalSemaphore.release(); }
    void WaitForEvent(int eventType) { WaitFor(m_EventSemaphores[eventType]); }
    void SignalEvent(int eventType) { m_EventSemaphores[eventType].release(); }
    // Takes a posted event without waiting; false when none is posted.
    bool TryWaitForEvent(int eventType) { return m_EventSemaphores[eventType].try_acquire(); }

    // Returns once the worker has executed the fence's insertion.
    void WaitOnCPUFence(uint32_t fence);
    int32_t GetExecutedCPUFences() const { return m_CPUFence.load(std::memory_order_acquire); }
    bool DidPresentFrame(uint32_t frame) const { return m_LastPresentedFrame.load(std::memory_order_acquire) == frame; }
    void GetLastFrameStats(GfxDeviceStats& stats);

    // Completes the oldest measured timer query when its result is in (with wait, waiting for
    // it); false when there is none or it is not ready. Queries complete in measurement order.
    bool PollNextTimerQuery(bool wait);
    // Completes queries from the oldest on until one is not ready.
    void PollTimerQueries();
    size_t GetPendingTimerQueryCount() const { return m_PendingTimerQueries.size(); }

    bool IsQuitting() const { return m_Quit.load(std::memory_order_acquire); }
    // Set when the stream held a command this worker does not know: reader and writer are out
    // of step and nothing after it can be read.
    bool HasProtocolError() const { return m_ProtocolError.load(std::memory_order_acquire); }
    bool OwnsDevice() const { return m_OwnsDevice; }
    int GetDisplayListDepth() const { return m_DisplayListDepth; }
    ThreadedStreamBuffer* GetCurrentStream() const { return m_CurrentStream.load(std::memory_order_relaxed); }

    // The id of the command executed last, by any worker.
    static int GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }

private:
    // A worker run by its host runs the commands it waits for.
    void WaitFor(std::counting_semaphore<256>& semaphore);
    void ExecuteCommand(int command, ThreadedStreamBuffer& stream);
    bool ExecuteStateCommand(int command, ThreadedStreamBuffer& stream);
    bool ExecuteResourceCommand(int command, ThreadedStreamBuffer& stream);
    bool ExecuteDrawCommand(int command, ThreadedStreamBuffer& stream);
    bool ExecuteFrameCommand(int command, ThreadedStreamBuffer& stream);
    bool ExecuteComputeCommand(int command, ThreadedStreamBuffer& stream);
    void FailProtocol(int command);
    void PushDisplayList(ThreadedDisplayList* displayList);
    void PopDisplayList();
    void SkinMesh(ThreadedStreamBuffer& stream);
    void EndSkinning();
    uint8_t* GetScratch(size_t size);

    typedef std::deque<SkinMeshInfo, stl_allocator<SkinMeshInfo, kMemDynamicArrayId> > SkinInfoQueue;

    int m_DisplayListDepth = 0;
    int m_MaxDisplayListNesting;
    Thread* m_RenderThread = nullptr;
    // Startup made the real device: the worker destroys it.
    bool m_MadeRealDevice = false;
    bool m_RunByHost = false;
    // Atomic: a list called on the main thread while it holds the device moves it, and the render
    // thread, blocked on the main stream meanwhile, reads it in its loop.
    std::atomic<ThreadedStreamBuffer*> m_CurrentStream;
    ThreadedStreamBuffer* m_MainStream;
    ThreadedStreamBuffer* m_DisplayListStreams;
    ThreadedDisplayList** m_DisplayListStack;
    dynamic_array<uint8_t> m_Scratch;
    // The vertices of a batched mesh while its indices are read.
    dynamic_array<uint8_t> m_BatchVertices;
    // A batched sprite's vertices and indices, kept so their storage is reused.
    SpriteRenderData m_BatchSprite;
    // Jobs hold pointers to their records while more records arrive: a deque never moves
    // the records it already holds.
    SkinInfoQueue m_SkinInfos;
    dynamic_array<VBO*> m_MappedSkinVBOs;
    JobScheduler::JobGroupID m_SkinJobGroup = -1;
    std::counting_semaphore<256> m_EventSemaphores[kEventTypeCount] { std::counting_semaphore<256>(0), std::counting_semaphore<256>(0) };
    std::counting_semaphore<256> m_SignalSemaphore { 0 };
    std::atomic<int32_t> m_CPUFence { 0 };
    std::atomic<uint32_t> m_LastPresentedFrame { 0 };
    Mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    GfxThreadableDevice* m_Device = nullptr;
    bool m_OwnsDevice = true;
    std::atomic<bool> m_Quit { false };
    std::atomic<bool> m_ProtocolError { false };
    // Measured timer queries, oldest first.
    dynamic_array<ClientDeviceTimerQuery*> m_PendingTimerQueries;
    // Inside the static or dynamic batching sample.
    bool m_InBatchSample = false;

    static std::atomic<int> s_LastCommand;
};

// For a host that runs a worker without thread: one command of the current device's worker, if
// one has been submitted; false when none has or the current device is no client.
bool GfxDeviceWorkerProcessRunCommand();
