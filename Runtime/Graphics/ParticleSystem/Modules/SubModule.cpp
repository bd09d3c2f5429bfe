// The sub-emitter module's defaults and the resolution of its six references.
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

SubModule::SubModule()
    : ParticleSystemModule(false)
{
}

int SubModule::GetSubEmitterPtrs(ParticleSystem** subEmitters) const
{
    const PPtr<ParticleSystem>* const slots[kMaxNumSubEmitters] = { &subEmitterBirth, &subEmitterBirth1, &subEmitterCollision, &subEmitterCollision1, &subEmitterDeath, &subEmitterDeath1 };
    for (int i = 0; i < kMaxNumSubEmitters; ++i)
        subEmitters[i] = nullptr;
    int count = 0;
    for (const PPtr<ParticleSystem>* slot : slots)
        if (ParticleSystem* system = *slot)
            subEmitters[count++] = system;
    return count;
}
