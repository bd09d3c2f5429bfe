// Decoding a 64 MB "KorvaWeb" payload through the memory file stream (fed in 128 KiB download
// buffers, copied into its 100 KiB blocks) against liblzma's raw LZMA1 decoder over the same
// bytes into one reused 256 KiB buffer, both in bytes per second of decoded payload.
#include <benchmark/benchmark.h>

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/FileStream.h"
#include "Tools/DataFolderBuilder/StreamFileWriter.h"

namespace
{
const size_t kBenchmarkPayloadBytes = 64 * 1024 * 1024;

// Text-like data: words from a small vocabulary with varying runs, about 4:1 under LZMA.
struct BenchmarkStreamData
{
    std::vector<uint8_t> payload;
    std::vector<uint8_t> compressed;

    // The generator starts from a fixed seed, so each run compresses and decodes the same bytes.
    BenchmarkStreamData()
    {
        static const char* const words[] = { "mesh ", "texture ", "shader ", "material ", "animation ", "clip ", "bone ", "prefab ", "\n" };
        payload.reserve(kBenchmarkPayloadBytes);
        uint32_t seed = 12345;
        while (payload.size() < kBenchmarkPayloadBytes)
        {
            seed = seed * 1664525u + 1013904223u;
            const char* word = words[(seed >> 24) % 9];
            for (const char* c = word; *c != 0 && payload.size() < kBenchmarkPayloadBytes; ++c)
                payload.push_back((uint8_t)*c);
            // The low four bits of this generator cycle through all 16 values, so exactly one word
            // in 16 is followed by an extra byte. If such a word ended right at the limit, the
            // byte makes the payload 67108865 long and the resize below cuts it back to 67108864.
            if ((seed & 0xF) == 0)
                payload.push_back((uint8_t)(seed >> 8));
        }
        payload.resize(kBenchmarkPayloadBytes);
        CompressStreamPayload(payload, compressed, 1);
    }
};

// Built on the first call and then shared. Both benchmarks fetch it ahead of their timed loop,
// which keeps generating and compressing out of the figures.
const BenchmarkStreamData& GetBenchmarkStreamData()
{
    static const BenchmarkStreamData data;
    return data;
}

void BM_FileStreamDecode64MB(benchmark::State& state)
{
    const BenchmarkStreamData& data = GetBenchmarkStreamData();
    for (auto _ : state)
    {
        // Each iteration needs a new stream, so creating and deleting it is part of the measured
        // time. The limit equals the payload size, which the header may just reach.
        CompressedFileStreamMemory* stream = KORVA_NEW(CompressedFileStreamMemory, kMemFile)(kBenchmarkPayloadBytes);
        for (size_t offset = 0; offset < data.compressed.size(); offset += 0x20000)
            stream->Feed(data.compressed.data() + offset, std::min<size_t>(0x20000, data.compressed.size() - offset));
        stream->Finish();
        if (stream->GetProcessedBytes() != kBenchmarkPayloadBytes)
            state.SkipWithError("the stream did not decode");
        KORVA_DELETE(stream, kMemFile);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBenchmarkPayloadBytes);
}
BENCHMARK(BM_FileStreamDecode64MB)->Unit(benchmark::kMillisecond);

void BM_LiblzmaRawDecode64MBBaseline(benchmark::State& state)
{
    const BenchmarkStreamData& data = GetBenchmarkStreamData();
    std::vector<uint8_t> output(256 * 1024);
    for (auto _ : state)
    {
        lzma_filter filters[2] = {};
        filters[0].id = LZMA_FILTER_LZMA1;
        filters[1].id = LZMA_VLI_UNKNOWN;
        lzma_stream stream = LZMA_STREAM_INIT;
        // The first 5 bytes hold the LZMA properties and the next 8 the decoded size. A raw
        // decoder reads no header, so the properties are decoded separately and the input starts
        // at byte 13.
        if (lzma_properties_decode(&filters[0], nullptr, data.compressed.data(), 5) != LZMA_OK || lzma_raw_decoder(&stream, filters) != LZMA_OK)
        {
            state.SkipWithError("liblzma did not start");
            break;
        }
        // With a null allocator liblzma takes the options from malloc, and the caller has to free
        // them.
        free(filters[0].options);
        stream.next_in = data.compressed.data() + 13;
        stream.avail_in = data.compressed.size() - 13;
        uint64_t produced = 0;
        lzma_ret result = LZMA_OK;
        // The raw decoder is not told the size, so the produced count ends the loop. The payload
        // is 256 whole buffers, so the last turn cannot overshoot it.
        while (result == LZMA_OK && produced < kBenchmarkPayloadBytes)
        {
            stream.next_out = output.data();
            stream.avail_out = output.size();
            result = lzma_code(&stream, LZMA_RUN);
            produced += output.size() - stream.avail_out;
        }
        lzma_end(&stream);
        if (produced != kBenchmarkPayloadBytes)
            state.SkipWithError("liblzma did not decode");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBenchmarkPayloadBytes);
}
BENCHMARK(BM_LiblzmaRawDecode64MBBaseline)->Unit(benchmark::kMillisecond);
}
