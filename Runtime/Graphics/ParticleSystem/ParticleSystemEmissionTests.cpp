// Tests of emission: the counts of the emission module over time, wraps, bursts, random rates and
// distance, the pre-simulated share of a step, the particle limit and script emission; particles
// given by scripts; sub-emitters firing on death, the recording of their emissions in a frame and
// the playback in recording order, a full command buffer, sub-emitter cycles and the lifetime
// bound of sub-emitter chains.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
ParticleSystemEmissionData ConstantRate(float rate)
{
    ParticleSystemEmissionData data;
    data.rate.scalar = rate;
    return data;
}

// The keys of a curve that holds one value.
void HoldValue(AnimationCurve& curve, float value)
{
    const AnimationCurve::Keyframe keys[] = { AnimationCurve::Keyframe(0.0f, value), AnimationCurve::Keyframe(1.0f, value) };
    curve.Assign(keys, keys + 2);
}

// A death sub-emitter of one particle per death: a burst at the start of its cycle.
ParticleSystemEmissionData& MakeBurstOfOne(ParticleSystem& system)
{
    ParticleSystemEmissionData& data = system.GetEmissionModule().emissionData;
    data.m_BurstCount = 1;
    data.time[0] = 0.0f;
    data.cnt[0] = 1;
    return data;
}
}

TEST_F(ParticleSystemTest, EmissionCountsFollowTheRateTheCycleAndTheBursts)
{
    struct Row
    {
        const char* name;
        std::function<std::vector<double>()> run;
        std::vector<double> expected;
    };
    const Row rows[] = {
        // Tenths of a second are not exact in single precision: over 1000 s what is kept is the
        // count with the fraction carried, 2500 to a rounding of the last particle.
        { "rate 2.5 at ten steps a second: a particle whenever the sum passes a whole one, 2500 in 1000 s",
            [] {
                const ParticleSystemEmissionData data = ConstantRate(2.5f);
                ParticleSystemEmissionState emission;
                std::vector<double> counts;
                double total = 0.0;
                // Step ends at tenths of a second of one long cycle, so that the steps add up to
                // 1000 s exactly and what is counted is the emission's own rounding alone.
                for (int step = 0; step < 10000; ++step)
                {
                    size_t amount = 0, continuous = 0;
                    EmissionModule::Emit(emission, amount, continuous, data, Vector3f::zero, (float)(step / 10.0), (float)((step + 1) / 10.0), 0.1f, 1000.0f);
                    if (step < 8)
                        counts.push_back((double)amount);
                    total += (double)amount;
                }
                counts.push_back(total + (double)emission.toEmitAccumulator);
                return counts;
            },
            { 0, 0, 0, 1, 0, 0, 0, 1, 2500 } },
        { "a step wrapping from 4.9 s to 0.1 s: 10 × 0.1 after the wrap and 10 × 0.1 before it, and the bursts of [0, 0.1) and [4.9, 5.0001)",
            [] {
                ParticleSystemEmissionData data = ConstantRate(10.0f);
                const float times[4] = { 0.0f, 0.1f, 4.9f, 5.0f };
                const uint16_t counts[4] = { 3, 5, 7, 11 };
                data.m_BurstCount = 4;
                for (int i = 0; i < 4; ++i)
                {
                    data.time[i] = times[i];
                    data.cnt[i] = counts[i];
                }
                // Half a particle carried in keeps the count clear of the rounding of 5 - 4.9.
                ParticleSystemEmissionState emission;
                emission.toEmitAccumulator = 0.5f;
                size_t amount = 0, continuous = 0;
                EmissionModule::Emit(emission, amount, continuous, data, Vector3f::zero, 4.9f, 0.1f, 0.2f, 5.0f);
                return std::vector<double> { (double)continuous, (double)amount, std::round(emission.toEmitAccumulator * 1000.0) / 1000.0 };
            },
            { 2, 2 + 3 + 7 + 11, 0.5 } },
        { "a burst at the step's end waits for the next step",
            [] {
                ParticleSystemEmissionData data = ConstantRate(0.0f);
                data.m_BurstCount = 1;
                data.time[0] = 0.5f;
                data.cnt[0] = 4;
                ParticleSystemEmissionState emission;
                size_t first = 0, second = 0, continuous = 0;
                EmissionModule::Emit(emission, first, continuous, data, Vector3f::zero, 0.25f, 0.5f, 0.25f, 5.0f);
                EmissionModule::Emit(emission, second, continuous, data, Vector3f::zero, 0.5f, 0.75f, 0.25f, 5.0f);
                return std::vector<double> { (double)first, (double)second };
            },
            { 0, 4 } },
        { "random constants 5 and 20 emit at 20 a second",
            [] {
                ParticleSystemEmissionData data;
                data.rate.minMaxState = kMinMaxStateRandomConstants;
                HoldValue(data.rate.minCurve, 5.0f);
                HoldValue(data.rate.maxCurve, 20.0f);
                ParticleSystemEmissionState emission;
                size_t amount = 0, continuous = 0;
                EmissionModule::Emit(emission, amount, continuous, data, Vector3f::zero, 0.0f, 0.5f, 0.5f, 5.0f);
                return std::vector<double> { (double)amount };
            },
            { 10 } },
        { "distance: 3 units at rate 2 emit 6, a resting emitter none with a spacing of 1",
            [] {
                ParticleSystemEmissionData data = ConstantRate(2.0f);
                data.m_Type = kEmissionTypeDistance;
                ParticleSystemEmissionState emission;
                size_t moved = 0, resting = 0, continuous = 0;
                EmissionModule::Emit(emission, moved, continuous, data, Vector3f(0.0f, 30.0f, 0.0f), 0.0f, 0.1f, 0.1f, 5.0f);
                EmissionModule::Emit(emission, resting, continuous, data, Vector3f::zero, 0.1f, 0.2f, 0.1f, 5.0f);
                return std::vector<double> { (double)moved, (double)resting, (double)emission.particleSpacing };
            },
            { 6, 0, 1 } },
    };
    for (const Row& row : rows)
    {
        const std::vector<double> actual = row.run();
        ASSERT_EQ(actual.size(), row.expected.size()) << row.name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], row.expected[i], 1e-4) << row.name << ", value " << i;
    }
}

