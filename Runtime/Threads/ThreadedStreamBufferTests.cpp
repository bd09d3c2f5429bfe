// Tests of ThreadedStreamBuffer: placement and wrapping of values, growth, the views and their
// misuse, and a gigabyte of mixed values and blocks passed between two threads through a ring
// and through growable recordings, compared by checksum.
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Framework/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
typedef ThreadedStreamBuffer::size_type size_type;

// GetBuffer is read when this runs, so the pointer must lie in the buffer the stream holds at that
// moment. If growth moves the buffer, an offset has to be taken from a pointer obtained after that
// growth.
size_t OffsetIn(const ThreadedStreamBuffer& stream, const void* pointer)
{
    return (size_t)(static_cast<const uint8_t*>(pointer) - static_cast<const uint8_t*>(stream.GetBuffer()));
}
}

TEST(ThreadedStreamBuffer, ValueIsPlacedAtItsAlignmentOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 64);
    void* bytes = stream.GetWriteDataPointer(6, 1);
    memset(bytes, 0xAB, 6);
    // Six bytes are taken, so the start is rounded up to (6 + 3) & ~3 = 8. Offsets 6 and 7 become
    // padding, and the four bytes of the value end at 12, the size expected below.
    void* value = stream.GetWriteDataPointer(sizeof(uint32_t), alignof(uint32_t));
    EXPECT_EQ(8u, OffsetIn(stream, value));
    EXPECT_EQ(12u, stream.GetCurrentSize());
    const uint32_t stored = 0x12345678;
    memcpy(value, &stored, sizeof(stored));

    ThreadedStreamBuffer view;
    view.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
    // The reader has to repeat the writer's requests with the same sizes and alignments, because
    // it works out the padding from them. After 6 bytes at alignment 1, a request for 4 at
    // alignment 4 skips to offset 8 as the writer did. That uses all 12 bytes, so nothing is left
    // to read.
    view.GetReadDataPointer(6, 1);
    const void* read = view.GetReadDataPointer(sizeof(uint32_t), alignof(uint32_t));
    EXPECT_EQ(8u, OffsetIn(view, read));
    uint32_t loaded;
    memcpy(&loaded, read, sizeof(loaded));
    EXPECT_EQ(stored, loaded);
    EXPECT_FALSE(view.HasDataToRead());
}

TEST(ThreadedStreamBuffer, GrowableStreamGrowsByTheRequestOrTheGrowStep)
{
    // The expected size is the old size plus the larger of the request and a step of 8192, raised
    // if the aligned block would still end past it. In the last row the block starts at 16 and
    // ends at 10016, while 10 + 10000 would stop six bytes short.
    struct Row { const char* name; size_type initial; size_type firstWrite; size_type request; size_type alignment; size_type grownSize; };
    const Row rows[] = {
        { "a large request grows by itself", 8192, 8000, 20000, 1, 8192 + 20000 },
        { "a small request grows by the step", 8192, 8150, 100, 1, 8192 + 8192 },
        { "an empty stream", 0, 0, 100, 1, 8192 },
        // Alignment puts the request past the old end; the stream must hold it all.
        { "alignment padding past the end", 10, 9, 10000, 16, 10016 },
    };
    for (const Row& row : rows)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, row.initial);
        // The first write only fills up the initial memory, so that the request after it is the
        // one that forces growth. A row with nothing to write first skips it.
        if (row.firstWrite != 0)
            memset(stream.GetWriteDataPointer(row.firstWrite, 1), 1, row.firstWrite);
        uint8_t* block = static_cast<uint8_t*>(stream.GetWriteDataPointer(row.request, row.alignment));
        ASSERT_NE(nullptr, block) << row.name;
        // Filling the block to its last byte puts the memory behind the returned pointer to use,
        // so a block reaching past the allocation does not go unnoticed under a memory checker.
        memset(block, 2, row.request);
        EXPECT_EQ(row.grownSize, stream.GetBufferSize()) << row.name;
        EXPECT_LE(OffsetIn(stream, block) + row.request, stream.GetBufferSize()) << row.name;
        EXPECT_EQ(OffsetIn(stream, block) + row.request, stream.GetCurrentSize()) << row.name;
    }
}

TEST(ThreadedStreamBuffer, ResetGrowableKeepsTheMemory)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
    // 5000 values of 8 bytes take 40000 bytes. Starting from an empty stream and growing by 8192
    // at a time, that means five growths and a buffer of 40960 bytes, which the reset must then
    // leave in place.
    for (int i = 0; i < 5000; ++i)
        stream.WriteValueType<uint64_t>(i);
    const size_type size = stream.GetBufferSize();
    const void* buffer = stream.GetBuffer();
    stream.ResetGrowable();
    EXPECT_EQ(0u, stream.GetCurrentSize());
    EXPECT_EQ(size, stream.GetBufferSize());
    stream.WriteValueType<uint64_t>(7);
    EXPECT_EQ(buffer, stream.GetBuffer());
    EXPECT_EQ(8u, stream.GetCurrentSize());
}

TEST(ThreadedStreamBuffer, HasDataToReadFollowsWhatTheWriterPublished)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
    EXPECT_FALSE(stream.HasDataToRead());
    // Writing moves just the writer's own position. The reader is told of the value by
    // WriteSubmitData, so HasDataToRead has to stay false between the two calls.
    stream.WriteValueType<uint32_t>(5);
    EXPECT_FALSE(stream.HasDataToRead()) << "written but not published";
    stream.WriteSubmitData();
    EXPECT_TRUE(stream.HasDataToRead());
    EXPECT_EQ(5u, stream.ReadValueType<uint32_t>());
    stream.ReadReleaseData();
    EXPECT_FALSE(stream.HasDataToRead());
}

TEST(ThreadedStreamBuffer, ValueThatDoesNotFitBeforeTheEndWrapsOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    // These 40 bytes leave 24 before the end of the ring. A request for 32 would end at 72, past
    // 64, so it starts over at offset 0, where it overlaps bytes the reader has yet to give back.
    memset(stream.GetWriteDataPointer(40, 4), 1, 40);
    stream.WriteSubmitData();

    // The reader has not released the first 40 bytes: the writer must wait for them.
    std::atomic<bool> written { false };
    void* wrapped = nullptr;
    std::thread writer([&] {
        wrapped = stream.GetWriteDataPointer(32, 4);
        memset(wrapped, 2, 32);
        stream.WriteSubmitData();
        written = true;
    });
    const uint8_t* first = static_cast<const uint8_t*>(stream.GetReadDataPointer(40, 4));
    // This check has to come before the release below. Until then the writer cannot get bytes 0 to
    // 31, so the flag cannot be set however the two threads are scheduled.
    EXPECT_FALSE(written.load());
    EXPECT_EQ(0u, OffsetIn(stream, first));
    EXPECT_EQ(1, first[39]);
    stream.ReadReleaseData();
    // The reader makes the same request as the writer and so wraps at the same place. The call
    // waits until the writer thread has published the second block.
    const uint8_t* second = static_cast<const uint8_t*>(stream.GetReadDataPointer(32, 4));
    // The pointer in wrapped is a plain variable set by the writer thread, so it may be read only
    // after the join.
    writer.join();
    EXPECT_EQ(stream.GetBuffer(), wrapped);
    EXPECT_EQ(0u, OffsetIn(stream, second));
    EXPECT_EQ(2, second[0]);
    EXPECT_EQ(2, second[31]);
    stream.ReadReleaseData();
}

