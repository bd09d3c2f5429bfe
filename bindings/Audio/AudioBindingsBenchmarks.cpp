// The script side's cost of a plain audio setter: 100,000 sets of AudioSource.volume from a C#
// loop through the internal call, against the same AudioSource::SetVolume called natively, in the
// same run. Each C# iteration is one invocation of the whole loop from native code.
#include <benchmark/benchmark.h>

#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

namespace
{
const int kSets = 100000;

AudioSource* MakeSource()
{
    AudioSource* source = static_cast<AudioSource*>(Object::Produce(kAudioSourceClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
    source->Reset();
    return source;
}

void AudioSourceVolume100000Sets_Script(benchmark::State& state)
{
    MonoManager* manager = BenchmarkScripts::ScriptManager();
    MonoClass* loop = BenchmarkScripts::AssemblyClass("AudioBindingScripts.dll", "AudioBindingScripts", "VolumeLoop");
    MonoMethod* set = loop != nullptr ? mono_class_get_method_from_name(loop, "Set", 2) : nullptr;
    if (manager == nullptr || set == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    AudioSource* source = MakeSource();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(source);
    const uint32_t handle = mono_gchandle_new(wrapper, true);
    int count = kSets;
    void* arguments[] = { wrapper, &count };
    float last = 0.0f;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(set, nullptr, arguments, &exception);
        last = result != nullptr && exception == nullptr ? *static_cast<float*>(mono_object_unbox(result)) : -1.0f;
    }
    state.counters["volume"] = last;
    state.SetItemsProcessed(state.iterations() * kSets);
    mono_gchandle_free(handle);
    DestroySingleObject(source);
}
BENCHMARK(AudioSourceVolume100000Sets_Script)->Unit(benchmark::kMicrosecond);

void AudioSourceVolume100000Sets_Native(benchmark::State& state)
{
    if (BenchmarkScripts::ScriptManager() == nullptr)
    {
        state.SkipWithError("the engine classes are not started");
        return;
    }
    AudioSource* source = MakeSource();
    for (auto _ : state)
    {
        for (int i = 0; i < kSets; ++i)
            source->SetVolume((float)(i & 1023) * (1.0f / 1024.0f));
        benchmark::DoNotOptimize(source->GetVolume());
    }
    state.counters["volume"] = source->GetVolume();
    state.SetItemsProcessed(state.iterations() * kSets);
    DestroySingleObject(source);
}
BENCHMARK(AudioSourceVolume100000Sets_Native)->Unit(benchmark::kMicrosecond);
}
