// World collision of 10,000 particles falling through a static floor at quality 0: the
// collision module's pass, which traces them in one BatchIntersect, against one Bullet rayTest
// per particle with the same reflection applied by hand. Read the pair as a ratio.
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include "External/PhysicsKit/NxScene.h"
#include "Runtime/BaseClasses/EngineClassesTestSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Squared, this gives the 10,000 particles in the benchmark names, so the names must change with
// it.
const int kCollisionBenchmarkSide = 100;
const float kCollisionBenchmarkStep = 0.1f;

// A floor 200 units wide whose top is y = 0, and a world-space system whose particles sit a
// grid over it, each just through the floor after falling one step.
class FallingParticlesOnAFloor
{
public:
    FallingParticlesOnAFloor()
    {
        StartEngineClassesOnce();
        m_Physics = static_cast<PhysicsManager*>(CreateGameManager(kPhysicsManagerClassID));
        // The context must hold the manager before the floor's collider is added, so that lookups
        // through the context find it.
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kAwakeDefault);
        // The box is 1 unit high and centred at y = -0.5, which puts its top at y = 0.
        m_Floor = MakeActiveGameObjectForTest(Vector3f(0.0f, -0.5f, 0.0f));
        AddResetComponentForTest<BoxCollider>(*m_Floor, kBoxColliderClassID)->SetSize(Vector3f(200.0f, 1.0f, 200.0f));
        for (int i = 0; i < 10; ++i)
            m_Physics->FixedUpdate();

        m_System = static_cast<ParticleSystem*>(Object::Produce(kParticleSystemClassID, 0, MemLabelId(kMemBaseObjectId), kCreateOnMainThread));
        // Particle positions are then world coordinates, so the hand-written loop can pass them to
        // Bullet without a transform.
        m_System->GetReadOnlyState().moveWithTransform = false;
        CollisionModule& collision = m_System->GetCollisionModule();
        collision.enabled = true;
        collision.type = kCollisionTypeWorld;
        collision.quality = 0;
        Reset();
    }

    ~FallingParticlesOnAFloor()
    {
        // Teardown runs against the setup order: the system and floor go while the manager still
        // exists, and the context slot is cleared before the manager is destroyed, so it never
        // points at a dead object.
        DestroySingleObject(m_System);
        DestroyObjectHighLevel(m_Floor);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
    }

    // Needed before each pass, because a pass leaves the particles above the floor and moving up.
    // It runs inside both timed loops, so both times include the refill.
    void Reset()
    {
        ParticleSystemParticles& particles = m_System->GetParticles();
        particles.array_resize(0);
        for (int row = 0; row < kCollisionBenchmarkSide; ++row)
            for (int column = 0; column < kCollisionBenchmarkSide; ++column)
            {
                ParticleSystemParticle particle = ParticleSystemParticle();
                // x and z run from -50 to 49, well inside the floor's edges at 100. Falling at 5
                // for a step of 0.1 covers 0.5, so each particle came from y = 0.2 and crossed y =
                // 0.
                particle.position = Vector3f((float)column - 50.0f, -0.3f, (float)row - 50.0f);
                particle.velocity = Vector3f(0.0f, -5.0f, 0.0f);
                particle.lifetime = particle.startLifetime = 10.0f;
                particle.size = 1.0f;
                particles.AddParticle(particle);
            }
    }

    ParticleSystem& System() { return *m_System; }

private:
    PhysicsManager* m_Physics = nullptr;
    Korva::GameObject* m_Floor = nullptr;
    ParticleSystem* m_System = nullptr;
};

void BM_ParticleWorldCollision10000_BatchIntersect(benchmark::State& state)
{
    FallingParticlesOnAFloor world;
    ParticleSystem& system = world.System();
    for (auto _ : state)
    {
        world.Reset();
        // One ray for each particle. Budget and cursor are set again each time because they are
        // state that carries over between passes; this way each iteration starts the same.
        system.GetState().rayBudget = (int64_t)system.GetParticles().array_size();
        system.GetState().nextParticleToTrace = 0;
        system.GetCollisionModule().Update(system.GetReadOnlyState(), system.GetState(), system.GetParticles(), 0, kCollisionBenchmarkStep);
        benchmark::DoNotOptimize(system.GetParticles().velocity[0]);
    }
    // Counted after timing, from the last pass alone: particles start with y velocity -5, so a
    // positive one means a bounce. Compare it with the other benchmark's counter to see that both
    // did the same work.
    int bounced = 0;
    for (size_t i = 0; i < system.GetParticles().array_size(); ++i)
        bounced += system.GetParticles().velocity[i].y > 0.0f ? 1 : 0;
    state.counters["hits"] = bounced;
    state.SetItemsProcessed(state.iterations() * (int64_t)system.GetParticles().array_size());
}
BENCHMARK(BM_ParticleWorldCollision10000_BatchIntersect)->Unit(benchmark::kMicrosecond);

void BM_ParticleWorldCollision10000_BulletRayTest(benchmark::State& state)
{
    FallingParticlesOnAFloor world;
    ParticleSystemParticles& particles = world.System().GetParticles();
    btCollisionWorld& bullet = *GetDynamicsScene()->getWorld();
    int hits = 0;
    for (auto _ : state)
    {
        world.Reset();
        // Cleared each iteration, so the counter reports one pass and not the sum over all of
        // them.
        hits = 0;
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            const Vector3f v = particles.velocity[i];
            const Vector3f p = particles.position[i];
            // Undoes the step to find where the ray starts: -0.3 - (-5 * 0.1) = 0.2.
            const Vector3f previous = p - v * kCollisionBenchmarkStep;
            const btVector3 from(previous.x, previous.y, previous.z);
            const btVector3 to(p.x, p.y, p.z);
            // Made anew for each ray, because it keeps the closest hit fraction found so far and a
            // reused one would reject farther hits.
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            bullet.rayTest(from, to, closest);
            if (!closest.hasHit())
                continue;
            ++hits;
            const Vector3f n(closest.m_hitNormalWorld.x(), closest.m_hitNormalWorld.y(), closest.m_hitNormalWorld.z());
            const Vector3f h(closest.m_hitPointWorld.x(), closest.m_hitPointWorld.y(), closest.m_hitPointWorld.z());
            const Vector3f r = p - h;
            // Mirrors the overshoot about the hit plane: with n = (0, 1, 0) and r.y = -0.3, the
            // particle ends 0.3 above the hit.
            particles.position[i] = r - 2.0f * Dot(n, r) * n + h;
            // Full reflection with no damping: a y velocity of -5 becomes 5.
            particles.velocity[i] = v - 2.0f * Dot(n, v) * n;
        }
        benchmark::DoNotOptimize(particles.velocity[0]);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * (int64_t)particles.array_size());
}
BENCHMARK(BM_ParticleWorldCollision10000_BulletRayTest)->Unit(benchmark::kMicrosecond);
}
