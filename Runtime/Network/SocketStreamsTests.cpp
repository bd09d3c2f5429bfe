// The growing ring and the socket streams: growth and limits of the ring, its wake-ups across
// threads, the buffered stream's results at full and empty rings, and the threaded stream over a
// loopback connection, also after the peer closed or stopped reading.
#include "Runtime/Network/SocketStreams.h"

#include "Runtime/Network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

namespace
{
typedef BufferedSocketStream::NotificationRingbuffer Ring;

template<class AnyRing>
uint32_t WriteBytes(AnyRing& ring, const uint8_t* data, uint32_t length)
{
    uint32_t written = 0;
    while (written < length)
    {
        uint32_t amount = length - written;
        void* target = ring.WritePtr(&amount);
        if (amount == 0)
            break;
        memcpy(target, data + written, amount);
        ring.WritePtrUpdate(amount);
        written += amount;
    }
    return written;
}

template<class AnyRing>
uint32_t ReadBytes(AnyRing& ring, uint8_t* data, uint32_t length)
{
    uint32_t read = 0;
    while (read < length)
    {
        uint32_t amount = length - read;
        const void* source = ring.ReadPtr(&amount);
        if (amount == 0)
            break;
        memcpy(data + read, source, amount);
        ring.ReadPtrUpdate(amount);
        read += amount;
    }
    return read;
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (uint8_t)(seed + i * 7 + (i >> 8));
    return bytes;
}
}

TEST(GrowingRingbuffer, FillingTheFirstBlockAddsASecondOfTheSameSizeAndThenDoubles)
{
    GrowingRingbuffer ring(kMemNetwork, 1 << 20);
    EXPECT_EQ(ring.GetAllocatedSize(), 1024u);
    const std::vector<uint8_t> data = Pattern(8192, 1);
    ASSERT_EQ(WriteBytes(ring, data.data(), 1024), 1024u);
    EXPECT_EQ(ring.GetAllocatedSize(), 2048u);
    ASSERT_EQ(WriteBytes(ring, data.data() + 1024, 1024), 1024u);
    EXPECT_EQ(ring.GetAllocatedSize(), 4096u);

    std::vector<uint8_t> read(2048);
    ASSERT_EQ(ReadBytes(ring, read.data(), 2048), 2048u);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin()));
    // The two emptied blocks are freed; the newest one stays.
    EXPECT_EQ(ring.GetAllocatedSize(), 2048u);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(GrowingRingbuffer, TakesNothingAtItsMaximumUntilTheReaderConsumes)
{
    GrowingRingbuffer ring(kMemNetwork, 1500);
    const std::vector<uint8_t> data = Pattern(4000, 3);
    EXPECT_EQ(WriteBytes(ring, data.data(), 4000), 1500u);
    uint32_t amount = 100;
    ring.WritePtr(&amount);
    EXPECT_EQ(amount, 0u);
    EXPECT_TRUE(ring.IsFull());

    std::vector<uint8_t> read(4000);
    ASSERT_EQ(ReadBytes(ring, read.data(), 600), 600u);
    EXPECT_EQ(WriteBytes(ring, data.data() + 1500, 2500), 600u);
    ASSERT_EQ(ReadBytes(ring, read.data() + 600, 1500), 1500u);
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 2100, data.begin()));
}

TEST(GrowingRingbuffer, BytesWrappingInsideABlockKeepTheirOrder)
{
    // One block: every write past its end wraps to the block's start.
    GrowingRingbuffer ring(kMemNetwork, 1024);
    const std::vector<uint8_t> data = Pattern(10000, 5);
    std::vector<uint8_t> read;
    size_t written = 0;
    while (read.size() < data.size())
    {
        written += WriteBytes(ring, data.data() + written, (uint32_t)std::min<size_t>(700, data.size() - written));
        uint8_t chunk[700];
        const uint32_t got = ReadBytes(ring, chunk, 500);
        read.insert(read.end(), chunk, chunk + got);
        if (written == data.size())
        {
            const uint32_t rest = ReadBytes(ring, chunk, 700);
            read.insert(read.end(), chunk, chunk + rest);
        }
    }
    EXPECT_EQ(read, data);
    EXPECT_EQ(ring.GetAllocatedSize(), 1024u);
}

