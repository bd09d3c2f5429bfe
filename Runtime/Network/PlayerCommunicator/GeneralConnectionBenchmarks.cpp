// Throughput of profiler frames (message 32) through the connection to a loopback peer that
// reads everything, against a plain blocking send loop of the same messages over a loopback TCP
// socket. The connection's sender only copies into the send ring; its writer thread sends.
#include "Runtime/Network/PlayerCommunicator/GeneralConnection.h"

#include "Runtime/Network/NetworkTestSupport.h"
#include "Runtime/Network/SocketStreams.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
// Two timed loops push the same header and frame bytes at a CountingReader, which drains the far
// end of a loopback pair on its own thread. Both add up what they sent and then spin in
// WaitForBytes until the reader has counted as much, so the total given to SetBytesProcessed is
// data that arrived. The sending end has to close before the reader's destructor joins, because
// the reader's loop runs until the stream ends.
class BenchmarkConnection : public GeneralConnection
{
public:
    bool IsServer() const override { return false; }
};

// Reads a descriptor until the peer closes, counting the bytes.
class CountingReader
{
public:
    explicit CountingReader(int descriptor) : m_Descriptor(descriptor), m_Thread([this] { Run(); }) {}
    ~CountingReader()
    {
        m_Thread.join();
        close(m_Descriptor);
    }
    uint64_t Received() const { return m_Received.load(std::memory_order_acquire); }

private:
    void Run()
    {
        static thread_local uint8_t buffer[1 << 16];
        for (;;)
        {
            const ssize_t received = recv(m_Descriptor, buffer, sizeof(buffer), 0);
            if (received <= 0)
                return;
            m_Received.fetch_add((uint64_t)received, std::memory_order_acq_rel);
        }
    }

    int m_Descriptor;
    std::atomic<uint64_t> m_Received{0};
    // Declared last, so that the descriptor and the counter are initialized before Run starts
    // using them.
    std::thread m_Thread;
};

void WaitForBytes(const CountingReader& reader, uint64_t bytes)
{
    while (reader.Received() < bytes)
        std::this_thread::yield();
}

void BM_ProfilerFramesThroughConnection(benchmark::State& state)
{
    int ours = -1;
    int theirs = -1;
    if (!MakeLoopbackPair(ours, theirs))
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    const uint32_t frameBytes = (uint32_t)state.range(0);
    std::vector<int> frame(frameBytes / 4, 0x5A5A5A5A);
    uint64_t sent = 0;
    {
        CountingReader reader(theirs);
        {
            BenchmarkConnection connection;
            connection.RegisterConnection(1, ours);
            ThreadedSocketStream& stream = connection.GetConnection(1)->GetStream();
            for (auto _ : state)
            {
                // A peer that keeps up gets every frame: wait for room rather than skip.
                while (!stream.CanSendNonblocking(frameBytes + 8))
                    std::this_thread::yield();
                connection.SendMessage(1, GeneralConnection::kProfileDataMessage, frame.data(), frameBytes);
                // The 8 is the header. The sum has to equal what really went out, since
                // WaitForBytes has no time limit.
                sent += frameBytes + 8;
            }
            WaitForBytes(reader, sent);
        }
    }
    state.SetBytesProcessed((int64_t)sent);
}
// Real time, because the writer and reader threads do much of the work and the benchmark thread's
// own CPU time would leave it out.
BENCHMARK(BM_ProfilerFramesThroughConnection)->Arg(16 << 10)->Arg(256 << 10)->UseRealTime();

void BM_BlockingSendLoopBaseline(benchmark::State& state)
{
    int ours = -1;
    int theirs = -1;
    if (!MakeLoopbackPair(ours, theirs))
    {
        state.SkipWithError("no loopback connection");
        return;
    }
    const uint32_t frameBytes = (uint32_t)state.range(0);
    std::vector<int> frame(frameBytes / 4, 0x5A5A5A5A);
    const std::vector<uint8_t> header = MessageBytes(GeneralConnection::kProfileDataMessage, nullptr, 0);
    std::vector<uint8_t> headerWithSize = header;
    // Writes the size field low byte first: 16384 gives 00 40 00 00 and 262144 gives 00 00 04 00.
    for (int i = 0; i < 4; ++i)
        headerWithSize[4 + i] = (uint8_t)(frameBytes >> (8 * i));
    uint64_t sent = 0;
    {
        CountingReader reader(theirs);
        for (auto _ : state)
        {
            WriteAll(ours, headerWithSize.data(), 8);
            WriteAll(ours, frame.data(), frameBytes);
            sent += frameBytes + 8;
        }
        WaitForBytes(reader, sent);
        // Ends the reader's recv, which the reader's destructor waits for at the end of this
        // scope.
        shutdown(ours, SHUT_RDWR);
    }
    close(ours);
    state.SetBytesProcessed((int64_t)sent);
}
BENCHMARK(BM_BlockingSendLoopBaseline)->Arg(16 << 10)->Arg(256 << 10)->UseRealTime();
}
