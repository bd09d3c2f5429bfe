// The particle systems' frame update: the three stages with their two job groups and waits, the
// sub-steps of a frame, the module order of a step and of the render-time pass, the bounds, the
// shared ray budget of world collisions and the closed-form path.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemArrayMath.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/JobScheduler.h"

// Advances the active particle systems once per frame, splitting the work so that the costly
// middle part can run on job threads. BeginUpdateAll prepares each system with Update0 and submits
// Update1 as a job; SyncJobs waits for the jobs and completes each system with Update2;
// EndUpdateAll then delivers collision messages and retires finished systems. The stages
// communicate through each system's state object, which carries the leftover time, sub-emitter
// commands, module caches and bounds from one stage to the next. Update runs the same stages back
// to back for a single system on the calling thread. Inside Update1, particles are either
// integrated step by step or rebuilt from emission records by UpdateProcedural.
PROFILER_INFORMATION(gParticleSystemUpdateProfile, "ParticleSystem.Update", kProfilerParticles);
PROFILER_INFORMATION(gParticleSystemWaitProfile, "ParticleSystem.WaitForUpdateThreads", kProfilerParticles);
PROFILER_INFORMATION(gParticleSystemUpdateJobProfile, "ParticleSystem.UpdateJob", kProfilerParticles);

namespace
{
// A frame shorter than this changes nothing.
const float kMinimumFrameTime = 0.0001f;
// The longest sub-step: it bounds the integration error of long frames.
const float kMaxSubStep = 0.03f;
// Update1 returns without touching particles or bounds when the step is smaller than this, which
// is also how a playback speed of zero freezes a system in variable-step mode.
const float kMinimumStep = 0.00001f;
// Low-quality world collision shares the ray budget one frame in five.
const int kLowQualityFramesBetweenRays = 4;
// The most sub-emissions a system records in one frame; later ones are dropped.
const int64_t kMaxSubEmitterCommands = 1024;

// A playback time past the cycle: wrapped into it when looping, else held at its end.
float CycleTime(const ParticleSystemReadOnlyState& readOnlyState, float t)
{
    // With a length of 5 seconds, a time of 12 becomes 2 when looping and 5 when not.
    return readOnlyState.looping ? std::fmod(t, readOnlyState.lengthInSec) : std::min(t, readOnlyState.lengthInSec);
}

// The settings half of the ray test. SystemWannaRayCast adds whether it is the system's turn this
// frame, and SystemWillRayCast adds whether it was actually granted rays.
bool CastsRays(const ParticleSystem& system)
{
    const CollisionModule& collision = system.GetCollisionModule();
    return system.IsActive() && collision.enabled && collision.type == kCollisionTypeWorld;
}

// Quality 0 and below trace every particle; above 0 the systems share the quality level's budget.
bool TracesEveryParticle(const CollisionModule& collision)
{
    return collision.quality <= 0;
}

// The frame's time; no frame runs without a time manager.
float GetFrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

int GetParticleRaycastBudget()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 0;
}
}

// Picks the length of one sub-step for d seconds of simulated time. In variable mode the steps
// divide d evenly: 0.1 s needs ceil(3.33) = 4 steps of 0.025 s, while 0.02 s is taken as one step.
float ParticleSystem::CalculateStep(float d, bool fixedTimeStep)
{
    // However long the update, it runs kMaxSubStepsPerUpdate steps at most: the steps grow.
    const float fewestStep = d / (float)kMaxSubStepsPerUpdate;
    // A fixed step may be longer than d. The loop in Update1Incremental then runs no step, and the
    // time waits in accumulatedDt until later updates have added enough.
    if (fixedTimeStep)
        return std::max(GetTimeManager().GetFixedDeltaTime(), fewestStep);
    return d > kMaxSubStep ? std::max(d / std::ceil(d / kMaxSubStep), fewestStep) : d;
}

// ---- frame begin and end ----

