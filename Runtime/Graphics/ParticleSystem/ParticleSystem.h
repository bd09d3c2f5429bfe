// ParticleSystem: the component with class ID 198 that simulates one particle effect on its game
// object. It owns two particle storages, the stored timing settings, the run-time state and
// sixteen modules; it is played, paused, stopped, cleared and simulated by scripts and by its own
// life cycle (play on awake, prewarm, culling while its renderer is invisible).
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"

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
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
namespace Korva
{
class Material;
}

enum ParticleSystemSimulationSpace
{
    kSimulationSpaceLocal = 0,
    kSimulationSpaceWorld = 1
};

class ParticleSystem : public Korva::Component
{
    REGISTER_DERIVED_CLASS(ParticleSystem, Korva::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystem() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Adds the renderer the system draws with.
    void SmartReset() override;
    void Deactivate(DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass();

    // The per-frame simulation of every playing system, begun after the network update and
    // ended before the renderers update; no system plays yet.
    static void BeginUpdateAll() {}
    static void EndUpdateAll() {}
    // Waits for the frame's particle update jobs; none run on other threads yet.
    static void SyncJobs() {}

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
    int GetRayBudget() const { return rayBudget; }
    void SetRayBudget(int value) { rayBudget = value; }
    int LimitParticleCount(int count) const;
    size_t GetSafeCollisionEventSize() const { return particles.collisionEvents.GetCollisionEventCount(); }

    // The largest lifetime a particle of this system or of its sub-emitters (and theirs) can
    // reach when its own particles live up to lifetime.
    float CalculateSubEmitterMaximumLifeTime(float lifetime) const;

    // The three update stages and the bounds of the particles in simulation space.
    static void Update0(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, float dt, bool fixedTimeStep);
    static void Update1(ParticleSystem& system, ParticleSystemParticles& particles, float dt, bool fixedTimeStep, bool useProcedural, int rayBudget);
    static void Update2(ParticleSystem& system, const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, bool fixedTimeStep);
    static void UpdateBounds(const ParticleSystem& system, const ParticleSystemParticles& particles, ParticleSystemState& state);
    // The settings allow the closed-form path.
    static bool DetermineSupportsProcedural(const ParticleSystem& system);

private:
    // The start time within the cycle, the emission pre-roll and the time left to simulate for
    // t seconds from a restart; false when nothing can be alive or float precision is spent.
    bool ComputePrewarmStartParameters(float& prewarmTime, float t);
    // Stopped, both storages and the replays emptied, out of the list, bounds pushed on.
    void StopAndClear();
    void EmptyStorages();
    // The transform's placement without scale, and its inverse.
    void TakeLocalToWorld();
    // The particle renderer's render mode, or -1 without a renderer.
    int GetRenderMode() const;
    float CalculateSubEmitterMaximumLifeTime(float lifetime, int depth) const;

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
    // The frame's time step handed to the worker job.
    float deltaTime;
    int32_t lastCollisionQuality;
    int32_t framesBetweenRays;
    int32_t framesUntilRays;
    int32_t rayBudget;
    int32_t emittersIndex;
};

// A process-wide counter from 4919, incremented and returned; main thread only.
uint32_t GetGlobalRandomSeed();
void ResetGlobalRandomSeed();
Korva::Material* GetDefaultParticleMaterial();
