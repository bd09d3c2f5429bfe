// ParticleSystem: the component with class ID 198 that simulates one particle effect on its game
// object. It owns two particle storages, the stored timing settings, the run-time state and
// sixteen modules; it is played, paused, stopped, cleared and simulated by scripts and by its own
// life cycle (play on awake, prewarm, culling while its renderer is invisible). Its frame update
// runs in three stages, the middle one as a worker job; emission starts new particles, and
// sub-emissions made in a job are recorded and played back on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemStoredFloats.h"

class ClampVelocityModule;
class CollisionModule;
class ColorBySpeedModule;
class ColorModule;
class ExternalForcesModule;
class ForceModule;
class Matrix4x4f;
class ParticleSystemRenderer;
class RotationBySpeedModule;
class RotationModule;
class SizeBySpeedModule;
class SizeModule;
class SubModule;
class UVModule;
class VelocityModule;
class ColorRGBAf;
struct ParticleSystemEmissionState;
struct ParticleSystemEmitReplay;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct SubEmitterEmitCommand;
namespace Korva
{
class Material;
}

enum ParticleSystemSimulationSpace
{
    kSimulationSpaceLocal = 0,
    kSimulationSpaceWorld = 1
};

// Where a sub-emission lands in its target: the live particles, or the staging storage that the
// target merges at its next merge point.
enum ParticleSystemEmitMode
{
    kParticleSystemEmitModeMain = 0,
    kParticleSystemEmitModeStaging = 1
};

