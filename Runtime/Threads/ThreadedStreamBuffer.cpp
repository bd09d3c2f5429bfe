// The slow paths of the stream: publishing and releasing, wrapping to the start of the ring,
// waiting for the other side, growing, and the chunked transfer of large blocks.
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <ctime>

// CreateFromMemory puts the reader's state at offset 0, the writer's at 20 and the ring at 40. A
// change of this size moves the ring for everyone who lays out or shares such memory.
static_assert(sizeof(ThreadedStreamBuffer::BufferState) == 20, "the two states head the memory of a stream in caller memory");

namespace
{
const size_t kStateBytes = 2 * sizeof(ThreadedStreamBuffer::BufferState);

// The monotonic clock is not set back or forward with the wall clock, so the difference of two
// readings is a usable waiting time.
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Zero has to be excluded by hand, since it passes the bit test. 8 & 7 is 0 and is accepted; 12 &
// 11 is 8 and is refused.
bool IsPowerOfTwo(ThreadedStreamBuffer::size_type value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Clears the other side's waiting flag; true when this call did it, so each wait is woken once.
bool ClaimWaiter(std::atomic<int32_t>& waiting)
{
    int32_t expected = 1;
    return waiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
}
}

// Both state pointers start at the object's own members; CreateFromMemory may later aim them at
// the caller's memory. The rest of the code goes through the pointers and need not know which it
// is.
ThreadedStreamBuffer::ThreadedStreamBuffer()
    : m_Reader(&m_ReaderState)
    , m_Writer(&m_WriterState)
{
    ResetStates();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, size_type size)
    : ThreadedStreamBuffer()
{
    Create(mode, size);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

// Resets whatever the pointers aim at, so they must be set before this is called.
void ThreadedStreamBuffer::ResetStates()
{
    m_Reader->Reset();
    m_Writer->Reset();
}

// Only threaded streams get these objects. A non-null lock is later taken to mean that the stream
// can wait for its other side.
void ThreadedStreamBuffer::CreateSignals()
{
    m_Lock = KORVA_NEW(Mutex, kMemUtility)();
    m_WriterSignal.semaphore = KORVA_NEW(Semaphore, kMemUtility)();
    m_ReaderSignal.semaphore = KORVA_NEW(Semaphore, kMemUtility)();
}

void ThreadedStreamBuffer::Create(Mode mode, size_type size)
{
    // Lets a stream be created again. It also means that a refused mode leaves an empty read-only
    // stream, not the previous contents.
    Destroy();
    if (mode != kModeThreaded && mode != kModeGrowable)
    {
        ErrorString("ThreadedStreamBuffer: only a threaded or a growable stream owns its buffer");
        return;
    }
    m_Mode = mode;
    // Size 0 allocates nothing; a growable stream then gets its first block in
    // HandleWriteOverflow.
    if (size != 0)
    {
        m_Buffer = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(kMemUtility, size, 16));
        m_BufferSize = size;
        m_OwnsBuffer = true;
    }
    ResetStates();
    // Nothing has been written yet, so the writer may use the whole buffer before it has to look
    // at the reader. It must follow ResetStates, which resets the writer's state.
    m_Writer->end = m_BufferSize;
    if (mode == kModeThreaded)
        CreateSignals();
}

void ThreadedStreamBuffer::CreateReadOnly(const void* buffer, size_type size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    // The const is cast away only to fit the shared member; HandleWriteOverflow refuses to make
    // room in this mode, and the buffer is not marked as owned, so Destroy leaves it alone.
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(buffer));
    m_BufferSize = size;
    ResetStates();
    // All the data is there from the start, so the reader gets its limit at once and running past
    // it is an error, not a wait.
    m_Reader->end = size;
}

void ThreadedStreamBuffer::CreateFromMemory(Mode mode, size_type size, void* buffer)
{
    Destroy();
    if (mode == kModeGrowable)
    {
        ErrorString("ThreadedStreamBuffer: a growable stream cannot live in the caller's memory");
        return;
    }
    if (buffer == nullptr || size < kStateBytes)
    {
        ErrorString(Format("ThreadedStreamBuffer: %u bytes of memory cannot hold a stream's two states", (unsigned)size));
        return;
    }
    m_Mode = mode;
    uint8_t* memory = static_cast<uint8_t*>(buffer);
    // The states are constructed inside the caller's block, which must therefore stay valid until
    // Destroy or the next creation. Of 1064 bytes the ring gets 1064 - 40 = 1024.
    m_Reader = new (memory) BufferState();
    m_Writer = new (memory + sizeof(BufferState)) BufferState();
    m_Buffer = memory + kStateBytes;
    m_BufferSize = size - (size_type)kStateBytes;
    ResetStates();
    m_Writer->end = m_BufferSize;
    // In any other mode there is no lock, and an overflow that cannot be met at once fails instead
    // of waiting.
    if (mode == kModeThreaded)
        CreateSignals();
}

