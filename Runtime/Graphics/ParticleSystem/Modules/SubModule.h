// SubModule: up to six other particle systems that emit from this system's particles, two when
// a particle is born, two when it collides and two when it dies.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/SerializeUtility.h"

class ParticleSystem;
class ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class SubModule : public ParticleSystemModule
{
public:
    enum { kMaxNumSubEmitters = 6 };

    SubModule();

    // Sets all six to null, then packs the systems the slots resolve to, birth, collision and
    // death in that order; resolving may load a system.
    int GetSubEmitterPtrs(ParticleSystem** subEmitters) const;
    // The systems the two slots of one type resolve to, first slot first, packed from index 0.
    int GetSubEmitterPtrsBirth(ParticleSystem** subEmitters) const;
    int GetSubEmitterPtrsCollision(ParticleSystem** subEmitters) const;
    int GetSubEmitterPtrsDeath(ParticleSystem** subEmitters) const;
    // How many slots of the type (a ParticleSystemSubType) resolve; 0 for any other value.
    int GetSubEmitterTypeCount(int type) const;
    // Of equal entries of six only the last survives; the others become null.
    static void RemoveDuplicatePtrs(ParticleSystem** subEmitters);
    static bool IsUsingSubEmitter(const ParticleSystem* subEmitter) { return subEmitter != nullptr; }
    // The birth emissions of one step over [from, to), recorded through the state.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, ParticleSystemState& state, ParticleSystemParticles& particles, size_t from, size_t to, float dt);

    PPtr<ParticleSystem> subEmitterBirth;
    PPtr<ParticleSystem> subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision;
    PPtr<ParticleSystem> subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath;
    PPtr<ParticleSystem> subEmitterDeath1;

    DECLARE_SERIALIZE(SubModule)
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferModuleBase(transfer);
        TRANSFER(subEmitterBirth);
        TRANSFER(subEmitterBirth1);
        TRANSFER(subEmitterCollision);
        TRANSFER(subEmitterCollision1);
        TRANSFER(subEmitterDeath);
        TRANSFER(subEmitterDeath1);
    }
};