void ParticleSystem::BeginUpdateAll()
{
    // A frame whose completion was skipped is completed before the next one begins.
    SyncJobs();
    // Read only after SyncJobs, so even a frame too short to simulate still waits for jobs left
    // over from the previous one.
    const float dt = GetFrameDeltaTime();
    if (dt < kMinimumFrameTime)
        return;
    PROFILER_AUTO(gParticleSystemUpdateProfile, nullptr);

    ParticleSystemManager& manager = GetParticleSystemManager();
    dynamic_array<ParticleSystem*>& systems = manager.activeEmitters;
    // A removed system's slot takes the last one, which is then prepared in that slot.
    for (size_t i = 0; i < systems.size();)
    {
        // The index advances only for systems that stay. After a removal the same slot is examined
        // again, because it now holds a different system.
        ParticleSystem& system = *systems[i];
        if (!system.IsActive())
        {
            system.RemoveFromManager();
            continue;
        }
        // Jobs must not emit into other systems while those are being updated on other threads.
        // Sub-emissions are therefore recorded as commands, which Update2 plays back once all the
        // jobs are done.
        system.state->recordSubEmits = true;
        Update0(system, *system.readOnlyState, *system.state, dt, false);
        ++i;
    }
    // Set even when there is no scheduler and the updates run inline below, because this flag is
    // also what makes SyncJobs run Update2.
    manager.needSync = true;
    // Must come after the preparation loop, which drops inactive systems that would otherwise
    // count as sharers, and before the groups are sized, since a system's group depends on its
    // budget.
    AssignRayBudgets();

    int rayCasting = 0;
    for (const ParticleSystem* system : systems)
        rayCasting += system->rayBudget > 0 ? 1 : 0;
    JobScheduler* scheduler = GetJobScheduler();
    // Each group is opened with the exact number of jobs it will receive. With 10 systems of which
    // 3 have rays, the groups expect 3 and 7. The submit loop applies the same rayBudget test, and
    // Update1 writes only the copy in the state, so the counts cannot drift apart while jobs are
    // already running.
    manager.worldCollisionJobGroup = scheduler != nullptr ? scheduler->BeginGroup(rayCasting) : -1;
    manager.jobGroup = scheduler != nullptr ? scheduler->BeginGroup((int)systems.size() - rayCasting) : -1;
    for (ParticleSystem* system : systems)
    {
        // The job receives nothing but the system pointer, so the frame time travels on the system
        // itself.
        system->deltaTime = dt;
        const int group = system->rayBudget > 0 ? manager.worldCollisionJobGroup : manager.jobGroup;
        if (scheduler != nullptr)
            scheduler->SubmitJob(group, &UpdateFunction, system, nullptr);
        else
            UpdateFunction(system);
    }
    // The scripts' late update may move colliders: the ray-casting jobs finish first.
    if (scheduler != nullptr)
        scheduler->WaitForGroup(manager.worldCollisionJobGroup);
    manager.worldCollisionJobGroup = -1;
}

// Closes the frame opened by BeginUpdateAll. Further calls return at once until the next frame
// sets needSync, so code that needs finished particles can call it freely.
void ParticleSystem::SyncJobs()
{
    ParticleSystemManager& manager = GetParticleSystemManager();
    if (!manager.needSync)
        return;
    {
        PROFILER_AUTO(gParticleSystemWaitProfile, nullptr);
        if (JobScheduler* scheduler = GetJobScheduler())
            scheduler->WaitForGroup(manager.jobGroup);
        manager.jobGroup = -1;
    }
    // Cleared before the completion, which plays sub-emissions back into other systems: whatever
    // it reaches that waits for the jobs again finds them done.
    manager.needSync = false;
    if (GetFrameDeltaTime() < kMinimumFrameTime)
        return;
    dynamic_array<ParticleSystem*>& systems = manager.activeEmitters;
    // Walked by index with the size read anew each turn, so a system appended to the list while
    // sub-emissions are played back is completed too.
    for (size_t i = 0; i < systems.size(); ++i)
    {
        ParticleSystem& system = *systems[i];
        Update2(system, *system.readOnlyState, *system.state, false);
    }
}

// The order matters: jobs must be finished before collision events are read, and messages go out
// before finished systems are retired, so that the retire test sees whatever the handlers changed.
void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    dynamic_array<ParticleSystem*>& systems = GetParticleSystemManager().activeEmitters;
    // Message handlers may destroy systems, which changes the list: walk it by instance ID.
    dynamic_array<int32_t> senders(kMemTempAlloc);
    for (size_t i = 0; i < systems.size(); ++i)
    {
        ParticleSystem& system = *systems[i];
        // Systems that send messages keep their events for the second loop. For the others the
        // events are emptied, unless something else has declared that it uses them.
        if (system.IsActive() && system.collisionModule->collisionMessages)
            senders.push_back(system.GetInstanceID());
        else if (!system.particles.GetUsesCollisionEvents())
            system.particles.collisionEvents.Clear();
    }
    for (size_t i = 0; i < senders.size(); ++i)
    {
        // A system destroyed by an earlier handler is no longer found under its ID and is skipped.
        ParticleSystem* system = dynamic_instanceID_cast<ParticleSystem*>(senders[i]);
        if (system == nullptr)
            continue;
        system->particles.collisionEvents.SwapCollisionEventArrays();
        system->particles.collisionEvents.SendCollisionEvents(*system);
    }
    // A stopping system whose last particle has died is done.
    for (size_t i = 0; i < systems.size();)
    {
        ParticleSystem& system = *systems[i];
        if (system.particles.array_size() == 0 && system.state->playing && system.state->stopEmitting)
        {
            system.state->playing = false;
            system.RemoveFromManager();
            continue;
        }
        ++i;
    }
}

