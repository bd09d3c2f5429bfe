// The cost of the camera's point conversions from script: 100,000 world points through
// Camera.WorldToScreenPoint and 100,000 screen points through Camera.ScreenPointToRay in C#,
// against GLM's project and unProject (depth 0 and 1 for a ray) over the same camera's view,
// projection and viewport in C++, in the same run. Each C# iteration is one invocation of the
// whole loop from native code.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace
{
// This is both the length of the two point arrays and the item count credited to each iteration,
// so each loop has to go over exactly this many points for the reported rate to be per point.
const int kPointCount = 100000;
// The size goes into the window rectangle and into the viewport of both GLM loops, which keeps the
// two sides on the same mapping. The screen points repeat it as the literals 640 and 480, so a new
// size has to be changed there too.
const float kWidth = 640.0f;
const float kHeight = 480.0f;

template<class T>
T* ProduceForConversions(int classID)
{
    // The cast is unchecked: the class ID has to be the one of T.
    return static_cast<T*>(Object::Produce(classID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
}

// Holds the one camera, its managed wrapper and both forms of the points, native and managed, that
// the four benchmarks share. When the script class is not found the constructor returns early, and
// the null method pointers are what RunConversionLoop tests to skip its benchmark.
struct ConversionScene
{
    Camera* camera = nullptr;
    MonoMethod* worldToScreen = nullptr;
    MonoMethod* screenRays = nullptr;
    MonoObject* scriptCamera = nullptr;
    MonoArray* worldPoints = nullptr;
    MonoArray* screenPoints = nullptr;
    std::vector<glm::vec3> world;
    std::vector<glm::vec3> screen;
    glm::mat4 view;
    glm::mat4 projection;

    ConversionScene()
    {
        MonoManager* manager = BenchmarkScripts::ScriptManager();
        MonoClass* loops = BenchmarkScripts::AssemblyClass("CameraBindingScripts.dll", "CameraBindingScripts", "ConversionLoops");
        if (manager == nullptr || loops == nullptr)
            return;
        // The 2 is the parameter count of the lookup and has to match the two entries of the
        // arguments array in RunConversionLoop. Mono returns null when no method has that name and
        // count.
        worldToScreen = mono_class_get_method_from_name(loops, "WorldToScreen", 2);
        screenRays = mono_class_get_method_from_name(loops, "ScreenRays", 2);

        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, kWidth, kHeight));
        Korva::GameObject* eye = ProduceForConversions<Korva::GameObject>(kGameObjectClassID);
        Transform* transform = ProduceForConversions<Transform>(kTransformClassID);
        eye->AddComponentInternal(transform);
        camera = ProduceForConversions<Camera>(kCameraClassID);
        eye->AddComponentInternal(camera);
        transform->SetPosition(Vector3f(1.0f, 2.0f, -10.0f));
        // The components are x, y, z, w and nearly of unit length: 0.0025 + 0.01 + 0.9874 is about
        // 0.9999.
        transform->SetRotation(Quaternionf(0.05f, 0.1f, 0.0f, 0.9937f));
        eye->Activate();
        camera->ResetAspect();
        // Copied only after the transform, the activation and the aspect are in place, because the
        // GLM loops work on these copies and a later change to the camera would not reach them. A
        // plain copy of 16 floats needs both matrix types to keep their elements in the same
        // order.
        memcpy(glm::value_ptr(view), camera->GetWorldToCameraMatrix().GetPtr(), sizeof(float) * 16);
        memcpy(glm::value_ptr(projection), camera->GetProjectionMatrix().GetPtr(), sizeof(float) * 16);
        scriptCamera = Scripting::ScriptingWrapperFor(camera);
        // The scene holds a raw pointer that the collector does not know of, so a pinned handle
        // keeps the wrapper alive and at its address. The handle is not stored, so the pin is
        // never released.
        mono_gchandle_new(scriptCamera, true);

        for (int i = 0; i < kPointCount; ++i)
        {
            // The three remainders repeat together only after 101 * 53 * 17 = 91001 points, so
            // nearly all points differ. For i = 100 the point is (5, 2.2, 20), as 100 % 53 is 47
            // and 100 % 17 is 15.
            world.push_back(glm::vec3((i % 101) * 0.1f - 5.0f, (i % 53) * 0.1f - 2.5f, 5.0f + (i % 17)));
            screen.push_back(glm::vec3((float)(i % 640), (float)(i % 480), 10.0f));
        }
        worldPoints = NewPoints(manager, world);
        screenPoints = NewPoints(manager, screen);
    }

    static MonoArray* NewPoints(MonoManager* manager, const std::vector<glm::vec3>& points)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), manager->GetCommonClasses().vector3, points.size());
        // The block copy relies on the managed vector being three packed floats, like glm::vec3.
        // The array is pinned next for the same reason as the wrapper.
        memcpy(mono_array_addr_with_size(array, sizeof(glm::vec3), 0), points.data(), sizeof(glm::vec3) * points.size());
        mono_gchandle_new(reinterpret_cast<MonoObject*>(array), true);
        return array;
    }
};

