// Tests of the particle systems' frame update: motion stepped and in closed form, the sub-steps
// of a frame and the start delay, a frame's life in the list (stopping, inactive game objects,
// culling catch-up, the second wait), the shared ray budget, the bounds, the render-time pass,
// the initial module's start values and gravity, and many systems updated in jobs.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemArrayMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModuleMath.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Threads/JobScheduler.h"

namespace
{
const float kGravity = 9.81f;

// One burst of a single particle at the start of every cycle, none of continuous emission.
void EmitOneAtTheStart(ParticleSystem& system)
{
    ParticleSystemEmissionData& emission = system.GetEmissionModule().emissionData;
    emission.m_BurstCount = 1;
    emission.time[0] = 0.0f;
    emission.cnt[0] = 1;
}

// The age a particle has reached, from its remaining lifetime.
float AgeOf(const ParticleSystemParticles& particles, size_t i)
{
    return particles.startLifetime[i] - particles.lifetime[i];
}
}

// Runs the same one-particle burst frame by frame, as a closed-form restart, as a stepped restart
// and without physics. The stepped and exact results differ by a known amount, so the test can
// tell which path ran and not just that the particle fell.
TEST_F(ParticleSystemTest, ABurstFallsByTheStepsOfItsFrameAndInClosedFormWhenSimulated)
{
    InstallGravity(Vector3f(0.0f, -kGravity, 0.0f));
    const float speed = 3.0f;
    const auto makeFalling = [&](const char* name) {
        ParticleSystem* system = MakePlainSystem(name);
        EmitOneAtTheStart(*system);
        system->GetInitialModule().gravityModifier = 1.0f;
        system->SetStartSpeed(speed);
        // Short enough for the remaining lifetime to keep the age to a few ulps.
        system->SetStartLifeTime(2.0f);
        return system;
    };

    // Stepped: each fixed step adds gravity to the velocity before it moves the particle, so
    // after k steps the fall is g·h²·k(k+1)/2.
    ParticleSystem* stepped = makeFalling("stepped");
    const float h = GetTimeManager().GetFixedDeltaTime();
    // The expected positions below are built on this step length, so a different fixed step should
    // fail here and not as forty wrong positions.
    ASSERT_FLOAT_EQ(h, 0.02f);
    stepped->Play();
    // The first step only brings the particle into being: it is still at the origin with age 0.
    // The k in the loop therefore counts the steps that have moved it. At k = 1 it has fallen 9.81
    // × 0.0004 = 0.0039 and travelled 0.06 along z.
    stepped->Simulate(h, false);
    ASSERT_EQ(stepped->GetParticleCount(), 1);
    for (int k = 1; k <= 40; ++k)
    {
        stepped->Simulate(h, false);
        const Vector3f position = stepped->GetParticles().position[0];
        ASSERT_NEAR(position.y, -kGravity * h * h * (float)(k * (k + 1)) * 0.5f, 1e-4f) << "step " << k;
        ASSERT_NEAR(position.z, speed * h * (float)k, 1e-4f) << "step " << k;
    }

    // The closed-form path places the particle at its age exactly; the stepped path lies
    // g·h·age/2 below it.
    const float simulated = 1.0f;
    ParticleSystem* closedForm = makeFalling("closed form");
    closedForm->Simulate(simulated, true);
    ParticleSystem* steppedWhole = makeFalling("stepped whole");
    // Clearing this flag makes the same restart take the stepped path, which is what separates
    // this system from the closed-form one.
    steppedWhole->GetState().supportsProcedural = false;
    steppedWhole->Simulate(simulated, true);
    ASSERT_EQ(closedForm->GetParticleCount(), 1);
    ASSERT_EQ(steppedWhole->GetParticleCount(), 1);
    const float age = AgeOf(closedForm->GetParticles(), 0);
    // The particle is born at the end of the first step, so after 1 s its age is 0.98 s.
    EXPECT_NEAR(age, simulated - h, 1e-3f);
    EXPECT_NEAR(AgeOf(steppedWhole->GetParticles(), 0), age, 1e-4f);
    const Vector3f exact = closedForm->GetParticles().position[0];
    EXPECT_NEAR(exact.y, -kGravity * age * age * 0.5f, 1e-4f);
    EXPECT_NEAR(exact.z, speed * age, 1e-4f);
    EXPECT_NEAR(closedForm->GetParticles().velocity[0].y, -kGravity * age, 1e-4f);
    const Vector3f steppedPosition = steppedWhole->GetParticles().position[0];
    // At age 0.98 s the exact fall is about 4.711, and stepping adds 9.81 × 0.02 × 0.98 / 2 =
    // 0.096 to it. The tolerance is far smaller than that gap, so swapping the two paths would
    // fail.
    EXPECT_NEAR(steppedPosition.y, exact.y - kGravity * h * age * 0.5f, 1e-4f);
    EXPECT_NEAR(steppedPosition.z, exact.z, 1e-4f);

    // Without physics nothing pulls: the particle keeps its speed.
    SetIPhysics(nullptr);
    ParticleSystem* floating = makeFalling("floating");
    floating->Simulate(simulated, true);
    ASSERT_EQ(floating->GetParticleCount(), 1);
    // The gravity modifier is still 1 here. Exact equality holds because nothing is added to the
    // velocity at all.
    EXPECT_EQ(floating->GetParticles().velocity[0], Vector3f(0.0f, 0.0f, speed));
    EXPECT_EQ(floating->GetParticles().position[0].y, 0.0f);
}

