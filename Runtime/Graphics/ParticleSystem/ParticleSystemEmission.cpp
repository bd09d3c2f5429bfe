// Starting particles: the particle limit, the start modules with the pre-simulation of each new
// particle for the part of the step since its emission, emission asked for by scripts and
// particles given by them, and sub-emitters: their per-frame lists, the recording of their
// emissions in a job and the playback on the main thread.
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// Catching up a recorded emission's age needs a fixed step longer than this.
const float kMinimumCatchUpStep = 0.0001f;

// One birth, collision or death list of the frame, copied from its systems, which from now on
// are driven by their parent only.
ParticleSystemSubEmitterData* MakeSubEmitterList(ParticleSystem* const* systems, int count)
{
    if (count == 0)
        return nullptr;
    ParticleSystemSubEmitterData* list = static_cast<ParticleSystemSubEmitterData*>(KORVA_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ParticleSystemSubEmitterData) * (size_t)count, 16));
    for (int i = 0; i < count; ++i)
    {
        ParticleSystem& system = *systems[i];
        const ParticleSystemReadOnlyState& readOnlyState = system.GetReadOnlyState();
        ParticleSystemSubEmitterData* data = new (&list[i]) ParticleSystemSubEmitterData();
        data->emissionData = system.GetEmissionModule().GetEmissionData();
        data->startDelay = readOnlyState.startDelay;
        data->lengthInSec = readOnlyState.looping ? FLT_MAX : readOnlyState.lengthInSec;
        data->emitter = &system;
        ParticleSystemState& state = system.GetState();
        state.stopEmitting = true;
        state.invalidateProcedural = true;
        state.isSubEmitter = true;
    }
    return list;
}

// The placement of a sub-emission: at the recorded point, its z axis along the recorded
// velocity.
Matrix4x4f CalculateSubEmitterMatrix(const SubEmitterEmitCommand& command)
{
    const float speed = Magnitude(command.velocity);
    const Vector3f direction = speed > 1e-5f ? command.velocity / speed : Vector3f::zero;
    // The up vector turns towards y as the direction turns towards z, so that it never runs
    // along the direction.
    const float towardsY = std::fabs(Dot(direction, Vector3f::zAxis));
    const Vector3f up = Vector3f::zAxis * (1.0f - towardsY) + Vector3f::yAxis * towardsY;
    Quaternionf rotation;
    if (!LookRotationToQuaternion(direction, up, &rotation))
        rotation = Quaternionf::identity;
    Matrix4x4f matrix;
    matrix.SetTR(command.position, rotation);
    return matrix;
}
}

// ---- starting particles ----

size_t ParticleSystem::AddNewParticles(ParticleSystemParticles& storage, size_t count) const
{
    const size_t previous = storage.array_size();
    const size_t wanted = previous + count;
    const size_t size = std::min(GetParticleLimit(), wanted);
    storage.array_resize(size);
    return std::min(size, previous);
}

void ParticleSystem::StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemEmissionState& emissionState, const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix, ParticleSystemParticles& storage, size_t fromIndex, float dt, float t, int frameOffset, size_t numContinuous)
{
    system.initialModule.Start(readOnlyState, state, storage, emitterMatrix, fromIndex, t);
    if (system.shapeModule.enabled)
        system.shapeModule.Start(readOnlyState, state, storage, emitterMatrix, fromIndex, t);

    size_t count = storage.array_size();
    const float normalizedTime = t / readOnlyState.lengthInSec;
    const Vector3f inherited = emitterVelocity * system.initialModule.inheritVelocity;
    for (size_t i = fromIndex; i < count; ++i)
    {
        storage.velocity[i] *= system.initialModule.EvaluateStartSpeed(normalizedTime, storage.randomSeed[i]);
        storage.velocity[i] += inherited;
    }

    // Each continuous particle was emitted its share of the step before the step's end and has
    // lived that long; burst particles start at the end of the step.
    size_t j = 0;
    for (size_t k = fromIndex; k < count;)
    {
        const float fraction = j < numContinuous ? std::clamp((emissionState.toEmitAccumulator + (float)j) * emissionState.particleSpacing, 0.0f, 1.0f) : 0.0f;
        const float lived = fraction * dt;
        UpdateModulesPreSimulationIncremental(system, readOnlyState, state, storage, k, k + 1, lived);
        // Back to where the emitter was when the particle left it.
        storage.position[k] -= emitterVelocity * ((fraction + (float)frameOffset) * dt);
        storage.lifetime[k] -= lived;
        if (storage.lifetime[k] < 0.0f)
        {
            // The last particle takes the slot and the same share of the step.
            KillParticle(readOnlyState, state, storage, k, count);
            continue;
        }
        storage.position[k] += (storage.velocity[k] + storage.animatedVelocity[k]) * lived;
        if (storage.usesRotationalSpeed)
            storage.rotation[k] += storage.rotationalSpeed[k] * lived;
        if (system.subModule->enabled)
            system.subModule->Update(readOnlyState, state, storage, k, k + 1, lived);
        ++k;
        ++j;
    }
    storage.array_resize(count);
}

