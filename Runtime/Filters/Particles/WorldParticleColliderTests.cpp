// Tests of the legacy world particle collider against a floor plane y = 0 of a test raycast:
// the bounce, damping and placement, removal by energy and speed with the moved-in particle
// tested in the same pass, the layer mask, the particles never tested, and local space.
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Filters/Particles/LegacyParticleTestFixture.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// The plane y = 0 facing up, hit from above by rays within their length, on layer mask bit 0.
class FloorRaycast : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<BatchedRaycast>&, dynamic_array<BatchedRaycastResult>&, uint32_t, bool) override { return 0; }
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) override
    {
        ++calls;
        lastRay = ray;
        lastLength = maxDistance;
        if ((layerMask & 1) == 0 || ray.GetDirection().y >= 0.0f)
            return false;
        const float distance = -ray.GetOrigin().y / ray.GetDirection().y;
        if (distance < 0.0f || distance > maxDistance)
            return false;
        hit.intersection = ray.GetPoint(distance);
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.colliderInstanceID = colliderID;
        hit.rigidBodyOrColliderInstanceID = colliderID;
        return true;
    }

    int calls = 0;
    int colliderID = 0;
    Ray lastRay;
    float lastLength = 0.0f;
};

// "receiver argument" of every "OnParticleCollision" a probe component received.
std::vector<std::string> gCollisionMessages;
std::function<void()> gOnCollisionMessage;

void RecordCollisionMessage(void* receiver, int, MessageData& data)
{
    ProbeComponent& probe = Korva::MessageReceiver<ProbeComponent>(receiver);
    gCollisionMessages.push_back(std::string(probe.GetGameObjectPtr()->GetName()) + " " + data.GetPointer<Korva::GameObject>()->GetName());
    if (gOnCollisionMessage)
        gOnCollisionMessage();
}

Particle Falling(const Vector3f& position, const Vector3f& velocity, float energy = 5.0f)
{
    Particle particle = {};
    particle.position = position;
    particle.velocity = velocity;
    particle.size = 1.0f;
    particle.energy = energy;
    particle.startEnergy = 5.0f;
    return particle;
}

}

class WorldParticleColliderTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Installed = GetRaycastInterface();
        SetRaycastInterface(&floor);
        Korva::GameObject* gameObject = MakeGameObject("collider");
        Transform* transform = Make<Transform>(kTransformClassID);
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        collider = Make<WorldParticleCollider>(kWorldParticleColliderClassID);
        collider->Reset();
        gameObject->AddComponentInternal(collider);
        gameObject->Activate();
        info.worldSpace = true;
    }
    void TearDown() override
    {
        gOnCollisionMessage = nullptr;
        gCollisionMessages.clear();
        SetRaycastInterface(m_Installed);
        LegacyParticleTest::TearDown();
    }

    void RegisterHandlers() override
    {
        LegacyParticleTest::RegisterHandlers();
        Korva::GameObject::RegisterMessageHandler(ProbeComponent::kTestClassID, kParticleCollisionEvent, &RecordCollisionMessage, kGameObjectClassID);
    }

    // A probe on a game object of its own that the floor reports as the collider hit.
    ProbeComponent* MakeHitCollider()
    {
        Korva::GameObject* wall = MakeGameObject("floor");
        ProbeComponent* floorProbe = static_cast<ProbeComponent*>(AddNew(*wall, ProbeComponent::kTestClassID));
        wall->Activate();
        floor.colliderID = floorProbe->GetInstanceID();
        return floorProbe;
    }

    // One step of 0.1 s: a particle at y = -0.5 falling at 10 per second crossed the floor.
    void Step(float deltaTime = 0.1f) { collider->UpdateParticleCollider(particles, info, deltaTime); }

    FloorRaycast floor;
    WorldParticleCollider* collider = nullptr;
    ParticleArray particles{ kMemParticles };
    PrivateParticleInfo info;
    IRaycast* m_Installed = nullptr;
};

TEST_F(WorldParticleColliderTest, BouncesScaleTheMirroredVelocityAndLeaveTheParticleInFrontOfTheSurface)
{
    struct Case
    {
        float bounceFactor;
        Vector3f velocity;
    };
    const Case cases[] = { { 1.0f, Vector3f(0.0f, 10.0f, 0.0f) }, { 0.5f, Vector3f(0.0f, 5.0f, 0.0f) } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bounceFactor);
        collider->SetBounceFactor(c.bounceFactor);
        particles.clear();
        particles.push_back(Falling(Vector3f(2.0f, -0.5f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f)));
        info.bounds.Init();
        Step();
        ASSERT_EQ(1u, particles.size());
        ExpectNearVector(c.velocity, particles[0].velocity);
        // Size 1: 0.51 above the hit point.
        ExpectNearVector(Vector3f(2.0f, 0.51f, 0.0f), particles[0].position);
        ExpectNearVector(Vector3f(2.0f, 0.51f, 0.0f), info.bounds.m_Max);
        // From where the particle was a step ago, its path plus half its size long.
        ExpectNearVector(Vector3f(2.0f, 0.5f, 0.0f), floor.lastRay.GetOrigin());
        EXPECT_NEAR(1.5f, floor.lastLength, 1e-5f);
    }
}

