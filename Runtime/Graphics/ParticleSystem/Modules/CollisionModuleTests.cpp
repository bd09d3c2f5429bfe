// Collision module: plane and world responses, the plane cache's keys, and the events.
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/PlaneColliderCache.h"

namespace
{
// Answers every ray of a batch with the hit it was given, at the ray's own place, and keeps the
// batches it was asked.
class FixedHitRaycast : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<BatchedRaycast>& raycasts, dynamic_array<BatchedRaycastResult>& results, uint32_t mask, bool staticOnly) override
    {
        ++calls;
        lastMask = mask;
        lastStaticOnly = staticOnly;
        rays.assign(raycasts.begin(), raycasts.end());
        size_t written = 0;
        for (size_t i = 0; i < raycasts.size() && written < results.size(); ++i)
            if (hits)
                results[written++] = BatchedRaycastResult((uint32_t)i, hit);
        return written;
    }
    bool Raycast(const Ray&, float, int, HitInfo&) override { return false; }

    bool hits = true;
    HitInfo hit = { Vector3f::zero, Vector3f(0.0f, 1.0f, 0.0f), 0, 0 };
    int calls = 0;
    uint32_t lastMask = 0;
    bool lastStaticOnly = false;
    std::vector<BatchedRaycast> rays;
};

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class CollisionModuleTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleSystemTest::SetUp();
        m_SavedRaycast = GetRaycastInterface();
        SetRaycastInterface(nullptr);
    }
    void TearDown() override
    {
        SetRaycastInterface(m_SavedRaycast);
        ParticleSystemTest::TearDown();
    }

    // A system whose collision module is on, of the given type.
    ParticleSystem* MakeColliding(int type)
    {
        ParticleSystem* system = MakePlainSystem("colliding");
        CollisionModule& collision = system->GetCollisionModule();
        collision.enabled = true;
        collision.type = type;
        system->Play();
        return system;
    }

    // A world-space sub-emitter that emits count particles per event, at the start of its cycle.
    ParticleSystem* MakeBurstChild(int count)
    {
        ParticleSystem* child = MakePlainSystem("child");
        ParticleSystemEmissionData& burst = child->GetEmissionModule().emissionData;
        burst.m_BurstCount = 1;
        burst.time[0] = 0.0f;
        burst.cnt[0] = (uint16_t)count;
        child->SetSimulationSpace(kSimulationSpaceWorld);
        return child;
    }

    // A transform whose up axis is the normal of a collision plane through position.
    Transform* MakePlaneTransform(const Vector3f& position)
    {
        Korva::GameObject* gameObject = MakeGameObject("plane");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        gameObject->Activate();
        transform->SetPosition(position);
        return transform;
    }

    static void AddMoving(ParticleSystem& system, const Vector3f& position, const Vector3f& velocity, float lifetime = 100.0f, float startLifetime = 100.0f)
    {
        ParticleSystemParticle particle = RestingParticle();
        particle.position = position;
        particle.velocity = velocity;
        particle.lifetime = lifetime;
        particle.startLifetime = startLifetime;
        system.GetParticles().AddParticle(particle);
    }

    // One collision pass of dt as the frame's job runs it, between the frame's start and end
    // stages on this thread, with the given ray budget.
    static void Collide(ParticleSystem& system, float dt, int64_t rayBudget)
    {
        ParticleSystemState& state = system.GetState();
        state.recordSubEmits = true;
        ParticleSystem::Update0(system, system.GetReadOnlyState(), state, dt, false);
        state.rayBudget = rayBudget;
        system.GetCollisionModule().Update(system.GetReadOnlyState(), state, system.GetParticles(), 0, dt);
        ParticleSystem::Update2(system, system.GetReadOnlyState(), state, false);
        system.GetCollisionModule().FreeCache(state);
    }

    IRaycast* m_SavedRaycast = nullptr;
};
}

