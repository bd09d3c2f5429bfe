// Tests of the legacy particle animator: the five-colour blend over a particle's life, damping,
// growth and its size bound, removal by moving the last particle in, autodestruction through
// the delayed destruction, and the stored form.
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ObjectTransferTestUtility.h"
#include "Runtime/Filters/Particles/LegacyParticleTestFixture.h"

namespace
{
// Starts from a zeroed particle, so velocity and rotation stay zero unless a test sets them.
// startEnergy must be above 0 because the colour blend divides by it, and a size of 1 makes the
// size after a pass equal to the growth factor.
Particle LiveParticle(float energy, float startEnergy, const Vector3f& position = Vector3f::zero)
{
    Particle particle = {};
    particle.position = position;
    particle.energy = energy;
    particle.startEnergy = startEnergy;
    particle.size = 1.0f;
    return particle;
}

ParticleArray ListOf(std::initializer_list<Particle> particles)
{
    ParticleArray list(kMemParticles);
    for (const Particle& particle : particles)
        list.push_back(particle);
    return list;
}
}

class ParticleAnimatorTest : public LegacyParticleTest
{
protected:
    // Taken from an emitter's game object, so that UpdateParticles finds a transform there to
    // convert the rotation axes with.
    ParticleAnimator* MakeAnimator()
    {
        return AnimatorOf(*MakeEllipsoid(Vector3f::zero, true));
    }
};

TEST_F(ParticleAnimatorTest, DefaultColoursFadeInAndOutOverTheLife)
{
    // The position in the blend is t = 4 · energy / startEnergy, counted from the death key. For
    // 0.3, t = 1.2 lies between alphas 180 and 255 with f = 51, and 180 + 75 · 51 / 256 truncates
    // to 194. For 1.0, t is held just below 4, so f = 255 and the blend from 180 towards 10 still
    // ends on 10.
    const struct
    {
        float lifeLeft;
        int alpha;
    } rows[] = { { 1.0f, 10 }, { 0.75f, 180 }, { 0.5f, 255 }, { 0.3f, 194 }, { 0.1f, 77 }, { 0.0001f, 10 } };
    ParticleAnimator* animator = MakeAnimator();
    for (const auto& row : rows)
    {
        ParticleArray particles = ListOf({ LiveParticle(row.lifeLeft, 1.0f) });
        PrivateParticleInfo info;
        // A step of 0 removes no energy, so the alpha depends on the row's share of life alone.
        animator->UpdateParticles(particles, info, 0.0f);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_EQ(particles[0].color.a, row.alpha) << row.lifeLeft;
        EXPECT_EQ(particles[0].color.r, 255) << row.lifeLeft;
    }
}

// Two channels a word blend without carrying into each other, red in the lowest byte.
TEST_F(ParticleAnimatorTest, ColoursBlendEveryChannelOnThePackedWord)
{
    ParticleAnimator* animator = MakeAnimator();
    // Keys run from birth to death, and only the last two matter here. One falls while the other
    // rises in every channel, so the differences take both signs and a borrow between channels
    // sharing a word would show.
    const ColorRGBAf keys[5] = { ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0), ColorRGBAf(1, 0.2f, 0, 1), ColorRGBAf(0, 1, 1, 0) };
    animator->SetColorAnimation(keys);
    // A quarter of the life left: halfway between the last two keys, f = 128.
    ParticleArray particles = ListOf({ LiveParticle(0.125f, 1.0f) });
    PrivateParticleInfo info;
    animator->UpdateParticles(particles, info, 0.0f);
    // t = 0.5 gives k = 0, so the blend runs from the death key (0, 255, 255, 0) towards (255, 51,
    // 0, 255). Red is 255 · 128 / 256 = 127.5, cut to 127; green is 255 - 204 · 128 / 256 = 153.
    EXPECT_EQ(particles[0].color, ColorRGBA32(127, 153, 127, 127));
}