// Keeps the block at the size it has grown to, so refilling the stream needs no new allocation
// until it passes that size.
void ThreadedStreamBuffer::ResetGrowable()
{
    ResetStates();
    m_Writer->end = m_BufferSize;
}

// Neither side may be using or waiting on the stream, as the lock and semaphores go away here. The
// object ends up as an empty read-only stream and can be created again.
void ThreadedStreamBuffer::Destroy()
{
    // Memory supplied by a caller is not the stream's to free.
    if (m_OwnsBuffer)
        KORVA_FREE(kMemUtility, m_Buffer);
    KORVA_DELETE(m_Lock, kMemUtility);
    for (SideSignal* signal : { &m_ReaderSignal, &m_WriterSignal })
    {
        KORVA_DELETE(signal->semaphore, kMemUtility);
        signal->waiting.store(0);
        signal->wakeUps.store(0);
        signal->waits = 0;
        signal->publishes = 0;
        signal->waitSeconds = 0.0;
    }
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_OwnsBuffer = false;
    // The pointers go back to the members before ResetStates, which would otherwise write into
    // caller memory that may already be gone.
    m_Reader = &m_ReaderState;
    m_Writer = &m_WriterState;
    ResetStates();
    m_WriterWrapPosition = 0;
}

ThreadedStreamBuffer::size_type ThreadedStreamBuffer::GetCurrentSize() const
{
    // For a growable stream this is the number of bytes written so far, padding included; for the
    // others it is the capacity, not the amount of unread data.
    return m_Mode == kModeGrowable ? m_Writer->position : m_BufferSize;
}

bool ThreadedStreamBuffer::HasDataToRead() const
{
    // A lap change stores the position before the lap; under the lock the pair is read as
    // the writer published it, never a new position with the old lap.
    if (m_Lock != nullptr)
        m_Lock->Lock();
    const size_type writerLap = m_Writer->publishedLap.load(std::memory_order_seq_cst);
    const size_type writerPosition = m_Writer->publishedPosition.load(std::memory_order_seq_cst);
    if (m_Lock != nullptr)
        m_Lock->Unlock();
    // Laps decide before positions: a writer at position 0 of lap 3 is ahead of a reader at
    // position 900 of lap 2.
    if (writerLap != m_Reader->lap)
        return writerLap > m_Reader->lap;
    // The second test covers data an earlier overflow already granted to the reader but which it
    // has not consumed yet.
    return writerPosition > m_Reader->position || m_Reader->position < m_Reader->end;
}

ThreadedStreamBuffer::WaitStatistics ThreadedStreamBuffer::GetWaitStatistics() const
{
    // Each counter is read on its own without the lock, so while both sides run the figures need
    // not belong to the same instant.
    WaitStatistics statistics;
    statistics.readerWaits = m_ReaderSignal.waits.load(std::memory_order_relaxed);
    statistics.writerWaits = m_WriterSignal.waits.load(std::memory_order_relaxed);
    statistics.readerPublishes = m_ReaderSignal.publishes.load(std::memory_order_relaxed);
    statistics.writerPublishes = m_WriterSignal.publishes.load(std::memory_order_relaxed);
    statistics.readerWakeUps = m_ReaderSignal.wakeUps.load();
    statistics.writerWakeUps = m_WriterSignal.wakeUps.load();
    statistics.readerWaitSeconds = m_ReaderSignal.waitSeconds.load(std::memory_order_relaxed);
    statistics.writerWaitSeconds = m_WriterSignal.waitSeconds.load(std::memory_order_relaxed);
    return statistics;
}