void ParticleSystem::StartParticles(ParticleSystem& system, ParticleSystemParticles& storage, size_t numContinuous, size_t count, float t, float dt, int frameOffset)
{
    if (count == 0)
        return;
    ParticleSystemState& state = *system.state;
    const size_t first = system.AddNewParticles(storage, count);
    const Matrix4x4f& emitterMatrix = system.readOnlyState->moveWithTransform ? Matrix4x4f::identity : state.localToWorld;
    StartModules(system, *system.readOnlyState, state, state.emissionState, state.emitterVelocity, emitterMatrix, storage, first, dt, t, frameOffset, numContinuous);
}

void ParticleSystem::StartParticlesProcedural(ParticleSystem& system, size_t numContinuous, size_t count, float t, float dt)
{
    ParticleSystemState& state = *system.state;
    size_t existing = 0;
    for (const ParticleSystemEmitReplay& replay : state.emitReplay)
        existing += (size_t)std::max(0, replay.particlesToEmit);
    const size_t total = std::min(system.GetParticleLimit(), count + existing);
    if (total == existing)
        return;
    ParticleSystemEmitReplay replay;
    replay.time = t;
    replay.aliveTime = 0.0f;
    replay.emissionOffset = state.emissionState.toEmitAccumulator;
    replay.emissionGap = state.emissionState.particleSpacing * dt;
    // A limit lowered below the records already kept records a negative count, which generates
    // nothing.
    replay.particlesToEmit = (int32_t)((int64_t)total - (int64_t)existing);
    replay.numContinuous = numContinuous;
    replay.randomSeed = 0;
    state.emitReplay.push_back(replay);
}

size_t ParticleSystem::EmitFromModules(const ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemEmissionState& emissionState, size_t& numContinuous, const Vector3f& velocity, float fromT, float toT, float dt)
{
    numContinuous = 0;
    if (!system.emissionModule.enabled)
        return 0;
    return EmitFromData(emissionState, numContinuous, system.emissionModule.GetEmissionData(), velocity, fromT, toT, dt, readOnlyState.lengthInSec);
}

size_t ParticleSystem::EmitFromData(ParticleSystemEmissionState& emissionState, size_t& numContinuous, const ParticleSystemEmissionData& emissionData, const Vector3f& velocity, float fromT, float toT, float dt, float length)
{
    size_t amount = 0;
    EmissionModule::Emit(emissionState, amount, numContinuous, emissionData, velocity, fromT, toT, dt, length);
    return amount;
}

// ---- emission from scripts ----

void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    if (IsActive())
        KeepUpdating();
    // Started where the transform is now, whatever the last frame took.
    const Matrix4x4f savedLocalToWorld = state->localToWorld;
    const Matrix4x4f savedWorldToLocal = state->worldToLocal;
    const Vector3f savedScale = state->emitterScale;
    TakeLocalToWorld();
    const size_t first = AddNewParticles(particles, (size_t)count);
    const Matrix4x4f& emitterMatrix = readOnlyState->moveWithTransform ? Matrix4x4f::identity : state->localToWorld;
    StartModules(*this, *readOnlyState, *state, state->emissionState, state->emitterVelocity, emitterMatrix, particles, first, 0.0f, state->t, 0, 0);
    state->localToWorld = savedLocalToWorld;
    state->worldToLocal = savedWorldToLocal;
    state->emitterScale = savedScale;
}

void ParticleSystem::EmitParticleExternal(ParticleSystemParticle& particle)
{
    state->invalidateProcedural = true;
    particle.lifetime = std::min(particle.lifetime, particle.startLifetime);
    state->maxSize = std::max(state->maxSize, particle.size);
    if (!(particle.lifetime > 0.0f))
        return;
    if (IsActive())
        KeepUpdating();
    particles.AddParticle(particle);
    if (!state->playing)
    {
        TakeRendererSettings();
        UpdateBounds(*this, particles, *state);
    }
}

