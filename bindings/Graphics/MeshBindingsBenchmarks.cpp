// The binding's cost of moving a 65,000-vertex mesh's positions (Mesh.vertices, 12 bytes a
// vertex) and 8-bit colours (Mesh.colors32, 4 bytes a vertex) between C# and the engine: each
// read makes a new array filled from the mesh, each write hands an array the script holds to the
// mesh; against memcpy of the same bytes, in the same run.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Times script-driven reads and writes of two vertex channels, and a plain memcpy of as many bytes
// for scale. The first call of GetMeshChannelScripts makes one mesh and one array per channel,
// which the script benchmarks then share, so that setup stays outside the timed loops. Fill
// describes each channel in a MeshChannelLoop, and ReadChannel and WriteChannel invoke the script
// methods through it. If the script assembly, a class or a method is not found, the method
// pointers stay null and the benchmark reports an error instead of a time.
const int kVertexCount = 65000;

// One channel as the benchmarks use it: the script's read and write, the array it writes and
// the engine's copy of the channel to check the write against.
struct MeshChannelLoop
{
    // Null marks a channel that could not be set up; ReadChannel tests this one and WriteChannel
    // tests set.
    MonoMethod* get = nullptr;
    MonoMethod* set = nullptr;
    MonoArray* values = nullptr;
    size_t elementSize = 0;
    // The destination is untyped so that one struct serves both channels; a plain function pointer
    // is enough because the lambdas stored here capture nothing.
    void (*extract)(const Mesh& mesh, void* destination) = nullptr;

    // Widened before multiplying; one pass moves 65,000 * 12 = 780,000 bytes of positions or
    // 65,000 * 4 = 260,000 bytes of colours.
    int64_t Bytes() const { return (int64_t)kVertexCount * (int64_t)elementSize; }
};

struct MeshChannelScripts
{
    MonoObject* mesh = nullptr;
    MeshChannelLoop vertices;
    MeshChannelLoop colors32;

    // An early return leaves both loops at their null defaults, which is how a failed setup
    // reaches the benchmarks.
    MeshChannelScripts()
    {
        MonoClass* loops = BenchmarkScripts::AssemblyClass("RenderingBindingScripts.dll", "RenderingBindingScripts", "MeshChannelLoops");
        if (loops == nullptr)
            return;
        MonoMethod* newMesh = mono_class_get_method_from_name(loops, "NewMesh", 1);
        int count = kVertexCount;
        // Mono takes a value-type argument by address, hence &count; objects, as in ReadChannel,
        // are passed as the pointer itself.
        void* arguments[] = { &count };
        MonoObject* exception = nullptr;
        mesh = newMesh != nullptr ? mono_runtime_invoke(newMesh, nullptr, arguments, &exception) : nullptr;
        if (exception != nullptr || mesh == nullptr)
        {
            mesh = nullptr;
            return;
        }
        // The mesh and the arrays live as long as the program: pinned, so the collector leaves
        // them in place.
        mono_gchandle_new(mesh, true);
        // The element classes are looked up in the assembly that defines the mesh's own class, so
        // the arrays have the types the setters expect.
        MonoImage* engine = mono_class_get_image(mono_object_get_class(mesh));
        Fill(vertices, loops, engine, "Vector3", sizeof(Vector3f), "GetVertices", "SetVertices",
            [](const Mesh& from, void* destination) { from.ExtractVertexArray(static_cast<Vector3f*>(destination)); });
        Fill(colors32, loops, engine, "Color32", sizeof(ColorRGBA32), "GetColors32", "SetColors32",
            [](const Mesh& from, void* destination) { from.ExtractColorArray(static_cast<ColorRGBA32*>(destination)); });
    }

    static void Fill(MeshChannelLoop& loop, MonoClass* loops, MonoImage* engine, const char* elementClass, size_t elementSize,
        const char* getter, const char* setter, void (*extract)(const Mesh&, void*))
    {
        MonoClass* element = mono_class_from_name(engine, "KorvaEngine", elementClass);
        loop.values = element != nullptr ? mono_array_new(mono_domain_get(), element, (uintptr_t)kVertexCount) : nullptr;
        if (loop.values == nullptr)
            return;
        mono_gchandle_new(reinterpret_cast<MonoObject*>(loop.values), true);
        uint8_t* bytes = reinterpret_cast<uint8_t*>(mono_array_addr_with_size(loop.values, (int)elementSize, 0));
        // Without the shifted term the bytes would repeat every 256; with it, byte 0 is 0 and byte
        // 256 is 1, so a block stored at the wrong place shows up. For positions the pattern is
        // then overwritten: vertex 100 becomes (100, -100, 3).
        for (size_t i = 0; i < (size_t)kVertexCount * elementSize; ++i)
            bytes[i] = (uint8_t)(i * 7 + (i >> 8));
        // Positions made of arbitrary bytes could be NaNs; whole numbers read back exactly.
        if (elementSize == sizeof(Vector3f))
            for (int i = 0; i < kVertexCount; ++i)
                reinterpret_cast<Vector3f*>(bytes)[i] = Vector3f((float)i, (float)-i, (float)(i % 97));
        loop.elementSize = elementSize;
        loop.extract = extract;
        // The last argument is the number of parameters: the getter takes the mesh, the setter the
        // mesh and the array.
        loop.get = mono_class_get_method_from_name(loops, getter, 1);
        loop.set = mono_class_get_method_from_name(loops, setter, 2);
    }
};