// Each row feeds frames straight to Update1 and reads the number and length of the steps back from
// how far a resting particle falls, since that distance depends on both.
TEST_F(ParticleSystemTest, FramesRunInEqualSubStepsOfAtMostThreeHundredthsAfterTheStartDelay)
{
    InstallGravity(Vector3f(0.0f, -10.0f, 0.0f));
    struct Row
    {
        const char* name;
        float playbackSpeed;
        float startDelay;
        float frameTime;
        int frames;
        // In the last frame: the steps and their length.
        int steps;
        float step;
    };
    const Row rows[] = {
        { "0.07 s: three steps", 1.0f, 0.0f, 0.07f, 1, 3, 0.07f / 3.0f },
        { "0.03 s: one step", 1.0f, 0.0f, 0.03f, 1, 1, 0.03f },
        { "0.1 s: four steps", 1.0f, 0.0f, 0.1f, 1, 4, 0.025f },
        { "0.1 s at half speed: two steps", 0.5f, 0.0f, 0.1f, 1, 2, 0.025f },
        // The delay eats 0.2 s and 0.2 s; the third frame has 0.1 s left for its 0.2/7 s steps.
        { "a start delay of 0.5 s in frames of 0.2 s", 1.0f, 0.5f, 0.2f, 3, 3, 0.2f / 7.0f },
        { "playback speed 0", 0.0f, 0.0f, 0.1f, 1, 0, 0.0f },
        // Held to speed 100: 4 s in the frame, in no more than 50 steps.
        { "playback speed 10^6", 1.0e6f, 0.0f, 0.04f, 1, ParticleSystem::kMaxSubStepsPerUpdate, 0.08f },
        { "infinite playback speed", std::numeric_limits<float>::infinity(), 0.0f, 0.04f, 1, ParticleSystem::kMaxSubStepsPerUpdate, 0.08f },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystem* system = MakePlainSystem(row.name);
        system->GetInitialModule().gravityModifier = 1.0f;
        system->SetPlaybackSpeed(row.playbackSpeed);
        system->SetStartDelay(row.startDelay);
        system->Play();
        system->GetParticles().AddParticle(RestingParticle());
        // A box that the resting particle would not produce. If it is still there after the frame,
        // the bounds were not recomputed, which is what a frame without steps must leave behind.
        const MinMaxAABB untouched(Vector3f(-7.0f, -7.0f, -7.0f), Vector3f(7.0f, 7.0f, 7.0f));
        system->GetState().minMaxAABB = untouched;
        for (int frame = 0; frame < row.frames; ++frame)
            ParticleSystem::Update1(*system, system->GetParticles(), row.frameTime, false, false, 0);

        const ParticleSystemState& state = system->GetState();
        const float n = (float)row.steps;
        EXPECT_NEAR(state.t, n * row.step, 1e-5f);
        // The fall after n steps of length h is 10·h²·n(n+1)/2. For 0.07 s in three steps that is
        // 0.0327, where two steps would give 0.0368 and a single one 0.049, so a wrong split shows
        // up.
        const float fallen = -10.0f * row.step * row.step * n * (n + 1.0f) * 0.5f;
        // The tolerance grows with the distance: the fifty steps of 0.08 s fall 81.6 units, where
        // single precision cannot hold a millionth.
        EXPECT_NEAR(system->GetParticles().position[0].y, fallen, 1e-6f * std::max(1.0f, -fallen));
        // The expected time applies the same speed limit as the update, which also turns the
        // infinite speed into a finite product.
        const float received = std::min(row.playbackSpeed, ParticleSystem::kMaxPlaybackSpeed) * row.frameTime * (float)row.frames;
        // Time too short for a whole step is kept for later. In the delay row 0.2 s splits into
        // seven steps of 0.0286 s. The 0.1 s left after the delay holds three of them, and 0.0143
        // s remains.
        EXPECT_NEAR(state.accumulatedDt, received - row.startDelay - n * row.step, 1e-5f);
        EXPECT_EQ(state.delayT, 0.0f);
        if (row.steps == 0)
        {
            EXPECT_EQ(state.minMaxAABB.m_Min, untouched.m_Min);
            EXPECT_EQ(state.minMaxAABB.m_Max, untouched.m_Max);
        }
        system->Stop();
        system->Clear(false);
    }
}

TEST_F(ParticleSystemTest, SimulatingMoreTimeThanStepsCanCountEnds)
{
    // A million seconds minus one fixed step is a million seconds again in single precision.
    ParticleSystem* system = MakePlainSystem();
    // Near a million, neighbouring single-precision values lie 0.0625 apart, so taking away 0.02
    // rounds back to the same number. A loop that only waits for the remaining time to run out
    // would never return.
    system->Simulate(1.0e6f, false);
    EXPECT_EQ(system->GetState().accumulatedDt, 0.0f);
    EXPECT_TRUE(system->IsPaused());
}

// The frame lasts 0.05 ms. The emitter is moved and the particle given a velocity first, so that
// any work done would show in the stored matrix, the position or the time.
TEST_F(ParticleSystemTest, AFrameBelowATenthOfAMillisecondChangesNothing)
{
    ParticleSystem* system = MakePlainSystem();
    system->Play();
    system->GetParticles().AddParticle(RestingParticle());
    system->GetParticles().velocity[0] = Vector3f(1.0f, 0.0f, 0.0f);
    TransformOf(*system).SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    AdvanceClock(0.00005f);
    ParticleSystem::BeginUpdateAll();
    // No flag means no job was started, and EndUpdateAll below must cope with having nothing to
    // finish.
    EXPECT_FALSE(GetParticleSystemManager().needSync);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(system->GetState().localToWorld.GetPosition(), Vector3f::zero);
    EXPECT_EQ(system->GetParticles().position[0], Vector3f::zero);
    EXPECT_EQ(system->GetState().t, 0.0f);
    system->Pause();
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingInTheStepThatEndsItAndLeavesWhenEmpty)
{
    ParticleSystem* system = MakePlainSystem();
    system->SetLoop(false);
    // With a length of 1 s and steps of 1/64 s, time adds up in exact binary fractions, so it
    // reaches the end in step 64 and not a rounding error earlier or later.
    system->GetReadOnlyState().lengthInSec = 1.0f;
    system->SetEmissionRate(16.0f);
    system->SetStartLifeTime(1.5f);
    system->Play();
    // Frames of 1/32 s run two steps of 1/64 s, a quarter particle each; the step that reaches
    // t = 1 emits nothing, so 63 steps have emitted 15.75 particles' worth.
    for (int frame = 0; frame < 31; ++frame)
        Frame(1.0f / 32.0f);
    EXPECT_FALSE(system->GetState().stopEmitting);
    // This frame holds steps 63 and 64. The first still emits its quarter particle, the second
    // reaches the end and emits nothing. A step too many would make it 16 particles instead of 15.
    Frame(1.0f / 32.0f);
    EXPECT_TRUE(system->GetState().stopEmitting);
    EXPECT_TRUE(system->GetState().stopped);
    EXPECT_EQ(system->GetParticleCount(), 15);
    int frames = 0;
    // The frame limit ends the loop even if the particles never die, so a failure shows in the
    // checks after it.
    while (system->GetParticleCount() > 0 && frames < 100)
    {
        // Emission has ended, yet the system stays listed and counts as playing while particles
        // are alive, as they still need updating.
        EXPECT_EQ(system->GetEmittersIndex(), 0);
        EXPECT_TRUE(system->IsPlaying());
        Frame(1.0f / 32.0f);
        ++frames;
    }
    EXPECT_EQ(system->GetParticleCount(), 0);
    EXPECT_EQ(system->GetEmittersIndex(), -1);
    EXPECT_TRUE(system->IsStopped());
    // A particle emitted in the final frame lives 1.5 s, which is 48 frames of 1/32 s. One more is
    // allowed for the frame that removes it.
    EXPECT_LE(frames, 49);
}

