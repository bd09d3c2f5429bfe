// The worker's command loop: one switch per group of commands (state, resources, draws, frame
// and statistics, compute), the reader sides of buffer data and replies, display-list replay
// and the CPU skinning batch.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxTimerQuery.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// Replays recorded graphics commands on the real device. Each round reads a command number from
// the current stream and offers it to five group handlers; the one that knows it reads the
// arguments in the order they were written and calls the device. The current stream is the main
// ring or, during display-list replay, a view on top of a stack. The loop runs on its own thread,
// on a caller's, or one command at a time while a host waits. Client records link the sides:
// create commands store real objects in them for later commands. Unknown numbers stop the worker.
std::atomic<int> GfxDeviceWorker::s_LastCommand { 0 };

namespace gfxworker
{
PROFILER_INFORMATION(gWorkerDraw, "Gfx.Draw", kProfilerRender);
PROFILER_INFORMATION(gWorkerDrawDynamic, "Gfx.DrawDynamic", kProfilerRender);
PROFILER_INFORMATION(gWorkerDrawStaticBatch, "Gfx.DrawStaticBatch", kProfilerRender);
PROFILER_INFORMATION(gWorkerDrawDynamicBatch, "Gfx.DrawDynamicBatch", kProfilerRender);
PROFILER_INFORMATION(gWorkerSetRenderTarget, "Gfx.SetRenderTarget", kProfilerRender);
PROFILER_INFORMATION(gWorkerPresentFrame, "Gfx.PresentFrame", kProfilerRender);
// The two query samples are filed under kProfilerOverhead, so the time spent on starting, ending
// and polling GPU timers does not add to the render group.
PROFILER_INFORMATION(gWorkerBeginQueries, "GPUProfiler.BeginQueries", kProfilerOverhead);
PROFILER_INFORMATION(gWorkerEndQueries, "GPUProfiler.EndQueries", kProfilerOverhead);

// Copies the next value out of the stream as raw bytes, so T must have the size and layout the
// writer used. Nothing in the stream tells one type from another: a wrong type here shifts all the
// reads that follow.
template<class T>
T Read(ThreadedStreamBuffer& stream)
{
    return stream.ReadValueType<T>();
}

// A flag read this way takes four bytes in the stream. The skinning commands send theirs as a
// single uint8_t and read it with Read<uint8_t>; mixing up the two forms puts the reader out of
// step.
bool ReadBool(ThreadedStreamBuffer& stream)
{
    return stream.ReadValueType<int32_t>() != 0;
}

// A block that must outlive the next read: a waiting read publishes the reader's progress, after
// which the writer may reuse the bytes of the previous block.
void ReadInto(ThreadedStreamBuffer& stream, void* destination, size_t size, size_t alignment)
{
    const void* source = stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)size, (ThreadedStreamBuffer::size_type)alignment);
    // If the stream gives no block, the destination is zeroed, so the caller goes on with defined
    // values instead of whatever an earlier command left in the scratch buffer.
    if (source != nullptr)
        memcpy(destination, source, size);
    else
        memset(destination, 0, size);
}

// The real buffer is looked up when a command runs, not when it is recorded. A client may record a
// draw before the worker has run kGfxCmd_VBO_Create; stream order sees to it that the record is
// filled in by the time the draw is reached. Null covers both a null record and a record whose
// internalVBO is null, so callers need just one test.
VBO* RealVBO(const ClientDeviceVBO* record)
{
    return record != nullptr ? record->internalVBO : nullptr;
}

// A null record gives a default-made handle. The render target commands replace a handle that
// fails IsValid with the back buffer; the other surface commands pass the handle on to the device
// as it is.
RenderSurfaceHandle RealSurface(const ClientDeviceRenderSurface* record)
{
    return record != nullptr ? record->internalHandle : RenderSurfaceHandle();
}

// The record is viewed as the device's own type without a copy, so the two types must keep the
// same size and field layout: a field added to one has to be added to the other at the same place.
// The reference lives no longer than the record passed in. The two helpers below follow the same
// rule.
const ChannelAssigns& AsChannels(const GfxCmdChannelAssigns& channels)
{
    return *reinterpret_cast<const ChannelAssigns*>(&channels);
}

const IndexBufferData& AsIndices(const GfxCmdIndexBufferData& indices)
{
    return *reinterpret_cast<const IndexBufferData*>(&indices);
}

// Where the record's buffer pointer is not null, the command handlers first replace it with the
// address at which the bytes arrived, and only then hand this view to the device.
const VertexBufferData& AsVertices(const GfxCmdVertexBufferData& vertices)
{
    return *reinterpret_cast<const VertexBufferData*>(&vertices);
}

}

void GetSharedGraphicsCapsBlock(const uint8_t*& data, uint32_t& size)
{
    // The plain values between the five leading strings and the extension text: no string's
    // heap pointer may cross to the client.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The block starts right behind driverLibraryString and ends where extensions begins, so a
    // field's place in GraphicsCaps decides whether the client gets it. A member that owns heap
    // memory must not be declared between these two, or its raw pointer would be copied along with
    // the plain values.
    data = reinterpret_cast<const uint8_t*>(&caps.driverLibraryString) + sizeof(std::string);
    size = (uint32_t)(reinterpret_cast<const uint8_t*>(&caps.extensions) - data);
}

using namespace gfxworker;

// A nesting limit of zero or less is raised to one, so both arrays below have at least one entry.
// The worker starts on the main stream; the display-list streams are made empty here and are
// pointed at a list's data when PushDisplayList opens one.
GfxDeviceWorker::GfxDeviceWorker(int maxDisplayListNesting, ThreadedStreamBuffer* mainStream)
    : m_MaxDisplayListNesting(maxDisplayListNesting > 0 ? maxDisplayListNesting : 1)
    , m_CurrentStream(mainStream)
    , m_MainStream(mainStream)
    , m_Scratch(kMemDynamicArray)
    , m_BatchVertices(kMemDynamicArray)
    , m_SkinInfos(SkinInfoQueue::allocator_type())
    , m_MappedSkinVBOs(kMemDynamicArray)
    , m_PendingTimerQueries(kMemGfxThread)
{
    // This is raw aligned memory in which the streams are built in place by the loop below. The
    // destructor has to match it: it calls each stream's destructor by hand and then frees the
    // memory.
    m_DisplayListStreams = static_cast<ThreadedStreamBuffer*>(KORVA_MALLOC_ALIGNED(kMemGfxThread, sizeof(ThreadedStreamBuffer) * m_MaxDisplayListNesting, alignof(ThreadedStreamBuffer)));
    m_DisplayListStack = static_cast<ThreadedDisplayList**>(KORVA_MALLOC(kMemGfxThread, sizeof(ThreadedDisplayList*) * m_MaxDisplayListNesting));
    for (int i = 0; i < m_MaxDisplayListNesting; ++i)
    {
        new (&m_DisplayListStreams[i]) ThreadedStreamBuffer();
        // Null marks a free entry; PopDisplayList sets it again after dropping the list's
        // reference.
        m_DisplayListStack[i] = nullptr;
    }
    m_FrameStats.ResetFrame();
}

// The order matters. The render thread is joined before the device is touched, the device is
// destroyed next, and the display lists and their streams go last. A render thread must have been
// told to quit, or have stopped on a protocol error, before this runs; otherwise WaitForExit would
// not return.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_RenderThread != nullptr)
    {
        // The client's quit command ended the loop; the thread gave the device up on its way out.
        m_RenderThread->WaitForExit(true);
        KORVA_DELETE(m_RenderThread, kMemGfxThread);
        if (m_Device != nullptr)
            m_Device->AcquireThreadOwnership();
    }
    // A device is destroyed here only if Startup made it. Ownership is set to this thread first,
    // because the destruction has to happen on the thread that holds the device.
    if (m_MadeRealDevice)
    {
        SetRealGfxDeviceThreadOwnership();
        DestroyRealGfxDevice();
        m_Device = nullptr;
    }
    // Lists still being replayed keep the reference the worker would have dropped at their end.
    while (m_DisplayListDepth > 0)
        PopDisplayList();
    // The streams were built with placement new, so they are destroyed one by one before their
    // memory is freed. This comes after the loop above, since PopDisplayList still takes addresses
    // within this array.
    for (int i = 0; i < m_MaxDisplayListNesting; ++i)
        m_DisplayListStreams[i].~ThreadedStreamBuffer();
    KORVA_FREE(kMemGfxThread, m_DisplayListStreams);
    KORVA_FREE(kMemGfxThread, m_DisplayListStack);
}

// Makes the real device and, if threaded is set, the thread that drives it. The result is null
// when the device cannot be made, when it is not a GfxThreadableDevice, or when the thread does
// not start; in the last two cases the device already made is destroyed again before returning.
// Without a thread the device stays with the calling thread.
GfxThreadableDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded, bool realDeviceFlag)
{
    GfxDevice* made = CreateRealGfxDevice(renderer, realDeviceFlag);
    if (made == nullptr)
        return nullptr;
    // The command handlers call entry points of GfxThreadableDevice, such as SetShadersThreadable,
    // that take data already pulled out of the stream. A device of another kind cannot serve them,
    // so it is refused here and not at the first command.
    GfxThreadableDevice* device = dynamic_cast<GfxThreadableDevice*>(made);
    if (device == nullptr)
    {
        ErrorString(Format("The device of renderer %d cannot be driven by the graphics worker", (int)renderer));
        KORVA_DELETE(made, kMemGfxThread);
        return nullptr;
    }
    m_Device = device;
    m_MadeRealDevice = true;
    SetRealGfxDevice(device);
    if (!threaded)
    {
        // With no render thread but a main stream in threaded mode, nobody else empties the
        // stream. m_RunByHost then makes WaitFor and WaitOnCPUFence run the waiting commands
        // themselves instead of blocking.
        m_RunByHost = m_MainStream != nullptr && m_MainStream->GetMode() == ThreadedStreamBuffer::kModeThreaded;
        return device;
    }

    m_RenderThread = KORVA_NEW(Thread, kMemGfxThread)();
    m_RenderThread->SetName("KorvaGfxDeviceWorker");
    // Ownership is given up before Run, because the new thread takes it as its first step with the
    // device. If the thread does not start, this thread takes it back below, so that it can
    // destroy the device.
    device->ReleaseThreadOwnership();
    if (!m_RenderThread->Run(RunGfxDeviceWorker, this, 0, -1))
    {
        ErrorString("The render thread could not be started; no graphics device is made");
        KORVA_DELETE(m_RenderThread, kMemGfxThread);
        device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        DestroyRealGfxDevice();
        m_Device = nullptr;
        m_MadeRealDevice = false;
        return nullptr;
    }
    return device;
}

