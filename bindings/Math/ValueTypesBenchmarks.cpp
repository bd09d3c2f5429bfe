// The script side's cost: 10,000 Vector3 operations and 10,000 Quaternion * Vector3 in C# against
// the same loops in C++ over the engine's math, in the same run. Each C# iteration is one
// invocation of the whole loop from native code.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// Both input arrays, both kinds of loop and the reported item counts use this number; they must
// agree for the per-item rates to be comparable.
const int kCount = 10000;

// The values come from fixed formulas, so the native and script loops work on identical data in
// each run.
struct Inputs
{
    std::vector<Vector3f> points;
    std::vector<Quaternionf> rotations;
    Inputs()
    {
        for (int i = 0; i < kCount; ++i)
        {
            points.push_back(Vector3f(i * 0.01f, 1.0f - i * 0.002f, 0.5f + (i % 7)));
            // The constant w of 1 keeps the length at 1 or more before normalizing, so there is
            // never a division by zero.
            rotations.push_back(Normalize(Quaternionf(0.1f * (i % 5), 0.2f, -0.05f * (i % 3), 1.0f)));
        }
    }
};

const Inputs& GetInputs()
{
    // Built on the first call and then shared, so native code reads the same arrays that were
    // copied to the script side.
    static Inputs s_Inputs;
    return s_Inputs;
}

// Looks up the script methods and fills their managed input arrays once. If the lookup fails, the
// members stay null, and RunScriptLoop reports that through the method pointer.
struct ScriptLoops
{
    MonoMethod* vectorOperations = nullptr;
    MonoMethod* rotations = nullptr;
    uint32_t pointsHandle = 0;
    uint32_t rotationsHandle = 0;
    MonoArray* points = nullptr;
    MonoArray* rotationArray = nullptr;

    ScriptLoops()
    {
        MonoManager* manager = BenchmarkScripts::ScriptManager();
        MonoClass* loops = BenchmarkScripts::AssemblyClass("ServiceBindingScripts.dll", "ServiceBindingScripts", "ValueTypeLoops");
        if (manager == nullptr || loops == nullptr)
            return;
        // The last argument is the parameter count: points, speed and delta time here, rotations
        // and a vector below.
        vectorOperations = mono_class_get_method_from_name(loops, "VectorOperations", 3);
        rotations = mono_class_get_method_from_name(loops, "Rotations", 2);
        points = mono_array_new(mono_domain_get(), manager->GetCommonClasses().vector3, kCount);
        // A raw copy works because the elements are plain floats without object references. It
        // needs the managed element to have exactly the size and field order of the native type.
        memcpy(mono_array_addr_with_size(points, sizeof(Vector3f), 0), GetInputs().points.data(), sizeof(Vector3f) * kCount);
        // The pinned handle keeps the array alive and at a fixed address, which is what lets the
        // raw pointer be reused across invocations.
        pointsHandle = mono_gchandle_new(reinterpret_cast<MonoObject*>(points), true);
        rotationArray = mono_array_new(mono_domain_get(), manager->GetCommonClasses().quaternion, kCount);
        memcpy(mono_array_addr_with_size(rotationArray, sizeof(Quaternionf), 0), GetInputs().rotations.data(), sizeof(Quaternionf) * kCount);
        rotationsHandle = mono_gchandle_new(reinterpret_cast<MonoObject*>(rotationArray), true);
    }
};

ScriptLoops& GetScriptLoops()
{
    static ScriptLoops s_Loops;
    return s_Loops;
}

// One invocation of the whole script loop per iteration.
void RunScriptLoop(benchmark::State& state, MonoMethod* method, void** arguments)
{
    if (method == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        // SkipWithError does not leave the function, so the return is needed to avoid invoking a
        // null method.
        return;
    }
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        // The null instance means the method is static. One invocation runs all 10,000 operations,
        // which spreads the cost of entering the runtime over them.
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Each step blends the moved point with the running sum, so no step can be skipped or reordered.
// Keep the arithmetic in line with the script loop, or the comparison loses its meaning.
Vector3f NativeVectorOperations(const std::vector<Vector3f>& points, float speed, float deltaTime)
{
    Vector3f sum = Vector3f::zero;
    const Vector3f direction(0.3f, 0.5f, -0.2f);
    for (const Vector3f& point : points)
    {
        const Vector3f moved = point + direction * speed * deltaTime;
        sum += NormalizeSafe(Lerp(moved, sum, 0.5f));
    }
    return sum;
}
}

static void BM_Vector3Operations_Script(benchmark::State& state)
{
    ScriptLoops& loops = GetScriptLoops();
    float speed = 2.0f, deltaTime = 0.016f;
    // An array is passed as the object pointer itself, while value types are passed by address.
    // Those locals must outlive the timed loop.
    void* arguments[] = { loops.points, &speed, &deltaTime };
    RunScriptLoop(state, loops.vectorOperations, arguments);
}
BENCHMARK(BM_Vector3Operations_Script);

static void BM_Vector3Operations_NativeBaseline(benchmark::State& state)
{
    // Fetched before the timed loop so that building the inputs is not measured.
    const Inputs& inputs = GetInputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(NativeVectorOperations(inputs.points, 2.0f, 0.016f));
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Vector3Operations_NativeBaseline);

static void BM_QuaternionTimesVector3_Script(benchmark::State& state)
{
    ScriptLoops& loops = GetScriptLoops();
    Vector3f v(1.0f, 2.0f, 3.0f);
    void* arguments[] = { loops.rotationArray, &v };
    RunScriptLoop(state, loops.rotations, arguments);
}
BENCHMARK(BM_QuaternionTimesVector3_Script);

static void BM_QuaternionTimesVector3_NativeBaseline(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    const Vector3f v(1.0f, 2.0f, 3.0f);
    for (auto _ : state)
    {
        // The sum restarts in each iteration, so every iteration does the same work; consuming it
        // afterwards keeps the loop from being optimized away.
        Vector3f sum = Vector3f::zero;
        for (const Quaternionf& q : inputs.rotations)
            sum += RotateVectorByQuat(q, v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_QuaternionTimesVector3_NativeBaseline);