// Makes a side's private position and lap visible to the other side. The result says whether
// anything changed, which the callers use to skip needless wake-ups.
bool ThreadedStreamBuffer::Publish(BufferState& state)
{
    // Sequentially consistent stores: the data is visible before the new position, and the
    // waiting flag read below cannot move ahead of the store.
    if (state.publishedLap.load(std::memory_order_relaxed) == state.lap)
        return state.publishedPosition.exchange(state.position, std::memory_order_seq_cst) != state.position;
    // A new lap and its position must be seen together.
    if (m_Lock != nullptr)
        m_Lock->Lock();
    state.publishedPosition.store(state.position, std::memory_order_seq_cst);
    state.publishedLap.store(state.lap, std::memory_order_seq_cst);
    if (m_Lock != nullptr)
        m_Lock->Unlock();
    return true;
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    // Nothing new wakes nobody: the reader saw this state before it went to sleep.
    if (!Publish(*m_Writer))
        return;
    // Counted only when Publish reported a change, so empty submits do not show up in the
    // statistics.
    m_WriterSignal.publishes.fetch_add(1, std::memory_order_relaxed);
    SendWriteSignal();
}

// The reader's counterpart of WriteSubmitData: it gives the consumed bytes back to the writer,
// which may then overwrite them. Pointers into that data must no longer be used.
void ThreadedStreamBuffer::ReadReleaseData()
{
    if (!Publish(*m_Reader))
        return;
    m_ReaderSignal.publishes.fetch_add(1, std::memory_order_relaxed);
    SendReadSignal();
}

void ThreadedStreamBuffer::Wake(SideSignal& signal)
{
    // The plain load keeps the usual case, nobody waiting, free of a compare-exchange. The claim
    // then makes sure that one wait gets one signal, so no surplus count stays in the semaphore to
    // end a later wait early.
    if (signal.waiting.load(std::memory_order_seq_cst) == 1 && ClaimWaiter(signal.waiting))
    {
        signal.wakeUps.fetch_add(1, std::memory_order_relaxed);
        signal.semaphore->Signal();
    }
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    // Signals are named after the side that sleeps on them, so the writer wakes the reader's.
    // Streams that cannot wait have no semaphore and skip this.
    if (m_ReaderSignal.semaphore != nullptr)
        Wake(m_ReaderSignal);
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (m_WriterSignal.semaphore != nullptr)
        Wake(m_WriterSignal);
}