// The damping factor is damping to the power of deltaTime: 0 for a damping of 0, 1 for a damping
// of 1. The force is added after damping, so its step of 10 · 0.1 = 1 survives in both cases.
TEST_F(ParticleAnimatorTest, DampingZeroDiscardsThePreviousVelocity)
{
    ParticleAnimator* animator = MakeAnimator();
    animator->SetForce(Vector3f(0, 10, 0));
    for (float damping : { 0.0f, 1.0f })
    {
        animator->SetDamping(damping);
        Particle moving = LiveParticle(1.0f, 1.0f);
        moving.velocity = Vector3f(5, 0, 0);
        ParticleArray particles = ListOf({ moving });
        PrivateParticleInfo info;
        animator->UpdateParticles(particles, info, 0.1f);
        EXPECT_EQ(particles[0].velocity, Vector3f(damping * 5.0f, 1.0f, 0)) << damping;
        // The position moves by the velocity already updated in this pass: 1 · 0.1, not 0.
        EXPECT_FLOAT_EQ(particles[0].position.y, 0.1f) << damping;
    }
}

TEST_F(ParticleAnimatorTest, GrowthScalesSizesAndTheirBound)
{
    // Size is multiplied by (1 + sizeGrow)^deltaTime, while the bound uses the longest life
    // instead: for a growth of 1 that is 2^3 · 2 = 16. A negative growth keeps the bound at the
    // emitted size of 2, as particles only shrink from there.
    const struct
    {
        float sizeGrow;
        float deltaTime;
        float size;
        float maxGrownSize;
    } rows[] = { { -1.0f, 0.1f, 0.0f, 2.0f }, { 1.0f, 1.0f, 2.0f, 16.0f }, { 0.0f, 0.5f, 1.0f, 2.0f } };
    ParticleAnimator* animator = MakeAnimator();
    for (const auto& row : rows)
    {
        animator->SetSizeGrow(row.sizeGrow);
        ParticleArray particles = ListOf({ LiveParticle(5.0f, 5.0f) });
        PrivateParticleInfo info;
        info.maxEmittedSize = 2.0f;
        info.maxStartEnergy = 3.0f;
        // UpdateAnimator is called rather than UpdateParticles because the bound is worked out
        // only there, after the particle pass.
        animator->UpdateAnimator(particles, info, row.deltaTime);
        EXPECT_FLOAT_EQ(particles[0].size, row.size) << row.sizeGrow;
        EXPECT_FLOAT_EQ(info.maxGrownSize, row.maxGrownSize) << row.sizeGrow;
    }
}

TEST_F(ParticleAnimatorTest, ADeadParticleTakesTheLastOneIntoItsSlotInTheSamePass)
{
    ParticleAnimator* animator = MakeAnimator();
    Particle last = LiveParticle(2.0f, 2.0f, Vector3f(3, 0, 0));
    last.velocity = Vector3f(0, 10, 0);
    // The first reaches exactly 0.
    ParticleArray particles = ListOf({ LiveParticle(0.5f, 1.0f), LiveParticle(2.0f, 2.0f, Vector3f(2, 0, 0)), last });
    PrivateParticleInfo info;
    animator->UpdateParticles(particles, info, 0.5f);
    ASSERT_EQ(particles.size(), 2u);
    // The moved particle is aged and moved in the same pass: y = 10 · 0.5 = 5 and energy 2 - 0.5 =
    // 1.5. Skipping the refilled slot would leave it at (3, 0, 0) with its energy still 2.
    EXPECT_EQ(particles[0].position, Vector3f(3, 5, 0));
    EXPECT_EQ(particles[0].energy, 1.5f);
    EXPECT_EQ(particles[1].position, Vector3f(2, 0, 0));
    EXPECT_EQ(info.bounds.m_Max, Vector3f(3, 5, 0));
}

