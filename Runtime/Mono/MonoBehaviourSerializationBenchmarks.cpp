// Reading arrays of script fields (int, float, Vector3) with the streamed reader, against the
// same arrays as fields of a new native object read from the same bytes, and against making the
// read's three new script arrays alone. The figure is MB/s.
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

namespace
{
const int kElementCount = 65536;

// The script class's three arrays as a native class stores them.
struct NativeArrays
{
    dynamic_array<int32_t> ints { kMemTempAlloc };
    dynamic_array<float> floats { kMemTempAlloc };
    dynamic_array<Vector3f> vectors { kMemTempAlloc };
    DECLARE_SERIALIZE(NativeArrays)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(ints);
        TRANSFER(floats);
        TRANSFER(vectors);
    }
};

struct ScriptRuntime
{
    MonoClass* holderClass = nullptr;
    MonoObject* holder = nullptr;
    uint32_t holderHandle = 0;
    // Kept for the whole run: not temporary memory, which must go back in the order it came.
    dynamic_array<uint8_t> bytes { kMemMono };

    ScriptRuntime()
    {
        MonoManager* manager = BenchmarkScripts::ScriptManager();
        if (manager == nullptr)
            return;
        holderClass = manager->GetMonoClass("ArrayHolder", "GameScripts");
        if (holderClass == nullptr)
            return;
        holder = mono_object_new(mono_domain_get(), holderClass);
        holderHandle = mono_gchandle_new(holder, true);
        Fill("ints", mono_get_int32_class(), 4);
        Fill("floats", mono_get_single_class(), 4);
        Fill("vectors", manager->GetCommonClasses().vector3, 12);

        MemoryCacheWriter sink(bytes);
        StreamedBinaryWrite<false> write;
        write.Init(0, BuildTargetSelection::NoTarget());
        write.GetCache().InitWrite(sink);
        MonoBehaviour::TransferWithInstance(write, holder, holderClass);
        write.GetCache().CompleteWriting();
    }

    void Fill(const char* name, MonoClass* elementClass, int elementSize)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), elementClass, kElementCount);
        char* elements = mono_array_addr_with_size(array, elementSize, 0);
        for (int i = 0; i < kElementCount * elementSize / 4; ++i)
        {
            const float value = (float)i * 0.5f;
            memcpy(elements + i * 4, &value, 4);
        }
        mono_field_set_value(holder, mono_class_get_field_from_name(holderClass, name), array);
    }
};

ScriptRuntime& GetScriptRuntime()
{
    static ScriptRuntime runtime;
    return runtime;
}

template<class Read>
void ReadOnce(Read&& read, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> transfer;
    transfer.Init(0);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    read(transfer);
    transfer.GetCache().End();
}
}

static void BM_ScriptFieldArrays_Read(benchmark::State& state)
{
    ScriptRuntime& runtime = GetScriptRuntime();
    if (runtime.holder == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    for (auto _ : state)
        ReadOnce([&](StreamedBinaryRead<false>& transfer) { MonoBehaviour::TransferWithInstance(transfer, runtime.holder, runtime.holderClass); }, runtime.bytes);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)runtime.bytes.size());
}
BENCHMARK(BM_ScriptFieldArrays_Read);

static void BM_ScriptFieldArrays_NativeClassBaseline(benchmark::State& state)
{
    ScriptRuntime& runtime = GetScriptRuntime();
    if (runtime.holder == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    for (auto _ : state)
    {
        // A new object per read, as every script read makes new arrays: reading into the same
        // object again would reuse its arrays' memory and leave the allocation out.
        NativeArrays native;
        ReadOnce([&](StreamedBinaryRead<false>& transfer) { native.Transfer(transfer); }, runtime.bytes);
        benchmark::DoNotOptimize(native.vectors.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)runtime.bytes.size());
}
BENCHMARK(BM_ScriptFieldArrays_NativeClassBaseline);

// What the script runtime itself costs a read: its three new arrays (zero-filled by the runtime,
// in pages its collector hands back to the system) and one copy into each.
static void BM_ScriptFieldArrays_NewScriptArraysOnly(benchmark::State& state)
{
    ScriptRuntime& runtime = GetScriptRuntime();
    if (runtime.holder == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    MonoClass* elementClasses[] = { mono_get_int32_class(), mono_get_single_class(), BenchmarkScripts::ScriptManager()->GetCommonClasses().vector3 };
    const int elementSizes[] = { 4, 4, 12 };
    dynamic_array<uint8_t> values(kElementCount * 12, kMemTempAlloc);
    for (auto _ : state)
    {
        for (int i = 0; i < 3; ++i)
        {
            MonoArray* array = mono_array_new(mono_domain_get(), elementClasses[i], kElementCount);
            memcpy(mono_array_addr_with_size(array, elementSizes[i], 0), values.data(), (size_t)kElementCount * elementSizes[i]);
            benchmark::DoNotOptimize(array);
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)runtime.bytes.size());
}
BENCHMARK(BM_ScriptFieldArrays_NewScriptArraysOnly);