namespace
{
// The scheduler state of a thread of this process ('S' while it sleeps on a semaphore).
char ThreadState(long tid)
{
    // A thread that has already ended has no stat entry, and the answer is then '?'. That matches
    // no state the tests wait for, so a polling caller simply asks again until its own time limit.
    FILE* file = fopen(("/proc/self/task/" + std::to_string(tid) + "/stat").c_str(), "r");
    if (file == nullptr)
        return '?';
    char line[512] = {};
    // One byte of the zeroed buffer is held back so that the terminator written below stays inside
    // it, even when the entry fills the buffer.
    const size_t length = fread(line, 1, sizeof(line) - 1, file);
    fclose(file);
    line[length] = '\0';
    // The command name is in parentheses and may hold spaces; the state follows it.
    const char* close = strrchr(line, ')');
    return close != nullptr && close[1] == ' ' ? close[2] : '?';
}

const size_type kEdgeRing = 4096;
// 3 * 4096 / 8 gives 1536 values, three full laps of the ring. As 8 divides 4096, the values fill
// each lap without padding at its end.
const uint32_t kEdgeValues = 3 * kEdgeRing / sizeof(uint64_t);

// Values are published in batches of 64, which is 512 bytes or an eighth of the ring. With nobody
// reading, the writer therefore fills the ring after eight batches and has to wait, with 16
// batches still to go.
void WriteSequence(ThreadedStreamBuffer& stream)
{
    for (uint32_t i = 0; i < kEdgeValues; ++i)
    {
        stream.WriteValueType<uint64_t>(i * 3ull);
        if (i % 64 == 63)
            stream.WriteSubmitData();
    }
    stream.WriteSubmitData();
}

uint32_t ReadSequence(ThreadedStreamBuffer& stream)
{
    // Mismatches are counted and returned, so the same function serves on the test's thread and on
    // a reader thread, and the caller checks one number. Releasing in the writer's batch size
    // hands back room for one batch at a time.
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < kEdgeValues; ++i)
    {
        wrong += stream.ReadValueType<uint64_t>() != i * 3ull;
        if (i % 64 == 63)
            stream.ReadReleaseData();
    }
    stream.ReadReleaseData();
    return wrong;
}
}

TEST(ThreadedStreamBuffer, WriterSleepsOnAFullRingUntilTheReaderReleases)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kEdgeRing);
    std::atomic<long> writerTid { 0 };
    std::atomic<bool> finished { false };
    std::thread writer([&] {
        // The kernel's thread id is what names the entry under /proc. It is stored before the
        // first write, so the test can already follow this thread when it blocks inside
        // WriteSequence.
        writerTid = (long)syscall(SYS_gettid);
        WriteSequence(stream);
        finished = true;
    });
    // Three rings' worth cannot be written before anything is read.
    ASSERT_TRUE(WaitUntil([&] { return writerTid.load() != 0 && ThreadState(writerTid.load()) == 'S'; }));
    EXPECT_FALSE(finished.load());
    // Reading on the test's own thread is what frees the ring and lets the writer go on. The join
    // must come after it, since the writer cannot finish its three laps alone.
    EXPECT_EQ(0u, ReadSequence(stream));
    writer.join();
    const ThreadedStreamBuffer::WaitStatistics statistics = stream.GetWaitStatistics();
    EXPECT_GE(statistics.writerWaits, 1u);
    // A wait can end without the other side having to wake the sleeper, so wake-ups may be fewer
    // than waits but not more.
    EXPECT_LE(statistics.writerWakeUps, statistics.writerWaits);
    EXPECT_FALSE(stream.HasDataToRead());
}

TEST(ThreadedStreamBuffer, ReaderSleepsOnAnEmptyRingUntilTheWriterPublishes)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kEdgeRing);
    std::atomic<long> readerTid { 0 };
    // The count starts at 1, a failing value, so the check after the join passes only on a result
    // the reader thread has stored.
    uint32_t wrong = 1;
    std::thread reader([&] {
        readerTid = (long)syscall(SYS_gettid);
        wrong = ReadSequence(stream);
    });
    // Nothing has been written yet, so the reader's first request finds an empty ring. Writing
    // starts once the reader is seen asleep, which makes the test cover a real sleep and wake-up
    // and not a lucky overlap.
    ASSERT_TRUE(WaitUntil([&] { return readerTid.load() != 0 && ThreadState(readerTid.load()) == 'S'; }));
    WriteSequence(stream);
    reader.join();
    EXPECT_EQ(0u, wrong);
    const ThreadedStreamBuffer::WaitStatistics statistics = stream.GetWaitStatistics();
    EXPECT_GE(statistics.readerWaits, 1u);
    EXPECT_LE(statistics.readerWakeUps, statistics.readerWaits);
}

TEST(ThreadedStreamBuffer, StreamInCallerMemoryPlacesItsStatesFirst)
{
    alignas(16) uint8_t memory[1000];
    ThreadedStreamBuffer stream;
    stream.CreateFromMemory(ThreadedStreamBuffer::kModeCrossProcess, sizeof(memory), memory);
    // The two states take the first 40 of the 1000 bytes, leaving 960 for data. For a ring the
    // current size is the whole buffer from the start, although nothing has been written yet.
    EXPECT_EQ(960u, stream.GetCurrentSize());
    EXPECT_EQ(memory + 40, stream.GetBuffer());
    // The writer's end is the whole buffer.
    EXPECT_NE(nullptr, stream.GetWriteDataPointer(956, 4));
    // The value takes bytes 956 to 959, so the two writes fill the buffer to its last byte.
    // Everything has to be published before the reads that follow, because a stream in this mode
    // refuses a read it would have to wait for.
    stream.WriteValueType<uint32_t>(99);
    stream.WriteSubmitData();
    stream.GetReadDataPointer(956, 4);
    EXPECT_EQ(99u, stream.ReadValueType<uint32_t>());
    stream.ReadReleaseData();
    stream.Destroy();
}