// Job entry point: variable steps, step-by-step simulation, and the ray budget assigned in
// BeginUpdateAll. It touches the system from a job thread, so the main thread has to go through
// SyncJobs before using the particles.
void* ParticleSystem::UpdateFunction(void* userData)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(userData);
    Update1(system, system.particles, system.deltaTime, false, false, system.rayBudget);
    return nullptr;
}

void ParticleSystem::Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool useProcedural, int rayBudget)
{
    // With recording off, Update0 allocates no command buffer. No jobs are started here, so
    // nothing has to be deferred.
    system.state->recordSubEmits = false;
    Update0(system, *system.readOnlyState, *system.state, dt, fixedTimeStep);
    Update1(system, system.particles, dt, fixedTimeStep, useProcedural, rayBudget);
    Update2(system, *system.readOnlyState, *system.state, fixedTimeStep);
}

// ---- the three stages ----

void ParticleSystem::Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, float dt, bool fixedTimeStep)
{
    // Read before TakeLocalToWorld overwrites the matrix. An emitter that moved 0.5 units in 0.02
    // s gets a velocity of 25 units per second. Systems that move with their transform get zero,
    // and a paused system or a tiny dt keeps the previous velocity rather than dividing by almost
    // nothing.
    const Vector3f previousPosition = state.localToWorld.GetPosition();
    system.TakeLocalToWorld();
    if (state.playing && dt > kMinimumFrameTime)
        state.emitterVelocity = readOnlyState.moveWithTransform ? Vector3f::zero : (state.localToWorld.GetPosition() - previousPosition) / dt;
    AddStagingBuffer(system);
    system.TakeRendererSettings();
    if (system.rendererMode == kParticleRenderModeMesh)
        ParticleSystemRenderer::SetUsesAxisOfRotationRec(system, true);
    // SimulateParticles integrates rotation only when the particles have rotational speeds, so the
    // array is requested here, before the modules that write to it run.
    if (system.rotationModule->enabled || system.rotationBySpeedModule->enabled)
        system.SetUsesRotationalSpeed();
    if (system.subModule->enabled)
    {
        const int births = system.subModule->GetSubEmitterTypeCount(kParticleSystemSubTypeBirth);
        if (births > 0)
            system.SetUsesEmitAccumulator(births);
    }

    // Whatever an earlier update left is given back before this frame's lists are made.
    state.ClearSubEmitterCommandBuffer();
    const int subEmitterCount = SetupSubEmitters(system, state);
    if (state.recordSubEmits && subEmitterCount > 0)
    {
        // Sized once from an upper estimate, so that recording never allocates in the job.
        const int64_t wanted = (int64_t)subEmitterCount * CalculateMaximumSubEmitterEmitCount(system, state, dt, fixedTimeStep);
        // Three sub-emitters with an estimate of 500 each want 1500 commands and get room for
        // 1024. The product is formed in 64 bits, so large estimates are capped instead of
        // wrapping around.
        const int capacity = (int)std::min<int64_t>(wanted, kMaxSubEmitterCommands);
        state.subEmitterCommands = static_cast<SubEmitterEmitCommand*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(SubEmitterEmitCommand) * (size_t)capacity, 16));
        state.subEmitterCommandsCapacity = capacity;
        state.numSubEmitterCommands = 0;
    }
    // The caches are built here, ahead of the job that uses them, and released in Update2.
    if (system.collisionModule->enabled)
        system.collisionModule->AllocateAndCache(readOnlyState, state);
    if (system.externalForcesModule->enabled)
        system.externalForcesModule->AllocateAndCache(readOnlyState, state);
}