MeshChannelScripts& GetMeshChannelScripts()
{
    // Built on the first call and kept for the rest of the run.
    static MeshChannelScripts s_Scripts;
    return s_Scripts;
}

void ReadChannel(benchmark::State& state, const MeshChannelLoop& loop)
{
    MeshChannelScripts& scripts = GetMeshChannelScripts();
    if (loop.get == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    void* arguments[] = { scripts.mesh };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* count = mono_runtime_invoke(loop.get, nullptr, arguments, &exception);
        // The script returns a boxed int with the number of vertices it read. The exception and
        // null tests come first, so that the unboxing has an object to work on. The check runs in
        // the timed loop, so its small cost is part of the result.
        if (exception != nullptr || count == nullptr || *static_cast<int*>(mono_object_unbox(count)) != kVertexCount)
        {
            state.SkipWithError("the read did not give every vertex");
            // After SkipWithError the loop has to be left by hand; the library does not end it.
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * loop.Bytes());
}

void WriteChannel(benchmark::State& state, const MeshChannelLoop& loop)
{
    MeshChannelScripts& scripts = GetMeshChannelScripts();
    if (loop.set == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    void* arguments[] = { scripts.mesh, loop.values };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(loop.set, nullptr, arguments, &exception);
        if (exception != nullptr)
        {
            state.SkipWithError("the write raised");
            return;
        }
    }
    // Checked once, after the timing: each pass writes the same values, so the last state stands
    // for them all. The wrapper leads to the engine's mesh through its instance ID.
    const Mesh* mesh = dynamic_instanceID_cast<Mesh*>(Scripting::GetInstanceIDFromScriptingWrapper(scripts.mesh));
    bool stored = false;
    // The count is compared first because the extraction writes one element per vertex into a
    // buffer sized for exactly 65,000.
    if (mesh != nullptr && mesh->GetVertexCount() == (unsigned)kVertexCount)
    {
        std::vector<uint8_t> channel((size_t)loop.Bytes());
        loop.extract(*mesh, channel.data());
        stored = memcmp(channel.data(), mono_array_addr_with_size(loop.values, (int)loop.elementSize, 0), channel.size()) == 0;
    }
    if (!stored)
        state.SkipWithError("the write did not store every vertex's values");
    state.SetBytesProcessed(state.iterations() * loop.Bytes());
}

void CopyBaseline(benchmark::State& state, size_t elementSize)
{
    const size_t bytes = (size_t)kVertexCount * elementSize;
    std::vector<uint8_t> source(bytes, 7), destination(bytes);
    for (auto _ : state)
    {
        memcpy(destination.data(), source.data(), bytes);
        // These two calls make the compiler treat the copied bytes as used, so it cannot drop the
        // memcpy.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
}

// The argument is evaluated before ReadChannel starts, so a first-time setup happens ahead of the
// timed loop.
static void BM_MeshVerticesGet65000_Script(benchmark::State& state) { ReadChannel(state, GetMeshChannelScripts().vertices); }
BENCHMARK(BM_MeshVerticesGet65000_Script);
static void BM_MeshVerticesSet65000_Script(benchmark::State& state) { WriteChannel(state, GetMeshChannelScripts().vertices); }
BENCHMARK(BM_MeshVerticesSet65000_Script);
// Needs no script runtime, so it still gives a time when the script benchmarks are skipped.
static void BM_MeshVerticesCopy65000_MemcpyBaseline(benchmark::State& state) { CopyBaseline(state, sizeof(Vector3f)); }
BENCHMARK(BM_MeshVerticesCopy65000_MemcpyBaseline);

static void BM_MeshColors32Get65000_Script(benchmark::State& state) { ReadChannel(state, GetMeshChannelScripts().colors32); }
BENCHMARK(BM_MeshColors32Get65000_Script);
static void BM_MeshColors32Set65000_Script(benchmark::State& state) { WriteChannel(state, GetMeshChannelScripts().colors32); }
BENCHMARK(BM_MeshColors32Set65000_Script);
static void BM_MeshColors32Copy65000_MemcpyBaseline(benchmark::State& state) { CopyBaseline(state, sizeof(ColorRGBA32)); }
BENCHMARK(BM_MeshColors32Copy65000_MemcpyBaseline);