// Makes room for the request from position to end. On success the two may have been moved to the
// start of the ring, so the caller must use the new values; on failure the stream's state is
// unchanged.
bool ThreadedStreamBuffer::HandleWriteOverflow(size_t& position, size_t& end)
{
    const size_t requestSize = end - position;
    if (m_Mode == kModeGrowable)
    {
        // Grows by the step or the request, whichever is larger. With 1000 bytes, a step of 256
        // and a request from 1008 to 1308 this gives 1300, which is less than end, so the next
        // check raises it to 1308.
        size_t newSize = (size_t)m_BufferSize + (requestSize > m_GrowStep ? requestSize : m_GrowStep);
        // Alignment padding can put the request past the old end; it must fit all the same.
        if (newSize < end)
            newSize = end;
        if (newSize > UINT32_MAX)
        {
            ErrorString("ThreadedStreamBuffer: a growable stream cannot grow past 4 GB");
            return false;
        }
        // The block may move, so pointers handed out by earlier writes are invalid afterwards. The
        // result goes into a local first, so that a failure does not lose the old block.
        void* grown = KORVA_REALLOC_ALIGNED(kMemUtility, m_Buffer, newSize, 16);
        if (grown == nullptr)
        {
            ErrorString("ThreadedStreamBuffer: out of memory growing the stream");
            return false;
        }
        m_Buffer = static_cast<uint8_t*>(grown);
        m_BufferSize = (size_type)newSize;
        m_OwnsBuffer = true;
        m_Writer->end = m_BufferSize;
        return true;
    }
    if (m_Mode == kModeReadOnly)
    {
        ErrorString("ThreadedStreamBuffer: cannot write to a read-only stream");
        return false;
    }
    if (requestSize > m_BufferSize)
    {
        // Room that the ring can never offer would make the writer wait forever.
        ErrorString(Format("ThreadedStreamBuffer: %zu bytes do not fit in a ring of %u bytes", requestSize, (unsigned)m_BufferSize));
        return false;
    }

    const bool threaded = m_Lock != nullptr;
    // A stream that cannot wait refuses the request; it must then be as it was before.
    const size_type oldPosition = m_Writer->position;
    const size_type oldEnd = m_Writer->end;
    const size_type oldLap = m_Writer->lap;
    const size_type oldWrapPosition = m_WriterWrapPosition;
    if (threaded)
        m_Lock->Lock();
    if (end > m_BufferSize)
    {
        // Where this lap's data ends: a reader released up to here has freed the whole lap.
        m_WriterWrapPosition = m_Writer->position;
        // A request is not split across the end of the ring. In a ring of 1024, a request from
        // 1000 to 1100 becomes 0 to 100 on the next lap and the last 24 bytes stay unused. The
        // length must be taken before position is cleared.
        end -= position;
        position = 0;
        m_Writer->position = 0;
        m_Writer->lap++;
    }
    // Reads the reader's progress afresh on each round, because a wake-up only says that something
    // changed, not that there is enough room.
    for (;;)
    {
        const size_type readerPosition = m_Reader->publishedPosition.load(std::memory_order_seq_cst);
        const size_type readerLap = m_Reader->publishedLap.load(std::memory_order_seq_cst);
        // On the same lap the reader is behind the writer, so all up to the ring's end is free.
        // One lap behind, the writer may fill up to the reader: at 300, a request 0 to 100 passes
        // and 0 to 400 waits. A reader at the wrap position has finished its lap and frees the
        // whole ring. A wider gap gives no room.
        if (readerLap == m_Writer->lap)
            m_Writer->end = m_BufferSize;
        else if (readerLap + 1 == m_Writer->lap)
            m_Writer->end = readerPosition == m_WriterWrapPosition ? m_BufferSize : readerPosition;
        else
            m_Writer->end = 0;
        if (m_Writer->end >= end)
            break;
        if (!threaded)
        {
            // Undoes a wrap made above, so that a refused request can be tried again once the
            // reader has released more.
            m_Writer->position = oldPosition;
            m_Writer->end = oldEnd;
            m_Writer->lap = oldLap;
            m_WriterWrapPosition = oldWrapPosition;
            ErrorString("ThreadedStreamBuffer: the reader has not made room, and a stream in caller memory cannot wait for it");
            return false;
        }
        // A writer that wrapped here has written nothing on the new lap yet: its progress is the
        // end of the previous lap, which keeps it at most one published lap ahead of the reader.
        const bool wrapped = m_Writer->lap != oldLap;
        WaitForOtherSide(*m_Writer, m_WriterSignal, wrapped ? oldPosition : m_Writer->position, wrapped ? oldLap : m_Writer->lap,
            *m_Reader, m_ReaderSignal, readerPosition, readerLap);
    }
    if (threaded)
        m_Lock->Unlock();
    return true;
}

bool ThreadedStreamBuffer::HandleReadOverflow(size_t& position, size_t& end)
{
    // These modes have no other side that could still deliver data, so waiting would not end.
    if (m_Mode == kModeReadOnly || m_Mode == kModeGrowable)
    {
        ErrorString("ThreadedStreamBuffer: read past the end of the stream");
        return false;
    }
    const size_t requestSize = end - position;
    if (requestSize > m_BufferSize)
    {
        ErrorString(Format("ThreadedStreamBuffer: %zu bytes do not fit in a ring of %u bytes", requestSize, (unsigned)m_BufferSize));
        return false;
    }

    const bool threaded = m_Lock != nullptr;
    const size_type oldPosition = m_Reader->position;
    const size_type oldEnd = m_Reader->end;
    const size_type oldLap = m_Reader->lap;
    if (threaded)
        m_Lock->Lock();
    if (end > m_BufferSize)
    {
        // The reader skips the tail by the same rule as the writer. It must therefore ask for the
        // same sizes and alignments in the same order; otherwise the two wrap at different places
        // and the reader picks up wrong bytes.
        end -= position;
        position = 0;
        m_Reader->position = 0;
        m_Reader->lap++;
    }
    for (;;)
    {
        const size_type writerPosition = m_Writer->publishedPosition.load(std::memory_order_seq_cst);
        const size_type writerLap = m_Writer->publishedLap.load(std::memory_order_seq_cst);
        // On the same lap the data ends at the writer's published position. With the writer one
        // lap ahead, the rest of this lap is readable up to the buffer's end. Otherwise the reader
        // has wrapped before the writer published that lap, and has to wait.
        if (writerLap == m_Reader->lap)
            m_Reader->end = writerPosition;
        else if (writerLap == m_Reader->lap + 1)
            m_Reader->end = m_BufferSize;
        else
            m_Reader->end = 0;
        if (m_Reader->end >= end)
            break;
        if (!threaded)
        {
            m_Reader->position = oldPosition;
            m_Reader->end = oldEnd;
            m_Reader->lap = oldLap;
            ErrorString("ThreadedStreamBuffer: no data to read, and a stream in caller memory cannot wait for it");
            return false;
        }
        // After a wrap the reader reports the end of its old lap, not 0 on the new one. That
        // position equals the writer's wrap position, which HandleWriteOverflow takes as the whole
        // ring being free.
        const bool wrapped = m_Reader->lap != oldLap;
        WaitForOtherSide(*m_Reader, m_ReaderSignal, wrapped ? oldPosition : m_Reader->position, wrapped ? oldLap : m_Reader->lap,
            *m_Writer, m_WriterSignal, writerPosition, writerLap);
    }
    if (threaded)
        m_Lock->Unlock();
    return true;
}

