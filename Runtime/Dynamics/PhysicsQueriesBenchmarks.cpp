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
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
const int kGridSide = 100;
const float kCellSpacing = 3.0f;
const int kTileSide = 16;
const float kRayHeight = 2.0f;
const float kRayLength = 4.0f;

// The grid of boxes and the rays over it, in tile order.
class RayWorldForBenchmark
{
public:
    RayWorldForBenchmark()
    {
        if (Korva::GameObject::GetMessageHandlerPtr() == nullptr)
            StartEngineClasses();
        m_Physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kAwakeDefault);
        for (int row = 0; row < kGridSide; ++row)
        {
            for (int column = 0; column < kGridSide; ++column)
            {
                Korva::GameObject* gameObject = static_cast<Korva::GameObject*>(Object::Produce(kGameObjectClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
                gameObject->Reset();
                Transform* transform = static_cast<Transform*>(Object::Produce(kTransformClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
                transform->Reset();
                gameObject->AddComponentInternal(transform);
                gameObject->Activate();
                transform->SetPosition(Vector3f((float)column * kCellSpacing, 0.0f, (float)row * kCellSpacing));
                BoxCollider* box = static_cast<BoxCollider*>(Object::Produce(kBoxColliderClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
                box->Reset();
                gameObject->AddComponentInternal(box);
                m_GameObjects.push_back(gameObject);
            }
        }
        // One ray per cell, a tile after another, off the cell's centre by up to a unit.
        for (int tileRow = 0; tileRow < kGridSide; tileRow += kTileSide)
        {
            for (int tileColumn = 0; tileColumn < kGridSide; tileColumn += kTileSide)
            {
                m_TileStarts.push_back(m_Segments.size());
                for (int row = tileRow; row < std::min(tileRow + kTileSide, kGridSide); ++row)
                {
                    for (int column = tileColumn; column < std::min(tileColumn + kTileSide, kGridSide); ++column)
                    {
                        const int cell = row * kGridSide + column;
                        const float offsetX = (float)((cell * 37) % 200 - 100) / 100.0f;
                        const float offsetZ = (float)((cell * 61) % 200 - 100) / 100.0f;
                        const Vector3f from((float)column * kCellSpacing + offsetX, kRayHeight, (float)row * kCellSpacing + offsetZ);
                        m_Segments.push_back(BatchedRaycast((uint32_t)cell, from, from - Vector3f(0.0f, kRayLength, 0.0f)));
                    }
                }
            }
        }
        m_TileStarts.push_back(m_Segments.size());
        // The broad phase settles its tree in the steps of a running game.
        for (int i = 0; i < 10; ++i)
            m_Physics->FixedUpdate();
    }

    ~RayWorldForBenchmark()
    {
        for (Korva::GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
    }

    PhysicsManager& Physics() { return *m_Physics; }
    const std::vector<BatchedRaycast>& Segments() const { return m_Segments; }
    // Where each tile's rays start in the segments, and the end after the last.
    const std::vector<size_t>& TileStarts() const { return m_TileStarts; }

private:
    PhysicsManager* m_Physics = nullptr;
    std::vector<Korva::GameObject*> m_GameObjects;
    std::vector<BatchedRaycast> m_Segments;
    std::vector<size_t> m_TileStarts;
};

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
