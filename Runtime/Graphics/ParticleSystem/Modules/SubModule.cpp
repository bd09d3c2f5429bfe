// The sub-emitter module's defaults and the resolution of its six references.
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"

#include <algorithm>

#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// Resolving may load a system; slots that resolve to nothing leave no gap.
int PackResolved(const PPtr<ParticleSystem>* const* slots, int slotCount, ParticleSystem** subEmitters)
{
    int count = 0;
    for (int i = 0; i < slotCount; ++i)
        if (ParticleSystem* system = *slots[i])
            subEmitters[count++] = system;
    return count;
}
}

SubModule::SubModule()
    : ParticleSystemModule(false)
{
}

int SubModule::GetSubEmitterPtrs(ParticleSystem** subEmitters) const
{
    const PPtr<ParticleSystem>* const slots[kMaxNumSubEmitters] = { &subEmitterBirth, &subEmitterBirth1, &subEmitterCollision, &subEmitterCollision1, &subEmitterDeath, &subEmitterDeath1 };
    for (int i = 0; i < kMaxNumSubEmitters; ++i)
        subEmitters[i] = nullptr;
    return PackResolved(slots, kMaxNumSubEmitters, subEmitters);
}

int SubModule::GetSubEmitterPtrsBirth(ParticleSystem** subEmitters) const
{
    const PPtr<ParticleSystem>* const slots[2] = { &subEmitterBirth, &subEmitterBirth1 };
    return PackResolved(slots, 2, subEmitters);
}

int SubModule::GetSubEmitterPtrsCollision(ParticleSystem** subEmitters) const
{
    const PPtr<ParticleSystem>* const slots[2] = { &subEmitterCollision, &subEmitterCollision1 };
    return PackResolved(slots, 2, subEmitters);
}

int SubModule::GetSubEmitterPtrsDeath(ParticleSystem** subEmitters) const
{
    const PPtr<ParticleSystem>* const slots[2] = { &subEmitterDeath, &subEmitterDeath1 };
    return PackResolved(slots, 2, subEmitters);
}

int SubModule::GetSubEmitterTypeCount(int type) const
{
    ParticleSystem* subEmitters[2];
    switch (type)
    {
    case kParticleSystemSubTypeBirth:
        return GetSubEmitterPtrsBirth(subEmitters);
    case kParticleSystemSubTypeCollision:
        return GetSubEmitterPtrsCollision(subEmitters);
    case kParticleSystemSubTypeDeath:
        return GetSubEmitterPtrsDeath(subEmitters);
    default:
        return 0;
    }
}

void SubModule::Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to, float dt)
{
    if (state.numSubEmitterBirthData <= 0 || from >= to)
        return;
    const int accumulators = std::min<int>(state.numSubEmitterBirthData, (int)particles.numEmitAccumulators);
    for (int k = 0; k < state.numSubEmitterBirthData; ++k)
    {
        const ParticleSystemSubEmitterData& subEmitter = state.subEmitterBirthData[k];
        const float length = subEmitter.lengthInSec;
        for (size_t i = from; i < to; ++i)
        {
            const float age = std::max(particles.startLifetime[i] - particles.lifetime[i] - dt, 0.0f) - subEmitter.startDelay;
            if (!(age >= 0.0f && age < length))
                continue;
            ParticleSystemEmissionState emissionState;
            emissionState.particleSpacing = 0.0f;
            emissionState.toEmitAccumulator = k < accumulators ? particles.emitAccumulator[k][i] : 0.0f;
            ParticleSystem::RecordEmit(emissionState, subEmitter, readOnlyState, state, particles, kParticleSystemSubTypeBirth, k, i, age, dt, length);
            if (k < accumulators)
                particles.emitAccumulator[k][i] = emissionState.toEmitAccumulator;
        }
    }
}

void SubModule::RemoveDuplicatePtrs(ParticleSystem** subEmitters)
{
    for (int i = 0; i < kMaxNumSubEmitters - 1; ++i)
        for (int j = i + 1; j < kMaxNumSubEmitters; ++j)
            if (subEmitters[i] != nullptr && subEmitters[i] == subEmitters[j])
                subEmitters[i] = nullptr;
}