class ParticleSystem : public Korva::Component
{
    REGISTER_DERIVED_CLASS(ParticleSystem, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Limits of stored and scripted values, whatever they ask for: the particles one system
    // keeps, its playback speed, and the sub-steps one update runs (longer updates take
    // longer steps).
    static constexpr int kMaxParticleCount = 100000;
    static constexpr float kMaxPlaybackSpeed = 100.0f;
    static constexpr int kMaxSubStepsPerUpdate = 50;

    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Adds the renderer the system draws with.
    void SmartReset() override;
    void Deactivate(DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass();

    // ---- the frame update, on the main thread ----
    // Prepares every listed system and starts one job per system; the jobs of systems that cast
    // rays are waited for before it returns, so that physics cannot change under them.
    static void BeginUpdateAll();
    // Completes the frame, sends the collision messages, and lets stopped systems without
    // particles leave the list.
    static void EndUpdateAll();
    // Waits for the frame's other jobs and completes every listed system; called before anything
    // on the main thread reads or changes a system. A second call in a frame does nothing.
    static void SyncJobs();

    // ---- life cycle, on the main thread ----
    void Play(bool autoPrewarm = true);
    void Stop();
    void Pause();
    void Clear(bool updateBounds = true);
    // Runs t seconds of the effect at once in fixed steps, from a restart or from where it is, and
    // leaves it paused there.
    void Simulate(float t, bool restart);
    void AutoPrewarm();
    bool IsAlive() const;
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsStopped() const;
    // Simulates particles given from outside without emitting of its own.
    void KeepUpdating();

    // The manager's list of systems updated each frame.
    void AddToManager();
    void RemoveFromManager();
    int GetEmittersIndex() const { return emittersIndex; }

    // Culling while the renderer is invisible; the renderer calls these.
    void Cull();
    void RendererBecameVisible();
    void RendererBecameInvisible();
    void AddParticleSystemRenderer();

    // ---- storages and their channels, switched on in both storages alike ----
    ParticleSystemParticles& GetParticles(int index = 0) { (void)index; return particles; }
    const ParticleSystemParticles& GetParticles(int index = 0) const { (void)index; return particles; }
    ParticleSystemParticles& GetParticlesStaging() { return particlesStaging; }
    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    void SetUsesEmitAccumulator(int count);
    void AllocateAllStructuresOfArrays();

    ParticleSystemReadOnlyState& GetReadOnlyState() { return *readOnlyState; }
    const ParticleSystemReadOnlyState& GetReadOnlyState() const { return *readOnlyState; }
    ParticleSystemState& GetState() { return *state; }
    const ParticleSystemState& GetState() const { return *state; }

    InitialModule& GetInitialModule() { return initialModule; }
    const InitialModule& GetInitialModule() const { return initialModule; }
    ShapeModule& GetShapeModule() { return shapeModule; }
    EmissionModule& GetEmissionModule() { return emissionModule; }
    const EmissionModule& GetEmissionModule() const { return emissionModule; }
    SizeModule& GetSizeModule() { return *sizeModule; }
    RotationModule& GetRotationModule() { return *rotationModule; }
    ColorModule& GetColorModule() { return *colorModule; }
    UVModule& GetUVModule() { return *uvModule; }
    VelocityModule& GetVelocityModule() { return *velocityModule; }
    ForceModule& GetForceModule() { return *forceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *externalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *clampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *sizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *rotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *colorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *collisionModule; }
    const CollisionModule& GetCollisionModule() const { return *collisionModule; }
    SubModule& GetSubModule() { return *subModule; }
    const SubModule& GetSubModule() const { return *subModule; }

    // ---- properties; setters of curves the closed-form path reads invalidate it ----
    float GetStartDelay() const;
    void SetStartDelay(float value);
    bool GetLoop() const;
    void SetLoop(bool value);
    bool GetPlayOnAwake() const;
    void SetPlayOnAwake(bool value);
    ParticleSystemSimulationSpace GetSimulationSpace() const;
    void SetSimulationSpace(int space);
    float GetSecPosition() const;
    void SetSecPosition(float value);
    float GetPlaybackSpeed() const;
    void SetPlaybackSpeed(float value);
    float GetLengthInSec() const;
    const Matrix4x4f& GetLocalToWorldMatrix() const;
    bool GetEnableEmission() const;
    void SetEnableEmission(bool value);
    float GetEmissionRate() const;
    void SetEmissionRate(float value);
    float GetStartSpeed() const;
    void SetStartSpeed(float value);
    float GetStartSize() const;
    void SetStartSize(float value);
    float GetStartRotation() const;
    void SetStartRotation(float value);
    float GetStartLifeTime() const;
    void SetStartLifeTime(float value);
    // The constant start colour, stored in 8 bits per channel.
    ColorRGBAf GetStartColor() const;
    void SetStartColor(const ColorRGBAf& color);
    float GetGravityModifier() const;
    void SetGravityModifier(float value);
    uint32_t GetRandomSeed() const;
    void SetRandomSeed(uint32_t value);
    int GetMaxNumParticles() const;
    void SetMaxNumParticles(int value);
    int GetParticleCount() const { return (int)particles.array_size(); }
    bool GetIsDistanceEmitter() const;
    // The texture sheet's tiles across and down; (1, 1) while the texture-sheet module is off.
    void GetNumTiles(int& tilesX, int& tilesY) const;
    int GetRayBudget() const { return rayBudget; }
    void SetRayBudget(int value) { rayBudget = value; }
    int LimitParticleCount(int count) const;
    size_t GetSafeCollisionEventSize() const { return particles.collisionEvents.GetCollisionEventCount(); }
    // The last completed frame's events whose body belongs to the game object, at most capacity.
    size_t GetCollisionEventsExternal(int gameObjectInstanceID, MonoParticleCollisionEvent* events, size_t capacity) const
    {
        return particles.collisionEvents.GetCollisionEvents(gameObjectInstanceID, events, capacity);
    }

    // The largest lifetime a particle of this system or of its sub-emitters (and theirs) can
    // reach when its own particles live up to lifetime.
    float CalculateSubEmitterMaximumLifeTime(float lifetime) const;

    // ---- the update stages ----
    // Preparation on the main thread: transforms, channels, this frame's sub-emitter lists, the
    // command buffer and the modules' caches.
    static void Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, float dt, bool fixedTimeStep);
    // The simulation of dt seconds in sub-steps of at most 0.03 s (or in fixed steps), the job.
    static void Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep, bool useProcedural, int rayBudget);
    // Completion on the main thread: recorded sub-emissions played back, per-frame data freed,
    // the bounds handed to the renderer.
    static void Update2(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, bool fixedTimeStep);
    // The three at once, sub-emissions emitted immediately.
    static void Update(ParticleSystem& system, float dt, bool fixedTimeStep, bool useProcedural, int rayBudget);
    // One simulation step of the particles from fromIndex to the end: the modules before the
    // integration, the integration with the deaths, the modules after it.
    static void UpdateModulesIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt);
    static void UpdateModulesPreSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt);
    static void UpdateModulesPostSimulationIncremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt);
    static void SimulateParticles(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float dt);
    // The render-time modules over [fromIndex, toIndex) into the renderer's side arrays; the
    // storage is left as it is.
    static void UpdateModulesNonIncremental(const ParticleSystem& system, const ParticleSystemParticles& particles, ParticleSystemParticlesTempData& tempData, size_t fromIndex, size_t toIndex);
    // The bounds of the particles in simulation space: exact, or estimated from the settings
    // where the closed-form path is allowed.
    static void UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles, ParticleSystemState& state);

    // ---- the shared ray budget of world collisions ----
    static void AssignRayBudgets();
    static bool SystemWillRayCast(const ParticleSystem& system);
    static bool SystemWannaRayCast(const ParticleSystem& system);

    // ---- the closed-form path ----
    // The settings allow it; stored after every read.
    static bool DetermineSupportsProcedural(const ParticleSystem& system);
    // It may be used now.
    static bool CheckSupportsProcedural(const ParticleSystem& system);
    // Regenerates the particles from the emission records at their ages.
    static void UpdateProcedural(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles);

    // ---- emission ----
    // count particles requested by a script; the system then plays without emitting of its own.
    void Emit(int count);
    // One recorded sub-emission into target, at the recorded place and heading.
    static void Emit(ParticleSystem& target, const SubEmitterEmitCommand& command, int emitMode);
    // Particles given by a script; their lifetimes are cut to their start lifetimes (written back
    // into the records) and the particle limit does not apply.
    void EmitParticleExternal(ParticleSystemParticle& particle);
    void SetParticlesExternal(ParticleSystemParticle* records, int count);
    void GetParticlesExternal(ParticleSystemParticle* records, int count);
    // Grows storage by count within the particle limit (shrinking one above it); the first new
    // index.
    size_t AddNewParticles(ParticleSystemParticles& storage, size_t count) const;
    // Starts the particles from fromIndex to the end of storage and simulates each for the part
    // of the step since its emission; frameOffset is the number of sub-steps still to come.
    static void StartModules(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemEmissionState& emissionState, const Vector3f& emitterVelocity, const Matrix4x4f& emitterMatrix, ParticleSystemParticles& storage, size_t fromIndex, float dt, float t, int frameOffset, size_t numContinuous);
    static void StartParticles(ParticleSystem& system, ParticleSystemParticles& storage, size_t numContinuous, size_t count, float t, float dt, int frameOffset);
    // Records an emission of the closed-form path in place of particles.
    static void StartParticlesProcedural(ParticleSystem& system, size_t numContinuous, size_t count, float t, float dt);
    // The particles of the step from the system's emission module (none while it is off).
    static size_t EmitFromModules(const ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemEmissionState& emissionState, size_t& numContinuous, const Vector3f& velocity, float fromT, float toT, float dt);
    static size_t EmitFromData(ParticleSystemEmissionState& emissionState, size_t& numContinuous, const ParticleSystemEmissionData& emissionData, const Vector3f& velocity, float fromT, float toT, float dt, float length);
    // Fires the death sub-emitters of particle index and moves the last particle into its slot;
    // the caller resizes the storage to count when its pass is done.
    // Where death and collision sub-emitters emit within their cycle: bursts at time 0 and a
    // sliver of their rate.
    static constexpr float kDeathEmissionTime = 0.0001f;
    static void KillParticle(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t index, size_t& count);
    // A sub-emission from particle particleIndex: recorded while the system runs in a job, else
    // emitted at once into the sub-emitter's staging storage.
    static void RecordEmit(ParticleSystemEmissionState& emissionState, const ParticleSystemSubEmitterData& subEmitter, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, const ParticleSystemParticles& particles, int subType, int subEmitterIndex, size_t particleIndex, float t, float dt, float length);
    // The particle's place and velocity in world space.
    static void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, const ParticleSystemParticles& particles, size_t index);
    // This frame's sub-emitter lists; the number of sub-emitters in them.
    static int SetupSubEmitters(ParticleSystem& system, ParticleSystemState& state);
    // An upper estimate of the particles that can emit in a frame of dt.
    static int CalculateMaximumSubEmitterEmitCount(ParticleSystem& system, ParticleSystemState& state, float dt, bool fixedTimeStep);
    static void PlaybackSubEmitterCommandBuffer(ParticleSystem& system, ParticleSystemState& state, bool fixedTimeStep);
    // Merges the staging storage into the live particles.
    static void AddStagingBuffer(ParticleSystem& system);