TEST_F(ParticleAnimatorTest, AnAutodestructingOneShotGoesOnceItsBurstDied)
{
    // Autodestruction is refused outside a playing world, so no call would be queued without this.
    SetIsWorldPlaying(true);
    EllipsoidParticleEmitter* emitter = MakeEllipsoid(Vector3f::zero, true);
    emitter->SetOneShot(true);
    emitter->SetMinEnergy(0.2f);
    emitter->SetMaxEnergy(0.2f);
    AnimatorOf(*emitter)->SetAutodestruct(true);
    // Kept as an ID because the pointers to the game object and its components must not be used
    // once the delayed destruction has run.
    const int gameObjectID = emitter->GetGameObjectPtr()->GetInstanceID();
    int bursts = 0;
    int previousCount = 0;
    // Stops at the first queued destruction, since later empty updates may queue more; 40 frames
    // are a limit against a test that never ends. A burst is counted when the particle count rises
    // between frames.
    for (int frame = 0; frame < 40 && GetDelayedCallManager().GetCallCount() == 0; ++frame)
    {
        Frame(0.05f);
        if (emitter->GetParticleCount() > previousCount)
            ++bursts;
        previousCount = emitter->GetParticleCount();
    }
    EXPECT_EQ(bursts, 1);
    ASSERT_EQ(GetDelayedCallManager().GetCallCount(), 1u);
    EXPECT_EQ(AnimatorOf(*emitter)->GetAutodestructState(), 2);
    // No second burst while the destruction waits.
    Frame(0.05f);
    EXPECT_EQ(emitter->GetParticleCount(), 0);
    // The destruction was queued with a negative delay, so it is already due and this run carries
    // it out.
    GetDelayedCallManager().Update(DelayedCallManager::kCallAfterFrameUpdate);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(gameObjectID), nullptr);
}

// Emission stays on throughout, so an empty list can trigger destruction only in the state reached
// after particles were seen. At one particle a second living half a second, the list runs empty
// before the next particle is due.
TEST_F(ParticleAnimatorTest, AContinuousEffectGoesAtTheFirstEmptyUpdateAfterItsFirstParticle)
{
    SetIsWorldPlaying(true);
    EllipsoidParticleEmitter* emitter = MakeEllipsoid(Vector3f::zero, true);
    emitter->SetMinEmission(1.0f);
    emitter->SetMaxEmission(1.0f);
    emitter->SetMinEnergy(0.5f);
    emitter->SetMaxEnergy(0.5f);
    AnimatorOf(*emitter)->SetAutodestruct(true);
    int firstParticleFrame = -1;
    int destroyFrame = -1;
    for (int frame = 0; frame < 180 && destroyFrame < 0; ++frame)
    {
        Frame(1.0f / 60.0f);
        if (firstParticleFrame < 0 && emitter->GetParticleCount() > 0)
            firstParticleFrame = frame;
        if (GetDelayedCallManager().GetCallCount() != 0)
            destroyFrame = frame;
    }
    ASSERT_GE(firstParticleFrame, 55) << "not destroyed while empty before its first particle";
    ASSERT_GT(destroyFrame, firstParticleFrame);
    const float seconds = (float)(destroyFrame - firstParticleFrame) / 60.0f;
    // Half a second is 30 frames; the upper limit leaves three frames of slack for how emission
    // and ageing fall on frame borders.
    EXPECT_GE(seconds, 0.5f);
    EXPECT_LE(seconds, 0.55f);
}