TEST(ThreadedStreamBuffer, MisuseIsReportedWithoutTouchingMemoryOutsideTheStream)
{
    // Each misuse returns true when the stream answered with its refusal value, which is a null
    // pointer, false or a zero. The message is a fragment looked for in what the stream printed,
    // so a row passes only if the call was both refused and reported.
    struct Row { const char* name; std::function<bool()> misuse; const char* message; };
    uint8_t memory[64] = {};
    const Row rows[] = {
        { "reading past the end of a read-only view", [&] {
              ThreadedStreamBuffer view;
              view.CreateReadOnly(memory, 6);
              // The first read takes bytes 0 to 3. The second would take 4 to 7 of a 6 byte view,
              // so it is refused, as is the pointer request that follows it.
              view.ReadValueType<uint32_t>();
              return view.ReadValueType<uint32_t>() == 0 && view.GetReadDataPointer(4, 4) == nullptr;
          }, "read past the end of the stream" },
        { "reading a growable stream", [&] {
              ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
              // The stored value is 1 so that the zero returned by the refused read cannot be
              // mistaken for it. A growable stream is read through a read-only view of its buffer,
              // as the other tests do.
              stream.WriteValueType<uint64_t>(1);
              return stream.ReadValueType<uint64_t>() == 0;
          }, "read past the end of the stream" },
        { "writing to a read-only view", [&] {
              ThreadedStreamBuffer view;
              view.CreateReadOnly(memory, sizeof(memory));
              return view.GetWriteDataPointer(4, 4) == nullptr;
          }, "cannot write to a read-only stream" },
        { "a block larger than the ring", [&] {
              ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
              // Both sides are tried, since a request larger than the ring could never be met and
              // waiting for it would not end. The expected message is the one from the write of
              // 257 bytes.
              return stream.GetWriteDataPointer(257, 1) == nullptr && stream.GetReadDataPointer(300, 1) == nullptr;
          }, "257 bytes do not fit in a ring of 256 bytes" },
        { "a streaming chunk larger than the ring", [&] {
              ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
              std::vector<uint8_t> block(1000, 3);
              return !stream.WriteStreamingData(block.data(), 1000, 4, 512);
          }, "do not fit in a ring of 256 bytes" },
        { "a streaming chunk size of 0", [&] {
              ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
              return !stream.WriteStreamingData(memory, 10, 4, 0);
          }, "chunk size above 0" },
        { "too little caller memory for the states", [&] {
              ThreadedStreamBuffer stream;
              // 39 bytes is one less than the 40 the two states need, so the stream is left
              // without a buffer.
              stream.CreateFromMemory(ThreadedStreamBuffer::kModeCrossProcess, 39, memory);
              return stream.GetBuffer() == nullptr;
          }, "cannot hold a stream's two states" },
        { "a stream in caller memory with nothing to read", [&] {
              alignas(16) uint8_t caller[128];
              ThreadedStreamBuffer stream;
              stream.CreateFromMemory(ThreadedStreamBuffer::kModeCrossProcess, sizeof(caller), caller);
              // In this mode a side that would have to wait is refused with a null pointer, so the
              // call returns even though no writer exists.
              return stream.GetReadDataPointer(4, 4) == nullptr;
          }, "cannot wait" },
    };
    for (const Row& row : rows)
    {
        // The capture is closed within the same pass, because the test framework allows just one
        // capture of stdout at a time. The checks come after it so that their own output is not
        // swallowed.
        testing::internal::CaptureStdout();
        const bool handled = row.misuse();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(handled) << row.name;
        EXPECT_NE(std::string::npos, output.find(row.message)) << row.name << ": " << output;
    }
}

TEST(ThreadedStreamBuffer, StreamingDataWithNullDestinationKeepsBothSidesInStep)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0);
    std::vector<uint8_t> block(10000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (uint8_t)(i * 7);
    // The two bytes written first leave the stream at offset 2, so the block after them needs
    // padding to reach its alignment of 8. Both sides have to account for that padding and for the
    // split of 10000 bytes into chunks of 3000, 3000, 3000 and 1000.
    stream.WriteValueType<uint16_t>(11);
    ASSERT_TRUE(stream.WriteStreamingData(block.data(), (size_type)block.size(), 8, 3000));
    stream.WriteValueType<uint64_t>(0x1122334455667788ull);
    ASSERT_TRUE(stream.WriteStreamingData(block.data(), (size_type)block.size(), 16, 4096));
    stream.WriteValueType<uint8_t>(22);

    ThreadedStreamBuffer view;
    view.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
    EXPECT_EQ(11, view.ReadValueType<uint16_t>());
    // With no destination the bytes are passed over and not copied, yet size, alignment and chunk
    // size must still match the write. The value read next would come from the wrong offset if the
    // skip ended anywhere else.
    EXPECT_TRUE(view.ReadStreamingData(nullptr, (size_type)block.size(), 8, 3000));
    EXPECT_EQ(0x1122334455667788ull, view.ReadValueType<uint64_t>());
    std::vector<uint8_t> copy(block.size());
    EXPECT_TRUE(view.ReadStreamingData(copy.data(), (size_type)copy.size(), 16, 4096));
    EXPECT_EQ(block, copy);
    EXPECT_EQ(22, view.ReadValueType<uint8_t>());
    EXPECT_FALSE(view.HasDataToRead());
}

TEST(ThreadedStreamBuffer, CallbackStreamingCarriesTheProducedLengths)
{
    struct Producer
    {
        int round = 0;
        static bool Write(void* data, size_type maxSize, size_type& written, void* userData)
        {
            Producer& producer = *static_cast<Producer*>(userData);
            // With 100 bytes offered, the four rounds produce 100, 0, 98 and 97 bytes of 'a', 'b',
            // 'c' and 'd'. The empty second round shows that a length of 0 does not end the
            // transfer. It ends when the callback returns false, here after the fourth round.
            written = producer.round == 1 ? 0 : (size_type)(maxSize - producer.round);
            memset(data, 'a' + producer.round, written);
            return ++producer.round < 4;
        }
    } producer;
    struct Consumer
    {
        std::string received;
        static void Read(const void* data, size_type size, void* userData)
        {
            static_cast<Consumer*>(userData)->received.append(static_cast<const char*>(data), size);
        }
    } consumer;

    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096);
    // One thread does all the writing before it reads, so the whole transfer must fit in the ring.
    // At most four chunks of 100 bytes in 4096 leave the writer no reason to wait.
    ASSERT_TRUE(stream.WriteStreamingData(Producer::Write, &producer, 8, 100));
    stream.WriteValueType<uint32_t>(77);
    stream.WriteSubmitData();
    EXPECT_EQ(100u + 98u + 97u, stream.ReadStreamingData(Consumer::Read, &consumer, 8, 100));
    // The value behind the streamed data checks that the reader stopped exactly where the transfer
    // ended.
    EXPECT_EQ(77u, stream.ReadValueType<uint32_t>());
    EXPECT_EQ(std::string(100, 'a') + std::string(98, 'c') + std::string(97, 'd'), consumer.received);
}

TEST(ThreadedStreamBuffer, PublishingWithoutAWaitingSideWakesNobody)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);
    for (int i = 0; i < 10000; ++i)
    {
        // An 8 byte value and a single byte advance the stream by 16 once the next value is
        // aligned, so 64 rounds fill a lap and 10000 rounds wrap the ring more than 150 times.
        // Each round is read and released before the next, so neither side finds the ring full or
        // empty. One thread plays both sides, and a wait would have nobody to end it.
        stream.WriteValueType<uint64_t>(i);
        stream.WriteValueType<uint8_t>((uint8_t)i);
        stream.WriteSubmitData();
        ASSERT_EQ((uint64_t)i, stream.ReadValueType<uint64_t>());
        ASSERT_EQ((uint8_t)i, stream.ReadValueType<uint8_t>());
        stream.ReadReleaseData();
    }
    const ThreadedStreamBuffer::WaitStatistics statistics = stream.GetWaitStatistics();
    EXPECT_EQ(0u, statistics.readerWaits + statistics.writerWaits);
    EXPECT_EQ(0u, statistics.readerWakeUps + statistics.writerWakeUps);
}