TEST(RingbufferNotification, AWaitingReaderWakesOnDataAndEveryWaiterOnRelease)
{
    Ring ring(kMemNetwork, 16u);
    std::future<void> reader = std::async(std::launch::async, [&] { ring.BlockUntilAvailable(); });
    const uint8_t byte = 7;
    WriteBytes(ring, &byte, 1);
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);

    const std::vector<uint8_t> data = Pattern(15, 1);
    WriteBytes(ring, data.data(), 15);
    ASSERT_TRUE(ring.IsFull());
    EXPECT_FALSE(ring.BlockUntilFree(1));
    std::future<bool> writer = std::async(std::launch::async, [&] { return ring.BlockUntilFree(); });
    uint8_t sink[4];
    ReadBytes(ring, sink, 4);
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(writer.get());

    Ring empty(kMemNetwork, 16u);
    std::future<void> blocked = std::async(std::launch::async, [&] { empty.BlockUntilAvailable(); });
    empty.ReleaseBlockedThreads();
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // Released for good: later waits return at once.
    empty.BlockUntilAvailable();
}

TEST(SocketStream, ZeroLengthSendAndReceiveReturnZeroAndKeepTheStream)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    SocketStream stream(ours, false);
    char byte = 0;
    EXPECT_EQ(stream.Send(&byte, 0), 0);
    EXPECT_EQ(stream.Recv(&byte, 0), 0);
    EXPECT_TRUE(stream.IsConnected());
    // A non-blocking plain stream gives up on a would-block receive.
    EXPECT_EQ(stream.Recv(&byte, 1), -1);
    EXPECT_TRUE(stream.WouldBlockError());
    EXPECT_TRUE(stream.IsConnected());
    close(theirs);
}

TEST(BufferedSocketStream, SendIntoAFullRingTakesNothingUntilShutDown)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    BufferedSocketStream stream(ours, 64, 64);
    const std::vector<uint8_t> data = Pattern(100, 9);
    EXPECT_TRUE(stream.CanSendNonblocking(64));
    EXPECT_EQ(stream.Send(data.data(), 100), 64);
    EXPECT_FALSE(stream.CanSendNonblocking(1));
    EXPECT_EQ(stream.Send(data.data(), 10), 0);
    EXPECT_TRUE(stream.WouldBlockError());

    // Poll moves the ring to the socket.
    EXPECT_TRUE(stream.Poll(10));
    EXPECT_TRUE(stream.CanSendNonblocking(64));
    std::vector<uint8_t> received(64);
    ASSERT_TRUE(ReadExactly(theirs, received.data(), 64));
    EXPECT_TRUE(std::equal(received.begin(), received.end(), data.begin()));

    EXPECT_TRUE(stream.Shutdown());
    EXPECT_EQ(stream.Send(data.data(), 10), -1);
    close(theirs);
}

TEST(BufferedSocketStream, ReceiveOnAnEmptyRingWouldBlockWhileConnectedAndEndsAfterShutdown)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    BufferedSocketStream stream(ours, 64, 64);
    uint8_t buffer[16];
    EXPECT_EQ(stream.Recv(buffer, sizeof(buffer)), -1);
    EXPECT_TRUE(stream.WouldBlockError());

    ASSERT_TRUE(WriteAll(theirs, "hello", 5));
    ASSERT_TRUE(PollUntil([&] { stream.Poll(5); }, [&] { return stream.RecvBuffer().GetAvailableSize() == 5; }));
    EXPECT_EQ(stream.Recv(buffer, sizeof(buffer)), 5);
    EXPECT_EQ(memcmp(buffer, "hello", 5), 0);

    stream.Shutdown();
    EXPECT_EQ(stream.Recv(buffer, sizeof(buffer)), 0);
    EXPECT_FALSE(stream.IsConnected());
    close(theirs);
}