void ParticleSystem::Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep, bool useProcedural, int rayBudget)
{
    PROFILER_AUTO(gParticleSystemUpdateJobProfile, nullptr);
    const ParticleSystemReadOnlyState& readOnlyState = *system.readOnlyState;
    ParticleSystemState& state = *system.state;
    state.rayBudget = rayBudget;
    // A negative or NaN speed fails the comparison and becomes zero, and an infinite one is cut to
    // the maximum. A non-finite d can therefore only come from the frame time or from overflow.
    const float speed = readOnlyState.speed > 0.0f ? std::min(readOnlyState.speed, kMaxPlaybackSpeed) : 0.0f;
    const float d = speed * dt;
    if (!std::isfinite(d))
        return;
    const float step = CalculateStep(d, fixedTimeStep);
    // Written as a negated comparison so that NaN is rejected as well. It also guarantees
    // Update1Incremental a positive step, by which that method divides.
    if (!(step >= kMinimumStep))
        return;

    if (state.playing)
    {
        state.accumulatedDt += d;
        // Distance emission counts the frame's whole travel at once. A stopped system or a
        // sub-emitter emits nothing of its own, whatever it travels.
        if (system.emissionModule.emissionData.m_Type == kEmissionTypeDistance && !state.stopEmitting)
        {
            // accumulatedDt already includes d. In a 5-second cycle at t = 4.98 with 0.05 s
            // accumulated, the end time is 0.03 when looping and 5 when not, so toT may be smaller
            // than state.t after a wrap.
            const float toT = CycleTime(readOnlyState, state.accumulatedDt + state.t);
            size_t numContinuous = 0;
            const size_t count = EmitFromModules(system, readOnlyState, state.emissionState, numContinuous, state.emitterVelocity, state.t, toT, d);
            StartParticles(system, particles, numContinuous, count, toT, d, 0);
        }
        Update1Incremental(system, readOnlyState, state, particles, 0, step, useProcedural);
        // In this mode the stepping above only moved the clocks and the emission records. The
        // particles themselves are produced here, once, for the final time.
        if (useProcedural)
            UpdateProcedural(system, readOnlyState, state, particles);
    }
    // Also reached when the system is not playing, so that bounds follow changes of settings or
    // particles made while it is paused.
    UpdateBounds(system, particles, state);
}

// Spends accumulatedDt in steps of equal length and leaves any remainder below one step for the
// next call. Particles before fromIndex are left out of the simulation; the frame update passes 0
// to include them all.
void ParticleSystem::Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float step, bool useProcedural)
{
    // The start delay eats the time first.
    if (state.delayT > 0.0f)
    {
        // Both results need the old value. With a delay of 0.05 s and 0.02 s accumulated, 0.03 s
        // of delay remains and no time is left to simulate; if 0.04 s arrives next, the delay ends
        // and 0.01 s is simulated.
        const float accumulated = state.accumulatedDt;
        state.accumulatedDt = std::max(0.0f, accumulated - state.delayT);
        state.delayT = std::max(0.0f, state.delayT - accumulated);
    }

    // Steps a frame may not finish are dropped: the update stays bounded.
    if (!(state.accumulatedDt <= step * (float)(kMaxSubStepsPerUpdate + 1)))
        state.accumulatedDt = step * (float)(kMaxSubStepsPerUpdate + 1);
    // How many steps follow the current one, handed to StartParticles. With 0.1 s accumulated and
    // a step of 0.03 s it starts at 2 and reaches 0 on the third and last step. The cap above
    // keeps the quotient within the range of an int.
    int stepsLeft = (int)(state.accumulatedDt / step) - 1;
    while (state.accumulatedDt >= step)
    {
        const float fromT = state.t;
        state.Tick(readOnlyState, step);
        const float toT = state.t;
        if (!readOnlyState.looping && state.t >= readOnlyState.lengthInSec)
        {
            // The effect has ended; its particles live on.
            state.stopped = true;
            // Playing stays true: the combination of playing and stopEmitting is what EndUpdateAll
            // looks for when it retires the system after its last particle.
            state.stopEmitting = true;
        }

        // Existing particles, or the ages of the records, advance before this step's emission. The
        // new ones would otherwise be aged by a whole step although they were born during it;
        // StartParticles receives the step length to place them in time itself.
        if (!useProcedural)
            UpdateModulesIncremental(system, readOnlyState, state, particles, fromIndex, step);
        else
            for (ParticleSystemEmitReplay& replay : state.emitReplay)
                replay.aliveTime += step;

        if (system.emissionModule.emissionData.m_Type != kEmissionTypeDistance && !state.stopEmitting)
        {
            size_t numContinuous = 0;
            const size_t count = EmitFromModules(system, readOnlyState, state.emissionState, numContinuous, state.emitterVelocity, fromT, toT, step);
            if (!useProcedural)
                StartParticles(system, particles, numContinuous, count, toT, step, stepsLeft);
            else
                StartParticlesProcedural(system, numContinuous, count, toT, step);
        }

        const float accumulated = state.accumulatedDt;
        state.accumulatedDt -= step;
        AddStagingBuffer(system);
        // Far from zero the step no longer changes the time left: what is left cannot be
        // simulated in steps of this size, and taking it as it is would never end.
        if (!(state.accumulatedDt < accumulated))
        {
            state.accumulatedDt = 0.0f;
            break;
        }
        // The next step's force lookup sees the bounds of this one.
        if (!useProcedural && state.accumulatedDt >= step && system.externalForcesModule->enabled)
            UpdateBounds(system, particles, state);
        --stepsLeft;
    }
}