// ---------------------------------------------------------------------------------------------
// A gigabyte through the stream. Writer and reader follow the same plan of items (drawn from
// one seeded generator), so the reader asks for exactly what the writer wrote; both sides
// checksum the payload they handled.

namespace
{
#if defined(__SANITIZE_THREAD__)
// Thread sanitizer slows each memory access considerably, so a build with it moves a quarter of
// the data.
const uint64_t kGigabyte = 256ull << 20;
#else
const uint64_t kGigabyte = 1ull << 30;
#endif

// A sequence of numbers fixed entirely by its seed. Two plans with the same seed stay equal as
// long as they make the same draws in the same order, so one extra or missing draw on either side
// makes all later items disagree.
struct Plan
{
    uint64_t state;
    explicit Plan(uint64_t seed) : state(seed) {}
    uint64_t Next64()
    {
        // The multiplication wraps modulo 2^64 by the rules of unsigned arithmetic. The low bits
        // of such a state repeat after short periods, and Next takes remainders that may depend on
        // those bits alone, as with a range of 16. The shifts and the second multiplication bring
        // the high bits down into them.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        uint64_t value = state;
        value ^= value >> 31;
        value *= 0x9e3779b97f4a7c15ull;
        return value ^ (value >> 29);
    }
    // Yields 0 to range - 1. The range must not be 0, which would divide by zero, so callers that
    // subtract sizes have to keep the difference above 0.
    uint32_t Next(uint32_t range) { return (uint32_t)(Next64() % range); }
};

struct Checksum
{
    uint64_t hash = 1469598103934665603ull;
    uint64_t bytes = 0;
    // Data is hashed in words of 8 bytes and then byte by byte, so the result depends on how it is
    // cut into calls. Ten bytes at once are one word and two bytes, while two calls of five are
    // ten single bytes. Both sides must therefore add the same pieces in the same order.
    void Add(const void* data, size_t size)
    {
        const uint8_t* bytesIn = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8)
        {
            uint64_t word;
            // Blocks start at arbitrary addresses, so the word is copied out and not read through
            // a cast pointer.
            memcpy(&word, bytesIn + i, 8);
            hash = (hash ^ word) * 1099511628211ull;
        }
        for (; i < size; ++i)
            hash = (hash ^ bytesIn[i]) * 1099511628211ull;
        bytes += size;
    }
};

struct alignas(16) Vector4 { float x, y, z, w; };

// Random bytes that blocks are cut from.
const std::vector<uint8_t>& Pattern()
{
    // Both threads ask for the pattern. A static local is initialised once even when threads race
    // for it, and afterwards the bytes are only read. The size is a multiple of 8, so the copy of
    // the last word ends exactly at the end of the vector.
    static const std::vector<uint8_t> pattern = [] {
        std::vector<uint8_t> bytes(8u << 20);
        Plan plan(99);
        for (size_t i = 0; i < bytes.size(); i += 8)
        {
            const uint64_t value = plan.Next64();
            memcpy(&bytes[i], &value, 8);
        }
        return bytes;
    }();
    return pattern;
}

enum ItemKind { kValueRun, kRawBlock, kStreamedBlock, kSkippedBlock, kProducedBlock };

struct TransferShape
{
    const char* name;
    size_type ringSize;      // 0: growable recordings read through read-only views
    size_type largeBlock;    // blocks up to this size, larger than the ring
    size_type chunkSize;
    size_type publishEvery;  // bytes between the writer's submits and the reader's releases
    uint64_t payload;
};

void PrintTo(const TransferShape& shape, std::ostream* stream)
{
    *stream << shape.name;
}

ItemKind NextKind(Plan& plan)
{
    // Of the 16 rolls, 8 give value runs, 2 raw blocks, 3 streamed blocks, 1 a skipped block and 2
    // produced blocks. Both sides call this, so changing a share keeps them in step.
    const uint32_t roll = plan.Next(16);
    if (roll < 8) return kValueRun;
    if (roll < 10) return kRawBlock;
    if (roll < 13) return kStreamedBlock;
    if (roll < 14) return kSkippedBlock;
    return kProducedBlock;
}

size_type NextBlockSize(Plan& plan, const TransferShape& shape)
{
    // One block in eight, on average, may be as large as largeBlock, and the others have up to
    // 8192 bytes. The added 1 makes the upper limit reachable, and a size of 0 can occur too, so
    // empty streamed blocks are part of the traffic.
    return plan.Next(8) == 0 ? plan.Next(shape.largeBlock + 1) : plan.Next(8193);
}

// Produces a block of a length that the reader cannot know in advance. Its rounds draw from a plan
// of their own, seeded by one draw from the shared plan. However many rounds it runs, the shared
// plan moves on by that single draw, which the reader can repeat.
struct ProducedBlock
{
    Plan rounds;
    Checksum* checksum;
    uint64_t produced;
    static bool Write(void* data, size_type maxSize, size_type& written, void* userData)
    {
        ProducedBlock& block = *static_cast<ProducedBlock*>(userData);
        // Any length from 0 to maxSize may come out, so empty and completely full chunks both
        // occur. The source offset on the next line is limited by maxSize and not by the drawn
        // length, which keeps the copy within the pattern.
        written = block.rounds.Next(maxSize + 1);
        memcpy(data, Pattern().data() + block.rounds.Next((uint32_t)(Pattern().size() - maxSize)), written);
        block.checksum->Add(data, written);
        block.produced += written;
        // Two of three draws ask for another round, so a block has three rounds on average and no
        // fixed upper limit.
        return block.rounds.Next(3) != 0;
    }
    static void Read(const void* data, size_type size, void* userData)
    {
        // On the reading side userData is the checksum itself, not a ProducedBlock. One call per
        // chunk gives the checksum the same pieces the writer added.
        static_cast<Checksum*>(userData)->Add(data, size);
    }
};