void ParticleSystem::SetParticlesExternal(ParticleSystemParticle* records, int count)
{
    const size_t recordCount = count > 0 ? (size_t)count : 0;
    state->invalidateProcedural = true;
    for (size_t i = 0; i < recordCount; ++i)
    {
        records[i].lifetime = std::min(records[i].lifetime, records[i].startLifetime);
        state->maxSize = std::max(state->maxSize, records[i].size);
    }
    AllocateAllStructuresOfArrays();
    particles.array_resize(recordCount);
    particles.CopyFromArrayAOS(records, (int)recordCount);
    size_t alive = recordCount;
    for (size_t i = 0; i < alive;)
    {
        if (particles.lifetime[i] < 0.0f)
            KillParticle(*readOnlyState, *state, particles, i, alive);
        else
            ++i;
    }
    particles.array_resize(alive);
    if (!state->playing)
    {
        TakeRendererSettings();
        UpdateBounds(*this, particles, *state);
    }
}

void ParticleSystem::GetParticlesExternal(ParticleSystemParticle* records, int count)
{
    AllocateAllStructuresOfArrays();
    particles.CopyToArrayAOS(records, count);
}

// ---- deaths and sub-emissions ----

void ParticleSystem::KillParticle(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t index, size_t& count)
{
    for (int i = 0; i < state.numSubEmitterDeathData; ++i)
    {
        ParticleSystemEmissionState emissionState;
        RecordEmit(emissionState, state.subEmitterDeathData[i], readOnlyState, state, particles, kParticleSystemSubTypeDeath, i, index, 0.0f, kDeathEmissionTime, 1.0f);
    }
    particles.element_assign(index, count - 1);
    count -= 1;
}

void ParticleSystem::CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t index)
{
    position = particles.position[index];
    velocity = particles.velocity[index] + particles.animatedVelocity[index];
    if (readOnlyState.moveWithTransform)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
}

void ParticleSystem::RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& subEmitter, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemParticles& particles, int subType, int subEmitterIndex, size_t particleIndex, float t, float dt, float length)
{
    SubEmitterEmitCommand command;
    CalculatePositionAndVelocity(command.position, command.velocity, readOnlyState, state, particles, particleIndex);
    size_t numContinuous = 0;
    const size_t count = EmitFromData(emissionState, numContinuous, subEmitter.emissionData, command.velocity, t, std::min(length, t + dt), dt, length);
    if (count == 0)
        return;
    command.emissionState = emissionState;
    command.subEmitterType = subType;
    command.subEmitterIndex = subEmitterIndex;
    command.particlesToEmit = (int32_t)std::min<size_t>(count, INT32_MAX);
    command.numContinuous = (int32_t)std::min<size_t>(numContinuous, INT32_MAX);
    command.deltaTime = dt;
    command.parentT = t;
    command.timeAlive = 0.0f;
    if (state.recordSubEmits)
    {
        // A job writes only its own buffer; once it is full the frame's later sub-emissions are
        // dropped.
        if (state.numSubEmitterCommands < state.subEmitterCommandsCapacity)
            state.subEmitterCommands[state.numSubEmitterCommands++] = command;
        return;
    }
    Emit(*subEmitter.emitter, command, kParticleSystemEmitModeStaging);
}

int ParticleSystem::SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state)
{
    if (!system.subModule->enabled)
        return 0;
    ParticleSystem* systems[2];
    state.numSubEmitterBirthData = system.subModule->GetSubEmitterPtrsBirth(systems);
    state.subEmitterBirthData = MakeSubEmitterList(systems, state.numSubEmitterBirthData);
    state.numSubEmitterCollisionData = system.subModule->GetSubEmitterPtrsCollision(systems);
    state.subEmitterCollisionData = MakeSubEmitterList(systems, state.numSubEmitterCollisionData);
    state.numSubEmitterDeathData = system.subModule->GetSubEmitterPtrsDeath(systems);
    state.subEmitterDeathData = MakeSubEmitterList(systems, state.numSubEmitterDeathData);
    return state.numSubEmitterBirthData + state.numSubEmitterCollisionData + state.numSubEmitterDeathData;
}