TEST_F(ParticleSystemTest, ADistanceEmitterEmitsForItsTravelUntilStopped)
{
    ParticleSystem* system = MakePlainSystem();
    system->SetSimulationSpace(kSimulationSpaceWorld);
    system->GetEmissionModule().emissionData.m_Type = kEmissionTypeDistance;
    system->SetEmissionRate(2.0f);
    system->Play();
    Transform& transform = TransformOf(*system);
    transform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Frame(0.1f);
    EXPECT_EQ(system->GetParticleCount(), 6);
    // Spread back along the path it travelled in the frame.
    float nearest = 3.0f;
    for (int i = 0; i < system->GetParticleCount(); ++i)
        nearest = std::min(nearest, system->GetParticles().position[i].x);
    EXPECT_LT(nearest, 2.5f);

    // Stopped, it emits nothing of its own however far it travels.
    system->Stop();
    transform.SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
    Frame(0.1f);
    EXPECT_EQ(system->GetParticleCount(), 6);
    system->Pause();
}

TEST_F(ParticleSystemTest, NewParticlesLiveTheirShareOfTheStepAndTheLimitHolds)
{
    ParticleSystem* system = MakePlainSystem();
    ParticleSystemParticles& particles = system->GetParticles();
    const float dt = 0.02f;

    // Ten continuous particles, the accumulator at 0.3 after the step: particle j has lived
    // (0.3 + j) × 0.1 of it; the last two, burst particles, none.
    ParticleSystemEmissionState emission;
    emission.particleSpacing = 0.1f;
    emission.toEmitAccumulator = 0.3f;
    const size_t first = system->AddNewParticles(particles, 12);
    ASSERT_EQ(first, 0u);
    ParticleSystem::StartModules(*system, system->GetReadOnlyState(), system->GetState(), emission, Vector3f::zero, Matrix4x4f::identity, particles, first, dt, 0.0f, 0, 10);
    ASSERT_EQ(particles.array_size(), 12u);
    for (int j = 0; j < 12; ++j)
    {
        const float expected = j < 10 ? (0.3f + (float)j) * 0.1f : 0.0f;
        EXPECT_NEAR((particles.startLifetime[j] - particles.lifetime[j]) / dt, expected, 1e-3f) << j;
        // Heading along +z at the start speed of 1.
        EXPECT_NEAR(particles.position[j].z, expected * dt, 1e-6f) << j;
    }

    // Past the limit nothing new starts, and a storage above it is cut down.
    system->SetMaxNumParticles(5);
    EXPECT_EQ(system->AddNewParticles(particles, 3), 5u);
    EXPECT_EQ(particles.array_size(), 5u);
    // A negative limit stored by a script allows no particle.
    system->SetMaxNumParticles(-3);
    EXPECT_EQ(system->AddNewParticles(particles, 3), 0u);
    EXPECT_EQ(particles.array_size(), 0u);
    EXPECT_EQ(system->LimitParticleCount(10), 0);

    // Emit at the limit adds nothing but still turns the system's own emission off.
    system->SetMaxNumParticles(2);
    system->SetEmissionRate(10.0f);
    system->Play();
    particles.AddParticle(RestingParticle());
    particles.AddParticle(RestingParticle());
    EXPECT_FALSE(system->GetState().stopEmitting);
    system->Emit(5);
    EXPECT_EQ(system->GetParticleCount(), 2);
    EXPECT_TRUE(system->GetState().stopEmitting);
    EXPECT_TRUE(system->IsPlaying());
    system->Pause();
}