TEST_F(CollisionModuleTest, PlaneResponsesFollowBounceDampenAndKillSpeed)
{
    // The particle sits within the radius above the plane y = 0, moving down at 2 and across at
    // 1; the hit is where it crosses y = radius.
    struct Row
    {
        const char* name;
        float bounce;
        float dampen;
        float minKillSpeed;
        Vector3f velocity;
        bool survives;
    };
    const Row rows[] = {
        { "bounce 1 reverses the normal speed", 1.0f, 0.0f, 0.0f, Vector3f(1.0f, 2.0f, 0.0f), true },
        { "bounce 0 leaves no normal speed", 0.0f, 0.0f, 0.0f, Vector3f(1.0f, 0.0f, 0.0f), true },
        { "bounce 2 doubles it", 2.0f, 0.0f, 0.0f, Vector3f(1.0f, 4.0f, 0.0f), true },
        { "dampen 1 stops the particle", 1.0f, 1.0f, 0.0f, Vector3f::zero, true },
        { "dampen 1 with a kill speed kills it", 1.0f, 1.0f, 0.1f, Vector3f::zero, false },
        { "half dampening halves both parts", 1.0f, 0.5f, 0.0f, Vector3f(0.5f, 1.0f, 0.0f), true },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystem* system = MakeColliding(kCollisionTypePlanes);
        CollisionModule& collision = system->GetCollisionModule();
        collision.bounce = row.bounce;
        collision.dampen = row.dampen;
        collision.minKillSpeed = row.minKillSpeed;
        collision.collisionMessages = true;
        collision.planes[2] = MakePlaneTransform(Vector3f::zero);
        AddMoving(*system, Vector3f(0.0f, 0.005f, 0.0f), Vector3f(1.0f, -2.0f, 0.0f));
        Collide(*system, 0.1f, 0);
        ASSERT_EQ(system->GetParticleCount(), row.survives ? 1 : 0);
        if (row.survives)
            ExpectVectorNear(system->GetParticles().velocity[0], row.velocity, "velocity");
        // Plane hits carry no collider and make no event.
        EXPECT_TRUE(system->GetParticles().collisionEvents.GetCollisionEventThreadArray().empty());
        system->Stop();
    }
}

