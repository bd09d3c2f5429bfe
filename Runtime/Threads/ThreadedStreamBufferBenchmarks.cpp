// Bytes per second moved from one buffer to another through a threaded stream buffer, from a
// writer thread to a reader thread, as large blocks in chunks and as small values written and
// read one by one, against one memcpy of the same bytes.
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
typedef ThreadedStreamBuffer::size_type size_type;

const size_t kMessageBytes = 8 << 20;
const size_type kRingBytes = 1 << 20;
const size_type kChunkBytes = 64 << 10;
const size_type kBlockAlignment = 16;
// Values between two publishes on the writer's side and two releases on the reader's.
const size_t kValuesPerBatch = 256;

enum MessageKind : uint32_t { kMessageQuit = 1, kMessageBlock = 2, kMessageValues = 3 };

const std::vector<uint64_t>& SourceValues()
{
    static const std::vector<uint64_t> values = [] {
        std::vector<uint64_t> filled(kMessageBytes / sizeof(uint64_t));
        uint64_t state = 0x9e3779b97f4a7c15ull;
        for (uint64_t& value : filled)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            value = state;
        }
        return filled;
    }();
    return values;
}

// A ring between the benchmark's thread, which writes, and a reader thread that copies each
// message into the destination and then counts it as delivered.
class StreamPipe
{
public:
    StreamPipe()
        : m_Stream(ThreadedStreamBuffer::kModeThreaded, kRingBytes)
        , m_Destination(kMessageBytes / sizeof(uint64_t), 0)
    {
        m_Reader = std::thread([this] { ReadLoop(); });
    }

    ~StreamPipe() { Close(); }

    // Ends the reader; its wait statistics are final from here on.
    void Close()
    {
        if (!m_Reader.joinable())
            return;
        // A reader that gave up has returned already and would never make room for the quit.
        if (!Failed())
        {
            m_Stream.WriteValueType<uint32_t>(kMessageQuit);
            m_Stream.WriteSubmitData();
        }
        m_Reader.join();
    }

    void SendBlock(const std::vector<uint64_t>& source)
    {
        m_Stream.WriteValueType<uint32_t>(kMessageBlock);
        m_Stream.WriteStreamingData(source.data(), (size_type)(source.size() * sizeof(uint64_t)), kBlockAlignment, kChunkBytes);
        WaitForDelivery();
    }

    void SendValues(const std::vector<uint64_t>& source)
    {
        m_Stream.WriteValueType<uint32_t>(kMessageValues);
        for (size_t i = 0; i < source.size(); ++i)
        {
            m_Stream.WriteValueType<uint64_t>(source[i]);
            if ((i + 1) % kValuesPerBatch == 0)
                m_Stream.WriteSubmitData();
        }
        m_Stream.WriteSubmitData();
        WaitForDelivery();
    }

    bool Failed() const { return m_Failed.load(std::memory_order_acquire); }
    ThreadedStreamBuffer::WaitStatistics GetWaitStatistics() const { return m_Stream.GetWaitStatistics(); }
    const std::vector<uint64_t>& GetDestination() const { return m_Destination; }

private:
    void WaitForDelivery()
    {
        const uint32_t expected = ++m_Sent;
        uint32_t delivered = m_Delivered.load(std::memory_order_acquire);
        while (delivered != expected)
        {
            m_Delivered.wait(delivered, std::memory_order_acquire);
            delivered = m_Delivered.load(std::memory_order_acquire);
        }
    }

    void ReadLoop()
    {
        for (;;)
        {
            const uint32_t kind = m_Stream.ReadValueType<uint32_t>();
            if (kind == kMessageQuit)
                return;
            bool delivered = false;
            if (kind == kMessageBlock)
                delivered = m_Stream.ReadStreamingData(m_Destination.data(), (size_type)kMessageBytes, kBlockAlignment, kChunkBytes);
            else if (kind == kMessageValues)
            {
                for (size_t i = 0; i < m_Destination.size(); ++i)
                {
                    m_Destination[i] = m_Stream.ReadValueType<uint64_t>();
                    if ((i + 1) % kValuesPerBatch == 0)
                        m_Stream.ReadReleaseData();
                }
                delivered = true;
            }
            m_Stream.ReadReleaseData();
            if (!delivered)
                m_Failed.store(true, std::memory_order_release);
            m_Delivered.fetch_add(1, std::memory_order_acq_rel);
            m_Delivered.notify_one();
            // A message this side could not follow leaves the rest of the stream unreadable.
            if (!delivered)
                return;
        }
    }

    ThreadedStreamBuffer m_Stream;
    std::vector<uint64_t> m_Destination;
    std::thread m_Reader;
    uint32_t m_Sent = 0;
    std::atomic<uint32_t> m_Delivered { 0 };
    std::atomic<bool> m_Failed { false };
};

void ReportBytes(benchmark::State& state, const std::vector<uint64_t>& source, const std::vector<uint64_t>& destination, bool failed)
{
    if (failed)
        state.SkipWithError("the reader could not follow the stream");
    if (!failed && memcmp(source.data(), destination.data(), kMessageBytes) != 0)
        state.SkipWithError("the bytes that arrived differ from the bytes sent");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kMessageBytes);
}

// How often each side had to sleep for the other, per message.
void ReportWaits(benchmark::State& state, StreamPipe& pipe)
{
    pipe.Close();
    const ThreadedStreamBuffer::WaitStatistics statistics = pipe.GetWaitStatistics();
    const double messages = state.iterations() > 0 ? (double)state.iterations() : 1.0;
    state.counters["readerWaits"] = statistics.readerWaits / messages;
    state.counters["writerWaits"] = statistics.writerWaits / messages;
}

// The source as one message an iteration, sent by Send through a pipe of the run's own.
template<void (StreamPipe::*Send)(const std::vector<uint64_t>&)>
void TimeMessagesThroughPipe(benchmark::State& state)
{
    const std::vector<uint64_t>& source = SourceValues();
    StreamPipe pipe;
    for (auto _ : state)
    {
        if (pipe.Failed())
        {
            state.SkipWithError("the reader could not follow the stream");
            break;
        }
        (pipe.*Send)(source);
    }
    ReportBytes(state, source, pipe.GetDestination(), pipe.Failed());
    ReportWaits(state, pipe);
}

void BM_ThreadedStreamBufferBlocks(benchmark::State& state) { TimeMessagesThroughPipe<&StreamPipe::SendBlock>(state); }

void BM_ThreadedStreamBufferValues(benchmark::State& state) { TimeMessagesThroughPipe<&StreamPipe::SendValues>(state); }

void BM_MemcpyStreamBaseline(benchmark::State& state)
{
    const std::vector<uint64_t>& source = SourceValues();
    std::vector<uint64_t> destination(source.size(), 0);
    for (auto _ : state)
    {
        memcpy(destination.data(), source.data(), kMessageBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    ReportBytes(state, source, destination, false);
}

// Wall time: the reader's work happens on its own thread.
BENCHMARK(BM_ThreadedStreamBufferBlocks)->UseRealTime();
BENCHMARK(BM_ThreadedStreamBufferValues)->UseRealTime();
BENCHMARK(BM_MemcpyStreamBaseline)->UseRealTime();
}