// Covers a removal from the list in the middle of the frame's walk over it. If another system is
// moved into the freed first slot, a walk that went straight on to the second slot would skip it
// for this frame.
TEST_F(ParticleSystemTest, ASystemOnAnInactiveGameObjectLeavesTheListAndTheOneMovedIntoItsSlotStillUpdates)
{
    ParticleSystem* first = MakePlainSystem("first");
    ParticleSystem* second = MakePlainSystem("second");
    ParticleSystem* last = MakePlainSystem("last");
    first->Play();
    first->GetGameObjectPtr()->Deactivate(kNormalDeactivate);
    // Listed while its game object is inactive, as the frame can find it, in the first slot.
    first->AddToManager();
    second->Play();
    last->Play();
    // The case depends on the inactive system being first with others behind it, so that order is
    // checked before the frame runs.
    ASSERT_EQ(Listed().size(), 3u);
    ASSERT_EQ(Listed()[0], first);

    Frame(0.1f);
    EXPECT_EQ(first->GetEmittersIndex(), -1);
    EXPECT_EQ(first->GetState().t, 0.0f);
    // Both remaining systems must have advanced by the full frame, whichever of them now holds the
    // first slot.
    EXPECT_NEAR(second->GetState().t, 0.1f, 1e-6f);
    EXPECT_NEAR(last->GetState().t, 0.1f, 1e-6f);
    second->Pause();
    last->Pause();
}

// The culled state is written by hand, and the result is compared with a twin simulated from the
// start for the same total time. That way the test needs no particle values of its own.
TEST_F(ParticleSystemTest, ACulledSystemBecomingVisibleCatchesUpTheTimeItWasCulledFromARestart)
{
    SetIsWorldPlaying(true);
    const auto makeEmitter = [&](const char* name) {
        ParticleSystem* system = MakePlainSystem(name);
        system->SetPlayOnAwake(false);
        system->SetEmissionRate(10.0f);
        system->SetStartLifeTime(10.0f);
        return system;
    };
    ParticleSystem* culled = makeEmitter("culled");
    culled->Play();
    ParticleSystemState& state = culled->GetState();
    // Time 1 s with three finished loops of 5 s places the system 16 s into its effect at the
    // moment it was culled.
    state.culled = true;
    state.t = 1.0f;
    state.numLoops = 3;
    // Culled two seconds ago, at t = 1 of its fourth loop of 5 s.
    for (int frame = 0; frame < 30; ++frame)
        AdvanceClock(0.1f);
    // The clock has moved on by three seconds first, which leaves room for a cull time two seconds
    // back.
    state.cullTime = GetTimeManager().GetCurTime() - 2.0;
    culled->RendererBecameVisible();

    // The same effect played 1 + 3 × 5 + 2 = 18 s from its start: its last 10 s of particles.
    ParticleSystem* twin = makeEmitter("twin");
    twin->Simulate(18.0f, true);
    EXPECT_FALSE(state.culled);
    EXPECT_TRUE(culled->IsPlaying());
    EXPECT_EQ(culled->GetEmittersIndex(), 0);
    ASSERT_EQ(culled->GetParticleCount(), twin->GetParticleCount());
    // Ten particles a second that live for 10 s settle at about 100. This keeps the comparison
    // with the twin from passing on two nearly empty systems.
    EXPECT_GT(culled->GetParticleCount(), 90);
    EXPECT_NEAR(state.t, twin->GetState().t, 1e-4f);
    // 18 s is three whole loops of 5 s and 3 s into the next. The tolerance leaves room for one
    // fixed step of 0.02 s.
    EXPECT_NEAR(state.t, 3.0f, 0.03f);
    // Lifetimes are compared index by index, so both systems must hold their particles in the same
    // order too.
    for (int i = 0; i < culled->GetParticleCount(); ++i)
        EXPECT_NEAR(culled->GetParticles().lifetime[i], twin->GetParticles().lifetime[i], 1e-4f) << i;
    culled->Pause();
}

TEST_F(ParticleSystemTest, ASecondWaitInAFrameCompletesNothing)
{
    ParticleSystem* system = MakePlainSystem();
    system->Play();
    AdvanceClock(0.1f);
    ParticleSystem::BeginUpdateAll();
    // The flag says that started jobs have not been waited for yet. The first SyncJobs clears it,
    // and later waits in the frame must then return without completing anything.
    EXPECT_TRUE(GetParticleSystemManager().needSync);
    ParticleSystem::SyncJobs();
    EXPECT_FALSE(GetParticleSystemManager().needSync);
    // A completion would merge the staging storage.
    system->GetParticlesStaging().AddParticle(RestingParticle());
    // If this call completed the update again, the particle just put into the staging storage
    // would be merged and the count would become 1.
    ParticleSystem::SyncJobs();
    EXPECT_EQ(system->GetParticleCount(), 0);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(system->GetParticleCount(), 0);
    // The planted particle still sits in staging after the end of the frame, so neither later wait
    // touched it.
    EXPECT_EQ(system->GetParticlesStaging().array_size(), 1u);
    system->Pause();
}

