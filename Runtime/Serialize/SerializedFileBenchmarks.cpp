// Reading a data file of 10,000 small objects, in bytes of the file per second: every object on
// the fast path, every object through the tolerant reader (the stored type tree differs from the
// class's only in its version), and memcpy of the same bytes as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileTestObjects.h"
#include "Tools/DataFolderBuilder/DataFileBuilder.h"
#include "Tools/DataFolderBuilder/DataFileDescription.h"

namespace
{
const int kObjectCount = 10000;
const size_t kBlockSize = 102400;

// PlainAsset's fields in its order, stored as version 2 of the class.
struct PlainAssetVersion2
{
    int m_Count = 0;
    float m_Scale = 1.0f;
    std::vector<int> m_Values = { 1, 2, 3 };
    Vector3f m_Position = Vector3f(1, 2, 3);
    DescribedReference m_Target;
    long long m_Big = 1;
    double m_Ratio = 0.5;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(m_Count);
        TRANSFER(m_Scale);
        TRANSFER(m_Values);
        TRANSFER(m_Position);
        transfer.TransferWithTypeString(m_Target, "m_Target", "PPtr<Object>");
        TRANSFER(m_Big);
        TRANSFER(m_Ratio);
    }
};

// The file is a heap block, as the persistent manager's files are: a read pushes its file as the
// allocation root, and a root the heaps do not hold is searched for at every push. The bytes stay
// for the whole run: not temporary memory, which must go back in the order it came.
struct BenchmarkFile
{
    dynamic_array<uint8_t> bytes { kMemSerialization };
    std::vector<uint8_t*> blocks;
    SerializedFile& file = *KORVA_NEW(SerializedFile, kMemSerialization)();

    BenchmarkFile() = default;
    BenchmarkFile(const BenchmarkFile&) = delete;
    BenchmarkFile& operator=(const BenchmarkFile&) = delete;
    ~BenchmarkFile()
    {
        SerializedFile* owned = &file;
        KORVA_DELETE(owned, kMemSerialization);
    }

    template<class T>
    void Build(T& value)
    {
        DataFileBuilder builder;
        for (int i = 1; i <= kObjectCount; ++i)
        {
            value.m_Count = i;
            builder.AddValue(i, PlainAsset::kClassID, "PlainAsset", value);
        }
        builder.Build(bytes);
        for (size_t at = 0; at < bytes.size(); at += kBlockSize)
            blocks.push_back(bytes.data() + at);
        file.InitializeMemoryBlocks("benchmark data file", blocks.data(), bytes.size(), 0, 0);
    }
};

// The files are built and read with the benchmark's own reference converter, installed only
// while it works: what other benchmarks left installed (the persistent manager) is put back.
struct BenchmarkData
{
    BenchmarkFile fast;
    BenchmarkFile tolerant;

    BenchmarkData()
    {
        if (Object::ClassIDToRTTI(PlainAsset::kClassID) == nullptr)
        {
            PlainAsset::RegisterClass();
            Object::InitializeAllClasses();
        }
        InitializeStdConverters();
        TestReferenceConverter converter;
        PlainAsset current(kMemBaseObject, kCreateWithoutLock);
        current.m_Values = { 1, 2, 3 };
        fast.Build(current);
        PlainAssetVersion2 old;
        tolerant.Build(old);
    }
};

BenchmarkData& GetBenchmarkData()
{
    static BenchmarkData data;
    return data;
}

void ReadEveryObject(benchmark::State& state, BenchmarkFile& data, bool expectTolerant)
{
    TestReferenceConverter converter;
    // The run's own object: other benchmarks destroy what they find in the registry.
    PlainAsset* target = static_cast<PlainAsset*>(Object::Produce(PlainAsset::kClassID, 0, kMemBaseObject, kCreateOnMainThread));
    for (auto _ : state)
    {
        for (int i = 1; i <= kObjectCount; ++i)
        {
            TypeTree* storedType = nullptr;
            bool tolerant = false;
            Object* object = target;
            data.file.ReadObject(i, 0, kCreateOnMainThread, true, &storedType, &tolerant, &object);
            if (tolerant != expectTolerant)
            {
                state.SkipWithError("read on the wrong path");
                DestroySingleObject(target);
                return;
            }
        }
        benchmark::DoNotOptimize(target->m_Count);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)data.bytes.size());
    DestroySingleObject(target);
}

void SerializedFile_Read10000Objects_FastPath(benchmark::State& state)
{
    BenchmarkData& data = GetBenchmarkData();
    ReadEveryObject(state, data.fast, false);
}
BENCHMARK(SerializedFile_Read10000Objects_FastPath)->Unit(benchmark::kMicrosecond);

void SerializedFile_Read10000Objects_TolerantReader(benchmark::State& state)
{
    BenchmarkData& data = GetBenchmarkData();
    ReadEveryObject(state, data.tolerant, true);
}
BENCHMARK(SerializedFile_Read10000Objects_TolerantReader)->Unit(benchmark::kMicrosecond);

void SerializedFile_Read10000Objects_MemcpyBaseline(benchmark::State& state)
{
    BenchmarkData& data = GetBenchmarkData();
    std::vector<uint8_t> copy(data.fast.bytes.size());
    for (auto _ : state)
    {
        memcpy(copy.data(), data.fast.bytes.data(), copy.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)copy.size());
}
BENCHMARK(SerializedFile_Read10000Objects_MemcpyBaseline)->Unit(benchmark::kMicrosecond);
}
