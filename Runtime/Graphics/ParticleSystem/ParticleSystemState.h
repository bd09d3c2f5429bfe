// The two states of a particle system: the stored timing settings (duration, delay, speed, seed,
// looping, prewarm, play on awake, simulation space) and the run-time state handed to every
// module call (playback, culling, transforms, bounds, this frame's sub-emitter lists and
// caches); with the emission accumulator and the records of sub-emissions and closed-form
// emissions they carry.
#pragma once

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Plane;
struct ParticleSystemSubEmitterData;
struct ParticleSystemExternalCachedForce;

struct ParticleSystemReadOnlyState
{
    ParticleSystemReadOnlyState();

    // Applies the stored limits; runs after every transfer.
    void CheckConsistency();

    float lengthInSec;
    float startDelay;
    float speed;
    // 0: a fresh seed from the global counter at each reseed.
    uint32_t randomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    // Simulation in the system's local space (true) or in world space.
    bool moveWithTransform;

    // Stored inline in the particle system; the four bools end on a four-byte boundary.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(lengthInSec);
        TRANSFER(startDelay);
        TRANSFER(speed);
        TRANSFER(randomSeed);
        TRANSFER(looping);
        TRANSFER(prewarm);
        TRANSFER(playOnAwake);
        TRANSFER(moveWithTransform);
    }
};

// The emission carried from step to step.
struct ParticleSystemEmissionState
{
    // The fraction of a step between two continuously emitted particles.
    float particleSpacing = 0.0f;
    float toEmitAccumulator = 0.0f;
};

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2
};

// One sub-emission recorded in a job, emitted on the main thread.
struct SubEmitterEmitCommand
{
    ParticleSystemEmissionState emissionState;
    Vector3f position;
    Vector3f velocity;
    int32_t subEmitterType;
    int32_t subEmitterIndex;
    int32_t particlesToEmit;
    int32_t numContinuous;
    float deltaTime;
    float parentT;
    // Time since recording; grows with the parent's ticks.
    float timeAlive;
};

// One emission step of the closed-form path.
struct ParticleSystemEmitReplay
{
    float time;
    float aliveTime;
    float emissionOffset;
    float emissionGap;
    int32_t particlesToEmit;
    uint64_t numContinuous;
    uint32_t randomSeed;
};

struct ParticleSystemState
{
    ParticleSystemState();
    ~ParticleSystemState();
    ParticleSystemState(const ParticleSystemState&) = delete;
    ParticleSystemState& operator=(const ParticleSystemState&) = delete;

    // Advances playback by dt and ages the recorded commands; a looping system wraps once per
    // tick at most, another stops at its duration.
    void Tick(const ParticleSystemReadOnlyState& readOnlyState, float dt);
    // Frees this frame's sub-emitter lists and command buffer.
    void ClearSubEmitterCommandBuffer();

    float accumulatedDt;
    float delayT;
    bool playing;
    bool stopped;
    bool stopEmitting;
    int64_t rayBudget;
    uint64_t nextParticleToTrace;
    bool isSubEmitter;
    bool recordSubEmits;
    bool supportsProcedural;
    bool invalidateProcedural;
    bool culled;
    double cullTime;
    int32_t numLoops;
    // The transform's placement without scale, taken each frame, and its inverse.
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity;
    Vector3f emitterScale;
    // Bounds of the particles in simulation space.
    MinMaxAABB minMaxAABB;
    // The largest size of a particle given from outside.
    float maxSize;
    // Playback time within the current loop.
    float t;

    ParticleSystemSubEmitterData* subEmitterBirthData;
    int32_t numSubEmitterBirthData;
    ParticleSystemSubEmitterData* subEmitterCollisionData;
    int32_t numSubEmitterCollisionData;
    ParticleSystemSubEmitterData* subEmitterDeathData;
    int32_t numSubEmitterDeathData;
    // Owned by the external-forces module between its allocate and free calls.
    ParticleSystemExternalCachedForce* cachedForces;
    int32_t numCachedForces;
    // Owned by the collision module between its allocate and free calls.
    Plane* cachedCollisionData;
    int32_t numCachedCollisionData;
    SubEmitterEmitCommand* subEmitterCommands;
    int32_t numSubEmitterCommands;
    int32_t subEmitterCommandsCapacity;
    dynamic_array<ParticleSystemEmitReplay> emitReplay;
    ParticleSystemEmissionState emissionState;

    // Not stored: every transfer of the run-time state does nothing.
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}
};