TEST(ThreadedSocketStream, DeliversWhatItReceivedAfterThePeerClosed)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    ThreadedSocketStream stream(ours, 1 << 20, 1 << 20);
    const std::vector<uint8_t> data = Pattern(50000, 11);
    ASSERT_TRUE(WriteAll(theirs, data.data(), data.size()));
    close(theirs);

    // The reader notices the close; the bytes it took stay readable.
    ASSERT_TRUE(PollUntil([&] { stream.Poll(5); }, [&] { return !stream.IsSocketConnected(); }));
    EXPECT_TRUE(stream.IsConnected());
    std::vector<uint8_t> received(data.size());
    ASSERT_TRUE(stream.RecvAll(received.data(), (uint32_t)received.size()));
    EXPECT_EQ(received, data);

    uint8_t byte = 0;
    EXPECT_EQ(stream.Recv(&byte, 1), 0);
    EXPECT_FALSE(stream.IsConnected());
}

TEST(ThreadedSocketStream, SendAllToAPeerThatClosedFailsAtOnceWhileItsBytesAreStillPending)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    ThreadedSocketStream stream(ours, 1 << 20, 1 << 20);
    ASSERT_TRUE(WriteAll(theirs, "hello", 5));
    close(theirs);
    ASSERT_TRUE(PollUntil([&] { stream.RecvBuffer().BlockUntilAvailableFor(5); }, [&] { return !stream.IsSocketConnected(); }));
    ASSERT_TRUE(stream.IsConnected());
    // A handler answering the message it was just given: the answer cannot go anywhere. Waiting
    // for the stall time would take 5 s; half of it leaves room for a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(stream.SendAll("reply", 5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(SocketStream::kDefaultSendStallMilliseconds / 2));
    uint8_t received[5];
    EXPECT_TRUE(stream.RecvAll(received, 5));
    EXPECT_EQ(memcmp(received, "hello", 5), 0);
}

TEST(ThreadedSocketStream, SendAllCarriesMoreThanItsBufferHoldsAsThePeerReads)
{
    int ours = -1;
    int theirs = -1;
    ASSERT_TRUE(MakeLoopbackPair(ours, theirs));
    const std::vector<uint8_t> data = Pattern(3 << 20, 13);
    {
        Drain drain(theirs);
        {
            ThreadedSocketStream stream(ours, 64 << 10, 64 << 10);
            ASSERT_TRUE(stream.SendAll(data.data(), (uint32_t)data.size()));
            ASSERT_TRUE(PollUntil([&] { stream.SendBuffer().BlockUntilFree(5); }, [&] { return stream.SendBuffer().IsEmpty(); }));
        }
        // The stream's destruction shut the socket down, which ends the drain.
    }
}

TEST(ThreadedSocketStream, SendAllGivesUpAtItsDeadlineOnPeersThatStopOrReadSlowly)
{
    // The time counts from the start of the send: a peer that takes a byte now and then gets no
    // more of it than one that takes nothing. The slow peer reads a byte per call, far too slowly
    // for 32 MiB to pass in the stall time.
    struct Case
    {
        const char* name;
        bool reads;
    };
    const Case cases[] = { { "stopped reading", false }, { "reads a byte at a time", true } };
    for (const Case& row : cases)
    {
        int ours = -1;
        int theirs = -1;
        ASSERT_TRUE(MakeLoopbackPair(ours, theirs)) << row.name;
        // Small socket buffers, so that the ring fills at once.
        const int small = 4096;
        setsockopt(ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        setsockopt(theirs, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
        std::unique_ptr<Drain> slowReader = row.reads ? std::make_unique<Drain>(theirs, true) : nullptr;
        const std::vector<uint8_t> data = Pattern(32 << 20, 17);
        NetworkTestLog log;
        std::chrono::steady_clock::duration elapsed;
        {
            ThreadedSocketStream stream(ours, 64 << 10, 64 << 10);
            stream.SetSendStallMilliseconds(100);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(stream.SendAll(data.data(), (uint32_t)data.size())) << row.name;
            elapsed = std::chrono::steady_clock::now() - start;
            EXPECT_TRUE(log.Contains("the peer did not take the data within 100 ms")) << row.name << "\n" << log.Text();
            EXPECT_FALSE(stream.IsSocketConnected()) << row.name;
        }
        // A timer that began again at every byte taken would still be waiting: seconds, not a
        // tenth of one. The bound leaves room for a loaded machine.
        EXPECT_LT(elapsed, std::chrono::seconds(3)) << row.name;
        if (slowReader)
            EXPECT_GT(slowReader->ReceivedCount(), 0u) << row.name;
        else
            close(theirs);
    }
}