// Body of the render thread. It takes the device over, runs commands until the quit flag is set,
// and gives the device back at the end so that the thread which joins it can destroy it. Startup
// passes the worker itself as data.
void* GfxDeviceWorker::RunGfxDeviceWorker(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    profiler_initialize_thread("Render Thread", true);
    // The context has to be current on this thread before OnDeviceCreated and the first command
    // use it.
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    worker->m_Device->OnDeviceCreated(true);
    // The stream is fetched anew for each command, because a display-list call or end changes
    // which stream is the current one.
    while (!worker->IsQuitting())
        worker->RunCommand(*worker->GetCurrentStream());
    // A context is current on one thread at a time: the thread that destroys the device takes it.
    if (worker->m_OwnsDevice)
        worker->m_Device->ReleaseThreadOwnership();
    profiler_cleanup_thread();
    return nullptr;
}

// The same loop as on the render thread, but run on the calling thread and without taking over the
// device or setting up the profiler. It returns once a quit command or a protocol error has set
// the quit flag.
void GfxDeviceWorker::Run()
{
    while (!IsQuitting())
        RunCommand(*GetCurrentStream());
}

// Runs at most one command and tells whether it did. False means that nothing can run now: there
// is no stream, the worker is quitting, or no data has arrived. A display-list call counts as one
// command: it just switches the stream, and the following calls play the list one command at a
// time.
bool GfxDeviceWorker::RunCommandIfDataIsAvailable()
{
    ThreadedStreamBuffer* current = GetCurrentStream();
    if (current == nullptr || IsQuitting() || !current->HasDataToRead())
        return false;
    RunCommand(*current);
    return true;
}

// Unless the host runs the commands, this simply blocks. In the host case the command that signals
// the semaphore has to be run by this very thread, so blocking would never end; commands are run
// one after another until one of them has signalled, for example kGfxCmd_CreateGpuProgram through
// its closing Signal.
void GfxDeviceWorker::WaitFor(std::counting_semaphore<256>& semaphore)
{
    if (!m_RunByHost)
    {
        semaphore.acquire();
        return;
    }
    while (!semaphore.try_acquire())
    {
        if (!RunCommandIfDataIsAvailable())
        {
            // The stream has nothing to run and the semaphore still has no count, so more waiting
            // would hang this thread. It returns without having acquired the semaphore, which
            // means the awaited answer may not be there.
            ErrorString("Waiting for the graphics worker, but no command that answers is left to run");
            return;
        }
    }
}

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    // The number comes first and its arguments follow. The handler must read exactly what was
    // written for the command, since the next round takes whatever comes next in the stream as a
    // command number.
    const int command = (int)stream.ReadValueType<uint32_t>();
    ExecuteCommand(command, stream);
    // Stored after the command has run, so while a command runs or fails this still holds the one
    // before it, which is what FailProtocol reports as the last command. The value is static and
    // therefore shared by all workers in the process.
    s_LastCommand.store(command, std::memory_order_relaxed);
}

// Plays a list to its end before returning, on the calling thread. The reference taken here is the
// one PopDisplayList drops at the list's end command. If PushDisplayList refuses the list, it
// drops that reference itself and the depth does not grow, so the loop is skipped. A list called
// from inside this one raises the depth further and is played too, because the loop runs until the
// outer depth is reached again.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* displayList)
{
    if (displayList == nullptr)
        return;
    displayList->AddRef();
    const int outerDepth = m_DisplayListDepth;
    PushDisplayList(displayList);
    while (m_DisplayListDepth > outerDepth && !HasProtocolError())
        RunCommand(*GetCurrentStream());
}

void GfxDeviceWorker::FailProtocol(int command)
{
    // The record layouts of the two sides disagree: every later value would be read from the
    // wrong place, so the worker stops here.
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", command, GetLastCommand()));
#if !defined(NDEBUG)
    AssertMsg(false, "The graphics command stream is out of step; the worker stops");
#endif
    // The error flag is set before the quit flag, so a thread that sees the quit through an
    // acquiring load also sees the error and can tell a failure from an ordinary quit.
    m_ProtocolError.store(true, std::memory_order_release);
    m_Quit.store(true, std::memory_order_release);
    // A client waiting for this command's answer would otherwise wait for ever.
    Signal();
}

// Handlers are asked in turn. One that does not know the number returns false from its default
// case before it has read anything, so the next handler finds the arguments untouched. A handler
// that does know the number must return true even when the command had no effect, or the command
// would be offered further and end in FailProtocol.
void GfxDeviceWorker::ExecuteCommand(int command, ThreadedStreamBuffer& stream)
{
    // Quit is handled before the device is tested, so a worker that never got a device can still
    // be stopped. The signal is for a client that waits until the quit has been taken.
    if (command == kGfxCmd_Quit)
    {
        m_Quit.store(true, std::memory_order_release);
        Signal();
        return;
    }
    if (m_Device == nullptr)
    {
        ErrorString(Format("Gfx command %d arrived before the worker has a device", command));
        FailProtocol(command);
        return;
    }
    if (ExecuteStateCommand(command, stream) || ExecuteResourceCommand(command, stream) || ExecuteDrawCommand(command, stream)
        || ExecuteFrameCommand(command, stream) || ExecuteComputeCommand(command, stream))
        return;
    FailProtocol(command);
}

// One buffer serves all commands; it grows on demand and is not shrunk here. The pointer holds
// until a later call asks for more, and the contents until the next user writes, which includes
// ReadBufferData with a large block. A command that needs two blocks at once must size the buffer
// for both at the start or keep one of them elsewhere.
uint8_t* GfxDeviceWorker::GetScratch(size_t size)
{
    if (m_Scratch.size() < size)
        m_Scratch.resize_uninitialized(size);
    return m_Scratch.data();
}

// Gives the payload that follows a record, either in place or collected in scratch. Use the result
// before the next read from the stream: a block in place may be reused by the writer, and the
// scratch buffer by the next large block.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, size_t size)
{
    // The writer decides from the same facts: its capacity, and whether it records a list.
    const size_t capacity = m_MainStream != nullptr ? m_MainStream->GetBufferSize() : 0;
    // With a buffer of 1000 bytes, a payload of 500 still travels as one block, while 501 comes in
    // chunks, since 1000 / 2 < 501. During display-list replay the payload is taken in place at
    // any size, because a list's data lies in memory as a whole.
    if (m_DisplayListDepth == 0 && capacity / 2 < size)
    {
        uint8_t* scratch = GetScratch(size);
        stream.ReadStreamingData(scratch, (ThreadedStreamBuffer::size_type)size, kStreamAlignment, kStreamChunkSize);
        return scratch;
    }
    // What has been read so far is given back first, so the writer has room for a block that may
    // take up to half of the buffer.
    stream.ReadReleaseData();
    // Rounded up to a multiple of four: 5 bytes take up 8, and 8 stay 8. Reading just size bytes
    // would leave the reader inside the padding.
    const size_t blockSize = (size + 3) & ~(size_t)3;
    return stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)blockSize, kStreamAlignment);
}

// Answers a client through the stream itself. The client has left a slot in it, made of a
// four-byte count and maxChunk bytes rounded up to a multiple of four, and the worker writes into
// that slot, hence the cast that removes const. A maxChunk of 10 gives a slot of 4 + 12 = 16
// bytes.
void GfxDeviceWorker::WritebackData(ThreadedStreamBuffer& stream, const void* data, uint32_t size)
{
    const uint32_t maxChunk = stream.ReadValueType<uint32_t>();
    const size_t slotSize = sizeof(int32_t) + (((size_t)maxChunk + 3) & ~(size_t)3);
    uint8_t* slot = static_cast<uint8_t*>(const_cast<void*>(stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)slotSize, 4)));
    if (slot == nullptr)
        return;
    uint32_t count = std::min(maxChunk, size);
    // A reply of a whole slot makes the client wait for a second slot that never comes.
    if (size >= maxChunk)
    {
        ErrorString(Format("Gfx reply of %u bytes does not fit in one reply slot of %u bytes; nothing is sent", size, maxChunk));
        count = 0;
    }
    if (count != 0)
        memcpy(slot + sizeof(int32_t), data, count);
    // The count announces the bytes: the client reads them once it sees it change.
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(slot)).store((int32_t)count, std::memory_order_release);
    // The slot is given back after it has been filled. Done earlier, the writer could place new
    // commands over the reply while it is still being written.
    stream.ReadReleaseData();
}

// Waits until the fence counter has reached the given value. The two are compared by their signed
// difference, so the order survives the wrap of the 32-bit counter: counter 0xFFFFFFFF against
// fence 1 gives -2 and waits, counter 2 against fence 1 gives 1 and returns. This works as long as
// the two are less than 2^31 apart.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while ((int32_t)((uint32_t)m_CPUFence.load(std::memory_order_acquire) - fence) < 0)
    {
        // A worker that is quitting will not raise the counter any more, so the wait ends here
        // although the fence has not been reached.
        if (IsQuitting())
            return;
        if (m_RunByHost)
        {
            // The command that raises the counter is still in the stream and this thread is the
            // one that has to run it, so it works its way forward instead of sleeping.
            if (!RunCommandIfDataIsAvailable())
            {
                ErrorString("Waiting for a CPU fence the graphics worker has no command left to reach");
                return;
            }
            continue;
        }
        Thread::Sleep(0.001);
    }
}

// Hands out the copy taken by kGfxCmd_SynchronizeStats, not the numbers the device is still adding
// to. Both sides hold m_StatsMutex, so a caller on another thread does not get a half-copied set.
// Before the first synchronization these are the values the constructor reset.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    Mutex::AutoLock lock(m_StatsMutex);
    stats.CopyAllDrawStats(m_FrameStats);
}

// Looks at the front of the queue alone: if the oldest query has no result yet, those measured
// after it are not asked. True means one query was finished and taken out, so callers can loop on
// it; false means the queue is empty or the front is not ready. With wait set, the real query is
// asked to wait for its result.
bool GfxDeviceWorker::PollNextTimerQuery(bool wait)
{
    if (m_PendingTimerQueries.empty())
        return false;
    ClientDeviceTimerQuery* front = m_PendingTimerQueries[0];
    const uint64_t elapsed = front->internalQuery->GetElapsed(wait ? (kTimerQueryWaitForGPU | kTimerQueryWaitForRenderThread) : 0u);
    if (elapsed == ClientDeviceTimerQuery::kNotReady)
        return false;
    // The entry leaves the queue before pending turns false, so the worker is done with this entry
    // when the client is told about it.
    m_PendingTimerQueries.erase(m_PendingTimerQueries.begin());
    // The main thread reads pending, then the result.
    front->elapsed.store(elapsed, std::memory_order_relaxed);
    front->pending.store(false, std::memory_order_release);
    return true;
}

// Hands out the results that are ready now and stops at the first query that is not, without
// waiting for the GPU.
void GfxDeviceWorker::PollTimerQueries()
{
    while (PollNextTimerQuery(false))
    {
    }
}

