// The sub-emitter module's defaults and the resolution of its six references.
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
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

void SubModule::Update(const ParticleSystemReadOnlyState&, ParticleSystemState&, ParticleSystemParticles&, size_t, size_t, float)
{
}
