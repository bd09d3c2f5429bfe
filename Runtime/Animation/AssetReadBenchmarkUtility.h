// Benchmark support for reading stored animation assets from memory: the stored bytes of an
// object, a loop that reads them into fresh objects, and memcpy of the same bytes as baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace AssetReadBenchmark
{
inline void WriteStored(Object& object, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(0, BuildTargetSelection::NoTarget());
    write.GetCache().InitWrite(sink);
    object.VirtualRedirectTransfer(write);
    write.GetCache().CompleteWriting();
}

// Reads the bytes into a fresh object of the class per iteration; readBack(object) says whether
// it came back whole.
template<class T, class ReadBack>
void ReadFromMemory(benchmark::State& state, dynamic_array<uint8_t>& bytes, int classID, ReadBack readBack)
{
    MemoryCacheReader source(bytes);
    bool whole = true;
    for (auto _ : state)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        StreamedBinaryRead<false> read;
        read.Init(0);
        read.GetCache().InitRead(source, 0, bytes.size());
        object->VirtualRedirectTransfer(read);
        read.GetCache().End();
        whole = whole && !read.DidReadFail() && readBack(*object);
        benchmark::ClobberMemory();
        DestroySingleObject(object);
    }
    if (!whole)
        state.SkipWithError("the object did not read back");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}

inline void MemcpyBaseline(benchmark::State& state, const dynamic_array<uint8_t>& bytes)
{
    std::vector<uint8_t> destination(bytes.size());
    for (auto _ : state)
    {
        memcpy(destination.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
}
}