void ThreadedStreamBuffer::WaitForOtherSide(BufferState& own, SideSignal& ownSignal, size_type progressPosition, size_type progressLap,
    const BufferState& other, SideSignal& otherSignal, size_type otherPosition, size_type otherLap)
{
    // Called with the lock held. The flag goes up first, so that whatever the other side
    // publishes from here on wakes this wait.
    ownSignal.waiting.fetch_add(1, std::memory_order_seq_cst);
    // The other side may be waiting for what this side has done since it last published:
    // publish it, or both would sleep. Only real progress wakes the other side; waking it to
    // find nothing new would have the two wake each other for ever.
    const bool progressed = own.publishedPosition.load(std::memory_order_relaxed) != progressPosition
        || own.publishedLap.load(std::memory_order_relaxed) != progressLap;
    // Runs under the lock, so the other side's overflow code cannot read the new position with the
    // old lap.
    if (progressed)
    {
        own.publishedPosition.store(progressPosition, std::memory_order_seq_cst);
        own.publishedLap.store(progressLap, std::memory_order_seq_cst);
        ownSignal.publishes.fetch_add(1, std::memory_order_relaxed);
    }
    // The lock has to be given up before sleeping, as the other side needs it in its own overflow
    // path and when it publishes a new lap.
    m_Lock->Unlock();
    // The other side may have published between the read that sent this side here and the
    // flag; then nobody would wake this wait, so it wakes itself.
    const bool otherMoved = other.publishedPosition.load(std::memory_order_seq_cst) != otherPosition
        || other.publishedLap.load(std::memory_order_seq_cst) != otherLap;
    // The other side may be claiming the flag at the same moment; whichever succeeds sends the one
    // signal. If it is this side, the wait below returns at once and the caller's loop reads the
    // new state.
    if (otherMoved && ClaimWaiter(ownSignal.waiting))
        ownSignal.semaphore->Signal();
    if (progressed)
        Wake(otherSignal);
    const double waitStart = MonotonicSeconds();
    ownSignal.semaphore->WaitForSignal();
    ownSignal.waitSeconds.fetch_add(MonotonicSeconds() - waitStart, std::memory_order_relaxed);
    ownSignal.waits.fetch_add(1, std::memory_order_relaxed);
    // Taken again because the callers' loops expect to hold the lock when they re-read the states
    // and when they finish.
    m_Lock->Lock();
}

// Writes the size, then for each chunk its padded data and a marker. The reader must pass the same
// size, alignment and chunk size. Ten bytes in chunks of 4 with alignment 4 go out as 4, 4 and 2,
// the last in 4 bytes of room.
bool ThreadedStreamBuffer::WriteStreamingData(const void* data, size_type size, size_type alignment, size_type chunkSize)
{
    // A chunk size of 0 would keep the loop from advancing; it is accepted for an empty block,
    // where the loop does not run.
    if (!IsPowerOfTwo(alignment) || (size != 0 && chunkSize == 0))
    {
        ErrorString("ThreadedStreamBuffer: streaming needs a power-of-two alignment and a chunk size above 0");
        return false;
    }
    WriteValueType<uint32_t>(size);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (size_type offset = 0; offset < size; offset += chunkSize)
    {
        const size_type chunk = size - offset < chunkSize ? size - offset : chunkSize;
        void* destination = GetWriteDataPointer((size_type)AlignUp(chunk, alignment), alignment);
        if (destination == nullptr)
            return false;
        memcpy(destination, source + offset, chunk);
        WriteValueType<uint32_t>(kStreamingMarker);
        // Submitting each chunk lets the reader free it while the next is written, so a block
        // larger than the ring can pass through.
        WriteSubmitData();
    }
    // Needed for an empty block, whose size field no chunk has submitted. After a chunk there is
    // nothing new and Publish wakes nobody.
    WriteSubmitData();
    return true;
}