// Takes over one reference to the list. It is dropped by PopDisplayList when the list ends, or
// right here if the list is refused. With a limit of 2, two lists can be open at once and a third
// is refused, while the current stream stays as it was.
void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* displayList)
{
    // The client never nests deeper; a stream that does is refused rather than run past the arrays.
    if (m_DisplayListDepth >= m_MaxDisplayListNesting)
    {
        ErrorString(Format("Display list nested deeper than %d lists; the list is not played", m_MaxDisplayListNesting));
        displayList->Release();
        return;
    }
    m_DisplayListStack[m_DisplayListDepth] = displayList;
    ThreadedStreamBuffer& view = m_DisplayListStreams[m_DisplayListDepth];
    // The view reads the list's own memory without a copy, so the reference held in the stack
    // entry has to keep the list alive until it is popped.
    view.CreateReadOnly(displayList->GetData(), (ThreadedStreamBuffer::size_type)displayList->GetSize());
    m_CurrentStream.store(&view, std::memory_order_relaxed);
    ++m_DisplayListDepth;
}

// Runs for a list's end command and, in the destructor, for lists that were cut short. The depth
// is lowered first, so that it is the index of the entry being closed. Reading then goes on in the
// stream below: from depth 2 to 1 that is the view at index 0, from 1 to 0 it is the main stream,
// which continues right after the call command.
void GfxDeviceWorker::PopDisplayList()
{
    if (m_DisplayListDepth <= 0)
    {
        ErrorString("Display list end without a display list being played");
        return;
    }
    --m_DisplayListDepth;
    ThreadedDisplayList*& entry = m_DisplayListStack[m_DisplayListDepth];
    if (entry != nullptr)
    {
        entry->Release();
        entry = nullptr;
    }
    m_CurrentStream.store(m_DisplayListDepth < 1 ? m_MainStream : &m_DisplayListStreams[m_DisplayListDepth - 1], std::memory_order_relaxed);
}