TEST_F(ParticleSystemTest, ScriptParticlesLiveNoLongerThanTheirStartLifetime)
{
    ParticleSystem* system = MakePlainSystem();
    ParticleSystemParticle particle = RestingParticle();
    particle.lifetime = 10.0f;
    particle.startLifetime = 4.0f;
    particle.size = 3.0f;
    system->EmitParticleExternal(particle);
    EXPECT_EQ(particle.lifetime, 4.0f);
    ASSERT_EQ(system->GetParticleCount(), 1);
    EXPECT_EQ(system->GetParticles().lifetime[0], 4.0f);
    EXPECT_EQ(system->GetState().maxSize, 3.0f);
    EXPECT_TRUE(system->GetState().invalidateProcedural);
    // Emission of its own is off while it simulates what it was given.
    EXPECT_TRUE(system->GetState().stopEmitting);

    ParticleSystemParticle expired = RestingParticle();
    expired.lifetime = 0.0f;
    system->EmitParticleExternal(expired);
    EXPECT_EQ(system->GetParticleCount(), 1);

    // Replacing all: the limit does not apply, and the dead are dropped.
    system->SetMaxNumParticles(1);
    ParticleSystemParticle records[3] = { RestingParticle(), RestingParticle(), RestingParticle() };
    records[0].lifetime = 7.0f;
    records[0].startLifetime = 2.0f;
    records[1].lifetime = -1.0f;
    system->SetParticlesExternal(records, 3);
    EXPECT_EQ(records[0].lifetime, 2.0f);
    ASSERT_EQ(system->GetParticleCount(), 2);
    EXPECT_TRUE(system->GetParticles().usesAxisOfRotation);
    ParticleSystemParticle read[2];
    system->GetParticlesExternal(read, 2);
    EXPECT_EQ(read[0].lifetime, 2.0f);
    EXPECT_EQ(read[1].lifetime, 100.0f);
    system->Pause();
}

TEST_F(ParticleSystemTest, ADeathSubEmitterFiresForAParticleThatDiesInItsPreSimulation)
{
    ParticleSystem* parent = MakePlainSystem("parent");
    ParticleSystem* child = MakePlainSystem("child");
    MakeBurstOfOne(*child);
    parent->GetSubModule().enabled = true;
    parent->GetSubModule().subEmitterDeath = child;
    parent->GetInitialModule().startLifetime.scalar = 0.001f;
    ParticleSystemState& state = parent->GetState();
    ASSERT_EQ(ParticleSystem::SetupSubEmitters(*parent, state), 1);
    EXPECT_TRUE(child->GetState().isSubEmitter);
    EXPECT_TRUE(child->GetState().stopEmitting);

    // Outside a frame's job the sub-emission goes at once to the child's staging storage. All
    // but the first of these particles lived longer than 0.001 s of the step.
    ParticleSystemEmissionState emission;
    emission.particleSpacing = 0.1f;
    emission.toEmitAccumulator = 0.3f;
    ParticleSystemParticles& particles = parent->GetParticles();
    const size_t first = parent->AddNewParticles(particles, 10);
    ParticleSystem::StartModules(*parent, parent->GetReadOnlyState(), state, emission, Vector3f::zero, Matrix4x4f::identity, particles, first, 0.02f, 0.0f, 0, 10);
    EXPECT_EQ(parent->GetParticleCount(), 1);
    EXPECT_EQ(child->GetParticlesStaging().array_size(), 9u);
    EXPECT_EQ(child->GetParticleCount(), 0);
    ParticleSystem::AddStagingBuffer(*child);
    EXPECT_EQ(child->GetParticleCount(), 9);
    state.ClearSubEmitterCommandBuffer();
    child->Pause();
}