// One item of the plan on the writer's side; answers its payload bytes and whether the
// stream published it already.
uint64_t WriteItem(ThreadedStreamBuffer& stream, Plan& plan, const TransferShape& shape, Checksum& checksum, bool& published)
{
    const std::vector<uint8_t>& pattern = Pattern();
    // Value runs and raw blocks leave publishing to the caller. Streamed and produced blocks set
    // this to true because the stream publishes while it carries them, including what was written
    // before.
    published = false;
    const ItemKind kind = NextKind(plan);
    switch (kind)
    {
        case kValueRun:
        {
            const uint32_t count = plan.Next(256) + 1;
            const size_t before = checksum.bytes;
            for (uint32_t i = 0; i < count; ++i)
            {
                // Each value costs two draws, whatever its type: the 64 random bits and then the
                // type. The reader can thus throw the bits away and still draw the right type.
                const uint64_t value = plan.Next64();
                switch (plan.Next(6))
                {
                    case 0: { const uint8_t v = (uint8_t)value; stream.WriteValueType(v); checksum.Add(&v, sizeof(v)); break; }
                    case 1: { const uint16_t v = (uint16_t)value; stream.WriteValueType(v); checksum.Add(&v, sizeof(v)); break; }
                    case 2: { const uint32_t v = (uint32_t)value; stream.WriteValueType(v); checksum.Add(&v, sizeof(v)); break; }
                    case 3: { const uint64_t v = value; stream.WriteValueType(v); checksum.Add(&v, sizeof(v)); break; }
                    // Dropping 11 bits leaves 53, which a double holds exactly. Making the number
                    // by conversion and not from raw bits also rules out NaN.
                    case 4: { const double v = (double)(value >> 11); stream.WriteValueType(v); checksum.Add(&v, sizeof(v)); break; }
                    default: { const Vector4 v = { (float)(value & 0xffff), 1.0f, (float)(value >> 48), -2.0f }; stream.WriteValueType(v); checksum.Add(&v, sizeof(v)); break; }
                }
            }
            // The payload is the growth of the checksum's byte count, so alignment padding is not
            // part of it and both sides arrive at the same number.
            return checksum.bytes - before;
        }
        case kRawBlock:
        {
            // Size, alignment and source offset are drawn in separate statements because C++
            // leaves the order of evaluating function arguments open. The reader relies on this
            // order. The size is 1 to 200 and the alignment 1, 2, 4, 8 or 16.
            const size_type size = plan.Next(200) + 1;
            const size_type alignment = 1u << plan.Next(5);
            const uint8_t* source = pattern.data() + plan.Next((uint32_t)(pattern.size() - size));
            memcpy(stream.GetWriteDataPointer(size, alignment), source, size);
            checksum.Add(source, size);
            return size;
        }
        case kStreamedBlock:
        case kSkippedBlock:
        {
            const size_type size = NextBlockSize(plan, shape);
            const size_type alignment = 1u << plan.Next(5);
            const uint8_t* source = pattern.data() + plan.Next((uint32_t)(pattern.size() - size));
            stream.WriteStreamingData(source, size, alignment, shape.chunkSize);
            // The reader passes over a skipped block without seeing its bytes, so neither side
            // puts them in its checksum. The size still counts as payload on both sides.
            if (kind == kStreamedBlock)
                checksum.Add(source, size);
            published = true;
            return size;
        }
        case kProducedBlock:
        {
            // The seed is drawn here and the alignment on the next line, the order in which
            // ReadItem repeats them.
            ProducedBlock block { Plan(plan.Next64()), &checksum, 0 };
            stream.WriteStreamingData(ProducedBlock::Write, &block, 1u << plan.Next(5), shape.chunkSize);
            published = true;
            return block.produced;
        }
    }
    return 0;
}

// The mirror of WriteItem: the same draws from the plan, the values taken from the stream.
uint64_t ReadItem(ThreadedStreamBuffer& stream, Plan& plan, const TransferShape& shape, Checksum& checksum, std::vector<uint8_t>& scratch, bool& released)
{
    released = false;
    switch (NextKind(plan))
    {
        case kValueRun:
        {
            const uint32_t count = plan.Next(256) + 1;
            const size_t before = checksum.bytes;
            for (uint32_t i = 0; i < count; ++i)
            {
                // The value's bits come from the stream, but the draw must still be made or the
                // type drawn next would be a different one.
                plan.Next64();
                switch (plan.Next(6))
                {
                    case 0: { const uint8_t v = stream.ReadValueType<uint8_t>(); checksum.Add(&v, sizeof(v)); break; }
                    case 1: { const uint16_t v = stream.ReadValueType<uint16_t>(); checksum.Add(&v, sizeof(v)); break; }
                    case 2: { const uint32_t v = stream.ReadValueType<uint32_t>(); checksum.Add(&v, sizeof(v)); break; }
                    case 3: { const uint64_t v = stream.ReadValueType<uint64_t>(); checksum.Add(&v, sizeof(v)); break; }
                    case 4: { const double v = stream.ReadValueType<double>(); checksum.Add(&v, sizeof(v)); break; }
                    default: { const Vector4 v = stream.ReadValueType<Vector4>(); checksum.Add(&v, sizeof(v)); break; }
                }
            }
            return checksum.bytes - before;
        }
        case kRawBlock:
        {
            const size_type size = plan.Next(200) + 1;
            const size_type alignment = 1u << plan.Next(5);
            // The reader has no use for the source offset. The draw is repeated, with the same
            // range, to keep the two plans equal.
            plan.Next((uint32_t)(Pattern().size() - size));
            checksum.Add(stream.GetReadDataPointer(size, alignment), size);
            return size;
        }
        case kStreamedBlock:
        {
            const size_type size = NextBlockSize(plan, shape);
            const size_type alignment = 1u << plan.Next(5);
            plan.Next((uint32_t)(Pattern().size() - size));
            // The caller's scratch memory must hold the largest size NextBlockSize can give, as
            // nothing is checked here.
            stream.ReadStreamingData(scratch.data(), size, alignment, shape.chunkSize);
            checksum.Add(scratch.data(), size);
            released = true;
            return size;
        }
        case kSkippedBlock:
        {
            const size_type size = NextBlockSize(plan, shape);
            const size_type alignment = 1u << plan.Next(5);
            plan.Next((uint32_t)(Pattern().size() - size));
            stream.ReadStreamingData(nullptr, size, alignment, shape.chunkSize);
            released = true;
            return size;
        }
        case kProducedBlock:
        {
            plan.Next64();
            const size_type alignment = 1u << plan.Next(5);
            released = true;
            // The length comes from the stream and not from the plan. It feeds the reader's
            // payload count, so a lost or repeated chunk shows up as a difference in payload as
            // well as in the checksum.
            return stream.ReadStreamingData(ProducedBlock::Read, &checksum, alignment, shape.chunkSize);
        }
    }
    return 0;
}

struct SideResult
{
    Checksum checksum;
    uint64_t items = 0;
    // Bytes of values and blocks handled, skipped blocks included.
    uint64_t payload = 0;
};

const uint64_t kSeed = 0x5eedull;

void WriteSide(ThreadedStreamBuffer& stream, const TransferShape& shape, SideResult& result)
{
    Plan plan(kSeed);
    uint64_t payload = 0;
    uint64_t unpublished = 0;
    while (payload < shape.payload)
    {
        bool published;
        const uint64_t bytes = WriteItem(stream, plan, shape, result.checksum, published);
        payload += bytes;
        result.items++;
        // A streamed item publishes all that came before it, so the count starts again at 0.
        // Otherwise the bytes add up until they reach publishEvery, which keeps the submits apart
        // without holding data back for long.
        unpublished = published ? 0 : unpublished + bytes;
        if (unpublished >= shape.publishEvery)
        {
            stream.WriteSubmitData();
            unpublished = 0;
        }
    }
    // The loop may end with fewer than publishEvery bytes still unpublished. Without this submit
    // the reader would wait for them for ever.
    stream.WriteSubmitData();
    result.payload = payload;
}