// Commands that create or set device state. A create command stores the real state in the client's
// record and a set command takes it from there, so the create has to come earlier in the stream.
// No answer is sent for any of them, and the client can go on recording with the record alone.
bool GfxDeviceWorker::ExecuteStateCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_InvalidateState:
            device.InvalidateState();
            return true;
        case kGfxCmd_SetMaxBufferedFrames:
            device.SetMaxBufferedFrames(Read<int32_t>(stream));
            return true;
        case kGfxCmd_Clear:
        {
            const GfxCmdClear clear = Read<GfxCmdClear>(stream);
            device.Clear(clear.clearFlags, clear.color, clear.depth, clear.stencil);
            // The arguments were copied to a local, so their bytes can go back to the writer now.
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetUserBackfaceMode:
            device.SetUserBackfaceMode(ReadBool(stream));
            return true;
        case kGfxCmd_SetInvertProjectionMatrix:
            device.SetInvertProjectionMatrix(ReadBool(stream));
            return true;
        case kGfxCmd_CreateBlendState:
        {
            // The record plays two parts: it is the description from which the device makes the
            // state, and the place where the result is kept for later set commands. The depth,
            // stencil and raster states below work the same way.
            ClientDeviceBlendState* record = Read<ClientDeviceBlendState*>(stream);
            if (record != nullptr)
                record->internalState = device.CreateBlendState(*record);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateDepthState:
        {
            ClientDeviceDepthState* record = Read<ClientDeviceDepthState*>(stream);
            if (record != nullptr)
                record->internalState = device.CreateDepthState(*record);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateStencilState:
        {
            ClientDeviceStencilState* record = Read<ClientDeviceStencilState*>(stream);
            if (record != nullptr)
                record->internalState = device.CreateStencilState(*record);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateRasterState:
        {
            ClientDeviceRasterState* record = Read<ClientDeviceRasterState*>(stream);
            if (record != nullptr)
                record->internalState = device.CreateRasterState(*record);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetBlendState:
        {
            const ClientDeviceBlendState* record = Read<ClientDeviceBlendState*>(stream);
            const float alphaRef = Read<float>(stream);
            // A null record is passed on as a null state; the device call is still made, so the
            // device gets to decide what null stands for. The reference value is read in both
            // cases, which keeps the stream in step.
            device.SetBlendState(record != nullptr ? record->internalState : nullptr, alphaRef);
            return true;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDeviceDepthState* record = Read<ClientDeviceDepthState*>(stream);
            device.SetDepthState(record != nullptr ? record->internalState : nullptr);
            return true;
        }
        case kGfxCmd_SetStencilState:
        {
            const ClientDeviceStencilState* record = Read<ClientDeviceStencilState*>(stream);
            const int stencilRef = Read<int32_t>(stream);
            device.SetStencilState(record != nullptr ? record->internalState : nullptr, stencilRef);
            return true;
        }
        case kGfxCmd_SetRasterState:
        {
            const ClientDeviceRasterState* record = Read<ClientDeviceRasterState*>(stream);
            device.SetRasterState(record != nullptr ? record->internalState : nullptr);
            return true;
        }
        case kGfxCmd_SetSRGBWrite:
            device.SetSRGBWrite(ReadBool(stream));
            return true;
        case kGfxCmd_SetWorldMatrix:
        case kGfxCmd_SetViewMatrix:
        case kGfxCmd_SetProjectionMatrix:
        {
            // The matrix is used in place without a copy, which works because nothing more is read
            // from the stream until the device call is over. If there is no block, the device
            // keeps its matrix, yet the command counts as handled.
            const float* matrix = static_cast<const float*>(stream.GetReadDataPointer(sizeof(GfxCmdMatrix), alignof(GfxCmdMatrix)));
            if (matrix == nullptr)
                return true;
            if (command == kGfxCmd_SetWorldMatrix)
                device.SetWorldMatrix(matrix);
            else if (command == kGfxCmd_SetViewMatrix)
                device.SetViewMatrix(matrix);
            else
                device.SetProjectionMatrix(Matrix4x4f(matrix));
            return true;
        }
        case kGfxCmd_SetInverseScale:
            device.SetInverseScale(Read<float>(stream));
            return true;
        case kGfxCmd_SetNormalizationBackface:
        {
            const GfxCmdSetNormalizationBackface record = Read<GfxCmdSetNormalizationBackface>(stream);
            device.SetNormalizationBackface((NormalizationMode)record.mode, record.backface != 0);
            return true;
        }
        case kGfxCmd_SetFFLighting:
        {
            const GfxCmdSetFFLighting record = Read<GfxCmdSetFFLighting>(stream);
            device.SetFFLighting(record.on != 0, record.separateSpecular != 0, (ColorMaterialMode)record.colorMaterial);
            return true;
        }
        case kGfxCmd_SetMaterial:
        {
            const GfxCmdSetMaterial record = Read<GfxCmdSetMaterial>(stream);
            device.SetMaterial(record.ambient, record.diffuse, record.specular, record.emissive, record.shininess);
            return true;
        }
        case kGfxCmd_SetColor:
            device.SetColor(Read<GfxCmdFloat4>(stream).v);
            return true;
        case kGfxCmd_SetViewport:
        {
            const GfxCmdInt4 rect = Read<GfxCmdInt4>(stream);
            device.SetViewport(rect.v[0], rect.v[1], rect.v[2], rect.v[3]);
            return true;
        }
        case kGfxCmd_SetScissorRect:
        {
            const GfxCmdInt4 rect = Read<GfxCmdInt4>(stream);
            device.SetScissorRect(rect.v[0], rect.v[1], rect.v[2], rect.v[3]);
            return true;
        }
        case kGfxCmd_DisableScissor:
            device.DisableScissor();
            return true;
        case kGfxCmd_SetWireframe:
            device.SetWireframe(ReadBool(stream));
            return true;
        case kGfxCmd_SetConstantBufferInfo:
        {
            // The two values are read into locals in separate statements on purpose: as arguments
            // of one call, C++ would not fix the order of the two reads, and the values could end
            // up swapped. The same goes for other commands that read several single values.
            const int first = Read<int32_t>(stream);
            const int second = Read<int32_t>(stream);
            device.SetConstantBufferInfo(first, second);
            return true;
        }
        case kGfxCmd_DisableLights:
            device.DisableLights(Read<int32_t>(stream));
            return true;
        case kGfxCmd_SetLight:
        {
            const int light = Read<int32_t>(stream);
            const GfxVertexLight data = Read<GfxVertexLight>(stream);
            device.SetLight(light, data);
            return true;
        }
        case kGfxCmd_SetAmbient:
            device.SetAmbient(Read<GfxCmdFloat4>(stream).v);
            return true;
        case kGfxCmd_EnableFog:
            device.EnableFog(Read<GfxFogParams>(stream));
            return true;
        case kGfxCmd_DisableFog:
            device.DisableFog();
            return true;
        default:
            return false;
    }
}

// Commands on texture combiners, textures, programs, surfaces, vertex buffers and skin data. Where
// a delete command names a client record, the worker frees that record, after the commands
// recorded earlier have used it. The client must therefore not touch a record once it has sent the
// delete, nor name it in a later command.
bool GfxDeviceWorker::ExecuteResourceCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_CreateTextureCombiners:
        {
            ClientDeviceTextureCombiners* record = Read<ClientDeviceTextureCombiners*>(stream);
            const GfxCmdCreateTextureCombiners args = Read<GfxCmdCreateTextureCombiners>(stream);
            if (record != nullptr)
                record->internalHandle = device.CreateTextureCombiners(args.count, record->bindings, nullptr, args.hasVertexColorOrLighting != 0, args.usesAddSpecular != 0);
            return true;
        }
        case kGfxCmd_DeleteTextureCombiners:
        {
            ClientDeviceTextureCombiners* record = Read<ClientDeviceTextureCombiners*>(stream);
            if (record != nullptr)
                device.DeleteTextureCombiners(record->internalHandle);
            // The record is freed after its handle has been used to delete the real combiners.
            DestroyClientDeviceTextureCombiners(record);
            return true;
        }
        case kGfxCmd_SetTextureCombiners:
        {
            const ClientDeviceTextureCombiners* record = Read<ClientDeviceTextureCombiners*>(stream);
            // The number of entries is not sent. It comes from the client's record and has to
            // equal the number the writer used, or the reads below take too much or too little. A
            // null record counts as no entries.
            const int count = record != nullptr ? std::max(record->count, 0) : 0;
            // Both arrays are in the stream whether or not the combiners exist.
            TexEnvData* environments = reinterpret_cast<TexEnvData*>(GetScratch(sizeof(TexEnvData) * count));
            // The environments are copied aside because reading the colours may give their block
            // back to the writer. The colours are the last thing read, so they can be used in
            // place.
            ReadInto(stream, environments, sizeof(TexEnvData) * count, 4);
            const Vector4f* colors = static_cast<const Vector4f*>(stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)(sizeof(Vector4f) * count), 4));
            if (record != nullptr && record->internalHandle.IsValid())
                device.SetTextureCombinersThreadable(record->internalHandle, environments, colors);
            return true;
        }
        case kGfxCmd_SetTexture:
        {
            const GfxCmdSetTexture args = Read<GfxCmdSetTexture>(stream);
            device.SetTexture((ShaderType)args.shaderType, args.unit, args.samplerUnit, args.texture, (TextureDimension)args.dimension, args.bias);
            return true;
        }
        case kGfxCmd_SetTextureParams:
        {
            const GfxCmdSetTextureParams args = Read<GfxCmdSetTextureParams>(stream);
            device.SetTextureParams(args.texture, (TextureDimension)args.dimension, (TextureFilterMode)args.filter, (TextureWrapMode)args.wrap, args.anisoLevel, args.hasMipMap != 0, (TextureColorSpace)args.colorSpace);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetTextureTransform:
        {
            const GfxCmdSetTextureTransform args = Read<GfxCmdSetTextureTransform>(stream);
            device.SetTextureTransform(args.unit, (TextureDimension)args.dimension, (TexGenMode)args.texGen, args.identity != 0, args.matrix);
            return true;
        }
        case kGfxCmd_SetTextureName:
        {
            const GfxCmdSetTextureName args = Read<GfxCmdSetTextureName>(stream);
            const int length = std::max(args.length, 0);
            const char* name = static_cast<const char*>(stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)length, 1));
            // The name is used in place as a C string, so its closing zero must be among the bytes
            // sent: a name of four letters needs a length of 5. The length is compared with 0
            // before the last byte is looked at, because an empty name would otherwise be indexed
            // at -1.
            if (name == nullptr || length == 0 || name[length - 1] != '\0')
            {
                ErrorString(Format("SetTextureName: the name of texture %u is not terminated within its %d bytes", args.texture, args.length));
                return true;
            }
            device.SetTextureName(args.texture, name);
            return true;
        }
        case kGfxCmd_SetMaterialProperties:
        {
            // Rebuilds a property block from its flat form: the two counts, then propertyCount
            // descriptors, then a single array of floatCount values. Each descriptor points into
            // that array by its offset, counted in floats.
            const GfxCmdSetMaterialProperties counts = Read<GfxCmdSetMaterialProperties>(stream);
            const int propertyCount = std::max(counts.propertyCount, 0);
            const int floatCount = std::max(counts.floatCount, 0);
            // The descriptors go to scratch, since the values are read after them and that read
            // may give the descriptors' block back. The values are read last and used in place.
            GfxCmdMaterialProperty* properties = reinterpret_cast<GfxCmdMaterialProperty*>(GetScratch(sizeof(GfxCmdMaterialProperty) * propertyCount));
            ReadInto(stream, properties, sizeof(GfxCmdMaterialProperty) * propertyCount, 4);
            const float* values = static_cast<const float*>(stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)(sizeof(float) * floatCount), 4));
            MaterialPropertyBlock block;
            for (int i = 0; i < propertyCount && values != nullptr; ++i)
            {
                const GfxCmdMaterialProperty& property = properties[i];
                const int arraySize = std::max(property.arraySize, 1);
                // The product is taken in 64 bits so that large dimensions do not wrap. A 4 by 4
                // matrix needs 16 values; if 20 were sent, offsets 0 to 4 pass and 5 is refused,
                // as 5 > 20 - 16. If a property needs more values than were sent, the right side
                // is negative and no offset passes.
                const int64_t valueCount = (int64_t)property.rows * property.cols * arraySize;
                if (property.offset < 0 || property.offset > floatCount - valueCount)
                {
                    ErrorString(Format("SetMaterialProperties: property %d reads past the %d values sent", property.nameIndex, floatCount));
                    // Just this property is left out; the others still go into the block and are
                    // applied.
                    continue;
                }
                Tintcraft::FastPropertyName name;
                name.index = property.nameIndex;
                if (property.texDim > kTexDimNone)
                {
                    // A texture's id lies in the value array as raw bytes and not as a float
                    // number, so it is copied bit for bit and not converted.
                    TextureID texture;
                    memcpy(&texture, values + property.offset, sizeof(texture));
                    block.AddPropertyTexture(name, (TextureDimension)property.texDim, texture);
                }
                else
                    block.AddProperty(name, values + property.offset, property.rows, property.cols, arraySize);
            }
            device.SetMaterialProperties(block);
            return true;
        }
        case kGfxCmd_CreateGpuProgram:
        {
            const GfxCmdCreateGpuProgram args = Read<GfxCmdCreateGpuProgram>(stream);
            // The source, output and result all point into the client's memory. They have to stay
            // valid and untouched until the signal below, which is what the client waits for. A
            // null source is compiled as an empty text.
            GpuProgram* program = device.CreateGpuProgram(std::string(args.source != nullptr ? args.source : ""), *args.output);
            if (args.result != nullptr)
                *args.result = program;
            stream.ReadReleaseData();
            // Signalling comes last: the client may go on at once, so the result must be written
            // by then.
            Signal();
            return true;
        }
        case kGfxCmd_SetShadersMainThread:
        {
            const GfxCmdSetShaders args = Read<GfxCmdSetShaders>(stream);
            size_t total = 0;
            for (int32_t size : args.paramsBufferSize)
                total += size > 0 ? (size_t)size : 0;
            // The buffer is sized for all stages before the first copy, because growing it later
            // could move it and leave the earlier stage pointers dangling. Sizes of 64, 0 and 32
            // give 96 bytes, with the used stages at offsets 0 and 64 and a null pointer for the
            // empty one.
            uint8_t* buffers = GetScratch(total);
            const uint8_t* stageBuffers[kShaderTypeCount] = {};
            size_t offset = 0;
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                if (args.paramsBufferSize[stage] <= 0)
                    continue;
                ReadInto(stream, buffers + offset, (size_t)args.paramsBufferSize[stage], 1);
                stageBuffers[stage] = buffers + offset;
                offset += (size_t)args.paramsBufferSize[stage];
            }
            GpuProgram* programs[kShaderTypeCount];
            const GpuProgramParameters* params[kShaderTypeCount];
            for (int stage = 0; stage < kShaderTypeCount; ++stage)
            {
                programs[stage] = args.programs[stage];
                params[stage] = args.params[stage];
            }
            device.SetShadersThreadable(programs, params, stageBuffers);
            return true;
        }
        case kGfxCmd_CreateShaderParameters:
        {
            const GfxCmdCreateShaderParameters args = Read<GfxCmdCreateShaderParameters>(stream);
            device.CreateShaderParameters(args.program, (FogMode)args.fogMode);
            Signal();
            return true;
        }
        case kGfxCmd_DestroySubProgram:
            device.DestroySubProgram(Read<Tintcraft::SubProgram*>(stream));
            return true;
        case kGfxCmd_CreateRenderColorSurface:
        {
            ClientDeviceRenderSurface* record = Read<ClientDeviceRenderSurface*>(stream);
            const GfxCmdCreateRenderColorSurface args = Read<GfxCmdCreateRenderColorSurface>(stream);
            const RenderSurfaceHandle handle = device.CreateRenderColorSurface(args.texture, args.width, args.height, args.samples, args.depth, (TextureDimension)args.dimension, (RenderTextureFormat)args.format, args.createFlags);
            if (record != nullptr)
                record->internalHandle = handle;
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateRenderDepthSurface:
        {
            ClientDeviceRenderSurface* record = Read<ClientDeviceRenderSurface*>(stream);
            const GfxCmdCreateRenderDepthSurface args = Read<GfxCmdCreateRenderDepthSurface>(stream);
            const RenderSurfaceHandle handle = device.CreateRenderDepthSurface(args.texture, args.width, args.height, args.samples, (TextureDimension)args.dimension, (DepthBufferFormat)args.depthFormat, args.createFlags);
            if (record != nullptr)
                record->internalHandle = handle;
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DestroyRenderSurface:
        {
            ClientDeviceRenderSurface* record = Read<ClientDeviceRenderSurface*>(stream);
            // The handle is copied out of the record, so the device works on the copy and the
            // record can be freed right afterwards. A null record still leads to a device call,
            // with a default handle.
            RenderSurfaceHandle handle = RealSurface(record);
            device.DestroyRenderSurface(handle);
            KORVA_DELETE(record, kMemGfxThread);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DiscardContents:
        {
            RenderSurfaceHandle handle = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
            device.DiscardContents(handle);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ResolveColorSurface:
        {
            const RenderSurfaceHandle source = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
            const RenderSurfaceHandle destination = RealSurface(Read<ClientDeviceRenderSurface*>(stream));
            device.ResolveColorSurface(source, destination);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ResolveDepthIntoTexture:
        {
            const GfxCmdSurfacePair pair = Read<GfxCmdSurfacePair>(stream);
            device.ResolveDepthIntoTexture(RealSurface(pair.first), RealSurface(pair.second));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetSurfaceFlags:
        {
            const GfxCmdSetSurfaceFlags args = Read<GfxCmdSetSurfaceFlags>(stream);
            device.SetSurfaceFlags(RealSurface(args.surface), args.flags, args.keepFlags);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTexture2D:
        {
            const GfxCmdUploadTexture2D args = Read<GfxCmdUploadTexture2D>(stream);
            const int size = std::max(args.dataSize, 0);
            // The device takes a writable pointer, hence the cast. The block may lie in the ring,
            // in scratch or in a display list's own memory, and it is given back right after the
            // call, so the device must be finished with the bytes when the call returns. The other
            // uploads follow the same pattern.
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, (size_t)size)));
            device.UploadTexture2D(args.texture, (TextureDimension)args.dimension, data, size, args.width, args.height, args.format, args.mipCount, args.uploadFlags, args.skipMipLevels, (TextureUsageMode)args.usageMode, (TextureColorSpace)args.colorSpace);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTextureSubData2D:
        {
            const GfxCmdUploadTextureSubData2D args = Read<GfxCmdUploadTextureSubData2D>(stream);
            const int size = std::max(args.dataSize, 0);
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, (size_t)size)));
            device.UploadTextureSubData2D(args.texture, data, size, args.mipLevel, args.x, args.y, args.width, args.height, args.format, (TextureColorSpace)args.colorSpace);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTextureCube:
        {
            const GfxCmdUploadTextureCube args = Read<GfxCmdUploadTextureCube>(stream);
            const int size = std::max(args.dataSize, 0);
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, (size_t)size)));
            device.UploadTextureCube(args.texture, data, size, args.faceDataSize, args.size, args.format, args.mipCount, args.uploadFlags, (TextureColorSpace)args.colorSpace);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UploadTexture3D:
        {
            const GfxCmdUploadTexture3D args = Read<GfxCmdUploadTexture3D>(stream);
            const int size = std::max(args.dataSize, 0);
            uint8_t* data = static_cast<uint8_t*>(const_cast<void*>(ReadBufferData(stream, (size_t)size)));
            device.UploadTexture3D(args.texture, data, size, args.width, args.height, args.depth, args.format, args.mipCount, args.uploadFlags);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DeleteTexture:
            device.DeleteTexture(Read<uint32_t>(stream));
            stream.ReadReleaseData();
            return true;
        case kGfxCmd_VBO_UpdateVertexData:
        {
            ClientDeviceVBO* record = Read<ClientDeviceVBO*>(stream);
            // The buffer pointer sent by the client is used as a mark and not as an address to
            // read from: if it is not null, bufferSize bytes follow in the stream. It is then
            // replaced with the address where those bytes arrived.
            GfxCmdVertexBufferData vertices = Read<GfxCmdVertexBufferData>(stream);
            if (vertices.buffer != nullptr)
                vertices.buffer = const_cast<void*>(ReadBufferData(stream, vertices.bufferSize));
            // The payload has been read by now even if the record has no real buffer. Testing for
            // the buffer before reading would leave the bytes in the stream, to be taken for the
            // next command.
            if (VBO* vbo = RealVBO(record))
                vbo->UpdateVertexData(AsVertices(vertices));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_VBO_UpdateIndexData:
        {
            ClientDeviceVBO* record = Read<ClientDeviceVBO*>(stream);
            const int count = std::max(Read<int32_t>(stream), 0);
            GfxCmdIndexBufferData indices;
            indices.further = Read<uint32_t>(stream);
            indices.count = (uint32_t)count;
            // Indices are 16 bits wide, so 300 of them make a payload of 600 bytes.
            indices.indices = ReadBufferData(stream, (size_t)count * 2);
            if (VBO* vbo = RealVBO(record))
                vbo->UpdateIndexData(AsIndices(indices));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_VBO_Recreate:
            if (VBO* vbo = RealVBO(Read<ClientDeviceVBO*>(stream)))
                vbo->Recreate();
            return true;
        case kGfxCmd_VBO_UnmapVertexStream:
        {
            // Despite its name, this command maps, fills and unmaps the real stream in one go. The
            // bytes follow the record in chunks, so the record's own place is given back before
            // they are read.
            const GfxCmdVBOUnmapVertexStream args = Read<GfxCmdVBOUnmapVertexStream>(stream);
            stream.ReadReleaseData();
            VBO* vbo = RealVBO(args.vbo);
            VertexStreamData mapped;
            if (vbo == nullptr || !device.IsValidState() || !vbo->MapVertexStream(mapped, args.stream))
            {
                if (vbo != nullptr && device.IsValidState())
                    ErrorString("Failed to map vertex stream!");
                // With a null destination the bytes are read and dropped, so the reader still ends
                // up at the next command. An error is reported only if there was a buffer and a
                // valid device, that is, if the mapping itself failed.
                stream.ReadStreamingData(nullptr, args.size, kStreamAlignment, kStreamChunkSize);
                return true;
            }
            // Bytes that fit go straight into the mapped memory. A stream of 100 vertices with a
            // stride of 32 holds 3200 bytes; if 3300 are sent, they all pass through scratch, so
            // the stream stays in step, and the first 3200 are copied.
            const size_t capacity = (size_t)mapped.stride * mapped.vertexCount;
            if (args.size <= capacity)
                stream.ReadStreamingData(mapped.buffer, args.size, kStreamAlignment, kStreamChunkSize);
            else
            {
                ErrorString(Format("UnmapVertexStream: %u bytes sent for a stream of %u bytes; the rest is dropped", args.size, (unsigned)capacity));
                uint8_t* scratch = GetScratch(args.size);
                stream.ReadStreamingData(scratch, args.size, kStreamAlignment, kStreamChunkSize);
                memcpy(mapped.buffer, scratch, capacity);
            }
            vbo->UnmapVertexStream(args.stream);
            return true;
        }
        case kGfxCmd_VBO_SetVertexStreamMode:
        {
            const GfxCmdVBOSetVertexStreamMode args = Read<GfxCmdVBOSetVertexStreamMode>(stream);
            if (VBO* vbo = RealVBO(args.vbo))
                vbo->SetVertexStreamMode(args.stream, (VBO::StreamMode)args.mode);
            return true;
        }
        case kGfxCmd_VBO_SetIndicesDynamic:
        {
            const GfxCmdVBOSetIndicesDynamic args = Read<GfxCmdVBOSetIndicesDynamic>(stream);
            if (VBO* vbo = RealVBO(args.vbo))
                vbo->SetIndicesDynamic(args.dynamic != 0);
            return true;
        }
        case kGfxCmd_VBO_Create:
        {
            ClientDeviceVBO* record = Read<ClientDeviceVBO*>(stream);
            VBO* vbo = device.CreateVBO();
            if (record != nullptr)
                record->internalVBO = vbo;
            return true;
        }
        case kGfxCmd_VBO_Delete:
        {
            ClientDeviceVBO* record = Read<ClientDeviceVBO*>(stream);
            if (VBO* vbo = RealVBO(record))
                device.DeleteVBO(vbo);
            KORVA_DELETE(record, kMemGfxThread);
            return true;
        }
        case kGfxCmd_VBO_UseAsStreamOutput:
            if (VBO* vbo = RealVBO(Read<ClientDeviceVBO*>(stream)))
                vbo->UseAsStreamOutput();
            return true;
        case kGfxCmd_DeleteGPUSkinningInfo:
            device.DeleteGPUSkinningInfo(Read<GPUSkinningInfo*>(stream));
            return true;
        case kGfxCmd_SkinOnGPU:
        {
            GPUSkinningInfo* info = Read<GPUSkinningInfo*>(stream);
            // The value is not needed here but has to be read: it lies between the info pointer
            // and the flag, and without this read the flag would be taken from its bytes.
            Read<ClientDeviceVBO*>(stream);
            const bool lastThisFrame = Read<uint8_t>(stream) != 0;
            device.SkinOnGPU(info, lastThisFrame);
            return true;
        }
        case kGfxCmd_UpdateSkinSourceData:
        {
            GPUSkinningInfo* info = Read<GPUSkinningInfo*>(stream);
            // Vertices and influences are sent as bare pointers and not as copies, so the client's
            // arrays must stay valid and unchanged at least until this command has run.
            const void* vertices = Read<const void*>(stream);
            const BoneInfluence* influences = Read<const BoneInfluence*>(stream);
            const bool dirty = Read<uint8_t>(stream) != 0;
            device.UpdateSkinSourceData(info, vertices, influences, dirty);
            return true;
        }
        case kGfxCmd_UpdateSkinBonePoses:
        {
            GPUSkinningInfo* info = Read<GPUSkinningInfo*>(stream);
            const int count = std::max(Read<int32_t>(stream), 0);
            const Matrix4x4f* poses = static_cast<const Matrix4x4f*>(stream.GetReadDataPointer((ThreadedStreamBuffer::size_type)(sizeof(Matrix4x4f) * count), 4));
            // If no block arrived, the count is passed as zero to go with the null pointer, so the
            // two stay consistent for the device.
            device.UpdateSkinBonePoses(info, poses != nullptr ? count : 0, poses);
            return true;
        }
        default:
            return false;
    }
}

// Maps the real vertex stream of one mesh and gives the mesh to a job, which writes the skinned
// vertices straight into the mapped memory. The stream must therefore stay mapped until
// EndSkinning has waited for the jobs. Without a scheduler the job function is called right here,
// and the mesh is done when this returns.
void GfxDeviceWorker::SkinMesh(ThreadedStreamBuffer& stream)
{
    // The job is given the address of this entry, so the container must not move its entries when
    // more meshes are added. An entry also stays in the queue when the mapping below fails;
    // EndSkinning releases it with the others.
    m_SkinInfos.push_back(Read<SkinMeshInfo>(stream));
    SkinMeshInfo& info = m_SkinInfos.back();
    VBO* vbo = RealVBO(Read<ClientDeviceVBO*>(stream));
    stream.ReadReleaseData();
    VertexStreamData mapped;
    if (vbo == nullptr || !vbo->MapVertexStream(mapped, 0))
        return;
    info.outVertices = mapped.buffer;
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr)
        scheduler->SubmitJob(m_SkinJobGroup, GetDeformSkinnedMeshJob(), &info, nullptr);
    else
        GetDeformSkinnedMeshJob()(&info);
    // A buffer gets on this list only after its mapping succeeded, so EndSkinning does not unmap a
    // stream that was never mapped.
    m_MappedSkinVBOs.push_back(vbo);
}

// The wait comes first, because the jobs read the queued entries and write into the mapped
// buffers; releasing or unmapping earlier would take the memory away from a running job.
// Afterwards the group is marked closed with -1 and both lists are emptied, so a second call finds
// nothing to do.
void GfxDeviceWorker::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    if (scheduler != nullptr && m_SkinJobGroup >= 0)
        scheduler->WaitForGroup(m_SkinJobGroup);
    m_SkinJobGroup = -1;
    for (const SkinMeshInfo& info : m_SkinInfos)
        info.Release();
    m_SkinInfos.clear();
    for (VBO* vbo : m_MappedSkinVBOs)
        vbo->UnmapVertexStream(0);
    m_MappedSkinVBOs.clear();
}