void ParticleSystem::Update2(ParticleSystem& system, const ParticleSystemReadOnlyState&, ParticleSystemState& state, bool fixedTimeStep)
{
    // Playback has to come before the buffer is cleared, and after all jobs are done, since it
    // emits into other systems.
    if (state.numSubEmitterCommands > 0)
        PlaybackSubEmitterCommandBuffer(system, state, fixedTimeStep);
    state.ClearSubEmitterCommandBuffer();
    // Released without asking whether the modules are enabled, because one may have been switched
    // off since Update0 filled its cache.
    system.collisionModule->FreeCache(state);
    system.externalForcesModule->FreeCache(state);
    AddStagingBuffer(system);
    if (ParticleSystemRenderer* renderer = system.GetRenderer())
    {
        MinMaxAABB bounds;
        ParticleSystemRenderer::CombineBoundsRec(system, bounds, true);
        renderer->Update(AABB(bounds.GetCenter(), bounds.GetExtent()));
    }
}

// ---- one step ----

void ParticleSystem::UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    // The particle count is taken before simulation, which can remove particles. The later pass
    // therefore reads the count again instead of reusing this one.
    UpdateModulesPreSimulationIncremental(system, readOnlyState, state, particles, fromIndex, particles.array_size(), dt);
    SimulateParticles(readOnlyState, state, particles, fromIndex, dt);
    UpdateModulesPostSimulationIncremental(system, readOnlyState, state, particles, fromIndex, dt);
}

void ParticleSystem::UpdateModulesPreSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt)
{
    // Gravity and the per-step resets first: the modules after it add into the cleared values.
    system.initialModule.Update(readOnlyState, state, particles, fromIndex, toIndex, dt);
    if (system.rotationModule->enabled)
        system.rotationModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
    if (system.velocityModule->enabled)
        system.velocityModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
    if (system.forceModule->enabled)
        system.forceModule->Update(readOnlyState, state, particles, fromIndex, toIndex, dt);
    if (system.externalForcesModule->enabled)
        system.externalForcesModule->Update(readOnlyState, state, particles, fromIndex, toIndex, dt);
    // Runs after the modules that change velocity in this pass, so the limit applies to their
    // combined result, and before rotation by speed, which then sees the limited speed.
    if (system.clampVelocityModule->enabled)
        system.clampVelocityModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
    if (system.rotationBySpeedModule->enabled)
        system.rotationBySpeedModule->Update(readOnlyState, state, particles, fromIndex, toIndex);
}

void ParticleSystem::SimulateParticles(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    size_t count = particles.array_size();
    if (fromIndex >= count)
        return;
    // Every particle ages first: a particle moved into a dead one's slot is then seen aged, as
    // it would be were it aged on arrival.
    AddToEach(particles.lifetime.data() + fromIndex, count - fromIndex, -dt);
    for (size_t i = fromIndex; i < count;)
    {
        // A particle dies only below zero, so one with exactly zero left lives for one more step.
        // KillParticle lowers count and refills slot i from the end, which is why i stays put and
        // the newcomer is tested next.
        if (particles.lifetime[i] < 0.0f)
            KillParticle(readOnlyState, state, particles, i, count);
        else
            ++i;
    }
    // The array is cut once after the loop rather than at every death. Until then its tail holds
    // entries that no longer count.
    particles.array_resize(count);
    if (fromIndex >= count)
        return;

    // Three floats a particle, taken as one run of floats.
    const size_t moving = count - fromIndex;
    // Velocity already contains this step's gravity and forces, so the position moves with the new
    // velocity. The animated part is added to the movement but not stored in velocity, which keeps
    // it from building up over the steps.
    AddScaledSum(reinterpret_cast<float*>(particles.position.data() + fromIndex), reinterpret_cast<const float*>(particles.velocity.data() + fromIndex),
        reinterpret_cast<const float*>(particles.animatedVelocity.data() + fromIndex), moving * 3, dt);
    if (particles.usesRotationalSpeed)
        AddScaled(particles.rotation.data() + fromIndex, particles.rotationalSpeed.data() + fromIndex, moving, dt);
}

void ParticleSystem::UpdateModulesPostSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt)
{
    if (system.subModule->enabled)
        system.subModule->Update(readOnlyState, state, particles, fromIndex, particles.array_size(), dt);
    // Collision comes after movement because it has to judge the positions the particles have just
    // reached.
    if (system.collisionModule->enabled)
        system.collisionModule->Update(readOnlyState, state, particles, fromIndex, dt);
}

// ---- the render-time pass ----