void ReadSide(ThreadedStreamBuffer& stream, const TransferShape& shape, SideResult& result)
{
    Plan plan(kSeed);
    // A block has at most largeBlock or 8192 bytes, whichever is larger, so the sum of the two is
    // enough for either.
    std::vector<uint8_t> scratch(shape.largeBlock + 8192);
    uint64_t payload = 0;
    uint64_t unreleased = 0;
    // The loop has the same condition as the writer's. Items report equal byte counts on both
    // sides, so both stop after the same item and the reader does not ask for one that was never
    // written.
    while (payload < shape.payload)
    {
        bool released;
        const uint64_t bytes = ReadItem(stream, plan, shape, result.checksum, scratch, released);
        payload += bytes;
        result.items++;
        unreleased = released ? 0 : unreleased + bytes;
        if (unreleased >= shape.publishEvery)
        {
            stream.ReadReleaseData();
            unreleased = 0;
        }
    }
    stream.ReadReleaseData();
    result.payload = payload;
}

class ThreadedStreamBufferTransfer : public testing::TestWithParam<TransferShape>
{
};
}

TEST_P(ThreadedStreamBufferTransfer, PassesMixedValuesAndBlocksBetweenTwoThreadsUnchanged)
{
    const TransferShape& shape = GetParam();
    // The items draw source offsets below the pattern's size minus the block's size. This bound
    // keeps that difference above 0 for the largest block. It also builds the pattern before the
    // threads start.
    ASSERT_LE(shape.largeBlock + 8192u, Pattern().size());
    SideResult written, read;

    std::atomic<bool> done { false };
    std::thread watchdog([&] {
        // A stream whose sides both sleep would hang here; fail loudly instead.
        if (!WaitUntil([&] { return done.load(); }, 300.0))
        {
            fprintf(stderr, "ThreadedStreamBuffer transfer '%s' did not finish\n", shape.name);
            // The test's thread would be stuck in a join that cannot return, so a failed
            // expectation would not end the run. Ending the process does.
            abort();
        }
    });

    // The recordings use no ring and leave these counts at zero, so the checks on wake-ups at the
    // end hold for them as well.
    ThreadedStreamBuffer::WaitStatistics statistics = {};
    if (shape.ringSize != 0)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, shape.ringSize);
        std::thread writer([&] { WriteSide(stream, shape, written); });
        std::thread reader([&] { ReadSide(stream, shape, read); });
        writer.join();
        reader.join();
        statistics = stream.GetWaitStatistics();
        EXPECT_FALSE(stream.HasDataToRead());
    }
    else
    {
        // Recordings alternate: the writer fills one while the reader replays the other.
        const size_type kRecordingSize = 16u << 20;
        ThreadedStreamBuffer recordings[2];
        for (ThreadedStreamBuffer& recording : recordings)
            recording.Create(ThreadedStreamBuffer::kModeGrowable, kRecordingSize + (4u << 20));
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<int> filled;
        std::deque<int> empty = { 0, 1 };
        // Taking an index gives the caller sole use of that recording until it is given on. Both
        // queues share one condition variable, so the predicate looks again at the caller's own
        // queue after each notification. The mutex also makes what the other thread wrote into the
        // recording visible here.
        auto take = [&](std::deque<int>& queue) {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return !queue.empty(); });
            const int index = queue.front();
            queue.pop_front();
            return index;
        };
        auto give = [&](std::deque<int>& queue, int index) {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(index);
            changed.notify_all();
        };

        std::thread writer([&] {
            Plan plan(kSeed);
            uint64_t payload = 0;
            while (payload < shape.payload)
            {
                const int index = take(empty);
                ThreadedStreamBuffer& recording = recordings[index];
                // The reader gave this recording back, so its bytes may be overwritten. The reset
                // keeps the memory, and later rounds reuse it.
                recording.ResetGrowable();
                while (payload < shape.payload && recording.GetCurrentSize() < kRecordingSize)
                {
                    bool published;
                    payload += WriteItem(recording, plan, shape, written.checksum, published);
                    written.items++;
                }
                recording.WriteSubmitData();
                give(filled, index);
            }
            written.payload = payload;
            // The queue is first in, first out, so the reader replays all recordings before it
            // meets the -1 that ends its loop.
            give(filled, -1);
        });
        std::thread reader([&] {
            Plan plan(kSeed);
            std::vector<uint8_t> scratch(shape.largeBlock + 8192);
            for (int index = take(filled); index != -1; index = take(filled))
            {
                ThreadedStreamBuffer view;
                // The address and size are taken after the recording was handed over. The writer
                // may have grown it while filling it, and by now it no longer touches it.
                view.CreateReadOnly(recordings[index].GetBuffer(), recordings[index].GetCurrentSize());
                while (view.HasDataToRead())
                {
                    bool released;
                    read.payload += ReadItem(view, plan, shape, read.checksum, scratch, released);
                    read.items++;
                }
                // From here on the writer may reset and refill the recording, so the view must not
                // be read after this line.
                give(empty, index);
            }
        });
        writer.join();
        reader.join();
    }
    done = true;
    watchdog.join();

    // The last item usually overshoots the target, so the total is compared with "at least" here
    // and exactly between the two sides.
    EXPECT_GE(written.payload, shape.payload);
    EXPECT_EQ(written.payload, read.payload);
    EXPECT_EQ(written.items, read.items);
    EXPECT_EQ(written.checksum.bytes, read.checksum.bytes);
    EXPECT_EQ(written.checksum.hash, read.checksum.hash);

    // Each wait is woken at most once, and a side is woken only when it waits.
    EXPECT_LE(statistics.readerWakeUps, statistics.readerWaits);
    EXPECT_LE(statistics.writerWakeUps, statistics.writerWaits);
    const uint32_t wakeUps = statistics.readerWakeUps + statistics.writerWakeUps;
    printf("%s: %llu bytes in %llu items; reader waits %u (%.3f s), writer waits %u (%.3f s); %u wake-ups\n",
        shape.name, (unsigned long long)read.payload, (unsigned long long)read.items,
        statistics.readerWaits, statistics.readerWaitSeconds, statistics.writerWaits, statistics.writerWaitSeconds, wakeUps);
}

