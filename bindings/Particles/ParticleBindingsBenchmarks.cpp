// The binding's cost of moving 16,250 legacy particles between C# and an emitter through
// ParticleEmitter.particles: each read makes a new array of 60-byte records converted from the
// live particles, each write converts an array the script holds into the list; against memcpy of
// the same 60-byte records, in the same run.
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Times a script's whole-list write and whole-list read of an emitter's particles, with a plain
// memcpy of equally many bytes as the yardstick. One shared set of objects, built on first use,
// holds the emitter, its script wrapper, a filled record array and the two script methods. The
// script benchmarks call those methods through Mono once per iteration, and the read benchmark
// first performs one write so that the emitter is full. All three report bytes per iteration from
// the same count and record size, so their throughput figures can be compared directly.
const int kParticleCount = kMaxNumParticles;

// Setup runs top to bottom and stops at the first thing it can't get, leaving the later members
// null. The methods are looked up last, so a non-null get or set means that the emitter, wrapper
// and filled array exist too; the benchmarks rely on this when they test only the method.
struct ParticleScripts
{
    ParticleEmitter* emitter = nullptr;
    MonoObject* wrapper = nullptr;
    MonoMethod* get = nullptr;
    MonoMethod* set = nullptr;
    MonoArray* records = nullptr;

    ParticleScripts()
    {
        MonoClass* loops = BenchmarkScripts::AssemblyClass("RenderingBindingScripts.dll", "RenderingBindingScripts", "ParticleLoops");
        if (loops == nullptr)
            return;
        // The component names are a variable argument list, and the nullptr ends it.
        Korva::GameObject& holder = CreateGameObject("Particles", "Transform", "EllipsoidParticleEmitter", nullptr);
        emitter = holder.GetComponentT<EllipsoidParticleEmitter>();
        wrapper = emitter != nullptr ? Scripting::ScriptingWrapperFor(emitter) : nullptr;
        // The record class is looked up in the assembly that holds the wrapper's own class, so the
        // array's element type is the one the emitter's script property uses.
        MonoClass* particle = wrapper != nullptr ? mono_class_from_name(mono_class_get_image(mono_object_get_class(wrapper)), "KorvaEngine", "Particle") : nullptr;
        records = particle != nullptr ? mono_array_new(mono_domain_get(), particle, (uintptr_t)kParticleCount) : nullptr;
        if (records == nullptr)
            return;
        // The wrapper and the array live as long as the program, pinned in place.
        mono_gchandle_new(wrapper, true);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(records), true);
        SimpleParticle* values = reinterpret_cast<SimpleParticle*>(mono_array_addr_with_size(records, (int)sizeof(SimpleParticle), 0));
        // Record 100 gets position (100, -100, 3), rotation 100 and energy 1. Energies run from 1
        // to 5: above 0, so that no record is dropped on the write, and below the start energy of
        // 6, so that it need not be raised.
        for (int i = 0; i < kParticleCount; ++i)
        {
            SimpleParticle& p = values[i];
            p.position = Vector3f((float)i, (float)-i, (float)(i % 97));
            p.velocity = Vector3f(0, 1, 0);
            p.size = 0.5f;
            p.rotation = (float)(i % 360);
            p.angularVelocity = 30.0f;
            p.energy = 1.0f + (float)(i % 5);
            p.startEnergy = 6.0f;
            p.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
        }
        get = mono_class_get_method_from_name(loops, "GetParticles", 1);
        set = mono_class_get_method_from_name(loops, "SetParticles", 2);
    }
};

ParticleScripts& GetParticleScripts()
{
    // Built on the first call, which each script benchmark makes before its timed loop, so setup
    // stays out of the measured time.
    static ParticleScripts s_Scripts;
    return s_Scripts;
}

// Calls a static script method, hence the null target. An int result comes back boxed and is
// unboxed into count; when there is no result, count keeps the value the caller gave it. False
// means the script raised.
bool Invoke(MonoMethod* method, void** arguments, int* count)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (count != nullptr && result != nullptr)
        *count = *static_cast<int*>(mono_object_unbox(result));
    return exception == nullptr;
}
}

static void BM_ParticleEmitterParticlesSet16250_Script(benchmark::State& state)
{
    ParticleScripts& scripts = GetParticleScripts();
    if (scripts.set == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    void* arguments[] = { scripts.wrapper, scripts.records };
    for (auto _ : state)
    {
        if (!Invoke(scripts.set, arguments, nullptr))
        {
            state.SkipWithError("the write raised");
            return;
        }
    }
    // Checked once after the loop, so that the check costs no measured time.
    if (scripts.emitter->GetParticleCount() != kParticleCount)
        state.SkipWithError("the write did not keep every particle");
    state.SetBytesProcessed(state.iterations() * (int64_t)kParticleCount * (int64_t)sizeof(SimpleParticle));
}
BENCHMARK(BM_ParticleEmitterParticlesSet16250_Script);

static void BM_ParticleEmitterParticlesGet16250_Script(benchmark::State& state)
{
    ParticleScripts& scripts = GetParticleScripts();
    if (scripts.get == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    void* setArguments[] = { scripts.wrapper, scripts.records };
    // Fills the emitter, since the other benchmark may not have run. A failed write shows up as a
    // wrong count in the loop below.
    Invoke(scripts.set, setArguments, nullptr);
    void* arguments[] = { scripts.wrapper };
    for (auto _ : state)
    {
        // Reset for each call, so a count left from an earlier read can't pass the check.
        int count = 0;
        if (!Invoke(scripts.get, arguments, &count) || count != kParticleCount)
        {
            state.SkipWithError("the read did not give every particle");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kParticleCount * (int64_t)sizeof(SimpleParticle));
}
BENCHMARK(BM_ParticleEmitterParticlesGet16250_Script);

static void BM_ParticleRecordsCopy16250_MemcpyBaseline(benchmark::State& state)
{
    // 16,250 records of 60 bytes make 975,000 bytes per copy.
    const size_t bytes = (size_t)kParticleCount * sizeof(SimpleParticle);
    std::vector<uint8_t> source(bytes, 7), destination(bytes);
    for (auto _ : state)
    {
        memcpy(destination.data(), source.data(), bytes);
        // Together with the clobber below, this makes the copied bytes count as used; otherwise
        // the compiler could drop the memcpy.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_ParticleRecordsCopy16250_MemcpyBaseline);