bool ThreadedStreamBuffer::WriteStreamingData(WriteCallback callback, void* userData, size_type alignment, size_type chunkSize)
{
    if (!IsPowerOfTwo(alignment) || chunkSize == 0)
    {
        ErrorString("ThreadedStreamBuffer: streaming needs a power-of-two alignment and a chunk size above 0");
        return false;
    }
    bool more = true;
    while (more)
    {
        // The callback's length is not known in advance, so each round reserves the full chunk
        // plus its length field: with a chunk of 10 and alignment 8, 4 + 10 is rounded up to 16.
        // The reader can then compute the same room without knowing the length.
        uint8_t* room = static_cast<uint8_t*>(GetWriteDataPointer((size_type)AlignUp(sizeof(uint32_t) + (size_t)chunkSize, alignment), alignment));
        if (room == nullptr)
            return false;
        size_type written = 0;
        more = callback(room + sizeof(uint32_t), chunkSize, written, userData);
        if (written > chunkSize)
        {
            ErrorString("ThreadedStreamBuffer: a streaming callback wrote more than its chunk");
            // Keeps the stored length within the reserved room, so the reader does not run into
            // the marker that follows.
            written = chunkSize;
        }
        memcpy(room, &written, sizeof(written));
        WriteValueType<uint32_t>(kStreamingMarker);
        // Tells the reader whether another chunk follows, as no total size is sent ahead in this
        // form.
        WriteValueType<uint8_t>(more ? 1 : 0);
        WriteSubmitData();
    }
    WriteSubmitData();
    return true;
}

bool ThreadedStreamBuffer::ReadStreamingData(void* data, size_type size, size_type alignment, size_type chunkSize)
{
    if (!IsPowerOfTwo(alignment) || (size != 0 && chunkSize == 0))
    {
        ErrorString("ThreadedStreamBuffer: streaming needs a power-of-two alignment and a chunk size above 0");
        return false;
    }
    // Consumes the size the writer put first, to stay in step with it; the loop goes by the
    // caller's size, which must be equal.
    ReadValueType<uint32_t>();
    uint8_t* destination = static_cast<uint8_t*>(data);
    for (size_type offset = 0; offset < size; offset += chunkSize)
    {
        const size_type chunk = size - offset < chunkSize ? size - offset : chunkSize;
        const void* source = GetReadDataPointer((size_type)AlignUp(chunk, alignment), alignment);
        if (source == nullptr)
            return false;
        // A null destination skips the block: the chunks are still consumed and released, so the
        // stream stays in step.
        if (destination != nullptr)
            memcpy(destination + offset, source, chunk);
        ReadValueType<uint32_t>();
        // Releases after every chunk, since the writer may be waiting for this room before it can
        // send the next. The copy above must be complete by then.
        ReadReleaseData();
    }
    return true;
}

ThreadedStreamBuffer::size_type ThreadedStreamBuffer::ReadStreamingData(ReadCallback callback, void* userData, size_type alignment, size_type chunkSize)
{
    if (!IsPowerOfTwo(alignment) || chunkSize == 0)
    {
        ErrorString("ThreadedStreamBuffer: streaming needs a power-of-two alignment and a chunk size above 0");
        return 0;
    }
    size_type total = 0;
    bool more = true;
    while (more)
    {
        const uint8_t* room = static_cast<const uint8_t*>(GetReadDataPointer((size_type)AlignUp(sizeof(uint32_t) + (size_t)chunkSize, alignment), alignment));
        // Reports the bytes already passed to the callback, so a failed read is not told apart
        // from a normal end by the result alone.
        if (room == nullptr)
            return total;
        size_type length;
        memcpy(&length, room, sizeof(length));
        if (length > chunkSize)
        {
            ErrorString("ThreadedStreamBuffer: a streamed chunk is longer than its room");
            length = chunkSize;
        }
        // The pointer leads straight into the ring and holds only during the call; after the
        // release below the writer may overwrite the bytes, so a callback that keeps them must
        // copy.
        callback(room + sizeof(uint32_t), length, userData);
        total += length;
        ReadValueType<uint32_t>();
        more = ReadValueType<uint8_t>() != 0;
        ReadReleaseData();
    }
    return total;
}
