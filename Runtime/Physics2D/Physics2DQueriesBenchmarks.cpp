// A ray through a row of 1000 static box colliders, through the 2D manager's RaycastAll (the
// colliders containing the start, the filter by trigger, layer and depth, one hit per collider,
// the sort by fraction), against b2World::RayCast on the same world with a callback that only
// collects every fixture it is told of. Both keep their result list from one iteration to the
// next.
#include "Runtime/Physics2D/Physics2DManager.h"

#include <benchmark/benchmark.h>

#include <box2d/b2_world.h>

#include <limits>
#include <vector>

#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DBenchmarkEnvironment.h"

namespace
{
const int kRayColliderCount2D = 1000;
const b2Vec2 kRayStart2D(-1.0f, 0.0f);
const float kRayInfinity2D = std::numeric_limits<float>::infinity();
// Where the manager ends a ray of infinite distance.
const float kRayCastLength2D = 100000.0f;

// The colliders as game objects with a Transform and a box collider each, on the shared static
// body, in a row along x with room between them.
class ColliderRowForBenchmark
{
public:
    ColliderRowForBenchmark()
        : m_Environment(0.02f)
    {
        for (int i = 0; i < kRayColliderCount2D; ++i)
        {
            Korva::GameObject* gameObject = MakeActiveGameObjectForTest(Vector3f((float)i * 1.5f, 0.0f, 0.0f));
            AddResetComponentForTest<BoxCollider2D>(*gameObject, kBoxCollider2DClassID);
            m_GameObjects.push_back(gameObject);
        }
    }

    ~ColliderRowForBenchmark()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
    }

private:
    Physics2DBenchmarkEnvironment m_Environment;
    std::vector<Korva::GameObject*> m_GameObjects;
};

// Every fixture along the whole segment, unfiltered and unsorted.
class CollectEveryFixture : public b2RayCastCallback
{
public:
    struct Hit
    {
        b2Fixture* fixture;
        b2Vec2 point;
        b2Vec2 normal;
        float fraction;
    };

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hits.push_back(Hit { fixture, point, normal, fraction });
        return 1.0f;
    }

    std::vector<Hit> hits;
};

void Physics2DRaycastAll1000Colliders_Box2DDirect(benchmark::State& state)
{
    ColliderRowForBenchmark row;
    const b2World& world = *GetPhysics2DWorld();
    CollectEveryFixture callback;
    for (auto _ : state)
    {
        callback.hits.clear();
        world.RayCast(&callback, kRayStart2D, b2Vec2(kRayStart2D.x + kRayCastLength2D, kRayStart2D.y));
        benchmark::DoNotOptimize(callback.hits.data());
    }
    if (callback.hits.size() != (size_t)kRayColliderCount2D)
        state.SkipWithError("the ray missed colliders");
    state.SetItemsProcessed(state.iterations() * kRayColliderCount2D);
}
BENCHMARK(Physics2DRaycastAll1000Colliders_Box2DDirect)->Unit(benchmark::kMicrosecond);

void Physics2DRaycastAll1000Colliders_Manager(benchmark::State& state)
{
    ColliderRowForBenchmark row;
    Physics2DManager& manager = *GetPhysics2DManager();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    for (auto _ : state)
    {
        hits.clear();
        manager.RaycastAll(Vector2f(kRayStart2D.x, kRayStart2D.y), Vector2f(1.0f, 0.0f), kRayInfinity2D, ~0, -kRayInfinity2D, kRayInfinity2D, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    if (hits.size() != (size_t)kRayColliderCount2D)
        state.SkipWithError("the ray missed colliders");
    state.SetItemsProcessed(state.iterations() * kRayColliderCount2D);
}
BENCHMARK(Physics2DRaycastAll1000Colliders_Manager)->Unit(benchmark::kMicrosecond);
}
