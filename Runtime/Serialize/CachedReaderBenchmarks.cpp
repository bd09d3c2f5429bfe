// Reading serialized data through the cached reader and the streamed reader, in bytes per
// second, against a plain memcpy of the same bytes: a file of many small fields, and a file of
// plain-data arrays (block copies that bypass the cache).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace
{
// The stored record is the sum of the field sizes in Transfer order, 4 + 4 + 2 + 1 + 1 + 8 + 4 =
// 24 bytes, so the double starts at offset 12. A field added here changes the size stated beside
// kRecordCount.
struct SmallFields
{
    DECLARE_SERIALIZE(SmallFields)
    int m_Int = 1;
    float m_Float = 2;
    short m_Short = 3;
    bool m_Bool = true;
    unsigned char m_Byte = 4;
    double m_Double = 5;
    unsigned int m_Flags = 6;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Int);
        TRANSFER(m_Float);
        TRANSFER(m_Short);
        TRANSFER(m_Bool);
        TRANSFER(m_Byte);
        TRANSFER(m_Double);
        TRANSFER(m_Flags);
    }
};

struct SmallFieldFile
{
    DECLARE_SERIALIZE(SmallFieldFile)
    std::vector<SmallFields> m_Records;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Records); }
};

// An inner vector holds plain floats, 16384 * 4 = 65536 contiguous bytes, while the records of
// SmallFieldFile go through a Transfer of their own, field by field.
struct ArrayFile
{
    DECLARE_SERIALIZE(ArrayFile)
    std::vector<std::vector<float> > m_Arrays;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Arrays); }
};

const size_t kRecordCount = 1 << 17;          // 24 bytes each: 3 MB
const size_t kArrayCount = 64;
const size_t kArrayLength = 16384;            // 64 KB each: 4 MB

// Runs the value through the streamed writer into a growing memory sink. InitWrite has to come
// before Transfer, because it locks the first block that the writer fills.
template<class T>
dynamic_array<uint8_t> Serialize(T& value)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(0, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    write.Transfer(value, "Base");
    // Releases the last block and trims the array to the bytes written; until then its size is a
    // whole number of blocks.
    write.GetCache().CompleteWriting();
    return bytes;
}

std::string WriteFile(const char* name, const dynamic_array<uint8_t>& bytes)
{
    // Named for this process: another benchmark program may be writing its own at the same time.
    const std::string path = std::string("/tmp/") + std::to_string(getpid()) + "-" + name;
    FILE* file = fopen(path.c_str(), "wb");
    if (file != nullptr)
    {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    return path;
}

// Does one full read of the first size bytes of source into value. The reader is built anew per
// call and starts at position 0, so one source can serve all iterations.
template<class T>
void ReadThrough(CacheReaderBase& source, size_t size, T& value)
{
    StreamedBinaryRead<false> read;
    read.Init(0);
    read.GetCache().InitRead(source, 0, size);
    read.Transfer(value, "Base");
    // Gives the locked block back to the source, which outlives this reader and is used again by
    // the next pass.
    read.GetCache().End();
}

dynamic_array<uint8_t> MakeSmallFieldBytes()
{
    SmallFieldFile file;
    file.m_Records.resize(kRecordCount);
    return Serialize(file);
}

dynamic_array<uint8_t> MakeArrayBytes()
{
    ArrayFile file;
    file.m_Arrays.assign(kArrayCount, std::vector<float>(kArrayLength, 1.5f));
    return Serialize(file);
}

// The bytes from make go to a temporary file that is read back once per iteration. Building,
// writing and opening come before the loop, so they are not timed. The size of bytes is both the
// range to read and the amount reported.
template<class T>
void ReadFileBenchmark(benchmark::State& state, const char* name, dynamic_array<uint8_t> (*make)())
{
    dynamic_array<uint8_t> bytes = make();
    const std::string path = WriteFile(name, bytes);
    FileCacherRead source(path, 7168, 2);
    // Declared outside the loop, so passes after the first read into an object that already holds
    // its elements.
    T value;
    for (auto _ : state)
    {
        ReadThrough(source, bytes.size(), value);
        benchmark::ClobberMemory();
    }
    // The total over all passes: 10 iterations over 3 MB report 30 MB, which the library divides
    // by the elapsed time.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
    remove(path.c_str());
}

// Copies the same bytes that the read benchmarks parse, so the rates can be compared. The
// destination is allocated and zeroed before the loop, which keeps that cost out of the timing.
void MemcpyBenchmark(benchmark::State& state, dynamic_array<uint8_t> (*make)())
{
    dynamic_array<uint8_t> bytes = make();
    std::vector<uint8_t> destination(bytes.size());
    for (auto _ : state)
    {
        memcpy(destination.data(), bytes.data(), bytes.size());
        // Letting the pointer escape and then clobbering memory makes the copied bytes count as
        // used; without the pair the compiler could drop the memcpy.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
}

static void BM_CachedReaderSmallFieldsFromFile(benchmark::State& state)
{
    ReadFileBenchmark<SmallFieldFile>(state, "korva_bench_small_fields.bin", MakeSmallFieldBytes);
}
BENCHMARK(BM_CachedReaderSmallFieldsFromFile);

// Parses the same bytes as the file variant, but takes its blocks straight from the array, so the
// gap between the two rates comes from the file source.
static void BM_CachedReaderSmallFieldsFromMemory(benchmark::State& state)
{
    dynamic_array<uint8_t> bytes = MakeSmallFieldBytes();
    MemoryCacheReader source(bytes);
    SmallFieldFile value;
    for (auto _ : state)
    {
        ReadThrough(source, bytes.size(), value);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(BM_CachedReaderSmallFieldsFromMemory);

static void BM_MemcpySmallFieldsBaseline(benchmark::State& state)
{
    MemcpyBenchmark(state, MakeSmallFieldBytes);
}
BENCHMARK(BM_MemcpySmallFieldsBaseline);

static void BM_CachedReaderPlainArraysFromFile(benchmark::State& state)
{
    ReadFileBenchmark<ArrayFile>(state, "korva_bench_plain_arrays.bin", MakeArrayBytes);
}
BENCHMARK(BM_CachedReaderPlainArraysFromFile);

static void BM_MemcpyPlainArraysBaseline(benchmark::State& state)
{
    MemcpyBenchmark(state, MakeArrayBytes);
}
BENCHMARK(BM_MemcpyPlainArraysBaseline);
