// Culling from scripts: 100,000 bounds tested against a camera's six planes through
// GeometryUtility.TestPlanesAABB in C#, against Imath's frustum test on the same boxes in C++,
// in the same run. The engine's own plane test in C++ runs beside them, so that what the script
// call costs shows apart from the test itself. Each C# iteration is one invocation of the whole
// loop from native code.
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <Imath/ImathBox.h>
#include <Imath/ImathFrustum.h>
#include <Imath/ImathFrustumTest.h>
#include <Imath/ImathMatrix.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// The count sizes the generated inputs, the script array and the items processed of every
// benchmark here, so the three rates are all per box and can be compared.
const int kBoundsCount = 100000;
const float kFieldOfView = 60.0f;
const float kAspect = 16.0f / 9.0f;
const float kNear = 0.3f;
const float kFar = 1000.0f;

// A camera at the origin looking down -Z, and boxes of 1 to 10 units around it on every side,
// about a tenth of them in view.
struct CullingInputs
{
    // Entry i of bounds and entry i of boxes are the same box in two forms: centre and half size
    // for the engine and the scripts, low and high corner for Imath.
    Plane planes[6];
    std::vector<AABB> bounds;
    std::vector<IMATH_NAMESPACE::Box3f> boxes;

    CullingInputs()
    {
        // No view matrix is multiplied in: the projection alone serves as the world-to-projection
        // matrix, which is what puts the camera at the origin.
        Matrix4x4f projection;
        projection.SetPerspective(kFieldOfView, kAspect, kNear, kFar);
        ExtractProjectionPlanes(projection, planes);
        // The fixed seed repeats the same sequence in every run, so the visible counts can be
        // compared from run to run.
        std::mt19937 random(100);
        // Centres lie within 0.6 * 1000 = 600 units of the origin on each axis.
        std::uniform_real_distribution<float> position(-kFar * 0.6f, kFar * 0.6f);
        std::uniform_real_distribution<float> extent(0.5f, 5.0f);
        for (int i = 0; i < kBoundsCount; ++i)
        {
            // The order in which the three arguments are drawn is the compiler's choice, but both
            // lists are built from the same centre and half size, so they agree within a run.
            const Vector3f center(position(random), position(random), position(random));
            const Vector3f half(extent(random), extent(random), extent(random));
            bounds.push_back(AABB(center, half));
            // A centre of 10 with a half size of 2 becomes the span 8 to 12 on that axis.
            const Vector3f low = center - half;
            const Vector3f high = center + half;
            boxes.push_back(IMATH_NAMESPACE::Box3f(IMATH_NAMESPACE::V3f(low.x, low.y, low.z), IMATH_NAMESPACE::V3f(high.x, high.y, high.z)));
        }
    }
};

const CullingInputs& GetCullingInputs()
{
    // Built at the first call and shared by all three benchmarks. Each asks for it before its
    // timed loop, so the generation is not measured.
    static CullingInputs s_Inputs;
    return s_Inputs;
}

// The planes and bounds as script arrays, pinned for the whole run.
struct ScriptCulling
{
    // Null means that the script side cannot run. It is the one field the benchmark tests, so a
    // failed set-up must leave it null.
    MonoMethod* countVisible = nullptr;
    MonoArray* planes = nullptr;
    MonoArray* bounds = nullptr;

