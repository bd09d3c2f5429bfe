// ThreadedStreamBuffer: a byte stream from one writer to one reader. As a ring shared by two
// threads, the writer publishes in batches and the reader releases in batches; it also serves
// as a growable write-only buffer and as a read-only view of existing memory. The reader asks
// for exactly the sizes and alignments the writer wrote, so both wrap at the same places.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class Mutex;
class Semaphore;

class ThreadedStreamBuffer
{
public:
    typedef uint32_t size_type;

    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
        kModeCrossProcess = 3
    };

    // One side's progress. Only the published fields are read by the other side.
    struct BufferState
    {
        size_type position;
        size_type end;
        size_type lap;
        std::atomic<size_type> publishedPosition;
        std::atomic<size_type> publishedLap;

        void Reset()
        {
            position = 0;
            end = 0;
            lap = 0;
            publishedPosition.store(0, std::memory_order_relaxed);
            publishedLap.store(0, std::memory_order_relaxed);
        }
    };

    // How often each side had to sleep, how often it was woken, and how often it made new
    // progress visible (each wait needs one such publication by the other side).
    struct WaitStatistics
    {
        uint32_t readerWaits;
        uint32_t writerWaits;
        uint32_t readerPublishes;
        uint32_t writerPublishes;
        uint32_t readerWakeUps;
        uint32_t writerWakeUps;
        double readerWaitSeconds;
        double writerWaitSeconds;
    };

    // Produces up to maxSize bytes at data, stores how many in written; true when more follows.
    typedef bool (*WriteCallback)(void* data, size_type maxSize, size_type& written, void* userData);
    typedef void (*ReadCallback)(const void* data, size_type size, void* userData);

    enum { kDefaultGrowStep = 8192, kStreamingMarker = 1234 };

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, size_type size);
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // A stream with its own buffer: a threaded ring or a growable write-only buffer.
    void Create(Mode mode, size_type size);
    // A view of the caller's memory whose whole content can be read.
    void CreateReadOnly(const void* buffer, size_type size);
    // The two sides' states at the head of the caller's memory, the data after them. Without
    // a lock and semaphores such a stream cannot wait: running out of room or data is an error.
    void CreateFromMemory(Mode mode, size_type size, void* buffer);
    // Empties a growable stream, keeping its memory.
    void ResetGrowable();
    void Destroy();

    // Writer side. A null pointer (with the error logged) when the stream cannot take the data.
    template<class T> void WriteValueType(const T& value);
    void* GetWriteDataPointer(size_type size, size_type alignment);
    // Makes everything written so far visible to the reader.
    void WriteSubmitData();
    // Blocks larger than the ring, in chunks of at most chunkSize bytes.
    bool WriteStreamingData(const void* data, size_type size, size_type alignment, size_type chunkSize);
    bool WriteStreamingData(WriteCallback callback, void* userData, size_type alignment, size_type chunkSize);

    // Reader side. Reading what was never written logs an error and gives a zero value or null.
    // A side that must wait publishes its progress first, so a block from GetReadDataPointer
    // stays valid only until the next read or release.
    template<class T> T ReadValueType();
    const void* GetReadDataPointer(size_type size, size_type alignment);
    // Gives everything read so far back to the writer.
    void ReadReleaseData();
    // A null destination skips the data.
    bool ReadStreamingData(void* data, size_type size, size_type alignment, size_type chunkSize);
    // Returns the number of bytes handed to the callback.
    size_type ReadStreamingData(ReadCallback callback, void* userData, size_type alignment, size_type chunkSize);

    // Wake the reader (SendWriteSignal) or the writer (SendReadSignal) when it is waiting.
    void SendWriteSignal();
    void SendReadSignal();

    Mode GetMode() const { return m_Mode; }
    const void* GetBuffer() const { return m_Buffer; }
    // Bytes written in a growable stream; the buffer size otherwise.
    size_type GetCurrentSize() const;
    size_type GetBufferSize() const { return m_BufferSize; }
    bool HasDataToRead() const;
    WaitStatistics GetWaitStatistics() const;

private:
    static size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    bool HandleWriteOverflow(size_t& position, size_t& end);
    bool HandleReadOverflow(size_t& position, size_t& end);
    // True when the other side could see something new.
    bool Publish(BufferState& state);
    struct SideSignal;
    void WaitForOtherSide(BufferState& own, SideSignal& ownSignal, size_type progressPosition, size_type progressLap,
        const BufferState& other, SideSignal& otherSignal, size_type otherPosition, size_type otherLap);
    static void Wake(SideSignal& signal);
    void ResetStates();
    void CreateSignals();

    Mode m_Mode = kModeReadOnly;
    uint8_t* m_Buffer = nullptr;
    size_type m_BufferSize = 0;
    size_type m_GrowStep = kDefaultGrowStep;
    BufferState* m_Reader;
    BufferState* m_Writer;
    // Each side's state on a cache line of its own: the reader and writer run on different
    // cores, and a shared line would bounce between them on every value.
    alignas(64) BufferState m_ReaderState;
    alignas(64) BufferState m_WriterState;
    alignas(64) bool m_OwnsBuffer = false;
    Mutex* m_Lock = nullptr;
    // How a side sleeps and is woken: the other side clears the flag and signals the semaphore;
    // the counts are the side's own.
    struct SideSignal
    {
        std::atomic<int32_t> waiting { 0 };
        Semaphore* semaphore = nullptr;
        std::atomic<uint32_t> wakeUps { 0 };
        // Counted by the side itself and read by either thread for statistics: atomic, unordered.
        std::atomic<uint32_t> waits { 0 };
        std::atomic<uint32_t> publishes { 0 };
        std::atomic<double> waitSeconds { 0.0 };
    };
    SideSignal m_ReaderSignal;
    SideSignal m_WriterSignal;
    // The writer's position when it last wrapped: the end of the previous lap's data.
    size_type m_WriterWrapPosition = 0;
};

inline void* ThreadedStreamBuffer::GetWriteDataPointer(size_type size, size_type alignment)
{
    size_t position = AlignUp(m_Writer->position, alignment);
    size_t end = position + size;
    if (end > m_Writer->end && !HandleWriteOverflow(position, end))
        return nullptr;
    m_Writer->position = (size_type)end;
    return m_Buffer + position;
}

inline const void* ThreadedStreamBuffer::GetReadDataPointer(size_type size, size_type alignment)
{
    size_t position = AlignUp(m_Reader->position, alignment);
    size_t end = position + size;
    if (end > m_Reader->end && !HandleReadOverflow(position, end))
        return nullptr;
    m_Reader->position = (size_type)end;
    return m_Buffer + position;
}

template<class T>
inline void ThreadedStreamBuffer::WriteValueType(const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "stream values are copied as bytes");
    void* destination = GetWriteDataPointer(sizeof(T), alignof(T));
    if (destination != nullptr)
        memcpy(destination, &value, sizeof(T));
}

template<class T>
inline T ThreadedStreamBuffer::ReadValueType()
{
    static_assert(std::is_trivially_copyable<T>::value, "stream values are copied as bytes");
    T value {};
    const void* source = GetReadDataPointer(sizeof(T), alignof(T));
    if (source != nullptr)
        memcpy(&value, source, sizeof(T));
    return value;
}