void ParticleSystem::UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles, ParticleSystemParticlesTempData& tempData, size_t fromIndex, size_t toIndex)
{
    // The render modules modify these copies, never the simulated values. Working on the originals
    // would apply a color or size curve again on every draw.
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        tempData.color[i] = particles.color[i];
        tempData.size[i] = particles.size[i];
    }
    if (system.colorModule->enabled)
        system.colorModule->Update(particles, tempData.color, fromIndex, toIndex);
    if (system.colorBySpeedModule->enabled)
        system.colorBySpeedModule->Update(particles, tempData.color, fromIndex, toIndex);
    if (system.sizeModule->enabled)
        system.sizeModule->Update(particles, tempData.size, fromIndex, toIndex);
    if (system.sizeBySpeedModule->enabled)
        system.sizeBySpeedModule->Update(particles, tempData.size, fromIndex, toIndex);
    // Swizzling comes after the color modules, which work on the usual channel order.
    if (GetGraphicsCaps().needsToSwizzleVertexColors && fromIndex < toIndex)
        for (size_t i = fromIndex; i < toIndex; ++i)
            tempData.color[i] = SwizzleColorForPlatform(tempData.color[i]);

    if (system.uvModule->enabled)
    {
        if (tempData.sheetIndex == nullptr)
        {
            // The renderer frees it; earlier systems of the same draw have no sheet frame.
            const size_t entries = std::max<size_t>((size_t)tempData.particleCount, toIndex);
            // The new memory is uninitialized, so each range has to be written by someone. If this
            // system covers entries 100 to 149, the fill below zeroes 0 to 99, the module writes
            // its own range, and later systems without the module zero theirs in the else branch.
            tempData.sheetIndex = static_cast<float*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(float) * entries, 16));
            std::fill(tempData.sheetIndex, tempData.sheetIndex + fromIndex, 0.0f);
        }
        system.uvModule->Update(particles, tempData.sheetIndex, fromIndex, toIndex);
    }
    else if (tempData.sheetIndex != nullptr)
        std::fill(tempData.sheetIndex + fromIndex, tempData.sheetIndex + toIndex, 0.0f);
}

// ---- bounds ----