private:
    // The job of one system's frame update.
    static void* UpdateFunction(void* system);
    // The step d seconds are simulated in: the engine's fixed step, or equal sub-steps of at
    // most 0.03 s.
    static float CalculateStep(float d, bool fixedTimeStep);
    // The sub-steps of the time accumulated so far.
    static void Update1Incremental(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t fromIndex, float step, bool useProcedural);
    // The stored limit, of which a negative value allows no particle, held to kMaxParticleCount.
    size_t GetParticleLimit() const;
    // Stored values past their limits, logged and replaced as the loaded system wakes.
    void CheckStoredLimits();
    // As a read ends, before the modules' clamps: the stored floats that are not finite.
    void ReplaceNonFiniteStoredFloats();
    // The renderer on the system's own game object, or null.
    ParticleSystemRenderer* GetRenderer() const;
    // What the bounds read of the renderer, taken on the main thread so that a job reads no
    // scene object.
    void TakeRendererSettings();
    // The start time within the cycle, the emission pre-roll and the time left to simulate for
    // t seconds from a restart; false when nothing can be alive or float precision is spent.
    bool ComputePrewarmStartParameters(float& prewarmTime, float t);
    // Stopped, both storages and the replays emptied, out of the list, bounds pushed on.
    void StopAndClear();
    void EmptyStorages();
    // The transform's placement without scale, its inverse and its lossy scale.
    void TakeLocalToWorld();
    // The particle renderer's render mode, or -1 without a renderer.
    int GetRenderMode() const;
    struct SubEmitterReach
    {
        const ParticleSystem* system;
        float reach;
        // False while the walk is below the system.
        bool done;
    };
    // The longest lifetime the sub-emitter chains below this system add, or -1 without any;
    // each system is walked once and a chain that comes back to a system on it is cut.
    float CalculateSubEmitterReach(dynamic_array<SubEmitterReach>& walked) const;

    ParticleSystemParticles particles;
    ParticleSystemParticles particlesStaging;
    ParticleSystemReadOnlyState* readOnlyState;
    ParticleSystemState* state;
    InitialModule initialModule;
    ShapeModule shapeModule;
    EmissionModule emissionModule;
    SizeModule* sizeModule;
    RotationModule* rotationModule;
    ColorModule* colorModule;
    UVModule* uvModule;
    VelocityModule* velocityModule;
    ForceModule* forceModule;
    ExternalForcesModule* externalForcesModule;
    ClampVelocityModule* clampVelocityModule;
    SizeBySpeedModule* sizeBySpeedModule;
    RotationBySpeedModule* rotationBySpeedModule;
    ColorBySpeedModule* colorBySpeedModule;
    CollisionModule* collisionModule;
    SubModule* subModule;
    // Replaced by the last read, logged as the loaded system wakes: the object's name is known then.
    dynamic_array<NonFiniteStoredFloat> nonFiniteStoredFloats;
    // The frame's time step handed to the worker job.
    float deltaTime;
    int32_t lastCollisionQuality;
    int32_t framesBetweenRays;
    int32_t framesUntilRays;
    int32_t rayBudget;
    int32_t emittersIndex;
    // The renderer's render mode (-1 without a renderer) and its stretched-billboard lengths.
    int32_t rendererMode;
    float rendererVelocityScale;
    float rendererLengthScale;
};

// A process-wide counter from 4919, incremented and returned; main thread only.
uint32_t GetGlobalRandomSeed();
void ResetGlobalRandomSeed();
Korva::Material* GetDefaultParticleMaterial();
