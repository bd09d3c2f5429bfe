// Sub-emitter module: which slots resolve, duplicate removal and the birth emission window.
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"

TEST_F(ParticleSystemTest, SubEmitterSlotsPackWhatResolvesAndDuplicatesKeepTheLast)
{
    ParticleSystem* parent = MakePlainSystem("parent");
    ParticleSystem* child = MakePlainSystem("child");
    SubModule& sub = parent->GetSubModule();
    sub.subEmitterBirth1 = child;
    ParticleSystem* found[SubModule::kMaxNumSubEmitters] = {};
    EXPECT_EQ(sub.GetSubEmitterTypeCount(kParticleSystemSubTypeBirth), 1);
    ASSERT_EQ(sub.GetSubEmitterPtrsBirth(found), 1);
    EXPECT_EQ(found[0], child);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(kParticleSystemSubTypeDeath), 0);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(7), 0);

    // A slot naming a deleted system counts for nothing.
    ParticleSystem* gone = MakePlainSystem("gone");
    sub.subEmitterDeath = gone;
    sub.subEmitterDeath1 = child;
    DestroySingleObject(gone);
    ASSERT_EQ(sub.GetSubEmitterPtrsDeath(found), 1);
    EXPECT_EQ(found[0], child);
    ASSERT_EQ(sub.GetSubEmitterPtrs(found), 2);
    EXPECT_EQ(found[2], nullptr);

    ParticleSystem* a = parent;
    ParticleSystem* b = child;
    ParticleSystem* c = MakePlainSystem("c");
    ParticleSystem* list[SubModule::kMaxNumSubEmitters] = { a, b, a, nullptr, b, c };
    SubModule::RemoveDuplicatePtrs(list);
    ParticleSystem* const expected[SubModule::kMaxNumSubEmitters] = { nullptr, nullptr, a, nullptr, b, c };
    for (int i = 0; i < SubModule::kMaxNumSubEmitters; ++i)
        EXPECT_EQ(list[i], expected[i]) << i;
}

TEST_F(ParticleSystemTest, BirthSubEmittersEmitOnlyWithinTheirDelayedPlayingWindow)
{
    ParticleSystem* parent = MakePlainSystem("parent");
    ParticleSystem* child = MakePlainSystem("child");
    child->GetEmissionModule().emissionData.rate.scalar = 50.0f;
    child->SetStartDelay(2.0f);
    child->SetLoop(false);
    child->GetReadOnlyState().lengthInSec = 1.0f;
    child->SetSimulationSpace(kSimulationSpaceWorld);
    parent->GetSubModule().enabled = true;
    parent->GetSubModule().subEmitterBirth = child;
    parent->Play();
    ParticleSystemState& state = parent->GetState();
    state.recordSubEmits = true;
    const float dt = 0.1f;
    ParticleSystem::Update0(*parent, parent->GetReadOnlyState(), state, dt, false);
    ASSERT_EQ(state.numSubEmitterBirthData, 1);
    EXPECT_EQ(parent->GetParticles().numEmitAccumulators, 1);

    // Ages at the step's end: 1.9 s is still delayed, 2.5 s plays, 3.1 s is past the one second
    // the sub-emitter plays.
    const float ages[] = { 1.9f, 2.5f, 3.15f };
    for (int i = 0; i < 3; ++i)
    {
        ParticleSystemParticle particle = RestingParticle(100.0f - ages[i]);
        particle.startLifetime = 100.0f;
        particle.position = Vector3f((float)i, 0.0f, 0.0f);
        parent->GetParticles().AddParticle(particle);
    }
    parent->GetSubModule().Update(parent->GetReadOnlyState(), state, parent->GetParticles(), 0, 3, dt);
    ASSERT_EQ(state.numSubEmitterCommands, 1);
    EXPECT_EQ(state.subEmitterCommands[0].position, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(state.subEmitterCommands[0].particlesToEmit, 5);
    ParticleSystem::Update2(*parent, parent->GetReadOnlyState(), state, false);
    EXPECT_EQ(child->GetParticleCount(), 5);
    parent->Stop();
    child->Stop();
}