// Each row builds its own systems, runs one or more frames and compares the budgets handed out at
// the start of each frame. The quality settings are created for this test and taken out again at
// its end.
TEST_F(ParticleSystemTest, WorldCollisionsShareTheQualityLevelsRayBudget)
{
    QualitySettings* quality = static_cast<QualitySettings*>(CreateGameManager(kQualitySettingsClassID));
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    // The default level, "Good": 256 rays per frame.
    ASSERT_EQ(quality->GetCurrent().particleRaycastBudget, 256);
    // Without a raycaster no ray is cast, so the job leaves the budget it was handed.
    IRaycast* savedRaycast = GetRaycastInterface();
    SetRaycastInterface(nullptr);

    struct Emitter
    {
        // As the rows use it: 0 or below traces every particle, 1 draws on the shared budget, and
        // 2 casts in one frame of five.
        int quality;
        int particles;
    };
    struct Row
    {
        const char* name;
        std::vector<Emitter> emitters;
        // Each frame's budget of each system.
        std::vector<std::vector<int>> budgets;
    };
    // In the first row 256 rays make two shares of 128. The second system has 50 particles and
    // leaves 78, so the first gets 128 + 78 = 206, still short of its 300. In the second row the
    // quality 0 system takes its 500 without touching the 256, which all go to the other one.
    const Row rows[] = {
        { "two medium systems: shares of 128, and the 78 left go to the first", { { 1, 300 }, { 1, 50 } }, { { 206, 50 } } },
        { "high quality traces every particle outside the shared budget", { { 0, 500 }, { 1, 300 } }, { { 500, 256 } } },
        { "a negative quality traces every particle like quality 0", { { -1, 40 } }, { { 40 } } },
        { "a lone low-quality system casts one frame in five", { { 2, 10 } }, { { 0 }, { 0 }, { 0 }, { 0 }, { 10 }, { 0 }, { 0 }, { 0 }, { 0 }, { 10 } } },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<ParticleSystem*> systems;
        for (const Emitter& emitter : row.emitters)
        {
            ParticleSystem* system = MakePlainSystem(row.name);
            CollisionModule& collision = system->GetCollisionModule();
            collision.enabled = true;
            collision.type = kCollisionTypeWorld;
            collision.quality = emitter.quality;
            system->Play();
            for (int i = 0; i < emitter.particles; ++i)
                system->GetParticles().AddParticle(RestingParticle());
            systems.push_back(system);
        }
        for (size_t frame = 0; frame < row.budgets.size(); ++frame)
        {
            AdvanceClock(0.1f);
            // Budgets are handed out here, before the jobs start, so they are compared between the
            // begin and the end of the frame.
            ParticleSystem::BeginUpdateAll();
            for (size_t i = 0; i < systems.size(); ++i)
            {
                EXPECT_EQ(systems[i]->GetRayBudget(), row.budgets[frame][i]) << "frame " << frame << ", system " << i;
                // The job was handed the same budget.
                EXPECT_EQ(systems[i]->GetState().rayBudget, row.budgets[frame][i]) << "frame " << frame << ", system " << i;
                // A budget of 0 must also mean that the system reports it casts no rays, as in the
                // idle frames of the low-quality row.
                EXPECT_EQ(ParticleSystem::SystemWillRayCast(*systems[i]), row.budgets[frame][i] > 0);
            }
            ParticleSystem::EndUpdateAll();
        }
        for (ParticleSystem* system : systems)
        {
            // A system still updating would take its share of the next row's budget, so each is
            // stopped and emptied first.
            system->Stop();
            system->Clear(false);
        }
    }
    SetRaycastInterface(savedRaycast);
    // The context must let go of the settings before they are destroyed, or it would keep a
    // dangling pointer.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}

// One system goes through the kinds of bounds in turn: estimated from its settings, exact from its
// particles, exact with a stretched trail, and empty. The state flags are set by hand to pick the
// case.
TEST_F(ParticleSystemTest, BoundsAreExactOrEstimatedFromTheSettingsWithASizeMargin)
{
    InstallGravity(Vector3f(0.0f, -10.0f, 0.0f));
    ParticleSystem* system = MakePlainSystem();
    system->GetInitialModule().gravityModifier = 1.0f;
    system->SetStartLifeTime(2.0f);
    MinMaxCurve& speed = system->GetInitialModule().startSpeed;
    // The speed now lies between the constants 1 and 3. The estimate has to use the larger one,
    // which gives 3 × 2 s = 6 units along z.
    speed.minMaxState = kMinMaxStateRandomConstants;
    speed.scalar = 1.0f;
    const AnimationCurve::Keyframe slowest[] = { AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(1.0f, 1.0f) };
    const AnimationCurve::Keyframe fastest[] = { AnimationCurve::Keyframe(0.0f, 3.0f), AnimationCurve::Keyframe(1.0f, 3.0f) };
    speed.minCurve.Assign(slowest, slowest + 2);
    speed.maxCurve.Assign(fastest, fastest + 2);
    system->GetParticles().AddParticle(RestingParticle());
    // The estimate must ignore this position: its box is built around the emitter's origin. The
    // exact bounds further down are built from it.
    system->GetParticles().position[0] = Vector3f(1.0f, 2.0f, 3.0f);
    ParticleSystemState& state = system->GetState();
    const float margin = 0.71f;

    // Estimated: the fastest particle travels 6 units along z in its two seconds and falls
    // 10·2²/2 = 20 below the emitter.
    state.supportsProcedural = true;
    state.invalidateProcedural = false;
    ParticleSystem::UpdateBounds(*system, system->GetParticles(), state);
    EXPECT_NEAR(state.minMaxAABB.m_Min.x, -margin, 1e-5f);
    EXPECT_NEAR(state.minMaxAABB.m_Min.y, -20.0f - margin, 1e-4f);
    // Gravity pulls downwards from a start at 0, so the upper side gets no more than the margin.
    EXPECT_NEAR(state.minMaxAABB.m_Max.y, margin, 1e-5f);
    EXPECT_NEAR(state.minMaxAABB.m_Min.z, -margin, 1e-5f);
    EXPECT_NEAR(state.minMaxAABB.m_Max.z, 6.0f + margin, 1e-5f);

    // Exact once the closed form is off; a particle given from outside widens the margin.
    state.invalidateProcedural = true;
    state.maxSize = 2.0f;
    ParticleSystem::UpdateBounds(*system, system->GetParticles(), state);
    // The position (1, 2, 3) widened by the largest size, 2, on each side. Neither coordinate
    // depends on speed or gravity any more.
    EXPECT_EQ(state.minMaxAABB.m_Min, Vector3f(-1.0f, 0.0f, 1.0f));
    EXPECT_EQ(state.minMaxAABB.m_Max, Vector3f(3.0f, 4.0f, 5.0f));

    // A stretched particle trails behind it by velocity × (velocity scale + length scale ×
    // size / speed), and no closed form is used for it. A particle given from outside takes the
    // renderer's settings and the bounds at once.
    system->AddParticleSystemRenderer();
    ParticleSystemRenderer* renderer = system->GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>();
    m_Created.push_back(renderer);
    renderer->GetData().m_RenderMode = kParticleRenderModeStretch;
    renderer->GetData().m_VelocityScale = 0.5f;
    renderer->GetData().m_LengthScale = 2.0f;
    // Back to 0, so that the margin checked below can only come from the particle emitted from
    // outside.
    state.maxSize = 0.0f;
    // The flag is cleared on purpose: the stretched render mode alone must be enough to make the
    // bounds exact.
    state.invalidateProcedural = false;
    // Empties the system, as the earlier particle at rest would otherwise be part of the box.
    system->Clear(true);
    ParticleSystemParticle moving = RestingParticle();
    moving.position = Vector3f(1.0f, 2.0f, 3.0f);
    moving.velocity = Vector3f(0.0f, 0.0f, 4.0f);
    system->EmitParticleExternal(moving);
    ParticleSystem::UpdateBounds(*system, system->GetParticles(), state);
    // Behind by 4 × (0.5 + 2 × 1 / 4) = 4; the particle's size 1 is the margin now.
    EXPECT_NEAR(state.minMaxAABB.m_Min.z, 3.0f - 4.0f - 1.0f, 1e-5f);
    // The trail reaches backwards only, so in front of the particle there is just the margin: 3 +
    // 1 = 4, against -2 behind it.
    EXPECT_NEAR(state.minMaxAABB.m_Max.z, 3.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(state.minMaxAABB.m_Max.y, 2.0f + 1.0f, 1e-5f);

    // No particles: a point at the origin.
    system->Pause();
    system->Clear(false);
    ParticleSystem::UpdateBounds(*system, system->GetParticles(), state);
    EXPECT_EQ(state.minMaxAABB.m_Min, Vector3f::zero);
    EXPECT_EQ(state.minMaxAABB.m_Max, Vector3f::zero);
}

// Runs a whole frame and reads the bounds from the renderer and not from the state, which shows
// that the completion passed them on and converted them from world to local space.
TEST_F(ParticleSystemTest, TheCompletionHandsTheRendererTheBoundsInItsFrame)
{
    ParticleSystem* system = MakePlainSystem();
    // A start size of 0 leaves the box without a margin, so the checks can expect the bare
    // particle positions.
    system->GetInitialModule().startSize.scalar = 0.0f;
    system->AddParticleSystemRenderer();
    ParticleSystemRenderer* renderer = system->GetGameObjectPtr()->GetComponentT<ParticleSystemRenderer>();
    m_Created.push_back(renderer);
    system->SetSimulationSpace(kSimulationSpaceWorld);
    TransformOf(*system).SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    system->Play();
    // Forces exact bounds from the two particles added below instead of an estimate from the
    // settings.
    system->GetState().invalidateProcedural = true;
    ParticleSystemParticle particle = RestingParticle();
    particle.position = Vector3f(12.0f, 1.0f, 0.0f);
    system->GetParticles().AddParticle(particle);
    particle.position = Vector3f(8.0f, -1.0f, 4.0f);
    system->GetParticles().AddParticle(particle);
    Frame(0.01f);
    // The world box from (8, -1, 0) to (12, 1, 4), seen from the emitter at x = 10.
    const AABB& bounds = renderer->GetLocalAABB();
    // In local space the box runs from (-2, -1, 0) to (2, 1, 4), so its centre is (0, 0, 2) and
    // its half size in x is 2. Without the conversion the centre would lie at x = 10.
    EXPECT_NEAR(bounds.m_Center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Center.z, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.x, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.m_Extent.y, 1.0f, 1e-5f);
    // New bounds alone are not enough: the renderer must also be queued so that they are picked
    // up.
    EXPECT_TRUE(renderer->IsQueuedForUpdate());
    system->Pause();
}

// Several calls write into one set of buffers, each to its own range, as systems drawn together
// would. The values left by earlier calls are used to show what a later call did not touch.
TEST_F(ParticleSystemTest, TheRenderTimePassCopiesColoursAndSizesAndMakesSheetFramesOnlyForTheSheetModule)
{
    ParticleSystem* system = MakePlainSystem();
    ParticleSystemParticles& particles = system->GetParticles();
    for (int i = 0; i < 4; ++i)
    {
        ParticleSystemParticle particle = RestingParticle();
        particle.size = (float)(i + 1);
        particle.color = ColorRGBA32(10, 20, (uint8_t)(30 + i), 40);
        particles.AddParticle(particle);
    }
    ColorRGBA32 colors[4];
    float sizes[4];
    ParticleSystemParticlesTempData temp;
    // The colour and size arrays belong to the caller. The sheet frame array is left null and is
    // made by the pass when it is first needed.
    temp.color = colors;
    temp.size = sizes;
    temp.particleCount = 4;

    ParticleSystem::UpdateModulesNonIncremental(*system, particles, temp, 0, 4);
    EXPECT_EQ(temp.sheetIndex, nullptr);
    EXPECT_EQ(colors[3], ColorRGBA32(10, 20, 33, 40));
    EXPECT_EQ(sizes[2], 3.0f);

    // A device that wants its vertex colours swizzled gets red and blue exchanged.
    GetGraphicsCaps().needsToSwizzleVertexColors = true;
    // The range excludes its end, so only entries 1 and 2 are rewritten. Entry 3 still holds the
    // unswapped colour of the first call, which the check below relies on.
    ParticleSystem::UpdateModulesNonIncremental(*system, particles, temp, 1, 3);
    // The capability is global state, so it is reset at once and does not leak into the calls
    // below or into other tests.
    GetGraphicsCaps().needsToSwizzleVertexColors = false;
    EXPECT_EQ(colors[1], ColorRGBA32(31, 20, 10, 40));
    EXPECT_EQ(colors[3], ColorRGBA32(10, 20, 33, 40));

    // The sheet module allocates the frames on first use; the systems drawn before get 0.
    system->GetUVModule().enabled = true;
    ParticleSystem::UpdateModulesNonIncremental(*system, particles, temp, 2, 4);
    ASSERT_NE(temp.sheetIndex, nullptr);
    EXPECT_EQ(temp.sheetIndex[0], 0.0f);
    EXPECT_EQ(temp.sheetIndex[1], 0.0f);
    // A stale value is planted. Once the array exists, a system with the module off must still
    // write 0 to its own range, or it would draw with another system's frame.
    temp.sheetIndex[2] = 0.5f;
    system->GetUVModule().enabled = false;
    ParticleSystem::UpdateModulesNonIncremental(*system, particles, temp, 2, 4);
    EXPECT_EQ(temp.sheetIndex[2], 0.0f);
    // The pass allocated this array, and the caller frees it under the temporary label.
    KORVA_FREE(kMemTempAlloc, temp.sheetIndex);
}

// Covers the initial module in three parts: seeded start values through Emit, the fields written
// by Start, and gravity with the per-step clearing done by Update.
TEST_F(ParticleSystemTest, StartValuesComeFromTheSeedAndGravityArrivesInLocalSpace)
{
    // The same seed and settings give the same particles.
    ParticleSystem* systems[2] = { MakePlainSystem("one"), MakePlainSystem("two") };
    for (ParticleSystem* system : systems)
    {
        MinMaxCurve& size = system->GetInitialModule().startSize;
        size.minMaxState = kMinMaxStateRandomConstants;
        const AnimationCurve::Keyframe small[] = { AnimationCurve::Keyframe(0.0f, 0.5f), AnimationCurve::Keyframe(1.0f, 0.5f) };
        const AnimationCurve::Keyframe large[] = { AnimationCurve::Keyframe(0.0f, 2.0f), AnimationCurve::Keyframe(1.0f, 2.0f) };
        size.minCurve.Assign(small, small + 2);
        size.maxCurve.Assign(large, large + 2);
        // Puts both modules at the same point of their random sequence before emitting, without
        // which equal values could not be expected.
        system->GetInitialModule().ResetSeed(system->GetReadOnlyState());
        system->Emit(5);
    }
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(systems[0]->GetParticles().size[i], systems[1]->GetParticles().size[i]);
        EXPECT_EQ(systems[0]->GetParticles().randomSeed[i], systems[1]->GetParticles().randomSeed[i]);
        EXPECT_GE(systems[0]->GetParticles().size[i], 0.5f);
        EXPECT_LE(systems[0]->GetParticles().size[i], 2.0f);
    }
    // Two particles of one system must differ. Otherwise a size that never varies would pass the
    // comparisons above.
    EXPECT_NE(systems[0]->GetParticles().size[0], systems[0]->GetParticles().size[1]);

    // Start writes the emitter's origin, its z axis as direction, axis (0, 0, 1) and empty
    // accumulators.
    ParticleSystemParticles particles;
    // The optional arrays are turned on before the resize, so that they have an element to write
    // to afterwards.
    particles.SetUsesAxisOfRotation();
    particles.SetUsesEmitAccumulator(1);
    particles.array_resize(1);
    // A value that Start must overwrite: if it stayed, the new particle would begin with emission
    // left over from whatever used the slot before.
    particles.emitAccumulator[0][0] = 7.0f;
    Matrix4x4f emitter;
    emitter.SetTR(Vector3f(1.0f, 2.0f, 3.0f), FromToQuaternion(Vector3f::zAxis, Vector3f::xAxis));
    ParticleSystem& system = *systems[0];
    system.GetInitialModule().Start(system.GetReadOnlyState(), system.GetState(), particles, emitter, 0, 0.0f);
    EXPECT_EQ(particles.position[0], Vector3f(1.0f, 2.0f, 3.0f));
    // The emitter's rotation turns its z axis onto the world's x axis, so a velocity along the
    // emitter's direction shows up in x with the start speed of 1.
    EXPECT_NEAR(particles.velocity[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(particles.velocity[0].z, 0.0f, 1e-6f);
    EXPECT_EQ(particles.axisOfRotation[0], Vector3f::zAxis);
    EXPECT_EQ(particles.emitAccumulator[0][0], 0.0f);
    EXPECT_EQ(particles.lifetime[0], particles.startLifetime[0]);

    // A local system turned 90° about x sees world gravity along its own +z... and one without a
    // modifier only clears the per-step velocities.
    InstallGravity(Vector3f(0.0f, -9.81f, 0.0f));
    system.GetInitialModule().gravityModifier = 1.0f;
    // This rotation takes y to z and z to -y. World down is -y, so it is the system's own +z, and
    // gravity must come out as (0, 0, 9.81).
    TransformOf(system).SetRotation(FromToQuaternion(Vector3f::yAxis, Vector3f::zAxis));
    system.Play();
    system.Emit(1);
    ParticleSystemState& state = system.GetState();
    state.localToWorld = TransformOf(system).GetLocalToWorldMatrixNoScale();
    // GetGravity is called without a frame update before it, so the test fills in the matrices
    // itself. The inverse has to match the matrix set just above.
    InvertMatrix4x4_General3D(state.localToWorld.m_Data, state.worldToLocal.m_Data);
    const Vector3f gravity = system.GetInitialModule().GetGravity(system.GetReadOnlyState(), state);
    EXPECT_NEAR(gravity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(gravity.y, 0.0f, 1e-5f);
    EXPECT_NEAR(gravity.z, 9.81f, 1e-5f);

    system.GetInitialModule().gravityModifier = 0.0f;
    // Rotational speed is an optional array too and must be turned on before it is written below.
    system.SetUsesRotationalSpeed();
    ParticleSystemParticles& live = system.GetParticles();
    // A velocity that must survive the update, next to an animated velocity and a rotational speed
    // that must not. The last two are built up anew in each step and would pile up if they were
    // kept.
    live.velocity[0] = Vector3f(0.0f, 1.0f, 0.0f);
    live.animatedVelocity[0] = Vector3f(5.0f, 5.0f, 5.0f);
    live.rotationalSpeed[0] = 3.0f;
    system.GetInitialModule().Update(system.GetReadOnlyState(), state, live, 0, live.array_size(), 0.1f);
    EXPECT_EQ(live.velocity[0], Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(live.animatedVelocity[0], Vector3f::zero);
    EXPECT_EQ(live.rotationalSpeed[0], 0.0f);
    for (ParticleSystem* made : systems)
        made->Pause();
}

// Replays one emission record of five particles and checks both which of them are kept and how far
// the random sequence moved. The sequence matters because later particles depend on its position.
TEST_F(ParticleSystemTest, ClosedFormRecordsKeepOnlyTheParticlesStillAliveAndDrawForThoseOnly)
{
    ParticleSystem* system = MakePlainSystem();
    InitialModule& initial = system->GetInitialModule();
    initial.startLifetime.scalar = 1.0f;
    ParticleSystemEmitReplay replay;
    replay.time = 0.0f;
    // The first particle's age. Each further one is older by the gap of 0.2 s.
    replay.aliveTime = 0.5f;
    replay.emissionOffset = 0.0f;
    replay.emissionGap = 0.2f;
    replay.particlesToEmit = 5;
    replay.numContinuous = 5;
    replay.randomSeed = 0;
    // Ages 0.5, 0.7, 0.9, 1.1, 1.3: three live, two are past their lifetime of 1.
    Rand expected = initial.GetRandom();
    ParticleSystemParticles particles;
    initial.GenerateProcedural(system->GetReadOnlyState(), system->GetState(), particles, replay);
    ASSERT_EQ(particles.array_size(), 3u);
    // Remaining lifetimes are 1 minus the age: 0.5, 0.3 and 0.1. The survivors fill the array from
    // the front.
    EXPECT_NEAR(particles.lifetime[0], 0.5f, 1e-6f);
    EXPECT_NEAR(particles.lifetime[2], 0.1f, 1e-6f);
    // A start-value draw for each of the five, a seed draw for each of the three.
    for (int i = 0; i < 8; ++i)
        expected.Get();
    // The copy taken before the replay has been moved on by 5 + 3 = 8 draws. The next values agree
    // if the replay used the same number, so a seed draw for the dead particles would show here.
    EXPECT_EQ(initial.GetRandom().Get(), expected.Get());

    // A curve that evaluates below zero gives lifetime 0.
    initial.startLifetime.scalar = -2.0f;
    particles.array_resize(1);
    initial.Start(system->GetReadOnlyState(), system->GetState(), particles, Matrix4x4f::identity, 0, 0.0f);
    // The lifetime is held at 0 and does not become -2, so the particle never has a negative total
    // lifetime.
    EXPECT_EQ(particles.lifetime[0], 0.0f);
}

// Compares each array function with a plain loop for arrays of 0 to 9 vectors.
TEST(ParticleSystemArrayMath, TheFourWideLoopsAgreeWithTheirMeaningForEveryRemainder)
{
    // Going up to 9 covers every remainder of a division by four, both for the vectors and for
    // their 0 to 27 floats, as well as arrays shorter than one group. At 0 the pointers may be
    // null and must not be read.
    for (size_t count = 0; count <= 9; ++count)
    {
        SCOPED_TRACE(count);
        std::vector<Vector3f> vectors(count), expectedVectors(count);
        // Three floats per vector, the same layout that the vector arrays have in memory.
        std::vector<float> values(count * 3), a(count * 3), b(count * 3), expected(count * 3);
        for (size_t i = 0; i < count * 3; ++i)
        {
            // Small whole numbers, halves and quarters are exact in single precision, and so are
            // the results below. The comparisons can therefore ask for equality.
            values[i] = (float)i;
            a[i] = 0.5f * (float)i;
            b[i] = 1.0f + (float)i;
        }
        for (size_t i = 0; i < count; ++i)
            vectors[i] = expectedVectors[i] = Vector3f((float)i, 10.0f * (float)i, 100.0f * (float)i);

        const Vector3f addend(1.0f, 2.0f, 3.0f);
        AddToEach(vectors.data(), count, addend);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(vectors[i], expectedVectors[i] + addend) << i;

        // The values carry over from one function to the next, so the state before each call is
        // copied to compute what is expected.
        expected = values;
        AddToEach(values.data(), count * 3, -0.25f);
        for (size_t i = 0; i < count * 3; ++i)
            EXPECT_EQ(values[i], expected[i] - 0.25f) << i;

        expected = values;
        AddScaledSum(values.data(), a.data(), b.data(), count * 3, 0.5f);
        for (size_t i = 0; i < count * 3; ++i)
            EXPECT_EQ(values[i], expected[i] + (a[i] + b[i]) * 0.5f) << i;

        expected = values;
        AddScaled(values.data(), a.data(), count * 3, 2.0f);
        for (size_t i = 0; i < count * 3; ++i)
            EXPECT_EQ(values[i], expected[i] + a[i] * 2.0f) << i;

        ClearEach(vectors.data(), count);
        for (const Vector3f& vector : vectors)
            EXPECT_EQ(vector, Vector3f::zero);
    }
}

// Checks the return value, which says whether a conversion is needed, along with the matrices for
// both directions.
TEST(ParticleSystemModuleMath, SpacesConvertOnlyWhenTheyDiffer)
{
    Matrix4x4f localToWorld;
    localToWorld.SetTR(Vector3f(1.0f, 2.0f, 3.0f), FromToQuaternion(Vector3f::zAxis, Vector3f::xAxis));
    Matrix4x4f toSimulation, fromSimulation;
    // With equal spaces the call returns false and the matrix carries no offset, although the
    // emitter itself is at (1, 2, 3).
    EXPECT_FALSE(GetTransformationMatrix(toSimulation, true, true, localToWorld));
    EXPECT_EQ(toSimulation.GetPosition(), Vector3f::zero);
    // World values into a local simulation: the inverse. The emitter's z axis is the world's x,
    // so its x axis is the world's -z.
    ASSERT_TRUE(GetTransformationMatrix(toSimulation, false, true, localToWorld));
    // The point lies one unit along world z from the emitter. The emitter's x axis is the world's
    // -z, so its local x is -1.
    const Vector3f local = toSimulation.MultiplyPoint3(Vector3f(1.0f, 2.0f, 4.0f));
    EXPECT_NEAR(local.x, -1.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);
    // From local into a world simulation the matrix is the emitter's own. The second matrix must
    // undo the first, which the round trip of a point confirms.
    ASSERT_TRUE(GetTransformationMatrices(toSimulation, fromSimulation, true, false, localToWorld));
    EXPECT_EQ(toSimulation.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    const Vector3f back = fromSimulation.MultiplyPoint3(toSimulation.MultiplyPoint3(Vector3f(5.0f, 6.0f, 7.0f)));
    EXPECT_NEAR(back.x, 5.0f, 1e-5f);
    EXPECT_NEAR(back.z, 7.0f, 1e-5f);

    // Speeds 2 to 6 map onto 0 to 1.
    const Vector2f scaleOffset = CalculateInverseLerpOffsetScale(Vector2f(2.0f, 6.0f));
    // The scale is 1 / (6 - 2) = 0.25 and the offset -2 × 0.25 = -0.5, so 2 maps to 0.5 - 0.5 = 0
    // and 6 maps to 1.5 - 0.5 = 1.
    EXPECT_FLOAT_EQ(2.0f * scaleOffset.x + scaleOffset.y, 0.0f);
    EXPECT_FLOAT_EQ(6.0f * scaleOffset.x + scaleOffset.y, 1.0f);
}

TEST_F(ParticleSystemTest, PrewarmingStartsALoopingSystemFullOfParticlesAtTheStartOfItsCycle)
{
    ParticleSystem* system = MakePlainSystem();
    system->GetReadOnlyState().prewarm = true;
    system->SetEmissionRate(10.0f);
    system->SetStartLifeTime(2.0f);
    // Playing alone must fill the system: no frame is run in this test before the particles are
    // counted.
    system->Play();
    // A lifetime's worth of particles, spread over their ages.
    EXPECT_GE(system->GetParticleCount(), 19);
    // Ten a second for 2 s makes 20 particles. One either way is allowed for those just born or
    // just dying.
    EXPECT_LE(system->GetParticleCount(), 21);
    // Both start at the opposite end of the range, so the first particle replaces them.
    float youngest = 2.0f, oldest = 0.0f;
    for (int i = 0; i < system->GetParticleCount(); ++i)
    {
        youngest = std::min(youngest, AgeOf(system->GetParticles(), i));
        oldest = std::max(oldest, AgeOf(system->GetParticles(), i));
    }
    // Births are 0.1 s apart, so the youngest must be about that young and the oldest close to its
    // 2 s. A single burst would pass the count but fail here.
    EXPECT_LT(youngest, 0.15f);
    EXPECT_GT(oldest, 1.8f);
    EXPECT_TRUE(system->IsPlaying());
    // The time spent warming up does not count: the visible cycle begins at 0.
    EXPECT_EQ(system->GetState().t, 0.0f);
    EXPECT_EQ(system->GetEmittersIndex(), 0);
    system->Pause();
}

// Adds the removal of the job scheduler to the common fixture. Doing it in the teardown covers a
// test that leaves early through a failed assertion.
class ParticleSystemJobsTest : public ParticleSystemTest
{
protected:
    void TearDown() override
    {
        // The base teardown runs first, so the scheduler still exists while the fixture cleans up.
        ParticleSystemTest::TearDown();
        DestroyJobScheduler();
    }
};

// Builds the same scene twice and runs it first without a job scheduler, then with one, and
// compares a flat list of counts and heights. Results must not depend on how the work was spread
// over threads.
TEST_F(ParticleSystemJobsTest, ManySystemsUpdateInJobsAsTheyDoOnTheMainThread)
{
    InstallGravity(Vector3f(0.0f, -9.81f, 0.0f));
    // Every fifth system has a death sub-emitter of its own, which its particles feed.
    const int kSystemCount = 100;
    const auto makeScene = [&](std::vector<ParticleSystem*>& systems) {
        for (int i = 0; i < kSystemCount; ++i)
        {
            ParticleSystem* system = MakePlainSystem("job");
            system->SetEmissionRate(50.0f + (float)i);
            // Lifetimes from 0.05 to 0.11 s are short against the 0.4 s that the run lasts, so
            // particles die and set off the sub-emitters many times.
            system->SetStartLifeTime(0.05f + 0.01f * (float)(i % 7));
            system->GetInitialModule().gravityModifier = 1.0f;
            // The seed depends on the index alone, so system i gets the same random sequence in
            // both scenes.
            system->SetRandomSeed(1000u + (uint32_t)i);
            system->GetInitialModule().ResetSeed(system->GetReadOnlyState());
            if (i % 5 == 0)
            {
                ParticleSystem* sub = MakePlainSystem("sub");
                EmitOneAtTheStart(*sub);
                // Longer than the parents' lifetimes, so particles of the sub-emitters are still
                // there when the summary is taken.
                sub->SetStartLifeTime(0.3f);
                system->GetSubModule().enabled = true;
                system->GetSubModule().subEmitterDeath = sub;
            }
            system->Play();
            systems.push_back(system);
        }
    };
    const auto run = [&](std::vector<ParticleSystem*>& systems, std::vector<float>& summary) {
        for (int frame = 0; frame < 12; ++frame)
            Frame(1.0f / 30.0f);
        for (ParticleSystem* system : systems)
        {
            summary.push_back((float)system->GetParticleCount());
            ParticleSystem* sub = system->GetSubModule().subEmitterDeath;
            // A system without a sub-emitter adds -1, which no count can equal, and the two lists
            // stay aligned entry by entry.
            summary.push_back(sub != nullptr ? (float)sub->GetParticleCount() : -1.0f);
            for (int i = 0; i < system->GetParticleCount(); ++i)
                summary.push_back(system->GetParticles().position[i].y);
        }
        for (ParticleSystem* system : Listed())
            system->Stop();
        // Pausing takes a system off the list, so the loop removes the last entry until none is
        // left. The first scene would otherwise be updated along with the second.
        while (!Listed().empty())
            Listed().back()->Pause();
    };

    std::vector<ParticleSystem*> onMainThread;
    makeScene(onMainThread);
    std::vector<float> expected;
    run(onMainThread, expected);

    // Created only after the first run, so that run had no workers to use.
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    std::vector<ParticleSystem*> inJobs;
    makeScene(inJobs);
    std::vector<float> actual;
    run(inJobs, actual);
    // Lengths are compared first, as the loop below reads both lists with the same index.
    ASSERT_EQ(actual.size(), expected.size());
    // Exact equality and not a tolerance: jobs must do the same operations in the same order for
    // each system.
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << i;
    int subParticles = 0;
    for (ParticleSystem* system : inJobs)
        if (ParticleSystem* sub = system->GetSubModule().subEmitterDeath)
            subParticles += sub->GetParticleCount();
    // Guards against an empty comparison: if the deaths never reached the sub-emitters, both runs
    // would agree on zero.
    EXPECT_GT(subParticles, 0);
}
