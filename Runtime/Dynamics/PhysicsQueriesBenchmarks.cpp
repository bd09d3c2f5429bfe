// 10,000 rays against 10,000 static box colliders, three ways on the same world: one
// PhysicsManager::Raycast per ray, the raycast service's BatchIntersect in batches of at most 256
// (each batch the rays of a 16 by 16 tile of the grid, as particle systems send nearby segments),
// and, as the baseline, Bullet's own rayTest with a ClosestRayResultCallback per ray on the
// kit scene's collision world. Every ray falls straight down over one cell of the grid; about
// half of them meet the cell's box.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <vector>

#include "External/PhysicsKit/NxScene.h"
#include "Runtime/Dynamics/RayWorldForBenchmark.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IRaycast.h"

namespace
{
using namespace PhysicsBenchmarks;

void PhysicsRaycast10000Rays_Manager(benchmark::State& state)
{
    RayWorldForBenchmark world;
    const Vector3f down(0.0f, -1.0f, 0.0f);
    for (auto _ : state)
    {
        int hits = 0;
        for (const BatchedRaycast& segment : world.Segments())
        {
            RaycastHit hit;
            hits += world.Physics().Raycast(Ray(segment.start, down), kRayLength, hit, -1) ? 1 : 0;
        }
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)world.Segments().size());
}
BENCHMARK(PhysicsRaycast10000Rays_Manager)->Unit(benchmark::kMicrosecond);

void PhysicsRaycast10000Rays_BatchIntersect256(benchmark::State& state)
{
    RayWorldForBenchmark world;
    IRaycast* service = GetRaycastInterface();
    const std::vector<size_t>& starts = world.TileStarts();
    std::vector<dynamic_array<BatchedRaycast> > batches;
    for (size_t tile = 0; tile + 1 < starts.size(); ++tile)
    {
        dynamic_array<BatchedRaycast>& batch = batches.emplace_back(kMemPhysics);
        for (size_t i = starts[tile]; i < starts[tile + 1]; ++i)
            batch.push_back(world.Segments()[i]);
    }
    dynamic_array<BatchedRaycastResult> results(kMemPhysics);
    results.resize_uninitialized((size_t)kTileSide * kTileSide);
    for (auto _ : state)
    {
        size_t hits = 0;
        for (const dynamic_array<BatchedRaycast>& batch : batches)
            hits += service != nullptr ? service->BatchIntersect(batch, results, 0xFFFFFFFFu, false) : 0;
        state.counters["hits"] = (double)hits;
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)world.Segments().size());
}
BENCHMARK(PhysicsRaycast10000Rays_BatchIntersect256)->Unit(benchmark::kMicrosecond);

void PhysicsRaycast10000Rays_BulletRayTest(benchmark::State& state)
{
    RayWorldForBenchmark world;
    btCollisionWorld& bullet = *GetDynamicsScene()->getWorld();
    for (auto _ : state)
    {
        int hits = 0;
        for (const BatchedRaycast& segment : world.Segments())
        {
            const btVector3 from(segment.start.x, segment.start.y, segment.start.z);
            const btVector3 to(segment.end.x, segment.end.y, segment.end.z);
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            bullet.rayTest(from, to, closest);
            hits += closest.hasHit() ? 1 : 0;
        }
        state.counters["hits"] = hits;
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)world.Segments().size());
}
BENCHMARK(PhysicsRaycast10000Rays_BulletRayTest)->Unit(benchmark::kMicrosecond);
}