int ParticleSystem::CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& state, float dt, bool fixedTimeStep)
{
    const ParticleSystemReadOnlyState& readOnlyState = *system.readOnlyState;
    // Unlike the simulation's steps, these follow the frame time unscaled.
    const float step = CalculateStep(dt, fixedTimeStep);
    int64_t count = (int64_t)system.particles.array_size();
    int64_t sum = 0;
    if (step > 0.0f && dt >= step)
    {
        // A copy: the system's own emission carries on from where it is.
        ParticleSystemEmissionState emissionState;
        float remaining = dt;
        float fromT = state.t;
        for (;;)
        {
            const float before = remaining;
            remaining -= step;
            float toT = fromT + (dt - remaining);
            float emissionStep = step;
            if (readOnlyState.looping)
                toT = std::fmod(toT, readOnlyState.lengthInSec);
            else
            {
                toT = std::min(toT, readOnlyState.lengthInSec);
                emissionStep = toT - fromT;
            }
            size_t numContinuous = 0;
            count += (int64_t)EmitFromModules(system, readOnlyState, emissionState, numContinuous, state.emitterVelocity, fromT, toT, emissionStep);
            sum += count;
            // Enough for the command buffer's cap, and a step that no longer changes the time
            // left would repeat for ever.
            if (remaining < step || !(remaining < before) || sum > INT32_MAX)
                break;
            fromT = toT;
        }
    }
    return (int)std::min<int64_t>(count + sum + 5, INT32_MAX);
}

void ParticleSystem::PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& state, bool)
{
    ParticleSystem* births[2];
    ParticleSystem* collisions[2];
    ParticleSystem* deaths[2];
    const int birthCount = system.subModule->GetSubEmitterPtrsBirth(births);
    const int collisionCount = system.subModule->GetSubEmitterPtrsCollision(collisions);
    const int deathCount = system.subModule->GetSubEmitterPtrsDeath(deaths);
    for (int i = 0; i < state.numSubEmitterCommands; ++i)
    {
        const SubEmitterEmitCommand& command = state.subEmitterCommands[i];
        ParticleSystem* const* targets = nullptr;
        int targetCount = 0;
        switch (command.subEmitterType)
        {
        case kParticleSystemSubTypeBirth:
            targets = births;
            targetCount = birthCount;
            break;
        case kParticleSystemSubTypeCollision:
            targets = collisions;
            targetCount = collisionCount;
            break;
        case kParticleSystemSubTypeDeath:
            targets = deaths;
            targetCount = deathCount;
            break;
        default:
            break;
        }
        if (command.subEmitterIndex >= 0 && command.subEmitterIndex < targetCount && targets[command.subEmitterIndex] != nullptr)
            Emit(*targets[command.subEmitterIndex], command, kParticleSystemEmitModeMain);
    }
    state.numSubEmitterCommands = 0;
}

void ParticleSystem::Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, int emitMode)
{
    if (command.particlesToEmit < 1)
        return;
    const ParticleSystemReadOnlyState& readOnlyState = *target.readOnlyState;
    ParticleSystemState& state = *target.state;
    Matrix4x4f emitterMatrix = CalculateSubEmitterMatrix(command);
    Vector3f velocity = command.velocity;
    if (readOnlyState.moveWithTransform)
    {
        Matrix4x4f local;
        MultiplyMatrices3x4(state.worldToLocal, emitterMatrix, local);
        emitterMatrix = local;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    const float t = readOnlyState.looping ? std::fmod(command.parentT, readOnlyState.lengthInSec) : command.parentT;

    ParticleSystemParticles& storage = emitMode == kParticleSystemEmitModeMain ? target.particles : target.particlesStaging;
    const size_t first = target.AddNewParticles(storage, (size_t)command.particlesToEmit);
    StartModules(target, readOnlyState, state, command.emissionState, velocity, emitterMatrix, storage, first, command.deltaTime, t, 0, (size_t)std::max(0, command.numContinuous));
    if (first == 0 && target.IsActive())
        target.KeepUpdating();

    // Particles recorded earlier in the frame are aged by the time since.
    const float fixedStep = GetTimeManager().GetFixedDeltaTime();
    if (fixedStep > kMinimumCatchUpStep)
        for (float timeAlive = command.timeAlive; timeAlive >= fixedStep; timeAlive -= fixedStep)
            UpdateModulesIncremental(target, readOnlyState, state, storage, first, fixedStep);
}

void ParticleSystem::AddStagingBuffer(ParticleSystem& system)
{
    ParticleSystemParticles& staging = system.particlesStaging;
    const size_t count = staging.array_size();
    if (count == 0)
        return;
    ParticleSystemParticles& particles = system.particles;
    const size_t at = particles.array_size();
    particles.array_resize(at + count);
    particles.array_merge_preallocated(staging, (int)at, particles.usesAxisOfRotation, particles.numEmitAccumulators > 0);
    staging.array_resize(0);
}