    ScriptCulling()
    {
        MonoManager* manager = BenchmarkScripts::ScriptManager();
        MonoClass* cases = BenchmarkScripts::AssemblyClass("SettingsBindingScripts.dll", "SettingsBindingScripts", "GeometryCases");
        if (manager == nullptr || cases == nullptr)
            return;
        MonoClass* boundsClass = manager->GetCommonClasses().bounds;
        // Plane is looked up in the image that holds the Bounds class, so both element types come
        // from the same engine assembly.
        MonoClass* planeClass = mono_class_from_name(mono_class_get_image(boundsClass), "KorvaEngine", "Plane");
        countVisible = mono_class_get_method_from_name(cases, "CountVisible", 2);
        if (planeClass == nullptr || countVisible == nullptr)
        {
            // The method may have been found although the Plane class was not; clearing it lets
            // the single null test cover both failures.
            countVisible = nullptr;
            return;
        }
        const CullingInputs& inputs = GetCullingInputs();
        planes = mono_array_new(mono_domain_get(), planeClass, 6);
        // A raw copy of 6 * 16 = 96 bytes, which works because the script Plane has the native
        // layout.
        memcpy(mono_array_addr_with_size(planes, sizeof(Plane), 0), inputs.planes, sizeof(inputs.planes));
        // Pinned before the next allocation, which could start a collection: the native field
        // alone is no promise that the array stays alive or in place. The handle is not kept, so
        // the pin is never undone.
        mono_gchandle_new(reinterpret_cast<MonoObject*>(planes), true);
        bounds = mono_array_new(mono_domain_get(), boundsClass, kBoundsCount);
        // 100,000 bounds of 24 bytes, 2,400,000 bytes in one copy.
        memcpy(mono_array_addr_with_size(bounds, sizeof(AABB), 0), inputs.bounds.data(), sizeof(AABB) * kBoundsCount);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(bounds), true);
    }
};

ScriptCulling& GetScriptCulling()
{
    static ScriptCulling s_Culling;
    return s_Culling;
}

IMATH_NAMESPACE::FrustumTest<float> MakeImathFrustumTest()
{
    // Half the height of the near plane: 0.3 * tan(30 degrees) is about 0.173, and the half width
    // is 16/9 of that, about 0.308.
    const float top = kNear * std::tan(kFieldOfView * 0.5f * (float)M_PI / 180.0f);
    const float right = top * kAspect;
    // Imath takes near, far, left, right, top, bottom. The identity camera matrix below leaves the
    // frustum at the origin looking down -Z, as the engine's planes have it.
    const IMATH_NAMESPACE::Frustumf frustum(kNear, kFar, -right, right, top, -top);
    return IMATH_NAMESPACE::FrustumTest<float>(frustum, IMATH_NAMESPACE::M44f());
}
}

static void BM_PlanesAABB_Script(benchmark::State& state)
{
    ScriptCulling& culling = GetScriptCulling();
    if (culling.countVisible == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    // Arrays are reference types, so the invocation takes the object pointers themselves and not
    // their addresses. The pinning keeps these pointers valid through all iterations.
    void* arguments[] = { culling.planes, culling.bounds };
    int visible = 0;
    for (auto _ : state)
    {
        // Cleared for each invocation, so that the test below sees only what this one raised.
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(culling.countVisible, nullptr, arguments, &exception);
        if (exception != nullptr || result == nullptr)
        {
            state.SkipWithError("the script loop raised an exception");
            return;
        }
        // The script method returns a boxed int; the value is copied out before the next
        // iteration.
        visible = *static_cast<int*>(mono_object_unbox(result));
    }
    // The count is reported beside the time so that the three tests can be seen to do comparable
    // work.
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * kBoundsCount);
}
BENCHMARK(BM_PlanesAABB_Script);

static void BM_PlanesAABB_Engine(benchmark::State& state)
{
    const CullingInputs& inputs = GetCullingInputs();
    int visible = 0;
    for (auto _ : state)
    {
        // Reset on every pass: the counter reports the boxes visible in one pass, not the sum over
        // the iterations.
        visible = 0;
        for (const AABB& bounds : inputs.bounds)
            visible += TestPlanesAABB(inputs.planes, 6, bounds) ? 1 : 0;
        // Without a use of the result the compiler could drop the whole loop as dead code.
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * kBoundsCount);
}
BENCHMARK(BM_PlanesAABB_Engine);

static void BM_PlanesAABB_ImathBaseline(benchmark::State& state)
{
    const CullingInputs& inputs = GetCullingInputs();
    // The planes of the Imath test are worked out once, outside the timed loop, just as the
    // engine's planes are extracted beforehand.
    const IMATH_NAMESPACE::FrustumTest<float> test = MakeImathFrustumTest();
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (const IMATH_NAMESPACE::Box3f& box : inputs.boxes)
            visible += test.isVisible(box) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * kBoundsCount);
}
BENCHMARK(BM_PlanesAABB_ImathBaseline);