ConversionScene& GetConversionScene()
{
    // Built on the first call rather than during static initialisation, when the benchmarks are
    // registered. Each benchmark fetches the scene before its timed loop, so the construction is
    // not measured.
    static ConversionScene s_Scene;
    return s_Scene;
}

void RunConversionLoop(benchmark::State& state, MonoMethod* method, MonoArray* points)
{
    ConversionScene& scene = GetConversionScene();
    if (method == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    // Both parameters are reference types, so the object pointers themselves go into the array,
    // not their addresses.
    void* arguments[] = { scene.scriptCamera, points };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
}

static void BM_CameraWorldToScreenPoint_Script(benchmark::State& state)
{
    ConversionScene& scene = GetConversionScene();
    RunConversionLoop(state, scene.worldToScreen, scene.worldPoints);
}
BENCHMARK(BM_CameraWorldToScreenPoint_Script);

static void BM_CameraWorldToScreenPoint_GlmBaseline(benchmark::State& state)
{
    ConversionScene& scene = GetConversionScene();
    const glm::vec4 viewport(0.0f, 0.0f, kWidth, kHeight);
    for (auto _ : state)
    {
        // The sum makes each result count, and DoNotOptimize then keeps the compiler from dropping
        // the loop.
        glm::vec3 sum(0.0f);
        for (const glm::vec3& point : scene.world)
            sum += glm::project(point, scene.view, scene.projection, viewport);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_CameraWorldToScreenPoint_GlmBaseline);

static void BM_CameraScreenPointToRay_Script(benchmark::State& state)
{
    ConversionScene& scene = GetConversionScene();
    RunConversionLoop(state, scene.screenRays, scene.screenPoints);
}
BENCHMARK(BM_CameraScreenPointToRay_Script);

static void BM_CameraScreenPointToRay_GlmBaseline(benchmark::State& state)
{
    ConversionScene& scene = GetConversionScene();
    const glm::vec4 viewport(0.0f, 0.0f, kWidth, kHeight);
    for (auto _ : state)
    {
        glm::vec3 sum(0.0f);
        for (const glm::vec3& point : scene.screen)
        {
            const glm::vec3 nearPoint = glm::unProject(glm::vec3(point.x, point.y, 0.0f), scene.view, scene.projection, viewport);
            const glm::vec3 farPoint = glm::unProject(glm::vec3(point.x, point.y, 1.0f), scene.view, scene.projection, viewport);
            // Adding the origin and the normalized direction keeps both halves of the ray in the
            // result, so neither the second unProject nor the normalization can be left out.
            sum += nearPoint + glm::normalize(farPoint - nearPoint);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_CameraScreenPointToRay_GlmBaseline);
