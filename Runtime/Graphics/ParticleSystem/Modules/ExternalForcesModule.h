// ExternalForcesModule: the scene's wind zones acting on the particles, scaled by a multiplier.
#pragma once

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// One enabled wind zone as the job sees it, taken on the main thread.
struct ParticleSystemExternalCachedForce
{
    Vector3f position;
    // The zone's forward axis scaled by its transform, not normalized.
    Vector3f direction;
    // 0 directional, 1 spherical.
    int32_t mode;
    float radius;
    // The pulsed main strength.
    float force;
};

// velocity += direction × force × dt over [from, to).
void ApplyDirectionalForce(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& direction, float force, float dt);
// Towards centre, strongest there and fading to nothing at radius; a zone of no radius applies
// nothing.
void ApplyRadialForce(ParticleSystemParticles& particles, size_t from, size_t to, const Vector3f& centre, float radius, float force, float dt);

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule();

    // Takes the scene's forces into the state on the main thread before the job, so that the
    // job reads no scene object; FreeCache gives them back after it.
    void AllocateAndCache(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state);
    void FreeCache(ParticleSystemState& state);
    // One simulation step over [from, to) with the cached forces.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to, float dt);

    float multiplier;

    DECLARE_SERIALIZE(ExternalForcesModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(multiplier);
    }
};