void ParticleSystem::UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles, ParticleSystemState& state)
{
    const size_t count = particles.array_size();
    if (count == 0)
    {
        // Without particles the box collapses to a point at zero and gets no size margin.
        state.minMaxAABB = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    const bool stretched = system.rendererMode == kParticleRenderModeStretch;
    MinMaxAABB bounds;
    if (stretched || !CheckSupportsProcedural(system))
    {
        for (size_t i = 0; i < count; ++i)
            bounds.Encapsulate(particles.position[i]);
        // A stretched particle trails behind its position.
        if (stretched)
            for (size_t i = 0; i < count; ++i)
            {
                // The speed cancels the length of the velocity in the size term. At velocity 4,
                // velocity scale 0.1, length scale 2 and size 0.5, the tail lies 4 * (0.1 + 1 / 4)
                // = 1.4 units behind. Nearly motionless particles are skipped, as the division
                // would blow up.
                const float speedSqr = SqrMagnitude(particles.velocity[i] + particles.animatedVelocity[i]);
                if (speedSqr > 0.00001f)
                    bounds.Encapsulate(particles.position[i] - particles.velocity[i] * (system.rendererVelocityScale + system.rendererLengthScale * particles.size[i] / std::sqrt(speedSqr)));
            }
    }
    else
    {
        // Estimated from the settings alone: as far as the fastest particle can travel from the
        // emitter in the longest lifetime, falling all the while.
        const InitialModule& initial = system.initialModule;
        const float lifetime = initial.startLifetime.FindMax();
        // Both ends of the range are needed because a start speed may be negative. Speeds from 2
        // to 5 over a 3-second lifetime reach 6 and 15 along z, and since the box starts as a
        // point at zero it spans 0 to 15.
        const Vector2f speed = initial.startSpeed.FindMinMax();
        bounds = MinMaxAABB(Vector3f::zero, Vector3f::zero);
        bounds.Encapsulate(Vector3f(0.0f, 0.0f, speed.x * lifetime));
        bounds.Encapsulate(Vector3f(0.0f, 0.0f, speed.y * lifetime));
        if (system.shapeModule.enabled)
            system.shapeModule.CalculateProceduralBounds(bounds, state.emitterScale, Vector2f(speed.x * lifetime, speed.y * lifetime));
        // The distance fallen is half of gravity times lifetime squared: 9.81 down over 3 seconds
        // gives about 44.1 units. Only the side toward which particles fall is extended, because
        // they start with no fall at all.
        const Vector3f fall = initial.GetGravity(*system.readOnlyState, state) * (lifetime * lifetime * 0.5f);
        bounds.m_Min += Min(fall, Vector3f::zero);
        bounds.m_Max += Max(fall, Vector3f::zero);
        // The reach of this module is added to both corners rather than merged into the box, since
        // its displacement comes on top of the movement already covered. The force module is
        // handled the same way.
        if (system.velocityModule->enabled)
        {
            MinMaxAABB reach;
            system.velocityModule->CalculateProceduralBounds(reach, state.localToWorld, lifetime);
            bounds.m_Min += reach.m_Min;
            bounds.m_Max += reach.m_Max;
        }
        if (system.forceModule->enabled)
        {
            MinMaxAABB reach;
            system.forceModule->CalculateProceduralBounds(reach, state.localToWorld, lifetime);
            bounds.m_Min += reach.m_Min;
            bounds.m_Max += reach.m_Max;
        }
    }

    // Half the diagonal of the largest quad, or the largest particle given from outside.
    float margin = system.initialModule.startSize.FindMax() * 0.71f;
    if (system.sizeModule->enabled)
        margin *= system.sizeModule->curve.FindMax();
    if (system.sizeBySpeedModule->enabled)
        margin *= system.sizeBySpeedModule->curve.FindMax();
    margin = std::max(margin, state.maxSize);
    bounds.m_Min -= Vector3f(margin, margin, margin);
    bounds.m_Max += Vector3f(margin, margin, margin);
    state.minMaxAABB = bounds;
}

// ---- the ray budget ----

void ParticleSystem::AssignRayBudgets()
{
    dynamic_array<ParticleSystem*>& systems = GetParticleSystemManager().activeEmitters;
    // Depends on framesUntilRays, which must stay unchanged until both sharing passes are over;
    // that is why the countdown loop comes last.
    const auto isSharer = [](const ParticleSystem& system) { return SystemWannaRayCast(system) && !TracesEveryParticle(*system.collisionModule); };
    int sharers = 0;
    for (ParticleSystem* system : systems)
    {
        const int quality = system->collisionModule->quality;
        if (quality != system->lastCollisionQuality)
        {
            // A change of quality restarts the countdown. A system switched to level 2 counts 4,
            // 3, 2, 1 and casts rays in the frame that finds 0, then starts over at 4. Other
            // levels stay at 0 and have their turn every frame.
            system->framesBetweenRays = quality == 2 ? kLowQualityFramesBetweenRays : 0;
            system->framesUntilRays = system->framesBetweenRays;
            system->lastCollisionQuality = quality;
        }
        system->rayBudget = 0;
        if (!SystemWannaRayCast(*system))
            continue;
        if (TracesEveryParticle(*system->collisionModule))
            system->rayBudget = (int32_t)system->particles.array_size();
        else
            ++sharers;
    }

    if (sharers > 0)
    {
        int budget = GetParticleRaycastBudget();
        // With a budget of 100 and sharers of 10, 60 and 80 particles, each share is 33. The first
        // pass grants 10, 33 and 33, and the remaining 24 go to the second system, which ends with
        // 57. If the budget is smaller than the number of sharers, the share is 0 and the second
        // pass hands out everything in list order.
        const int share = std::max(0, budget / sharers);
        for (ParticleSystem* system : systems)
            if (isSharer(*system))
            {
                system->rayBudget = std::min(share, (int)system->particles.array_size());
                budget = std::max(0, budget - system->rayBudget);
            }
        // What the small systems left goes to the first systems that can use it.
        for (ParticleSystem* system : systems)
            if (isSharer(*system))
            {
                // Never negative, as the first pass granted no more rays than there are particles
                // and the budget is kept at zero or above.
                const int extra = std::min((int)system->particles.array_size() - system->rayBudget, budget);
                system->rayBudget += extra;
                budget -= extra;
            }
    }
    // The countdowns run every frame, also without a sharer: a lone low-quality system must
    // still reach its frame.
    for (ParticleSystem* system : systems)
    {
        if (system->framesUntilRays != 0)
            system->framesUntilRays -= 1;
        else
            system->framesUntilRays = system->framesBetweenRays;
    }
}

// Meaningful once AssignRayBudgets has run for the frame. It asks for the granted budget and not
// for the countdown, which has already moved on by then.
bool ParticleSystem::SystemWillRayCast(const ParticleSystem& system)
{
    return CastsRays(system) && system.rayBudget > 0;
}

bool ParticleSystem::SystemWannaRayCast(const ParticleSystem& system)
{
    return CastsRays(system) && system.framesUntilRays == 0;
}

// ---- the closed-form path ----

bool ParticleSystem::DetermineSupportsProcedural(const ParticleSystem& system)
{
    // The closed form needs a position that follows from age and settings alone. That rules out
    // particles left behind by a moving emitter, whose place depends on its past path, and modules
    // whose effect depends on earlier steps, such as collision or velocity limits.
    const int16_t lifetimeState = system.initialModule.startLifetime.minMaxState;
    bool supports = system.readOnlyState->moveWithTransform
        && (lifetimeState == kMinMaxStateConstant || lifetimeState == kMinMaxStateCurve)
        && system.emissionModule.emissionData.m_Type != kEmissionTypeDistance
        && !system.externalForcesModule->enabled && !system.clampVelocityModule->enabled && !system.rotationBySpeedModule->enabled
        && !system.collisionModule->enabled && !system.subModule->enabled;
    const auto curveSupports = [](const MinMaxCurve& curve) { return CurvesSupportProcedural(curve.GetAnimationCurves(), curve.minMaxState); };
    if (supports && system.rotationModule->enabled)
        supports = curveSupports(system.rotationModule->curve);
    if (supports && system.velocityModule->enabled)
        supports = curveSupports(system.velocityModule->x) && curveSupports(system.velocityModule->y) && curveSupports(system.velocityModule->z);
    // A force drawn anew every frame has no fixed curve to integrate, so it rules out the closed
    // form even when its curves would qualify.
    if (supports && system.forceModule->enabled)
        supports = curveSupports(system.forceModule->x) && curveSupports(system.forceModule->y) && curveSupports(system.forceModule->z) && !system.forceModule->randomizePerFrame;
    return supports;
}

bool ParticleSystem::CheckSupportsProcedural(const ParticleSystem& system)
{
    if (system.rendererMode == kParticleRenderModeStretch)
        return false;
    // The stored result can be overridden by invalidateProcedural without being recomputed. The
    // render mode is checked separately above because it is not part of
    // DetermineSupportsProcedural.
    return system.state->supportsProcedural && !system.state->invalidateProcedural;
}

void ParticleSystem::UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles)
{
    // Every particle is generated again from the records, so nothing written to the array since
    // the last call survives, and a record's particles start wherever the previous record's ended.
    particles.array_resize(0);
    const Matrix4x4f& emitterMatrix = readOnlyState.moveWithTransform ? Matrix4x4f::identity : state.localToWorld;
    const Vector3f gravity = system.initialModule.GetGravity(readOnlyState, state);
    dynamic_array<ParticleSystemEmitReplay>& replays = state.emitReplay;
    for (size_t r = 0; r < replays.size();)
    {
        const ParticleSystemEmitReplay& replay = replays[r];
        const size_t first = particles.array_size();
        system.initialModule.GenerateProcedural(readOnlyState, state, particles, replay);
        if (system.shapeModule.enabled)
            system.shapeModule.Start(readOnlyState, state, particles, emitterMatrix, first, replay.time);
        const size_t count = particles.array_size();
        // A record whose particles have all died is dropped; its slot takes the last record.
        if (count == first)
        {
            replays[r] = replays.back();
            replays.pop_back();
            continue;
        }
        // Start speed is looked up at the moment of emission, not at the current time: a record
        // emitted 1 second into a 5-second cycle uses 0.2 for its whole life.
        const float normalizedTime = replay.time / readOnlyState.lengthInSec;
        for (size_t i = first; i < count; ++i)
        {
            const size_t c = i - first;
            // Velocity holds the starting direction until here. The speed is picked from the
            // particle's seed, so repeated rebuilds give it the same value.
            particles.velocity[i] *= system.initialModule.EvaluateStartSpeed(normalizedTime, particles.randomSeed[i]);
            // Continuous particles are spread by the emission gap, while the rest of the record
            // shares one age. With offset 0.5, gap 0.1 and 0.3 s alive, the continuous particle at
            // index 2 is 2.5 * 0.1 + 0.3 = 0.55 s old; a particle at or past numContinuous is 0.3
            // s old.
            const float age = (replay.emissionOffset + (float)c) * replay.emissionGap * (c < replay.numContinuous ? 1.0f : 0.0f) + replay.aliveTime;
            // Uses the start velocity, so gravity may be added to velocity only afterwards; the
            // other order would count the fall too often. At age 2 with an upward speed of 5 and
            // gravity of -9.81, the height changes by 10 - 19.62 = -9.62.
            particles.position[i] += particles.velocity[i] * age + gravity * (age * age * 0.5f);
            particles.velocity[i] += gravity * age;
        }
        ++r;
    }
    // These run once over the particles of all records, after start speed and gravity have been
    // applied.
    if (system.rotationModule->enabled)
        system.rotationModule->UpdateProcedural(state, particles);
    if (system.velocityModule->enabled)
        system.velocityModule->UpdateProcedural(readOnlyState, state, particles);
    if (system.forceModule->enabled)
        system.forceModule->UpdateProcedural(readOnlyState, state, particles);
}