// Both rings carry blocks of up to three times their size in chunks of a sixteenth of it. The
// smaller ring moves an eighth of the data. A ring size of 0 selects the recordings. The names
// become part of the test names, where the framework accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, ThreadedStreamBufferTransfer,
    testing::Values(
        TransferShape { "Ring1MB", 1u << 20, 3u << 20, 64u << 10, 128u << 10, kGigabyte },
        TransferShape { "Ring64KB", 64u << 10, 192u << 10, 4u << 10, 4u << 10, kGigabyte / 8 },
        TransferShape { "Growable", 0, 3u << 20, 64u << 10, 128u << 10, kGigabyte }),
    [](const testing::TestParamInfo<TransferShape>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Adversarial traffic between two threads: each row is a list of blocks that the writer writes
// and the reader reads back, with the points at which each side publishes. The rows aim at the
// ring's corners: large requests right after a wrap, sides that hold more than a ring between
// publications, streamed chunks above half the ring, a ring in the caller's memory.

namespace
{
struct TrafficBlock
{
    size_type size;
    size_type alignment;
    size_type chunkSize;  // 0: one raw block; else streamed in chunks of this size
    // The writer looks at one flag and the reader at the other, so a list can make the two sides
    // publish at different points of the same traffic.
    bool submitAfter;
    bool releaseAfter;
};

struct TrafficRow
{
    const char* name;
    size_type ringSize;
    bool callerMemory;
    // A function and not a finished list, so the blocks are built for the row's ring size when its
    // test runs.
    std::vector<TrafficBlock> (*blocks)(size_type ringSize);
};

// Where the writer of a ring places a raw block: the rule the stream follows on both sides.
void PlaceInRing(size_t& position, size_t size, size_t alignment, size_t ringSize)
{
    // The alignment must be a power of two for the mask to work. In a ring of 512, 300 bytes at
    // position 510 would end at 810, so they start at 0 and the position becomes 300. A block
    // ending exactly at 512 still fits, and the next non-empty one then wraps.
    size_t start = (position + alignment - 1) & ~(alignment - 1);
    if (start + size > ringSize)
        start = 0;
    position = start + size;
}

// For every offset of the ring, fillers bring the previous traffic to end exactly there and a
// request larger than half the ring follows, so it wraps (or just fits) from every position.
std::vector<TrafficBlock> LargeRequestsAfterEveryOffset(size_type ringSize)
{
    std::vector<TrafficBlock> blocks;
    size_t position = 0;
    auto add = [&](size_type size, size_type alignment) {
        // The local position repeats the stream's own placement, so the next filler can be sized
        // from it. Both flags are set, so each block is published and released on its own.
        blocks.push_back({ size, alignment, 0, true, true });
        PlaceInRing(position, size, alignment, ringSize);
    };
    for (size_type offset = 0; offset < ringSize; ++offset)
    {
        // With a ring of 512, offset 0 needs no filler and its request of 257 bytes ends at 257.
        // For offset 1 a filler of 255 reaches the end, a filler of 1 wraps and ends at 1, and the
        // request of 264 starts there.
        if (offset < position)
        {
            // To the ring's end, then a filler that wraps and ends at the offset.
            if (position < ringSize)
                add((size_type)(ringSize - position), 1);
            if (offset > 0)
                add(offset, 1);
        }
        else if (offset > position)
            add((size_type)(offset - position), 1);
        // The size runs from 257 to 512 for a ring of 512: more than half of it, and at most all
        // of it. The factor 7 varies the size along with the offset.
        add(ringSize / 2 + 1 + (offset * 7) % (ringSize / 2), 1);
    }
    return blocks;
}

// Each side holds several rings' worth before it publishes: the other side can only move
// because a side that must wait publishes first.
std::vector<TrafficBlock> MoreThanARingBetweenPublications(size_type ringSize)
{
    std::vector<TrafficBlock> blocks;
    Plan plan(17);
    size_t sinceSubmit = 0, sinceRelease = 0;
    for (int i = 0; i < 6000; ++i)
    {
        TrafficBlock block = { plan.Next(ringSize / 3) + 1, 1u << plan.Next(5), 0, false, false };
        sinceSubmit += block.size;
        sinceRelease += block.size;
        // With a ring of 1024 the writer submits after more than 3584 bytes and the reader
        // releases after more than 2560. The differing limits keep the two sides from publishing
        // at the same blocks.
        block.submitAfter = sinceSubmit > 7 * ringSize / 2;
        block.releaseAfter = sinceRelease > 5 * ringSize / 2;
        if (block.submitAfter)
            sinceSubmit = 0;
        if (block.releaseAfter)
            sinceRelease = 0;
        blocks.push_back(block);
    }
    return blocks;
}

// Blocks of several rings streamed in chunks above half the ring, with small raw blocks
// between them so that the chunks start at ever different offsets.
std::vector<TrafficBlock> StreamedChunksAboveHalfTheRing(size_type ringSize)
{
    std::vector<TrafficBlock> blocks;
    Plan plan(23);
    for (int i = 0; i < 1500; ++i)
    {
        blocks.push_back({ plan.Next(ringSize / 4) + 1, 1u << plan.Next(4), 0, plan.Next(2) == 0, plan.Next(2) == 0 });
        // With a ring of 1024 the chunks have 513 to 960 bytes. Two full ones cannot be in the
        // ring together, so the writer needs the room of one chunk back before it can place the
        // next.
        const size_type chunkSize = ringSize / 2 + 1 + plan.Next(ringSize / 2 - 64);
        blocks.push_back({ plan.Next(4 * ringSize) + 1, 1u << plan.Next(4), chunkSize, false, false });
    }
    return blocks;
}

const uint8_t* BlockSource(size_t index, size_type size)
{
    // The source follows from index and size alone, so the reader can find the expected bytes
    // without asking the writer. Neighbouring blocks start 4099 bytes apart, which makes a block
    // delivered in place of another stand out. The size must be below the pattern's.
    return Pattern().data() + (index * 4099) % (Pattern().size() - size);
}

void WriteTraffic(ThreadedStreamBuffer& stream, const std::vector<TrafficBlock>& blocks, Checksum& checksum)
{
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const TrafficBlock& block = blocks[i];
        const uint8_t* source = BlockSource(i, block.size);
        if (block.chunkSize == 0)
            memcpy(stream.GetWriteDataPointer(block.size, block.alignment), source, block.size);
        else
            stream.WriteStreamingData(source, block.size, block.alignment, block.chunkSize);
        checksum.Add(source, block.size);
        if (block.submitAfter)
            stream.WriteSubmitData();
    }
    // The last block of a list need not have its submit flag set, so the rest is published here.
    // The reader would otherwise wait for it without end.
    stream.WriteSubmitData();
}

void ReadTraffic(ThreadedStreamBuffer& stream, const std::vector<TrafficBlock>& blocks, Checksum& checksum, uint32_t& wrongBlocks)
{
    std::vector<uint8_t> scratch;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const TrafficBlock& block = blocks[i];
        const uint8_t* data;
        if (block.chunkSize == 0)
            data = static_cast<const uint8_t*>(stream.GetReadDataPointer(block.size, block.alignment));
        else
        {
            scratch.resize(block.size);
            stream.ReadStreamingData(scratch.data(), block.size, block.alignment, block.chunkSize);
            data = scratch.data();
        }
        checksum.Add(data, block.size);
        // Comparing block by block tells how many arrived wrong, where the checksum could only say
        // that something did.
        wrongBlocks += memcmp(data, BlockSource(i, block.size), block.size) != 0;
        if (block.releaseAfter)
            stream.ReadReleaseData();
    }
    stream.ReadReleaseData();
}

void PrintTo(const TrafficRow& row, std::ostream* stream)
{
    *stream << row.name;
}

class ThreadedStreamBufferTraffic : public testing::TestWithParam<TrafficRow>
{
};
}

