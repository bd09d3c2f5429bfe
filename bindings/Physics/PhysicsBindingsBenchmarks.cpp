// The whole stack's cost of a script raycast: a C# loop of 10,000 Physics.Raycast calls with
// their hit records, every one a hit on one of 10,000 static box colliders, against the same rays
// cast with Bullet's rayTest and a ClosestRayResultCallback on the kit scene's collision world,
// in the same run. Each C# iteration is one invocation of the whole loop from native code.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <cstring>
#include <vector>

#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/RayWorldForBenchmark.h"
#include "Tests/Framework/BenchmarkScriptRuntime.h"

namespace
{
using namespace PhysicsBenchmarks;

// Over every cell, a little off its centre but always above its box.
std::vector<Vector3f> OriginsOverEveryBox()
{
    std::vector<Vector3f> origins;
    for (int cell = 0; cell < kGridSide * kGridSide; ++cell)
    {
        const Vector3f offset((float)((cell * 37) % 80 - 40) / 100.0f, kRayHeight - 0.5f, (float)((cell * 61) % 80 - 40) / 100.0f);
        origins.push_back(RayWorldForBenchmark::CellTop(cell) + offset);
    }
    return origins;
}

void PhysicsScriptRaycast10000Hits_Script(benchmark::State& state)
{
    // The world first: it starts the engine classes that the script runtime only registers.
    RayWorldForBenchmark world;
    MonoManager* manager = BenchmarkScripts::ScriptManager();
    MonoClass* loops = BenchmarkScripts::AssemblyClass("PhysicsBindingScripts.dll", "PhysicsBindingScripts", "RaycastLoop");
    MonoMethod* castDown = loops != nullptr ? mono_class_get_method_from_name(loops, "CastDown", 2) : nullptr;
    if (manager == nullptr || castDown == nullptr)
    {
        state.SkipWithError("the script assemblies are not built");
        return;
    }
    const std::vector<Vector3f> origins = OriginsOverEveryBox();
    MonoArray* scriptOrigins = mono_array_new(mono_domain_get(), manager->GetCommonClasses().vector3, origins.size());
    std::memcpy(mono_array_addr_with_size(scriptOrigins, sizeof(Vector3f), 0), origins.data(), sizeof(Vector3f) * origins.size());
    const uint32_t handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(scriptOrigins), true);
    float distance = kRayLength;
    void* arguments[] = { scriptOrigins, &distance };
    float total = 0.0f;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(castDown, nullptr, arguments, &exception);
        total = result != nullptr ? *static_cast<float*>(mono_object_unbox(result)) : -1.0f;
    }
    // Every ray meets its box's top 1.5 below its start.
    state.counters["distance"] = total;
    state.SetItemsProcessed(state.iterations() * (int64_t)origins.size());
    mono_gchandle_free(handle);
}
BENCHMARK(PhysicsScriptRaycast10000Hits_Script)->Unit(benchmark::kMicrosecond);

void PhysicsScriptRaycast10000Hits_BulletRayTest(benchmark::State& state)
{
    RayWorldForBenchmark world;
    btCollisionWorld& bullet = *GetDynamicsScene()->getWorld();
    const std::vector<Vector3f> origins = OriginsOverEveryBox();
    float total = 0.0f;
    for (auto _ : state)
    {
        total = 0.0f;
        for (const Vector3f& origin : origins)
        {
            const btVector3 from(origin.x, origin.y, origin.z);
            const btVector3 to(origin.x, origin.y - kRayLength, origin.z);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            bullet.rayTest(from, to, closest);
            if (closest.hasHit())
                total += closest.m_closestHitFraction * kRayLength;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["distance"] = total;
    state.SetItemsProcessed(state.iterations() * (int64_t)origins.size());
}
BENCHMARK(PhysicsScriptRaycast10000Hits_BulletRayTest)->Unit(benchmark::kMicrosecond);
}