TEST_F(CollisionModuleTest, AParticleBehindAPlaneIsPushedOutAndUnresolvedSlotsAreSkipped)
{
    ParticleSystem* system = MakeColliding(kCollisionTypePlanes);
    CollisionModule& collision = system->GetCollisionModule();
    collision.bounce = 0.0f;
    // Slot 0 names an object that is gone; the plane in slot 4 still counts.
    Transform* gone = MakePlaneTransform(Vector3f(0.0f, 50.0f, 0.0f));
    collision.planes[0] = gone;
    DestroySingleObject(gone);
    collision.planes[4] = MakePlaneTransform(Vector3f::zero);
    AddMoving(*system, Vector3f(0.0f, -0.5f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    Collide(*system, 0.1f, 0);
    ASSERT_EQ(system->GetParticleCount(), 1);
    // The hit is at the radius above the plane, and the particle is put back there.
    ExpectVectorNear(system->GetParticles().position[0], Vector3f(0.0f, 0.01f, 0.0f), "position");
    ExpectVectorNear(system->GetParticles().velocity[0], Vector3f::zero, "velocity");

    // Without any plane nothing collides.
    collision.planes[4] = PPtr<Transform>();
    AddMoving(*system, Vector3f(0.0f, -5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    Collide(*system, 0.1f, 0);
    ExpectVectorNear(system->GetParticles().position[1], Vector3f(0.0f, -5.0f, 0.0f), "untouched");
    system->Stop();
}

TEST_F(CollisionModuleTest, EnergyLossOfOneKillsInThePassAndFiresTheDeathSubEmitter)
{
    ParticleSystem* system = MakeColliding(kCollisionTypePlanes);
    ParticleSystem* child = MakeBurstChild(1);
    system->GetSubModule().enabled = true;
    system->GetSubModule().subEmitterDeath = child;
    system->GetCollisionModule().energyLossOnCollision = 1.0f;
    system->GetCollisionModule().planes[0] = MakePlaneTransform(Vector3f::zero);
    AddMoving(*system, Vector3f(3.0f, 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f), 50.0f, 100.0f);
    Collide(*system, 0.1f, 0);
    EXPECT_EQ(system->GetParticleCount(), 0);
    ASSERT_EQ(child->GetParticleCount(), 1);
    EXPECT_NEAR(child->GetParticles().position[0].x, 3.0f, 1e-4f);
    system->Stop();
    child->Stop();
}

TEST_F(CollisionModuleTest, ACollisionSubEmitterFiresFromTheResponse)
{
    ParticleSystem* system = MakeColliding(kCollisionTypePlanes);
    ParticleSystem* child = MakeBurstChild(2);
    system->GetSubModule().enabled = true;
    system->GetSubModule().subEmitterCollision1 = child;
    system->GetCollisionModule().planes[0] = MakePlaneTransform(Vector3f::zero);
    AddMoving(*system, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    AddMoving(*system, Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    Collide(*system, 0.1f, 0);
    EXPECT_EQ(system->GetParticleCount(), 2);
    EXPECT_EQ(child->GetParticleCount(), 2);
    system->Stop();
    child->Stop();
}

TEST_F(CollisionModuleTest, WorldHitsReflectAtTheHitAndRecordEvents)
{
    ParticleSystem* system = MakeColliding(kCollisionTypeWorld);
    CollisionModule& collision = system->GetCollisionModule();
    collision.collisionMessages = true;
    collision.collidesWith.m_Bits = 0x5u;
    // Fell from y = 0.2 to y = -0.3 in the step; the floor is y = 0.
    AddMoving(*system, Vector3f(1.0f, -0.3f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));

    // Without a raycaster nothing happens.
    Collide(*system, 0.1f, 1);
    ExpectVectorNear(system->GetParticles().position[0], Vector3f(1.0f, -0.3f, 0.0f), "no raycaster");

    FixedHitRaycast raycast;
    raycast.hit = { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 77, 78 };
    SetRaycastInterface(&raycast);
    Collide(*system, 0.1f, 1);
    ASSERT_EQ(raycast.calls, 1);
    EXPECT_EQ(raycast.lastMask, 0x5u);
    EXPECT_FALSE(raycast.lastStaticOnly);
    ASSERT_EQ(raycast.rays.size(), 1u);
    ExpectVectorNear(raycast.rays[0].start, Vector3f(1.0f, 0.2f, 0.0f), "ray start");
    ExpectVectorNear(raycast.rays[0].end, Vector3f(1.0f, -0.3f, 0.0f), "ray end");
    // h = (1, 1e-5, 0); the 0.3 below the floor is mirrored above it.
    ExpectVectorNear(system->GetParticles().position[0], Vector3f(1.0f, 0.3f + 2e-5f, 0.0f), "position");
    ExpectVectorNear(system->GetParticles().velocity[0], Vector3f(0.0f, 5.0f, 0.0f), "velocity");

    const CollisionEvents::EventArray& events = system->GetParticles().collisionEvents.GetCollisionEventThreadArray();
    ASSERT_EQ(events.size(), 1u);
    ExpectVectorNear(events[0].m_Intersection, Vector3f(1.0f, 1e-5f, 0.0f), "event point");
    ExpectVectorNear(events[0].m_Velocity, Vector3f(0.0f, -5.0f, 0.0f), "event velocity before the response");
    EXPECT_EQ(events[0].m_ColliderInstanceID, 77);
    EXPECT_EQ(events[0].m_RigidBodyOrColliderInstanceID, 78);
    system->Stop();
}

TEST_F(CollisionModuleTest, ParallelMotionAtAnExactHitIsSkipped)
{
    ParticleSystem* system = MakeColliding(kCollisionTypeWorld);
    AddMoving(*system, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f));
    FixedHitRaycast raycast;
    raycast.hit = { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 5, 5 };
    SetRaycastInterface(&raycast);
    Collide(*system, 0.1f, 1);
    const Vector3f position = system->GetParticles().position[0];
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    ExpectVectorNear(position, Vector3f(1.0f, 0.0f, 0.0f), "unchanged");
    ExpectVectorNear(system->GetParticles().velocity[0], Vector3f(3.0f, 0.0f, 0.0f), "unchanged");
    system->Stop();
}

TEST_F(CollisionModuleTest, ALocalSystemCastsAndReportsInWorldSpace)
{
    ParticleSystem* system = MakeColliding(kCollisionTypeWorld);
    system->GetCollisionModule().collisionMessages = true;
    system->SetSimulationSpace(kSimulationSpaceLocal);
    // The emitter is 10 up and turned half round about z: local down is world up.
    TransformOf(*system).SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    TransformOf(*system).SetRotation(Quaternionf(0.0f, 0.0f, 1.0f, 0.0f));
    AddMoving(*system, Vector3f(0.0f, 10.3f, 0.0f), Vector3f(0.0f, 5.0f, 0.0f));
    FixedHitRaycast raycast;
    raycast.hit = { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 9, 9 };
    SetRaycastInterface(&raycast);
    Collide(*system, 0.1f, 1);
    ASSERT_EQ(raycast.rays.size(), 1u);
    ExpectVectorNear(raycast.rays[0].start, Vector3f(0.0f, 0.2f, 0.0f), "world ray start");
    ExpectVectorNear(raycast.rays[0].end, Vector3f(0.0f, -0.3f, 0.0f), "world ray end");
    ExpectVectorNear(system->GetParticles().position[0], Vector3f(0.0f, 9.7f - 2e-5f, 0.0f), "local position");
    const CollisionEvents::EventArray& events = system->GetParticles().collisionEvents.GetCollisionEventThreadArray();
    ASSERT_EQ(events.size(), 1u);
    ExpectVectorNear(events[0].m_Intersection, Vector3f(0.0f, 1e-5f, 0.0f), "world point");
    ExpectVectorNear(events[0].m_Normal, Vector3f(0.0f, 1.0f, 0.0f), "world normal");
    ExpectVectorNear(events[0].m_Velocity, Vector3f(0.0f, -5.0f, 0.0f), "world velocity");
    system->Stop();
}

TEST_F(CollisionModuleTest, ABudgetBelowTheCountTracesInTurnAndTheRestUseCachedPlanes)
{
    ParticleSystem* system = MakeColliding(kCollisionTypeWorld);
    CollisionModule& collision = system->GetCollisionModule();
    collision.quality = 1;
    FixedHitRaycast raycast;
    raycast.hit = { Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 3, 3 };
    SetRaycastInterface(&raycast);
    // Four particles in one cell falling through the floor; a budget of two a frame.
    for (int i = 0; i < 4; ++i)
        AddMoving(*system, Vector3f(0.1f, -0.05f, 0.1f), Vector3f(0.0f, -1.0f, 0.0f));
    Collide(*system, 0.1f, 2);
    ASSERT_EQ(raycast.rays.size(), 2u);
    EXPECT_TRUE(raycast.lastStaticOnly);
    // A cached ray reaches four cells along the motion.
    EXPECT_NEAR(raycast.rays[0].end.y - raycast.rays[0].start.y, -2.0f, 1e-4f);
    // All four bounced: two traced, two on the plane remembered from them.
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(system->GetParticles().velocity[i].y, 0.0f) << i;
    EXPECT_EQ(system->GetState().nextParticleToTrace, 2u);

    // The next frame casts the budget from where the last stopped.
    for (int i = 0; i < 4; ++i)
    {
        system->GetParticles().position[i] = Vector3f(0.1f, -0.05f, 0.1f);
        system->GetParticles().velocity[i] = Vector3f(0.0f, -1.0f, 0.0f);
    }
    raycast.hits = false;
    Collide(*system, 0.1f, 2);
    ASSERT_EQ(raycast.rays.size(), 2u);
    EXPECT_EQ(system->GetState().nextParticleToTrace, 4u);
    // The untraced ones still bounce on the cache.
    EXPECT_GT(system->GetParticles().velocity[0].y, 0.0f);
    EXPECT_GT(system->GetParticles().velocity[1].y, 0.0f);
    system->Stop();
}

TEST(PlaneColliderCache, KeysAreTheCellsReferenceHashXoredWithTheDirectionClass)
{
    struct Row
    {
        Vector3f position;
        Vector3f direction;
        float voxelSize;
        uint64_t key;
    };
    // Reference MurmurHash64A values of the little-endian cells, seed 0xDEADBEEF186726FE.
    const Row rows[] = {
        // Cell (1, 2, 3): y cells are four times taller.
        { Vector3f(0.6f, 4.5f, 1.7f), Vector3f(0.0f, -1.0f, 0.0f), 0.5f, 0xe8b38735b0b6f9ecull ^ 3 },
        { Vector3f(0.6f, 4.5f, 1.7f), Vector3f(2.0f, 1.0f, -1.0f), 0.5f, 0xe8b38735b0b6f9ecull ^ 0 },
        { Vector3f(0.6f, 4.5f, 1.7f), Vector3f(0.0f, 0.0f, 1.0f), 0.5f, 0xe8b38735b0b6f9ecull ^ 4 },
        // Cell (-1, -1, -1): floor, not truncation.
        { Vector3f(-0.1f, -0.1f, -0.1f), Vector3f(0.0f, 0.0f, -1.0f), 0.5f, 0xd36de0e0eba564a4ull ^ 5 },
        { Vector3f(-0.1f, -0.1f, -0.1f), Vector3f(0.0f, 1.0f, 0.0f), 0.5f, 0xd36de0e0eba564a4ull ^ 2 },
        { Vector3f(-0.1f, -0.1f, -0.1f), Vector3f(-1.0f, 0.0f, 0.0f), 0.5f, 0xd36de0e0eba564a4ull ^ 1 },
        // Far positions saturate: cell (2147483647, 0, -5).
        { Vector3f(1e30f, 0.1f, -2.3f), Vector3f(1.0f, 0.0f, 0.0f), 0.5f, 0x40d8b531213b5976ull ^ 0 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlaneColliderCache_dense_hashmap::Key(row.position, row.direction, row.voxelSize), row.key)
            << row.position.x << " " << row.position.y << " " << row.position.z;

    // A zero or negative cell size acts as the smallest one and stays finite.
    const Vector3f p(0.3f, 0.7f, -0.2f);
    const uint64_t smallest = PlaneColliderCache_dense_hashmap::Key(p, Vector3f(1.0f, 0.0f, 0.0f), PlaneColliderCache_dense_hashmap::kMinVoxelSize);
    EXPECT_EQ(PlaneColliderCache_dense_hashmap::Key(p, Vector3f(1.0f, 0.0f, 0.0f), 0.0f), smallest);
    EXPECT_EQ(PlaneColliderCache_dense_hashmap::Key(p, Vector3f(1.0f, 0.0f, 0.0f), -3.0f), smallest);
}

TEST(PlaneColliderCache, ReservedKeysAreNeverStoredAndAFullCacheStartsOver)
{
    PlaneColliderCache_dense_hashmap cache;
    EXPECT_EQ(cache.empty_key(), 0x6c8b679978e7be01ull);
    EXPECT_EQ(cache.deleted_key(), 0x463564b6713e957bull);
    const Plane floor(Vector3f(0.0f, 1.0f, 0.0f), 0.0f);
    Plane found;
    int32_t collider = 0, body = 0;
    // Cell (0, 0, 0) travelling +x, and the cell of the smallest integers travelling +x, hash to
    // the map's reserved keys.
    EXPECT_FALSE(cache.Replace(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1.0f, 0.0f, 0.0f), floor, 1, 1, 0.5f));
    EXPECT_FALSE(cache.Replace(Vector3f(-1e30f, -1e30f, -1e30f), Vector3f(1.0f, 0.0f, 0.0f), floor, 1, 1, 0.5f));
    EXPECT_FALSE(cache.Find(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1.0f, 0.0f, 0.0f), found, collider, body, 0.5f));
    EXPECT_EQ(cache.size(), 0u);
    // The same cell travelling down is an ordinary key.
    ASSERT_TRUE(cache.Replace(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0.0f, -1.0f, 0.0f), floor, 4, 6, 0.5f));
    ASSERT_TRUE(cache.Find(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(0.0f, -3.0f, 0.0f), found, collider, body, 0.5f));
    EXPECT_EQ(collider, 4);
    EXPECT_EQ(body, 6);
    ASSERT_TRUE(cache.Replace(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(0.0f, -1.0f, 0.0f), floor, 7, 8, 0.5f));
    ASSERT_TRUE(cache.Find(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(0.0f, -3.0f, 0.0f), found, collider, body, 0.5f));
    EXPECT_EQ(collider, 7);

    for (int i = 0; i <= PlaneColliderCache_dense_hashmap::kMaxEntries + 10; ++i)
        cache.Replace(Vector3f((float)i + 0.5f, 100.0f, 0.5f), Vector3f(0.0f, -1.0f, 0.0f), floor, i, i, 1.0f);
    EXPECT_LE(cache.size(), (size_t)PlaneColliderCache_dense_hashmap::kMaxEntries);
    EXPECT_GT(cache.size(), 0u);
}

namespace
{
// "OnParticleCollision" as probes received it: receiver and argument by game object name.
std::vector<std::string> gParticleMessages;
std::function<void()> gOnParticleMessage;

void RecordParticleCollision(void* receiver, int, MessageData& data)
{
    ProbeComponent& probe = Korva::MessageReceiver<ProbeComponent>(receiver);
    const Korva::GameObject* argument = reinterpret_cast<const Korva::GameObject*>(data.data);
    gParticleMessages.push_back(std::string(probe.GetGameObjectPtr()->GetName()) + " <- " + (argument != nullptr ? argument->GetName() : "null"));
    if (gOnParticleMessage)
        gOnParticleMessage();
}

class ParticleCollisionEventsTest : public CollisionModuleTest
{
protected:
    void SetUp() override
    {
        gParticleMessages.clear();
        gOnParticleMessage = nullptr;
        CollisionModuleTest::SetUp();
        system = MakeColliding(kCollisionTypeWorld);
        system->GetCollisionModule().collisionMessages = true;
        system->GetParticles().SetUsesCollisionEvents(true);
        AddNew(*system->GetGameObjectPtr(), ProbeComponent::kTestClassID);
    }
    void TearDown() override
    {
        gOnParticleMessage = nullptr;
        if (Object::IDToPointerNoThreadCheck(systemID) != nullptr)
            system->Stop();
        CollisionModuleTest::TearDown();
    }
    void RegisterHandlers() override
    {
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kParticleCollisionEvent, &RecordParticleCollision, kParticleCollisionEvent.parameterType);
    }

    // A listening game object whose probe stands for the body that was hit.
    Korva::Component* MakeBody(const char* name)
    {
        Korva::GameObject* gameObject = MakeGameObject(name);
        Korva::Component* probe = AddNew(*gameObject, ProbeComponent::kTestClassID);
        gameObject->Activate();
        return probe;
    }

    void AddEvent(const Korva::Component& body, float x)
    {
        ParticleCollisionEvent event;
        event.m_Intersection = Vector3f(x, 0.0f, 0.0f);
        event.m_Normal = Vector3f(0.0f, 1.0f, 0.0f);
        event.m_Velocity = Vector3f(0.0f, -x, 0.0f);
        event.m_ColliderInstanceID = body.GetInstanceID() + 1000;
        event.m_RigidBodyOrColliderInstanceID = body.GetInstanceID();
        system->GetParticles().collisionEvents.AddEvent(event);
    }

    CollisionEvents& Events() { return system->GetParticles().collisionEvents; }

    ParticleSystem* system = nullptr;
    int systemID = 0;
};
}

TEST_F(ParticleCollisionEventsTest, EachBodyGetsOneMessagePairAndEventsStayReadableUntilTheNextSwap)
{
    systemID = system->GetInstanceID();
    Korva::Component* rock = MakeBody("rock");
    Korva::Component* box = MakeBody("box");
    AddEvent(*box, 1.0f);
    AddEvent(*rock, 2.0f);
    AddEvent(*box, 3.0f);
    Events().SortCollisionEventThreadArray();
    Events().SwapCollisionEventArrays();
    Events().SendCollisionEvents(*system);
    std::vector<std::string> expected;
    // Sorted by body: the one made first has the smaller instance ID.
    const bool rockFirst = rock->GetInstanceID() < box->GetInstanceID();
    const char* first = rockFirst ? "rock" : "box";
    const char* second = rockFirst ? "box" : "rock";
    expected = { std::string("colliding <- ") + first, std::string(first) + " <- colliding", std::string("colliding <- ") + second, std::string(second) + " <- colliding" };
    EXPECT_EQ(gParticleMessages, expected);

    // The next frame's events go to the thread array; the script array still holds these three.
    AddEvent(*rock, 9.0f);
    EXPECT_EQ(Events().GetCollisionEventCount(), 3u);

    // Reads copy only the given game object's events, at most the capacity.
    MonoParticleCollisionEvent out[4] = {};
    EXPECT_EQ(Events().GetCollisionEvents(box->GetGameObjectInstanceID(), out, 1), 1u);
    EXPECT_EQ(Events().GetCollisionEvents(box->GetGameObjectInstanceID(), out, 4), 2u);
    EXPECT_EQ(out[0].colliderInstanceID, box->GetInstanceID() + 1000);
    EXPECT_EQ(out[0].normal[1], 1.0f);
    EXPECT_EQ(Events().GetCollisionEvents(rock->GetGameObjectInstanceID(), out, 4), 1u);
    EXPECT_EQ(out[0].intersection[0], 2.0f);
    EXPECT_EQ(out[0].velocity[1], -2.0f);
    EXPECT_EQ(Events().GetCollisionEvents(system->GetGameObjectInstanceID(), out, 4), 0u);

    // A body that is gone is skipped by the messages and matches no read.
    DestroySingleObject(box);
    gParticleMessages.clear();
    Events().SendCollisionEvents(*system);
    EXPECT_EQ(gParticleMessages, (std::vector<std::string> { "colliding <- rock", "rock <- colliding" }));

    Events().SwapCollisionEventArrays();
    EXPECT_EQ(Events().GetCollisionEventCount(), 1u);
}

TEST_F(ParticleCollisionEventsTest, AHandlerThatDestroysTheSystemEndsTheSending)
{
    systemID = system->GetInstanceID();
    Korva::Component* rock = MakeBody("rock");
    Korva::Component* box = MakeBody("box");
    AddEvent(*rock, 1.0f);
    AddEvent(*box, 2.0f);
    ParticleSystem* doomed = system;
    gOnParticleMessage = [&]() {
        if (Object::IDToPointerNoThreadCheck(systemID) != nullptr)
        {
            doomed->Stop();
            DestroySingleObject(doomed);
        }
    };
    ParticleSystem::EndUpdateAll();
    // The pair under way completes between the game objects, which still live; the second
    // body's pair is not sent once the system is gone.
    EXPECT_EQ(gParticleMessages.size(), 2u);
}

TEST_F(ParticleCollisionEventsTest, SwitchingEventsOffInAJobLeavesTheScriptArrayToTheFrameEnd)
{
    systemID = system->GetInstanceID();
    Korva::Component* rock = MakeBody("rock");
    AddEvent(*rock, 1.0f);
    Events().SwapCollisionEventArrays();
    AddEvent(*rock, 2.0f);
    // The job sees messages switched off: its own array empties, the script array stays.
    system->GetCollisionModule().collisionMessages = false;
    AddMoving(*system, Vector3f::zero, Vector3f(0.0f, -1.0f, 0.0f));
    system->GetState().rayBudget = 1;
    system->GetCollisionModule().Update(system->GetReadOnlyState(), system->GetState(), system->GetParticles(), 0, 0.1f);
    EXPECT_TRUE(Events().GetCollisionEventThreadArray().empty());
    EXPECT_EQ(Events().GetCollisionEventCount(), 1u);
    // The main thread empties it at the frame end.
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(Events().GetCollisionEventCount(), 0u);
    EXPECT_TRUE(gParticleMessages.empty());
}