TEST_P(ThreadedStreamBufferTraffic, EveryByteArrivesInOrderAndNeitherSideSpins)
{
    const TrafficRow& row = GetParam();
    const std::vector<TrafficBlock> blocks = row.blocks(row.ringSize);
    // Declared before the stream so that it is destroyed after it. The stream's states and data
    // may lie in this memory.
    std::vector<uint8_t> callerMemory;
    ThreadedStreamBuffer stream;
    if (row.callerMemory)
    {
        // 40 bytes go to the two states and up to 15 to alignment. An address with remainder 8 is
        // moved up by 8, and one with remainder 0 by (16 - 0) % 16 = 0. The stream is given
        // ringSize + 40 bytes, so that its ring has exactly the row's size.
        callerMemory.resize(row.ringSize + 40 + 16);
        void* aligned = callerMemory.data() + (16 - (uintptr_t)callerMemory.data() % 16) % 16;
        // The mode is the threaded one although the memory belongs to the caller, because both
        // sides have to be able to wait for each other here. The cross-process streams in the
        // other tests refuse such requests.
        stream.CreateFromMemory(ThreadedStreamBuffer::kModeThreaded, row.ringSize + 40, aligned);
    }
    else
        stream.Create(ThreadedStreamBuffer::kModeThreaded, row.ringSize);
    ASSERT_EQ(row.ringSize, stream.GetBufferSize());

    std::atomic<bool> done { false };
    std::thread watchdog([&] {
        // Sides that sleep together, or wake each other for ever, would never finish.
        if (!WaitUntil([&] { return done.load(); }, 120.0))
        {
            fprintf(stderr, "ThreadedStreamBuffer traffic '%s' did not finish\n", row.name);
            abort();
        }
    });
    Checksum written, read;
    uint32_t wrongBlocks = 0;
    std::thread writer([&] { WriteTraffic(stream, blocks, written); });
    std::thread reader([&] { ReadTraffic(stream, blocks, read, wrongBlocks); });
    writer.join();
    reader.join();
    done = true;
    watchdog.join();

    EXPECT_EQ(0u, wrongBlocks);
    EXPECT_EQ(written.bytes, read.bytes);
    EXPECT_EQ(written.hash, read.hash);
    EXPECT_FALSE(stream.HasDataToRead());
    // Every wait ends with something new from the other side; a side woken to find nothing
    // new would show here as more waits than the other side's publications.
    const ThreadedStreamBuffer::WaitStatistics statistics = stream.GetWaitStatistics();
    EXPECT_LE(statistics.readerWaits, statistics.writerPublishes);
    EXPECT_LE(statistics.writerWaits, statistics.readerPublishes);
}

INSTANTIATE_TEST_SUITE_P(Rows, ThreadedStreamBufferTraffic,
    testing::Values(
        TrafficRow { "LargeRequestsAfterEveryOffset", 512, false, LargeRequestsAfterEveryOffset },
        TrafficRow { "MoreThanARingBetweenPublications", 1024, false, MoreThanARingBetweenPublications },
        TrafficRow { "StreamedChunksAboveHalfTheRing", 1024, false, StreamedChunksAboveHalfTheRing },
        TrafficRow { "CallerMemoryLargeRequests", 512, true, LargeRequestsAfterEveryOffset },
        TrafficRow { "CallerMemoryMoreThanARing", 1024, true, MoreThanARingBetweenPublications }),
    [](const testing::TestParamInfo<TrafficRow>& info) { return std::string(info.param.name); });

TEST(ThreadedStreamBuffer, RefusedRequestInCallerMemoryLeavesTheSideAsItWas)
{
    struct Row { const char* name; bool refuseWrite; };
    const Row rows[] = { { "a write the reader has not made room for", true }, { "a read of data never written", false } };
    for (const Row& row : rows)
    {
        alignas(16) uint8_t memory[40 + 256];
        ThreadedStreamBuffer stream;
        stream.CreateFromMemory(ThreadedStreamBuffer::kModeCrossProcess, sizeof(memory), memory);
        memset(stream.GetWriteDataPointer(200, 4), 1, 200);
        stream.WriteSubmitData();
        // The reader takes the 200 bytes but does not release them, so the writer still has no
        // room at the start of the ring. In a ring of 256, a further 100 bytes would end at 300
        // and have to go there.
        stream.GetReadDataPointer(200, 4);
        testing::internal::CaptureStdout();
        // Neither request fits before the end, and the other side cannot make room or data.
        const bool refused = row.refuseWrite ? stream.GetWriteDataPointer(100, 4) == nullptr : stream.GetReadDataPointer(100, 4) == nullptr;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(refused) << row.name;
        EXPECT_NE(std::string::npos, output.find("cannot wait")) << row.name;

        // A value that fits before the end lands there on both sides.
        void* value = stream.GetWriteDataPointer(sizeof(uint32_t), 4);
        ASSERT_NE(nullptr, value) << row.name;
        EXPECT_EQ(200u, OffsetIn(stream, value)) << row.name;
        const uint32_t stored = 0xC0FFEE;
        memcpy(value, &stored, sizeof(stored));
        stream.WriteSubmitData();
        EXPECT_TRUE(stream.HasDataToRead()) << row.name;
        const void* loaded = stream.GetReadDataPointer(sizeof(uint32_t), 4);
        ASSERT_NE(nullptr, loaded) << row.name;
        EXPECT_EQ(200u, OffsetIn(stream, loaded)) << row.name;
        EXPECT_EQ(0, memcmp(&stored, loaded, sizeof(stored))) << row.name;
        stream.ReadReleaseData();
    }
}

TEST(ThreadedStreamBuffer, HasDataToReadSeesEveryPublicationWhileTheWriterWraps)
{
    // Two values fill a lap, so every other publication changes the lap; the reader asks while
    // the writer publishes and must never be told "nothing" about a value already published.
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    // 24 bytes at alignment 8 go to offsets 0 and 24. A third value would end at 72, past the
    // ring's 64, and so begins the next lap.
    struct Wide { uint64_t words[3]; };
#if defined(__SANITIZE_THREAD__)
    const uint32_t kValues = 10000;
#else
    const uint32_t kValues = 50000;
#endif
    std::atomic<uint32_t> published { 0 };
    std::thread writer([&] {
        for (uint32_t i = 0; i < kValues; ++i)
        {
            stream.WriteValueType(Wide { { i, i, i } });
            stream.WriteSubmitData();
            // The count is raised after the submit and with release order. A reader that sees i +
            // 1 is thus sure that value i had been published before.
            published.store(i + 1, std::memory_order_release);
        }
    });
    uint32_t missed = 0, wrong = 0;
    for (uint32_t consumed = 0; consumed < kValues;)
    {
        // The count must be read before the stream is asked. The other way round, the writer could
        // publish between the two steps, and a correct "nothing" would be counted as a miss.
        const bool known = published.load(std::memory_order_acquire) > consumed;
        const bool hasData = stream.HasDataToRead();
        if (known && !hasData)
            missed++;
        // The reader asks again and does not block in a read, because the answers of HasDataToRead
        // while the writer is moving are what is being tested.
        if (!hasData)
            continue;
        // The last of the three words is compared, so a value seen before it was completely
        // written would count as wrong.
        wrong += stream.ReadValueType<Wide>().words[2] != consumed;
        stream.ReadReleaseData();
        consumed++;
    }
    writer.join();
    EXPECT_EQ(0u, missed);
    EXPECT_EQ(0u, wrong);
}