TEST_F(ParticleAnimatorTest, StoredFormKeepsDampingInRangeAndASeenState)
{
    ParticleAnimator* stored = MakeAnimator();
    stored->SetDamping(1.5f);
    stored->SetAutodestruct(true);
    stored->SetSizeGrow(0.25f);
    const ColorRGBAf keys[5] = { ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 1, 0), ColorRGBAf(0, 0, 0, 0) };
    stored->SetColorAnimation(keys);
    // The damping is written before Transfer clamps it, so the bytes hold 1.5 and the later read
    // has something to clamp.
    const std::vector<uint8_t> bytes = ObjectTransferTest::WriteObject<false>(*stored, kTransferSkipComponentLinks);

    // The colour switch and its padding, five rgba words, the axes, growth, forces, damping,
    // stopSimulation and autodestruct, unaligned at the end.
    std::vector<uint8_t> expected = { 1, 0, 0, 0 };
    for (uint32_t word : { 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x00FFFFFFu, 0u })
        ObjectTransferTest::AppendInt(expected, (int32_t)word);
    for (float value : { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.5f })
        ObjectTransferTest::AppendFloat(expected, value);
    expected.push_back(0);
    // Only on or off is stored, not which of the two armed states the animator is in.
    expected.push_back(1);
    EXPECT_EQ(bytes, expected);

    ParticleAnimator* loaded = MakeAnimator();
    loaded->SetAutodestruct(true);
    ParticleArray particles = ListOf({ LiveParticle(1.0f, 1.0f) });
    PrivateParticleInfo info;
    // One update with a live particle takes the state from armed to 2, which the read below must
    // not set back to 1.
    loaded->UpdateAnimator(particles, info, 0.01f);
    ASSERT_EQ(loaded->GetAutodestructState(), 2);
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*loaded, bytes, kTransferSkipComponentLinks));
    EXPECT_EQ(loaded->GetDamping(), 1.0f);
    EXPECT_EQ(loaded->GetAutodestructState(), 2);
    EXPECT_EQ(loaded->GetSizeGrow(), 0.25f);

    // Loading it off disarms; loading it on into an animator that was off arms.
    ParticleAnimator* off = MakeAnimator();
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*off, bytes, kTransferSkipComponentLinks));
    EXPECT_EQ(off->GetAutodestructState(), 1);
    std::vector<uint8_t> disarmed = bytes;
    disarmed.back() = 0;
    ASSERT_TRUE(ObjectTransferTest::ReadObject<false>(*loaded, disarmed, kTransferSkipComponentLinks));
    EXPECT_EQ(loaded->GetAutodestructState(), 0);
}

// The emitter is turned 90 degrees about x: its y axis is the world's z axis.
TEST_F(ParticleAnimatorTest, VelocitiesTurnAboutTheAxesInTheParticlesSpace)
{
    // For a velocity of (1, 0, 0) and a step of 0.1, the turn adds the cross product of the scaled
    // axis and the velocity. In the first row the local y axis becomes world z, and (0, 0, 0.1) ×
    // (1, 0, 0) = (0, 0.1, 0). In the last, world z becomes local y, giving (0, 0, -0.1). The x
    // part stays 1 because the turn is first-order and does not preserve length.
    const struct
    {
        const char* name;
        bool worldSpace;
        Vector3f localAxis;
        Vector3f worldAxis;
        Vector3f turned;
    } rows[] = {
        { "a local axis in world space", true, Vector3f(0, 1, 0), Vector3f::zero, Vector3f(1, 0.1f, 0) },
        { "a world axis in world space", true, Vector3f::zero, Vector3f(0, 1, 0), Vector3f(1, 0, -0.1f) },
        { "a world axis in local space", false, Vector3f::zero, Vector3f(0, 0, 1), Vector3f(1, 0, -0.1f) },
    };
    ParticleAnimator* animator = MakeAnimator();
    Transform& transform = *animator->GetGameObjectPtr()->GetComponentT<Transform>();
    transform.SetRotation(Quaternionf(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both axes are set for every row, as the shared animator sums them and would otherwise
        // carry one over from the row before.
        animator->SetLocalRotationAxis(row.localAxis);
        animator->SetWorldRotationAxis(row.worldAxis);
        Particle moving = LiveParticle(1.0f, 1.0f);
        moving.velocity = Vector3f(1, 0, 0);
        ParticleArray particles = ListOf({ moving });
        PrivateParticleInfo info;
        info.worldSpace = row.worldSpace;
        animator->UpdateParticles(particles, info, 0.1f);
        EXPECT_NEAR(particles[0].velocity.x, row.turned.x, 1e-5f);
        EXPECT_NEAR(particles[0].velocity.y, row.turned.y, 1e-5f);
        EXPECT_NEAR(particles[0].velocity.z, row.turned.z, 1e-5f);
    }
}
