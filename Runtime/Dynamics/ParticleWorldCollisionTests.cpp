// Particle world collisions against the physics world's colliders, with the physics test
// fixture: a static floor, a box on a rigid body, a trigger and layer masks.
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// Drops particles onto static, rigid-body and trigger colliders and checks which of them reflect a
// particle and what the collision events name. SetUp lays three boxes side by side along x with
// their tops at y = 0, so the x given to Drop picks the collider. A test then drops its particles,
// runs one module update through Collide with its ray budget and reads velocities or events from
// the particle system.
class ParticleWorldCollisionTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        Transform* transform = MakeTransform("effect", Vector3f::zero);
        system = AddReset<ParticleSystem>(*transform, kParticleSystemClassID);
        system->SetSimulationSpace(kSimulationSpaceWorld);
        CollisionModule& collision = system->GetCollisionModule();
        collision.enabled = true;
        collision.type = kCollisionTypeWorld;
        collision.collisionMessages = true;
        // The floor's top is y = 0 from x = -5 to 5.
        floor = MakeCollider<BoxCollider>("floor", kBoxColliderClassID, Vector3f(0.0f, -0.5f, 0.0f));
        floor->SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        Rigidbody* body = MakeBody("body", Vector3f(20.0f, -0.5f, 0.0f));
        // Kinematic, so that gravity does not pull the body away from y = -0.5 during the step.
        body->SetIsKinematic(true);
        bodyBox = AddCollider<BoxCollider>(TransformOf(*body), kBoxColliderClassID);
        trigger = MakeCollider<BoxCollider>("trigger", kBoxColliderClassID, Vector3f(40.0f, -0.5f, 0.0f));
        trigger->SetIsTrigger(true);
        Step();
    }

    // A particle that fell from 0.2 above to 0.3 below the surface over x in one step of 0.1 s.
    void Drop(float x)
    {
        // With 0.1 s per update the velocity places the start of the path at -0.3 + 5 * 0.1 = 0.2,
        // so the path crosses y = 0. The lifetime of 10 s keeps the particle alive far beyond the
        // update.
        ParticleSystemParticle particle = ParticleSystemParticle();
        particle.position = Vector3f(x, -0.3f, 0.0f);
        particle.velocity = Vector3f(0.0f, -5.0f, 0.0f);
        particle.lifetime = particle.startLifetime = 10.0f;
        particle.size = 1.0f;
        system->GetParticles().AddParticle(particle);
    }

    void Collide(int64_t rayBudget)
    {
        // The budget is set anew before each update; the tests give one ray per particle, so none
        // goes untraced for want of rays.
        system->GetState().rayBudget = rayBudget;
        system->GetCollisionModule().Update(system->GetReadOnlyState(), system->GetState(), system->GetParticles(), 0, 0.1f);
    }

    // Drop starts every particle at -5 in y, so a positive value can only come from a reflection.
    bool Bounced(size_t i) const { return system->GetParticles().velocity[i].y > 0.0f; }

    ParticleSystem* system = nullptr;
    BoxCollider* floor = nullptr;
    BoxCollider* bodyBox = nullptr;
    BoxCollider* trigger = nullptr;
};
}

TEST_F(ParticleWorldCollisionTest, ParticlesDroppedOnTheFloorLeaveItReflected)
{
    Drop(0.0f);
    Collide(1);
    const ParticleSystemParticles& particles = system->GetParticles();
    // The 0.3 travelled below the surface is mirrored to 0.3 above it, and the speed of 5 comes
    // back whole, so nothing is lost in the bounce.
    EXPECT_NEAR(particles.position[0].y, 0.3f + 2e-5f, 1e-4f);
    EXPECT_NEAR(particles.position[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(particles.velocity[0].y, 5.0f, 1e-4f);
    const CollisionEvents::EventArray& events = system->GetParticles().collisionEvents.GetCollisionEventThreadArray();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_ColliderInstanceID, floor->GetInstanceID());
    // The floor has no rigid body, so the collider's own ID stands in both fields.
    EXPECT_EQ(events[0].m_RigidBodyOrColliderInstanceID, floor->GetInstanceID());
    EXPECT_NEAR(events[0].m_Normal.y, 1.0f, 1e-4f);
}

TEST_F(ParticleWorldCollisionTest, RigidBodiesAreHitOnlyAtQualityZeroAndTriggersNever)
{
    struct Row
    {
        const char* name;
        int quality;
        bool hitsBody;
    };
    const Row rows[] = { { "quality 0 traces all colliders", 0, true }, { "quality 1 traces static ones", 1, false }, { "quality 2 as well", 2, false } };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Emptying the particles makes the three drops take indices 0, 1 and 2 again, and the
        // trace cursor goes back to the first of them.
        system->GetParticles().array_resize(0);
        system->GetState().nextParticleToTrace = 0;
        system->GetCollisionModule().quality = row.quality;
        Drop(0.0f);
        Drop(20.0f);
        Drop(40.0f);
        Collide(3);
        EXPECT_TRUE(Bounced(0)) << "floor";
        EXPECT_EQ(Bounced(1), row.hitsBody) << "body";
        EXPECT_FALSE(Bounced(2)) << "trigger";
    }
    // A body's collider names its body in the event.
    system->GetCollisionModule().quality = 0;
    system->GetParticles().array_resize(0);
    // Events left by the rows above would spoil the count of one expected below.
    system->GetParticles().collisionEvents.Clear();
    Drop(20.0f);
    Collide(1);
    const CollisionEvents::EventArray& events = system->GetParticles().collisionEvents.GetCollisionEventThreadArray();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_ColliderInstanceID, bodyBox->GetInstanceID());
    EXPECT_EQ(events[0].m_RigidBodyOrColliderInstanceID, bodyBox->GetGameObjectPtr()->GetComponentT<Rigidbody>()->GetInstanceID());
}

TEST_F(ParticleWorldCollisionTest, LayersOffTheMaskAreNotHit)
{
    floor->GetGameObjectPtr()->SetLayer(8);
    // Every layer bit but the floor's: the particle must fall through and keep its downward
    // velocity.
    system->GetCollisionModule().collidesWith.m_Bits = ~(1u << 8);
    Drop(0.0f);
    Collide(1);
    EXPECT_FALSE(Bounced(0));
    system->GetCollisionModule().collidesWith.m_Bits = 1u << 8;
    // The same particle is put back below the surface with its velocity not set again, so that
    // only the mask differs between the two updates.
    system->GetParticles().position[0] = Vector3f(0.0f, -0.3f, 0.0f);
    Collide(1);
    EXPECT_TRUE(Bounced(0));
}