// Commands that draw or prepare a draw: skinning, batching, render targets, immediate mode, image
// reads, dynamic chunks and display lists. If a record has no real buffer, the draw is left out,
// but the arguments and the payload behind them are still read, so that the stream stays in step.
bool GfxDeviceWorker::ExecuteDrawCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_BeginSkinning:
        {
            // The count sizes the job group; a negative one is taken as zero. Without a scheduler
            // the group stays -1, and SkinMesh does the work itself.
            const int count = std::max(Read<int32_t>(stream), 0);
            // A group left open by a stream without its end is finished first.
            if (m_SkinJobGroup >= 0 || !m_SkinInfos.empty())
                EndSkinning();
            JobScheduler* scheduler = GetJobScheduler();
            m_SkinJobGroup = scheduler != nullptr ? scheduler->BeginGroup(count) : -1;
            return true;
        }
        case kGfxCmd_SkinMesh:
            SkinMesh(stream);
            return true;
        case kGfxCmd_EndSkinning:
            EndSkinning();
            return true;
        case kGfxCmd_BeginStaticBatching:
        {
            const GfxCmdBeginStaticBatching args = Read<GfxCmdBeginStaticBatching>(stream);
            // This sample stays open across commands, from the begin to the end of the batch. The
            // flag records that, so a second begin without an end between them does not open
            // another sample, and an end without a begin does not close one that belongs to
            // somebody else.
            if (!m_InBatchSample)
                PROFILER_BEGIN(gWorkerDrawStaticBatch, nullptr);
            m_InBatchSample = true;
            device.BeginStaticBatching(AsChannels(args.channels), (GfxPrimitiveType)args.topology);
            return true;
        }
        case kGfxCmd_StaticBatchMesh:
        {
            // The mesh's indices follow the record: the caller may change its own copy at once.
            GfxCmdStaticBatchMesh args = Read<GfxCmdStaticBatchMesh>(stream);
            if (args.indices.indices != nullptr)
            {
                // As with vertex data, the client's pointer just says that indices follow. The
                // indices sent are those of this mesh alone, starting with the first one used, so
                // the byte offset into the client's full array no longer applies and becomes zero.
                args.indices.indices = ReadBufferData(stream, (size_t)args.indexCount * sizeof(uint16_t));
                args.firstIndexByte = 0;
            }
            device.StaticBatchMesh(args.firstVertex, args.vertexCount, AsIndices(args.indices), args.firstIndexByte, args.indexCount);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_EndStaticBatching:
        {
            const GfxCmdEndStaticBatching args = Read<GfxCmdEndStaticBatching>(stream);
            if (VBO* vbo = RealVBO(args.vbo))
                device.EndStaticBatching(*vbo, args.matrix, (TransformType)args.transformType, args.further);
            if (m_InBatchSample)
                PROFILER_END;
            m_InBatchSample = false;
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_BeginDynamicBatching:
        {
            const GfxCmdBeginDynamicBatching args = Read<GfxCmdBeginDynamicBatching>(stream);
            if (!m_InBatchSample)
                PROFILER_BEGIN(gWorkerDrawDynamicBatch, nullptr);
            m_InBatchSample = true;
            device.BeginDynamicBatching(AsChannels(args.channels), args.channelMask, (size_t)args.maxVertices, (size_t)args.maxIndices, (GfxPrimitiveType)args.topology);
            return true;
        }
        case kGfxCmd_DynamicBatchMesh:
        {
            // The vertex block and then the mesh's indices follow the record. The vertices are
            // kept aside: reading the indices may give their place in the ring back.
            GfxCmdDynamicBatchMesh args = Read<GfxCmdDynamicBatchMesh>(stream);
            if (args.vertices.buffer != nullptr)
            {
                const void* vertices = ReadBufferData(stream, args.vertices.bufferSize);
                // The vertices get an array of their own and not the scratch buffer, since a large
                // index block is collected in scratch by the next ReadBufferData and would
                // overwrite them.
                m_BatchVertices.resize_uninitialized(args.vertices.bufferSize);
                if (vertices != nullptr && args.vertices.bufferSize != 0)
                    memcpy(m_BatchVertices.data(), vertices, args.vertices.bufferSize);
                args.vertices.buffer = m_BatchVertices.data();
            }
            if (args.indices.indices != nullptr)
            {
                args.indices.indices = ReadBufferData(stream, (size_t)args.indexCount * sizeof(uint16_t));
                args.firstIndexByte = 0;
            }
            device.DynamicBatchMesh(args.matrix, AsVertices(args.vertices), args.firstVertex, args.vertexCount, AsIndices(args.indices), args.firstIndexByte, args.indexCount);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DynamicBatchSprite:
        {
            // The sprite's counts, vertices and indices follow the record.
            const GfxCmdDynamicBatchSprite args = Read<GfxCmdDynamicBatchSprite>(stream);
            // Both lists are copied out: reading the indices may reuse the vertices' block.
            SpriteRenderData& sprite = m_BatchSprite;
            // The sprite pointer is a mark as well: its contents come from the stream and are
            // rebuilt in m_BatchSprite. The client's sprite is not read here, so it may change
            // once the command has been recorded. A null pointer means nothing follows, and null
            // is passed on to the device.
            if (args.sprite != nullptr)
            {
                const GfxCmdSpriteCounts counts = Read<GfxCmdSpriteCounts>(stream);
                const size_t vertexBytes = (size_t)counts.vertexCount * sizeof(SpriteVertex);
                const void* vertices = ReadBufferData(stream, vertexBytes);
                // If a block does not arrive, the list is made empty, so the device does not draw
                // what is left of the sprite before.
                sprite.vertices.resize_uninitialized(vertices != nullptr ? counts.vertexCount : 0);
                if (!sprite.vertices.empty())
                    memcpy(sprite.vertices.data(), vertices, vertexBytes);
                const size_t indexBytes = (size_t)counts.indexCount * sizeof(uint16_t);
                const void* indices = ReadBufferData(stream, indexBytes);
                sprite.indices.resize_uninitialized(indices != nullptr ? counts.indexCount : 0);
                if (!sprite.indices.empty())
                    memcpy(sprite.indices.data(), indices, indexBytes);
            }
            ColorRGBA32 color;
            memcpy(&color, &args.color, sizeof(color));
            device.DynamicBatchSprite(&args.matrix, args.sprite != nullptr ? &sprite : nullptr, color);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_EndDynamicBatching:
            device.EndDynamicBatching((TransformType)Read<int32_t>(stream));
            if (m_InBatchSample)
                PROFILER_END;
            m_InBatchSample = false;
            stream.ReadReleaseData();
            return true;
        case kGfxCmd_AddBatchingStats:
        {
            const GfxCmdAddBatchingStats args = Read<GfxCmdAddBatchingStats>(stream);
            device.AddBatchingStats(args.batchedTris, args.batchedVerts, args.batchedCalls);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_SetRenderTargets:
        case kGfxCmd_SetRenderTargetsWithFlags:
        {
            PROFILER_AUTO(gWorkerSetRenderTarget, nullptr);
            const GfxCmdSetRenderTargets args = Read<GfxCmdSetRenderTargets>(stream);
            // The flags are in the stream for the second command only. Reading them for the plain
            // one would swallow the number of the next command.
            const unsigned int flags = command == kGfxCmd_SetRenderTargetsWithFlags ? Read<uint32_t>(stream) : 0;
            int count = args.colorCount;
            if (count < 0 || count > GfxCmdSetRenderTargets::kMaxColorTargets)
            {
                ErrorString(Format("SetRenderTargets: %d colour targets, at most %d are sent", count, (int)GfxCmdSetRenderTargets::kMaxColorTargets));
                // Both the record's array and the local one below have kMaxColorTargets entries,
                // so a larger count would run past them. The command goes on with the targets that
                // were sent.
                count = std::clamp(count, 0, (int)GfxCmdSetRenderTargets::kMaxColorTargets);
            }
            RenderSurfaceHandle colors[GfxCmdSetRenderTargets::kMaxColorTargets];
            for (int i = 0; i < count; ++i)
            {
                colors[i] = RealSurface(args.colorSurfaces[i]);
                // A target without a valid real surface stands for the back buffer. Which surface
                // that is gets looked up now, when the command runs, and not when the client
                // recorded it. The depth surface is treated the same way.
                if (!colors[i].IsValid())
                    colors[i] = RenderSurfaceHandle(device.GetBackBufferColorSurface());
            }
            RenderSurfaceHandle depth = RealSurface(args.depthSurface);
            if (!depth.IsValid())
                depth = RenderSurfaceHandle(device.GetBackBufferDepthSurface());
            if (command == kGfxCmd_SetRenderTargetsWithFlags)
                device.SetRenderTargets(count, colors, depth, args.mipLevel, (CubemapFace)args.face, flags);
            else
                device.SetRenderTargets(count, colors, depth, args.mipLevel, (CubemapFace)args.face);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateVertex:
        {
            const GfxCmdFloat3 v = Read<GfxCmdFloat3>(stream);
            device.ImmediateVertex(v.v[0], v.v[1], v.v[2]);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateNormal:
        {
            const GfxCmdFloat3 v = Read<GfxCmdFloat3>(stream);
            device.ImmediateNormal(v.v[0], v.v[1], v.v[2]);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateColor:
        {
            const GfxCmdFloat4 c = Read<GfxCmdFloat4>(stream);
            device.ImmediateColor(c.v[0], c.v[1], c.v[2], c.v[3]);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateTexCoordAll:
        {
            const GfxCmdFloat3 v = Read<GfxCmdFloat3>(stream);
            device.ImmediateTexCoordAll(v.v[0], v.v[1], v.v[2]);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            const int unit = Read<int32_t>(stream);
            const GfxCmdFloat3 v = Read<GfxCmdFloat3>(stream);
            device.ImmediateTexCoord(unit, v.v[0], v.v[1], v.v[2]);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_ImmediateBegin:
            device.ImmediateBegin((GfxPrimitiveType)Read<int32_t>(stream));
            return true;
        case kGfxCmd_ImmediateEnd:
            device.ImmediateEnd();
            stream.ReadReleaseData();
            return true;
        case kGfxCmd_CaptureScreenshot:
        {
            const GfxCmdCaptureScreenshot args = Read<GfxCmdCaptureScreenshot>(stream);
            // The pixels and the result go straight into the client's memory, so both must stay
            // valid until the signal. The result is written before it, since the client may read
            // it as soon as it wakes.
            const bool ok = device.CaptureScreenshot(args.left, args.bottom, args.width, args.height, args.rgba32);
            if (args.result != nullptr)
                *args.result = ok;
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_ReadbackImage:
        {
            const GfxCmdReadbackImage args = Read<GfxCmdReadbackImage>(stream);
            // A null image counts as a failure without asking the device. The result and the
            // signal are still sent, so the waiting client is not left hanging.
            const bool ok = args.image != nullptr && device.ReadbackImage(*args.image, args.left, args.bottom, args.width, args.height, args.destX, args.destY);
            if (args.result != nullptr)
                *args.result = ok;
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_GrabIntoRenderTexture:
        {
            const GfxCmdGrabIntoRenderTexture args = Read<GfxCmdGrabIntoRenderTexture>(stream);
            device.GrabIntoRenderTexture(RealSurface(args.color), RealSurface(args.depth), args.x, args.y, args.width, args.height);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_VBO_DrawVBO:
        {
            PROFILER_AUTO(gWorkerDraw, nullptr);
            const GfxCmdDrawVBO args = Read<GfxCmdDrawVBO>(stream);
            if (VBO* vbo = RealVBO(args.vbo))
                vbo->DrawVBO(AsChannels(args.channels), args.firstIndexByte, args.indexCount, (GfxPrimitiveType)args.topology, args.firstVertex, args.vertexCount);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_VBO_DrawCustomIndexed:
        {
            PROFILER_AUTO(gWorkerDraw, nullptr);
            const GfxCmdDrawCustomIndexed args = Read<GfxCmdDrawCustomIndexed>(stream);
            // The indices of this command come in chunks whatever their size, unlike those read
            // through ReadBufferData, and the writer has to send them that way. At 16 bits each, 6
            // indices take 12 bytes. They are read before the record is looked up, so they are
            // consumed even if there is nothing to draw with.
            uint8_t* indices = GetScratch((size_t)args.indexCount * 2);
            stream.ReadStreamingData(indices, args.indexCount * 2, kStreamAlignment, kStreamChunkSize);
            if (VBO* vbo = RealVBO(args.vbo))
                vbo->DrawCustomIndexed(AsChannels(args.channels), indices, args.indexCount, (GfxPrimitiveType)args.topology, args.vertexRangeBegin, args.vertexRangeEnd, args.drawVertexCount);
            return true;
        }
        case kGfxCmd_DynamicVBO_ReleaseChunk:
        {
            const GfxCmdDynamicVBOChunk args = Read<GfxCmdDynamicVBOChunk>(stream);
            DynamicVBO& dynamicVBO = device.GetDynamicVBO();
            void* vertices = nullptr;
            void* indices = nullptr;
            // A chunk with the mask and counts of the client's chunk is taken from the real
            // dynamic buffer, filled from the stream and released, all in this command. If none
            // can be had, null destinations make the stream drop the bytes. Index bytes follow the
            // vertices only when the index count is above zero.
            const bool gotChunk = dynamicVBO.GetChunk(args.channelMask, args.vertexCount, args.indexCount, (DynamicVBO::RenderMode)args.renderMode, &vertices, &indices);
            stream.ReadStreamingData(gotChunk ? vertices : nullptr, args.vertexCount * args.vertexStride, kStreamAlignment, kStreamChunkSize);
            if (args.indexCount > 0)
                stream.ReadStreamingData(gotChunk ? indices : nullptr, args.indexCount * 2, kStreamAlignment, kStreamChunkSize);
            if (gotChunk)
                dynamicVBO.ReleaseChunk(args.vertexCount, args.indexCount);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DynamicVBO_DrawChunk:
        {
            PROFILER_AUTO(gWorkerDrawDynamic, nullptr);
            const GfxCmdChannelAssigns channels = Read<GfxCmdChannelAssigns>(stream);
            // The command carries nothing but the channels. What is drawn depends on the chunk
            // that an earlier release command left in the dynamic buffer, so the order of the two
            // commands must be kept.
            device.GetDynamicVBO().DrawChunk(AsChannels(channels));
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DisplayList_Call:
        {
            ThreadedDisplayList* displayList = Read<ThreadedDisplayList*>(stream);
            if (displayList == nullptr)
            {
                ErrorString("Display list call without a display list");
                return true;
            }
            // Patch is given the stream that holds the call, not the list's own. It runs before
            // the push, while that stream stands right behind the list pointer, and so before any
            // command of the list.
            displayList->Patch(stream);
            // A call inside a list is played at every replay of that list: the recording owns
            // one reference, and each replay takes one more for the end command to drop.
            if (m_DisplayListDepth > 0)
                displayList->AddRef();
            // This just switches the current stream. The list's commands run in later rounds of
            // the loop, and its end command brings reading back to the stream that made the call.
            PushDisplayList(displayList);
            return true;
        }
        case kGfxCmd_DisplayList_End:
            PopDisplayList();
            return true;
        case kGfxCmd_DrawNullGeometry:
        {
            const GfxPrimitiveType topology = (GfxPrimitiveType)Read<int32_t>(stream);
            const int vertexCount = Read<int32_t>(stream);
            const int instanceCount = Read<int32_t>(stream);
            device.DrawNullGeometry(topology, vertexCount, instanceCount);
            return true;
        }
        case kGfxCmd_DrawNullGeometryIndirect:
        {
            const GfxPrimitiveType topology = (GfxPrimitiveType)Read<int32_t>(stream);
            const ComputeBufferID buffer = (ComputeBufferID)Read<int32_t>(stream);
            const unsigned int offset = Read<uint32_t>(stream);
            device.DrawNullGeometryIndirect(topology, buffer, offset);
            return true;
        }
        default:
            return false;
    }
}

// Commands for frames, fences, statistics, device ownership, the profiler and timer queries. Where
// a client waits for an answer, the result is written first and Signal comes last, because the
// client may go on the moment it is woken.
bool GfxDeviceWorker::ExecuteFrameCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_BeginFrame:
            device.BeginFrame();
            return true;
        case kGfxCmd_EndFrame:
            device.EndFrame();
            return true;
        case kGfxCmd_PresentFrame:
        {
            PROFILER_AUTO(gWorkerPresentFrame, nullptr);
            const bool postEvent = ReadBool(stream);
            const uint32_t frame = Read<uint32_t>(stream);
            device.PresentFrame();
            if (postEvent)
                SignalEvent(kEventPresent);
            m_LastPresentedFrame.store(frame, std::memory_order_release);
            return true;
        }
        case kGfxCmd_HandleInvalidState:
        {
            bool* result = Read<bool*>(stream);
            const bool restored = device.HandleInvalidState();
            if (result != nullptr)
                *result = restored;
            Signal();
            return true;
        }
        case kGfxCmd_FinishRendering:
            device.FinishRendering();
            Signal();
            return true;
        case kGfxCmd_InsertCPUFence:
            // The bytes are given back before the counter rises, so a client that gets past the
            // fence finds the ring free up to this point.
            stream.ReadReleaseData();
            // Releases to the acquiring load in WaitOnCPUFence: what the worker wrote while
            // running the commands before the fence is visible to a client that has seen the new
            // count.
            m_CPUFence.fetch_add(1, std::memory_order_acq_rel);
            return true;
        case kGfxCmd_SetActiveContext:
            device.SetActiveContext(Read<void*>(stream));
            Signal();
            return true;
        case kGfxCmd_ResetFrameStats:
            device.ResetFrameStats();
            return true;
        case kGfxCmd_BeginFrameStats:
            device.GetFrameStats().BeginFrameStats();
            return true;
        case kGfxCmd_EndFrameStats:
            device.GetFrameStats().EndRenderFrameStats();
            return true;
        case kGfxCmd_SaveDrawStats:
            device.SaveDrawStats();
            return true;
        case kGfxCmd_RestoreDrawStats:
            device.RestoreDrawStats();
            return true;
        case kGfxCmd_SynchronizeStats:
        {
            // The texture use is added up before the copy so that the copy includes it. Holding
            // the lock over the whole step lets GetLastFrameStats see either the old set or the
            // new one, but no mixture.
            Mutex::AutoLock lock(m_StatsMutex);
            device.GetFrameStats().AccumulateUsedTextureUsage();
            m_FrameStats = device.GetFrameStats();
            return true;
        }
        // The command is named from the client's side: when the client releases the device, the
        // worker acquires it, and in kGfxCmd_AcquireThreadOwnership below it is the other way
        // round. The signal tells the client that the context has changed hands; neither side may
        // use the device before that.
        case kGfxCmd_ReleaseThreadOwnership:
            device.AcquireThreadOwnership();
            SetRealGfxDeviceThreadOwnership();
            // Remembered for the end of RunGfxDeviceWorker, which must not release a device that
            // the client has taken back in the meantime.
            m_OwnsDevice = true;
            Signal();
            return true;
        case kGfxCmd_AcquireThreadOwnership:
            device.ReleaseThreadOwnership();
            m_OwnsDevice = false;
            Signal();
            return true;
        case kGfxCmd_BeginProfileEvent:
            // The name travels as a bare pointer, so the text must still exist when the worker
            // reaches this command, which can be well after the client recorded it.
            device.BeginProfileEvent(Read<const char*>(stream));
            return true;
        case kGfxCmd_EndProfileEvent:
            device.EndProfileEvent();
            return true;
        case kGfxCmd_ProfileControl:
        {
            // Both numbers are read before the control is looked at, so a control with no case
            // below, or one that ignores the value, still leaves the stream in step.
            const int control = Read<int32_t>(stream);
            const int value = Read<int32_t>(stream);
            switch (control)
            {
                case GfxDevice::kGfxProfBeginFrame:
                    profiler_begin_frame_seperate_thread(value);
                    break;
                case GfxDevice::kGfxProfEndFrame:
                    profiler_end_frame_seperate_thread(value);
                    break;
                case GfxDevice::kGfxProfDisableSampling:
                    profiler_disable_sampling_seperate_thread();
                    break;
                case GfxDevice::kGfxProfSetActive:
                    profiler_set_active_seperate_thread(value != 0);
                    break;
                default:
                    break;
            }
            return true;
        }
        case kGfxCmd_BeginTimerQueries:
        {
            PROFILER_AUTO(gWorkerBeginQueries, nullptr);
            device.BeginTimerQueries();
            // Results of earlier measurements that have become ready are handed out here without
            // waiting, so a client that never sends kGfxCmd_TimerQuery_GetElapsed gets them too.
            PollTimerQueries();
            return true;
        }
        case kGfxCmd_EndTimerQueries:
        {
            PROFILER_AUTO(gWorkerEndQueries, nullptr);
            device.EndTimerQueries();
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_TimerQuery_Create:
        {
            ClientDeviceTimerQuery* query = Read<ClientDeviceTimerQuery*>(stream);
            if (query != nullptr)
                query->internalQuery = device.CreateTimerQuery();
            return true;
        }
        case kGfxCmd_TimerQuery_Delete:
        {
            ClientDeviceTimerQuery* query = Read<ClientDeviceTimerQuery*>(stream);
            if (query == nullptr)
                return true;
            // Out of the queue first: nothing may poll a query after it is gone.
            for (size_t i = 0; i < m_PendingTimerQueries.size(); ++i)
                if (m_PendingTimerQueries[i] == query)
                {
                    m_PendingTimerQueries.erase(m_PendingTimerQueries.begin() + i);
                    break;
                }
            if (query->internalQuery != nullptr)
                device.DeleteTimerQuery(query->internalQuery);
            KORVA_DELETE(query, kMemGfxThread);
            return true;
        }
        case kGfxCmd_TimerQuery_Measure:
        {
            ClientDeviceTimerQuery* query = Read<ClientDeviceTimerQuery*>(stream);
            if (query == nullptr || query->internalQuery == nullptr)
                return true;
            // The query is marked before it enters the queue, and PollNextTimerQuery clears the
            // mark when it takes the query out. A query without a real one behind it returns above
            // and is not marked here, since no poll could ever clear it.
            query->pending.store(true, std::memory_order_relaxed);
            query->internalQuery->Measure();
            m_PendingTimerQueries.push_back(query);
            return true;
        }
        case kGfxCmd_TimerQuery_GetElapsed:
        {
            ClientDeviceTimerQuery* query = Read<ClientDeviceTimerQuery*>(stream);
            const uint32_t flags = Read<uint32_t>(stream);
            const bool waitForGPU = (flags & kTimerQueryWaitForGPU) != 0;
            // Queries finish in the order they were measured: the ones before this go first.
            while (query != nullptr && query->pending.load(std::memory_order_relaxed))
            {
                // With A, B and C measured in that order and C asked for, the rounds take out A,
                // then B, then C; the loop ends when C's own pending turns false. The results of A
                // and B are handed out on the way.
                if (PollNextTimerQuery(waitForGPU))
                    continue;
                // Without the wait bit the front is polled until it is ready; a waiting poll
                // reaches the same result without spinning.
                if (!waitForGPU && PollNextTimerQuery(true))
                    continue;
                // Not even a wait gives a result (its frame is still open): it stays pending.
                break;
            }
            // The signal is sent whether or not a result was found, so the client always wakes up
            // and has to look at pending to learn whether elapsed is valid.
            if ((flags & kTimerQueryWaitForRenderThread) != 0)
                Signal();
            return true;
        }
        case kGfxCmd_InsertCustomMarker:
            device.InsertCustomMarker(Read<int32_t>(stream));
            return true;
        case kGfxCmd_QueryGraphicsCaps:
        {
            const uint8_t* caps = nullptr;
            uint32_t size = 0;
            // Points straight at the plain values inside the worker's GraphicsCaps, which
            // WritebackData then copies to the client. The block has to be smaller than the
            // client's reply slot: one of exactly the slot's size is refused and nothing is sent.
            GetSharedGraphicsCapsBlock(caps, size);
            WritebackData(stream, caps, size);
            return true;
        }
        default:
            return false;
    }
}

// Commands for compute buffers, programs and constant buffers. Data for the device is collected
// from chunks in the scratch buffer, so it lies in one piece when the device call is made and must
// have been used by the time the next command needs the buffer.
bool GfxDeviceWorker::ExecuteComputeCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
        case kGfxCmd_SetComputeBufferData:
        {
            const ComputeBufferID buffer = (ComputeBufferID)Read<int32_t>(stream);
            const uint64_t size = Read<uint64_t>(stream);
            uint8_t* data = GetScratch((size_t)size);
            stream.ReadStreamingData(data, (ThreadedStreamBuffer::size_type)size, kStreamAlignment, kStreamChunkSize);
            device.SetComputeBufferData(buffer, data, (size_t)size);
            return true;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            const ComputeBufferID buffer = (ComputeBufferID)Read<int32_t>(stream);
            const uint64_t size = Read<uint64_t>(stream);
            void* destination = Read<void*>(stream);
            // The device writes straight into the client's memory, which has to stay valid until
            // the signal. Nothing passes through a reply slot here, so the size limit of
            // WritebackData does not apply.
            device.GetComputeBufferData(buffer, destination, (size_t)size);
            stream.ReadReleaseData();
            Signal();
            return true;
        }
        case kGfxCmd_CopyComputeBufferCount:
        {
            const ComputeBufferID source = (ComputeBufferID)Read<int32_t>(stream);
            const ComputeBufferID destination = (ComputeBufferID)Read<int32_t>(stream);
            const unsigned int offset = Read<uint32_t>(stream);
            device.CopyComputeBufferCount(source, destination, offset);
            return true;
        }
        case kGfxCmd_SetRandomWriteTargetTexture:
        {
            const int index = Read<int32_t>(stream);
            device.SetRandomWriteTargetTexture(index, Read<uint32_t>(stream));
            return true;
        }
        case kGfxCmd_SetRandomWriteTargetBuffer:
        {
            const int index = Read<int32_t>(stream);
            device.SetRandomWriteTargetBuffer(index, (ComputeBufferID)Read<int32_t>(stream));
            return true;
        }
        case kGfxCmd_ClearRandomWriteTargets:
            device.ClearRandomWriteTargets();
            return true;
        case kGfxCmd_CreateComputeProgram:
        {
            ClientDeviceComputeProgram* record = Read<ClientDeviceComputeProgram*>(stream);
            const uint64_t size = Read<uint64_t>(stream);
            uint8_t* code = GetScratch((size_t)size);
            stream.ReadStreamingData(code, (ThreadedStreamBuffer::size_type)size, kStreamAlignment, kStreamChunkSize);
            const ComputeProgramHandle handle = device.CreateComputeProgram(code, (size_t)size);
            if (record != nullptr)
                record->internalHandle = handle;
            return true;
        }
        case kGfxCmd_DestroyComputeProgram:
        {
            ClientDeviceComputeProgram* record = Read<ClientDeviceComputeProgram*>(stream);
            if (record != nullptr)
                device.DestroyComputeProgram(record->internalHandle);
            KORVA_DELETE(record, kMemGfxThread);
            return true;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        case kGfxCmd_DestroyComputeConstantBuffers:
        {
            const int count = std::max(Read<int32_t>(stream), 0);
            dynamic_array<ClientDeviceConstBuffer*> records(kMemTempAlloc);
            dynamic_array<ConstantBufferHandle> handles(kMemTempAlloc);
            dynamic_array<unsigned int> sizes(kMemTempAlloc);
            records.resize_uninitialized(count);
            // Records, handles and sizes are parallel arrays, since the device takes handles and
            // sizes on their own. A null record keeps its place with a default handle and size 0,
            // so the entries after it are not shifted.
            handles.resize_initialized(count, ConstantBufferHandle());
            sizes.resize_initialized(count, 0u);
            for (int i = 0; i < count; ++i)
            {
                records[i] = Read<ClientDeviceConstBuffer*>(stream);
                if (records[i] != nullptr)
                {
                    handles[i] = records[i]->internalHandle;
                    sizes[i] = records[i]->size;
                }
            }
            if (command == kGfxCmd_CreateComputeConstantBuffers)
            {
                device.CreateComputeConstantBuffers(count, sizes.data(), handles.data());
                for (int i = 0; i < count; ++i)
                    if (records[i] != nullptr)
                        records[i]->internalHandle = handles[i];
            }
            else
            {
                // The handles were copied out of the records in the loop above, so the records can
                // be freed before the device destroys the buffers.
                for (int i = 0; i < count; ++i)
                    KORVA_DELETE(records[i], kMemGfxThread);
                device.DestroyComputeConstantBuffers(count, handles.data());
            }
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_CreateComputeBuffer:
        {
            const ComputeBufferID buffer = (ComputeBufferID)Read<int32_t>(stream);
            const uint64_t count = Read<uint64_t>(stream);
            const uint64_t stride = Read<uint64_t>(stream);
            const unsigned int flags = Read<uint32_t>(stream);
            device.CreateComputeBuffer(buffer, (size_t)count, (size_t)stride, flags);
            return true;
        }
        case kGfxCmd_DestroyComputeBuffer:
            device.DestroyComputeBuffer((ComputeBufferID)Read<int32_t>(stream));
            return true;
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const int count = std::max(Read<int32_t>(stream), 0);
            const unsigned int dirtyMask = Read<uint32_t>(stream);
            dynamic_array<ConstantBufferHandle> handles(kMemTempAlloc);
            dynamic_array<unsigned int> first(kMemTempAlloc);
            dynamic_array<unsigned int> second(kMemTempAlloc);
            dynamic_array<int> third(kMemTempAlloc);
            handles.resize_initialized(count, ConstantBufferHandle());
            first.resize_uninitialized(count);
            second.resize_uninitialized(count);
            third.resize_uninitialized(count);
            // For each buffer the stream holds a record pointer and then three numbers, and the
            // reads must keep that order. A null record keeps the default handle, but its three
            // numbers are read all the same.
            for (int i = 0; i < count; ++i)
            {
                const ClientDeviceConstBuffer* record = Read<ClientDeviceConstBuffer*>(stream);
                if (record != nullptr)
                    handles[i] = record->internalHandle;
                first[i] = Read<uint32_t>(stream);
                second[i] = Read<uint32_t>(stream);
                third[i] = Read<int32_t>(stream);
            }
            // The data comes as a single block for all the buffers, behind the list above, and is
            // handed to the device together with the parallel arrays.
            const uint64_t size = Read<uint64_t>(stream);
            uint8_t* data = GetScratch((size_t)size);
            stream.ReadStreamingData(data, (ThreadedStreamBuffer::size_type)size, kStreamAlignment, kStreamChunkSize);
            device.UpdateComputeConstantBuffers(count, handles.data(), dirtyMask, (size_t)size, data, first.data(), second.data(), third.data());
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_UpdateComputeResources:
        {
            // Everything in this command is a 32-bit value, so all four groups are first gathered
            // in one array, item by item in stream order, and then regrouped by field.
            dynamic_array<uint32_t> values(kMemTempAlloc);
            // Four groups of per-item values: textures (2), samplers (1), inputs (2), outputs (3).
            const int widths[4] = { 2, 1, 2, 3 };
            int counts[4];
            size_t starts[4];
            for (int group = 0; group < 4; ++group)
            {
                counts[group] = std::max(Read<int32_t>(stream), 0);
                starts[group] = values.size();
                // The number of values per item is fixed by widths and is not sent: 2 textures and
                // 1 sampler make 2 * 2 + 1 * 1 = 5 values. The writer has to send the same number
                // for each item.
                for (int i = 0; i < counts[group] * widths[group]; ++i)
                    values.push_back(Read<uint32_t>(stream));
            }
            // The device takes each item's values as separate arrays.
            dynamic_array<uint32_t> columns(kMemTempAlloc);
            columns.resize_uninitialized(values.size());
            // Says where each field's array starts in columns. Two textures sent as a0 a1 b0 b1
            // come out as a0 b0 a1 b1, so their fields start at 0 and 2, and the first sampler
            // value follows at 4. Fields a group does not have stay 0 and are not used.
            size_t columnStart[4][3] = {};
            size_t next = 0;
            for (int group = 0; group < 4; ++group)
                for (int field = 0; field < widths[group]; ++field)
                {
                    columnStart[group][field] = next;
                    for (int i = 0; i < counts[group]; ++i)
                        columns[next++] = values[starts[group] + (size_t)i * widths[group] + field];
                }
            // The pointer is taken when columns has its final size, so it stays valid for the
            // call. An empty group's arrays start where the next group's begin; its count of zero
            // tells the device that there is nothing to read.
            const uint32_t* base = columns.data();
            device.UpdateComputeResources(counts[0], base + columnStart[0][0], reinterpret_cast<const int*>(base + columnStart[0][1]),
                counts[1], base + columnStart[1][0],
                counts[2], base + columnStart[2][0], reinterpret_cast<const int*>(base + columnStart[2][1]),
                counts[3], base + columnStart[3][0], base + columnStart[3][1], base + columnStart[3][2]);
            stream.ReadReleaseData();
            return true;
        }
        case kGfxCmd_DispatchComputeProgram:
        {
            const ClientDeviceComputeProgram* record = Read<ClientDeviceComputeProgram*>(stream);
            const unsigned int x = Read<uint32_t>(stream);
            const unsigned int y = Read<uint32_t>(stream);
            const unsigned int z = Read<uint32_t>(stream);
            // A null record leads to a default handle and the call is still made; the three sizes
            // have been read by then in either case.
            device.DispatchComputeProgram(record != nullptr ? record->internalHandle : ComputeProgramHandle(), x, y, z);
            return true;
        }
        default:
            return false;
    }
}