TEST_F(WorldParticleColliderTest, AParticleWithoutEnergyLeftGoesAndTheMovedInOneIsTestedInTheSamePass)
{
    collider->SetCollisionEnergyLoss(2.0f);
    particles.push_back(Falling(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f), 2.0f));
    particles.push_back(Falling(Vector3f(1.0f, 5.0f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f)));
    particles.push_back(Falling(Vector3f(3.0f, -0.5f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f), 1.5f));
    Step();
    // The first goes; the last moves into its slot, bounces and goes too; the middle one missed.
    ASSERT_EQ(1u, particles.size());
    EXPECT_EQ(1.0f, particles[0].position.x);
    EXPECT_EQ(5.0f, particles[0].energy);
    EXPECT_EQ(3, floor.calls);
    // Removed particles leave the bounds alone.
    EXPECT_FALSE(info.bounds.IsValid());
}

TEST_F(WorldParticleColliderTest, TheKillSpeedComparesSquaresSoItsSignDoesNotMatter)
{
    struct Case
    {
        float minKillVelocity;
        float fallSpeed;
        bool survives;
    };
    // A bounce factor of 0.5 halves the fall speed.
    const Case cases[] = { { 2.0f, 3.0f, false }, { -2.0f, 3.0f, false }, { 2.0f, 4.0f, true }, { -2.0f, 4.0f, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minKillVelocity);
        SCOPED_TRACE(c.fallSpeed);
        collider->SetMinKillVelocity(c.minKillVelocity);
        particles.clear();
        particles.push_back(Falling(Vector3f(0.0f, -0.1f, 0.0f), Vector3f(0.0f, -c.fallSpeed, 0.0f)));
        Step();
        EXPECT_EQ(c.survives ? 1u : 0u, particles.size());
    }
}

TEST_F(WorldParticleColliderTest, NoRayIsCastOrNothingIsHitForTheseParticles)
{
    struct Case
    {
        const char* name;
        Vector3f velocity;
        float deltaTime;
        uint32_t mask;
        bool withRaycast;
        int calls;
    };
    const Case cases[] = {
        { "resting", Vector3f::zero, 0.1f, 0xFFFFFFFFu, true, 0 },
        { "no time", Vector3f(0.0f, -10.0f, 0.0f), 0.0f, 0xFFFFFFFFu, true, 0 },
        { "no layers", Vector3f(0.0f, -10.0f, 0.0f), 0.1f, 0u, true, 1 },
        { "no physics", Vector3f(0.0f, -10.0f, 0.0f), 0.1f, 0xFFFFFFFFu, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        floor.calls = 0;
        collider->SetCollidesWith(c.mask);
        SetRaycastInterface(c.withRaycast ? &floor : nullptr);
        particles.clear();
        particles.push_back(Falling(Vector3f(0.0f, -0.5f, 0.0f), c.velocity));
        Step(c.deltaTime);
        EXPECT_EQ(c.calls, floor.calls);
        ASSERT_EQ(1u, particles.size());
        ExpectNearVector(Vector3f(0.0f, -0.5f, 0.0f), particles[0].position);
        ExpectNearVector(c.velocity, particles[0].velocity);
    }
}

TEST_F(WorldParticleColliderTest, ALocalSpaceEmitterCastsInTheWorldAndGetsItsResultsBackInItsOwnFrame)
{
    // Turned 90 degrees about z, at (0, 3, 0), scaled (the scale is left out): local +x is world +y.
    Transform& transform = *collider->GetGameObjectPtr()->GetComponentT<Transform>();
    transform.SetLocalPosition(Vector3f(0.0f, 3.0f, 0.0f));
    transform.SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(kPi * 0.25f), std::cos(kPi * 0.25f)));
    transform.SetLocalScale(Vector3f(4.0f, 4.0f, 4.0f));
    info.worldSpace = false;
    collider->SetBounceFactor(1.0f);
    // Local (-3.5, 0, 0) is world (0, -0.5, 0); local velocity (-10, 0, 0) falls in the world.
    particles.push_back(Falling(Vector3f(-3.5f, 0.0f, 0.0f), Vector3f(-10.0f, 0.0f, 0.0f)));
    Step();
    ASSERT_EQ(1u, particles.size());
    ExpectNearVector(Vector3f(0.0f, -1.0f, 0.0f), floor.lastRay.GetDirection());
    ExpectNearVector(Vector3f(0.0f, 0.5f, 0.0f), floor.lastRay.GetOrigin());
    // World (0, 0.51, 0) and (0, 10, 0), back in the emitter's frame.
    ExpectNearVector(Vector3f(0.51f - 3.0f, 0.0f, 0.0f), particles[0].position);
    ExpectNearVector(Vector3f(10.0f, 0.0f, 0.0f), particles[0].velocity);
}

