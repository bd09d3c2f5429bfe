// The cost of a running-state scope taken where the thread runs already, as the serialization
// walk takes one at every field: a nested scope around a name look-up and around an attribute
// query, against the same calls made directly in the running state.
#include "Runtime/Mono/MonoThreadStates.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

namespace
{
struct ScopeRuntime
{
    MonoClass* klass = nullptr;
    MonoClassField* field = nullptr;
    MonoClass* attribute = nullptr;

    ScopeRuntime()
    {
        MonoManager* manager = BenchmarkScripts::ScriptManager();
        if (manager == nullptr)
            return;
        klass = manager->GetMonoClass("ArrayHolder", "GameScripts");
        attribute = manager->GetCommonClasses().serializeField;
        if (klass != nullptr)
            field = mono_class_get_field_from_name(klass, "ints");
    }

    bool Ready() const { return klass != nullptr && field != nullptr && attribute != nullptr; }
};

ScopeRuntime& GetScopeRuntime()
{
    static ScopeRuntime runtime;
    return runtime;
}

bool RawFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(klass, field);
    if (attributes == nullptr)
        return false;
    const bool has = mono_custom_attrs_has_attr(attributes, attribute) != 0;
    mono_custom_attrs_free(attributes);
    return has;
}

// Runs the benchmark's loop in the running state, as the walk runs, so that every scope the loop
// takes is a nested one.
template<class Loop>
void RunInRunningState(benchmark::State& state, Loop&& loop)
{
    if (!GetScopeRuntime().Ready())
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    InScriptRunningState([&] { loop(GetScopeRuntime()); });
}
}

static void BM_NestedRunningScope_ClassName(benchmark::State& state)
{
    RunInRunningState(state, [&](ScopeRuntime& runtime) {
        for (auto _ : state)
            benchmark::DoNotOptimize(InScriptRunningState([&] { return mono_class_get_name(runtime.klass); }));
    });
}
BENCHMARK(BM_NestedRunningScope_ClassName);

static void BM_NestedRunningScope_ClassNameDirectBaseline(benchmark::State& state)
{
    RunInRunningState(state, [&](ScopeRuntime& runtime) {
        for (auto _ : state)
            benchmark::DoNotOptimize(mono_class_get_name(runtime.klass));
    });
}
BENCHMARK(BM_NestedRunningScope_ClassNameDirectBaseline);

static void BM_NestedRunningScope_FieldAttribute(benchmark::State& state)
{
    RunInRunningState(state, [&](ScopeRuntime& runtime) {
        for (auto _ : state)
            benchmark::DoNotOptimize(MonoFieldHasAttribute(runtime.klass, runtime.field, runtime.attribute));
    });
}
BENCHMARK(BM_NestedRunningScope_FieldAttribute);

static void BM_NestedRunningScope_FieldAttributeDirectBaseline(benchmark::State& state)
{
    RunInRunningState(state, [&](ScopeRuntime& runtime) {
        for (auto _ : state)
            benchmark::DoNotOptimize(RawFieldHasAttribute(runtime.klass, runtime.field, runtime.attribute));
    });
}
BENCHMARK(BM_NestedRunningScope_FieldAttributeDirectBaseline);