TEST_F(ParticleSystemTest, SubEmissionsRecordedInAFrameReplayInOrderAndAFullBufferDropsTheRest)
{
    ParticleSystem* parent = MakePlainSystem("parent");
    ParticleSystem* child = MakePlainSystem("child");
    MakeBurstOfOne(*child);
    child->SetSimulationSpace(kSimulationSpaceWorld);
    parent->GetSubModule().enabled = true;
    parent->GetSubModule().subEmitterDeath = child;
    TransformOf(*parent).SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    parent->Play();
    ParticleSystemState& state = parent->GetState();
    state.recordSubEmits = true;
    // Without particles the estimate leaves room for five commands.
    ParticleSystem::Update0(*parent, parent->GetReadOnlyState(), state, 0.1f, false);
    ASSERT_EQ(state.subEmitterCommandsCapacity, 5);

    // Seven deaths in the job: the first five are kept, in the order they died.
    ParticleSystemParticles& particles = parent->GetParticles();
    for (int i = 0; i < 7; ++i)
    {
        ParticleSystemParticle particle = RestingParticle();
        particle.position = Vector3f((float)i, 0.0f, 0.0f);
        particles.AddParticle(particle);
    }
    size_t count = particles.array_size();
    while (count > 0)
        ParticleSystem::KillParticle(parent->GetReadOnlyState(), state, particles, 0, count);
    particles.array_resize(0);
    EXPECT_EQ(state.numSubEmitterCommands, 5);
    EXPECT_EQ(child->GetParticleCount(), 0);

    ParticleSystem::Update2(*parent, parent->GetReadOnlyState(), state, false);
    ASSERT_EQ(child->GetParticleCount(), 5);
    // The first death was particle 0; each later one the particle moved into slot 0, the last.
    const float order[5] = { 0.0f, 6.0f, 5.0f, 4.0f, 3.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(child->GetParticles().position[i], Vector3f(order[i], 10.0f, 0.0f)) << i;
    EXPECT_EQ(state.subEmitterCommands, nullptr);
    EXPECT_EQ(state.numSubEmitterDeathData, 0);
    // The child now simulates the particles it was given.
    EXPECT_TRUE(child->IsPlaying());
    EXPECT_GE(child->GetEmittersIndex(), 0);
    parent->Pause();
    child->Pause();
}

TEST_F(ParticleSystemTest, TheCommandEstimateCountsTheFramesStepsAndEnds)
{
    ParticleSystem* system = MakePlainSystem();
    system->SetEmissionRate(10.0f);
    ParticleSystemState& state = system->GetState();
    for (int i = 0; i < 3; ++i)
        system->GetParticles().AddParticle(RestingParticle());
    // A frame of 0.1 s in four steps: a particle of its own at 2.5 per step on top of the three.
    EXPECT_GE(ParticleSystem::CalculateMaximumSubEmitterEmitCount(*system, state, 0.1f, false), 3 + 4 * 3 + 5);
    // The estimate leaves the system's own emission where it was.
    EXPECT_EQ(state.emissionState.toEmitAccumulator, 0.0f);
    // A span whose fixed steps no longer change it in single precision ends all the same.
    EXPECT_GE(ParticleSystem::CalculateMaximumSubEmitterEmitCount(*system, state, 1.0e7f, true), 8);
}

TEST_F(ParticleSystemTest, ACommandStartsAtItsRecordedPlaceAndTheWrappedParentTime)
{
    ParticleSystem* target = MakePlainSystem("target");
    target->SetSimulationSpace(kSimulationSpaceWorld);
    target->GetReadOnlyState().lengthInSec = 2.0f;
    // Start lifetimes that grow with the emission time show where in the cycle it started.
    MinMaxCurve& lifetime = target->GetInitialModule().startLifetime;
    lifetime.minMaxState = kMinMaxStateCurve;
    lifetime.scalar = 1.0f;
    AnimationCurve::Keyframe keys[] = { AnimationCurve::Keyframe(0.0f, 0.0f), AnimationCurve::Keyframe(1.0f, 10.0f) };
    for (AnimationCurve::Keyframe& key : keys)
        key.inSlope = key.outSlope = 10.0f;
    lifetime.maxCurve.Assign(keys, keys + 2);

    SubEmitterEmitCommand command = SubEmitterEmitCommand();
    command.position = Vector3f(1.0f, 2.0f, 3.0f);
    command.velocity = Vector3f(0.0f, 4.0f, 0.0f);
    command.particlesToEmit = 1;
    command.parentT = 5.0f;
    ParticleSystem::Emit(*target, command, kParticleSystemEmitModeMain);
    ASSERT_EQ(target->GetParticleCount(), 1);
    const ParticleSystemParticles& particles = target->GetParticles();
    // 5 s into a 2 s loop is t = 1, halfway: a lifetime of 5.
    EXPECT_NEAR(particles.startLifetime[0], 5.0f, 1e-4f);
    EXPECT_EQ(particles.position[0], Vector3f(1.0f, 2.0f, 3.0f));
    // Heading along the recorded velocity at the target's start speed.
    EXPECT_NEAR(particles.velocity[0].y, 1.0f, 1e-5f);

    // Without a velocity there is no heading to look along: the identity, along +z.
    command.velocity = Vector3f::zero;
    ParticleSystem::Emit(*target, command, kParticleSystemEmitModeStaging);
    ASSERT_EQ(target->GetParticlesStaging().array_size(), 1u);
    EXPECT_EQ(target->GetParticlesStaging().velocity[0], Vector3f(0.0f, 0.0f, 1.0f));
    target->Pause();
}

TEST_F(ParticleSystemTest, SubEmitterLifetimesReachAsFarAsTheirChainsWithoutRecursingForEver)
{
    ParticleSystem* parent = MakeSystem("parent");
    ParticleSystem* child = MakeSystem("child");
    ParticleSystem* grandchild = MakeSystem("grandchild");
    child->GetInitialModule().startLifetime.scalar = 3.0f;
    grandchild->GetInitialModule().startLifetime.scalar = 4.0f;
    parent->GetSubModule().subEmitterDeath = child;
    // Listing itself adds nothing.
    parent->GetSubModule().subEmitterBirth1 = parent;
    EXPECT_EQ(parent->CalculateSubEmitterMaximumLifeTime(2.0f), 5.0f);
    // The longest chain counts: parent, child, grandchild.
    child->GetSubModule().subEmitterCollision = grandchild;
    parent->GetSubModule().subEmitterDeath1 = grandchild;
    EXPECT_EQ(parent->CalculateSubEmitterMaximumLifeTime(2.0f), 9.0f);
    // Two systems naming each other are followed once round, not for ever.
    grandchild->GetSubModule().subEmitterBirth = child;
    child->GetSubModule().subEmitterBirth = parent;
    EXPECT_EQ(parent->CalculateSubEmitterMaximumLifeTime(2.0f), 9.0f);
    // From the other end: the child and then the parent, whose chains all come back.
    EXPECT_EQ(grandchild->CalculateSubEmitterMaximumLifeTime(0.0f), 3.0f + 1.0f);

    ParticleSystem* subEmitters[SubModule::kMaxNumSubEmitters];
    ASSERT_EQ(parent->GetSubModule().GetSubEmitterPtrs(subEmitters), 3);
    EXPECT_EQ(subEmitters[0], parent);
    EXPECT_EQ(subEmitters[1], child);
    EXPECT_EQ(subEmitters[2], grandchild);
    EXPECT_EQ(subEmitters[3], nullptr);
    EXPECT_EQ(parent->GetSubModule().GetSubEmitterTypeCount(kParticleSystemSubTypeDeath), 2);
    EXPECT_EQ(parent->GetSubModule().GetSubEmitterTypeCount(kParticleSystemSubTypeCollision), 0);
    EXPECT_EQ(parent->GetSubModule().GetSubEmitterTypeCount(7), 0);
}

TEST_F(ParticleSystemTest, ASystemThatIsItsOwnDeathSubEmitterRunsItsFrames)
{
    ParticleSystem* system = MakePlainSystem();
    MakeBurstOfOne(*system);
    system->SetStartLifeTime(0.05f);
    system->GetSubModule().enabled = true;
    system->GetSubModule().subEmitterDeath = system;
    system->Play();
    system->Emit(3);
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.1f);
    // Each death starts one more of its own, within the particle limit.
    EXPECT_EQ(system->GetParticleCount(), 3);
    EXPECT_TRUE(system->GetState().isSubEmitter);
    system->Pause();
}