TEST_F(WorldParticleColliderTest, ResetGivesTheDefaults)
{
    collider->Reset();
    EXPECT_EQ(0.0f, collider->GetMinKillVelocity());
    EXPECT_EQ(0.5f, collider->GetBounceFactor());
    EXPECT_EQ(0.0f, collider->GetCollisionEnergyLoss());
    EXPECT_EQ(0xFFFFFFFFu, collider->GetCollidesWith());
    EXPECT_FALSE(collider->GetSendCollisionMessage());
}

TEST_F(WorldParticleColliderTest, EveryBounceSendsAPairOfMessagesToBothGameObjects)
{
    MakeHitCollider();
    AddNew(*collider->GetGameObjectPtr(), ProbeComponent::kTestClassID);
    collider->SetSendCollisionMessage(true);
    for (int i = 0; i < 3; ++i)
        particles.push_back(Falling(Vector3f((float)i, -0.5f, 0.0f), Vector3f(0.0f, -10.0f, 0.0f)));
    Step();
    EXPECT_EQ(3u, particles.size());
    const std::vector<std::string> pair = { "collider floor", "floor collider" };
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), pair.begin(), pair.end());
    EXPECT_EQ(expected, gCollisionMessages);
}

// A handler may destroy the collider hit, or the emitter and its particles: the walk then sends
// nothing to the destroyed collider and touches no freed list.
TEST_F(WorldParticleColliderTest, AHandlerThatDestroysTheEmitterOrTheColliderHitEndsTheWalkSafely)
{
    EllipsoidParticleEmitter* emitter = MakeEllipsoid();
    emitter->SetEmit(false);
    Korva::GameObject* effect = emitter->GetGameObjectPtr();
    WorldParticleCollider* own = Make<WorldParticleCollider>(kWorldParticleColliderClassID);
    own->Reset();
    own->SetSendCollisionMessage(true);
    effect->AddComponentInternal(own);
    AddNew(*effect, ProbeComponent::kTestClassID);
    ProbeComponent* hitCollider = MakeHitCollider();
    std::vector<SimpleParticle> records(3);
    for (int i = 0; i < 3; ++i)
    {
        records[(size_t)i] = SimpleParticle();
        records[(size_t)i].position = Vector3f((float)i, -0.05f, 0.0f);
        records[(size_t)i].velocity = Vector3f(0.0f, -1.0f, 0.0f);
        records[(size_t)i].size = 1.0f;
        records[(size_t)i].energy = 5.0f;
        records[(size_t)i].startEnergy = 5.0f;
    }

    // The first message destroys the hit collider: its half of the pair and the later ones go.
    emitter->WriteParticles(records.data(), 3);
    gOnCollisionMessage = [&]() {
        if (hitCollider != nullptr)
            DestroyObjectHighLevel(hitCollider);
        hitCollider = nullptr;
    };
    Frame(0.1f);
    EXPECT_EQ((std::vector<std::string>{ "effect floor" }), gCollisionMessages);
    EXPECT_EQ(3, emitter->GetParticleCount());

    // The first message destroys the whole effect.
    gCollisionMessages.clear();
    MakeHitCollider();
    emitter->WriteParticles(records.data(), 3);
    gOnCollisionMessage = [&]() {
        if (effect != nullptr)
            DestroyObjectHighLevel(effect);
        effect = nullptr;
    };
    Frame(0.1f);
    EXPECT_EQ((std::vector<std::string>{ "effect floor" }), gCollisionMessages);
    EXPECT_TRUE(ParticleEmitter::GetActiveEmitters().empty());
}

// The driver walks on from the emitter after the one updating: a handler that destroys that next
// emitter ends the walk for the frame instead of stepping into it.
TEST_F(WorldParticleColliderTest, AHandlerThatDestroysTheNextEmitterEndsTheFramesWalk)
{
    EllipsoidParticleEmitter* first = MakeEllipsoid();
    first->SetEmit(false);
    WorldParticleCollider* bouncing = Make<WorldParticleCollider>(kWorldParticleColliderClassID);
    bouncing->Reset();
    bouncing->SetSendCollisionMessage(true);
    first->GetGameObjectPtr()->AddComponentInternal(bouncing);
    AddNew(*first->GetGameObjectPtr(), ProbeComponent::kTestClassID);
    EllipsoidParticleEmitter* second = MakeEllipsoid();
    second->SetEmit(false);
    MakeHitCollider();
    SimpleParticle record = SimpleParticle();
    record.position = Vector3f(0.0f, -0.05f, 0.0f);
    record.velocity = Vector3f(0.0f, -1.0f, 0.0f);
    record.size = 1.0f;
    record.energy = record.startEnergy = 5.0f;
    first->WriteParticles(&record, 1);
    ASSERT_EQ(2u, ParticleEmitter::GetActiveEmitters().size());
    Korva::GameObject* next = second->GetGameObjectPtr();
    gOnCollisionMessage = [&]() {
        if (next != nullptr)
            DestroyObjectHighLevel(next);
        next = nullptr;
    };
    Frame(0.1f);
    EXPECT_EQ(1u, ParticleEmitter::GetActiveEmitters().size());
    EXPECT_EQ(1, first->GetParticleCount());
}
